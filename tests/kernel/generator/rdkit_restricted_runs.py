#!/usr/bin/env python3
"""Restricted runs of larger formulas against RDKit's filter of the unrestricted run.

    rdkit_restricted_runs.py PATH-TO-karven_run [--formula F]
    rdkit_restricted_runs.py --check-formulas F...

From nine heavy atoms on the substructure restrictions search the partial
structures and the signal-count restriction estimates what a partial
structure can still reach; from thirteen on the sub-formula restriction tests
partial structures too. Each case runs one formula with one restriction and
asks for exactly the structures of the unrestricted run that RDKit admits:
substructures (open and closed) by RDKit's substructure match, sub-formulae by
counting connected atom sets of the composition, signal counts by the orbits
of an element's atoms and the group order by the number of automorphisms, both
from the self-matches of the molecule.

Runs with the aromatic-duplicate filter (-a) are compared by RDKit's aromatic
canonical SMILES: the oracle is then the unrestricted run without the filter,
every Kekule structure judged as the restriction sees it (substructures on the
bonds as built, symmetry on the aromatic form), and a class is expected when
one of its Kekule structures passes.

--formula keeps the cases of one formula, so that the formulas can run as
tests of their own in parallel; --check-formulas F... asks that the given
formulas include every formula of the cases. Exit 0 when every case agrees, 1 otherwise,
77 (skipped) without RDKit.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "fixtures"))
import rdkit_substr_list as base  # noqa: E402  (skips with 77 without RDKit)

from gen_restriction_oracle import occurrences  # noqa: E402
from rdkit import Chem, RDLogger  # noqa: E402

MANY = 32767
REQ, NONE = base.REQ, base.NONE
key = base.key


def ring(elements, smarts_atoms):
    n = len(elements)
    bonds = [(i, i + 1, 1) for i in range(1, n)] + [(1, n, 1)]
    smarts = smarts_atoms[0] + "1-" + "-".join(smarts_atoms[1:]) + "-1"
    return elements, bonds, smarts


PYRROLIDINE = ring(["N", "C", "C", "C", "C"], ["[#7]", "[#6]", "[#6]", "[#6]", "[#6]"])
CYCLOPENTANE = ring(["C"] * 5, ["[#6]"] * 5)
CYCLOHEXANE = ring(["C"] * 6, ["[#6]"] * 6)
QUATERNARY = (["C"] * 5, [(1, 2, 1), (1, 3, 1), (1, 4, 1), (1, 5, 1)], "[#6](-[#6])(-[#6])(-[#6])-[#6]")
# A CH carrying two methyls, the hydrogens as atoms of the pattern.
ISOPROPYL = (["C", "H", "C", "C"] + ["H"] * 6,
             [(1, 2, 1), (1, 3, 1), (1, 4, 1), (3, 5, 1), (3, 6, 1), (3, 7, 1), (4, 8, 1), (4, 9, 1), (4, 10, 1)],
             "[#6](-[#1])(-[#6](-[#1])(-[#1])-[#1])-[#6](-[#1])(-[#1])-[#1]")
CHAIN5 = (["C"] * 5, [(1, 2, 1), (2, 3, 1), (3, 4, 1), (4, 5, 1)], "[#6]-[#6]-[#6]-[#6]-[#6]")
# Two methyls on the ends of a double bond: in o-xylene one Kekule structure has it, the other not.
DIMETHYL_ETHENE = (["C", "C", "C", "C", "H", "H", "H", "H", "H", "H"],
                   [(1, 2, 1), (2, 3, 2), (3, 4, 1), (1, 5, 1), (1, 6, 1), (1, 7, 1), (4, 8, 1), (4, 9, 1), (4, 10, 1)],
                   "[#6](-[#1])(-[#1])(-[#1])-[#6]=[#6]-[#6](-[#1])(-[#1])-[#1]")


def substr(pattern, closed, bounds, by_list=False):
    """One member in one group; closed by its own file, or with `by_list` by the list's switch."""
    elements, bonds, smarts = pattern
    return ("substr", ([([((elements, bonds, closed, smarts), bounds)], 1, 1)], by_list))


def subf(*specs, by_types=False):
    """Sub-formulae: (heavy-atom composition, hydrogens, min, max) each."""
    return ("subf", (list(specs), by_types))


def signals(names=None, aut=None):
    """Signal counts per element name (min, max) and group-order bounds."""
    return ("signals", (names or {}, aut))


