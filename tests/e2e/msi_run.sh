#!/bin/bash
# instalador.msi under Wine's msiexec on 64-bit Windows, as a deployment tool runs it: installed
# with /qn on an INSTALLROOT of drive D:, repaired, upgraded, refused, and removed; installations
# that fail; and the upgrade of a machine that has the 64-bit package of 0.1.0.
# Usage: msi_run.sh <instalador.msi> <instalador.exe> <win32_filesystem_check.exe>
#                   <native instalador> <packaging/instalador.wxs> <cmake/Msi.cmake> <icon>
#                   <the 0.1.0 64-bit package's .wxs>
# The program's own runs are tested by wine_run.sh; here, what the package adds: where the
# program goes (the 32-bit Program Files), the root and log it is given, the result the package
# reports for its exit code, the root remembered for repairs and upgrades (in the 32-bit
# registry view), and what removal leaves. wine32_run.sh installs the package on 32-bit Windows.
#
# One throwaway Wine prefix serves every case; drive D: is a symbolic link in its dosdevices
# folder. msiexec runs as wine_prefix.sh's msiexec runs it.
#
# Windows Installer turns a failing EXE custom action into 1603 (error 1722 in its log); Wine's
# msi turns it into 1627 (ERROR_FUNCTION_FAILED). Both are failures of the installation, and the
# checks take either; what they rule out is success.
set -u
. "$(dirname "$0")/tree_checks.sh"
. "$(dirname "$0")/wine_prefix.sh"

for tool in wine wineboot wineserver winepath cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed"
    exit 1
  fi
done
for file in "$@"; do
  if [ ! -f "$file" ]; then
    echo "FAIL: $file does not exist (make msi builds the package)"
    exit 1
  fi
done
[ $# -eq 8 ] || { echo "FAIL: usage: msi_run.sh MSI EXE CHECK_EXE NATIVE WXS MSI_CMAKE ICON X64_WXS"; exit 1; }
msi=$(realpath "$1")
# The package's custom action DLL, built beside it (for the packages built here).
actions=$(dirname "$msi")/instalador-actions.dll
exe=$(realpath "$2")
check=$(realpath "$3")
native=$(realpath "$4")
wxs=$(realpath "$5")
msi_cmake=$(realpath "$6")
icon=$(realpath "$7")
x64_wxs=$(realpath "$8")

. "$(dirname "$0")/../harness.sh"
new_work_dir
read_plan "$native"
new_wine_prefix
d="$work/d"
mkdir -p "$d"
map_d "$d"
cp "$msi" "$d/instalador.msi"

# The 32-bit Program Files of 64-bit Windows; the 64-bit one is where the 0.1.0 package put it.
varnel_dir="$WINEPREFIX/drive_c/Program Files (x86)/Varnel"
program_dir="$varnel_dir/Instalador"
varnel64_dir="$WINEPREFIX/drive_c/Program Files/Varnel"
program_log="$WINEPREFIX/drive_c/windows/temp/instalador.log"
product_code=$(grep -o 'define ProductCode = "[^"]*"' "$wxs" | grep -o '[0-9A-F-]\{36\}')

# expect_installation_failed <what>: the package reported a failed installation.
expect_installation_failed() {
  case $STATUS in
    1603 | 1627) pass "$1: the installation fails ($STATUS)" ;;
    *) fail "$1: msiexec exits with $STATUS, want a failed installation (1603, or 1627 under Wine)" ;;
  esac
}

# expect_native_tree <what> <root folder>: the pictures under <root folder>/btn are byte for
# byte those of the native run.
expect_native_tree() {
  if diff -r "$work/native/vexon7/btn" "$2/btn" >/dev/null 2>&1; then
    pass "$1: the tree is byte for byte the native tree"
  else
    fail "$1: the tree differs from the native tree"
    diff -rq "$work/native/vexon7/btn" "$2/btn" 2>&1 | head -5 | sed 's/^/  | /'
  fi
}

