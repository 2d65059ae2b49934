#!/bin/bash
# A power cut right after the native instalador ends with 0, on a real ext4 file system: a
# throwaway image on a loop device, shut down at once (EXT4_IOC_SHUTDOWN with
# EXT4_GOING_FLAGS_NOLOGFLUSH: what was not flushed is lost, as with the power), unmounted and
# mounted again.
#
# - a fresh install: every file present and whole afterwards;
# - a rerun over the good, synced tree: no good file broken;
# - a cut in the middle of a rerun, after some files were replaced: every file whole (the old
#   or the new bytes, which are the same here);
# - a rerun replaces its files in batches: written beside their names, flushed together
#   (syncfs), then moved into place one by one (renameat). Cuts at those points, the program
#   killed by strace as it enters the call: before the second batch's flush, and between two
#   moves in the middle of the second batch, the moves before the cut committed by the journal.
#   Where the batches lie is read from a rerun traced to its end.
#
# Files are compared with a reference tree the same program wrote on the test's own temporary
# folder. Needs root and a loop device; without them it skips (exit 77), except in CI (CI=true),
# where a skip is a failure. It runs in its own mount namespace, and its trap detaches the loop
# device and removes the image whatever happens.
# Usage: power_loss.sh <instalador>
set -u
exe=$(realpath "$1")
. "$(dirname "$0")/tree_checks.sh"

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: cannot run here: $1 (in CI this test must run)"
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root to mount a loop device"
for tool in mkfs.ext4 losetup unshare mount umount python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
# Everything below in a mount namespace of its own: the test's mount is seen nowhere else and
# goes with the namespace.
if [ -z "${VARNEL_POWER_LOSS_NAMESPACE:-}" ]; then
  VARNEL_POWER_LOSS_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

. "$(dirname "$0")/../harness.sh"
new_work_dir
loop=
mnt="$work/mnt"
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  [ -n "$loop" ] && losetup -d "$loop"
  remove_work_dir
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

truncate -s 600M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img" || skip "mkfs.ext4 cannot make the image"
loop=$(losetup --find --show "$work/disk.img" 2>/dev/null) || skip "no loop device can be had"
mkdir -p "$mnt"
# ext4 by itself writes a file renamed over another before the rename is committed; most file
# systems do not, and neither does ext4 mounted with noauto_da_alloc, which the test does, so
# that only the program's own flushes keep the files whole. The journal is committed every
# second, so that a cut in the middle of a run meets renames committed without their data.
options=noauto_da_alloc,commit=1
mount -t ext4 -o "$options" "$loop" "$mnt" || skip "the image cannot be mounted"

# The reference: the same program's tree, and each file's checksum.
mkdir -p "$work/ref/vexon7"
(cd "$work/ref/vexon7" && "$exe" --silent </dev/null >/dev/null 2>&1)
expect_status "the reference run" 0 $?
(cd "$work/ref/vexon7" && find btn -type f -print0 | xargs -0 sha256sum | LC_ALL=C sort -k2) \
  >"$work/ref.sum"
files=$(wc -l <"$work/ref.sum")

# The power cut: the file system stops at once, its journal not flushed.
power_cut() {
  python3 -c '
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.ioctl(fd, 0x8004587D, struct.pack("I", 2))  # EXT4_IOC_SHUTDOWN, EXT4_GOING_FLAGS_NOLOGFLUSH
' "$mnt" || fail "the file system could not be shut down"
}
# The machine back on: unmounted and mounted again, the journal replayed.
power_on() {
  umount "$mnt" && mount -t ext4 -o "$options" "$loop" "$mnt" || {
    fail "the image could not be mounted again"
    exit 1
  }
}
# whole <what>: every file of the reference is there with its bytes; with "exact", nothing else
# is in btn either.
whole() {
  local what=$1 broken extra
  if [ ! -d "$mnt/vexon7/btn" ]; then
    fail "$what: the folder btn is gone"
    return
  fi
  broken=$(cd "$mnt/vexon7" && sha256sum --quiet -c "$work/ref.sum" 2>/dev/null | wc -l)
  if [ "$broken" -eq 0 ]; then
    pass "$what: all $files files present and whole"
  else
    fail "$what: $broken of $files files missing or broken"
    (cd "$mnt/vexon7" && sha256sum --quiet -c "$work/ref.sum" 2>/dev/null | head -3 | sed 's/^/  | /')
  fi
  if [ "${2:-}" = exact ]; then
    extra=$(cd "$mnt/vexon7" && find btn -type f | wc -l)
    [ "$extra" -eq "$files" ] && pass "$what: nothing else in btn" ||
      fail "$what: btn holds $extra files, want $files"
  fi
}

