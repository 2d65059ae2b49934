#!/bin/bash
# zstd's decoding speed in both builds on the same data: the installed tree of a run, packed as
# one tar by `zstd -19 --long`, decoded by zstd_unpack natively (Debian's libzstd) and, under
# Wine, by zstd_unpack.exe (the decoder compiled from Debian's source of the same version).
# Prints each build's MB/s and the ratio Windows / native. Run it on tmpfs.
#   zstd_unpack.sh <instalador> <zstd_unpack> <zstd_unpack.exe> [work folder (default /dev/shm)]
set -eu
for tool in wine wineboot wineserver zstd tar; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)"; exit 1; }
done
installer=$(realpath "$1")
native=$(realpath "$2")
exe=$(realpath "$3")
work=$(mktemp -d "${4:-/dev/shm}/varnel-zstd-unpack.XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/tree/vexon7"
(cd "$work/tree/vexon7" && "$installer" --silent >"$work/install.txt" 2>&1) || {
  echo "the installation for the data failed:"; tail -5 "$work/install.txt"; exit 1
}
tar -C "$work/tree/vexon7" --sort=name --owner=0 --group=0 --numeric-owner -cf "$work/tree.tar" btn
zstd -q -19 --long "$work/tree.tar" -o "$work/tree.tar.zst"
rm -rf "$work/tree" "$work/tree.tar"
wineboot -i >/dev/null 2>&1

# Alternate the two, three times each, and keep each one's median.
native_speeds=() wine_speeds=()
for _ in 1 2 3; do
  native_speeds+=("$("$native" "$work/tree.tar.zst" | sed -n 's/.* MB\/s //p')")
  wine_speeds+=("$(cd "$work" && wine "$exe" tree.tar.zst </dev/null | tr -d '\r' | sed -n 's/.* MB\/s //p')")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
n=$(median "${native_speeds[@]}")
w=$(median "${wine_speeds[@]}")
echo "zstd -19 --long of the installed tree: $(stat -c %s "$work/tree.tar.zst") bytes, $("$native" "$work/tree.tar.zst" 1 | sed -n 's/.* out \([0-9]*\) .*/\1/p') unpacked"
printf '%-44s %10s MB/s\n' "native ($("$native" "$work/tree.tar.zst" 1 | cut -d' ' -f1-2))" "$n"
printf '%-44s %10s MB/s\n' "Windows build under Wine" "$w"
awk -v n="$n" -v w="$w" 'BEGIN { printf "%-44s %10.2f\n", "ratio Windows / native", w / n }'