# formula, restriction, methods (None: the input's own), aromatic filter
CASES = [
    # Closed rings: a ring bond not yet laid between two atoms with free valence is still open.
    ("C8H17N", substr(PYRROLIDINE, True, NONE), [1, 2], False),
    ("C8H17N", substr(PYRROLIDINE, True, REQ), [1, 2], False),
    ("C8H17N", substr(PYRROLIDINE, True, NONE, by_list=True), [2], False),
    ("C9H16", substr(CYCLOPENTANE, True, REQ), [1, 2], False),
    ("C9H16", substr(CYCLOPENTANE, True, NONE), [1], False),
    ("C9H16", substr(CYCLOPENTANE, False, NONE), [1], False),
    ("C10H20", substr(CYCLOHEXANE, True, REQ), [1, 2], False),
    # Open substructures on chains.
    ("C12H26", substr(QUATERNARY, False, NONE), [1, 2], False),
    ("C13H28", substr(QUATERNARY, False, (2, MANY)), [1], False),
    ("C14H30", substr(ISOPROPYL, False, (2, 2)), [1], False),
    ("C9H20O", substr(CHAIN5, False, NONE), [1, 2], False),
    # Sub-formulae.
    ("C13H28", subf(({"C": 1}, 3, 3, 3)), [None], False),
    ("C13H28", subf(({"C": 2}, 5, 2, MANY), by_types=True), [None], False),
    ("C14H30", subf(({"C": 1}, 3, 6, 6), ({"C": 2}, 0, 0, 13)), [None], False),
    ("C14H30", subf(({"C": 1}, 2, 20, 24), by_types=True), [None], False),
    # Signal counts and group orders.
    ("C10H22", signals({"C": (0, 4)}), [None], False),
    ("C12H26", signals({"C": (0, 5)}, (2, 1000000)), [None], False),
    ("C14H30", signals({"C": (0, 4)}), [None], False),
    ("C8H18O", signals({"C": (0, 4), "O": (1, 1)}), [None], False),
    ("C9H20O", signals({"C": (5, 9)}, (1, 1)), [None], False),
    # The aromatic-duplicate filter: the aromatic form carries the symmetry.
    ("C7H8", signals(aut=(2, 2)), [None], True),
    ("C7H8", signals({"C": (0, 5)}), [None, 2], True),
    ("C8H10", signals({"C": (0, 3)}), [None], True),
    ("C8H10", signals(aut=(4, 4)), [None, 2], True),
    ("C8H10", substr(DIMETHYL_ETHENE, False, REQ), [1, 2], True),
]


def subformula_section(specs, by_types):
    def atoms(comp, h):
        return sorted(comp.items()) + ([("H", h)] if h else [])

    valence = base.VALENCE
    if by_types:
        lines = [key("WITH_SUBFORMEL_TYPES") + "YES", key("SUBFORMEL_TYPES") + str(len(specs))]
        for comp, h, lo, hi in specs:
            items = atoms(comp, h)
            lines.append(f"     {len(items)}    {lo} {hi}   " +
                         "   ".join(f"{e} no NO {valence[e]} {c}" for e, c in items))
        return "WITH_SUBFORMEL_NAMES", key("WITH_SUBFORMEL_NAMES") + "NO\n" + "\n".join(lines) + "\n"
    lines = [key("WITH_SUBFORMEL_NAMES") + "YES", key("SUBFORMEL_NAMES") + str(len(specs))]
    for comp, h, lo, hi in specs:
        items = atoms(comp, h)
        lines.append(f"     {len(items)}    " + "   ".join(f"{e} {c}" for e, c in items) + f"      {lo} {hi}")
    lines.append(key("WITH_SUBFORMEL_TYPES") + "NO")
    return "WITH_SUBFORMEL_NAMES", "\n".join(lines) + "\n"


def signal_section(names, aut):
    lines = [key("WITH_SPRUNE_NAMES") + ("YES" if names else "NO")]
    if names:
        lines.append(key("SPRUNE_NAMES") + str(len(names)))
        lines += [f"     {e}\t{lo}  {hi}  1" for e, (lo, hi) in names.items()]
    lines.append(key("WITH_SPRUNE_TYPES") + "NO")
    lines.append(key("WITH_AUT_ORDER") + ("YES" if aut else "NO"))
    if aut:
        lines.append(key("AUT_ORDER") + f"{aut[0]}  {aut[1]}")
    return "WITH_SPRUNE_NAMES", "\n".join(lines) + "\n"


def replace_section(text, first, section, end):
    """Replaces the lines from the switch `first` up to the switch `end` (kept)."""
    start = text.index(first)
    stop = text.index(end, start)
    return text[:start] + section + text[stop:]