mkdir "$mnt/vexon7"
echo "--- a fresh install, the power cut right after exit 0"
(cd "$mnt/vexon7" && "$exe" --silent </dev/null >/dev/null 2>&1)
status=$?
power_cut
expect_status "the fresh install" 0 $status
power_on
whole "after a fresh install" exact

echo "--- a rerun over the good tree, the power cut right after exit 0"
sync -f "$mnt"
(cd "$mnt/vexon7" && "$exe" --silent </dev/null >/dev/null 2>&1)
status=$?
power_cut
expect_status "the rerun" 0 $status
power_on
whole "after a rerun" exact

echo "--- the power cut in the middle of a rerun"
rm -f "$mnt/vexon7/~instalador.lock" # a lock file the cut brought back
sync -f "$mnt"
(cd "$mnt/vexon7" && exec "$exe" --silent </dev/null >/dev/null 2>&1) &
pid=$!
# Stopped once it has written about a third of the tree (its bytes written so far), left while
# the journal commits what it did, and then the cut.
while kill -0 "$pid" 2>/dev/null; do
  written=$(awk '/^wchar:/ {print $2}' "/proc/$pid/io" 2>/dev/null)
  [ "${written:-0}" -ge 50000000 ] && kill -STOP "$pid" && break
done
if kill -0 "$pid" 2>/dev/null; then
  sleep 3
  power_cut
  pass "the power cut after $((written / 1000000)) MB of the rerun"
else
  fail "the rerun ended before the power cut"
fi
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
power_on
whole "after a cut in the middle of a rerun"

# cut_at <what> <call> <nth> <moves wanted>: a rerun killed as it enters its <nth> <call> (the
# call not made), which must come after exactly <moves wanted> moves; left while the journal
# commits what it did, then the cut.
cut_at() {
  local what=$1 call=$2 nth=$3 want=$4 moved entered
  rm -f "$mnt/vexon7/~instalador.lock"
  sync -f "$mnt"
  # The shell's note of the kill is not the test's output.
  (cd "$mnt/vexon7" && strace -f -qq -o "$work/trace" -e trace=syncfs,renameat \
    -e inject="$call":error=EIO:signal=SIGKILL:when="$nth" \
    "$exe" --silent </dev/null >/dev/null 2>&1) 2>/dev/null
  # strace splits a call that another thread's event interrupts into "call(... <unfinished
  # ...>" and "<... call resumed>) = result": both forms are read.
  moved=$(grep -Ec '(renameat\(|<\.\.\. renameat resumed>).* = 0$' "$work/trace")
  entered=$(grep -c "$call(" "$work/trace")
  # The nth call entered and never returned: the kill came there.
  if [ "$entered" -eq "$nth" ] && [ "$moved" -eq "$want" ] &&
    grep -E "($call\(|<\.\.\. $call resumed>)" "$work/trace" | tail -n 1 | grep -q ' = ?$'; then
    pass "$what: killed after $moved moves"
  else
    fail "$what: the rerun was not killed where meant ($moved moves, want $want; $entered calls of $call, want $nth)"
  fi
  sleep 3
  power_cut
  power_on
  whole "after a cut $what"
}

if ! command -v strace >/dev/null; then
  [ "${CI:-}" = true ] && fail "strace is not installed: the cuts within a batch cannot run"
  echo "SKIP: the cuts within a batch need strace"
else
  # Where the batches lie: a rerun traced to its end, the moves made before each syncfs.
  rm -f "$mnt/vexon7/~instalador.lock"
  (cd "$mnt/vexon7" && strace -f -qq -o "$work/plan" -e trace=syncfs,renameat \
    "$exe" --silent </dev/null >/dev/null 2>&1)
  expect_status "the traced rerun" 0 $?
  read -r -a before_flush < <(awk '/renameat(\(|.* resumed>).* = 0$/ { ++moved }
    /syncfs\(/ { printf "%d ", moved }' "$work/plan")
  if [ "${#before_flush[@]}" -lt 3 ] || [ $((before_flush[2] - before_flush[1])) -lt 2 ]; then
    fail "a rerun lands fewer than two batches, or a second of fewer than two files (moves before each syncfs: ${before_flush[*]})"
  else
    first=${before_flush[1]}
    half=$(((before_flush[2] - first) / 2))
    echo "--- the power cut before a batch's flush"
    cut_at "before a batch's flush" syncfs 2 "$first"
    echo "--- the power cut between two moves of a batch"
    cut_at "between two moves of a batch" renameat $((first + half + 1)) $((first + half))
  fi
fi

exit $FAILED
