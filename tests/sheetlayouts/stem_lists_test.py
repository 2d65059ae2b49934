#!/usr/bin/env python3
"""The stem lists are kept once, in the sheets' C++ sources, and the committed layouts are made
from them: make_layouts.py --check fails, naming the layout, the sheet's source and the command
to run, when a list changed and the layouts were not written again, or when a list cannot be
read. Works on copies of sheets/ and assets/ in a temporary folder.

Usage: stem_lists_test.py REPOSITORY
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.getcwd()
SCRIPT = os.path.join(REPO, "tools", "sheetlayouts", "make_layouts.py")


class StemLists(unittest.TestCase):
    def setUp(self):
        self.fresh_copy()

    def fresh_copy(self):
        """Copies of sheets/ and assets/ in a new temporary folder, removed after the test."""
        tmp = tempfile.mkdtemp(prefix="stem-lists-")
        self.addCleanup(shutil.rmtree, tmp)
        self.sheets = os.path.join(tmp, "sheets")
        self.assets = os.path.join(tmp, "assets")
        shutil.copytree(os.path.join(REPO, "sheets"), self.sheets)
        shutil.copytree(os.path.join(REPO, "assets"), self.assets)

    def edit(self, source, old, new):
        path = os.path.join(self.sheets, source)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertEqual(text.count(old), 1, old)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new))

    def run_script(self, *args):
        result = subprocess.run([sys.executable, SCRIPT, *args, "--sheets", self.sheets,
                                 self.assets], capture_output=True, text=True, timeout=300)
        return result.returncode, result.stderr

    def test_the_committed_layouts_are_what_the_lists_make(self):
        self.assertEqual(self.run_script("--check"), (0, ""))

    def test_a_stem_changed_in_a_list_alone_fails_the_check_saying_what_to_do(self):
        cases = [
            # A stem added at the end of the small buttons every colour writes.
            ("vnbotoes2.cpp", '"peqconverterstandby", "peqemail"})',
             '"peqconverterstandby", "peqemail", "peqnovo"})', "tbotoes2.layout"),
            # A stem taken out of the login buttons.
            ("vnBotoes.cpp", '"senhasaida",', "", "tbotoes.layout"),
            # Two stems of the preview toolbar swapped.
            ("vnbotoes3.cpp", '"previewtxt",', '"previewtxtx",', "tbotoes3.layout"),
        ]
        for source, old, new, layout in cases:
            with self.subTest(source=source, new=new):
                self.fresh_copy()
                self.edit(source, old, new)
                code, message = self.run_script("--check")
                self.assertEqual(code, 1)
                self.assertIn(os.path.join(self.assets, layout) + " is not what", message)
                self.assertIn("edit a list there", message)
                self.assertIn("sheets/" + source, message)
                self.assertIn("python3 tools/sheetlayouts/make_layouts.py", message)

    def test_writing_the_layouts_again_takes_the_new_stem_for_every_colour_that_has_the_list(self):
        self.edit("vnbotoes2.cpp", '"peqconverterstandby", "peqemail"})',
                  '"peqconverterstandby", "peqemail", "peqnovo"})')
        # Every layout an hour old: the build packs a store again when its layout is newer.
        layouts = sorted(f for f in os.listdir(self.assets) if f.endswith(".layout"))
        old = os.stat(os.path.join(self.assets, layouts[0])).st_mtime_ns - 3600 * 10**9
        for name in layouts:
            os.utime(os.path.join(self.assets, name), ns=(old, old))
        code, message = self.run_script()
        self.assertEqual(code, 0, message)
        self.assertEqual(self.run_script("--check"), (0, ""))
        # Only the layout that changed is written; the others keep their time, so their stores
        # are not packed again.
        written = [name for name in layouts
                   if os.stat(os.path.join(self.assets, name)).st_mtime_ns != old]
        self.assertEqual(written, ["tbotoes2.layout"])
        with open(os.path.join(self.assets, "tbotoes2.layout"), encoding="utf-8") as f:
            added = re.findall(r"object (peqnovo\w+): TImageTri", f.read(), re.I)
        self.assertEqual(sorted(name.lower()[len("peqnovo"):] for name in added),
                         sorted(["laranja", "musgo", "vermelho", "ouro", "amarelo", "cinza",
                                 "bege", "roxo", "azul", "aqua"]))

    def test_a_list_that_cannot_be_read_is_named(self):
        cases = [
            ("vnbotoes2.cpp", '"peqemail"})', 'peqemail})',
             "vnbotoes2.cpp: the stem list kCommon holds something besides quoted stems"),
            ("vnbotoes5.cpp", "constexpr auto kNfe =", "constexpr auto kNotaFiscal =",
             "vnbotoes5.cpp has no stem list kNfe"),
        ]
        for source, old, new, expected in cases:
            with self.subTest(source=source, new=new):
                self.fresh_copy()
                self.edit(source, old, new)
                for args in [("--check",), ()]:
                    code, message = self.run_script(*args)
                    self.assertEqual(code, 1)
                    self.assertIn(expected, message)
                with open(os.path.join(REPO, "assets", "tbotoes2.layout"), "rb") as a, \
                        open(os.path.join(self.assets, "tbotoes2.layout"), "rb") as b:
                    self.assertEqual(a.read(), b.read(), "a failed run writes nothing")


if __name__ == "__main__":
    unittest.main()
