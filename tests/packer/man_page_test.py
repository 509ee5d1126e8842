#!/usr/bin/env python3
"""ombrix-pack.1 as a reader gets it: groff formats it without a warning,
man shows it, and it says what --help says, every option with its text,
since both come from the one option table.

    man_page_test.py --page ombrix-pack.1 --packer ombrix-pack --groff groff --man man
"""
import argparse
import os
import re
import subprocess
import sys


def plain(text):
    """Rendered text with the typographic characters groff may choose
    turned back into ASCII, and white space collapsed."""
    for fancy, ascii_form in (("\u2212", "-"), ("\u2010", "-"), ("\u2019", "'"), ("\u2018", "'"), ("\u201c", '"'),
                              ("\u201d", '"')):
        text = text.replace(fancy, ascii_form)
    return " ".join(text.split())


def help_rows(usage):
    """(form, text) of every option --help lists: a form at two spaces, its
    text after it and on the lines indented below."""
    rows = []
    for line in usage.splitlines():
        start = re.match(r"^  (-\S.*?)(?: {2,}(.*))?$", line)
        if start:
            rows.append([start.group(1), start.group(2) or ""])
        elif rows and re.match(r"^ {3,}\S", line) and not line.startswith("  -"):
            rows[-1][1] += " " + line.strip()
        elif not line.strip():
            rows.append(None)
    return [(form, " ".join(text.split())) for form, text in filter(None, rows)]


def main():
    parser = argparse.ArgumentParser()
    for name in ("page", "packer", "groff", "man"):
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    failures = []

    warnings = subprocess.run([a.groff, "-man", "-Tutf8", "-ww", "-z", a.page], capture_output=True, text=True)
    if warnings.returncode != 0 or warnings.stderr:
        failures.append("groff warns: %s" % warnings.stderr)

    env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
    shown = subprocess.run([a.man, "-l", a.page], capture_output=True, text=True, env=env)
    if shown.returncode != 0 or not shown.stdout:
        failures.append("man -l: exit %d, %s" % (shown.returncode, shown.stderr))
    page = plain(shown.stdout)
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXECUTABLE OPTIONS", "NOTES"):
        if heading not in shown.stdout:
            failures.append("no section " + heading)

    usage = subprocess.run([a.packer, "--help"], capture_output=True, text=True).stdout
    rows = help_rows(usage)
    if len(rows) < 15:
        failures.append("--help lists only %d options: %r" % (len(rows), rows))
    for form, text in rows:
        if plain(form) not in page:
            failures.append("the page lacks the option " + form)
        if plain(text) not in page:
            failures.append("the page lacks the text of %s: %r" % (form, text))
    version = subprocess.run([a.packer, "--version"], capture_output=True, text=True).stdout.split()[-1]
    if "ombrix-onefile " + version not in page:
        failures.append("the page does not name version " + version)

    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("man page: passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
