"""The default spectra file: one Transpec record per shared spectrum, with the connection table of its
structure.

A record holds the sections /IDENT, /NAME, /MOLGEW, /SUMFOR, /CONTAB and /PEAKS in the program's own
layout. The connection table lists the heavy atoms of the Kekule form: per atom its nominal mass, its
hydrogen count in the first carried column, its formal charge in the signed carried column and drawing
coordinates from RDKit's 2D layout; each bond is listed at both of its atoms."""
from rdkit import Chem
from rdkit.Chem import rdDepictor

from install_common import ascii_text, formula_entries

NOMINAL_MASS = {"C": 12, "H": 1, "N": 14, "O": 16, "F": 19, "Si": 28, "P": 31, "S": 32, "Cl": 35, "Br": 79,
                "I": 127}
# Drawing units per bond length of the 2D layout, and the margin of the drawing.
SCALE = 50.0
MARGIN = 10


def header(tag, first, second):
    return "%-7s%5d%5d" % (tag, first, second)


def contab_lines(mol):
    mol = Chem.Mol(mol)
    rdDepictor.SetPreferCoordGen(False)
    rdDepictor.Compute2DCoords(mol)
    conf = mol.GetConformer()
    xs = [conf.GetAtomPosition(i).x for i in range(mol.GetNumAtoms())]
    ys = [conf.GetAtomPosition(i).y for i in range(mol.GetNumAtoms())]
    lines = []
    for a in mol.GetAtoms():
        i = a.GetIdx()
        x = int(round((xs[i] - min(xs)) * SCALE)) + MARGIN
        # Screen rows grow downwards.
        y = int(round((max(ys) - ys[i]) * SCALE)) + MARGIN
        lines.append("%4d%4d%4d%4d%3d%6d%6d%6d" % (i + 1, a.GetTotalNumHs(), NOMINAL_MASS[a.GetSymbol()], 0,
                                                   a.GetFormalCharge(), x, y, 0))
        nbrs = sorted((b.GetOtherAtomIdx(i) + 1, int(b.GetBondTypeAsDouble())) for b in a.GetBonds())
        lines.append("%3d" % len(nbrs) + "".join("%3d" % n for n, _ in nbrs) + "".join("%2d" % m for _, m in nbrs))
    return lines


def record(r):
    name = ascii_text(r["name"])
    entries = formula_entries(r["formula"])
    peaks = r["peaks"]
    mol = r["mol"]
    out = [header("/IDENT", 1, 0), " " + " " * 15 + "%11d" % r["ident"]]
    out += [header("/NAME", 1, len(name)), " " + name]
    out += [header("/MOLGEW", 1, 0), " %4d" % int(r["nominal_mass"])]
    out += [header("/SUMFOR", 1, len(entries)),
            "".join(" %s%*d" % (s, 6 - len(s), n) for s, n in entries)]
    out += [header("/CONTAB", 2 * mol.GetNumAtoms(), mol.GetNumAtoms())] + contab_lines(mol)
    text = "\n".join(out) + "\n" + header("/PEAKS", len(peaks) // 5 + 1, len(peaks))
    # Intensities in percent of the base peak, as the workbench draws and imports spectra (the shared files
    # give them in parts of 999).
    base = max(intensity for _, intensity in peaks)
    for k, (mass, intensity) in enumerate(peaks):
        if k % 5 == 0:
            text += "\n"
        text += " %6.1f %6.2f" % (mass, 100.0 * intensity / base)
    return text + "\n" + header("/EOR", 0, 0) + "\n"


def spectra_file(records):
    return "".join(record(r) for r in records)
