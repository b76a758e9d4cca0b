#!/usr/bin/env python3
"""Checks that the message catalogs hold every text the configuration window can show.

1. Every string literal of the window's sources (platform/ and quillon/) that holds Chinese
   text is marked for the catalog, N_("...") where it is defined or Translate("...") where it
   is shown, unless it is the name of a font face. A text nobody marked would stay Chinese in
   every language.
2. xgettext collects the marked texts, and for each language po/LINGUAS lists, msgcmp finds a
   translation of each in po/LANGUAGE.po (none missing, none left empty or fuzzy) and msgfmt
   --check finds the file sound.

Usage: check-catalog.py SOURCE_ROOT [--template FILE.pot]; prints one line per fault and exits 1
when there is one. With --template it also keeps the collected texts in FILE.pot, the template
a translator starts a new language from (po/README.md).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

FOLDERS = ("platform", "quillon")
SKIPPED = ("platform/gdi/demo",)  # programs of their own, not the window's
SUFFIXES = (".h", ".cpp")
KEYWORDS = ("N_", "Translate")
# The Chinese names of the font faces the programs ask for: names, not texts.
FACE_NAMES = {"宋体", "新宋体", "楷体", "楷体_GB2312", "隶书"}

CHINESE = re.compile("[\u3000-\u303f\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]")
# A string literal, a character literal, or a comment; comments and characters are skipped.
TOKEN = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.DOTALL)
MARKED = re.compile(r"\b(?:%s)\s*\(\s*$" % "|".join(KEYWORDS))


def sources(root):
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            rel = os.path.relpath(dirpath, root)
            if any(rel == s or rel.startswith(s + "/") for s in SKIPPED):
                continue
            for name in sorted(filenames):
                if name.endswith(SUFFIXES):
                    yield os.path.join(rel, name)


def unmarked(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        text = f.read()
    for match in TOKEN.finditer(text):
        literal = match.group(0)
        if not literal.startswith('"') or not CHINESE.search(literal):
            continue
        if literal[1:-1] in FACE_NAMES:
            continue
        if MARKED.search(text[max(0, match.start() - 40) : match.start()]):
            continue
        line = text.count("\n", 0, match.start()) + 1
        yield "%s:%d: Chinese text not marked for the catalog: %s" % (path, line, literal)


def languages(root):
    with open(os.path.join(root, "po", "LINGUAS"), encoding="utf-8") as f:
        return [w for line in f if not line.startswith("#") for w in line.split()]


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    return done.returncode, (done.stdout + done.stderr).strip()


def main():
    args = sys.argv[1:]
    keep = None
    if "--template" in args:
        at = args.index("--template")
        if at + 1 >= len(args):
            sys.exit("check-catalog: --template needs a file")
        keep = args[at + 1]
        del args[at : at + 2]
    root = args[0] if args else "."
    files = list(sources(root))
    faults = [fault for path in files for fault in unmarked(root, path)]
    with tempfile.TemporaryDirectory() as work:
        template = os.path.join(work, "quillon.pot")
        command = ["xgettext", "--language=C++", "--from-code=UTF-8", "--sort-by-file", "--package-name=quillon",
                   "-o", template]
        command += ["--keyword=%s" % k for k in KEYWORDS] + [os.path.join(root, p) for p in files]
        status, output = run(command)
        if status != 0:
            faults.append("xgettext failed: " + output)
        else:
            if keep:
                shutil.copyfile(template, keep)
            for language in languages(root):
                po = os.path.join(root, "po", language + ".po")
                status, output = run(["msgcmp", po, template])
                if status != 0:
                    faults.append("po/%s.po lacks translations:\n%s" % (language, output))
                status, output = run(["msgfmt", "--check", "-o", os.devnull, po])
                if status != 0:
                    faults.append("po/%s.po: msgfmt --check:\n%s" % (language, output))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
