#!/usr/bin/env python3
"""Checks the documents' links against each other.

Every relative link `[text](path)` or `[text](path#anchor)` in the repository's Markdown files
leads to a file that exists, and an anchor to a heading of that file (headings turned into
anchors as GitHub does: lower case, punctuation dropped, spaces as hyphens). That the
administrator's guide names every option of the program's option table, and nothing else, is
checked by the unit test Options.TheAdministratorsGuideNamesTheOptionsOfTheTable, which reads the
table itself.

Prints each fault and exits 1 when there is one. Usage: check_docs.py [repository root]
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
SKIP = {".git", "build", "node_modules"}
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")


def markdown_files():
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in SKIP and not d.startswith("build")]
        for name in files:
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def without_code(text):
    # Links are not looked for inside fenced blocks or inline code.
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    return re.sub(r"`[^`\n]*`", "", text)


def anchors(path):
    found = set()
    seen = {}
    fenced = False
    for line in open(path, encoding="utf-8"):
        if line.startswith("```"):
            fenced = not fenced
        if fenced:
            continue
        m = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not m:
            continue
        slug = m.group(1).strip().lower()
        slug = re.sub(r"[^\w\- ]", "", slug).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        found.add(slug if n == 0 else f"{slug}-{n}")
    return found


def check_links(faults):
    count = 0
    for md in markdown_files():
        text = without_code(open(md, encoding="utf-8").read())
        for target in LINK.findall(text):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # a scheme: not a file of ours
            count += 1
            path, _, anchor = target.partition("#")
            where = os.path.normpath(os.path.join(os.path.dirname(md), path)) if path else md
            rel = os.path.relpath(md, ROOT)
            if not os.path.exists(where):
                faults.append(f"{rel}: link to {target}: {os.path.relpath(where, ROOT)} does not exist")
                continue
            if anchor:
                if not where.endswith(".md"):
                    faults.append(f"{rel}: link to {target}: an anchor into a file that is not Markdown")
                elif anchor not in anchors(where):
                    faults.append(f"{rel}: link to {target}: no heading gives #{anchor}")
    return count


def main():
    faults = []
    links = check_links(faults)
    for fault in faults:
        print(fault)
    print(f"{links} links checked; {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
