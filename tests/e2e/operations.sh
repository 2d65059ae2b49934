#!/bin/bash
# The technician's side of the native instalador, end to end: the options, an unattended run,
# the check of an installed tree, the write plan, a second run at the same time, and a run
# killed at several points and started again.
# Usage: operations.sh <instalador>
set -u
exe=$(realpath "$1")
. "$(dirname "$0")/tree_checks.sh"

. "$(dirname "$0")/../harness.sh"
new_work_dir
trap remove_work_dir EXIT
read_plan "$exe"

# run_here <folder> <args...>: runs the installer there; sets STATUS, OUT and ERR files.
run_here() {
  local dir=$1
  shift
  (cd "$dir" && DISPLAY= "$exe" "$@" </dev/null >"$work/out.txt" 2>"$work/err.txt")
  STATUS=$?
}

# --- the command line ---
mkdir -p "$work/cli/vexon7"
run_here "$work/cli/vexon7" --help
expect_status "--help" 0 "$STATUS"
grep -q -- '--verify' "$work/out.txt" && pass "--help lists the options" || fail "--help text"
run_here "$work/cli/vexon7" --version
expect_status "--version" 0 "$STATUS"
grep -q '^instalador ' "$work/out.txt" && pass "--version names the program" || fail "--version"
grep -q '^Copyright ' "$work/out.txt" && pass "--version prints the copyright" ||
  fail "--version: no copyright line in $(cat "$work/out.txt")"
run_here "$work/cli/vexon7" --help
grep -q -- "--version .*version and copyright" "$work/out.txt" &&
  pass "--help says --version prints the copyright too" || fail "--help: $(grep -- --version "$work/out.txt")"
run_here "$work/cli/vexon7" --bogus
expect_status "an unknown argument" 2 "$STATUS"
grep -q 'Unknown argument "--bogus"' "$work/err.txt" && pass "unknown argument: clear message" ||
  fail "unknown argument message: $(cat "$work/err.txt")"
[ ! -e "$work/cli/vexon7/btn" ] && pass "the command line alone writes nothing" ||
  fail "the command line wrote something"

# --- an unattended run writes what the normal run writes ---
mkdir -p "$work/silent/vexon7" "$work/plain/vexon7"
run_here "$work/silent/vexon7" --silent
expect_status "--silent" 0 "$STATUS"
run_here "$work/plain/vexon7"
expect_status "the plain run" 0 "$STATUS"
if diff -r "$work/silent/vexon7" "$work/plain/vexon7" >/dev/null; then
  pass "--silent leaves the same tree as the plain run"
else
  fail "--silent and the plain run leave different trees"
fi
count=$(find "$work/silent/vexon7/btn" -type f | wc -l)
[ "$count" -eq "$PLANNED" ] && pass "a complete run leaves the $PLANNED files of its plan" ||
  fail "$count files, want $PLANNED"

# --- the write plan ---
mkdir -p "$work/list/vexon7"
run_here "$work/list/vexon7" --list
expect_status "--list" 0 "$STATUS"
lines=$(wc -l <"$work/out.txt")
fields=$(awk -F'\t' 'NF != 6' "$work/out.txt" | wc -l)
[ "$lines" -eq "$PLANNED" ] && pass "--list prints $PLANNED writes, one a line" ||
  fail "--list prints $lines lines, $PLANNED writes"
[ "$fields" -eq 0 ] && pass "--list lines have six tab-separated fields" || fail "$fields bad lines"
[ -z "$(ls -A "$work/list/vexon7")" ] && pass "--list writes nothing" || fail "--list wrote files"
# Each planned write names the file and the size an installation leaves.
awk -F'\t' '{ p = $1; p = substr(p, index(p, "\\btn\\") + 1); gsub(/\\/, "/", p); print p "\t" $6 }' \
  "$work/out.txt" | sort >"$work/planned.txt"
(cd "$work/silent/vexon7" && find btn -type f -printf '%p\t%s\n') | sort >"$work/installed.txt"
if diff "$work/planned.txt" "$work/installed.txt" >"$work/plan-diff.txt"; then
  pass "--list gives every installed file with its size"
else
  fail "--list and the installed tree differ: $(head -3 "$work/plan-diff.txt")"
fi

# --- the check of an installed tree ---
root="$work/silent/vexon7"
run_here "$root" --verify
expect_status "--verify on a clean tree" 0 "$STATUS"
grep -q "^$PLANNED files checked" "$work/out.txt" && pass "--verify sums up" ||
  fail "--verify summary: $(tail -1 "$work/out.txt")"
