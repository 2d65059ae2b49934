#!/bin/bash
# The native instalador as deployment tools and technicians start it: an install root given on
# the command line (from anywhere), installer-style switches, the log, and the folders a run
# refuses to take for the product's folder.
# Usage: field.sh <instalador>
set -u
exe=$(realpath "$1")
. "$(dirname "$0")/tree_checks.sh"

. "$(dirname "$0")/../harness.sh"
new_work_dir
trap remove_work_dir EXIT
read_plan "$exe"

# run_from <folder> <args...>: runs the installer there without a display; sets STATUS, and the
# files out.txt and err.txt.
run_from() {
  local dir=$1
  shift
  (cd "$dir" && DISPLAY= TMPDIR="$work/tmp" "$exe" "$@" </dev/null >"$work/out.txt" 2>"$work/err.txt")
  STATUS=$?
}
mkdir -p "$work/tmp"

# expect_in <what> <file> <fixed text>: the text is there, letter case aside (the install root
# text is lower-cased, as the product composes it).
expect_in() {
  if grep -qiF -- "$3" "$2"; then pass "$1"; else fail "$1: no \"$3\" in $(basename "$2")"; sed 's/^/  | /' "$2" | tail -5; fi
}

# report_says <what> <file> <python expression over the object r>: the report reads as JSON and
# the expression holds.
report_says() {
  if python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if eval(sys.argv[2]) else 1)' "$2" "$3" 2>"$work/py.txt"; then
    pass "$1"
  else
    fail "$1: $3 does not hold for $(tr -d '\n' <"$2" 2>/dev/null | head -c 600) $(cat "$work/py.txt")"
  fi
}

# count_files <folder>: regular files below it.
count_files() {
  find "$1" -type f 2>/dev/null | wc -l
}

# --- started in a folder of the operating system: refused, nothing written ---
# /proc takes no new folders, so even a run that went wrong could leave nothing there.
run_from /proc --silent --log "$work/refused.log"
expect_status "a run started in /proc" 1 "$STATUS"
expect_in "the refusal says what to do" "$work/err.txt" "Start instalador from the product's folder, or give --root."
expect_in "the refusal is in the log" "$work/refused.log" "is a folder of the operating system"
expect_in "the log ends with the exit code" "$work/refused.log" "exit code 1"
# Started by a deployment tool with an installer's switches: the refusal names its switch too.
run_from /proc /VERYSILENT "/LOG=$work/refused2.log"
expect_status "/VERYSILENT in /proc" 1 "$STATUS"
expect_in "the refusal names /DIR= for a command line of switches" "$work/err.txt" \
  "Start instalador from the product's folder, or give /DIR= or --root."

# --- a deployment tool's own folder: other installers' switches and no root ---
# Started with /VERYSILENT alone where the tool unpacked the program (its package folder, the
# downloads), the run installs nothing and asks for /DIR=; in the product's folder (installed
# before, or not yet: its dedudodevorud subfolder or its marker file) it installs.
own="$work/own/pkg"
mkdir -p "$own"
run_from "$own" /VERYSILENT
expect_status "/VERYSILENT alone in an empty folder" 1 "$STATUS"
expect_in "it names the folder and asks for /DIR=" "$work/err.txt" \
  "z:${own//\//\\} is not the product's folder (it holds no btn or dedudodevorud folder and no txt\\pict.txt); nothing was installed. Give the product's folder with /DIR=FOLDER."
printf 'MZ' >"$own/instalador.exe"
run_from "$own" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART "/LOG=$work/own.log"
expect_status "/VERYSILENT in a package folder holding the program" 1 "$STATUS"
expect_in "the refusal is in the log" "$work/own.log" "error: z:${own//\//\\} is not the product's folder"
[ "$(ls -A "$own")" = "instalador.exe" ] && [ ! -e "$work/own/btn" ] &&
  pass "nothing written by a run refused for its folder" || fail "written: $(ls -A "$own" "$work/own")"
