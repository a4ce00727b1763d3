"""The electron-impact mechanisms of the reaction folder, written as reaction files.

Each mechanism is one reaction record: an educt pattern and a product pattern with the same atoms in the
same order. Charges and unpaired electrons are localised on atoms: an ionisation takes a neutral molecule
to a radical cation (charge and radical on one atom, or on two neighbours where a bond gives up an
electron); a fragmentation starts from an atom with a charge or a radical. A product atom keeps its element
and takes the charge and the radical flag of its product type; bonds change as the product says, and every
piece that keeps a charge is a fragment.

Atom kinds of a pattern:
  ("O", charge, radical)                    one element
  ("multi", ("Cl", "Br", "I"), charge, radical)  any of these elements
  ("ms", "HEAVY", charge, radical)          a class of elements (HEAVY: any but hydrogen; ANY: any)
Bonds are (i, j, kind) with kind a set of "si", "do", "tr" and "ar"; the product lists its bonds the
same way, and a pair it does not list is not bonded after the step.
"""
from rdkit import Chem
from rdkit.Chem import rdDepictor

BITS = {"si": 1, "do": 2, "tr": 4, "ar": 8}
CODE = {1: 1, 2: 2, 4: 3, 8: 4}


class Mechanism:
    def __init__(self, file, name, summary, atoms, educt, product_states, product, detail=""):
        self.file, self.name, self.summary, self.detail = file, name, summary, detail
        self.atoms = atoms  # educt atom kinds
        self.educt = educt
        self.states = product_states  # (charge, radical) of each atom after the step
        self.product = product
        assert len(self.states) == len(self.atoms), name

    def product_atoms(self):
        out = []
        for kind, (charge, radical) in zip(self.atoms, self.states):
            out.append(kind[:-2] + (charge, radical))
        return out


def std(symbol, charge=0, radical=False):
    return (symbol, charge, radical)


def heavy(charge=0, radical=False):
    return ("ms", "HEAVY", charge, radical)


def anyatom(charge=0, radical=False):
    return ("ms", "ANY", charge, radical)


HALOGENS = ("Cl", "Br", "I")
N0 = (0, False)
CATION = (1, False)
RADICAL = (0, True)
RADICAL_CATION = (1, True)


