"""The fragment substructures of the ranking by substructures and the patterns of the generator's
permanent badlist, as substructure files, with RDKit's matches of each in the shared structures.

A pattern is given as SMARTS over element numbers, explicit hydrogen atoms and single, double and triple
bonds; it is matched against the Kekule form of a structure with explicit hydrogens. Its atoms become the
file's atoms with the main atom type of their element, unless the entry names other types; pairs the
pattern does not bond are not bonded. An atom whose bonds in the pattern do not use its whole valence has
a free valence: there the fragment joins the rest of the molecule.

The files are named as chemists name the groups, without an extension, so that the dialogs' lists read
well."""
from rdkit import Chem

# Main atom type of each element: (charge word, valence).
MAIN_TYPE = {1: ("no", 1), 6: ("no", 4), 7: ("no", 3), 8: ("no", 2), 9: ("no", 1), 14: ("no", 4),
             15: ("no", 3), 16: ("no", 2), 17: ("no", 1), 35: ("no", 1), 53: ("no", 1)}
ORDER = {Chem.BondType.SINGLE: 1, Chem.BondType.DOUBLE: 2, Chem.BondType.TRIPLE: 3}
HALOGEN_TYPES = [("F", "no", 1), ("Cl", "no", 1), ("Br", "no", 1), ("I", "no", 1)]

# (file name, SMARTS, {atom index: [(symbol, charge word, valence), ...]}, {(i, j): [multiplicities]})
FRAGMENTS = [
    ("methyl", "[#6](-[H])(-[H])-[H]", {}, {}),
    ("ethyl", "[#6](-[H])(-[H])(-[H])-[#6](-[H])-[H]", {}, {}),
    ("propyl", "[#6](-[H])(-[H])(-[H])-[#6](-[H])(-[H])-[#6](-[H])-[H]", {}, {}),
    ("isopropyl", "[#6](-[H])(-[H])(-[H])-[#6](-[H])-[#6](-[H])(-[H])-[H]", {}, {}),
    ("butyl", "[#6](-[H])(-[H])(-[H])-[#6](-[H])(-[H])-[#6](-[H])(-[H])-[#6](-[H])-[H]", {}, {}),
    ("tert-butyl", "[#6](-[#6](-[H])(-[H])-[H])(-[#6](-[H])(-[H])-[H])-[#6](-[H])(-[H])-[H]", {}, {}),
    ("vinyl", "[#6](-[H])(-[H])=[#6]-[H]", {}, {}),
    ("phenyl", "[#6]1(-[H])=[#6](-[H])-[#6](-[H])=[#6](-[H])-[#6](-[H])=[#6]-1", {}, {}),
    ("benzyl", "[#6]1(-[H])=[#6](-[H])-[#6](-[H])=[#6](-[H])-[#6](-[H])=[#6]-1-[#6](-[H])-[H]", {}, {}),
    ("acetyl", "[#6](-[H])(-[H])(-[H])-[#6]=[#8]", {}, {}),
    ("carbonyl", "[#6]=[#8]", {}, {}),
    ("formyl", "[H]-[#6]=[#8]", {}, {}),
    ("carboxyl", "[#6](=[#8])-[#8]-[H]", {}, {}),
    ("hydroxyl", "[#8]-[H]", {}, {}),
    ("methoxy", "[#8]-[#6](-[H])(-[H])-[H]", {}, {}),
    ("ethoxy", "[#8]-[#6](-[H])(-[H])-[#6](-[H])(-[H])-[H]", {}, {}),
    ("amino", "[#7](-[H])-[H]", {}, {}),
    ("nitro", "[#7](=[#8])-,=[#8]", {0: [("N", "+", 4), ("N", "no", 5)], 2: [("O", "no", 2), ("O", "-", 1)]},
     {(0, 2): [1, 2]}),
    ("cyano", "[#6]#[#7]", {}, {}),
    ("sulfanyl", "[#16]-[H]", {}, {}),
    ("trifluoromethyl", "[#6](-[#9])(-[#9])-[#9]", {}, {}),
    ("trimethylsilyl", "[#14](-[#6](-[H])(-[H])-[H])(-[#6](-[H])(-[H])-[H])-[#6](-[H])(-[H])-[H]", {}, {}),
    ("fluoro", "[#9]", {}, {}),
    ("chloro", "[#17]", {}, {}),
    ("bromo", "[#35]", {}, {}),
    ("iodo", "[#53]", {}, {}),
]

# Patterns that stable organic compounds hardly ever hold; none of them occurs in the shared structures.
PERMBAD = [
    ("cyclopropene", "[#6]1=[#6]-[#6]-1", {}, {}),
    ("cyclobutadiene", "[#6]1=[#6]-[#6]=[#6]-1", {}, {}),
    ("ketene", "[#6]=[#6]=[#8]", {}, {}),
    ("butatriene", "[#6]=[#6]=[#6]=[#6]", {}, {}),
    ("trioxidane", "[#8]-[#8]-[#8]", {}, {}),
    ("hypohalite", "[#8]-[F,Cl,Br,I]", {1: HALOGEN_TYPES}, {}),
]


def query(entry):
    return Chem.MolFromSmarts(entry[1])


def sub_file(entry):
    name, smarts, types, bonds = entry
    q = Chem.MolFromSmarts(smarts)
    n = q.GetNumAtoms()
    table = Chem.GetPeriodicTable()
    lines = ["KARVEN_SUBSTR_FILE 401", name, "ATOMANZ %d" % n, "ATOMLIST"]
    for a in q.GetAtoms():
        if a.GetIdx() in types:
            alts = types[a.GetIdx()]
        else:
            z = a.GetAtomicNum()
            alts = [(table.GetElementSymbol(z),) + MAIN_TYPE[z]]
        lines.append("%d %s" % (len(alts), " ".join("%s %s NO %d" % t for t in alts)))
    lines.append("ADJLIST")
    for i in range(n):
        for j in range(i + 1, n):
            if (i, j) in bonds:
                mults = bonds[(i, j)]
            else:
                b = q.GetBondBetweenAtoms(i, j)
                mults = [ORDER[b.GetBondType()]] if b is not None else [0]
            lines.append("%d %s" % (len(mults), " ".join(str(m) for m in mults)))
    lines += ["TYPE_RESTR 0", "EDGE_RESTR 0", "INTERN_DISTANCES 0", "AROMATIC_RING_RESTR 0", "RING_RESTR 0",
              "SUB_SETS 0", "WITH_2D_COORDINATES NO", "CLOSED NO"]
    return "\n".join(lines) + "\n"


def matches(entries, records, mols):
    """One line per pattern: its name, then the idents of the structures RDKit finds it in."""
    out = []
    for entry in entries:
        q = query(entry)
        found = [r["ident"] for r in records if mols[r["ident"]].HasSubstructMatch(q)]
        out.append(" ".join([entry[0]] + [str(i) for i in found]))
    return out
