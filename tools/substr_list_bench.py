#!/usr/bin/env python3
"""Times generator runs with a substructure list against the unrestricted runs.

    substr_list_bench.py PATH-TO-karven_run

Cases: C10H14 with a required benzene ring and C8H16O2 with a forbidden
carboxylic acid group. For each, the unrestricted run (same generation
method) and the restricted run: structures, seconds, structures per second
and placed bonds (partial structures visited); a required substructure must
visit fewer partial structures than generating everything and filtering.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "kernel", "generator"))
from rdkit_substr_list import BENZENE, CARBOXYL, REQ, NONE, list_section  # noqa: E402

CASES = [("C10H14", [([(BENZENE, REQ)], 1, 1)], 2), ("C8H16O2", [([(CARBOXYL, NONE)], 1, 1)], 1)]


def run(runner, work, job, method):
    out = subprocess.run([runner, "-q", "-v", "-m", str(method), "-C", work, job], capture_output=True, text=True,
                         check=True).stdout
    get = lambda k: float(re.search(rf"^{k}: ([\d.]+)$", out, re.M).group(1))  # noqa: E731
    return int(get("structures")), get("seconds"), int(get("placed bonds"))


def main():
    runner = os.path.abspath(sys.argv[1])
    print(f"{'formula':10} {'run':12} {'structures':>10} {'seconds':>8} {'struct/s':>10} {'placed bonds':>13}")
    for n, (formula, groups, method) in enumerate(CASES, start=1):
        with tempfile.TemporaryDirectory() as work:
            rows = [("unrestricted", run(runner, work, formula, method))]
            inp = os.path.join(work, "job.inp")
            subprocess.run([runner, "-w", inp, formula], check=True, capture_output=True)
            text = open(inp).read()
            with open(inp, "w") as f:
                f.write(text[:text.index("WITH_SUBSTR_LIST")] + list_section(work, groups, n))
            rows.append(("restricted", run(runner, work, inp, method)))
            for name, (s, sec, placed) in rows:
                print(f"{formula:10} {name:12} {s:>10} {sec:>8.3f} {s / max(sec, 1e-9):>10.0f} {placed:>13}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
