#!/usr/bin/env python3
"""RDKit reads the viewer's SD and PDB files of the 20 conformers of the measures fixture with the atoms,
bonds and coordinates of the fixture (4 decimals in SD, 3 in PDB). Exits 77 without RDKit.

usage: writers_rdkit_test.py KARVEN_VIEWER_WRITE_COORDINATES FIXTURE.sdf
"""
import subprocess
import sys
import tempfile
from pathlib import Path

try:
    from rdkit import Chem, RDLogger
except ImportError:
    print("RDKit is not installed")
    sys.exit(77)


def atoms_of(mol):
    conf = mol.GetConformer()
    return [(a.GetSymbol().upper(), tuple(conf.GetAtomPosition(a.GetIdx()))) for a in mol.GetAtoms()]


def bonds_of(mol, index):
    """Bonds as pairs of fixture atom indices, through the map `index` from the file's atoms."""
    return {frozenset((index[b.GetBeginAtomIdx()], index[b.GetEndAtomIdx()])): b.GetBondTypeAsDouble()
            for b in mol.GetBonds()}


def match(ours, fixture, tolerance):
    """The fixture atom of each of our atoms: same element, coordinates within the tolerance."""
    index = []
    for symbol, p in ours:
        found = [i for i, (s, q) in enumerate(fixture)
                 if s == symbol and all(abs(a - b) <= tolerance for a, b in zip(p, q))]
        if len(found) != 1:
            raise AssertionError("atom %s at %s has %d partners" % (symbol, p, len(found)))
        index.append(found[0])
    return index


def main():
    RDLogger.DisableLog("rdApp.*")
    writer, fixture_path = sys.argv[1], sys.argv[2]
    fixtures = [m for m in Chem.SDMolSupplier(fixture_path, removeHs=False, sanitize=False)]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        count = int(subprocess.run([writer, fixture_path, tmp], check=True, capture_output=True, text=True).stdout)
        assert count == len(fixtures) == 20, (count, len(fixtures))
        for n, fixture in enumerate(fixtures, 1):
            name = fixture.GetProp("_Name")
            reference = atoms_of(fixture)
            heavy = [i for i, (s, _) in enumerate(reference) if s != "H"]
            reference_bonds = bonds_of(fixture, list(range(len(reference))))
            try:
                sd = Chem.MolFromMolFile(str(Path(tmp) / ("%d.sdf" % n)), removeHs=False, sanitize=False)
                assert sd is not None, "SD record not read"
                index = match(atoms_of(sd), reference, 0.5e-4 + 1e-6)
                assert sorted(index) == heavy, "SD atoms are the heavy atoms"
                heavy_bonds = {b: o for b, o in reference_bonds.items() if all(i in heavy for i in b)}
                assert bonds_of(sd, index) == heavy_bonds, "SD bonds"
                hydrogens = [a.GetNumExplicitHs() + a.GetNumImplicitHs() for a in sd.GetAtoms()]
                pdb = Chem.MolFromPDBFile(str(Path(tmp) / ("%d.pdb" % n)), removeHs=False, sanitize=False,
                                          proximityBonding=False)
                assert pdb is not None, "PDB file not read"
                index = match(atoms_of(pdb), reference, 0.5e-3 + 1e-6)
                assert sorted(index) == list(range(len(reference))), "PDB atoms are all atoms"
                assert set(bonds_of(pdb, index)) == set(reference_bonds), "PDB bonds"
            except AssertionError as error:
                failures += 1
                print("%s: %s" % (name, error))
    print("%d of %d structures differ" % (failures, len(fixtures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