# Explorer's Thumbs.db and desktop.ini in picture folders: listed, not a failure, unless strict.
printf 'thumbs' >"$root/btn/erp/Thumbs.db"
printf '[.ShellClassInfo]' >"$root/btn/selvo/desktop.ini"
run_here "$root" --verify
expect_status "--verify with Thumbs.db and desktop.ini" 0 "$STATUS"
grep -q '^extra .*erp.Thumbs.db$' "$work/out.txt" && grep -q '^extra .*selvo.desktop.ini$' "$work/out.txt" &&
  pass "--verify lists the extra files" || fail "--verify output: $(head -3 "$work/out.txt")"
grep -q "$PLANNED as installed, 0 missing, 0 different; 2 extra (listed only: they do not fail the check)\\.\$" \
  "$work/out.txt" && pass "--verify sums up the extra files" ||
  fail "--verify summary: $(tail -1 "$work/out.txt")"
run_here "$root" --verify --strict
expect_status "--verify --strict with Thumbs.db and desktop.ini" 1 "$STATUS"
grep -q '; 2 extra (--strict: they fail the check)\.$' "$work/out.txt" &&
  pass "--verify --strict says the extra files fail" || fail "--verify --strict: $(tail -1 "$work/out.txt")"
run_here "$root" --strict
expect_status "--strict without --verify" 2 "$STATUS"
# Each fault of a planned file still fails, with the extra files around.
cp "$root/btn/erp/cliente1.bmp" "$work/cliente1.bmp"
for fault in missing different folder link; do
  rm -rf "$root/btn/erp/cliente1.bmp"
  case $fault in
    different) printf 'x' >"$root/btn/erp/cliente1.bmp" ;;
    folder) mkdir "$root/btn/erp/cliente1.bmp" ;;
    link) ln -s "$work/cliente1.bmp" "$root/btn/erp/cliente1.bmp" ;;
  esac
  run_here "$root" --verify
  expect_status "--verify, erp\\cliente1.bmp $fault, extra files around" 1 "$STATUS"
done
rm -rf "$root/btn/erp/cliente1.bmp"
cp "$work/cliente1.bmp" "$root/btn/erp/cliente1.bmp"

# Lines of other installers: /D= with spaces as the last argument (its words joined), switches
# that mean nothing here (named in the log), and a refused line naming its log.
mkdir -p "$work/Sistemas Varnel"
mv "$root" "$work/Sistemas Varnel/vexon7"
run_here / --verify /SP- /NOCANCEL /LOG="$work/verify.log" /D=$work/Sistemas Varnel/vexon7
expect_status "--verify /SP- /NOCANCEL /LOG=... /D=<folder with a space>" 0 "$STATUS"
grep -q 'ignored: /SP- /NOCANCEL$' "$work/verify.log" && pass "the log names the ignored switches" ||
  fail "log: $(cat "$work/verify.log")"
mv "$work/Sistemas Varnel/vexon7" "$root"
run_here "$root" /VERYSILENT /BOGUS /LOG="$work/refused.log"
expect_status "a line with an unknown switch" 2 "$STATUS"
grep -q 'refused: Unknown argument "/BOGUS"' "$work/refused.log" &&
  pass "the refusal is in the log the line names" || fail "refused log: $(cat "$work/refused.log" 2>/dev/null)"

rm "$root/btn/erp/Thumbs.db" "$root/btn/selvo/desktop.ini"
# What stands directly in btn beside the edition folders, a file and a folder, is extra too.
printf 'notes' >"$root/btn/leia-me.txt"
mkdir "$root/btn/antigo"
run_here "$root" --verify
expect_status "--verify with a file and a folder directly in btn" 0 "$STATUS"
grep -q '^extra .*btn.leia-me.txt$' "$work/out.txt" && grep -q '^extra .*btn.antigo$' "$work/out.txt" &&
  pass "--verify lists the file and the folder directly in btn" || fail "--verify output: $(head -3 "$work/out.txt")"
grep -q ' 0 missing, 0 different; 2 extra (listed only: they do not fail the check)\.$' "$work/out.txt" &&
  pass "--verify counts them, and only them" || fail "--verify summary: $(tail -1 "$work/out.txt")"
run_here "$root" --verify --strict
expect_status "--verify --strict with a file and a folder directly in btn" 1 "$STATUS"
grep -q '; 2 extra (--strict: they fail the check)\.$' "$work/out.txt" &&
  pass "--verify --strict fails on them" || fail "--verify --strict: $(tail -1 "$work/out.txt")"
