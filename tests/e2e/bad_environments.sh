#!/bin/bash
# The native instalador in hostile surroundings, one row of the table per environment: a
# current folder deleted under it, links in place of the folders it writes into, an install
# root other users cannot read (two runs of a normal user), one it cannot lock, a case-variant
# sibling of the install root, a closed output pipe, lock files a run must not change (a hard
# link to a file outside, one of another mode), --verify over links or while a run holds the
# root, a picture's file grown to a sparse 100 GiB under --verify and --repair, a umask of 0777,
# a log that cannot be written or stands where the run writes, links, a hard link and another
# user's file at the log's name, links and a pipe at the report's temporary name, the report at
# the log or inside btn through another spelling, a stop by SIGTERM mid-run, and limits on the
# process's address space and descriptors.
#
# Every row checks the exit code and the message, that nothing outside the install root changed
# (the checksums of an "outside" folder next to it, full of victims), and the tree the run left:
# for a link in place of a folder, exactly the tree (and messages) of a run that finds a plain
# file standing there; otherwise the tree of a clean run.
# Usage: bad_environments.sh <instalador>
set -u
exe=$(realpath "$1")
. "$(dirname "$0")/tree_checks.sh"

. "$(dirname "$0")/../harness.sh"
new_work_dir
read_plan "$exe"
full_disk=""
trap '[ -n "$full_disk" ] && umount "$full_disk"; remove_work_dir' EXIT
chmod 755 "$work"

# The runs of a normal user: the tests run as root here, so they drop to nobody, who then owns
# the install root as its user would.
as_user=()
owned_by_user() { :; }
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  owned_by_user() { chown nobody:nogroup "$1"; }
fi

# tree_sum <folder>: every entry below it with its kind (and a link's target), and every file's
# checksum, sorted.
tree_sum() {
  (cd "$1" && {
    find . -mindepth 1 ! -type f -printf '%y %p %l\n'
    find . -type f -print0 | xargs -0 -r sha256sum
  } | LC_ALL=C sort)
}

# without <entry>: the lines of a tree_sum that are not about ./<entry> itself.
without() {
  awk -v p="./$1" '$2 != p'
}

# The Windows form of a host folder as the run words it (z:, backslashes, A to Z lowered).
winpath() {
  printf 'z:%s' "$1" | tr '/' '\\' | tr 'A-Z' 'a-z'
}
# The same as the file system spells it, as --verify shows it: the letter case kept.
spelled_winpath() {
  printf 'z:%s' "$1" | tr '/' '\\'
}

# The clean tree every complete run must leave.
mkdir -p "$work/clean/vexon7"
(cd "$work/clean/vexon7" && "$exe" --silent </dev/null >/dev/null 2>&1)
expect_status "the clean reference run" 0 $?
clean=$(tree_sum "$work/clean/vexon7")

# fresh: an empty install root $root with a folder $outside beside it, full of victims.
root="$work/case/x/vexon7"
outside="$work/case/outside"
fresh() {
  chmod -R u+rwx "$work/case" 2>/dev/null
  rm -rf "$work/case"
  mkdir -p "$root" "$outside/sub"
  printf 'victim' >"$outside/pict.txt"
  printf 'victim too' >"$outside/~instalador-1.tmp"
  printf 'victim bitmap' >"$outside/cliente1.bmp"
  printf 'victim in a folder' >"$outside/sub/fundo.jpg"
  chmod -R a+rwX "$outside"
  chmod 755 "$work/case" "$work/case/x"
}

