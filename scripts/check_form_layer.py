#!/usr/bin/env python3
"""Holds the form layer to what it is: the product's own forms, reached through their global
form variables, and nothing more.

The run is written as the product's forms (forms/, the five sheets, the progress window, the
hidden path form, the menu and TVariaveis) so that it keeps the product's behaviour; new
behaviour goes to export/ and app/, which receive the run's context as values. This check fails
when the layer grows:

1. The classes derived from a form (`forms::TForm`, or `TSheet` for a sheet) are exactly the
   product's forms below.
2. The program's namespace-scope `extern` declarations are exactly their form variables, and
   each variable is defined once, empty (`= nullptr`), in the .cpp beside its header.

Prints each fault and exits 1 when there is one. Usage: check_form_layer.py [repository root]
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
# The program's own code: what the installer is built from.
FOLDERS = ["app", "base", "export", "forms", "platform", "run", "sheets", "store", "widgets"]

# Form class -> its global form variable (None: the sheets' base class, which has none).
FORMS = {
    "TFormProceda": "FormProceda",
    "TMenuPrincipal": "MenuPrincipal",
    "TVariaveis": "Variaveis",
    "TPictureShow": "PictureShow",
    "TSheet": None,
    "Ttbotoes": "tbotoes",
    "Ttbotoes1": "tbotoes1",
    "Ttbotoes2": "tbotoes2",
    "Ttbotoes3": "tbotoes3",
    "TtBotoes5": "tBotoes5",
}

FORM_CLASS = re.compile(r"^\s*class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:forms::)?(?:TForm|TSheet)\b", re.M)
EXTERN = re.compile(r"^extern\s+(?!\"C\")([\w:<>]+)\s*\*?\s*(\w+)\s*;", re.M)


def sources():
    for folder in FOLDERS:
        for where, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(where, name)
                    yield os.path.relpath(path, ROOT), open(path, encoding="utf-8").read()


def main():
    faults = []
    classes, externs = {}, {}
    texts = dict(sources())
    for path, text in texts.items():
        for name in FORM_CLASS.findall(text):
            classes[name] = path
        for type_name, variable in EXTERN.findall(text):
            externs[variable] = (type_name, path)
    for name, path in sorted(classes.items()):
        if name not in FORMS:
            faults.append(f"{path}: {name} is a new form; the form layer keeps the product's forms only")
    for name in sorted(set(FORMS) - set(classes)):
        faults.append(f"the form {name} is not found (renamed? change this check with it)")
    variables = {v: c for c, v in FORMS.items() if v}
    for variable, (type_name, path) in sorted(externs.items()):
        if variable not in variables:
            faults.append(f"{path}: the global {variable} is not a form variable; pass the run's "
                          "state down in values instead")
        elif type_name != variables[variable]:
            faults.append(f"{path}: {variable} is declared as a {type_name}, not a {variables[variable]}")
        else:
            definition = re.compile(r"^" + re.escape(type_name) + r"\s*\*\s*" + re.escape(variable) +
                                    r"\s*=\s*nullptr\s*;", re.M)
            beside = path[:-2] + ".cpp"
            if not definition.search(texts.get(beside, "")):
                faults.append(f"{beside}: does not define {variable} empty (= nullptr)")
    for variable in sorted(set(variables) - set(externs)):
        faults.append(f"the form variable {variable} is not declared (renamed? change this check with it)")
    for fault in faults:
        print(fault)
    print(f"{len(classes)} form classes and {len(externs)} globals checked; {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
