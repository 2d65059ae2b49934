#!/usr/bin/env python3
"""Checks that the program's folders import only folders below them.

The floors, from the bottom: what a folder's files may `#include "folder/..."` is a folder on a
lower floor (or its own). Two folders on one floor import neither the other, so there is no
cycle between folders. The tools, benchmarks, packaging and tests stand above the program and
may use any of it, but the program never imports them.

Prints each import that climbs and exits 1 when there is one.
Usage: check_layers.py [repository root]
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))

FLOORS = [
    ["base"],                # error types, Result, the threads' annotations
    ["platform"],            # the only code that talks to the operating system
    ["store"],               # the picture store, one build unit
    ["forms"],               # the form framework
    ["widgets"],             # TImageTri
    ["export"],              # the run's context, sinks, picture writing, the sheet class
    ["run", "sheets"],       # the progress window and folders; the five sheets
    ["app"],                 # main, the small forms, options, root, records, plan modes
    ["tools", "bench", "packaging", "tests"],
]
FLOOR = {folder: n for n, folders in enumerate(FLOORS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/', re.M)


def main():
    faults = []
    count = 0
    for folder, floor in sorted(FLOOR.items()):
        for where, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs[:] = [d for d in dirs if not d.startswith("build")]
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(where, name)
                for target in INCLUDE.findall(open(path, encoding="utf-8", errors="replace").read()):
                    if target not in FLOOR or target == folder:
                        continue
                    count += 1
                    # The tests alone may use their neighbours on the top floor (the packer, the
                    # art generator).
                    below = FLOOR[target] < floor
                    if not below and not (folder == "tests" and FLOOR[target] == floor):
                        faults.append(f"{os.path.relpath(path, ROOT)} imports {target}/, which is not "
                                      f"below {folder}/")
    for fault in faults:
        print(fault)
    print(f"{count} imports between folders checked; {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