# --- what stands in the way: a link to $outside, or in the reference a plain file ---
# put_<row> <link|file>
in_the_way() {
  mkdir -p "$(dirname "$root/$1")"
  if [ "$2" = link ]; then ln -s "$outside" "$root/$1"; else : >"$root/$1"; fi
}
put_btn() { in_the_way btn "$1"; }
put_edition() { in_the_way btn/pet "$1"; }
put_txt() { in_the_way txt "$1"; }
put_lockfile() {
  if [ "$1" = link ]; then ln -s "$outside/pict.txt" "$root/~instalador.lock"; fi
}
# A hard link to a private file outside: O_NOFOLLOW does not stop it, so the run must see its
# other name and leave it alone (mode and bytes).
put_hardlink() {
  printf 'private' >"$outside/private"
  chmod 0600 "$outside/private"
  ln "$outside/private" "$root/~instalador.lock"
}
# A lock file a killed run left, of another mode than a run gives the one it creates.
put_lock600() {
  : >"$root/~instalador.lock"
  chmod 0600 "$root/~instalador.lock"
}
put_none() { :; }
# The user's own install root, which the user may enter and write in but not read; and one the
# user may only enter.
put_unreadable() {
  owned_by_user "$root"
  chmod 0311 "$root"
}
put_unlockable() {
  owned_by_user "$root"
  chmod 0111 "$root"
}
# A complete tree, then a file or an edition folder swapped for a link to a correct copy
# outside, or a file for a folder: what --verify is given to check.
installed() {
  cp -a "$work/clean/vexon7/." "$root/"
  mkdir -p "$outside/copy"
}
put_file_link() {
  installed
  mv "$root/btn/erp/cliente1.bmp" "$outside/copy/"
  ln -s "$outside/copy/cliente1.bmp" "$root/btn/erp/cliente1.bmp"
  tree_before=$(tree_sum "$root")
}
put_file_folder() {
  installed
  rm "$root/btn/erp/cliente1.bmp"
  mkdir "$root/btn/erp/cliente1.bmp"
  tree_before=$(tree_sum "$root")
}
put_folder_link() {
  installed
  mv "$root/btn/pet" "$outside/copy/"
  ln -s "$outside/copy/pet" "$root/btn/pet"
  tree_before=$(tree_sum "$root")
}
# A complete tree with a picture's file grown to 100 GiB, sparse (it costs its maker no disk):
# what --verify and --repair must judge by its length, without reading it.
put_sparse() {
  installed
  truncate -s 100G "$root/btn/erp/cliente1.bmp"
}
put_sibling() {
  rm -rf "$root"
  mkdir -p "$work/case/x/VEXON7" "$work/case/x/vexon7"
  root="$work/case/x/VEXON7"
}

# What stands at the log's name in a temporary folder anyone may write in (/LOG alone): links
# and a hard link planted by this test as itself (the program must refuse a link whoever made
# it, so the kernel's protected_symlinks hides nothing here), another user's file.
shared_tmp="$work/case/tmp"
in_shared_tmp() {
  mkdir -p "$shared_tmp"
  chmod 1777 "$shared_tmp"
}
put_tmp_link() { in_shared_tmp; ln -s "$outside/pict.txt" "$shared_tmp/instalador.log"; }
put_tmp_dangling() { in_shared_tmp; ln -s "$outside/new.log" "$shared_tmp/instalador.log"; }
put_tmp_hardlink() { in_shared_tmp; ln "$outside/pict.txt" "$shared_tmp/instalador.log"; }
put_tmp_foreign() {
  in_shared_tmp
  printf 'planted\n' >"$shared_tmp/instalador.log"
  chown nobody "$shared_tmp/instalador.log" 2>/dev/null
}
# A log with a history, for the report given as the log.
put_log_history() { printf 'history\n' >"$work/case/x/run.log"; ln -s run.log "$work/case/x/report-link.json"; }
# A link to the install root, beside it.
put_root_link() { installed; ln -s "$root" "$work/case/x/rootlink"; tree_before=$(tree_sum "$root"); }

