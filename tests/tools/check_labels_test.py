#!/usr/bin/env python3
"""Every CTest test of a build tree carries exactly one of the suite's labels.

    check_labels_test.py PATH-TO-ctest BUILD-DIR

`make test-quick` and `ctest -L` pick tests by label: a test without one would
run in no selection but the whole suite. Exit 0 when all carry one, 1 otherwise.
"""
import json
import subprocess
import sys

LABELS = {"unit", "oracle", "e2e", "fuzz-corpus"}


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    listing = subprocess.run([sys.argv[1], "--show-only=json-v1"], cwd=sys.argv[2], capture_output=True, text=True,
                             check=True)
    problems = []
    tests = json.loads(listing.stdout)["tests"]
    for test in tests:
        labels = set()
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels.update(prop["value"])
        if len(labels & LABELS) != 1 or labels - LABELS:
            problems.append(f"{test['name']}: labels {sorted(labels)}")
    for p in problems[:50]:
        print(p)
    print(f"{len(tests)} tests, {len(problems)} without exactly one of {sorted(LABELS)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
