#!/usr/bin/env python3
"""Substructure-list runs against RDKit: generate-and-filter as the oracle.

    rdkit_substr_list.py PATH-TO-karven_run [CASE-NUMBER ...]

For each case (all, or those numbered) the formula is generated twice with karven_run: without a
substructure list (once for all cases of the formula), and with the case's
list (substructure files written here). The restricted run's structures must be exactly the unrestricted run's
structures that RDKit's substructure match admits, compared as sets of
canonical SMILES (Kekule bonds as written). Exit 0 when every case agrees, 1
otherwise, 77 (skipped) without RDKit.
"""
import os
import re
import subprocess
import sys
import tempfile

try:
    from rdkit import Chem, RDLogger
except ImportError:
    print("RDKit not installed: skipped")
    sys.exit(77)

UNBOUNDED = 10000000
VALENCE = {"C": 4, "N": 3, "O": 2, "S": 2, "Cl": 1, "H": 1, "A": 4}


def pattern_file(path, name, atoms, bonds, closed=False):
    """A substructure file: atoms by element, bonds (i, j, multiplicity)."""
    n = len(atoms)
    mult = {}
    for i, j, m in bonds:
        mult[(min(i, j), max(i, j))] = m
    lines = [name, f"ATOMANZ {n}", "ATOMLIST"]
    lines += [f"1 {a} no NO {VALENCE[a]}" for a in atoms]
    lines.append("ADJLIST")
    for i in range(1, n + 1):
        for j in range(i + 1, n + 1):
            lines.append(f"1 {mult.get((i, j), 0)}")
    lines += ["TYPE_RESTR 0", "EDGE_RESTR 0", "INTERN_DISTANCES 0", "AROMATIC_RING_RESTR 0", "RING_RESTR 0",
              "SUB_SETS 0", "WITH_2D_COORDINATES NO", "CLOSED " + ("YES" if closed else "NO")]
    with open(path, "w") as f:
        f.write("KARVEN_SUBSTR_FILE 401\n" + "\n".join(lines) + "\n")


def key(k):
    return k.ljust(50)


def run_count(runner, work, job, method, options=()):
    """Runs job in work; the number of structures the runner accepted."""
    args = [runner, "-q", "-s", "100000000", "-C", work] + list(options)
    if method:
        args += ["-m", str(method)]
    out = subprocess.run(args + [job], capture_output=True, text=True, check=False)
    if out.returncode != 0:
        wrn = os.path.join(work, "karven.wrn")
        text = open(wrn).read() if os.path.exists(wrn) else ""
        raise RuntimeError(f"runner exit {out.returncode}: {out.stderr.strip()} {text.strip()}")
    return int(re.search(r"^structures: (\d+)$", out.stdout, re.M).group(1))


def records(work, accepted):
    """The structures of the run in work, one at a time as RDKit reads them; at the end, an error unless
    every record was readable and there were as many as the runner accepted."""
    if accepted == 0:
        return
    readable = unreadable = 0
    for m in Chem.SDMolSupplier(os.path.join(work, "karven.out"), sanitize=False, removeHs=False):
        if m is None:
            unreadable += 1
            continue
        readable += 1
        m.UpdatePropertyCache(strict=False)
        yield m
    if unreadable or readable != accepted:
        raise RuntimeError(f"{readable} readable records for {accepted} structures")


def run(runner, work, job, method, options=()):
    return list(records(work, run_count(runner, work, job, method, options)))


def filtered_run(runner, work, formula, filters):
    """The unrestricted run of formula, read once for several cases: filters maps each case to (admits, key),
    two functions of a molecule. Returns the number of structures and, per case, the set of keys of the
    structures it admits. The molecules are looked at as they are read and none is kept: held all at once,
    tens of thousands of RDKit molecules make reading the rest several times slower."""
    count = 0
    kept = {case: set() for case in filters}
    for m in records(work, run_count(runner, work, formula, None)):
        count += 1
        for case, (admits, key_of) in filters.items():
            if admits(m):
                kept[case].add(key_of(m))
    return count, kept


def smiles(m):
    # Constitution only: stereo would be read from the drawing's coordinates.
    return Chem.MolToSmiles(m, kekuleSmiles=True, isomericSmiles=False)


def matches(mol, smarts, closed=False):
    """Whether `smarts` occurs; with `closed`, no two pattern atoms that the
    pattern leaves unbonded may be bonded in the structure."""
    q = Chem.MolFromSmarts(smarts)
    h = Chem.AddHs(mol) if "#1" in smarts else mol
    if not closed:
        return h.HasSubstructMatch(q)
    pairs = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in q.GetBonds()]
    bonded = {frozenset(p) for p in pairs}
    n = q.GetNumAtoms()
    for match in h.GetSubstructMatches(q, uniquify=False, maxMatches=100000):
        ok = True
        for a in range(n):
            for b in range(a + 1, n):
                if frozenset((a, b)) not in bonded and h.GetBondBetweenAtoms(match[a], match[b]) is not None:
                    ok = False
        if ok:
            return True
    return False


