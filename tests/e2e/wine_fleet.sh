#!/bin/bash
# instalador.exe under Wine as a deployment tool runs it on many workstations: the summary and
# the report of a run that stops in its first sheet, a --repair that writes nothing over an
# intact tree and only the damaged file over a damaged one, and two runs on one root that wait
# for each other.
# A picture another program holds open, with /KEEPGOING: waited for, kept beside it and replaced
# at the next restart (Wine's wineboot -r), exit code 3010.
# Usage: wine_fleet.sh <instalador.exe> <native instalador> <win32_filesystem_check.exe>
set -u
. "$(dirname "$0")/tree_checks.sh"
. "$(dirname "$0")/wine_prefix.sh"

exe=$(realpath "$1")
native=$(realpath "$2")
check=$(realpath "$3")
. "$(dirname "$0")/../harness.sh"
new_work_dir
read_plan "$native"
new_wine_prefix

# run_wine <args...>: instalador.exe from D:\, without a display; sets STATUS.
run_wine() {
  (cd "$work/d" && wine "$exe" "$@" </dev/null >"$work/out.txt" 2>&1)
  STATUS=$?
}
# stamp_tree <folder>: every file with its inode and modification time: a file written or
# replaced shows.
stamp_tree() {
  (cd "$1" && find btn -type f -printf '%p %i %T@\n' | LC_ALL=C sort)
}
# report_says <what> <file> <python expression over the object r>
report_says() {
  if python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if eval(sys.argv[2]) else 1)' "$2" "$3" 2>"$work/py.txt"; then
    pass "$1"
  else
    fail "$1: $3 does not hold for $(tr -d '\n' <"$2" 2>/dev/null | head -c 600) $(cat "$work/py.txt")"
  fi
}

mkdir -p "$work/native/vexon7" "$work/d/vexon7"
(cd "$work/native/vexon7" && DISPLAY= "$native" --silent </dev/null >/dev/null 2>&1)
map_d "$work/d"
root="$work/d/vexon7"

# --- a first installation with /REPAIR is a full one ---
run_wine /VERYSILENT /REPAIR '/DIR=d:\vexon7' '/LOG=d:\repair.log'
expect_status "/REPAIR on an empty root" 0 "$STATUS"
diff -r "$work/native/vexon7/btn" "$root/btn" >/dev/null &&
  pass "/REPAIR on an empty root writes the native tree byte for byte" || fail "the tree differs from the native one"

# --- /REPAIR over the intact tree writes nothing ---
find "$root/btn" -type f -exec touch -d '2020-01-02 03:04:05' {} +
before=$(stamp_tree "$root")
run_wine /VERYSILENT /REPAIR '/DIR=d:\vexon7' '/LOG=d:\repair.log'
expect_status "/REPAIR over an intact tree" 0 "$STATUS"
[ "$(stamp_tree "$root")" = "$before" ] && pass "/REPAIR over an intact tree writes no file" ||
  fail "/REPAIR changed $(diff <(echo "$before") <(stamp_tree "$root") | grep -c '^>') files"
tr -d '\r' <"$work/d/repair.log" | tail -1 | grep -q " end: $PLANNED planned, 0 written, $PLANNED already right, 0 failed, 0 not attempted, " &&
  pass "/REPAIR counts every file already right" || fail "log: $(tail -1 "$work/d/repair.log")"

# --- /REPAIR over a damaged file rewrites that one only ---
printf 'x' | dd of="$root/btn/pet/fundo.jpg" bs=1 seek=100 conv=notrunc status=none
before=$(stamp_tree "$root")
run_wine /VERYSILENT /REPAIR '/DIR=d:\vexon7' '/LOG=d:\repair.log'
expect_status "/REPAIR over a damaged file" 0 "$STATUS"
changed=$(diff <(echo "$before") <(stamp_tree "$root") | grep '^>' | awk '{print $2}' | tr '\n' ' ')
[ "$changed" = "btn/pet/fundo.jpg " ] && pass "/REPAIR rewrites the damaged file only" || fail "/REPAIR wrote: $changed"
diff -r "$work/native/vexon7/btn" "$root/btn" >/dev/null && pass "/REPAIR leaves the native tree" ||
  fail "the tree differs from the native one after /REPAIR"

