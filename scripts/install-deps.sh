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
  # the narrow face of the labels on small buttons
  fonts-dejavu-extra
  # Arial's metrics (Liberation Sans) for the progress window's label on the Linux window and,
  # mapped in the test prefix, under Wine
  fonts-liberation2
  # screenshots and driving windows as a person would
  xvfb openbox xdotool imagemagick x11-utils
  # the code's format, checked by a test
  clang-format
  # benchmarks' peers
  zip tar
  # the generator of the sheet layouts, checked against assets/ by a test
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# wine32 is an i386 package: the machine must take i386 packages before the package lists
# are read.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