# The product's own rule holds for the plain run and --silent: the current folder is the root.
run_from "$own" --silent
expect_status "--silent in the same folder" 0 "$STATUS"
n=$(count_files "$own/btn")
[ "$n" -eq "$PLANNED" ] && pass "--silent takes the current folder, as the product does" ||
  fail "$n files under $own/btn, $PLANNED planned"
# Installed before: a btn tree. Ignored switches of Inno Setup and NSIS are named in the log.
run_from "$own" /VERYSILENT /ALLUSERS /CurrentUser /NCRC "/LOG=$work/own2.log"
expect_status "/VERYSILENT in a product folder" 0 "$STATUS"
expect_in "it installs into the current folder" "$work/own2.log" "end: $PLANNED planned, $PLANNED written, 0 already right, 0 failed, 0 not attempted, "
expect_in "the log names the switches it ignored" "$work/own2.log" "ignored: /ALLUSERS /CurrentUser /NCRC"
# Not installed yet: started from the dedudodevorud subfolder, or beside the marker file.
first="$work/first1/vexon7"
mkdir -p "$first/dedudodevorud"
run_from "$first/dedudodevorud" /VERYSILENT
expect_status "/VERYSILENT from a product folder's dedudodevorud subfolder, no btn yet" 0 "$STATUS"
n=$(count_files "$first/btn")
[ "$n" -eq "$PLANNED" ] && pass "a first installation from dedudodevorud fills the product's folder" ||
  fail "$n files under $first/btn, $PLANNED planned"
first="$work/first2/vexon7"
mkdir -p "$first/txt"
: >"$first/txt/pict.txt"
run_from "$first" /S
expect_status "/S in a product folder with its marker file, no btn yet" 0 "$STATUS"
n=$(count_files "$first/btn")
[ "$n" -eq "$PLANNED" ] && [ ! -e "$first/txt/pict.txt" ] &&
  pass "a first installation beside the marker file installs and deletes the marker" ||
  fail "$n files under $first/btn, $PLANNED planned; marker: $(ls "$first/txt")"
# /DIR= to a folder that does not exist: made when its parent exists, as Inno Setup does;
# refused when its parent is missing too. --root keeps refusing a missing folder (below).
run_from / /VERYSILENT "/DIR=$work/new/vexon7" "/LOG=$work/new.log"
expect_status "/DIR= to a missing folder whose parent is missing" 1 "$STATUS"
expect_in "it says which folder is missing" "$work/err.txt" "does not exist, and neither does the folder \"z:${work//\//\\}\\new\" it would be created in. Nothing was installed."
[ ! -e "$work/new" ] && pass "nothing made when the parent is missing" || fail "made: $(find "$work/new")"
mkdir -p "$work/new"
run_from / /VERYSILENT "/DIR=$work/new/vexon7" "/LOG=$work/new.log"
expect_status "/DIR= to a missing folder whose parent exists" 0 "$STATUS"
n=$(count_files "$work/new/vexon7/btn")
[ "$n" -eq "$PLANNED" ] && pass "/DIR= makes the folder and installs into it" ||
  fail "$n files under $work/new/vexon7/btn, $PLANNED planned"
expect_in "the log says the root was created" "$work/new.log" "install root z:${work//\//\\}\\new\\vexon7 (given, and created)"

# --- the install root given on purpose, from the file system's root ---
root="$work/r1/vexon7"
mkdir -p "$root"
run_from / --silent --root "$root"
expect_status "--root from /" 0 "$STATUS"
n=$(count_files "$root/btn")
[ "$n" -eq "$PLANNED" ] && pass "--root from / writes the $PLANNED files under the root given" ||
  fail "$n files under $root/btn, $PLANNED planned"
