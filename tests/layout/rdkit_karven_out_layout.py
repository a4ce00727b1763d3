#!/usr/bin/env python3
"""The drawings in "karven.out" of whole runs, read back by RDKit.

    rdkit_karven_out_layout.py PATH-TO-karven_run [FORMULA ...]

For each formula (by default those of FORMULAS) the runner writes up to 5000 structures (SAVE_MAX 5000,
COMP_MAX 5000). RDKit must read every record; over the heavy atoms of each
record no two atoms may lie closer than 0.3 of the record's median bond
length, and for each formula at least 95 % of the bonds between heavy atoms
over all its records must be within [0.8, 1.25] of their record's median.
The drawings are 2D: RDKit must read no record as 3D, and every z is 0.

Exit 0 when all hold, 1 otherwise, 77 (skipped) without RDKit.
"""
import math
import os
import statistics
import subprocess
import sys
import tempfile

try:
    from rdkit import Chem, RDLogger
except ImportError:
    print("RDKit not installed: skipped")
    sys.exit(77)

FORMULAS = ["C10H14O", "C8H10N2", "C12H20"]
LIMIT = "5000"


def check(runner, formula, work):
    run = subprocess.run([runner, "-q", "-s", LIMIT, "-c", LIMIT, "-C", work, formula],
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        return [f"{formula}: runner exit {run.returncode}: {run.stderr.strip()}"]
    supplier = Chem.SDMolSupplier(os.path.join(work, "karven.out"), sanitize=False, removeHs=False)
    problems = []
    bonds = even = records = 0
    for index, mol in enumerate(supplier, start=1):
        records += 1
        if mol is None:
            problems.append(f"{formula}: record {index} unreadable")
            continue
        conf = mol.GetConformer()
        z = [conf.GetAtomPosition(i).z for i in range(mol.GetNumAtoms())]
        if conf.Is3D() or any(v != 0.0 for v in z):
            problems.append(f"{formula}: record {index} read as 3D (z from {min(z):.1f} to {max(z):.1f})")
            continue
        heavy = [a.GetIdx() for a in mol.GetAtoms() if a.GetAtomicNum() > 1]
        pos = {i: (conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y) for i in heavy}
        lengths = [math.dist(pos[b.GetBeginAtomIdx()], pos[b.GetEndAtomIdx()]) for b in mol.GetBonds()
                   if b.GetBeginAtomIdx() in pos and b.GetEndAtomIdx() in pos]
        if not lengths:
            continue
        median = statistics.median(lengths)
        if median <= 0:
            problems.append(f"{formula}: record {index} has its atoms on one point")
            continue
        closest = min(math.dist(pos[a], pos[b]) for ai, a in enumerate(heavy) for b in heavy[ai + 1:])
        if closest < 0.3 * median:
            problems.append(f"{formula}: record {index}: two atoms {closest / median:.2f} bond lengths apart")
        bonds += len(lengths)
        even += sum(0.8 <= v / median <= 1.25 for v in lengths)
    if records == 0:
        problems.append(f"{formula}: no records")
    share = 100.0 * even / bonds if bonds else 0.0
    print(f"{formula}: {records} records, {even} of {bonds} bonds ({share:.1f} %) within [0.8, 1.25] of the median")
    if even < 0.95 * bonds:
        problems.append(f"{formula}: only {even} of {bonds} bonds within [0.8, 1.25] of the median")
    return problems


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    RDLogger.DisableLog("rdApp.*")
    problems = []
    for formula in sys.argv[2:] or FORMULAS:
        with tempfile.TemporaryDirectory() as work:
            problems += check(os.path.abspath(sys.argv[1]), formula, work)
    for p in problems[:20]:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