def mechanisms():
    m = []
    # ---------------------------------------------------------------- ionisations
    for symbol, word in (("O", "oxygen"), ("N", "nitrogen"), ("S", "sulfur")):
        m.append(Mechanism(
            "ionisation_%s_lone_pair.rxn" % word, "Ionisation at %s (n)" % symbol,
            "Ionisation: an electron leaves a lone pair of %s: %s -> %s+." % (word, symbol, symbol),
            [std(symbol)], [], [RADICAL_CATION], []))
    m.append(Mechanism(
        "ionisation_halogen_lone_pair.rxn", "Ionisation at Cl, Br, I (n)",
        "Ionisation: an electron leaves a lone pair of Cl, Br or I: X -> X+.",
        [("multi", HALOGENS, 0, False)], [], [RADICAL_CATION], []))
    m.append(Mechanism(
        "ionisation_pi_bond.rxn", "Ionisation at C=C (pi)",
        "Ionisation: an electron leaves the pi bond of C=C: C=C -> C+ - C. (also aromatic rings, "
        "Kekule form)",
        [std("C"), std("C")], [(0, 1, "do")], [CATION, RADICAL], [(0, 1, "si")]))
    m.append(Mechanism(
        "ionisation_sigma_bond.rxn", "Ionisation at C-C (sigma)",
        "Ionisation: an electron leaves the sigma bond H-C-C-H, which breaks: C+ + C.",
        [std("C"), std("C"), std("H"), std("H")], [(0, 1, "si"), (0, 2, "si"), (1, 3, "si")],
        [CATION, RADICAL, N0, N0], [(0, 2, "si"), (1, 3, "si")]))
    m.append(Mechanism(
        "ionisation_sigma_bond_quaternary.rxn", "Ionisation at C-C of a quaternary C",
        "Ionisation: an electron leaves a sigma bond of a carbon with four carbon neighbours, which breaks: "
        "Cq+ + C. (tert-butyl ion m/z 57 of neopentane; branched alkanes)",
        [std("C"), std("C"), std("C"), std("C"), std("C")], [(0, 1, "si"), (0, 2, "si"), (0, 3, "si"), (0, 4, "si")],
        [CATION, RADICAL, N0, N0, N0], [(0, 2, "si"), (0, 3, "si"), (0, 4, "si")]))

    # ---------------------------------------------------------------- alpha cleavages
    for symbol, word in (("O", "oxygen"), ("N", "nitrogen"), ("S", "sulfur")):
        m.append(Mechanism(
            "alpha_cleavage_%s.rxn" % word, "Alpha cleavage at %s" % symbol,
            "Radical-site cleavage: %s+. - C - R -> %s+ = C + R. (ethers, alcohols, amines, thiols)" % (symbol, symbol),
            [std(symbol, 1, True), std("C"), heavy()], [(0, 1, "si"), (1, 2, "si")],
            [CATION, N0, RADICAL], [(0, 1, "do")]))
    for symbol, word in (("O", "oxygen"), ("N", "nitrogen")):
        m.append(Mechanism(
            "alpha_cleavage_%s_hydrogen.rxn" % word, "Alpha cleavage at %s, loss of H" % symbol,
            "Radical-site cleavage: %s+. - C - H -> %s+ = C + H. (M-1 of alcohols, ethers, amines)" % (symbol, symbol),
            [std(symbol, 1, True), std("C"), std("H")], [(0, 1, "si"), (1, 2, "si")],
            [CATION, N0, RADICAL], [(0, 1, "do")]))
    m.append(Mechanism(
        "alpha_cleavage_carbonyl_hydrogen.rxn", "Alpha cleavage at C=O, loss of H",
        "Radical-site cleavage: O+. = C - H -> O+ # C + H. (M-1 of aldehydes)",
        [std("O", 1, True), std("C"), std("H")], [(0, 1, "do"), (1, 2, "si")],
        [CATION, N0, RADICAL], [(0, 1, "tr")]))
    m.append(Mechanism(
        "alpha_cleavage_carbonyl.rxn", "Alpha cleavage at C=O",
        "Radical-site cleavage: O+. = C - R -> O+ # C (acylium) + R. (ketones, aldehydes, acids, esters)",
        [std("O", 1, True), std("C"), heavy()], [(0, 1, "do"), (1, 2, "si")],
        [CATION, N0, RADICAL], [(0, 1, "tr")]))

    # ---------------------------------------------------------------- inductive cleavages
    m.append(Mechanism(
        "inductive_cleavage_halogen.rxn", "Inductive cleavage at Cl, Br, I",
        "Charge-site cleavage: C - X+. -> C+ + X. (alkyl halides)",
        [std("C"), ("multi", HALOGENS, 1, True)], [(0, 1, "si")], [CATION, RADICAL], []))
    m.append(Mechanism(
        "inductive_cleavage_oxygen.rxn", "Inductive cleavage at O",
        "Charge-site cleavage: C - O+. -> C+ + O. (ethers, esters, alcohols)",
        [std("C"), std("O", 1, True)], [(0, 1, "si")], [CATION, RADICAL], []))

    # ---------------------------------------------------------------- allylic and benzylic cleavage
    m.append(Mechanism(
        "allylic_benzylic_cleavage.rxn", "Allylic/benzylic cleavage",
        "Radical-site cleavage next to an ionised C=C: C+ - C. - C - R -> C+ - C = C + R. (allyl and "
        "benzyl ions)",
        [std("C", 1), std("C", 0, True), std("C"), heavy()], [(0, 1, "si"), (1, 2, "si"), (2, 3, "si")],
        [CATION, N0, N0, RADICAL], [(0, 1, "si"), (1, 2, "do")]))
    m.append(Mechanism(
        "allylic_benzylic_hydrogen_loss.rxn", "Allylic/benzylic loss of H",
        "Radical-site cleavage next to an ionised C=C: C+ - C. - C - H -> C+ - C = C + H. (benzyl and "
        "tropylium ions, m/z 91 of toluene)",
        [std("C", 1), std("C", 0, True), std("C"), std("H")], [(0, 1, "si"), (1, 2, "si"), (2, 3, "si")],
        [CATION, N0, N0, RADICAL], [(0, 1, "si"), (1, 2, "do")]))

    # ---------------------------------------------------------------- rearrangements
    m.append(Mechanism(
        "mclafferty_rearrangement.rxn", "McLafferty rearrangement",
        "gamma-H to the carbonyl oxygen, then beta cleavage: O+. = C - Ca - Cb - Cg - H -> H - O+ = C - Ca. "
        "+ Cb = Cg (ketones, aldehydes, acids, esters)",
        [std("O", 1, True), std("C"), std("C"), std("C"), std("C"), std("H")],
        [(0, 1, "do"), (1, 2, "si"), (2, 3, "si"), (3, 4, "si"), (4, 5, "si")],
        [CATION, N0, RADICAL, N0, N0, N0],
        [(0, 1, "do"), (0, 5, "si"), (1, 2, "si"), (3, 4, "do")]))
    m.append(Mechanism(
        "retro_diels_alder.rxn", "Retro-Diels-Alder reaction",
        "The ionised ring C1-C2+-C3.-C4-C5-C6 gives the diene C1.-C2+-C3=C4 and the alkene C5=C6 "
        "(cyclohexene: m/z 54)",
        [std("C"), std("C", 1), std("C", 0, True), std("C"), std("C"), std("C")],
        [(0, 1, "si"), (1, 2, "si"), (2, 3, "si"), (3, 4, "si"), (4, 5, "si"), (5, 0, "si")],
        [RADICAL, CATION, N0, N0, N0, N0],
        [(0, 1, "si"), (1, 2, "si"), (2, 3, "do"), (4, 5, "do")]))

    # ---------------------------------------------------------------- losses of small molecules
    m.append(Mechanism(
        "loss_of_water_alcohol.rxn", "Loss of H2O (alcohols)",
        "H - O+. - C - C - H -> H2O + C+ - C. (alcohols: M-18)",
        [std("O", 1, True), std("H"), std("C"), std("C"), std("H")],
        [(0, 1, "si"), (0, 2, "si"), (2, 3, "si"), (3, 4, "si")],
        [N0, N0, CATION, RADICAL, N0], [(0, 1, "si"), (0, 4, "si"), (2, 3, "si")]))
    m.append(Mechanism(
        "loss_of_co_phenol.rxn", "Loss of CO (phenols)",
        "H - O+. - C1(=C2)(-C3) -> C#O + H on C2, C2. ... C3+ (phenols: M-28)",
        [std("O", 1, True), std("H"), std("C"), std("C"), std("C")],
        [(0, 1, "si"), (0, 2, "si"), (2, 3, "do"), (2, 4, "si")],
        [N0, N0, N0, RADICAL, CATION], [(0, 2, "tr"), (1, 3, "si")]))
    m.append(Mechanism(
        "loss_of_co_aroyl.rxn", "Loss of CO (aroyl ions)",
        "O+ # C - C(=C) -> C#O + C+ (benzoyl m/z 105 -> phenyl m/z 77)",
        [std("O", 1), std("C"), std("C"), std("C")], [(0, 1, "tr"), (1, 2, "si"), (2, 3, "do")],
        [N0, N0, CATION, N0], [(0, 1, "tr"), (2, 3, "do")]))
    m.append(Mechanism(
        "loss_of_hcn_aromatic_amine.rxn", "Loss of HCN (anilines)",
        "H2N+. - C1(=C2)(-C3) -> H-C#N + H on C2, C2. ... C3+ (anilines: M-27)",
        [std("N", 1, True), std("H"), std("H"), std("C"), std("C"), std("C")],
        [(0, 1, "si"), (0, 2, "si"), (0, 3, "si"), (3, 4, "do"), (3, 5, "si")],
        [N0, N0, N0, N0, RADICAL, CATION], [(0, 3, "tr"), (2, 3, "si"), (1, 4, "si")]))

    # ---------------------------------------------------------------- onium reactions
    for symbol, word in (("O", "oxonium"), ("N", "iminium")):
        m.append(Mechanism(
            "onium_alkene_loss_%s.rxn" % word, "Loss of alkene (%s ions)" % word,
            "H - C - C - %s+ = C -> C = C + H - %s+ = C (ethers, amines: CH2=OH+ m/z 31)" % (symbol, symbol),
            [std("H"), std("C"), std("C"), std(symbol, 1), std("C")],
            [(0, 1, "si"), (1, 2, "si"), (2, 3, "si"), (3, 4, "do")],
            [N0, N0, N0, CATION, N0], [(0, 3, "si"), (1, 2, "do"), (3, 4, "do")]))
    m.append(Mechanism(
        "onium_alkene_loss_ester.rxn", "Loss of alkene (ester ions)",
        "H - C - C - O - C # O+ -> C = C + H - O - C # O+ (ethyl esters: m/z 73 -> 45)",
        [std("H"), std("C"), std("C"), std("O"), std("C"), std("O", 1)],
        [(0, 1, "si"), (1, 2, "si"), (2, 3, "si"), (3, 4, "si"), (4, 5, "tr")],
        [N0, N0, N0, N0, N0, CATION], [(0, 3, "si"), (1, 2, "do"), (3, 4, "si"), (4, 5, "tr")]))
    return m


