#!/bin/bash
# Command lines of deployment tools, typed into batch files, for instalador.exe under Wine: a
# line copied from an Inno Setup deployment, a /DIR="...\" whose final backslash comes before
# the closing quote, /D= with spaces (bare or quoted), a refused line naming its log, the detection
# rule with Explorer's Thumbs.db and desktop.ini in the picture folders, /VERYSILENT without a root
# in and out of the product's folder, and /DIR= to a folder that does not exist yet.
# Usage: wine_cmdline.sh <instalador.exe>
set -u
. "$(dirname "$0")/tree_checks.sh"
. "$(dirname "$0")/wine_prefix.sh"

for tool in wine wineboot wineserver winepath; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (Debian packages wine and wine64)"; exit 1; }
done
[ -f "$1" ] || { echo "FAIL: $1 does not exist (build the windows preset first)"; exit 1; }
exe=$(realpath "$1")

. "$(dirname "$0")/../harness.sh"
new_work_dir
new_wine_prefix
read_plan wine "$exe"
d="$work/d"
root="$d/Sistemas Varnel/vexon7"
mkdir -p "$root"
map_d "$d"
sys32="$WINEPREFIX/drive_c/windows/system32"

# run_line_in <unix folder> <arguments as typed in a batch file>: runs the program with them
# from a batch file started in that folder; sets STATUS and out.txt. run_line: started in
# system32, as a deployment agent would.
run_line_in() {
  printf '@echo off\r\n"%s" %s\r\necho exit=%%ERRORLEVEL%%\r\n' "$(winepath -w "$exe")" "$2" \
    >"$work/run.bat"
  (cd "$1" && wine cmd /c "$(winepath -w "$work/run.bat")" </dev/null >"$work/out.txt" 2>&1)
  STATUS=$(batch_status "$work/out.txt")
}
run_line() { run_line_in "$sys32" "$1"; }
said() { tr -d '\r' <"$work/out.txt"; }

run_line '/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /CLOSEAPPLICATIONS /DIR="d:\Sistemas Varnel\vexon7" /LOG="d:\inno.log"'
expect_status "an Inno Setup deployment's line" 0 "$STATUS"
count=$(find "$root/btn" -type f | wc -l)
[ "$count" -eq "$PLANNED" ] && pass "it installs its $PLANNED files into d:\\Sistemas Varnel\\vexon7" ||
  fail "$count files under d:\\Sistemas Varnel\\vexon7\\btn: $(said | tail -3)"
grep -q ' ignored: /NORESTART /SP- /CLOSEAPPLICATIONS$' "$d/inno.log" &&
  pass "the log names the ignored switches" || fail "log: $(head -3 "$d/inno.log" 2>/dev/null)"

# Explorer's files in picture folders; the folder's final backslash before the closing quote,
# then another switch.
printf 'thumbs' >"$root/btn/erp/Thumbs.db"
printf '[.ShellClassInfo]\r\n' >"$root/btn/selvo/desktop.ini"
run_line '--verify /DIR="d:\Sistemas Varnel\vexon7\" /LOG="d:\verify.log"'
expect_status '--verify /DIR="d:\Sistemas Varnel\vexon7\" /LOG=... with Thumbs.db and desktop.ini' 0 "$STATUS"
said | grep -q '^extra .*\\erp\\Thumbs.db$' && said | grep -q '^extra .*\\selvo\\desktop.ini$' &&
  pass "--verify lists the extra files" || fail "--verify output: $(said | head -3)"
# The folders as the disk spells them, though the run names them in lower case.
said | grep -qF "$PLANNED files checked under D:\Sistemas Varnel\vexon7\btn: $PLANNED as installed, 0 missing, 0 different; 2 extra (listed only" &&
  pass "--verify sums up" || fail "--verify summary: $(said | tail -2)"
grep -q ' end: .* exit code 0$' "$d/verify.log" && pass "/LOG= after the final backslash is the log" ||
  fail "no log at d:\\verify.log"
run_line '--verify --strict /DIR="d:\Sistemas Varnel\vexon7\"'
expect_status "--verify --strict with Thumbs.db and desktop.ini" 1 "$STATUS"
said | grep -qF "$PLANNED as installed, 0 missing, 0 different; 2 extra (--strict: they fail the check)." &&
  pass "--verify --strict fails on the extra files alone" || fail "--verify --strict: $(said | tail -2)"

