#!/usr/bin/env python3
"""Fixed substructures against generate-and-filter: the same constitutions.

    rdkit_fixed_substr.py PATH-TO-karven_run [--formula F] [--counts DIR] [CASE-NUMBER ...]
    rdkit_fixed_substr.py --check-skipped DIR

Canonical labelling (GEN_METHOD 2) builds required substructures into the
structure as fixed blocks first; orderly generation (GEN_METHOD 1) never does
and only tests the substructure list. For each case the two restricted runs
must give the same set of canonical SMILES as the unrestricted run filtered
by RDKit's substructure match, and the canonical-labelling run must really
have fixed something (its passes counted with -v). A group of k alternatives
gives k pass sets per formula. Each case runs once more with -R, which keeps
the placements isomorphic to one already used: that run places more and
gives the same set, and the runs without -R skip some in several cases. Exit 0 when every
case agrees, 1 otherwise, 77 (skipped) without RDKit.

The unrestricted run of a formula serves every chosen case of that formula:
its structures are filtered for all of them as they are read.
--formula keeps the cases of one formula, so that the formulas can run as
tests of their own in parallel; --counts DIR leaves each case's skipped
placements in DIR, and --check-skipped DIR then asks of all cases together
that several skipped some (every case must have left its count there).
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rdkit_substr_list as base  # noqa: E402  (skips with 77 without RDKit)

from rdkit import RDLogger  # noqa: E402

REQ = base.REQ
BENZENE = base.BENZENE
CARBONYL = base.CARBONYL
ESTER = base.ESTER
PYRIDINE = (["N", "C", "C", "C", "C", "C"], [(1, 2, 2), (2, 3, 1), (3, 4, 2), (4, 5, 1), (5, 6, 2), (1, 6, 1)], False,
            "[#7]1=[#6]-[#6]=[#6]-[#6]=[#6]-1")
RING5 = (["C"] * 5, [(1, 2, 1), (2, 3, 1), (3, 4, 1), (4, 5, 1), (1, 5, 1)], False, "[#6]1-[#6]-[#6]-[#6]-[#6]-1")
RING6 = (["C"] * 6, [(1, 2, 1), (2, 3, 1), (3, 4, 1), (4, 5, 1), (5, 6, 1), (1, 6, 1)], False,
         "[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-1")
DIENE5 = (["C"] * 5, [(1, 2, 2), (2, 3, 1), (3, 4, 2), (4, 5, 1)], False, "[#6]=[#6]-[#6]=[#6]-[#6]")
HYDRAZO = (["N", "N"], [(1, 2, 1)], False, "[#7]-[#7]")
PENTYL_O = (["C", "C", "C", "C", "O"], [(1, 2, 1), (2, 3, 1), (3, 4, 1), (4, 5, 1)], False,
            "[#6]-[#6]-[#6]-[#6]-[#8]")

# formula, groups [(members, group min, group max)], pass sets per formula
# expected from the chosen group (0: none chosen).


def alternatives(name, atoms, bonds, smarts):
    """A member whose atoms list alternative elements and whose bonds list
    alternative multiplicities: laid down in every concrete variant."""
    n = len(atoms)
    mult = {(min(i, j), max(i, j)): m for i, j, m in bonds}
    lines = [name, f"ATOMANZ {n}", "ATOMLIST"]
    lines += [f"{len(a)} " + " ".join(f"{e} no NO {base.VALENCE[e]}" for e in a) for a in atoms]
    lines.append("ADJLIST")
    for i in range(1, n + 1):
        for j in range(i + 1, n + 1):
            m = mult.get((i, j), [0])
            lines.append(f"{len(m)} " + " ".join(str(x) for x in m))
    lines += ["TYPE_RESTR 0", "EDGE_RESTR 0", "INTERN_DISTANCES 0", "AROMATIC_RING_RESTR 0", "RING_RESTR 0",
              "SUB_SETS 0", "WITH_2D_COORDINATES NO", "CLOSED NO"]
    return ({f"{name}.sub": "KARVEN_SUBSTR_FILE 401\n" + "\n".join(lines) + "\n"}, None, False, smarts)


# Carbon or nitrogen bonded to oxygen by a single or a double bond (four variants).
C_OR_N_TO_O = alternatives("xo", [["C", "N"], ["O"]], [(1, 2, [1, 2])], "[#6,#7]~[#8]")
# A Kekule six-ring whose first atom is a carbon or a nitrogen (two variants).
AZA_RING = alternatives("azaring", [["C", "N"]] + [["C"]] * 5,
                        [(1, 2, [2]), (2, 3, [1]), (3, 4, [2]), (4, 5, [1]), (5, 6, [2]), (1, 6, [1])],
                        "[#6,#7]1=[#6]-[#6]=[#6]-[#6]=[#6]-1")
CASES = [
    # Required single substructures: fixed by the run's selection.
    ("C8H10", [([(BENZENE, REQ)], 1, 1)], 0),
    ("C10H14", [([(BENZENE, REQ)], 1, 1)], 0),
    ("C7H9N", [([(PYRIDINE, REQ)], 1, 1)], 0),
    ("C6H12O", [([(CARBONYL, REQ)], 1, 1)], 0),
    ("C6H12O2", [([(ESTER, REQ)], 1, 1)], 0),
    # Members with alternative elements and multiplicities.
    ("C2H7NOS", [([(C_OR_N_TO_O, REQ)], 1, 1)], 0),
    ("C6H7N", [([(AZA_RING, REQ)], 1, 1)], 0),
    # Two required single substructures that cannot share atoms.
    ("C8H14O", [([(CARBONYL, REQ)], 1, 1), ([(RING5, REQ)], 1, 1)], 0),
    # Groups of alternatives: each member in turn.
    ("C8H10", [([(BENZENE, REQ), (DIENE5, REQ)], 1, 2)], 2),
    ("C7H9N", [([(BENZENE, REQ), (PYRIDINE, REQ)], 1, 2)], 2),
    ("C7H12", [([(RING5, REQ), (RING6, REQ), (DIENE5, REQ)], 1, 3)], 3),
    ("C6H12O", [([(RING5, REQ), (PENTYL_O, REQ)], 1, 1)], 2),
    # A fixed carbonyl could share its carbon with a ring: the group stays
    # in the list, tested only.
    ("C7H12O", [([(RING5, REQ), (RING6, REQ)], 1, 2), ([(CARBONYL, REQ)], 1, 1)], 0),
    # A fixed N-N bond cannot share atoms with a carbon ring: the group is
    # laid down beside it.
    ("C6H12N2", [([(RING5, REQ), (RING6, REQ)], 1, 2), ([(HYDRAZO, REQ)], 1, 1)], 2),
]

COUNT = re.compile(r"^(concrete formulas|fixed placements|fixed placements skipped|group member pass sets): (\d+)$", re.M)


def smiles(m):
    """Constitution only: the runs number and draw their atoms differently,
    and RDKit reads double-bond geometry from the drawing."""
    return base.Chem.MolToSmiles(m, kekuleSmiles=True, isomericSmiles=False)


def counted_run(runner, work, job, method, extra):
    args = [runner, "-q", "-v", "-s", "100000000", "-C", work, "-m", str(method)] + extra + [job]
    out = subprocess.run(args, capture_output=True, text=True, check=False)
    if out.returncode != 0:
        raise RuntimeError(f"runner exit {out.returncode}: {out.stderr.strip()}")
    counts = {k: int(v) for k, v in COUNT.findall(out.stdout)}
    accepted = int(re.search(r"^structures: (\d+)$", out.stdout, re.M).group(1))
    mols = [m for m in base.Chem.SDMolSupplier(os.path.join(work, "karven.out"), sanitize=False, removeHs=False)]
    if any(m is None for m in mols) or len(mols) != accepted:
        raise RuntimeError(f"{len(mols)} readable records for {accepted} structures")
    for m in mols:
        m.UpdatePropertyCache(strict=False)
    return [smiles(m) for m in mols], counts


def check(runner, case_no, formula, groups, pass_sets, work, skipped, unrestricted):
    problems = []
    name = f"case {case_no} {formula}"
    everything, expected = unrestricted
    inp = os.path.join(work, "job.inp")
    subprocess.run([runner, "-s", "100000000", "-w", inp, formula], check=True, capture_output=True)
    text = open(inp).read()
    text = text[:text.index("WITH_SUBSTR_LIST")] + base.list_section(work, groups, case_no)
    with open(inp, "w") as f:
        f.write(text)
    results = {}
    for label, method, extra in (("orderly", 1, []), ("fixed", 2, []), ("fixed, every placement", 2, ["-R"])):
        run_dir = os.path.join(work, label.replace(", ", "_").replace(" ", "_"))
        os.makedirs(run_dir)
        try:
            got, counts = counted_run(runner, run_dir, inp, method, extra)
        except RuntimeError as e:
            problems.append(f"{name} {label}: {e}")
            continue
        results[label] = counts
        if len(set(got)) != len(got):
            problems.append(f"{name} {label}: repeated constitutions")
        missing, extra_found = expected - set(got), set(got) - expected
        print(f"{name} {label}: {everything} unrestricted, {len(expected)} expected, {len(got)} generated, "
              f"{counts}")
        if missing or extra_found:
            problems.append(f"{name} {label}: missing {sorted(missing)[:5]} ({len(missing)}), "
                            f"extra {sorted(extra_found)[:5]} ({len(extra_found)})")
    if len(results) == 3:
        orderly, fixed, every = results["orderly"], results["fixed"], results["fixed, every placement"]
        if orderly["fixed placements"] != 0 or orderly["group member pass sets"] != 0:
            problems.append(f"{name}: orderly generation fixed substructures")
        if fixed["fixed placements"] < 1:
            problems.append(f"{name}: canonical labelling fixed nothing")
        formulas = fixed["concrete formulas"]
        if fixed["group member pass sets"] != pass_sets * formulas:
            problems.append(f"{name}: {fixed['group member pass sets']} pass sets, {pass_sets} expected")
        skipped[case_no] = fixed["fixed placements skipped"]
        if every["fixed placements skipped"] != 0 or \
                every["fixed placements"] != fixed["fixed placements"] + fixed["fixed placements skipped"]:
            problems.append(f"{name}: -R placed {every['fixed placements']}, skipped "
                            f"{every['fixed placements skipped']}")
    return problems


def too_few_skipping(skipped):
    """The rule over a set of cases: isomorphic placements skipped in at
    least two of them."""
    if len(skipped) > 1 and sum(1 for k in skipped.values() if k > 0) < 2:
        return [f"isomorphic placements skipped in too few cases: {[skipped[n] for n in sorted(skipped)]}"]
    return []


def count_file(folder, case_no):
    return os.path.join(folder, f"case-{case_no}.skipped")


def check_skipped(folder):
    """Every case's count as the formula runs left it, then the rule over
    all cases."""
    problems = []
    skipped = {}
    for n in range(1, len(CASES) + 1):
        try:
            with open(count_file(folder, n)) as f:
                skipped[n] = int(f.read())
        except (OSError, ValueError):
            problems.append(f"case {n} {CASES[n - 1][0]}: no count of skipped placements in {folder}")
    return problems + too_few_skipping(skipped)


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--check-skipped":
        problems = check_skipped(args[1])
        for p in problems:
            print(p)
        return 1 if problems else 0
    formula_only = counts = None
    positional = []
    while args:
        a = args.pop(0)
        if a in ("--formula", "--counts") and args:
            if a == "--formula":
                formula_only = args.pop(0)
            else:
                counts = args.pop(0)
        elif a.isdigit() or not positional:
            positional.append(a)
        else:
            print(__doc__)
            return 2
    if not positional:
        print(__doc__)
        return 2
    RDLogger.DisableLog("rdApp.*")
    runner = os.path.abspath(positional[0])
    chosen = {int(a) for a in positional[1:]}
    cases = [(n, case) for n, case in enumerate(CASES, start=1)
             if (not chosen or n in chosen) and (formula_only is None or case[0] == formula_only)]
    if not cases:
        print(f"no case chosen: {' '.join(sys.argv[1:])}")
        return 2
    if counts is not None:
        os.makedirs(counts, exist_ok=True)
        for n, _ in cases:
            if os.path.exists(count_file(counts, n)):
                os.remove(count_file(counts, n))
    problems = []
    skipped = {}
    expected = {}
    for n, (formula, groups, pass_sets) in cases:
        with tempfile.TemporaryDirectory() as work:
            if n not in expected:
                base_dir = os.path.join(work, "base")
                os.makedirs(base_dir)
                filters = {k: (lambda m, g=g: base.holds(m, g), smiles) for k, (f, g, _) in cases if f == formula}
                count, kept = base.filtered_run(runner, base_dir, formula, filters)
                expected.update({k: (count, keys) for k, keys in kept.items()})
            problems += check(runner, n, formula, groups, pass_sets, work, skipped, expected.pop(n))
        if counts is not None and n in skipped:
            with open(count_file(counts, n), "w") as f:
                f.write(f"{skipped[n]}\n")
    if len(cases) == len(CASES):
        problems += too_few_skipping(skipped)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
