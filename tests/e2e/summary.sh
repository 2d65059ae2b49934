#!/bin/bash
# The roll-up of a fleet's reports, as an administrator runs it over the share the machines
# report to: 300 reports of the current format with every result, reports of older versions,
# runs that never ended, damaged and half-copied files, and one report the program itself
# wrote. Checks the printed totals and the machines to look at, the CSV file read back with
# Python's csv module, and the exit codes.
# Usage: summary.sh <instalador>
set -u
exe=$(realpath "$1")
. "$(dirname "$0")/tree_checks.sh"

. "$(dirname "$0")/../harness.sh"
new_work_dir
trap remove_work_dir EXIT
read_plan "$exe"

reports="$work/share"
mkdir -p "$reports" "$work/tmp"

# One real report, written by an installation, in whatever format this version writes.
mkdir -p "$work/root/vexon7"
"$exe" --silent --root "$work/root/vexon7" --report "$reports/REAL-PDV.json" \
  </dev/null >"$work/real.txt" 2>&1
expect_status "the installation that writes a real report" 0 $?

# The fleet: reports made up with Python, and what the roll-up must make of them.
python3 - "$reports" "$work/expected.json" "$PLANNED" <<'EOF'
import json, os, sys
folder, expected_path, planned = sys.argv[1], sys.argv[2], int(sys.argv[3])
# file name -> [machine, result, written, already right, failed, not attempted, at restart]
expected = {}

def report(machine, result, written=0, right=0, failed=0, not_attempted=0, at_restart=0,
           error="", ended="2025-05-02T10:01:00-03:00"):
    return {"format": 2, "result": result, "error": error, "machine": machine, "user": "SYSTEM",
            "program": {"path": "C:\\Program Files (x86)\\Varnel\\instalador.exe",
                        "version": "0.3.0"},
            "arguments": ["/VERYSILENT", "/REPORT=\\\\srv\\r\\%s.json" % machine],
            "mode": "repair keep-going", "duration": 12.3, "version": "0.3.0",
            "root": "C:\\vexon7", "started": "2025-05-02T10:00:00-03:00", "ended": ended,
            "planned": written + right + failed + not_attempted + at_restart,
            "written": written, "already_right": right, "failed": failed,
            "not_attempted": not_attempted, "at_restart": at_restart,
            "at_restart_files": [], "written_files": [], "sheets": [], "failures": [],
            "exit_code": 0}

def put(name, data, row):
    with open(os.path.join(folder, name), "wb") as f:
        if not isinstance(data, bytes):
            data = json.dumps(data, indent=2, ensure_ascii=False).encode()
        f.write(data)
    expected[name] = row

