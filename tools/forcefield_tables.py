#!/usr/bin/env python3
"""Writes the four force-field tables of the 3D placement: bd.tab, nb.tab, an.tab and to.tab.

The force field types every ordinary atom itself; these tables hold the atoms it cannot type: free valences
("FV", the open end of a bond to a rest not drawn), the atom "X" and atoms named by the user ("R"). Such an atom
is typed as a substitute element by its number of bonds, and the terms of its bonds, angles, torsions and contacts
come from here. The values are known chemistry: a free valence, "X" and "R" stand for a bond to a carbon, so their
bonds take the mean lengths of bonds to carbon in organic crystal structures (Allen et al., J. Chem. Soc. Perkin
Trans. 2 1987, S1), their contacts Bondi's van der Waals radii (J. Phys. Chem. 1964, 68, 441), their angles the
ideal ones of the centre's hybridisation, their torsions barriers of the size of the ethane barrier spread over its
nine torsions, and the planarity of double bonds. Force constants are in the force field's units (mdyn/A,
mdyn A/rad^2, kcal/mol).

Usage: forcefield_tables.py [FOLDER]          writes the tables into FOLDER (default: data/bin of the checkout)
       forcefield_tables.py --check FOLDER    exit 1 when a table in FOLDER differs from what would be written
"""
import os
import sys

HEADER = "# {name}: {what}\n# Written by tools/forcefield_tables.py; edit that and write again.\n{columns}\nkarven-forcefield {kind} 1\n"

# Mean single-bond lengths of an element to carbon (Allen et al. 1987), the length of its bond to a free valence.
TO_CARBON = [("C", 1.530), ("N", 1.469), ("O", 1.426), ("S", 1.817), ("P", 1.855), ("Si", 1.863), ("B", 1.560),
             ("F", 1.399), ("Cl", 1.767), ("Br", 1.938), ("I", 2.129), ("H", 1.090)]
# Multiple bonds to a heavy stand-in ("X", "R"): C=C 1.340, C#C 1.200, C=N 1.279, C#N 1.136, C=O 1.210, C=S 1.671.
MULTIPLE = {("C", 2): 1.340, ("C", 3): 1.200, ("N", 2): 1.279, ("N", 3): 1.136, ("O", 2): 1.210, ("S", 2): 1.671}
FORCE = {1: 4.5, 2: 9.5, 3: 15.0}


def bond_rows():
    rows = []
    for element, length in TO_CARBON:
        rows.append((element, "FV", 1, length))
    rows.append(("*", "FV", 1, 1.500))
    for stand_in in ("X", "R"):
        for element, length in TO_CARBON:
            rows.append((element, stand_in, 1, length))
            for order in (2, 3):
                if (element, order) in MULTIPLE:
                    rows.append((element, stand_in, order, MULTIPLE[(element, order)]))
        # Between stand-ins, and a free valence on one, as between carbons.
        for other in ("X", "R", "FV"):
            rows.append((stand_in, other, 1, 1.530))
        rows.append((stand_in, "X", 2, 1.340))
        rows.append((stand_in, "R", 2, 1.340))
        rows.append((stand_in, "X", 3, 1.200))
        rows.append((stand_in, "R", 3, 1.200))
        rows.append(("*", stand_in, 1, 1.500))
        rows.append(("*", stand_in, 2, 1.300))
        rows.append(("*", stand_in, 3, 1.180))
    seen = set()
    out = []
    for a, b, order, length in rows:
        key = (min(a, b), max(a, b), order)
        if key in seen:
            continue
        seen.add(key)
        out.append(f"{a:<4}{b:<4}{order:<7}{length:<8.3f}{FORCE[order]:.2f}")
    return out


# Bondi's radii; well depths of the order of the common force fields'.
RADII = [("H", 1.20, 0.020), ("C", 1.70, 0.070), ("N", 1.55, 0.110), ("O", 1.52, 0.120), ("F", 1.47, 0.060),
         ("Si", 2.10, 0.300), ("P", 1.80, 0.200), ("S", 1.80, 0.250), ("Cl", 1.75, 0.270), ("Br", 1.85, 0.370),
         ("I", 1.98, 0.500), ("B", 1.92, 0.100),
         # A free valence is drawn as a stub the size of a hydrogen; the heavy stand-ins as carbons.
         ("FV", 1.20, 0.020), ("X", 1.70, 0.070), ("R", 1.70, 0.070), ("*", 1.70, 0.070)]

ANGLES = [("*", "sp3", 109.47, 0.60), ("*", "sp2", 120.00, 0.60), ("*", "sp", 180.00, 0.40), ("*", "*", 109.47, 0.50)]

# V1 V2 V3 of a torsion around the bond; a double bond keeps its ends planar.
TORSIONS = [("sp3", "sp3", 1, 0.0, 0.0, 0.30), ("sp2", "sp3", 1, 0.0, 0.0, 0.10), ("sp2", "sp2", 1, 0.0, 1.50, 0.0),
            ("sp2", "sp2", 2, 0.0, 12.0, 0.0), ("*", "*", 1, 0.0, 0.0, 0.20), ("*", "*", 2, 0.0, 12.0, 0.0)]


def tables():
    return {
        "bd.tab": HEADER.format(name="bd.tab", kind="bd",
                                what="bonds to atoms the force field does not type (FV, X, R user atoms; * any)",
                                columns="# atom atom order length/A force/(mdyn/A)") + "\n".join(bond_rows()) + "\n",
        "nb.tab": HEADER.format(name="nb.tab", kind="nb", what="contacts of atoms the force field does not type",
                                columns="# atom radius/A depth/(kcal/mol)")
        + "\n".join(f"{a:<4}{r:<6.2f}{d:.3f}" for a, r, d in RADII) + "\n",
        "an.tab": HEADER.format(name="an.tab", kind="an", what="angles at and to atoms the force field does not type",
                                columns="# centre hybridisation angle/deg force/(mdyn A/rad^2)")
        + "\n".join(f"{c:<4}{h:<5}{a:<8.2f}{k:.2f}" for c, h, a, k in ANGLES) + "\n",
        "to.tab": HEADER.format(name="to.tab", kind="to", what="torsions over atoms the force field does not type",
                                columns="# hybridisation hybridisation order V1 V2 V3 (kcal/mol)")
        + "\n".join(f"{j:<5}{k:<5}{o:<3}{v1:<6.2f}{v2:<6.2f}{v3:.2f}" for j, k, o, v1, v2, v3 in TORSIONS) + "\n",
    }


def main(argv):
    check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if check else argv[1:]
    folder = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "bin")
    differs = []
    for name, text in tables().items():
        path = os.path.join(folder, name)
        if check:
            try:
                with open(path, encoding="ascii", newline="") as f:
                    if f.read() != text:
                        differs.append(name)
            except OSError:
                differs.append(name)
            continue
        temporary = path + ".tmp"
        with open(temporary, "w", encoding="ascii", newline="\n") as f:
            f.write(text)
        os.replace(temporary, path)
    for name in differs:
        print(f"{os.path.join(folder, name)} differs from tools/forcefield_tables.py's table")
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