# expect_not_installed <what>: no program in Program Files and no product registered (removing
# the product code answers 1605, "this action is only valid for products that are installed").
expect_not_installed() {
  if [ ! -e "$program_dir" ]; then pass "$1: no program in Program Files"; else fail "$1: $(ls "$program_dir")"; fi
  msiexec remove-check /x "{$product_code}" /qn
  expect_status "$1: removing the product code" 1605 "$STATUS"
}

# last_end: the program's log's last end: line.
last_end() {
  grep ' end: ' "$program_log" 2>/dev/null | tail -1 | tr -d '\r'
}

# log_starts: how many runs the program's log records.
log_starts() {
  grep -c ' start: instalador ' "$program_log" 2>/dev/null || true
}

mkdir -p "$work/native/vexon7"
(cd "$work/native/vexon7" && DISPLAY= "$native" --silent </dev/null >/dev/null 2>&1)

# --- Installed on D:\vexon7 -------------------------------------------------------------------
mkdir -p "$d/vexon7"
msiexec install /i 'd:\instalador.msi' /qn 'INSTALLROOT=d:\vexon7'
expect_status "msiexec /i instalador.msi /qn INSTALLROOT=d:\\vexon7" 0 "$STATUS"
if cmp -s "$exe" "$program_dir/instalador.exe"; then
  pass "the built instalador.exe is in C:\\Program Files (x86)\\Varnel\\Instalador"
else
  fail "C:\\Program Files (x86)\\Varnel\\Instalador\\instalador.exe is missing or not the built one"
fi
[ ! -e "$varnel64_dir" ] && pass "nothing in the 64-bit C:\\Program Files\\Varnel" ||
  fail "the package wrote into the 64-bit Program Files: $(find "$varnel64_dir" | head -3)"
[ "$(registry_root 32)" = 'd:\vexon7' ] && [ -z "$(registry_root 64)" ] &&
  pass "the root is remembered in the 32-bit registry view, where the package runs" ||
  fail "remembered root: 32-bit view '$(registry_root 32)', 64-bit view '$(registry_root 64)'"
expect_native_tree "installed by the package on d:\\vexon7" "$d/vexon7"
expect_dirs "installed by the package on d:\\vexon7" "$d" vexon7 $(btn_tree vexon7)
grep -q ' start: .*arguments --silent --repair --keep-going /RESTARTEXITCODE=0 --wait 300 --root d:\\vexon7\\\. --log C:\\windows\\Temp\\instalador.log, ' "$program_log" &&
  pass "the program ran with --silent --repair --keep-going /RESTARTEXITCODE=0 --wait 300 --root d:\\vexon7\\. --log C:\\windows\\Temp\\instalador.log" ||
  fail "the program's start: $(grep ' start:' "$program_log" 2>/dev/null | tail -1)"
grep -q " end: $PLANNED planned, $PLANNED written, 0 already right, 0 failed, 0 not attempted, .* exit code 0\$" <<<"$(last_end)" &&
  pass "C:\\windows\\Temp\\instalador.log ends with the summary" || fail "log: $(last_end)"

# --- Repaired without INSTALLROOT: the remembered root ------------------------------------------
rm "$d/vexon7/btn/pet/fundo.jpg"
printf 'changed' >"$d/vexon7/btn/erp/fundo.jpg"
# A repair as "msiexec /fomus {ProductCode}" asks it; Wine's msiexec has no /f, so by the
# properties it stands for.
msiexec repair /i "{$product_code}" REINSTALL=ALL REINSTALLMODE=omus /qn 'INSTALLLOG=d:\repair.log' 'INSTALLREPORT=d:\repair.json'
expect_status "msiexec /i {ProductCode} REINSTALL=ALL REINSTALLMODE=omus /qn (repair)" 0 "$STATUS"
expect_native_tree "the repair ran the program on the remembered root d:\\vexon7" "$d/vexon7"
# The repair writes the two files that were wrong and leaves the others alone; its log and
# report go where INSTALLLOG and INSTALLREPORT say.
tr -d '\r' <"$d/repair.log" 2>/dev/null |
  grep -q " end: $PLANNED planned, 2 written, $((PLANNED - 2)) already right, 0 failed, 0 not attempted, .* exit code 0\$" &&
  pass "the repair rewrote the two damaged files only, logged in INSTALLLOG" ||
  fail "INSTALLLOG d:\\repair.log: $(tail -1 "$d/repair.log" 2>/dev/null)"
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if r["written"]==2 and r["already_right"]==int(sys.argv[2])-2 and r["exit_code"]==0 else 1)' "$d/repair.json" "$PLANNED" 2>/dev/null &&
  pass "the repair's report is in INSTALLREPORT" || fail "INSTALLREPORT d:\\repair.json: $(head -c 300 "$d/repair.json" 2>/dev/null)"
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if r["format"]==2 and r["result"]=="succeeded" and r["error"]=="" and r["mode"].startswith("repair") and "--repair" in r["arguments"] and r["program"]["path"].lower().endswith("\\varnel\\instalador\\instalador.exe") and r["machine"] not in ("","?") and r["user"] not in ("","?") and sorted(r["written_files"])==["D:\\vexon7\\btn\\erp\\fundo.jpg","D:\\vexon7\\btn\\pet\\fundo.jpg"] else 1)' "$d/repair.json" 2>/dev/null &&
  pass "the repair's report names the run, the program, the machine and the two files written" ||
  fail "INSTALLREPORT d:\\repair.json: $(head -c 900 "$d/repair.json" 2>/dev/null)"
