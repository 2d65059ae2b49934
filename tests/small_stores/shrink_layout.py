#!/usr/bin/env python3
"""Writes a sheet's layout with every picture shrunk to an eighth of its width and height (at
least one pixel), for the stores the fast unit tests embed.

    shrink_layout.py LAYOUT OUT

The components, their names, pages, properties and the art each picture shares stay as they
are: a run on the small stores binds the same components and writes the same files, in the same
order, as a run on the program's stores, only each file is a few bytes of pixels. Packing the
five sheets so takes seconds, where their full-size pictures take minutes. What the catalogue's
pictures are (their sizes, their faces, the bytes a run leaves) is tested on the program's own
stores, by the catalogue tests. The output is written only when its text changes, so the store
is packed again only then.
"""

import re
import sys

PICTURE = re.compile(r"^(\s*Picture\d? = (?:bitmap|jpeg) )(\d+)x(\d+)\b")


def shrink(match):
    width, height = (max(1, (int(n) + 7) // 8) for n in (match.group(2), match.group(3)))
    return "%s%dx%d" % (match.group(1), width, height)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: shrink_layout.py LAYOUT OUT")
    with open(sys.argv[1], encoding="utf-8", newline="") as f:
        text = f.read()
    lines = text.split("\n")
    shrunk = [PICTURE.sub(shrink, line) for line in lines]
    if sum(a != b for a, b in zip(lines, shrunk)) == 0:
        sys.exit("%s: no picture to shrink" % sys.argv[1])
    made = "\n".join(shrunk)
    try:
        with open(sys.argv[2], encoding="utf-8", newline="") as f:
            if f.read() == made:
                return
    except OSError:
        pass
    with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
        out.write(made)


if __name__ == "__main__":
    main()