def job(runner, work, formula, restriction, case_no, aromatic):
    inp = os.path.join(work, "job.inp")
    subprocess.run([runner, "-s", "100000000", "-w", inp, formula], check=True, capture_output=True)
    text = open(inp).read()
    kind, data = restriction
    if kind == "substr":
        groups, by_list = data
        section = base.list_section(work, groups, case_no)
        if by_list:
            # The list closes every member whatever its own file says.
            section = section.replace(key("CLOSED_SUBSTRUCTURES") + "NO", key("CLOSED_SUBSTRUCTURES") + "YES")
            for name in os.listdir(work):
                if name.endswith(".sub"):
                    path = os.path.join(work, name)
                    own = open(path).read().replace("CLOSED YES", "CLOSED NO")
                    with open(path, "w") as f:
                        f.write(own)
        text = text[:text.index("WITH_SUBSTR_LIST")] + section
    elif kind == "subf":
        first, section = subformula_section(*data)
        text = replace_section(text, first, section, "WITH_SPRUNE_NAMES")
    else:
        first, section = signal_section(*data)
        text = replace_section(text, first, section, "FILTER_AROMATIC_DOUBLETTES")
    if aromatic:
        text = text.replace(key("FILTER_AROMATIC_DOUBLETTES") + "NO", key("FILTER_AROMATIC_DOUBLETTES") + "YES")
    with open(inp, "w") as f:
        f.write(text)
    return inp


def heavy(mol, aromatic):
    """The hydrogen-free copy, Kekule bonds kept unless `aromatic`."""
    m = Chem.RemoveHs(mol, sanitize=False)
    if aromatic:
        Chem.SanitizeMol(m)
    else:
        m.UpdatePropertyCache(strict=False)
        Chem.GetSymmSSSR(m)
    return m


def symmetry_holds(mol, names, aut):
    # The automorphisms are the self-matches; an atom's orbit is its images under them. (Ranks without tie
    # breaking are coarser in some cages: two CH2 of C1C2CC34CC3CC124 share a rank and no orbit.)
    matches = mol.GetSubstructMatches(mol, uniquify=False, maxMatches=10 ** 7)
    classes = {}
    for atom in mol.GetAtoms():
        orbit = min(m[atom.GetIdx()] for m in matches)
        classes.setdefault(atom.GetSymbol(), set()).add(orbit)
    for element, (lo, hi) in names.items():
        if not lo <= len(classes.get(element, ())) <= hi:
            return False
    return not aut or aut[0] <= len(matches) <= aut[1]


def holds(mol, restriction, aromatic):
    kind, data = restriction
    if kind == "substr":
        return base.holds(mol, data[0])
    if kind == "subf":
        m = heavy(mol, False)
        return all(lo <= occurrences(m, comp, h) <= hi for comp, h, lo, hi in data[0])
    return symmetry_holds(heavy(mol, aromatic), *data)


def aromatic_smiles(mol):
    m = Chem.Mol(mol)
    Chem.SanitizeMol(m)
    return Chem.MolToSmiles(m, isomericSmiles=False)


def check(runner, case_no, formula, restriction, methods, aromatic, everything, work):
    name = f"case {case_no} {formula} {restriction[0]}{' -a' if aromatic else ''}"
    label = aromatic_smiles if aromatic else base.smiles
    expected = {label(m) for m in everything if holds(m, restriction, aromatic)}
    inp = job(runner, work, formula, restriction, case_no, aromatic)
    problems = []
    for method in methods:
        run_dir = os.path.join(work, f"m{method}")
        os.makedirs(run_dir)
        try:
            got = [label(m) for m in base.run(runner, run_dir, inp, method, ["-a"] if aromatic else [])]
        except RuntimeError as e:
            problems.append(f"{name} method {method}: {e}")
            continue
        print(f"{name} method {method}: {len(everything)} unrestricted, {len(expected)} expected, "
              f"{len(got)} generated")
        if len(set(got)) != len(got):
            problems.append(f"{name} method {method}: repeated structures")
        missing, extra = expected - set(got), set(got) - expected
        if missing or extra:
            problems.append(f"{name} method {method}: missing {sorted(missing)[:5]} ({len(missing)}), "
                            f"extra {sorted(extra)[:5]} ({len(extra)})")
    return problems


def main():
    args = sys.argv[1:]
    if args[:1] == ["--check-formulas"]:
        missing = sorted({c[0] for c in CASES} - set(args[1:]))
        for formula in missing:
            print(f"the cases of {formula} run in no test")
        return 1 if missing else 0
    only = None
    if len(args) == 3 and args[1] == "--formula":
        only = args[2]
        args = args[:1]
    if len(args) != 1:
        print(__doc__)
        return 2
    RDLogger.DisableLog("rdApp.*")
    runner = os.path.abspath(args[0])
    problems = []
    unrestricted = {}  # one unrestricted run (always without the filter) serves every case of its formula
    ran = 0
    for n, (formula, restriction, methods, aromatic) in enumerate(CASES, start=1):
        if only is not None and formula != only:
            continue
        ran += 1
        with tempfile.TemporaryDirectory() as work:
            if formula not in unrestricted:
                base_dir = os.path.join(work, "base")
                os.makedirs(base_dir)
                unrestricted[formula] = base.run(runner, base_dir, formula, None)
            problems += check(runner, n, formula, restriction, methods, aromatic, unrestricted[formula], work)
    if ran == 0:
        problems.append(f"no case for {only}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
