#!/usr/bin/env python3
"""Reads the "karven.out" of whole runs with RDKit, an SD reader of its own.

    rdkit_karven_out.py PATH-TO-karven_run [FORMULA ...]

For each formula (by default those of FORMULAS) the runner writes every accepted structure; the file must
hold exactly as many records as the run counted, every record must have the
requested formula, and no two records may be the same constitution: their
canonical SMILES, Kekule bonds kept as written, are pairwise distinct. (Not
standard InChI: it merges tautomers, which are distinct constitutions here.)

Exit 0 when all hold, 1 otherwise, 77 (skipped) without RDKit.
"""
import os
import re
import subprocess
import sys
import tempfile

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem import rdMolDescriptors
except ImportError:
    print("RDKit not installed: skipped")
    sys.exit(77)

FORMULAS = ["C6H6", "C6H6O", "C8H10"]


def check(runner, formula, work):
    run = subprocess.run([runner, "-q", "-s", "100000000", "-C", work, formula],
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        return [f"{formula}: runner exit {run.returncode}: {run.stderr.strip()}"]
    accepted = int(re.search(r"^structures: (\d+)$", run.stdout, re.M).group(1))
    supplier = Chem.SDMolSupplier(os.path.join(work, "karven.out"), sanitize=False, removeHs=False)
    problems = []
    smiles = set()
    records = 0
    for index, mol in enumerate(supplier, start=1):
        records += 1
        if mol is None:
            problems.append(f"{formula}: record {index} unreadable")
            continue
        mol.UpdatePropertyCache(strict=False)
        found = rdMolDescriptors.CalcMolFormula(mol)
        if found != formula:
            problems.append(f"{formula}: record {index} has formula {found}")
        # Constitution only: stereo would be read from the drawing's coordinates.
        smiles.add(Chem.MolToSmiles(mol, kekuleSmiles=True, isomericSmiles=False))
    if records != accepted:
        problems.append(f"{formula}: {records} records for {accepted} accepted structures")
    if len(smiles) != records:
        problems.append(f"{formula}: {records - len(smiles)} records repeat a constitution")
    print(f"{formula}: {accepted} accepted, {records} records, {len(smiles)} distinct")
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
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
