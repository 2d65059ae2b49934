#!/bin/bash
# Command lines of deployment tools, typed into batch files, for instalador.exe under Wine: a
# line copied from an Inno Setup deployment, a /DIR="...\" whose final backslash comes before
# the closing quote, /D= with spaces (bare or quoted), a refused line naming its log, and the detection rule
# with Explorer's Thumbs.db and desktop.ini in the picture folders.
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

# run_line <arguments as typed in a batch file>: runs the program with them from a batch file
# started in system32, as a deployment agent would; sets STATUS and out.txt.
run_line() {
  printf '@echo off\r\n"%s" %s\r\necho exit=%%ERRORLEVEL%%\r\n' "$(winepath -w "$exe")" "$1" \
    >"$work/run.bat"
  (cd "$sys32" && wine cmd /c "$(winepath -w "$work/run.bat")" </dev/null >"$work/out.txt" 2>&1)
  STATUS=$(batch_status "$work/out.txt")
}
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

# A refused line writes its reason into the log it names.
run_line '/VERYSILENT /BOGUS /LOG="d:\refused.log"'
expect_status "a line with an unknown switch" 2 "$STATUS"
grep -q ' refused: Unknown argument "/BOGUS"' "$d/refused.log" &&
  pass "the refusal is in the log the line names" || fail "refused log: $(cat "$d/refused.log" 2>/dev/null)"

exit $FAILED