rm -r "$root/btn/leia-me.txt" "$root/btn/antigo"
rm "$root/btn/erp/cliente1.bmp"
printf 'x' >>"$root/btn/pet/fundo.jpg"
printf 'x' >"$root/btn/selvo/stray.bmp"
run_here "$root" --verify
expect_status "--verify on a damaged tree" 1 "$STATUS"
for want in "missing .*erp.cliente1.bmp" "different .*pet.fundo.jpg" "extra .*selvo.stray.bmp"; do
  grep -q "^$want" "$work/out.txt" && pass "--verify reports: $want" || fail "--verify misses: $want"
done
grep -q "$((PLANNED - 2)) as installed, 1 missing, 1 different; 1 extra" "$work/out.txt" &&
  pass "--verify counts each kind" || fail "--verify summary: $(tail -1 "$work/out.txt")"
[ "$(cat "$root/btn/selvo/stray.bmp")" = x ] && pass "--verify changes nothing" ||
  fail "--verify changed the tree"

# --- a second run at the same time on the same install root ---
mkdir -p "$work/busy/vexon7"
(cd "$work/busy/vexon7" && flock . sh -c 'DISPLAY= "$0" --silent' "$exe" \
  >"$work/out.txt" 2>"$work/err.txt" </dev/null)
STATUS=$?
expect_status "a run while another holds the install root" 75 "$STATUS"
grep -q 'Another installation is running' "$work/err.txt" &&
  pass "the second run says an installation is running" || fail "message: $(cat "$work/err.txt")"
[ -z "$(ls -A "$work/busy/vexon7")" ] && pass "the second run writes nothing" ||
  fail "the second run wrote: $(ls "$work/busy/vexon7")"

# --- --repair: only what is missing, different or damaged is written ---
# stamp_tree <folder>: every file with its inode and modification time, so that a file written
# or replaced (a new inode by the move, or a new time) shows.
stamp_tree() {
  (cd "$1" && find btn -type f -printf '%p %i %T@\n' | LC_ALL=C sort)
}
reference="$work/plain/vexon7"
root="$work/repair/vexon7"
mkdir -p "$root"
run_here "$root" --silent --repair --log "$work/repair.log"
expect_status "--repair on an empty root" 0 "$STATUS"
diff -r "$reference" "$root" >/dev/null && pass "--repair on an empty root installs the whole tree" ||
  fail "--repair on an empty root: the tree differs from a clean run"
grep -q " end: $PLANNED planned, $PLANNED written, 0 already right, 0 failed, 0 not attempted, " "$work/repair.log" &&
  pass "--repair on an empty root writes every file" || fail "log: $(tail -1 "$work/repair.log")"
# Over an intact tree, dated in the past: nothing is written, replaced or touched.
find "$root/btn" -type f -exec touch -d '2020-01-02 03:04:05' {} +
before=$(stamp_tree "$root")
run_here "$root" --silent --repair --log "$work/repair.log"
expect_status "--repair over an intact tree" 0 "$STATUS"
[ "$(stamp_tree "$root")" = "$before" ] &&
  pass "--repair over an intact tree writes no file (inodes and times kept)" ||
  fail "--repair over an intact tree changed $(diff <(echo "$before") <(stamp_tree "$root") | grep -c '^>') files"
grep -q " end: $PLANNED planned, 0 written, $PLANNED already right, 0 failed, 0 not attempted, " "$work/repair.log" &&
  pass "--repair over an intact tree counts every file already right" ||
  fail "log: $(tail -1 "$work/repair.log")"
grep -q "sheet tbotoes2: done, 0 files written, $(planned_in tbotoes2) already right" "$work/repair.log" &&
  pass "--repair: each sheet counts its files already right" || fail "log: $(grep 'sheet tbotoes2' "$work/repair.log" | tail -1)"
# Damaged, missing, cut short, a link in a file's place, and a read-only file that is right:
# only the four that are wrong are written, and the tree ends as a clean run's.
printf 'x' | dd of="$root/btn/pet/fundo.jpg" bs=1 seek=100 conv=notrunc status=none
rm "$root/btn/erp/cliente1.bmp"
truncate -s 100 "$root/btn/selvo/cliente2.bmp"
ln -sf "$reference/btn/lexor/cliente1.bmp" "$root/btn/lexor/cliente1.bmp"
chmod a-w "$root/btn/dental/cliente1.bmp"
before=$(stamp_tree "$root")
run_here "$root" --silent --repair --log "$work/repair.log"
expect_status "--repair over a damaged tree" 0 "$STATUS"
chmod u+w "$root/btn/dental/cliente1.bmp"
changed=$(diff <(echo "$before") <(stamp_tree "$root") | grep '^>' | awk '{print $2}' | LC_ALL=C sort | tr '\n' ' ')
[ "$changed" = "btn/erp/cliente1.bmp btn/lexor/cliente1.bmp btn/pet/fundo.jpg btn/selvo/cliente2.bmp " ] &&
  pass "--repair writes only the damaged, missing and short files and the one a link stood for" ||
  fail "--repair wrote: $changed"