run_from / --list --root "$root"
expect_status "--list --root" 0 "$STATUS"
lines=$(grep -c $'\t' "$work/out.txt")
[ "$lines" -eq "$PLANNED" ] && pass "--list --root prints $PLANNED writes" || fail "--list --root: $lines lines"
grep -qiF "z:${root//\//\\}\\btn\\" "$work/out.txt" && pass "--list --root names the root given" ||
  fail "--list --root paths: $(head -1 "$work/out.txt")"
run_from / --verify --root "$root/dedudodevorud/.."
expect_status "--verify --root" 0 "$STATUS"
expect_in "--verify --root checks the root given" "$work/out.txt" "$PLANNED files checked under z:"
# --verify --report and --log: the check's counts and each difference, by kind.
run_from / --verify --root "$root" --report "$work/verify.json" --log "$work/verify.log"
expect_status "--verify --report --log over the tree as installed" 0 "$STATUS"
report_says "the check's report: the tree as installed" "$work/verify.json" \
  "r['format']==2 and r['mode']=='verify' and r['result']=='succeeded' and r['error']=='' and r['checked']==$PLANNED and r['right']==$PLANNED and r['missing_files']==r['different_files']==r['not_regular_files']==r['unreadable_files']==r['extra_files']==[]"
mv "$root/btn/pet/fundo.jpg" "$work/fundo.jpg"
printf 'x' | dd of="$root/btn/beauty/ajuste1.bmp" bs=1 seek=100 conv=notrunc status=none
printf 'x' >"$root/btn/beauty/Thumbs.db"
run_from / --verify --root "$root" --report "$work/verify.json" --log "$work/verify.log"
expect_status "--verify --report --log over a damaged tree" 1 "$STATUS"
z_root="z:${root//\//\\}"
report_says "the check's report lists each difference" "$work/verify.json" \
  "r['result']=='failed' and r['right']==$PLANNED-2 and (r['missing'],r['different'],r['not_regular'],r['unreadable'],r['extra'])==(1,1,0,0,1) and r['missing_files']==[r'$z_root\btn\pet\fundo.jpg'] and r['different_files']==[r'$z_root\btn\beauty\ajuste1.bmp'] and r['extra_files']==[r'$z_root\btn\beauty\Thumbs.db'] and r['error'].startswith('2 files not as installed')"
expect_in "the check's log names a missing file" "$work/verify.log" "] missing: $z_root\\btn\\pet\\fundo.jpg"
expect_in "the check's log names a different file" "$work/verify.log" "] different: $z_root\\btn\\beauty\\ajuste1.bmp"
expect_in "the check's log names an extra file" "$work/verify.log" "] extra: $z_root\\btn\\beauty\\Thumbs.db"
expect_in "the check's log ends with its counts" "$work/verify.log" "] end: $PLANNED checked, $((PLANNED - 2)) as installed, 1 missing, 1 different, 0 not a regular file, 0 cannot be read, 1 extra, "
mv "$work/fundo.jpg" "$root/btn/pet/fundo.jpg"
rm "$root/btn/beauty/Thumbs.db"
run_from / --silent --repair --root "$root"
expect_status "a repair after the check" 0 "$STATUS"

# --- installer-style switches, any letter case, and the log ---
root="$work/r2/vexon7"
mkdir -p "$root/dedudodevorud"
run_from "$work" /VerySilent /SUPPRESSMSGBOXES /norestart "/DIR=$root/dedudodevorud" "/LOG=$work/r2.log"
expect_status "/VERYSILENT /DIR= /LOG=" 0 "$STATUS"
n=$(count_files "$root/btn")
[ "$n" -eq "$PLANNED" ] && pass "/DIR= names the product folder through its dedudodevorud subfolder" ||
  fail "$n files under $root/btn, $PLANNED planned"