# One machine in 25 did not succeed, each way in turn.
kinds = ["failed", "restart needed", "running", "busy", "refused"]
for i in range(300):
    machine = "PDV-%03d" % i
    if i == 7:
        machine = "CAIXA-JOÃO, \"loja 2\""  # a comma and quotes for the CSV file
    if i == 8:
        machine = "=1+1"  # a spreadsheet would take it for a formula
    result, extra = "succeeded", dict(written=planned if i % 2 else 0, right=0 if i % 2 else planned)
    if i % 25 == 3:
        result = kinds[(i // 25) % len(kinds)]
        extra = {"failed": dict(written=planned - 2, failed=2,
                                error="Cannot write C:\\vexon7\\btn\\x%d.bmp: Access is denied." % i),
                 "restart needed": dict(written=planned - 1, at_restart=1),
                 "running": dict(ended=""),
                 "busy": dict(not_attempted=planned, error="Another installation is running."),
                 "refused": dict(not_attempted=planned, error="Give /DIR= with the folder.")}[result]
    r = report(machine, result, **extra)
    put("PDV-%03d.json" % i, r, [machine, result, r["written"], r["already_right"], r["failed"],
                                 r["not_attempted"], r["at_restart"]])

# Older versions' reports: no format, no result; the machine is the file's name.
def old(exit_code, written, failed, not_attempted):
    failures = [{"file": "C:\\vexon7\\btn\\a.bmp", "picture": "p", "reason": "Disk full."}]
    return {"version": "0.2.0", "root": "C:\\vexon7", "started": "2025-04-01T08:00:00-03:00",
            "ended": "2025-04-01T08:01:00-03:00", "planned": written + failed + not_attempted,
            "written": written, "already_right": 0, "failed": failed,
            "not_attempted": not_attempted, "sheets": [],
            "failures": failures if failed else [], "exit_code": exit_code}
for n in range(3):
    put("OLD-%d.json" % n, old(0, planned, 0, 0), ["OLD-%d" % n, "succeeded", planned, 0, 0, 0, 0])
put("OLD-3.json", old(1, 99, 1, planned - 100), ["OLD-3", "failed", 99, 0, 1, planned - 100, 0])

# Damaged: each a row that says so.
whole = json.dumps(report("PDV-900", "succeeded", written=planned), indent=2).encode()
damaged = {"CUT-COPY.json": whole[: len(whole) // 3],
           "EMPTY.json": b"",
           "ARRAY.json": b"[1, 2, 3]",
           "TYPES.json": json.dumps(dict(report("PDV-901", "failed"), written="many")).encode(),
           "LATIN1.json": json.dumps(report("PDV-902", "succeeded")).encode()
                              .replace(b"PDV-902", b"PDV-\xe7\xe3o"),
           "ZEROS.json": whole[:100] + b"\0" * 4096}
for name, data in damaged.items():
    put(name, data, [name[:-5], "damaged", "", "", "", "", ""])
# A damaged report that names its machine plainly is shown under that name.
expected["TYPES.json"][0] = "PDV-901"
os.mkdir(os.path.join(folder, "FOLDER.json"))
expected["FOLDER.json"] = ["FOLDER", "damaged", "", "", "", "", ""]
with open(os.path.join(folder, "HUGE.json"), "wb") as f:
    f.truncate(17 << 20)  # sparse: costs nothing
expected["HUGE.json"] = ["HUGE", "damaged", "", "", "", "", ""]
# Not reports: read by nobody.
for name in ("notes.txt", "PDV-010.json.4f3a9c01.tmp", "fleet-yesterday.csv"):
    with open(os.path.join(folder, name), "w") as f:
        f.write("{")
with open(expected_path, "w") as f:
    json.dump(expected, f)
EOF
[ $? -eq 0 ] || { fail "the fleet's reports could not be made"; exit 1; }
ls -A "$reports" | sort >"$work/before.txt"

# The roll-up: no window, no log, no lock; nothing written but the CSV file.
(cd "$work" && DISPLAY= TMPDIR="$work/tmp" timeout "$(scaled 60)" "$exe" --summary "$reports" \
  --csv "$work/fleet.csv" </dev/null >"$work/out.txt" 2>"$work/err.txt")
expect_status "--summary over a fleet with failures" 1 $?
if [ -s "$work/err.txt" ]; then
  fail "--summary said on stderr:"
  sed 's/^/  | /' "$work/err.txt"
fi
if ls -A "$reports" | sort | cmp -s - "$work/before.txt"; then
  pass "the folder of reports is as it was"
else
  fail "the folder of reports changed: $(ls -A "$reports" | sort | diff - "$work/before.txt")"
fi
[ -z "$(ls -A "$work/tmp")" ] && pass "nothing in the temporary folder (no log)" ||
  fail "the temporary folder holds $(ls -A "$work/tmp")"
[ -z "$(find "$work" -maxdepth 1 -name '*.tmp')" ] && pass "no temporary CSV file left" ||
  fail "left: $(find "$work" -maxdepth 1 -name '*.tmp')"

python3 - "$work/expected.json" "$work/out.txt" "$work/fleet.csv" "$PLANNED" <<'EOF'
import collections, csv, json, sys
expected = json.load(open(sys.argv[1]))
out = open(sys.argv[2], encoding="utf-8").read()
planned = int(sys.argv[4])
failed = []
def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what)
    if not ok:
        failed.append(what)

# The CSV file: the same rows, one a report, quoted so that the csv module reads them back.
raw = open(sys.argv[3], "rb").read()
check(raw.startswith(b"\xef\xbb\xbf") and b"\r\n" in raw,
      "the CSV file is UTF-8 with a byte order mark, CRLF lines")
rows = list(csv.reader(open(sys.argv[3], encoding="utf-8-sig", newline="")))
header = ["machine", "result", "written", "already right", "failed", "not attempted",
          "at restart", "ended", "version", "error", "file"]
check(rows[0] == header, "the CSV header: %s" % rows[0])
by_file = {r[10]: r for r in rows[1:]}
check(len(rows) - 1 == len(expected) + 1 and len(by_file) == len(rows) - 1,
      "one CSV row a report: %d rows for %d reports" % (len(rows) - 1, len(expected) + 1))
wrong = []
for name, want in expected.items():
    row = by_file.get(name)
    machine = want[0]
    if machine.startswith("="):
        machine = "'" + machine
    got = row[:7] if row else None
    if got != [machine, want[1]] + [str(v) for v in want[2:]]:
        wrong.append((name, got, want))
check(not wrong, "every made-up report's row, counts and all%s" % (": %r" % wrong[:3] if wrong else ""))
damaged_without_reason = [r[10] for r in rows[1:] if r[1] == "damaged" and len(r[9]) < 10]
check(not damaged_without_reason, "each damaged row says why (%s)" % damaged_without_reason)
check(by_file["ZEROS.json"][9].startswith("ZEROS.json: not a report: it holds bytes of zero"),
      "zeros in place of the text: %s" % by_file["ZEROS.json"][9])
real = by_file.get("REAL-PDV.json")
check(real is not None and real[1] == "succeeded" and real[2] == str(planned) and real[8] != "",
      "the report the program wrote reads as succeeded, %d written: %s" % (planned, real))

# The printed totals agree with the rows.
want_totals = collections.Counter(w[1] for w in expected.values())
want_totals["succeeded"] += 1
lines = out.split("\n")
at = lines.index("Totals by result:")
totals = {}
for line in lines[at + 1:]:
    if not line.strip():
        break
    name, count = line.strip().rsplit(None, 1)
    totals[name] = int(count)
check(totals == dict(want_totals), "the totals by result: %s" % totals)
check(lines[0].startswith("%d reports in " % (len(expected) + 1)), "the first line: %s" % lines[0])
pdv = sum(1 for w in expected.values() if w[0].startswith("PDV-"))
check(len([l for l in lines if l.startswith("PDV-")]) == pdv,
      "the table has a line for each of %d PDV- machines" % pdv)

# The machines to look at: every one not succeeded, failures first, then restarts, then runs
# that have not ended.
at = next(i for i, l in enumerate(lines) if l.startswith("The machines to look at first ("))
look = [l for l in lines[at + 1:] if l.startswith("  ")]
not_ok = sum(c for r, c in want_totals.items() if r != "succeeded")
check(len(look) == not_ok and lines[at] == "The machines to look at first (%d):" % not_ok,
      "%d machines to look at: %s" % (not_ok, lines[at]))
order = [l.split()[1].rstrip(":") for l in look]
ranks = {"failed": 0, "refused": 0, "busy": 0, "damaged": 0, "restart": 1, "running": 2}
check([ranks[o] for o in order] == sorted(ranks[o] for o in order),
      "failures, then restarts, then running: %s" % order)
check(any("Access is denied." in l for l in look) and
      any("OLD-3" in l and "Disk full." in l for l in look),
      "the look-first lines give the error, for old reports too")
sys.exit(1 if failed else 0)
EOF
[ $? -eq 0 ] || FAILED=1

# A rerun replaces the CSV file.
printf 'old\r\n' >"$work/fleet.csv"
(cd "$work" && DISPLAY= "$exe" --summary "$reports" --csv "$work/fleet.csv" </dev/null >/dev/null 2>&1)
expect_status "the second roll-up" 1 $?
[ "$(wc -l <"$work/fleet.csv")" -gt 300 ] && pass "the CSV file was replaced" ||
  fail "the CSV file: $(head -c 200 "$work/fleet.csv")"

# Every machine succeeded: exit 0.
mkdir -p "$work/good"
cp "$reports"/PDV-001.json "$reports"/OLD-0.json "$reports"/REAL-PDV.json "$work/good/"
"$exe" --summary "$work/good" </dev/null >"$work/good.txt" 2>&1
expect_status "--summary where every machine succeeded" 0 $?
if grep -qx "Every machine succeeded." "$work/good.txt"; then
  pass "it says every machine succeeded"
else
  fail "the roll-up of good reports:"
  sed 's/^/  | /' "$work/good.txt"
fi
# A run that has not ended is not a success.
cp "$reports/PDV-053.json" "$work/good/"
grep -q '"result": "running"' "$work/good/PDV-053.json" || fail "PDV-053.json is not the running one"
"$exe" --summary "$work/good" </dev/null >"$work/good.txt" 2>&1
expect_status "--summary with one run not ended" 1 $?

# No reports: a missing folder, an empty one, a file; each said, exit 1.
mkdir -p "$work/empty"
for case in "missing:There is no folder" "empty:No reports in" "fleet.csv:is a file, not a folder"; do
  folder=${case%%:*}
  message=${case#*:}
  "$exe" --summary "$work/$folder" </dev/null >"$work/none.txt" 2>&1
  status=$?
  if [ "$status" -eq 1 ] && grep -q "$message" "$work/none.txt"; then
    pass "--summary of $folder: exit 1, \"$(head -1 "$work/none.txt")\""
  else
    fail "--summary of $folder: exit $status, $(cat "$work/none.txt")"
  fi
done

exit $FAILED