[ ! -e "$WINEPREFIX/drive_c/vexon7" ] && pass "the repair wrote nothing under the default C:\\vexon7" ||
  fail "the repair made C:\\vexon7"

# A picture's file grown to a sparse 100 GiB (no disk to its maker; one byte less, so that a
# length cut to 32 bits would ask for 4 GiB): the program's repair judges it by its length and
# writes it again, and the package's repair succeeds.
truncate -s $(((100 << 30) - 1)) "$d/vexon7/btn/erp/cliente1.bmp"
msiexec sparse-repair /i "{$product_code}" REINSTALL=ALL REINSTALLMODE=omus /qn
expect_status "the repair over a sparse file of 100 GiB in place of a picture" 0 "$STATUS"
# (Compared by length first: a tree compared whole would read the 100 GiB.)
if [ "$(stat -c %s "$d/vexon7/btn/erp/cliente1.bmp")" = "$(stat -c %s "$work/native/vexon7/btn/erp/cliente1.bmp")" ]; then
  expect_native_tree "the repair over a sparse file of 100 GiB" "$d/vexon7"
else
  fail "the repair left erp\\cliente1.bmp at $(stat -c %s "$d/vexon7/btn/erp/cliente1.bmp") bytes"
fi

# --- A picture the point-of-sale program holds open: the repair's program leaves its new file for
# the next restart and succeeds, and the package asks for the restart (3010) ----------------------
printf 'changed' >"$d/vexon7/btn/frentedecaixa/cliente1.bmp"
hold_file "$d" 'd:\vexon7\btn\frentedecaixa\cliente1.bmp' && pass "a program holds frentedecaixa\\cliente1.bmp open" ||
  fail "the file could not be held: $(cat "$work/hold-file.txt")"
msiexec held-repair /i "{$product_code}" REINSTALL=ALL REINSTALLMODE=omus REBOOT=ReallySuppress /qn
expect_status "the repair with a held picture (restart needed)" 3010 "$STATUS"
grep -q " end: $PLANNED planned, 0 written, $((PLANNED - 1)) already right, 0 failed, 1 at restart, 0 not attempted, .* exit code 0\$" <<<"$(last_end)" &&
  pass "the program counted the held file at restart and ended with 0 (/RESTARTEXITCODE=0)" ||
  fail "log: $(last_end)"
tr -d '\0\r' <"$work/held-repair.log" | grep -q 'instalador: 1 file(s) under .* wait for the next restart to take their place; a restart is asked for' &&
  pass "Windows Installer's log says why the restart is asked for" ||
  fail "no word of the restart in the verbose log: $(tr -d '\0\r' <"$work/held-repair.log" | grep -i 'instalador:' | head -3)"
pending_renames | grep -qi 'frentedecaixa\\cliente1.bmp$' && pass "the rename waits in the registry" ||
  fail "pending renames: $(pending_renames)"