# --- a read-only, damaged picture of the first sheet: the summary and the report say what the
# run never attempted ---
printf 'x' | dd of="$root/btn/beauty/ajuste1.bmp" bs=1 seek=100 conv=notrunc status=none
chmod a-w "$root/btn/beauty/ajuste1.bmp"
at=$(plan_position beauty/ajuste1.bmp)
[ "$at" -gt 0 ] || fail "beauty/ajuste1.bmp is not in the plan"
run_wine /VERYSILENT '/DIR=d:\vexon7' '/LOG=d:\stopped.log' '/REPORT=d:\stopped.json'
chmod u+w "$root/btn/beauty/ajuste1.bmp"
expect_status "a run stopped by a read-only, damaged picture" 1 "$STATUS"
tr -d '\r' <"$work/d/stopped.log" | tail -1 |
  grep -q " end: $PLANNED planned, $((at - 1)) written, 0 already right, 1 failed, $((PLANNED - at)) not attempted, .* exit code 1\$" &&
  pass "the summary counts the $((PLANNED - at)) files never attempted" || fail "log: $(tail -1 "$work/d/stopped.log")"
report_says "the report of the stopped run" "$work/d/stopped.json" \
  "r['planned']==$PLANNED and r['written']==$((at - 1)) and r['failed']==1 and r['not_attempted']==$((PLANNED - at)) and r['exit_code']==1 and r['root']=='D:\\\\vexon7' and [s['state'] for s in r['sheets']]==['stopped','not run','not run','not run','not run']"

report_says "the stopped run's report names the run, the machine and the user" "$work/d/stopped.json" \
  "list(r)[0]=='format' and r['format']==2 and r['result']=='failed' and 'ajuste1.bmp' in r['error'] and r['mode']=='install' and r['arguments']==['/VERYSILENT','/DIR=d:\\\\vexon7','/LOG=d:\\\\stopped.log','/REPORT=d:\\\\stopped.json'] and r['machine'] not in ('','?') and r['user'] not in ('','?') and r['program']['path'].lower().endswith('\\\\instalador.exe') and len(r['written_files'])==min(100,$((at - 1))) and all(f.startswith('D:\\\\vexon7\\\\btn\\\\') for f in r['written_files'])"
# The check of the tree the stopped run left: the damaged picture is different, by its report
# and its log, spelled as the disk has it.
mv "$root/btn/beauty" "$root/btn/Beauty"
run_wine --verify '/DIR=d:\vexon7' '/REPORT=d:\verify.json' '/LOG=d:\verify.log'
mv "$root/btn/Beauty" "$root/btn/beauty"
expect_status "--verify over the tree the stopped run left" 1 "$STATUS"
report_says "the check's report under Wine" "$work/d/verify.json" \
  "r['format']==2 and r['mode']=='verify' and r['result']=='failed' and r['checked']==$PLANNED and r['different_files']==['D:\\\\vexon7\\\\btn\\\\Beauty\\\\ajuste1.bmp'] and r['missing_files']==[] and r['unreadable_files']==[] and r['right']==$((PLANNED - 1))"
tr -d '\r' <"$work/d/verify.log" | grep -qF '] different: D:\vexon7\btn\Beauty\ajuste1.bmp' &&
  pass "the check's log under Wine names the different file" || fail "log: $(tail -3 "$work/d/verify.log")"

# --- two runs on one root with /WAIT=: both end well, one after the other ---
rm -rf "$root"
mkdir -p "$root"
(cd "$work/d" && exec wine "$exe" /VERYSILENT /WAIT=300 '/DIR=d:\vexon7' '/LOG=d:\wait-a.log' </dev/null >/dev/null 2>&1) &
first=$!
(cd "$work/d" && exec wine "$exe" /VERYSILENT /WAIT=300 '/DIR=d:\vexon7' '/LOG=d:\wait-b.log' </dev/null >/dev/null 2>&1) &
second=$!
wait "$first"
expect_status "the first of two runs with /WAIT=" 0 $?
wait "$second"
expect_status "the second of two runs with /WAIT=" 0 $?
waited=$(cat "$work/d/wait-a.log" "$work/d/wait-b.log" | tr -d '\r' | grep -c ' waited [0-9]* s for the other installation')
[ "$waited" -eq 1 ] && pass "one of the two runs waited for the other" ||
  fail "$waited runs say they waited"
diff -r "$work/native/vexon7/btn" "$root/btn" >/dev/null && [ ! -e "$root/~instalador.lock" ] &&
  pass "the two runs leave the native tree and no lock file" || fail "the tree after two waiting runs"

