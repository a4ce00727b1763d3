#!/usr/bin/env python3
"""Times whole runs of karven_run with each restriction module on.

    restriction_bench.py PATH-TO-karven_run [FORMULA ...]

For each formula (default C10H22 and C12H26) the runner writes the default
input record; this script switches one restriction on in it, at bounds every
structure meets (the module's overhead) and at a tight bound (its pruning),
runs each input five times and prints the best time, the structures, the
ratio to the unrestricted run and the bonds the core placed (the pruning,
independent of timer resolution). Release builds only give meaningful times.
"""
import os
import re
import subprocess
import sys
import tempfile

TYPE_C = "C no NO 4"


def bond_section(lo, hi, mult, kind):
    return ("WITH_BOND_ANZ YES\nBONDTEST_ABST 1\nBONDTEST_FAKTOR 1.0\n"
            f"BOND_SETS_X 1\n 1\n {TYPE_C}\nBOND_SETS_Y 1\n 1\n {TYPE_C}\n"
            f" {lo} {hi} {mult} {kind}\n")


def subformel_section(lo, hi):
    return f"WITH_SUBFORMEL_NAMES YES\nSUBFORMEL_NAMES 1\n 2 C 1 H 3 {lo} {hi}\n"


def sprune_section(lo, hi):
    return f"WITH_SPRUNE_NAMES YES\nSPRUNE_NAMES 1\n C {lo} {hi} 1\n"


def hybrid_section(hyd, lo, hi):
    return f"WITH_HYBRID YES\nHYBRID 1\n C 4 1 1 1 1 {hyd} {lo} {hi}\n"


CONFIGS = [
    ("off", None, None),
    ("bond counts, vacuous (any C-C sum 0..1000, tested every bond)", "WITH_BOND_ANZ", bond_section(0, 1000, 0, "0")),
    ("bond counts, tight (at most 8 single C-C)", "WITH_BOND_ANZ", bond_section(0, 8, 1, "0")),
    ("sub-formula, vacuous (methyls 0..1000)", "WITH_SUBFORMEL_NAMES", subformel_section(0, 1000)),
    ("sub-formula, tight (exactly 2 methyls)", "WITH_SUBFORMEL_NAMES", subformel_section(2, 2)),
    ("signal count, vacuous (C 1..100 signals)", "WITH_SPRUNE_NAMES", sprune_section(1, 100)),
    ("signal count, tight (at most 3 C signals)", "WITH_SPRUNE_NAMES", sprune_section(0, 3)),
    ("hybridisation, vacuous (CH3 sp3 0..100)", "WITH_HYBRID", hybrid_section(3, 0, 100)),
    ("hybridisation, tight (exactly 2 CH3)", "WITH_HYBRID", hybrid_section(3, 2, 2)),
]


def run(runner, path, work):
    best = None
    count = None
    placed = None
    for _ in range(5):
        out = subprocess.run([runner, "-q", "-v", "-C", work, path], capture_output=True, text=True,
                             check=True).stdout
        seconds = float(re.search(r"^seconds: ([0-9.]+)$", out, re.M).group(1))
        count = int(re.search(r"^structures: (\d+)$", out, re.M).group(1))
        placed = int(re.search(r"^placed bonds: (\d+)$", out, re.M).group(1))
        best = seconds if best is None else min(best, seconds)
    return best, count, placed


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    runner = os.path.abspath(sys.argv[1])
    formulas = sys.argv[2:] or ["C10H22", "C12H26"]
    with tempfile.TemporaryDirectory() as work:
        for formula in formulas:
            base = os.path.join(work, "base.inp")
            subprocess.run([runner, "-w", base, formula], check=True, capture_output=True)
            text = open(base).read()
            plain = None
            print(f"{formula}:")
            for name, switch, section in CONFIGS:
                path = os.path.join(work, "run.inp")
                body = text if switch is None else re.sub(rf"^{switch}\s+NO\s*$", section.rstrip("\n"), text,
                                                          count=1, flags=re.M)
                open(path, "w").write(body)
                seconds, count, placed = run(runner, path, work)
                if plain is None:
                    plain = seconds
                ratio = seconds / plain if plain > 0 else float("nan")
                print(f"  {name:62s} {count:7d} structures  {seconds:8.3f} s  x{ratio:6.2f}"
                      f"  {placed:10d} bonds placed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
