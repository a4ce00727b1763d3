#!/usr/bin/env python3
"""The rank of the true structure among Expert Mode's ranked structures.

Reads the lines expert_rank printed (file given first) and the SD files it wrote (folder given second), and
for every spectrum finds the first record whose RDKit canonical SMILES without stereochemistry equals that of
the index row's structure (index.tsv given third). Prints one row per spectrum and the summary. Where the
ratings of the structures were written beside them (<ident>.ratings), the place of the true structure is its
place among equal ratings taken at their middle (structures rated alike share their places), its percentile
that place over the count, and the share of distinct ratings the number of distinct values over the count.
Usage: /usr/bin/python3 tools/expert_rank_figures.py LINES OUTDIR INDEX.tsv
"""
import csv
import os
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def canonical(mol):
    if mol is None:
        return None
    Chem.RemoveStereochemistry(mol)
    return Chem.MolToSmiles(mol)


def main():
    lines, folder, index = sys.argv[1:4]
    smiles = {}
    with open(index) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            smiles[row["ident"]] = row["smiles"]
    ranks, places, percentiles, distinct = [], [], [], []
    print("%-6s %-12s %4s %-9s %10s %6s %8s %6s %8s  %s" % ("ident", "formula", "mass", "formula?", "structures", "rank",
                                                            "place", "pct", "distinct", "ended"))
    for line in open(lines):
        parts = line.split()
        if len(parts) < 3:
            continue
        ident, formula, mass = parts[0], parts[1], parts[2]
        ended = line.split("ended:")[1].split(" structures:")[0] if "ended:" in line else line.strip()
        suggested = "yes" if "true-formula-suggested:yes" in line else "no"
        truth = canonical(Chem.MolFromSmiles(smiles.get(ident, "")))
        rank, count = None, 0
        path = os.path.join(folder, ident + ".sdf")
        if os.path.exists(path) and os.path.getsize(path) > 0:
            for k, mol in enumerate(Chem.SDMolSupplier(path, sanitize=True, removeHs=True), start=1):
                count = k
                if rank is None and mol is not None and canonical(mol) == truth:
                    rank = k
        ranks.append(rank)
        place, pct, share = "-", "-", "-"
        rpath = os.path.join(folder, ident + ".ratings")
        if os.path.exists(rpath) and count > 0:
            values = [float(v) for v in open(rpath).read().split()]
            if len(values) == count:
                share = "%.3f" % (len(set(values)) / count)
                distinct.append(len(set(values)) / count)
                if rank is not None:
                    mine = values[rank - 1]
                    better = sum(v < mine for v in values)
                    same = sum(v == mine for v in values)
                    p = better + (same + 1) / 2.0
                    places.append(p)
                    percentiles.append(100.0 * p / count)
                    place, pct = "%.1f" % p, "%.1f" % (100.0 * p / count)
        print("%-6s %-12s %4s %-9s %10d %6s %8s %6s %8s  %s" % (ident, formula, mass, suggested, count, rank or "-",
                                                                place, pct, share, ended))
    found = [r for r in ranks if r is not None]
    print("spectra %d, true structure generated %d, rank 1: %d, top 10: %d, median rank of the found: %s" % (
        len(ranks), len(found), sum(r == 1 for r in found), sum(r <= 10 for r in found),
        sorted(found)[len(found) // 2] if found else "-"))
    if percentiles:
        def median(v):
            v = sorted(v)
            return v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2.0
        print("with ratings: true structure found %d, median place %.1f, median percentile %.1f %%, mean percentile "
              "%.1f %%, median share of distinct ratings %.3f" % (len(percentiles), median(places), median(percentiles),
                                                                  sum(percentiles) / len(percentiles), median(distinct)))


if __name__ == "__main__":
    main()
