#!/bin/bash
# instalador.exe and instalador.msi on 32-bit Windows: a Wine prefix made with WINEARCH=win32,
# where there is one Program Files and one registry view. The 32-bit program writes there the
# tree the native program writes, byte for byte; the package installs it into
# C:\Program Files\Varnel\Instalador, runs it on INSTALLROOT, remembers the root, and removal
# takes program and root away; the 64-bit package of 0.1.0 cannot be installed at all, which is
# why the package is 32-bit. (wine_run.sh and msi_run.sh run both on 64-bit Windows.)
# Usage: wine32_run.sh <instalador.msi> <instalador.exe> <native instalador> <cmake/Msi.cmake>
#                      <icon> <the 0.1.0 64-bit package's .wxs>
set -u
. "$(dirname "$0")/tree_checks.sh"
. "$(dirname "$0")/wine_prefix.sh"

for tool in wine wineboot wineserver winepath cmake msiinfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ $# -eq 6 ] || { echo "FAIL: usage: wine32_run.sh MSI EXE NATIVE MSI_CMAKE ICON X64_WXS"; exit 1; }
for file in "$@"; do
  [ -f "$file" ] || { echo "FAIL: $file does not exist (make msi builds the package)"; exit 1; }
done
msi=$(realpath "$1")
exe=$(realpath "$2")
native=$(realpath "$3")
msi_cmake=$(realpath "$4")
icon=$(realpath "$5")
x64_wxs=$(realpath "$6")

. "$(dirname "$0")/../harness.sh"
new_work_dir
new_wine_prefix win32
d="$work/d"
mkdir -p "$d" "$work/native/vexon7"
map_d "$d"
cp "$msi" "$d/instalador.msi"
(cd "$work/native/vexon7" && DISPLAY= "$native" --silent </dev/null >/dev/null 2>&1)

# expect_native_tree <what> <root folder>: the pictures under <root folder>/btn are byte for
# byte those of the native run.
expect_native_tree() {
  if diff -r "$work/native/vexon7/btn" "$2/btn" >/dev/null 2>&1; then
    pass "$1: the tree is byte for byte the native tree ($(find "$2/btn" -type f | wc -l) files)"
  else
    fail "$1: the tree differs from the native tree"
    diff -rq "$work/native/vexon7/btn" "$2/btn" 2>&1 | head -5 | sed 's/^/  | /'
  fi
}

# --- The program itself, started from D:\vexon7 -----------------------------------------------
mkdir -p "$d/vexon7"
(cd "$d/vexon7" && wine "$exe" --silent </dev/null >"$work/out.txt" 2>&1)
expect_status "instalador.exe --silent from D:\\vexon7 on 32-bit Windows" 0 $?
expect_native_tree "instalador.exe on 32-bit Windows" "$d/vexon7"
(cd "$d/vexon7" && wine "$exe" --verify </dev/null >"$work/out.txt" 2>&1)
expect_status "instalador.exe --verify on 32-bit Windows" 0 $?

# --- The package ---------------------------------------------------------------------------------
program_dir="$WINEPREFIX/drive_c/Program Files/Varnel/Instalador"
mkdir -p "$d/msi/vexon7"
msiexec install /i 'd:\instalador.msi' /qn 'INSTALLROOT=d:\msi\vexon7'
expect_status "msiexec /i instalador.msi /qn INSTALLROOT=d:\\msi\\vexon7 on 32-bit Windows" 0 "$STATUS"
cmp -s "$exe" "$program_dir/instalador.exe" &&
  pass "the built instalador.exe is in C:\\Program Files\\Varnel\\Instalador" ||
  fail "no built instalador.exe in C:\\Program Files\\Varnel\\Instalador: $(find "$WINEPREFIX/drive_c" -name instalador.exe)"
expect_native_tree "installed by the package on 32-bit Windows" "$d/msi/vexon7"
[ "$(registry_root 32)" = 'd:\msi\vexon7' ] && pass "the root is remembered in the registry" ||
  fail "remembered root: '$(registry_root 32)'"
rm "$d/msi/vexon7/btn/pet/fundo.jpg"
msiexec repair /i 'd:\instalador.msi' REINSTALL=ALL REINSTALLMODE=omus /qn
expect_status "repair without INSTALLROOT on 32-bit Windows" 0 "$STATUS"
expect_native_tree "the repair ran on the remembered root" "$d/msi/vexon7"
msiexec remove /x 'd:\instalador.msi' /qn
expect_status "msiexec /x instalador.msi /qn on 32-bit Windows" 0 "$STATUS"
[ ! -e "$WINEPREFIX/drive_c/Program Files/Varnel" ] && [ -z "$(registry_root 32)" ] &&
  pass "removal takes C:\\Program Files\\Varnel and the remembered root away" ||
  fail "after removal: $(find "$WINEPREFIX/drive_c/Program Files/Varnel" 2>/dev/null | head -3), root '$(registry_root 32)'"
expect_native_tree "after removal, the pictures" "$d/msi/vexon7"

# --- The 64-bit package of 0.1.0 cannot be installed here ---------------------------------------
# 1633: this installation package is not supported by this processor type.
if build_msi "$d/x64.msi" "$x64_wxs" 0.1.0 0.1.0.0 x64; then
  mkdir -p "$d/x64/vexon7"
  msiexec x64 /i 'd:\x64.msi' /qn 'INSTALLROOT=d:\x64\vexon7'
  expect_status "the 64-bit package of 0.1.0 on 32-bit Windows" 1633 "$STATUS"
  [ ! -e "$d/x64/vexon7/btn" ] && pass "it wrote nothing" || fail "the 64-bit package wrote pictures"
else
  fail "the 0.1.0 64-bit package could not be built"
fi

exit $FAILED
