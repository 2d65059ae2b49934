#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and nothing when all are there.
# Every entry point (make run, make test, CI) calls this one script.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config make
  # tests
  googletest libgtest-dev libgmock-dev
  # sanitizers and fuzzing
  clang libclang-rt-14-dev
  # Windows cross-build, 32-bit x86 (cmake/mingw-w64-i686.cmake), and running it: wine32 runs
  # 32-bit programs, in 64-bit prefixes and in 32-bit ones
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine64 wine32:i386
  # the Windows package (make msi): wixl builds it, msiinfo and msibuild read and amend it
  wixl msitools
  # signing the Windows artefacts (make sign) and its test's throwaway certificate
  osslsigncode openssl
  # pictures, text and the Linux window
  libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core zlib1g-dev libdeflate-dev libz-mingw-w64-dev libfltk1.3-dev
  # zstd: the native builds link Debian's library; the Windows build compiles the decoder from
  # Debian's source package of the same version (below), which apt-get source unpacks with
  # dpkg-source
  libzstd-dev dpkg-dev
  # xxHash: the 128-bit digest of every file a run writes, kept in the stores, by which a
  # repair knows a file already right without unpacking it; both builds compile it from this
  # package's header
  libxxhash-dev
  # JSON reading: the roll-up of a fleet's run reports (--summary), headers only, in both
  # builds; the tests read the program's reports with it too
  nlohmann-json3-dev
  # the narrow face of the labels on small buttons
  fonts-dejavu-extra
  # Arial's metrics (Liberation Sans) for the progress window's label on the Linux window and,
  # mapped in the test prefix, under Wine
  fonts-liberation2
  # screenshots and driving windows as a person would
  xvfb openbox xdotool imagemagick x11-utils
  # the code's format, checked by a test
  clang-format
  # benchmarks' peers, and zstd to pack the data of the zstd benchmark
  zip tar zstd
  # the generator of the sheet layouts, checked against assets/ by a test
  python3
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # wine32 is an i386 package: the machine must take i386 packages before the package lists
  # are read.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The zstd source for the Windows build: Debian's source package of the installed
# libzstd-dev's version, fetched once with apt-get source (which checks it against the signed
# archive index and applies Debian's patches as it unpacks) into a cache outside the
# repository. The build compiles the decoder from there (cmake/Zstd.cmake).
#
# Debian's archive of security updates may list a source it does not carry. Then the decoder is
# compiled from the newest source of the same zstd release that can be had, and the installed
# library is left as it is: a security update is never taken back to make the two builds'
# Debian revisions match. The fetch of the installed version's source is tried again once a day.
cache="${XDG_CACHE_HOME:-$HOME/.cache}/varnel"
zstd_version=$(dpkg-query -W -f='${Version}' libzstd-dev)
upstream=${zstd_version%-*}
[ -d "$cache/libzstd-$zstd_version" ] && exit 0
# Sources of the same release kept before, newest first.
kept_sources() {
  find "$cache" -mindepth 1 -maxdepth 1 -type d -name "libzstd-$upstream-*" -printf '%f\n' \
    2>/dev/null | sed 's/^libzstd-//' | sort -r -V
}
tried="$cache/libzstd-$zstd_version.tried"
if [ -n "$(kept_sources)" ] && [ -n "$(find "$tried" -mmin -1440 2>/dev/null)" ]; then
  exit 0
fi

# deb-src entries beside the machine's Debian entries, unless it has some already: the
# deb822 file of Debian's images (debian.sources), or the one-line sources.list.
source_list=/etc/apt/sources.list.d/varnel-deb-src
if ! grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
  /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # Each paragraph that has Types: deb, again as deb-src; comments left out.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         {
           out = ""; binary = 0
           n = split($0, lines, "\n")
           for (i = 1; i <= n; i++) {
             if (lines[i] ~ /^#/) continue
             if (lines[i] ~ /^Types:/) {
               if (lines[i] ~ /[[:space:]]deb([[:space:]]|$)/) binary = 1
               lines[i] = "Types: deb-src"
             }
             out = out lines[i] "\n"
           }
           if (binary) printf "%s\n", out
         }' /etc/apt/sources.list.d/debian.sources | $sudo tee "$source_list.sources" >/dev/null
  else
    grep -E '^[[:space:]]*deb[[:space:]].*debian' /etc/apt/sources.list |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' | $sudo tee "$source_list.list" >/dev/null
  fi
  echo "Added Debian's source entries: $(ls "$source_list".*)"
fi
if ! apt-cache showsrc libzstd 2>/dev/null | grep -q '^Package:'; then
  $sudo apt-get update -qq
fi

# fetch_source VERSION: Debian's source of libzstd VERSION, patched, into the cache. Fetched
# and unpacked in a folder of its own, then moved into place in one step: an interrupted fetch
# leaves no half tree that a later run would take for the source.
fetch_source() {
  local version=$1 work tree
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/.fetch-XXXXXX")
  echo "Fetching Debian's source of libzstd $version into $cache"
  if ! (cd "$work" && apt-get source -qq "libzstd=$version" >"$work/log" 2>&1); then
    grep -E '^(E|W):' "$work/log" | grep -v unsandboxed | sed 's/^/  | /' >&2
    rm -rf "$work"
    return 1
  fi
  tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libzstd-*')
  if [ -z "$tree" ] || [ ! -f "$tree/lib/zstd.h" ]; then
    echo "error: the unpacked source of libzstd $version has no lib/zstd.h" >&2
    rm -rf "$work"
    return 1
  fi
  mv "$tree" "$cache/libzstd-$version"
  rm -rf "$work"
  echo "libzstd $version source: $cache/libzstd-$version"
}

mkdir -p "$cache"
fetch_source "$zstd_version" && { rm -f "$tried"; exit 0; }
touch "$tried"
if [ -n "$(kept_sources)" ]; then
  echo "note: the Windows build's zstd decoder stays compiled from libzstd $(kept_sources | head -n1)"
  exit 0
fi
for v in $(apt-cache showsrc libzstd | sed -n 's/^Version: //p' | sort -u -r -V); do
  [ "${v%-*}" = "$upstream" ] || continue
  dpkg --compare-versions "$v" lt "$zstd_version" || continue
  if fetch_source "$v"; then
    echo "warning: Debian's source of libzstd $zstd_version (the installed libzstd-dev) cannot be"
    echo "  had here; the Windows build's decoder is compiled from libzstd $v, the same zstd"
    echo "  release without the later Debian revisions' changes (see"
    echo "  /usr/share/doc/libzstd-dev/changelog.Debian.gz). The installed library is kept."
    exit 0
  fi
done
echo "error: no source of zstd $upstream can be had from the archive here" >&2
exit 1