# A member: (elements, bonds, closed, smarts, min, max), with "M" after the
# bounds to mark it for fixing; a case: formula, groups [(members, group_min,
# group_max)], methods to run (None: the input's own).
CARBONYL = (["C", "O"], [(1, 2, 2)], False, "[#6]=[#8]")
HYDROXYL = (["O", "H"], [(1, 2, 1)], False, "[#8]-[#1]")
AMINE_H = (["N", "H"], [(1, 2, 1)], False, "[#7]-[#1]")
GEM_DICHLORO = (["Cl", "C", "Cl"], [(1, 2, 1), (2, 3, 1)], False, "[Cl]-[#6]-[Cl]")
THIOETHER = (["C", "S", "C"], [(1, 2, 1), (2, 3, 1)], False, "[#6]-[#16]-[#6]")
ESTER = (["C", "O", "O"], [(1, 2, 2), (1, 3, 1)], False, "[#6](=[#8])-[#8]")
PEROXIDE = (["O", "O"], [(1, 2, 1)], False, "[#8]-[#8]")
VINYL = (["C", "C"], [(1, 2, 2)], False, "[#6]=[#6]")
AMINE_C = (["C", "N"], [(1, 2, 1)], False, "[#6]-[#7]")
PATH4 = (["C", "C", "C", "C"], [(1, 2, 1), (2, 3, 1), (3, 4, 1)], True, "[#6]-[#6]-[#6]-[#6]")
RING3 = (["C", "C", "C"], [(1, 2, 1), (2, 3, 1), (1, 3, 1)], False, "[#6]1-[#6]-[#6]-1")
# Any atom doubly bonded to an oxygen.
ANY_TO_O = (["A", "O"], [(1, 2, 2)], False, "[*]=[#8]")
BENZENE = (["C"] * 6, [(1, 2, 2), (2, 3, 1), (3, 4, 2), (4, 5, 1), (5, 6, 2), (1, 6, 1)], False,
           "[#6]1=[#6]-[#6]=[#6]-[#6]=[#6]-1")

# A carbonyl whose carbon carries exactly one hydroxyl, the hydroxyl a nested
# pattern one bond from the carbon (read from its own file).
HYDROXYL_FILE = ("hydroxyl\nATOMANZ 2\nATOMLIST\n1 O no NO 2\n1 H no NO 1\nADJLIST\n1 1\n"
                 "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n")
ACID_FILE = ("KARVEN_SUBSTR_FILE 401\nacid\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 O no NO 2\nADJLIST\n1 2\n"
             "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nAROMATIC_RING_RESTR 0\nRING_RESTR 0\n"
             "SUB_SETS 1\n1 1\nHYBR\n0\nEXT_TYPES\n0\nBOND_VIELF\n0\nBOND_MIN\nBOND_MAX\n"
             "SUB_RES\n1 hydroxyl.sub 1 1 1 1 1 1 1 0 0\nBRANCHES\n0\nWITH_2D_COORDINATES NO\nCLOSED NO\n")
CARBOXYL = ({"acid.sub": ACID_FILE, "hydroxyl.sub": HYDROXYL_FILE}, None, False,
            "[#6;$([#6]-[#8;H1]);!$([#6](-[#8;H1])-[#8;H1])]=[#8]")

REQ = (1, UNBOUNDED)
NONE = (0, 0)

CASES = [
    ("C5H10O", [([(CARBONYL, REQ)], 1, 1)], [1, 2]),
    ("C5H10O", [([(CARBONYL, NONE)], 1, 1)], [1, 2]),
    ("C5H12O", [([(HYDROXYL, REQ)], 1, 1)], [2]),
    ("C5H13N", [([(AMINE_H, NONE)], 1, 1)], [1, 2]),
    ("C4H8Cl2", [([(GEM_DICHLORO, NONE)], 1, 1)], [1]),
    ("C5H12S", [([(THIOETHER, REQ)], 1, 1)], [2]),
    # One of two (or both).
    ("C4H8O2", [([(ESTER, REQ), (PEROXIDE, REQ)], 1, 2)], [1, 2]),
    # Exactly one of two.
    ("C5H8O", [([(CARBONYL, REQ), (VINYL, REQ)], 1, 1)], [1]),
    # Required and forbidden members in separate groups.
    ("C5H10O", [([(RING3, REQ)], 1, 1), ([(CARBONYL, NONE)], 1, 1)], [2]),
    # A closed chain: four carbons in a row with no further bond among them.
    ("C6H12", [([(PATH4, NONE)], 1, 1)], [1]),
    ("C8H10", [([(BENZENE, REQ)], 1, 1)], [2]),
    # At most two carbonyls (member bounds 0..2).
    ("C4H4O2", [([(CARBONYL, (0, 1))], 1, 1)], [1]),
    # A nested pattern: carboxylic acids required, or forbidden.
    ("C4H8O2", [([(CARBOXYL, REQ)], 1, 1)], [2]),
    ("C4H8O2", [([(CARBOXYL, NONE)], 1, 1)], [1]),
    # A member of any atom marked for fixing (which asks for canonical labelling by itself).
    ("C5H10O", [([(ANY_TO_O, REQ, "M")], 1, 1)], [None, 2]),
    # A group with minimum 0 holds in every structure: its member asks nothing
    # of the formula, even one that cannot hold it (no nitrogen here).
    ("C5H12O", [([(AMINE_C, REQ)], 0, 1)], [1, 2]),
    ("C5H12O", [([(AMINE_C, REQ)], 0, 1), ([(HYDROXYL, REQ)], 1, 1)], [1, 2]),
]