[ ! -e "$root/dedudodevorud/btn" ] && pass "nothing in the subfolder" || fail "btn made in the subfolder"
expect_in "the log has the start" "$work/r2.log" "start: instalador "
expect_in "the log has the arguments" "$work/r2.log" "arguments /VerySilent /SUPPRESSMSGBOXES"
expect_in "the log names the root" "$work/r2.log" "install root z:"
expect_in "the log has each sheet" "$work/r2.log" "sheet tBotoes5: done, $(planned_in tBotoes5) files written"
grep -q 'folder not created: .*mysql' "$work/r2.log" && fail "the MySQL folders read as an error" ||
  expect_in "the MySQL folders that cannot be made are a note" "$work/r2.log" "note: the MySQL data folder z:\\mysql\\data\\"
expect_in "the log has the summary" "$work/r2.log" "end: $PLANNED planned, $PLANNED written, 0 already right, 0 failed, 0 not attempted, "
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2} \[[0-9]+\] end: .*exit code 0$' "$work/r2.log" &&
  pass "the last line is timestamped, carries the process id and ends with the exit code" ||
  fail "last line: $(tail -1 "$work/r2.log")"
[ "$(grep -cvE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2} \[[0-9]+\] ' "$work/r2.log")" -eq 0 ] &&
  pass "every line of the log carries its time and the process id" ||
  fail "lines without time and process id: $(grep -vE '^[0-9-]{10}T[0-9:]{8}[+-][0-9:]{5} \[[0-9]+\] ' "$work/r2.log" | head -2)"
# A second run adds to the log; started without --silent where nobody could see a window, it
# runs silent and says so.
run_from "$root" --log "$work/r2.log"
expect_status "a run without a display" 0 "$STATUS"
[ "$(grep -c ' start: ' "$work/r2.log")" -eq 2 ] && pass "a second run adds to the log" || fail "the log was not added to"
expect_in "the log says the run went silent without a display" "$work/r2.log" "unattended (no display): running as --silent"
# /LOG alone: instalador.log in the temporary folder.
run_from "$root" /S /LOG
expect_status "/S /LOG" 0 "$STATUS"
expect_in "/LOG alone writes instalador.log in the temporary folder" "$work/tmp/instalador.log" "end: $PLANNED planned, $PLANNED written"

# --- a write that fails: the log names the file, the exit code says so ---
chmod a-w "$root/btn/pet/fundo.jpg"
run_from "$root" --silent --log "$work/r3.log"
expect_status "a run with a read-only target" 1 "$STATUS"
expect_in "the log names the file that failed" "$work/r3.log" "(file z:${root//\//\\}\\btn\\pet\\fundo.jpg, picture tbotoes1 fundopet.Picture)"
expect_in "the log has the sheet that stopped" "$work/r3.log" "sheet tbotoes1: stopped after"
expect_in "the summary counts the failure" "$work/r3.log" " written, 0 already right, 1 failed, "
expect_in "stderr names the file beside the product's message" "$work/err.txt" "  file z:${root//\//\\}\\btn\\pet\\fundo.jpg"
chmod u+w "$root/btn/pet/fundo.jpg"

# --- the report: one JSON object for a collector, also for a run that stops or is refused ---
run_from "$root" --silent --report "$work/ok.json"
expect_status "a run with --report" 0 "$STATUS"
report_says "the report of a complete run" "$work/ok.json" \
  "r['planned']==$PLANNED and r['written']==$PLANNED and r['failed']==0 and r['not_attempted']==0 and r['already_right']==0 and r['exit_code']==0 and r['failures']==[] and r['root'].endswith('vexon7') and r['version']!=''"
report_says "the report's sheets, in the order they run" "$work/ok.json" \
  "[(s['sheet'],s['state'],s['written']) for s in r['sheets']]==[$(for s in tbotoes tbotoes1 tbotoes2 tbotoes3 tBotoes5; do printf "('%s','done',%d)," "$s" "$(planned_in "$s")"; done)]"
report_says "the report's times carry their offset" "$work/ok.json" \
  "all(__import__('re').fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d', r[k]) for k in ('started','ended'))"