# The holder ends and the machine restarts: the rename is done, the tree complete, and a repair
# with nothing held asks for no restart.
release_file
restart_windows
[ -z "$(pending_renames)" ] && expect_native_tree "after the restart" "$d/vexon7" ||
  fail "still pending after the restart: $(pending_renames)"
msiexec calm-repair /i "{$product_code}" REINSTALL=ALL REINSTALLMODE=omus REBOOT=ReallySuppress /qn
expect_status "a repair with nothing held (no restart)" 0 "$STATUS"

# --- Removed: the program goes, the pictures stay -----------------------------------------------
runs=$(log_starts)
msiexec remove /x 'd:\instalador.msi' /qn
expect_status "msiexec /x instalador.msi /qn" 0 "$STATUS"
[ ! -e "$varnel_dir" ] && pass "removal takes C:\\Program Files (x86)\\Varnel away" ||
  fail "after removal: $(find "$varnel_dir" | head -3)"
expect_native_tree "after removal, the pictures" "$d/vexon7"
[ "$(log_starts)" = "$runs" ] && pass "removal does not run the program" ||
  fail "the program ran at removal: $(tail -1 "$program_log")"
if [ -n "$(registry_root 32)" ]; then
  fail "the remembered install root is still in the registry after removal"
else
  pass "removal forgets the install root"
fi

# --- Installations that fail: the package fails and leaves nothing installed --------------------
# A root that does not exist, or a file in place of one: refused by the package's launch
# condition, the reason in Windows Installer's own log, the program never run.
printf 'x' >"$d/afile"
for root in 'd:\missing' 'd:\afile'; do
  runs=$(log_starts)
  msiexec missing-root /i 'd:\instalador.msi' /qn "INSTALLROOT=$root"
  expect_installation_failed "INSTALLROOT=$root"
  # Windows writes the launch condition's message into the /l*v log; Wine's msi only logs that
  # the launch conditions ended the installation, before any file was installed (the message
  # itself is checked in the package's tables by msi_tables.sh).
  tr -d '\0\r' <"$work/missing-root.log" | grep -q 'LaunchConditions' &&
    ! tr -d '\0\r' <"$work/missing-root.log" | grep -q 'Action start .*InstallFiles' &&
    pass "INSTALLROOT=$root: refused by the launch conditions, before any file was installed" ||
    fail "msiexec's log for INSTALLROOT=$root: $(tr -d '\0\r' <"$work/missing-root.log" | grep -i 'launch\|InstallFiles' | head -3)"
  [ "$(log_starts)" = "$runs" ] && pass "INSTALLROOT=$root: the program was not run" ||
    fail "INSTALLROOT=$root: the program ran"
  expect_not_installed "after INSTALLROOT=$root"
done
rm -f "$d/afile"
[ ! -e "$d/missing" ] && pass "d:\\missing was not made" || fail "d:\\missing was made"

# A picture that cannot be written (of sheet tbotoes1): the other sheets are written (a picture
# of tbotoes2 comes back), the package fails all the same.
mkdir -p "$d/ro"
cp -r "$work/native/vexon7" "$d/ro/vexon7"
printf 'old' >"$d/ro/vexon7/btn/pet/fundo.jpg"
rm "$d/ro/vexon7/btn/selvo/pequpload1.bmp"
chmod a-w "$d/ro/vexon7/btn/pet/fundo.jpg"
msiexec read-only /i 'd:\instalador.msi' /qn 'INSTALLROOT=d:\ro\vexon7'
expect_installation_failed "INSTALLROOT=d:\\ro\\vexon7 with a read-only picture"
[ "$(cat "$d/ro/vexon7/btn/pet/fundo.jpg")" = old ] &&
  cmp -s "$d/ro/vexon7/btn/selvo/pequpload1.bmp" "$work/native/vexon7/btn/selvo/pequpload1.bmp" &&
  pass "the read-only picture kept, another sheet's picture written" ||
  fail "the tree at d:\\ro\\vexon7 is not as expected"
if grep -q ' 1 failed, .* exit code 1$' <<<"$(last_end)"; then
  pass "the program's log counts the failure"
