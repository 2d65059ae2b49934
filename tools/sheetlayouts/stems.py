"""The sheets' stem lists, read from the sheets' C++ sources, where they are kept.

Each list of stems a sheet's routines write (kCommon of sheets/vnbotoes2.cpp, kTabelas of
sheets/vnBotoes.cpp, ...) is written once, in the C++ source of its sheet, as

    constexpr auto kName = std::to_array<std::string_view>({"stem", "stem", ...});

The routines take their blocks from those lists when the program is compiled; the layouts
generated here take the sheets' components from the same lists, so a stem added to a list
reaches both the routines and the sheet's layout. Nothing else may stand between the braces
but the quoted stems, commas, white space and // comments: anything else is an error, so a list
this reader misunderstands can never pass for a shorter one.
"""

import os
import re

# The folder of the sheets' C++ sources; make_layouts.py --sheets points it elsewhere.
_folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sheets")
_sources = {}

_LIST = re.compile(
    r"constexpr\s+auto\s+(\w+)\s*=\s*std::to_array<std::string_view>\(\s*\{(.*?)\}\s*\)\s*;",
    re.S)
_STEM = re.compile(r'"([^"\\]*)"')


class StemListError(Exception):
    """A stem list that cannot be read; the message names the file and the list."""


def use_folder(folder):
    """Reads the stem lists from the C++ sources in `folder` from now on."""
    global _folder
    _folder = folder
    _sources.clear()


def _lists_of(source):
    if source not in _sources:
        path = os.path.join(_folder, source)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError as error:
            raise StemListError("cannot read the stem lists of %s: %s" % (path, error)) from error
        lists = {}
        for match in _LIST.finditer(text):
            body = re.sub(r"//[^\n]*", "", match.group(2))
            stems = _STEM.findall(body)
            rest = _STEM.sub("", body)
            if rest.replace(",", "").strip() or not stems:
                raise StemListError("%s: the stem list %s holds something besides quoted stems"
                                    % (os.path.normpath(path), match.group(1)))
            lists[match.group(1)] = stems
        _sources[source] = (os.path.normpath(path), lists)
    return _sources[source]


def stems(source, name):
    """The stems of the list `name` in the sheet source `source` (a file of sheets/)."""
    path, lists = _lists_of(source)
    if name not in lists:
        raise StemListError(
            "%s has no stem list %s, written as constexpr auto %s = "
            "std::to_array<std::string_view>({...});" % (path, name, name))
    return list(lists[name])


def through(stems_, first, last=None):
    """The stems of a list from `first` through `last`, or through its end without `last`, as
    the routines' Through and From take them."""
    last = stems_[-1] if last is None and stems_ else last
    if first not in stems_ or last not in stems_ or stems_.index(last) < stems_.index(first):
        raise StemListError("no run of stems from %s through %s in %s" % (first, last, stems_))
    return stems_[stems_.index(first):stems_.index(last) + 1]