report_says "the report says what ran, where, by whom, and how it ended" "$work/ok.json" \
  "list(r)[0]=='format' and r['format']==2 and r['result']=='succeeded' and r['error']=='' and r['mode']=='install' and r['arguments']==['--silent','--report','$work/ok.json'] and r['machine']==__import__('socket').gethostname() and r['user']==__import__('pwd').getpwuid(__import__('os').geteuid()).pw_name and r['program']=={'path':'$exe','version':r['version']} and isinstance(r['duration'],float) and r['at_restart']==0 and r['at_restart_files']==[]"
report_says "the report lists the first 100 files written, as the disk spells them" "$work/ok.json" \
  "len(r['written_files'])==100 and len(set(r['written_files']))==100 and all(f.startswith(r['root']+'\\\\btn\\\\') for f in r['written_files'])"
ls "$work"/ok.json.*.tmp >/dev/null 2>&1 && fail "the report's temporary file was left" ||
  pass "no temporary file beside the report"
# A read-only picture that must be replaced stops the first sheet: the four others are never
# created, and the summary and the report count what was never attempted: the writes before it
# are written, the ones after it are not attempted.
chmod a-w "$root/btn/beauty/ajuste1.bmp"
at=$(plan_position beauty/ajuste1.bmp)
[ "$at" -gt 0 ] || fail "beauty/ajuste1.bmp is not in the plan"
run_from "$root" /VERYSILENT "/REPORT=$work/stopped.json" --log "$work/r4.log"
chmod u+w "$root/btn/beauty/ajuste1.bmp"
expect_status "a run stopped in its first sheet" 1 "$STATUS"
expect_in "the summary counts what was never attempted" "$work/r4.log" "end: $PLANNED planned, $((at - 1)) written, 0 already right, 1 failed, $((PLANNED - at)) not attempted, "
expect_in "the log says why a sheet did not run" "$work/r4.log" "sheet tbotoes3: not run, $(planned_in tbotoes3) files not attempted: sheet tbotoes stopped before creating it"
report_says "the report of a stopped run" "$work/stopped.json" \
  "r['planned']==$PLANNED and r['written']==$((at - 1)) and r['failed']==1 and r['not_attempted']==$((PLANNED - at)) and r['exit_code']==1"
report_says "a stopped run's result is failed, its error the file's" "$work/stopped.json" \
  "r['result']=='failed' and 'ajuste1.bmp' in r['error'] and 'Access is denied' in r['error'] and r['arguments'][0]=='/VERYSILENT'"
report_says "the report names the failed file, its picture and why" "$work/stopped.json" \
  "len(r['failures'])==1 and r['failures'][0]['file'].lower().endswith('\\\\btn\\\\beauty\\\\ajuste1.bmp') and r['failures'][0]['picture'].startswith('tbotoes ') and 'Access is denied' in r['failures'][0]['reason']"
report_says "the report's sheets say how each ended" "$work/stopped.json" \
  "[s['state'] for s in r['sheets']]==['stopped','not run','not run','not run','not run'] and r['sheets'][0]['not_attempted']==$(($(planned_in tbotoes) - at)) and all(s.get('why') for s in r['sheets'])"
# The same read-only picture with --keep-going: it fails alone, every other file is written,
# every sheet runs to its end, the exit code is 1, and the marker file stays; once it can be
# written, the next such run ends with 0 and deletes the marker.
chmod a-w "$root/btn/beauty/ajuste1.bmp"
mkdir -p "$root/txt" && echo x >"$root/txt/pict.txt"
run_from "$root" /VERYSILENT /KEEPGOING "/REPORT=$work/kept.json" --log "$work/r5.log"
chmod u+w "$root/btn/beauty/ajuste1.bmp"
expect_status "--keep-going with a read-only picture" 1 "$STATUS"
expect_in "--keep-going: every file but the one written" "$work/r5.log" "end: $PLANNED planned, $((PLANNED - 1)) written, 0 already right, 1 failed, 0 not attempted, "
expect_in "--keep-going: the failed file has its line" "$work/r5.log" "file failed: Cannot create file \"z:${root//\//\\}\\btn\\beauty\\ajuste1.bmp\". Access is denied (picture tbotoes "
expect_in "--keep-going: the sheet's error on stderr counts its failed files" "$work/err.txt" "1 file of sheet tbotoes could not be written: Cannot create file"
report_says "--keep-going: every sheet ran to its end" "$work/kept.json" \
  "[s['state'] for s in r['sheets']]==['done']*5 and r['failed']==1 and r['written']==$((PLANNED - 1)) and r['not_attempted']==0 and r['exit_code']==1"