[ -f "$root/btn/lexor/cliente1.bmp" ] && [ ! -L "$root/btn/lexor/cliente1.bmp" ] &&
  pass "--repair replaces a link in a file's place by the file" || fail "the link is still there"
diff -r "$reference" "$root" >/dev/null && pass "--repair leaves the tree of a clean run" ||
  fail "--repair: the tree differs from a clean run"
grep -q " end: $PLANNED planned, 4 written, $((PLANNED - 4)) already right, 0 failed, 0 not attempted, " "$work/repair.log" &&
  pass "--repair counts the four files it wrote" || fail "log: $(tail -1 "$work/repair.log")"
# A read-only file that differs is refused as a plain run refuses it.
printf 'x' >>"$root/btn/dental/cliente1.bmp"
chmod a-w "$root/btn/dental/cliente1.bmp"
run_here "$root" --silent --repair --log "$work/repair.log"
expect_status "--repair over a read-only file that differs" 1 "$STATUS"
grep -q 'Cannot create file ".*dental.cliente1.bmp". Access is denied' "$work/err.txt" &&
  pass "--repair refuses a read-only file that differs, with the usual message" ||
  fail "message: $(head -2 "$work/err.txt")"
chmod u+w "$root/btn/dental/cliente1.bmp"

# --- --wait: a held root is waited for; both runs end well ---
root="$work/waiting/vexon7"
mkdir -p "$root"
(cd "$root" && DISPLAY= exec "$exe" --silent --wait 120 --log "$work/wait-a.log" </dev/null >/dev/null 2>&1) &
first=$!
(cd "$root" && DISPLAY= exec "$exe" --silent --wait 120 --log "$work/wait-b.log" </dev/null >/dev/null 2>&1) &
second=$!
wait "$first"
expect_status "the first of two runs with --wait" 0 $?
wait "$second"
expect_status "the second of two runs with --wait" 0 $?
waited=$(cat "$work/wait-a.log" "$work/wait-b.log" | grep -c ' waited [0-9]* s for the other installation')
[ "$waited" -eq 1 ] && pass "one of the two runs waited for the other" ||
  fail "$waited runs say they waited: $(grep -h 'wait' "$work/wait-a.log" "$work/wait-b.log")"
[ "$(find "$root/btn" -type f | wc -l)" -eq "$PLANNED" ] && [ ! -e "$root/~instalador.lock" ] &&
  pass "the two waiting runs leave the complete tree and no lock" || fail "the tree after two waiting runs"
# A wait that runs out ends as a run that does not wait: 75, nothing written.
mkdir -p "$work/busy2/vexon7"
(cd "$work/busy2/vexon7" && flock . sh -c 'DISPLAY= "$0" --silent --wait 1 --log "$1"' "$exe" "$work/wait-c.log" \
  >"$work/out.txt" 2>"$work/err.txt" </dev/null)
STATUS=$?
expect_status "a run whose wait runs out" 75 "$STATUS"
grep -q 'install root still held after 1 s' "$work/wait-c.log" && pass "the log says how long it waited" ||
  fail "log: $(cat "$work/wait-c.log")"
[ -z "$(ls -A "$work/busy2/vexon7")" ] && pass "a run whose wait ran out writes nothing" ||
  fail "wrote: $(ls "$work/busy2/vexon7")"

# --- killed at several points, then run again: the tree of a clean run, nothing beside it ---
reference="$work/plain/vexon7"
for at in 50 2500 7000; do
  dir="$work/killed-$at/vexon7"
  mkdir -p "$dir"
  (cd "$dir" && DISPLAY= exec "$exe" --silent </dev/null >/dev/null 2>&1) &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    n=$(find "$dir" -type f 2>/dev/null | wc -l)
    [ "$n" -ge "$at" ] && break
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  written=$(find "$dir" -type f | wc -l)
  # What a killed write may leave behind, plus one made by hand to be sure the clean-up runs.
  printf 'half' >"$dir/btn/erp/~instalador-999.tmp"
  run_here "$dir" --silent
  expect_status "the run after a kill at $written files" 0 "$STATUS"
  if diff -r "$reference" "$dir" >/dev/null; then
    pass "killed at $written files, run again: the tree of a clean run"
  else
    fail "killed at $written files, run again: the tree differs from a clean run"
    diff -r "$reference" "$dir" | head -5 | sed 's/^/  | /'
  fi
done

exit $FAILED
