#!/usr/bin/env python3
"""Writes the stored layouts of the generated sheets: assets/tbotoes.layout, tbotoes1.layout,
tbotoes2.layout, tbotoes3.layout and tBotoes5.layout.

The sheets hold thousands of image components laid out in a few shapes, so they are made here
rather than by hand. The output is committed: run the script again after changing it and commit
both. Every choice is deterministic, so two runs write the same bytes.

Each sheet is a never-shown form holding PageControl1 (2300 x 5000), its tab sheets, panels and
TImageTri buttons. common.py holds the writer and the helpers; each sheet's components are in
its own module: botoes.py (tbotoes, tbotoes1), botoes2.py, botoes3.py and botoes5.py (tBotoes5).

The stem lists the sheets' routines write are kept once, in the sheets' C++ sources
(sheets/vnBotoes.cpp, vnbotoes1.cpp, vnbotoes2.cpp, vnbotoes3.cpp, vnbotoes5.cpp); stems.py reads
them from there. Add, remove or move a stem in its C++ list, run this script, and commit the list
and the layouts together.

Usage, from the repository root:
    python3 tools/sheetlayouts/make_layouts.py [--sheets FOLDER] [assets folder]
        writes the layouts into the assets folder (default: the repository's assets/); a
        layout that would not change is not written, so the build packs only the stores of
        the layouts that did
    python3 tools/sheetlayouts/make_layouts.py --check [--sheets FOLDER] [assets folder]
        writes nothing; fails, saying what to do, when a layout in the assets folder is not
        what the script writes (the build's test layouts_up_to_date runs this)
--sheets reads the stem lists from the C++ sources in FOLDER instead of the repository's sheets/.
"""

import argparse
import importlib
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ beside the sheet modules

import stems  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = "tools/sheetlayouts/make_layouts.py"

# Each layout: its file, the module and function that make it, and the C++ source of the sheet
# whose stem lists it is built from.
SHEETS = [
    ("tbotoes.layout", "botoes", "tbotoes", "vnBotoes.cpp"),
    ("tbotoes1.layout", "botoes", "tbotoes1", "vnbotoes1.cpp"),
    ("tbotoes2.layout", "botoes2", "tbotoes2", "vnbotoes2.cpp"),
    ("tbotoes3.layout", "botoes3", "tbotoes3", "vnbotoes3.cpp"),
    ("tBotoes5.layout", "botoes5", "tBotoes5", "vnbotoes5.cpp"),
]


def first_difference(made, committed):
    """The first line where two texts part: (line number, made line, committed line)."""
    a = made.split("\n")
    b = committed.split("\n")
    for i in range(max(len(a), len(b))):
        left = a[i] if i < len(a) else "(end of file)"
        right = b[i] if i < len(b) else "(end of file)"
        if left != right:
            return i + 1, left.strip(), right.strip()
    return None


def check(path, text, source):
    """None when the file at `path` holds `text`; else what is wrong and what to do."""
    try:
        with open(path, encoding="utf-8", newline="") as f:
            committed = f.read()
    except OSError as error:
        committed = None
        where = "it cannot be read (%s)" % error.strerror
    if committed == text:
        return None
    if committed is not None:
        line, made, found = first_difference(text, committed)
        where = "line %d is '%s', the generator makes '%s'" % (line, found, made)
    return ("%s is not what %s writes from the stem lists of sheets/%s: %s.\n"
            "The stem lists are kept once, in the sheets' C++ sources: edit a list there "
            "(constexpr auto kName = std::to_array<std::string_view>({...}) in sheets/%s), "
            "never in a layout or a Python module. Then run\n"
            "    python3 %s\n"
            "and commit the layouts it writes with the change."
            % (os.path.normpath(path), SCRIPT, source, where, source, SCRIPT))


def main():
    parser = argparse.ArgumentParser(description="Writes the generated sheet layouts.")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when a layout is not what would be written")
    parser.add_argument("--sheets", default=os.path.join(HERE, "..", "..", "sheets"),
                        help="the folder of the sheets' C++ sources holding the stem lists")
    parser.add_argument("assets", nargs="?", default=os.path.join(HERE, "..", "..", "assets"))
    args = parser.parse_args()
    stems.use_folder(args.sheets)
    problems = []
    for file_name, module, function, source in SHEETS:
        try:
            writer = getattr(importlib.import_module(module), function)()
        except stems.StemListError as error:
            sys.exit("%s: %s" % (SCRIPT, error))
        path = os.path.join(args.assets, file_name)
        text = writer.finish()
        if args.check:
            problem = check(path, text, source)
            if problem:
                problems.append(problem)
            continue
        summary = ", ".join("%d %s" % (n, c) for c, n in sorted(writer.counts.items()))
        # A layout that would come out the same is left alone, its time included: the build
        # packs again only the stores whose layouts changed.
        if check(path, text, source) is None:
            print("%s: unchanged (%s)" % (os.path.normpath(path), summary))
            continue
        with open(path, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        print("%s: written (%s)" % (os.path.normpath(path), summary))
    if problems:
        sys.exit("\n\n".join(problems))


if __name__ == "__main__":
    main()