# ---------------------------------------------------------------- reaction files

def bits(kind):
    return sum(BITS[k] for k in kind.split(","))


def bond_table(bonds):
    return {(min(i, j), max(i, j)): bits(k) for i, j, k in bonds}


def layout(mech):
    """2D places of the pattern atoms (RDKit's layout of the educt drawn as a molecule), so that the
    reaction window shows the mechanism as drawn."""
    mol = Chem.RWMol()
    for kind in mech.atoms:
        symbol = kind[0] if kind[0] not in ("multi", "ms") else (kind[1][0] if kind[0] == "multi" else "C")
        a = Chem.Atom(symbol)
        a.SetNoImplicit(True)
        mol.AddAtom(a)
    for (i, j), b in sorted(bond_table(mech.educt).items()):
        mol.AddBond(i, j, Chem.BondType.SINGLE)
    mol = mol.GetMol()
    mol.UpdatePropertyCache(strict=False)
    rdDepictor.SetPreferCoordGen(False)
    rdDepictor.Compute2DCoords(mol)
    conf = mol.GetConformer()
    return [(conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y) for i in range(mol.GetNumAtoms())]


def atom_text(symbol, charge, radical):
    return '("%s",%d,%s)' % (symbol, charge, "true" if radical else "false")


def molfile(title, comment, kinds, bonds, places):
    table = bond_table(bonds)
    lines = [title, "  karven-ms", comment]
    lines.append("%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(kinds), len(table)))
    for kind, (x, y) in zip(kinds, places):
        symbol = kind[0] if kind[0] != "multi" else kind[1][0]
        if kind[0] == "ms":
            symbol = "C"
        lines.append("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0" % (x, y, 0.0, symbol))
    for (i, j), b in sorted(table.items()):
        lines.append("%3d%3d%3d  0  0  0  0" % (i + 1, j + 1, CODE[b & -b]))
    std_atoms = [(i, k) for i, k in enumerate(kinds) if k[0] not in ("multi", "ms")]
    charged = [(i, k[1]) for i, k in std_atoms if k[1] != 0]
    radicals = [i for i, k in std_atoms if k[2]]
    for start in range(0, len(charged), 8):
        part = charged[start:start + 8]
        lines.append("M  CHG%3d" % len(part) + "".join(" %3d %3d" % (i + 1, c) for i, c in part))
    for start in range(0, len(radicals), 8):
        part = radicals[start:start + 8]
        lines.append("M  RAD%3d" % len(part) + "".join(" %3d %3d" % (i + 1, 2) for i in part))
    for i, k in enumerate(kinds):
        if k[0] == "multi":
            members = " ".join(atom_text(s, k[2], k[3]) for s in k[1])
            lines.append("M  %3d MULTI_TYPE  %d  %s " % (i + 1, len(k[1]), members))
        elif k[0] == "ms":
            lines.append("M  %3d MS_TYPE  %s %d %s" % (i + 1, k[1], k[2], "true" if k[3] else "false"))
    for (i, j), b in sorted(table.items()):
        if b & (b - 1):
            names = ",".join(n for n, v in BITS.items() if b & v)
            lines.append("M  BOND_TYPE %d %d (%s)" % (i + 1, j + 1, names))
    lines.append("M  END")
    return lines


def reaction_file(mech):
    places = layout(mech)
    lines = ["$RXN", mech.summary, "  karven-ms", mech.name, "  1  1", "$MOL"]
    lines += molfile("educt", mech.detail or "before the step", mech.atoms, mech.educt, places)
    lines.append("$MOL")
    lines += molfile("product", "after the step", mech.product_atoms(), mech.product, places)
    return "\n".join(lines) + "\n"
