# What every test script shares, sourced first: its work folder and its time limits.
#
# Work folder. A test that ctest kills at its time limit gets no chance to clean up (its EXIT
# trap never runs), and a Wine test's folder holds a prefix and whole trees: over a gigabyte in
# /dev/shm. So each work folder is made as $TMPDIR/varnel-work.XXXXXX with an owner file
# <folder>.owner beside it, which the script's shell holds locked (flock) for as long as it
# lives, and its children with it. The lock is gone the moment the last of them ends, however
# it ends. tests/clear_leftovers.sh, which ctest runs before any test, removes the folders whose
# owner file nobody holds: only what a killed test left, never a live run's (another worktree's
# tests, running at the same time, hold theirs).
#
# Time limits. ctest's limits are scaled by VARNEL_TIMEOUT_SCALE (tests/CMakeLists.txt), which
# ctest also passes to the scripts: their own waits are scaled the same way.

# new_work_dir: makes the work folder, sets `work` to it and holds its owner file.
new_work_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-work.XXXXXX") || exit 1
  # The owner file takes its name only once locked, so the clean-up never sees it unheld while
  # its owner is alive.
  exec {VARNEL_OWNER_FD}>"$work.owning" && flock -x "$VARNEL_OWNER_FD" &&
    mv -f "$work.owning" "$work.owner" || {
    echo "FAIL: cannot hold the work folder $work"
    rm -rf "$work" "$work.owning"
    exit 1
  }
}

# remove_work_dir: removes the work folder, read-only parts and all, and its owner file.
remove_work_dir() {
  chmod -R u+rwx "$work" 2>/dev/null
  rm -rf "$work" "$work.owner"
}

# scaled <seconds or count>: the number times VARNEL_TIMEOUT_SCALE (1 when unset), rounded up.
scaled() {
  awk -v n="$1" -v s="${VARNEL_TIMEOUT_SCALE:-1}" 'BEGIN { v = n * s; r = int(v); if (r < v) r++; print r }'
}
