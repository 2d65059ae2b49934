#!/bin/bash
# The Windows build is reproducible: a clean build of the same sources in another folder, of
# another name and depth, gives the same bytes as the build already made (the executable and its
# debug file), and neither names the folder it was built in.
#   reproducible.sh SOURCE_DIR STORE_DIR WINDOWS_BUILD_DIR
#
# Run after make test, by CI's release stage (make reproducible): one more build of the windows
# preset's instalador target, from scratch, since the compiles are what can carry a folder name
# (rebuilding only the final link would prove nothing). The sources are copied without build/
# and .git/; the stores and the icon come from the native build (STORE_DIR), as in the preset's
# own build. The native packer's determinism is tested with the art generator.
set -u
src=$(realpath "$1")
stores=$(realpath "$2")
made=$(realpath "$3")
. "$(dirname "$0")/../harness.sh"
new_work_dir
trap remove_work_dir EXIT

for file in instalador.exe instalador.exe.debug; do
  [ -f "$made/$file" ] || { echo "FAIL: no $made/$file: build the windows preset first"; exit 1; }
done
tree="$work/a/second/deeper/folder/of/sources"
mkdir -p "$tree"
tar -C "$src" --exclude=./build --exclude=./.git --exclude=./.cache -cf - . | tar -C "$tree" -xf -
start=$SECONDS
(cd "$tree" && cmake --preset windows -DVARNEL_STORE_DIR="$stores" >"$work/configure.log" 2>&1 &&
  cmake --build --preset windows --target instalador >"$work/build.log" 2>&1) || {
  echo "FAIL: the build in $tree failed"
  tail -20 "$work/configure.log" "$work/build.log" | sed 's/^/  | /'
  exit 1
}
echo "one more build in $((SECONDS - start)) s"
failed=0
for file in instalador.exe instalador.exe.debug; do
  a=$made/$file
  b=$tree/build/windows/$file
  if cmp -s "$a" "$b"; then
    echo "ok: $file is the same in both builds ($(stat -c %s "$a") bytes)"
  else
    echo "FAIL: $file differs: $(cmp -l "$a" "$b" 2>&1 | wc -l) bytes, first at $(cmp "$a" "$b" | grep -o 'byte [0-9]*')"
    failed=1
  fi
  # Nothing of either folder is in them.
  if grep -qa -e "$work" -e "$src" "$b" || grep -qa -e "$src" -e "$(dirname "$made")" "$a"; then
    echo "FAIL: $file names a folder it was built in"
    failed=1
  fi
done
exit $failed
