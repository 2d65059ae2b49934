#!/bin/bash
# The 64-bit Wine prefix the Wine tests of one test run copy (wine_prefix.sh, copy_wine_prefix)
# instead of each making its own: making one takes tens of seconds, a copy of it one or two.
#   wine_template.sh make <folder>     makes <folder>/prefix, its fonts mapped, its server stopped
#   wine_template.sh remove <folder>   removes it, after the last Wine test
# ctest runs the two as the fixture of the Wine tests (tests/CMakeLists.txt), which it runs
# with -R too. <folder> is a work folder of the kind tests/harness.sh makes: its owner file
# <folder>.owner is held, for at most the longest a test run takes, by a process of its own
# (the script itself ends at once), so that the clean-up of killed tests, which another build's
# test run may start meanwhile, leaves it alone; and a run killed before the removal leaves it
# to that clean-up once the hold has ended.
set -u
what=$1 work=$2
. "$(dirname "$0")/../harness.sh"
. "$(dirname "$0")/wine_prefix.sh"

# Ends the process holding the folder and removes folder and owner file.
release() {
  [ -f "$work/holder.pid" ] && kill "$(cat "$work/holder.pid")" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  remove_work_dir
}

case $what in
make)
  # What a killed earlier run of this build left goes first.
  [ -e "$work" ] && release
  mkdir -p "$work" || exit 1
  exec {holder_fd}>"$work.owning" && flock -x "$holder_fd" && mv -f "$work.owning" "$work.owner" || {
    echo "FAIL: cannot hold $work"
    exit 1
  }
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY WINEARCH
  start=$SECONDS
  if ! make_wine_prefix; then
    release
    exit 1
  fi
  wineserver -w
  # The holder: the owner file's lock passes to it with the open file; its output goes nowhere,
  # so that ctest does not wait for it.
  setsid sleep "$(scaled 10800)" </dev/null >/dev/null 2>&1 &
  echo $! >"$work/holder.pid"
  echo "ok: a 64-bit Wine prefix made in $((SECONDS - start)) s: $work/prefix"
  ;;
remove)
  release
  echo "ok: the Wine prefix of the test run removed"
  ;;
*)
  echo "usage: wine_template.sh make|remove <folder>"
  exit 2
  ;;
esac
