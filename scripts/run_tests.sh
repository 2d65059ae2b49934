#!/usr/bin/env bash
# Runs the native and the sanitizer tests side by side, each two at a time (their presets),
# every line of each marked with its build; exits 1 when either fails.
#
# Side by side because a third of the native run is waiting (Wine starting, windows drawn,
# files held for a few seconds) and the sanitizer run fills that time: measured on two cores,
# 372 s together against 223 s + 272 s one after the other. Every test holds its own temporary
# folders, display and Wine prefix, and its time limit is three times what it takes on a busy
# machine, so the two runs do not disturb each other's results.
#
# Usage: scripts/run_tests.sh (from the repository's root, after both builds)
set -u
cd "$(dirname "$0")/.."

run() {
  local preset=$1
  ctest --preset "$preset" 2>&1 | sed -u "s/^/[$preset] /"
  return "${PIPESTATUS[0]}"
}

run native &
native=$!
run sanitizers &
sanitizers=$!
failed=0
wait "$native" || { echo "FAIL: the native tests"; failed=1; }
wait "$sanitizers" || { echo "FAIL: the sanitizer tests"; failed=1; }
exit "$failed"
