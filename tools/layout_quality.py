#!/usr/bin/python3
"""Quality of the 2D layout beside RDKit's Compute2DCoords on the same molecules.

usage: layout_quality.py LAYOUT_POINTS [GRAPHS] [SMILES]
  LAYOUT_POINTS  the built tools/layout_points
  GRAPHS         tests/layout/data/quality_graphs.txt (default)
  SMILES         tests/layout/data/quality_smiles.smi (default), same order

Both layouts are measured alike over the heavy atoms, in bond-length units
(ours: 1.0; RDKit: its 1.5): the shortest distance between two atoms, the
share of bonds with length in [0.8, 1.25], and the same share after dividing
by the molecule's median bond length.
"""
import math
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "layout", "data")


def read_graphs(path):
    graphs = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            bonds = [tuple(int(v) for v in b.split("-")) for b in cells[3].split(",") if b]
            graphs.append((cells[0], int(cells[1]), bonds))
    return graphs


def read_ours(tool, graphs_path):
    out = subprocess.run([tool, graphs_path], check=True, capture_output=True, text=True).stdout.splitlines()
    coords = []
    i = 0
    while i < len(out):
        name, result, n = out[i].split("\t")
        pts = [tuple(float(v) for v in out[i + 1 + k].split()) for k in range(int(n))]
        coords.append((int(result), pts))
        i += 1 + int(n)
    return coords


def read_rdkit(smiles_path):
    from rdkit import Chem, RDLogger
    from rdkit.Chem import rdDepictor
    RDLogger.DisableLog("rdApp.*")
    coords = []
    with open(smiles_path, encoding="utf-8") as f:
        for line in f:
            mol = Chem.MolFromSmiles(line.split("\t")[0])
            rdDepictor.Compute2DCoords(mol)
            conf = mol.GetConformer()
            pts = [(conf.GetAtomPosition(i).x / 1.5, conf.GetAtomPosition(i).y / 1.5) for i in range(mol.GetNumAtoms())]
            coords.append((1, pts))
    return coords


def measure(pts, bonds):
    finite = all(math.isfinite(x) and math.isfinite(y) for x, y in pts)
    if not finite:
        return None
    closest = math.inf
    for a in range(len(pts)):
        for b in range(a + 1, len(pts)):
            closest = min(closest, math.dist(pts[a], pts[b]))
    lengths = [math.dist(pts[a], pts[b]) for a, b in bonds]
    median = statistics.median(lengths) if lengths else 1.0
    return closest, lengths, [v / median for v in lengths] if median > 0 else lengths


def summary(label, graphs, coords):
    closest_all, lengths_all, rel_all = [], [], []
    failed = 0
    crowded = 0
    for (name, n, bonds), (result, pts) in zip(graphs, coords):
        m = measure(pts, bonds) if result == 1 else None
        if m is None:
            failed += 1
            continue
        closest, lengths, rel = m
        if math.isfinite(closest):
            closest_all.append(closest)
            crowded += closest < 0.3
        lengths_all += lengths
        rel_all += rel
    def share(values):
        return 100.0 * sum(0.8 <= v <= 1.25 for v in values) / max(1, len(values))
    def q(values, p):
        s = sorted(values)
        return s[min(len(s) - 1, int(p * (len(s) - 1) + 0.5))] if s else float("nan")
    return [
        label,
        "%d" % failed,
        "%d" % crowded,
        "%.3f / %.3f / %.3f" % (q(closest_all, 0.01), q(closest_all, 0.05), q(closest_all, 0.5)),
        "%.1f %%" % share(lengths_all),
        "%.1f %%" % share(rel_all),
        "%.3f / %.3f / %.3f / %.3f" % (q(lengths_all, 0.01), q(lengths_all, 0.5), q(lengths_all, 0.99),
                                      max(lengths_all) if lengths_all else float("nan")),
    ]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    graphs_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(DATA, "quality_graphs.txt")
    smiles_path = sys.argv[3] if len(sys.argv) > 3 else os.path.join(DATA, "quality_smiles.smi")
    graphs = read_graphs(graphs_path)
    rows = [summary("layout", graphs, read_ours(tool, graphs_path)),
            summary("RDKit", graphs, read_rdkit(smiles_path))]
    heads = ["", "not laid out", "closest < 0.3", "closest p1/p5/p50", "bonds in [0.8,1.25]",
             "same / median", "bond p1/p50/p99/max"]
    print("%d molecules, %d bonds" % (len(graphs), sum(len(g[2]) for g in graphs)))
    for i, head in enumerate(heads[1:], 1):
        print("%-22s %-28s %s" % (head, rows[0][i], rows[1][i]))


if __name__ == "__main__":
    main()
