# Shared checks of the end-to-end runs: the folder tree an install run leaves behind.
# Sourced by the run scripts; every check prints what it saw and sets FAILED on a mismatch.

FAILED=0

# --- The catalogue, as the program lists it ----------------------------------------------------
# How many files a run writes, per sheet and in all, and the edition folders that receive them,
# are taken from the program's own write plan (--list), never written down here: the C++ tests
# pin the plan itself (tests/golden/write_plan.txt, sheets/SheetPlans.h), so a picture added to a
# sheet changes no script.

# read_plan <command...>: runs "<command> --list" on an empty install root in $work (the native
# instalador, or "wine instalador.exe" in a prefix) and keeps the plan in $work/plan.tsv, one
# write a line: "<folder>/<file>\t<sheet>", lower case. Sets PLANNED, the files a complete run
# writes, and EDITION_FOLDERS, the folders under btn they go into. Fails the script when there
# is no plan.
read_plan() {
  mkdir -p "$work/plan-root/vexon7"
  (cd "$work/plan-root/vexon7" && DISPLAY= "$@" --list </dev/null 2>"$work/plan-err.txt") |
    tr -d '\r' | awk -F'\t' 'NF == 6 {
      p = tolower($1); sub(/^.*[\\\/]btn[\\\/]/, "", p); gsub(/\\/, "/", p); print p "\t" $2 }' \
    >"$work/plan.tsv"
  PLANNED=$(wc -l <"$work/plan.tsv")
  EDITION_FOLDERS=$(cut -d/ -f1 "$work/plan.tsv" | LC_ALL=C sort -u | tr '\n' ' ')
  if [ "$PLANNED" -eq 0 ]; then
    echo "FAIL: $* --list gave no plan"
    sed 's/^/  | /' "$work/plan-err.txt"
    exit 1
  fi
}

# planned_in <sheet>: the files that sheet's complete run writes.
planned_in() {
  awk -F'\t' -v sheet="$1" '$2 == sheet' "$work/plan.tsv" | wc -l
}

# plan_position <folder/file>: where the write of that file stands in the plan (1 for the first),
# 0 when it is not planned. A run over a tree that stops at it has written the writes before it.
plan_position() {
  awk -F'\t' -v key="$(echo "$1" | tr 'A-Z' 'a-z')" '$1 == key { print NR; found = 1; exit }
    END { if (!found) print 0 }' "$work/plan.tsv"
}

# planned_under <folder>: the files planned for that edition folder.
planned_under() {
  awk -F'\t' -v folder="$1" 'index($1, folder "/") == 1' "$work/plan.tsv" | wc -l
}

fail() {
  echo "FAIL: $*"
  FAILED=1
}

pass() {
  echo "ok:   $*"
}

# expect_status <what> <want> <got>
expect_status() {
  if [ "$3" -eq "$2" ]; then pass "$1 exits with $2"; else fail "$1 exits with $3, want $2"; fi
}

# expect_dirs <what> <base> <relative folder>... : the folders under <base> are exactly these.
expect_dirs() {
  local what=$1 base=$2
  shift 2
  local want got
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  got=$(cd "$base" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort)
  if [ "$want" = "$got" ]; then
    pass "$what: folder tree"
  else
    fail "$what: folder tree differs (- wanted, + found)"
    diff <(echo "$want") <(echo "$got") | grep '^[<>]' | sed 's/^</  -/; s/^>/  +/'
  fi
}

# btn_tree <root>: the btn folder and its edition folders below <root>, one per line.
btn_tree() {
  echo "$1/btn"
  local folder
  for folder in $EDITION_FOLDERS; do echo "$1/btn/$folder"; done
}

# expect_no_files_outside_btn <what> <base>: the run wrote no file except under btn/.
expect_no_files_outside_btn() {
  local stray
  stray=$(cd "$2" && find . -type f ! -path '*/btn/*' ! -path './check/*' | head -5)
  if [ -z "$stray" ]; then pass "$1: no file outside btn"; else fail "$1: files outside btn: $stray"; fi
}

# A complete run ends with exit code 0.
RUN_STATUS=0

# expect_no_errors <what> <output file>: the run reported no error.
expect_no_errors() {
  local got
  got=$(tr -d '\r' <"$2" | grep '^Varnel Configuração de ambiente: ')
  if [ -z "$got" ]; then
    pass "$1: no error reported"
  else
    fail "$1: errors reported"
    echo "$got" | sed 's/^/  | /'
  fi
}
