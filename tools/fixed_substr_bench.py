#!/usr/bin/env python3
"""Times required substructures fixed first against the same runs that only test them.

    fixed_substr_bench.py PATH-TO-karven_run [REPEATS]

Cases: C12H18 with a required benzene ring and C10H20O with a required
carbonyl group. Each runs with the substructure list under orderly
generation (-m 1: the substructure is searched in the growing structures
and tested on the finished ones) and under canonical labelling (-m 2: it is
laid down first as a fixed block). Prints structures, seconds (the best of
REPEATS runs, default 3), structures per second and the speed-up of fixing;
the two runs must give the same number of structures. Exit 1 when they do
not, or when fixing is not the faster.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "kernel", "generator"))
from rdkit_substr_list import BENZENE, CARBONYL, REQ, list_section  # noqa: E402

CASES = [("C12H18", [([(BENZENE, REQ)], 1, 1)]), ("C10H20O", [([(CARBONYL, REQ)], 1, 1)])]


def run(runner, work, job, method):
    out = subprocess.run([runner, "-q", "-v", "-m", str(method), "-C", work, job], capture_output=True, text=True,
                         check=True).stdout
    get = lambda k: float(re.search(rf"^{k}: ([\d.]+)$", out, re.M).group(1))  # noqa: E731
    return int(get("structures")), get("seconds"), int(get("fixed placements"))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    runner = os.path.abspath(sys.argv[1])
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    failed = False
    print(f"{'formula':8} {'run':22} {'structures':>10} {'seconds':>8} {'struct/s':>10} {'placements':>10} "
          f"{'speed-up':>8}")
    for n, (formula, groups) in enumerate(CASES, start=1):
        with tempfile.TemporaryDirectory() as work:
            inp = os.path.join(work, "job.inp")
            subprocess.run([runner, "-w", inp, formula], check=True, capture_output=True)
            text = open(inp).read()
            with open(inp, "w") as f:
                f.write(text[:text.index("WITH_SUBSTR_LIST")] + list_section(work, groups, n))
            rows = []
            for name, method in (("tested (orderly)", 1), ("fixed (canonical)", 2)):
                results = [run(runner, work, inp, method) for _ in range(repeats)]
                best = min(r[1] for r in results)
                rows.append((name, results[0][0], best, results[0][2]))
            base = rows[0][2]
            for name, s, sec, placed in rows:
                print(f"{formula:8} {name:22} {s:>10} {sec:>8.3f} {s / max(sec, 1e-9):>10.0f} {placed:>10} "
                      f"{base / max(sec, 1e-9):>7.2f}x")
            if rows[0][1] != rows[1][1]:
                print(f"{formula}: {rows[0][1]} structures tested, {rows[1][1]} fixed")
                failed = True
            if rows[1][3] < 1 or rows[1][2] >= rows[0][2]:
                print(f"{formula}: fixing placed {rows[1][3]} blocks and was not the faster")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