# /D= as the last argument, unquoted, spaces and all; or in one pair of quotes.
run_line '--verify /D=d:\Sistemas Varnel\vexon7'
expect_status "--verify /D=d:\\Sistemas Varnel\\vexon7" 0 "$STATUS"
run_line '--verify /D="d:\Sistemas Varnel\vexon7"'
expect_status "--verify /D=\"d:\\Sistemas Varnel\\vexon7\"" 0 "$STATUS"

# A deployment tool's own folder: /VERYSILENT alone where the tool unpacked the program installs
# nothing; in the product's folder, installed before or not yet (its dedudodevorud subfolder), it
# installs. The switches of Inno Setup and NSIS that mean nothing here are named in the log.
mkdir -p "$d/pkg"
run_line_in "$d/pkg" '/VERYSILENT'
expect_status "/VERYSILENT alone in an empty folder" 1 "$STATUS"
said | grep -qF "d:\pkg is not the product's folder (it holds no btn or dedudodevorud folder and no txt\pict.txt); nothing was installed. Give the product's folder with /DIR=FOLDER." &&
  pass "it names the folder and asks for /DIR=" || fail "it said: $(said | head -3)"
[ -z "$(ls -A "$d/pkg")" ] && pass "nothing written in that folder" || fail "written: $(ls -A "$d/pkg")"
run_line_in "$root" '/VERYSILENT /REPAIR /ALLUSERS /CURRENTUSER /NCRC /LOG="d:\own.log"'
expect_status "/VERYSILENT in an installed product folder" 0 "$STATUS"
tr -d '\r' <"$d/own.log" | grep -q " end: $PLANNED planned, 0 written, $PLANNED already right, 0 failed, " &&
  pass "it takes the current folder as the install root" || fail "log: $(tail -1 "$d/own.log" 2>/dev/null)"
tr -d '\r' <"$d/own.log" | grep -q ' ignored: /ALLUSERS /CURRENTUSER /NCRC$' &&
  pass "the log names /ALLUSERS, /CURRENTUSER and /NCRC as ignored" || fail "log: $(head -3 "$d/own.log" 2>/dev/null)"
mkdir -p "$d/first/vexon7/dedudodevorud"
run_line_in "$d/first/vexon7/dedudodevorud" '/VERYSILENT'
expect_status "/VERYSILENT from a product folder's dedudodevorud subfolder, no btn yet" 0 "$STATUS"
count=$(find "$d/first/vexon7/btn" -type f 2>/dev/null | wc -l)
[ "$count" -eq "$PLANNED" ] && pass "a first installation fills the product's folder" ||
  fail "$count files under d:\first\vexon7\btn: $(said | tail -3)"

# /DIR= to a folder that does not exist: made when its parent exists, refused when not.
run_line '/VERYSILENT /DIR="d:\falta\vexon7"'
expect_status "/DIR= to a missing folder whose parent is missing" 1 "$STATUS"
[ ! -e "$d/falta" ] && said | grep -qF 'neither does the folder "d:\falta" it would be created in' &&
  pass "refused, nothing made" || fail "it said: $(said | head -3)"
mkdir -p "$d/nova"
run_line '/VERYSILENT /DIR="d:\nova\vexon7" /LOG="d:\nova.log"'
expect_status "/DIR= to a missing folder whose parent exists" 0 "$STATUS"
count=$(find "$d/nova/vexon7/btn" -type f 2>/dev/null | wc -l)
[ "$count" -eq "$PLANNED" ] && tr -d '\r' <"$d/nova.log" | grep -q ' install root D:\\nova\\vexon7 (given, and created)$' &&
  pass "the folder is made and installed into" || fail "$count files; log: $(grep 'install root' "$d/nova.log" 2>/dev/null)"

# A refused line writes its reason into the log it names.
run_line '/VERYSILENT /BOGUS /LOG="d:\refused.log"'
expect_status "a line with an unknown switch" 2 "$STATUS"
grep -q ' refused: Unknown argument "/BOGUS"' "$d/refused.log" &&
  pass "the refusal is in the log the line names" || fail "refused log: $(cat "$d/refused.log" 2>/dev/null)"

exit $FAILED