# --- a picture another program holds open (as the point-of-sale program holds the one it shows),
# with /KEEPGOING: waited for, then kept beside it for the next restart; exit code 3010 ---
# run_batch <args...>: instalador.exe from a batch file in D:\, so that its whole exit code is
# read (bash sees 8 bits of it); sets STATUS.
run_batch() {
  printf '@echo off\r\n"%s" %s\r\necho exit=%%ERRORLEVEL%%\r\n' "$(winepath -w "$exe")" "$*" >"$work/d/run.bat"
  (cd "$work/d" && wine cmd /c 'd:\run.bat' </dev/null >"$work/out.txt" 2>&1)
  STATUS=$(batch_status "$work/out.txt")
}
held=$root/btn/frentedecaixa/cliente1.bmp
mkdir -p "$root/txt" && echo x >"$root/txt/pict.txt"
echo old >"$held"
hold_file "$work/d" 'd:\vexon7\btn\frentedecaixa\cliente1.bmp' && pass "a program holds frentedecaixa\\cliente1.bmp open" ||
  fail "the file could not be held: $(cat "$work/hold-file.txt")"
run_batch /VERYSILENT /KEEPGOING '/DIR=d:\vexon7' '/LOG=d:\held.log' '/REPORT=d:\held.json'
expect_status "/KEEPGOING with a held picture" 3010 "$STATUS"
tr -d '\r' <"$work/d/held.log" | tail -1 |
  grep -q " end: $PLANNED planned, $((PLANNED - 1)) written, 0 already right, 0 failed, 1 at restart, 0 not attempted, .* exit code 3010\$" &&
  pass "the summary counts the held file at restart" || fail "log: $(tail -1 "$work/d/held.log")"
tr -d '\r' <"$work/d/held.log" | grep -q '] file at restart: D:\\vexon7\\btn\\frentedecaixa\\cliente1.bmp (picture tbotoes .*): in use by another program; the new file waits as D:\\vexon7\\btn\\frentedecaixa\\~instalador-restart-[0-9a-f]*.new and takes its place at the next restart' &&
  pass "the log names the held file and where its new file waits" || fail "no 'file at restart' line: $(grep -i restart "$work/d/held.log")"
report_says "the report lists the file at restart" "$work/d/held.json" \
  "r['at_restart']==1 and r['failed']==0 and r['at_restart_files'][0].lower().endswith('\\\\frentedecaixa\\\\cliente1.bmp') and r['exit_code']==3010"
kept=$(ls "$root/btn/frentedecaixa/" | grep '^~instalador-restart-[0-9a-f]\{16\}\.new$')
[ -n "$kept" ] && cmp -s "$root/btn/frentedecaixa/$kept" "$work/native/vexon7/btn/frentedecaixa/cliente1.bmp" &&
  [ "$(cat "$held")" = old ] && pass "the new file waits whole beside the held one, which is untouched" ||
  fail "kept file '$kept', held file: $(head -c 20 "$held")"
pending_renames >"$work/pending.txt"
grep -qi "frentedecaixa\\\\$kept\$" "$work/pending.txt" && grep -qi 'frentedecaixa\\cliente1.bmp$' "$work/pending.txt" &&
  pass "the rename is pending in the registry" || fail "pending renames: $(cat "$work/pending.txt")"
[ -f "$root/txt/pict.txt" ] && pass "a run with a file at restart keeps the marker file" || fail "the marker file was deleted"
# A repair before the restart (the MSI's, whose /RESTARTEXITCODE=0 makes it a success): the file
# still held, the kept file neither deleted nor doubled.
run_batch /VERYSILENT /REPAIR /KEEPGOING /RESTARTEXITCODE=0 '/DIR=d:\vexon7' '/LOG=d:\held.log'
expect_status "/REPAIR /KEEPGOING /RESTARTEXITCODE=0 with the picture still held" 0 "$STATUS"
[ -f "$root/btn/frentedecaixa/$kept" ] && pass "a rerun before the restart keeps the kept file" || fail "the rerun deleted $kept"
[ "$(pending_renames | grep -ci "$kept")" = 1 ] && pass "a rerun adds no second pending rename" ||
  fail "pending renames after the rerun: $(pending_renames)"
# The holder ends, the machine restarts: the rename is done.
release_file
restart_windows
[ -z "$(pending_renames)" ] && pass "the restart carried the pending rename out" || fail "still pending: $(pending_renames)"
cmp -s "$held" "$work/native/vexon7/btn/frentedecaixa/cliente1.bmp" && [ ! -e "$root/btn/frentedecaixa/$kept" ] &&
  pass "after the restart the new file is in place" || fail "after the restart: $(ls "$root/btn/frentedecaixa" | grep -c restart) kept files left"
run_wine --verify '--root=d:\vexon7'
expect_status "--verify after the restart" 0 "$STATUS"

exit $FAILED