else
  fail "log: $(last_end)"
  # What the program and msiexec said, to tell a log that could not be written from a program
  # that did not end as it should.
  tail -n 5 "$program_log" 2>/dev/null | tr -d '\r' | sed 's/^/  | log: /'
  tr -d '\0\r' <"$work/read-only.log" 2>/dev/null |
    grep -iE 'instalador|return value 3|error|1627' | tail -n 12 | sed 's/^/  | msiexec: /'
fi
expect_not_installed "after the read-only picture"

# Another installation on the root, held longer than the package waits (INSTALLWAIT): the
# program's 1618 cannot pass through the package, which fails like any other failure (see
# docs/administration.md, "The MSI package").
mkdir -p "$d/busy/vexon7"
hold_root_lock "$d" 'd:\busy\vexon7'
msiexec busy /i 'd:\instalador.msi' /qn 'INSTALLROOT=d:\busy\vexon7' INSTALLWAIT=3
release_root_lock
expect_installation_failed "INSTALLROOT=d:\\busy\\vexon7 while another installation holds it"
grep -q " end: $PLANNED planned, 0 written, 0 already right, 0 failed, $PLANNED not attempted, .* exit code 1618\$" <<<"$(last_end)" &&
  pass "the program's log records 1618, another installation" || fail "log: $(last_end)"
tr -d '\r' <"$program_log" | grep -q ' install root still held after 3 s$' &&
  pass "the program waited INSTALLWAIT=3 seconds for the other installation" ||
  fail "no wait of 3 s in the program's log"
[ ! -e "$d/busy/vexon7/btn" ] && pass "nothing written on the busy root" || fail "the busy root was written"
expect_not_installed "after the busy root"

# --- A root with a space and a final backslash --------------------------------------------------
mkdir -p "$d/Dados Varnel/vexon7"
msiexec spaced /i 'd:\instalador.msi' /qn 'INSTALLROOT="d:\Dados Varnel\vexon7\"'
expect_status "INSTALLROOT=\"d:\\Dados Varnel\\vexon7\\\"" 0 "$STATUS"
expect_native_tree "INSTALLROOT with a space and a final backslash" "$d/Dados Varnel/vexon7"

