#!/usr/bin/env python3
"""RDKit reads the generator dialog's SD export: every record, with the formula the workbench gives it.

usage: sd_export_rdkit_test.py KARVEN_SD_EXPORT
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from rdkit import Chem, RDLogger
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

COUNT = 2500
FORMULA = "C7H12O"


def counts(text):
    out = {}
    for symbol, number in re.findall(r"([A-Z][a-z]?)(\d*)", text):
        out[symbol] = out.get(symbol, 0) + (int(number) if number else 1)
    return out


def main():
    RDLogger.DisableLog("rdApp.*")
    with tempfile.TemporaryDirectory() as tmp:
        sd = Path(tmp) / "export.sdf"
        ours = Path(tmp) / "formulas.txt"
        done = subprocess.run([sys.argv[1], tmp, FORMULA, str(COUNT), str(sd), str(ours)],
                              capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            print("export failed:", done.stdout, done.stderr)
            return 1
        if done.stdout.split() != [str(COUNT), "0"]:
            print("written and skipped:", done.stdout)
            return 1
        formulas = ours.read_text().split()
        text = sd.read_text()
        if text.count("$$$$\n") != COUNT or text.count("M  END\n") != COUNT:
            print("records:", text.count("$$$$\n"), "M  END lines:", text.count("M  END\n"))
            return 1
        supplier = Chem.SDMolSupplier(str(sd), sanitize=True, removeHs=False)
        mols = list(supplier)
        failures = 0
        if len(mols) != COUNT or len(formulas) != COUNT:
            print("RDKit read", len(mols), "records; formulas", len(formulas))
            return 1
        smiles = set()
        for i, (mol, ours_formula) in enumerate(zip(mols, formulas)):
            if mol is None:
                print("record", i + 1, "unreadable")
                failures += 1
                continue
            theirs = CalcMolFormula(mol)
            if counts(theirs) != counts(ours_formula) or counts(theirs) != counts(FORMULA):
                print("record", i + 1, "RDKit", theirs, "ours", ours_formula)
                failures += 1
            smiles.add(Chem.MolToSmiles(mol))
        # Every record is another constitution.
        if len(smiles) != COUNT:
            print("distinct structures:", len(smiles))
            failures += 1
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
