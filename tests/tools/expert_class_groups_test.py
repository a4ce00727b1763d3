#!/usr/bin/env python3
"""Expert Mode with the shipped classification data keeps exactly the structures its classes allow.

For five light shared spectra with a molecular ion, expert_rank runs the Expert Mode pipeline with the data
folder of the checkout (one suggested formula, every structure, no ranking; the Vedra no precision at its
start value, 95, for two of them and at 90 for three) and writes the generator input of the run and the
structures of the same input without its substructure list.
Each run must switch on at least one forbidden class ("no" group: one member 0..0 in a group 1..1), generate
more than 0 structures, and generate exactly those structures of the unrestricted run that RDKit finds to
hold every required substructure and none of the forbidden ones (the SMARTS of the classes' substructure
files, tools/default-data/classes.tsv, on the Kekule form the generator wrote, with explicit hydrogens). One
run at least must forbid a substructure some unrestricted structure holds, so that the check bites.

usage: expert_class_groups_test.py EXPERT_RANK DATA_FOLDER CLASSES_TSV SHARED_DATA_FOLDER
"""
import collections
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from rdkit import Chem, RDLogger

# The spectra by the Vedra no precision they run at (None: the start value).
RUNS = {None: [1003, 2081], 90: [2071, 2102, 2115]}
INF = 10000000


def smarts_by_file(classes_tsv):
    out = {}
    for line in Path(classes_tsv).read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        cells = line.split("\t")
        out[cells[1]] = Chem.MolFromSmarts(cells[3])
    return out


def groups_of(inp):
    """The substructure groups of a generator input: [(group min, group max, [(file stem, min, max)])]."""
    text = Path(inp).read_text()
    if not re.search(r"^WITH_SUBSTR_LIST\s+YES", text, re.M):
        return []
    head = re.search(r"^SUBSTR_LIST\s+(\d+)\n", text, re.M)
    count = int(head.group(1))
    groups = []
    for line in text[head.end():].splitlines()[:count]:
        tokens = line.replace('"', " ").split()
        n = int(tokens[0])
        members = []
        for k in range(n):
            path, _kind, lo, hi, _step = tokens[1 + 5 * k:6 + 5 * k]
            members.append((Path(path).stem, int(lo), int(hi)))
        groups.append((int(tokens[1 + 5 * n]), int(tokens[2 + 5 * n]), members))
    return groups


def structures(sdf):
    """Each record as (canonical SMILES, the molecule as written with explicit hydrogens)."""
    out = []
    text = Path(sdf).read_text() if Path(sdf).exists() else ""
    for block in text.split("$$$$\n"):
        if "M  END" not in block:
            continue
        raw = Chem.MolFromMolBlock(block, sanitize=False, removeHs=False)
        raw.UpdatePropertyCache(strict=False)
        written = Chem.AddHs(raw)
        clean = Chem.MolFromMolBlock(block)
        out.append((Chem.MolToSmiles(clean), written))
    return out


def allowed(mol, groups, smarts):
    for lo, hi, members in groups:
        held = 0
        for stem, mlo, mhi in members:
            found = mol.HasSubstructMatch(smarts[stem])
            if (mlo, mhi) == (0, 0):
                held += not found
            elif mlo == 1 and mhi >= INF:
                held += found
            else:
                raise ValueError("bounds %d..%d of %s are not checked here" % (mlo, mhi, stem))
        if not lo <= held <= hi:
            return False
    return True


def main():
    RDLogger.DisableLog("rdApp.*")
    expert_rank, data, classes_tsv, shared = sys.argv[1:5]
    smarts = smarts_by_file(classes_tsv)
    failures = 0
    bites = 0
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        # Both shared sets as one file pair.
        jdx, index = tmp / "spectra.jdx", tmp / "index.tsv"
        jdx.write_text("".join((Path(shared) / s / "spectra.jdx").read_text() for s in ("ei-spectra", "ei-spectra-b")))
        rows = [(Path(shared) / s / "index.tsv").read_text().splitlines(True) for s in ("ei-spectra", "ei-spectra-b")]
        index.write_text("".join(rows[0] + rows[1][1:]))
        seen = {int(r.split("\t")[0]) for r in rows[0][1:] + rows[1][1:] if r.split("\t")[5] == "1"}
        out = tmp / "out"
        lines = {}
        for no_precision, idents in RUNS.items():
            done = subprocess.run([expert_rank, "-I", ",".join(map(str, idents)), "-r", data, "-c", "1", "-s", "0",
                                   "-g", "-u", "-j", str(jdx), "-i", str(index), str(out)]
                                  + ([] if no_precision is None else ["-o", str(no_precision)]),
                                  capture_output=True, text=True, timeout=1500)
            if done.returncode != 0:
                print("expert_rank failed:", done.returncode, done.stdout, done.stderr)
                return 1
            lines.update({int(line.split()[0]): line for line in done.stdout.splitlines() if line.strip()})
        for ident in sorted(lines.keys() | set(sum(RUNS.values(), []))):
            line = lines.get(ident, "")
            print(line)
            if ident not in seen:
                print(ident, "has no molecular ion in the index")
                failures += 1
            groups = groups_of(out / ("%d.inp" % ident))
            forbidden = [m[0][0] for lo, hi, m in groups if (lo, hi) == (1, 1) and len(m) == 1 and m[0][1:] == (0, 0)]
            if not forbidden:
                print(ident, "switched on no forbidden class:", groups)
                failures += 1
            made = structures(out / ("%d.sdf" % ident))
            every = structures(out / ("%d-unrestricted.sdf" % ident))
            kept = [s for s, mol in every if allowed(mol, groups, smarts)]
            bites += len(kept) < len(every)
            print("  forbidden %s; generated %d, unrestricted %d, allowed by RDKit %d"
                  % (",".join(forbidden), len(made), len(every), len(kept)))
            if not made:
                print(ident, "generated no structure")
                failures += 1
            mine, theirs = collections.Counter(s for s, _ in made), collections.Counter(kept)
            if mine != theirs:
                print(ident, "differs: only generated", list((mine - theirs).items())[:5],
                      "only allowed", list((theirs - mine).items())[:5])
                failures += 1
    if bites == 0:
        print("no run forbade a substructure an unrestricted structure holds")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