# --- Upgraded by the next version, built as a developer would: a new ProductCode ---------------
next="$work/next"
mkdir -p "$next"
next_file_version=$(msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' '$1 == "InstaladorExe" { print $5 }')
sed -e "s/define ProductCode = \"[^\"]*\"/define ProductCode = \"$(cat /proc/sys/kernel/random/uuid | tr a-z A-Z)\"/" \
  -e 's/define ProductCodeVersion = "[^"]*"/define ProductCodeVersion = "99.0.0"/' "$wxs" >"$next/instalador.wxs"
if build_msi "$d/next.msi" "$next/instalador.wxs" 99.0.0 99.0.0.0 x86; then
  rm "$d/Dados Varnel/vexon7/btn/pet/fundo.jpg"
  msiexec upgrade /i 'd:\next.msi' /qn
  expect_status "msiexec /i next.msi /qn (version 99.0.0 over the installed one)" 0 "$STATUS"
  expect_native_tree "the upgrade ran the program on the remembered root" "$d/Dados Varnel/vexon7"
  msiexec old-gone /x "{$product_code}" /qn
  expect_status "the upgraded version is gone: removing its product code" 1605 "$STATUS"
  # The older package over the newer one is refused on Windows (the downgrade row of the
  # Upgrade table, checked by msi_tables.sh); Wine's msi reads the row's empty VersionMax as
  # version 0 and never finds the newer product, so that refusal cannot be seen here.
  msiexec remove-next /x 'd:\next.msi' /qn
  expect_status "msiexec /x next.msi /qn" 0 "$STATUS"
  [ ! -e "$varnel_dir" ] && pass "removing the upgrade takes C:\\Program Files (x86)\\Varnel away" ||
    fail "after removing the upgrade: $(find "$varnel_dir" | head -3)"
  expect_native_tree "after removing the upgrade, the pictures" "$d/Dados Varnel/vexon7"
else
  fail "the next version's package could not be built"
fi

# --- Upgraded over the 64-bit package of 0.1.0 --------------------------------------------------
# A machine installed with 0.1.0, a 64-bit package: its program in the 64-bit Program Files, its
# root remembered in the 64-bit registry view. This package, started without INSTALLROOT, finds
# that root, removes 0.1.0 (same UpgradeCode, lower version) and installs the 32-bit program.
# The 0.1.0 package is built from its .wxs as it shipped; the 64-bit program of 0.1.0 can no
# longer be built here, so it carries today's program, with that program's version in its File
# table as every package gives it (Wine's msi keeps a file at removal whose version on disk is
# newer than the one the package names).
if build_msi "$d/x64.msi" "$x64_wxs" 0.1.0 "$next_file_version" x64; then
  x64_code=$(grep -o 'define ProductCode = "[^"]*"' "$x64_wxs" | grep -o '[0-9A-F-]\{36\}')
  mkdir -p "$d/x64/vexon7"
  msiexec x64-install /i 'd:\x64.msi' /qn 'INSTALLROOT=d:\x64\vexon7'
  expect_status "msiexec /i x64.msi /qn INSTALLROOT=d:\\x64\\vexon7 (the 64-bit 0.1.0)" 0 "$STATUS"
  [ -f "$varnel64_dir/Instalador/instalador.exe" ] && [ "$(registry_root 64)" = 'd:\x64\vexon7' ] &&
    pass "0.1.0 put its program in the 64-bit Program Files and its root in the 64-bit registry" ||
    fail "0.1.0 installed otherwise: $(find "$WINEPREFIX/drive_c/Program Files" -path '*Varnel*' | head -3), root '$(registry_root 64)'"
  rm "$d/x64/vexon7/btn/pet/fundo.jpg"
  msiexec x64-upgrade /i 'd:\instalador.msi' /qn
  expect_status "msiexec /i instalador.msi /qn over the 64-bit 0.1.0" 0 "$STATUS"
  expect_native_tree "the upgrade ran the program on the root 0.1.0 remembered" "$d/x64/vexon7"
  [ ! -e "$WINEPREFIX/drive_c/vexon7" ] && pass "the upgrade wrote nothing under the default C:\\vexon7" ||
    fail "the upgrade made C:\\vexon7"
  [ ! -e "$varnel64_dir" ] && pass "the 64-bit program is gone from C:\\Program Files\\Varnel" ||
    fail "after the upgrade, in the 64-bit Program Files: $(find "$varnel64_dir" | head -3)"
  cmp -s "$exe" "$program_dir/instalador.exe" && pass "the 32-bit program is in C:\\Program Files (x86)\\Varnel\\Instalador" ||
    fail "no built instalador.exe in C:\\Program Files (x86)\\Varnel\\Instalador"
  [ "$(registry_root 32)" = 'd:\x64\vexon7' ] && [ -z "$(registry_root 64)" ] &&
    pass "the root is remembered in the 32-bit view now, and 0.1.0's is gone" ||
    fail "remembered root: 32-bit view '$(registry_root 32)', 64-bit view '$(registry_root 64)'"
  msiexec x64-gone /x "{$x64_code}" /qn
  expect_status "0.1.0 is gone: removing its product code" 1605 "$STATUS"
  # The remembered root carries on: a repair without INSTALLROOT works on it.
  rm "$d/x64/vexon7/btn/erp/fundo.jpg"
  msiexec x64-repair /i "{$product_code}" REINSTALL=ALL REINSTALLMODE=omus /qn
  expect_status "repair after the upgrade" 0 "$STATUS"
  expect_native_tree "the repair after the upgrade ran on the root 0.1.0 remembered" "$d/x64/vexon7"
  msiexec x64-remove /x 'd:\instalador.msi' /qn
  expect_status "msiexec /x instalador.msi /qn after the upgrade" 0 "$STATUS"
  [ ! -e "$varnel_dir" ] && [ -z "$(registry_root 32)" ] &&
    pass "removal after the upgrade takes the program and the remembered root" ||
    fail "after removal: $(find "$varnel_dir" 2>/dev/null | head -3), root '$(registry_root 32)'"
else
  fail "the 0.1.0 64-bit package could not be built"
fi

exit $FAILED