[ -f "$root/txt/pict.txt" ] && pass "--keep-going with a failure keeps the marker file" || fail "the marker file was deleted"
run_from "$root" --silent --keep-going --repair --log "$work/r5.log"
expect_status "--keep-going once the picture can be written" 0 "$STATUS"
[ -f "$root/txt/pict.txt" ] && fail "the marker file stayed after a complete run" || pass "a complete --keep-going run deletes the marker file"

# Refused before writing anything: still a report, everything not attempted.
run_from "$work" --silent --root "$work/missing/vexon7" --report "$work/refused.json"
expect_status "a refused run with --report" 1 "$STATUS"
report_says "the report of a refused run" "$work/refused.json" \
  "r['written']==0 and r['not_attempted']==$PLANNED and r['exit_code']==1 and 'does not exist' in r['sheets'][0]['why']"
report_says "a root that cannot be used: result refused" "$work/refused.json" \
  "r['result']=='refused' and 'does not exist' in r['error']"
# A refused command line replaces an earlier run's report with its own: refused, exit code 2.
run_from "$root" --silent --report "$work/ok.json" --bogus
expect_status "a refused line naming a report" 2 "$STATUS"
report_says "the report of a refused line replaces the earlier one" "$work/ok.json" \
  "r['exit_code']==2 and r['written']==0 and 'Unknown argument' in r['sheets'][0]['why']"
report_says "a refused line: result refused, its arguments and reason" "$work/ok.json" \
  "r['format']==2 and r['result']=='refused' and r['error'].startswith('Unknown argument') and r['arguments'][-1]=='--bogus' and r['mode']=='install'"
# Another run holds the install root: busy, nothing written. A run killed while it waits for
# that root leaves "running", not the report of the run before it.
mkdir -p "$work/held/vexon7"
exec 9<"$work/held/vexon7"
flock -x 9
run_from "$work/held/vexon7" --silent --report "$work/busy.json" 9<&-
expect_status "a run on a held root" 75 "$STATUS"
report_says "a held root: result busy" "$work/busy.json" \
  "r['result']=='busy' and r['exit_code']==75 and 'Another installation is running' in r['error'] and r['written']==0"
(cd "$work/held/vexon7" && DISPLAY= exec "$exe" --silent --wait 600 --report "$work/busy.json" \
  </dev/null >/dev/null 2>&1 9<&-) &
waiting=$!
for _ in $(seq 600); do
  grep -q '"running"' "$work/busy.json" 2>/dev/null && break
  sleep 0.1
done
{ kill -KILL "$waiting" && wait "$waiting"; } 2>/dev/null
flock -u 9
exec 9<&-
report_says "a run killed before its end leaves result running" "$work/busy.json" \
  "r['format']==2 and r['result']=='running' and r['exit_code'] is None and r['ended']=='' and '--wait' in r['arguments']"
[ -z "$(ls -A "$work/held/vexon7")" ] && pass "the runs on a held root wrote nothing" ||
  fail "wrote: $(ls -A "$work/held/vexon7")"
# A report that cannot be written counts as an error of the run.
run_from "$root" --silent --report "$work/missing/x.json"
expect_status "a report that cannot be written" 1 "$STATUS"
expect_in "a report that cannot be written: clear message" "$work/err.txt" "x.json\" could not be written: The system cannot find the path specified."

