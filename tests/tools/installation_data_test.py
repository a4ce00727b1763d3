#!/usr/bin/python3
"""The data tool's installation subcommand remakes the checkout's installation data byte for byte, twice in a
row into fresh folders, and with --cc-by-only a spectra file and notice of the CC BY records alone.

Usage: installation_data_test.py CHECKOUT SHARED_DATA
"""
import filecmp
import os
import subprocess
import sys
import tempfile

# The files the subcommand writes, under data/ and under tests/handover/data/.
DATA = ["tra/default.tra", "rxn", "sub/permbad", "sub/fragments"]
TESTS = ["installation_structures.sdf", "installation_matches.txt"]
MARK = "Installation data of KARVEN-MS"


def run(checkout, shared, out, tests, *extra):
    subprocess.run(["/usr/bin/python3", os.path.join(checkout, "tools", "default-data", "build.py"), "installation",
                    "--shared", shared, "--out", out, "--tests", tests, *extra], check=True)


def same_tree(a, b, label, failures):
    if os.path.isdir(a) or os.path.isdir(b):
        names_a = sorted(os.listdir(a)) if os.path.isdir(a) else []
        names_b = sorted(os.listdir(b)) if os.path.isdir(b) else []
        if names_a != names_b:
            failures.append("%s: files differ: %s / %s" % (label, names_a, names_b))
            return
        for n in names_a:
            same_tree(os.path.join(a, n), os.path.join(b, n), label + "/" + n, failures)
    elif not (os.path.isfile(a) and os.path.isfile(b) and filecmp.cmp(a, b, shallow=False)):
        failures.append("%s: not the same bytes" % label)


def section(path):
    text = open(path, encoding="utf-8").read()
    return text[text.index(MARK):]


def records(path):
    return sum(1 for line in open(path, encoding="ascii") if line.startswith("/IDENT"))


def main():
    checkout, shared = sys.argv[1:3]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for round_ in ("1", "2"):
            out, tests = os.path.join(tmp, "data" + round_), os.path.join(tmp, "tests" + round_)
            run(checkout, shared, out, tests)
            for name in DATA:
                same_tree(os.path.join(checkout, "data", name), os.path.join(out, name), "round %s %s" % (round_, name),
                          failures)
            for name in TESTS:
                same_tree(os.path.join(checkout, "tests", "handover", "data", name), os.path.join(tests, name),
                          "round %s %s" % (round_, name), failures)
            # A fresh folder has no classification notice: the section stands alone and equals the checkout's.
            if open(os.path.join(out, "NOTICE"), encoding="utf-8").read() != section(
                    os.path.join(checkout, "data", "NOTICE")):
                failures.append("round %s NOTICE: not the checkout's section" % round_)

        # A notice that already holds a classification part keeps it, and a second run changes nothing.
        keep = os.path.join(tmp, "keep")
        os.makedirs(keep)
        with open(os.path.join(keep, "NOTICE"), "w", encoding="utf-8") as f:
            f.write("Default classification data\n\nrecords ...\n")
        run(checkout, shared, keep, os.path.join(tmp, "tests-keep"))
        first = open(os.path.join(keep, "NOTICE"), encoding="utf-8").read()
        run(checkout, shared, keep, os.path.join(tmp, "tests-keep"))
        if open(os.path.join(keep, "NOTICE"), encoding="utf-8").read() != first:
            failures.append("NOTICE changes on a second run")
        if not first.startswith("Default classification data\n\nrecords ...\n\n" + MARK):
            failures.append("NOTICE does not keep the classification part: %r" % first[:80])

        by = os.path.join(tmp, "cc-by")
        by_tests = os.path.join(tmp, "cc-by-tests")
        run(checkout, shared, by, by_tests, "--cc-by-only")
        count = records(os.path.join(by, "tra", "default.tra"))
        notice = section(os.path.join(by, "NOTICE"))
        if not 0 < count < records(os.path.join(checkout, "data", "tra", "default.tra")):
            failures.append("--cc-by-only: %d records" % count)
        if "\tCC BY-SA\t" in notice or notice.count("\tCC BY\t") != count:
            failures.append("--cc-by-only: the notice lists other records")
        if os.path.exists(by_tests):
            failures.append("--cc-by-only wrote the tests' files")
        again = os.path.join(tmp, "cc-by-2")
        run(checkout, shared, again, os.path.join(tmp, "cc-by-tests-2"), "--cc-by-only")
        same_tree(by, again, "--cc-by-only twice", failures)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