# --- how the run is made; each sets STATUS and leaves its messages in $work/err.txt ---
run_plain() {
  (cd "$root" && "$exe" --silent </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_deleted_cwd() {
  mkdir -p "$root/gone"
  (cd "$root/gone" && rmdir "$root/gone" && "$exe" --silent </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_as_user() {
  (cd "$root" && "${as_user[@]}" "$exe" --silent </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
# Two runs of a normal user: the first is stopped once it has written files, the second must
# find the install root taken and write nothing; then the first finishes.
run_two_users() {
  local attempt pid n before
  for attempt in 1 2 3; do
    (cd "$root" && exec "${as_user[@]}" "$exe" --silent </dev/null >/dev/null 2>&1) &
    pid=$!
    n=0
    while kill -0 "$pid" 2>/dev/null; do
      n=$(find "$root/btn" -type f 2>/dev/null | wc -l)
      [ "$n" -ge 50 ] && kill -STOP "$pid" && break
    done
    if kill -0 "$pid" 2>/dev/null; then break; fi
    wait "$pid"
    echo "  (the first run ended before it could be stopped; again)"
    chmod 755 "$root"
    rm -rf "$root"/* "$root"/~instalador.lock
    chmod 0311 "$root"
  done
  before=$(tree_sum "$root/btn")
  (cd "$root" && "${as_user[@]}" "$exe" --silent </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
  [ "$(tree_sum "$root/btn")" = "$before" ] && pass "the second run wrote nothing" ||
    fail "the second run changed the tree"
  kill -CONT "$pid"
  wait "$pid"
  expect_status "the first run, let go on" 0 $?
}
# stop_a_run: a run of the root started in the background and stopped once it has written
# files; its process is $pid. A run that ends first is started again.
stop_a_run() {
  local attempt n
  for attempt in 1 2 3; do
    (cd "$root" && exec "$exe" --silent </dev/null >/dev/null 2>&1) &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
      n=$(find "$root/btn" -type f 2>/dev/null | wc -l)
      [ "$n" -ge 50 ] && kill -STOP "$pid" && return 0
    done
    wait "$pid"
    echo "  (the run ended before it could be stopped; again)"
    rm -rf "$root/btn"
    [ "$attempt" -lt 3 ] && "put_$put" link
  done
  return 1
}
# A run over a lock file left by another: while it runs, the file keeps its mode.
run_stopped() {
  stop_a_run || fail "no run could be stopped"
  stat -c %a "$root/~instalador.lock" >"$work/mode.txt" 2>&1
  kill -CONT "$pid"
  wait "$pid"
  STATUS=$?
  : >"$work/err.txt"
}
# --verify while a run holds the root: it compares nothing and writes nothing.
run_verify_busy() {
  stop_a_run || fail "no run could be stopped"
  tree_before=$(tree_sum "$root")
  (cd "$root" && "$exe" --verify </dev/null >"$work/err.txt" 2>&1)
  STATUS=$?
  [ "$(tree_sum "$root")" = "$tree_before" ] && pass "--verify wrote nothing" ||
    fail "--verify changed the tree"
  kill -CONT "$pid"
  wait "$pid"
  expect_status "the run --verify met, let go on" 0 $?
}
run_verify() {
  (cd "$root" && "$exe" --verify </dev/null >"$work/err.txt" 2>&1)
  STATUS=$?
}
run_repair() {
  (cd "$root" && "$exe" --silent --repair </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_closed_pipe() {
  (cd "$root" && "$exe" --silent </dev/null 2>&1 | head -c100 >"$work/head.txt"
    exit "${PIPESTATUS[0]}")
  STATUS=$?
  : >"$work/err.txt"
  [ "$(wc -c <"$work/head.txt")" -eq 100 ] && pass "the reader saw the first 100 bytes" ||
    fail "the reader saw $(wc -c <"$work/head.txt") bytes"
}

# Two runs with a umask of 0777; before the second, one file is given mode 0640.
run_umask() {
  (cd "$root" && umask 0777 && "$exe" --silent --log "$work/case/x/run.log" </dev/null >/dev/null 2>"$work/err.txt")
  expect_status "the first run with umask 0777" 0 $?
  chmod 0640 "$root/btn/erp/cliente1.bmp"
  (cd "$root" && umask 0777 && "$exe" --silent --log "$work/case/x/run.log" </dev/null >/dev/null 2>>"$work/err.txt")
  STATUS=$?
}
# The log on a small file system that is full (the tree elsewhere): as root, a tmpfs made here.
run_full_log() {
  full_disk="$work/case/full"
  mkdir -p "$full_disk"
  if ! mount -t tmpfs -o size=64k tmpfs "$full_disk" 2>/dev/null; then
    full_disk=""
    STATUS=skip
    SKIP_WHY="cannot mount a file system here"
    return
  fi
  : >"$full_disk/run.log"
  dd if=/dev/zero of="$full_disk/filler" bs=4k 2>/dev/null
  (cd "$root" && "$exe" --silent --log "$full_disk/run.log" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
  umount "$full_disk"
  full_disk=""
}
# A log where the run writes, in another case than the run spells it.
run_log_in_btn() {
  (cd "$root" && "$exe" --silent --log "$root/BTN/erp/cliente1.bmp" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_log_at_lock() {
  (cd "$root" && "$exe" --silent --log "$root/~INSTALADOR.lock" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
# A pipe nobody reads as the log: refused at once (the timeout turns a hang into a failure).
run_fifo_log() {
  mkfifo "$work/case/x/fifo.log"
  (cd "$root" && timeout "$(scaled 120)" "$exe" --silent --log "$work/case/x/fifo.log" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_dev_full_log() {
  (cd "$root" && "$exe" --silent --log /dev/full </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
# /LOG alone, the temporary folder the shared one.
run_slash_log() {
  (cd "$root" && TMPDIR="$shared_tmp" "$exe" --silent /LOG </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_slash_log_as_root() {
  if [ "$(id -u)" -ne 0 ]; then STATUS=skip; return; fi
  run_slash_log
}
# Something planted at the report's temporary name of the form earlier builds used
# (<report>.<process id>.tmp): the process id is that of the shell that execs the program.
planted_report_run() {
  (cd "$root" && timeout -k "$(scaled 10)" "$(scaled 120)" bash -c "$1"' && exec "$0" --silent --report "$1"' \
    "$exe" "$work/case/x/r.json" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_report_tmp_link() { planted_report_run 'ln -s "'"$outside/pict.txt"'" "$1.$$.tmp"'; }
run_report_tmp_pipe() { planted_report_run 'mkfifo "$1.$$.tmp"'; }
# The report at the log's own name, through a link to it, in another spelling.
report_at_log() {
  (cd "$root" && "$exe" --silent --log "$work/case/x/run.log" --report "$1" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_report_is_log() { report_at_log "$work/case/x/run.log"; }
run_report_links_to_log() { report_at_log "$work/case/x/report-link.json"; }
run_report_spells_log() { report_at_log "$work/case/x/../x/RUN.LOG"; }
# A report inside btn, named through another spelling of the root: /proc/self/cwd (on a fresh
# root, where btn does not exist yet), a bind mount of the root.
run_report_via_cwd() {
  (cd "$root" && "$exe" --silent --report /proc/self/cwd/btn/erp/cliente1.bmp </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_report_via_bind() {
  local bind="$work/case/bind"
  mkdir -p "$bind"
  if ! mount --bind "$root" "$bind" 2>/dev/null; then
    STATUS=skip
    return
  fi
  (cd "$root" && "$exe" --silent --report "$bind/btn/erp/cliente1.bmp" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
  umount "$bind"
}
# A log inside btn through a link to the root.
run_log_via_root_link() {
  (cd "$root" && "$exe" --silent --log "$work/case/x/rootlink/btn/erp/cliente1.bmp" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
# The current folder deleted, the root and the log given as full paths: nothing needs it.
run_deleted_cwd_absolute() {
  mkdir -p "$root/gone"
  (cd "$root/gone" && rmdir "$root/gone" &&
    "$exe" --silent --root "$root" --log "$work/case/x/run.log" </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
# SIGTERM once the run has written files (over an installed tree: replaced them, each through a
# temporary file); then a second run completes the tree.
put_installed() { installed; }
run_sigterm() {
  local attempt pid n
  for attempt in 1 2 3; do
    touch "$work/case/stamp"
    (cd "$root" && exec "$exe" --silent --log "$work/case/x/run.log" </dev/null >/dev/null 2>"$work/err.txt") &
    pid=$!
    n=0
    while kill -0 "$pid" 2>/dev/null; do
      n=$(find "$root/btn" -type f -newer "$work/case/stamp" 2>/dev/null | wc -l)
      [ "$n" -ge 50 ] && kill -TERM "$pid" && break
    done
    wait "$pid"
    STATUS=$?
    [ "$STATUS" -ne 0 ] && break
    echo "  (the run ended before it could be stopped; again)"
    rm -f "$work/case/x/run.log"
  done
  left=$(find "$root" -name '~instalador*' | sed "s|$root/||")
  # The files the stopped run left in place: the one the stop let finish among them.
  on_disk=$(find "$root/btn" -type f -newer "$work/case/stamp" | wc -l)
  stopped_line=$(grep -o 'stopped by signal 15 after [0-9]* files' "$work/case/x/run.log")
  stopped_end=$(grep ' end: ' "$work/case/x/run.log" | tail -1)
  cp "$work/err.txt" "$work/err-stopped.txt"
  (cd "$root" && "$exe" --silent </dev/null >/dev/null 2>"$work/err.txt")
  expect_status "the run after the stop" 0 $?
  cp "$work/err-stopped.txt" "$work/err.txt"
}

# Limits of the process. A run needs about 30 MB of address space and works in 128 MB (glibc
# would reserve 64 MiB for each thread's heap and 8 MiB for each thread's stack); below what it
# needs it ends saying "not enough memory", never by an abort, with no file half written. With
# 64 descriptors it works (the folders and files it keeps open are bounded by the limit); with
# 8 it says "too many open files". AddressSanitizer reserves terabytes of address space for its
# shadow memory, so a sanitizer build cannot start under ulimit -v at all, and
# UndefinedBehaviorSanitizer checks an object's type by writing it through a pipe of its own,
# which a process out of descriptors cannot make (it then reports every virtual call): those
# rows are skipped there.
under_limit() {
  local kind=$1 limit=$2
  shift 2
  (cd "$root" && ulimit "-$kind" "$limit" && exec "$exe" --silent "$@" </dev/null >/dev/null 2>"$work/err.txt")
}
# sanitized <why>: in a sanitizer build, the row is skipped for that reason.
sanitized() {
  [ -n "${VARNEL_SANITIZED:-}" ] || return 1
  STATUS=skip
  SKIP_WHY=$1
}
no_shadow="AddressSanitizer's shadow memory cannot be had under ulimit -v"
run_address_128m() {
  sanitized "$no_shadow" && return
  under_limit v 131072
  STATUS=$?
}
# A limit the run may or may not finish in: either way it ends in order. A plain run then
# completes the tree.
run_address_32m() {
  sanitized "$no_shadow" && return
  under_limit v 32768
  local got=$?
  case $got in
    0) pass "32 MB of address space: the run finished in it" ;;
    1) messages | grep -qF 'Not enough memory' &&
         pass "32 MB of address space: the run says \"$(messages | grep -F 'Not enough memory' | head -1)\"" ||
         fail "32 MB of address space: the run ended with 1 saying $(messages | head -2)" ;;
    *) fail "32 MB of address space: the run ended with $got: $(messages | head -2)" ;;
  esac
  no_half_written "32 MB of address space"
  (cd "$root" && "$exe" --silent </dev/null >/dev/null 2>"$work/err.txt")
  STATUS=$?
}
run_descriptors_64() {
  under_limit n 64
  STATUS=$?
}
# A repair over an installed tree, one file changed: the reading threads open files too.
run_repair_descriptors_64() {
  printf 'changed' >"$root/btn/erp/cliente1.bmp"
  under_limit n 64 --repair
  STATUS=$?
}
run_descriptors_8() {
  sanitized "UndefinedBehaviorSanitizer's type checks need descriptors of their own" && return
  under_limit n 8
  STATUS=$?
  no_half_written "8 descriptors"
}
# no_half_written <what>: every file the run left in btn is whole, as a clean run writes it,
# and no temporary file is left there.
no_half_written() {
  local odd
  odd=$(comm -23 <(tree_sum "$root" | grep '^[0-9a-f]\{64\}  \./btn/' | LC_ALL=C sort) \
    <(echo "$clean" | grep '^[0-9a-f]\{64\}  \./btn/' | LC_ALL=C sort))
  [ -z "$odd" ] && pass "$1: every file left is whole" || fail "$1: files not as a clean run writes them: $(echo "$odd" | head -3)"
}

# --- what the tree must be afterwards ---
# same_as_file <entry>: the tree and messages of the same run with a file in place of the link.
same_as_file() {
  local row=$1 entry=$2 got want
  got=$(tree_sum "$root" | without "$entry")
  local got_err
  got_err=$(messages)
  fresh
  "put_$row" file
  (cd "$root" && "$exe" --silent </dev/null >/dev/null 2>"$work/err.txt")
  want=$(tree_sum "$root" | without "$entry")
  if [ "$got" = "$want" ]; then
    pass "$row: the tree of a run with a file in place of $entry ($(echo "$got" | grep -c '^[0-9a-f]\{64\} ') files)"
  else
    fail "$row: the tree differs from a run with a file in place of $entry"
    diff <(echo "$want") <(echo "$got") | head -5 | sed 's/^/  | /'
  fi
  [ "$got_err" = "$(messages)" ] &&
    pass "$row: the messages of a run with a file in place of $entry" ||
    fail "$row: other messages than with a file in place of $entry"
}
tree_btn() { same_as_file btn btn; }
tree_edition() { same_as_file edition btn/pet; }
tree_txt() { same_as_file txt txt; }
tree_clean() {
  chmod 755 "$root"
  local got
  got=$(tree_sum "$root" | without gone)
  [ "$got" = "$clean" ] && pass "$1: the tree of a clean run" || {
    fail "$1: the tree differs from a clean run"
    diff <(echo "$clean") <(echo "$got") | head -5 | sed 's/^/  | /'
  }
}
tree_empty() {
  chmod 755 "$root"
  [ -z "$(ls -A "$root")" ] && pass "$1: nothing written" || fail "$1: wrote $(ls -A "$root")"
}
tree_unchanged() {
  [ "$(tree_sum "$root")" = "$tree_before" ] && pass "$1: the tree is as it was" ||
    fail "$1: the tree changed"
}
# The sparse file left as it was (it is not read: a checksum of the tree would read 100 GiB).
tree_sparse_kept() {
  [ "$(stat -c %s "$root/btn/erp/cliente1.bmp")" = 107374182400 ] &&
    pass "$1: the 100 GiB file is left as it was" || fail "$1: the 100 GiB file changed"
}
tree_sibling() {
  tree_clean "$1"
  [ -z "$(ls -A "$work/case/x/vexon7")" ] && pass "$1: the sibling vexon7 received nothing" ||
    fail "$1: the sibling vexon7 received $(ls -A "$work/case/x/vexon7" | head -3)"
}
tree_lockfile() {
  [ "$(ls -A "$root")" = "~instalador.lock" ] && [ -L "$root/~instalador.lock" ] &&
    pass "$1: nothing written, the link left as it was" || fail "$1: wrote $(ls -A "$root")"
}
tree_hardlink() {
  [ "$(ls -A "$root")" = "~instalador.lock" ] && [ "$(stat -c %h "$root/~instalador.lock")" = 2 ] &&
    pass "$1: nothing written, the link left as it was" || fail "$1: wrote $(ls -A "$root")"
  [ "$(stat -c %a "$outside/private")" = 600 ] && pass "$1: the outside file keeps its mode 0600" ||
    fail "$1: the outside file's mode became $(stat -c %a "$outside/private")"
  [ "$(cat "$outside/private")" = private ] && pass "$1: the outside file keeps its bytes" ||
    fail "$1: the outside file's bytes changed"
}
tree_lock600() {
  [ "$(cat "$work/mode.txt")" = 600 ] && pass "$1: the lock file kept its mode 0600 while locked" ||
    fail "$1: the lock file's mode while locked: $(cat "$work/mode.txt")"
  tree_clean "$1"
}
# What a run cut short by too few descriptors leaves: whole files only (checked by the run
# function), the lock given up.
tree_cut_short() {
  [ ! -e "$root/~instalador.lock" ] && pass "$1: the lock file is gone" || fail "$1: the lock file is left"
}
tree_gone() {
  [ -z "$(ls -A "$root")" ] && pass "$1: nothing created" || fail "$1: created $(ls -A "$root")"
}

# A clean tree whose files are 0600 and folders 0700, but the file given 0640, which kept it;
# the log too is 0600.
tree_modes() {
  tree_clean "$1"
  local odd
  odd=$(cd "$root" && find btn -type f ! -perm 0600 -printf '%m %p\n'; find btn -type d ! -perm 0700 -printf '%m %p\n')
  [ "$odd" = "640 btn/erp/cliente1.bmp" ] && pass "$1: files 0600, folders 0700, the 0640 file kept 0640" ||
    fail "$1: modes: $(echo "$odd" | head -3)"
  [ "$(stat -c %a "$work/case/x/run.log")" = 600 ] && pass "$1: the log is 0600" ||
    fail "$1: the log is $(stat -c %a "$work/case/x/run.log")"
}
tree_stopped() {
  [ -n "$stopped_line" ] && pass "$1: the log says \"$stopped_line\"" || fail "$1: no stop in the log"
  # The summary counts what the stop left undone, with the signal's exit status.
  local n=${stopped_line##*after }
  n=${n%% files}
  [[ "$stopped_end" == *" end: $PLANNED planned, $n written, "*" not attempted, "*" exit code 143" ]] &&
    pass "$1: the summary counts the $n files written and ends with exit code 143" ||
    fail "$1: summary after the stop: $stopped_end"
  [ "$n" = "$on_disk" ] && pass "$1: the $n files counted are the files the stopped run left" ||
    fail "$1: $n files counted, $on_disk left by the stopped run"
  [ -z "$left" ] && pass "$1: no lock file or temporary file left" || fail "$1: left $left"
  tree_clean "$1 and the next run"
}
# The run wrote nothing, and the log keeps its history alone.
tree_log_untouched() {
  tree_empty "$1"
  [ "$(cat "$work/case/x/run.log")" = history ] && pass "$1: the log keeps its history, nothing added" ||
    fail "$1: the log: $(tail -2 "$work/case/x/run.log")"
}
# A clean tree, the report where it was asked for, and what was planted at the temporary name
# of old still there.
tree_report_beside_plant() {
  tree_clean "$1"
  python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1]))["exit_code"]==0 else 1)' \
    "$work/case/x/r.json" && pass "$1: the report is written" || fail "$1: no report"
  local planted
  planted=$(find "$work/case/x" -maxdepth 1 -name 'r.json.*.tmp' \( -type l -o -type p \) | wc -l)
  [ "$planted" = 1 ] && pass "$1: the planted name is left as it was" || fail "$1: $planted planted names left"
}
tree_log_kept() {
  tree_clean "$1"
  grep -q ' end: .*exit code 0$' "$work/case/x/run.log" && pass "$1: the log has its end" ||
    fail "$1: the log: $(tail -1 "$work/case/x/run.log")"
}

# The progress lines of a run, and the summary line it ends with, are not its messages.
messages() { grep -v -e '^Instalador \[' -e '^end: [0-9]* planned, ' "$work/err.txt"; }

# name | what stands in the way | how it runs | exit code | message | tree
# The message is a fixed text that must be among the messages, where @ROOT@ stands for the
# install root as the run words it and @DISK_ROOT@ for it as the disk spells it, or "-" for none.
cases=(
  "deleted current folder|none|deleted_cwd|1|Cannot read the current folder: |gone"
  "link in place of btn|btn|plain|1|The system cannot find the path specified.|btn"
  "link in place of an edition folder|edition|plain|1|\\btn\\pet\\cliente1.bmp\". The system cannot find the path specified.|edition"
  "link in place of txt|txt|plain|0|-|txt"
  "link at the lock file's name|lockfile|plain|1|: something other than a file stands at ~instalador.lock there.|lockfile"
  "hard link to a private file at the lock file's name|hardlink|plain|1|: the lock file ~instalador.lock has 2 names (a hard link to a file elsewhere); it was left as it is. Nothing was installed.|hardlink"
  "lock file of mode 0600 left by a killed run|lock600|stopped|0|-|lock600"
  "root other users cannot read, two runs of a user|unreadable|two_users|75|Another installation is running in|clean"
  "root a user can neither read nor write|unlockable|as_user|1|: the lock file ~instalador.lock cannot be created there. Access is denied.|empty"
  "case-variant sibling of the install root|sibling|plain|0|-|sibling"
  "closed output pipe|none|closed_pipe|0|-|clean"
  "--verify: a link to a correct copy in place of a file|file_link|verify|1|not a regular file  @DISK_ROOT@\\btn\\erp\\cliente1.bmp|unchanged"
  "--verify: a folder in place of a file|file_folder|verify|1|not a regular file  @DISK_ROOT@\\btn\\erp\\cliente1.bmp|unchanged"
  "--verify: a sparse file of 100 GiB in place of a file|sparse|verify|1|different  @DISK_ROOT@\\btn\\erp\\cliente1.bmp|sparse_kept"
  "--repair: a sparse file of 100 GiB in place of a file|sparse|repair|0|-|clean"
  "--verify while a run holds the root|none|verify_busy|75|Another installation is running in @ROOT@. Nothing was compared; try again when it has ended.|clean"
  "--verify: a link to a correct copy in place of an edition folder|folder_link|verify|1|$PLANNED files checked under @DISK_ROOT@\\btn: $((PLANNED - $(planned_under pet))) as installed, 0 missing, 0 different, $(planned_under pet) not a regular file; 0 extra.|unchanged"
  "umask 0777, then a rerun|none|umask|0|-|modes"
  "the log on a full disk|none|full_log|1|\\full\\run.log\" could not be written: There is not enough space on the disk.|clean"
  "the log inside btn|none|log_in_btn|1|\\BTN\\erp\\cliente1.bmp\" is inside the btn folder|empty"
  "the log at the lock file's name|none|log_at_lock|1|\\~INSTALADOR.lock\" is the install root's lock file|empty"
  "a pipe without a reader as the log|none|fifo_log|1|fifo.log\": it is not a regular file. Nothing was installed.|empty"
  "/dev/full as the log|none|dev_full_log|1|Cannot open the log file \"z:\\dev\\full\": it is not a regular file.|empty"
  "deleted current folder, full paths for root and log|none|deleted_cwd_absolute|0|-|log_kept"
  "a link at /LOG's name in a shared temporary folder|tmp_link|slash_log|1|instalador.log\": it is a link; a log is never written through one. Nothing was installed.|empty"
  "a link leading nowhere at /LOG's name|tmp_dangling|slash_log|1|instalador.log\": it is a link; a log is never written through one. Nothing was installed.|empty"
  "a hard link to a file outside at /LOG's name|tmp_hardlink|slash_log|1|instalador.log\": it has 2 names (a hard link to a file elsewhere)|empty"
  "another user's file at /LOG's name in a sticky folder|tmp_foreign|slash_log_as_root|1|instalador.log\": it belongs to another user, in a folder others can write|empty"
  "a link at the report's temporary name of old|none|report_tmp_link|0|-|report_beside_plant"
  "a pipe at the report's temporary name of old|none|report_tmp_pipe|0|-|report_beside_plant"
  "the report at the log's name|log_history|report_is_log|1|run.log\" is the log file \"|log_untouched"
  "the report at the log through a link|log_history|report_links_to_log|1|report-link.json\" is the log file \"|log_untouched"
  "the report at the log in another spelling|log_history|report_spells_log|1|is the log file \"|log_untouched"
  "a report in btn through /proc/self/cwd, btn not there yet|none|report_via_cwd|1|\\proc\\self\\cwd\\btn\\erp\\cliente1.bmp\" is inside the btn folder|empty"
  "a report in btn through a bind mount of the root|installed|report_via_bind|1|\\bind\\btn\\erp\\cliente1.bmp\" is inside the btn folder|clean"
  "a log in btn through a link to the root|root_link|log_via_root_link|1|\\rootlink\\btn\\erp\\cliente1.bmp\" is inside the btn folder|unchanged"
  "SIGTERM mid-run|none|sigterm|143|-|stopped"
  "SIGTERM mid-run over an installed tree|installed|sigterm|143|-|stopped"
  "128 MB of address space (ulimit -v)|none|address_128m|0|-|clean"
  "32 MB of address space, then a plain run|none|address_32m|0|-|clean"
  "64 descriptors (ulimit -n)|none|descriptors_64|0|-|clean"
  "--repair of an installed tree, 64 descriptors|installed|repair_descriptors_64|0|-|clean"
  "8 descriptors|none|descriptors_8|1|The system cannot open the file: too many open files.|cut_short"
)

slash_before=$( (ls -d /btn /mysql 2>/dev/null) | tr '\n' ' ')
for row in "${cases[@]}"; do
  IFS='|' read -r name put how want message tree <<<"$row"
  echo "--- $name"
  root="$work/case/x/vexon7"
  fresh
  "put_$put" link
  outside_before=$(tree_sum "$outside")
  "run_$how"
  if [ "$STATUS" = skip ]; then
    echo "  skipped: $SKIP_WHY"
    continue
  fi
  expect_status "$name" "$want" "$STATUS"
  message=${message//@ROOT@/$(winpath "$root")}
  message=${message//@DISK_ROOT@/$(spelled_winpath "$root")}
  case "$message" in
    -)
      [ -z "$(messages)" ] && pass "$name: no message" || fail "$name: said $(messages)" ;;
    *)
      if messages | grep -qF -- "$message"; then
        pass "$name: says \"$(messages | grep -F -- "$message" | head -1)\""
      else
        fail "$name: message \"$message\" not in: $(messages)"
      fi ;;
  esac
  case "$put" in
    btn | edition)
      messages | grep -qF "Cannot create file \"$(winpath "$root")\\btn\\" &&
        pass "$name: the error names a file of the install root" ||
        fail "$name: the error names no file of the install root" ;;
    unlockable | lockfile | hardlink)
      messages | grep -qF "Cannot lock the install root $(winpath "$root"): " &&
        pass "$name: the error names the install root" || fail "$name: $(messages)" ;;
  esac
  [ "$(tree_sum "$outside")" = "$outside_before" ] && pass "$name: nothing outside changed" ||
    fail "$name: the outside folder changed"
  "tree_$tree" "$name"
done
slash_after=$( (ls -d /btn /mysql 2>/dev/null) | tr '\n' ' ')
[ "$slash_before" = "$slash_after" ] && pass "nothing appeared at the host's root" ||
  fail "the host's root had '$slash_before' and has '$slash_after'"

exit $FAILED