# --- install roots that cannot be used, and logs that cannot be kept: nothing is written ---
printf 'x' >"$work/afile"
mkdir -p "$work/empty"
for bad in "--root $work/afile|is not a folder" "--root $work/missing/vexon7|does not exist" \
  "--log $work/missing/x.log|Cannot open the log file" "--log $work/afile/x.log|Cannot open the log file" \
  "--log $work/empty|Cannot open the log file"; do
  args=${bad%%|*}
  want=${bad#*|}
  run_from "$work/empty" --silent $args
  expect_status "$args" 1 "$STATUS"
  expect_in "$args: clear message" "$work/err.txt" "$want"
done
[ -z "$(ls -A "$work/empty")" ] && [ ! -e "$work/missing" ] && pass "nothing written by a run that could not start" ||
  fail "a run that could not start wrote: $(ls -A "$work/empty")"
# As a user without rights on the log's folder.
if command -v setpriv >/dev/null && [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$work/locked" "$work/userroot/vexon7"
  chmod 0555 "$work/locked"
  chmod 0777 "$work/userroot/vexon7"
  chmod o+x "$work"
  (cd "$work/userroot/vexon7" && DISPLAY= setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$exe" --silent --log "$work/locked/x.log" </dev/null >"$work/out.txt" 2>"$work/err.txt")
  STATUS=$?
  expect_status "a log in a folder the user may not write" 1 "$STATUS"
  expect_in "a log in a folder the user may not write: clear message" "$work/err.txt" "Cannot open the log file"
  [ -z "$(ls -A "$work/userroot/vexon7")" ] && pass "nothing written without the log" || fail "written without the log"
else
  echo "skip: setpriv or root is missing; the unwritable log folder is not tried"
fi

# --- an install root whose name is not UTF-8, or holds a line break ---
# The report stays valid JSON (the byte that is not UTF-8 becomes U+FFFD); no log line can be
# forged by the folder's name.
root=$(printf '%s/latin1-\xe7\xe3o/vexon7' "$work")
mkdir -p "$root"
run_from / --silent --root "$root" --report "$work/latin1.json"
expect_status "a root whose name is not UTF-8" 0 "$STATUS"
report_says "its report is valid JSON, the byte not UTF-8 replaced" "$work/latin1.json" \
  "r['exit_code']==0 and 'latin1-\ufffd\ufffdo' in r['root']"
root="$work/a"$'\n''2026-01-01T00:00:00+00:00 [1] end: exit code 0'"/vexon7"
mkdir -p "$root"
run_from / --silent --root "$root" --log "$work/newline.log"
expect_status "a root whose name holds a line break" 0 "$STATUS"
[ "$(grep -cvE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2} \[[0-9]+\] ' "$work/newline.log")" -eq 0 ] &&
  [ "$(grep -cE '^[0-9-]{10}T[0-9:]{8}[+-][0-9:]{5} \[[0-9]+\] end: ' "$work/newline.log")" -eq 1 ] &&
  pass "every log line is the program's own, the line break written as \\x0A" ||
  fail "a line was forged: $(grep -n 'end:' "$work/newline.log" | head -3)"

# --- an install root named with letters outside ASCII ---
root="$work/Ação/Vexon7"
mkdir -p "$root"
run_from / --silent --root "$root" --report "$work/accented.json" --log "$work/accented.log"
expect_status "--root with accented letters" 0 "$STATUS"
report_says "the report spells the root as the disk does" "$work/accented.json" \
  "r['root'].endswith('\\\\Ação\\\\Vexon7') and all(f.startswith(r['root']+'\\\\btn\\\\') for f in r['written_files'])"
grep -qF "install root z:${root//\//\\} (given)" "$work/accented.log" &&
  pass "the log spells the root as the disk does" || fail "log: $(grep 'install root' "$work/accented.log")"
n=$(count_files "$root/btn")
[ "$n" -eq "$PLANNED" ] && pass "the accented root receives the tree" || fail "$n files under $root/btn, $PLANNED planned"

exit $FAILED