def holds(mol, groups):
    for members, gmin, gmax in groups:
        held = 0
        for (atoms, bonds, closed, smarts), (lo, hi), *_ in members:
            q = Chem.MolFromSmarts(smarts)
            h = Chem.AddHs(mol) if "#1" in smarts else mol
            if closed:
                count = 1 if matches(mol, smarts, True) else 0
                if count and hi > 0:
                    count = len(h.GetSubstructMatches(q, uniquify=True, maxMatches=100000))
            else:
                count = len(h.GetSubstructMatches(q, uniquify=True, maxMatches=100000))
            if lo <= count <= hi:
                held += 1
        if not gmin <= held <= gmax:
            return False
    return True


def list_section(work, groups, case_no):
    lines = [key("WITH_SUBSTR_LIST") + "YES", key("CLOSED_SUBSTRUCTURES") + "NO", key("SUBSTR_LIST") + str(len(groups))]
    for g, (members, gmin, gmax) in enumerate(groups, start=1):
        parts = []
        for k, ((atoms, bonds, closed, _), (lo, hi), *macro) in enumerate(members, start=1):
            if isinstance(atoms, dict):
                folder = os.path.join(work, f"c{case_no}_g{g}_m{k}")
                os.makedirs(folder)
                for name, text in atoms.items():
                    with open(os.path.join(folder, name), "w") as f:
                        f.write(text)
                path = os.path.join(folder, next(iter(atoms)))
            else:
                path = os.path.join(work, f"c{case_no}_g{g}_m{k}.sub")
                pattern_file(path, f"p{g}{k}", atoms, bonds, closed)
            parts.append(f'"{path}"  {"M" if macro else "S"}  {lo}  {hi}  3')
        lines.append(f"     {len(members)}\t" + "\t  ".join(parts) + f"\t  {gmin}  {gmax}")
    return "\n".join(lines) + "\n"


def check(runner, case_no, formula, groups, methods, work, unrestricted):
    problems = []
    everything, expected = unrestricted
    inp = os.path.join(work, "job.inp")
    subprocess.run([runner, "-s", "100000000", "-w", inp, formula], check=True, capture_output=True)
    text = open(inp).read()
    text = text[:text.index("WITH_SUBSTR_LIST")] + list_section(work, groups, case_no)
    with open(inp, "w") as f:
        f.write(text)
    for method in methods:
        run_dir = os.path.join(work, f"m{method}")
        os.makedirs(run_dir)
        try:
            got_mols = run(runner, run_dir, inp, method)
        except RuntimeError as e:
            problems.append(f"case {case_no} {formula} method {method}: {e}")
            continue
        got = [smiles(m) for m in got_mols]
        if len(set(got)) != len(got):
            problems.append(f"case {case_no} {formula} method {method}: repeated constitutions")
        missing, extra = expected - set(got), set(got) - expected
        print(f"case {case_no} {formula} method {method}: {everything} unrestricted, "
              f"{len(expected)} expected, {len(got)} generated")
        if missing or extra:
            problems.append(f"case {case_no} {formula} method {method}: missing {sorted(missing)[:5]} "
                            f"({len(missing)}), extra {sorted(extra)[:5]} ({len(extra)})")
    return problems


def main():
    if len(sys.argv) < 2 or not all(a.isdigit() for a in sys.argv[2:]):
        print(__doc__)
        return 2
    RDLogger.DisableLog("rdApp.*")
    runner = os.path.abspath(sys.argv[1])
    chosen = {int(a) for a in sys.argv[2:]}
    problems = []
    cases = [(n, case) for n, case in enumerate(CASES, start=1) if not chosen or n in chosen]
    expected = {}  # one unrestricted run serves every case of its formula
    for n, (formula, groups, methods) in cases:
        with tempfile.TemporaryDirectory() as work:
            if n not in expected:
                base_dir = os.path.join(work, "base")
                os.makedirs(base_dir)
                filters = {k: (lambda m, g=g: holds(m, g), smiles) for k, (f, g, _) in cases if f == formula}
                count, kept = filtered_run(runner, base_dir, formula, filters)
                expected.update({k: (count, keys) for k, keys in kept.items()})
            problems += check(runner, n, formula, groups, methods, work, expected.pop(n))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
