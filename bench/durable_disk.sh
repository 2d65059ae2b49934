#!/bin/bash
# What putting the tree on the disk costs: a silent complete run and a rerun (each replaced
# file flushed before its move, the file system flushed before exit 0) on a real disk, against
# `tar -xf` of the same tree followed by `sync -f` (the same promise made by the shell), into
# an empty folder and over the tree in place (the rerun's peer), and `tar -xf` alone, measured
# alternately in the same rounds. With --before, an earlier build's
# complete run and rerun join the rounds.
#
# The disk is an ext4 image on a loop device, kept in a folder on a disk (not a memory file
# system), mounted in a mount namespace of its own; root is needed. Prints the median of each
# figure and the ratios.
#
#   durable_disk.sh [--rounds N] [--before instalador] <instalador> [image folder (/var/tmp)]
set -u
rounds=5
before=
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --before) before=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '2,14p' "$0"; exit 2; }
exe=$(realpath "$1")
place=${2:-/var/tmp}
[ "$(id -u)" -eq 0 ] || { echo "needs root for the loop device"; exit 1; }
if [ -z "${VARNEL_BENCH_NAMESPACE:-}" ]; then
  VARNEL_BENCH_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" \
    --rounds "$rounds" ${before:+--before "$before"} "$exe" "$place"
fi

work=$(mktemp -d -p "$place")
loop=
mnt="$work/mnt"
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  [ -n "$loop" ] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

truncate -s 1G "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img" || exit 1
loop=$(losetup --find --show "$work/disk.img") || exit 1
mkdir -p "$mnt"
mount -t ext4 "$loop" "$mnt" || exit 1

# The tree to unpack: what the installer writes.
mkdir -p "$work/tree/vexon7"
(cd "$work/tree/vexon7" && "$exe" --silent </dev/null >/dev/null 2>&1) || exit 1
tar -cf "$work/tree.tar" -C "$work/tree/vexon7" btn

# seconds <command...>: runs it in $mnt/vexon7, prints its wall time; a failure stops all.
seconds() {
  local start end
  start=$(date +%s.%N)
  (cd "$mnt/vexon7" && "$@" </dev/null >/dev/null 2>&1) || {
    echo "failed: $*" >&2
    exit 1
  }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
# A clean start: the folder empty, nothing of the previous figure still to be written.
empty() {
  rm -rf "$mnt/vexon7"
  mkdir "$mnt/vexon7"
  sync -f "$mnt"
}

declare -A times
add() { times[$1]="${times[$1]:-} $2"; }
for ((round = 1; round <= rounds; ++round)); do
  empty
  add fresh "$(seconds "$exe" --silent)"
  sync -f "$mnt"
  add rerun "$(seconds "$exe" --silent)"
  empty
  add tar_sync "$(seconds sh -c 'tar -xf "$1" && sync -f .' tar "$work/tree.tar")"
  sync -f "$mnt"
  add tar_over "$(seconds sh -c 'tar -xf "$1" && sync -f .' tar "$work/tree.tar")"
  empty
  add tar "$(seconds tar -xf "$work/tree.tar")"
  if [ -n "$before" ]; then
    empty
    add before_fresh "$(seconds "$before" --silent)"
    sync -f "$mnt"
    add before_rerun "$(seconds "$before" --silent)"
  fi
  echo "round $round of $rounds done" >&2
done

median() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ratio() { echo "scale=2; $(median "$1") / $(median "$2")" | bc -l; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds on an ext4 image in $place"
printf '%-44s %8.3f s\n' "complete run (flushed)" "$(median fresh)" \
  "rerun over the tree (flushed)" "$(median rerun)" \
  "tar -xf && sync -f" "$(median tar_sync)" \
  "tar -xf && sync -f over the tree in place" "$(median tar_over)" \
  "tar -xf (nothing flushed)" "$(median tar)"
[ -n "$before" ] && printf '%-44s %8.3f s\n' "earlier build: complete run" "$(median before_fresh)" \
  "earlier build: rerun" "$(median before_rerun)"
echo "complete run / (tar -xf && sync -f): $(ratio fresh tar_sync)"
echo "rerun / (tar -xf && sync -f):        $(ratio rerun tar_sync)"
echo "rerun / the same over the tree:      $(ratio rerun tar_over)   goal <= 1.5"
echo "complete run / tar -xf:              $(ratio fresh tar)"
if [ -n "$before" ]; then
  echo "complete run / earlier build's:      $(ratio fresh before_fresh)"
  echo "rerun / earlier build's:             $(ratio rerun before_rerun)"
fi
