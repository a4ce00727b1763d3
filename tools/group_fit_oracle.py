#!/usr/bin/python3
"""Checks the peak groups, the per-group match-value fits and the molecular-ion pattern rating of one
real spectrum against an independent computation: the JCAMP-DX peaks read here, the groups formed by the
grouping rule on the intensities in percent of the base peak (noise threshold 0.05, raised by 0.1 while
a group spans more than 12 masses, up to 1.0), isotope patterns convolved with numpy from the element isotope tables, and every group's fit solved by
scipy.optimize.lsq_linear (weights 0..1000).

    /usr/bin/python3 tools/group_fit_oracle.py build/release/tools/group_fit IDENT FORMULA [FORMULA ...]

Prints one line per formula and group (fragments, residual of the tool and of scipy) and exits 1 when a
group or a residual disagrees beyond the tolerance (relative 1e-3 of the group's squared intensities).
With several formulas (the rated candidates of the element composition, say) it also says whether ranking
them by the tool's match value and by scipy's gives the same order, and where not (a near tie may swap).
"""
import itertools
import os
import re
import subprocess
import sys

import numpy as np
from scipy.optimize import lsq_linear

# The shared EI spectra beside the checkout.
JDX = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "data",
                                    "ei-spectra", "spectra.jdx"))
# symbol: (nominal mass, valence - 2, abundances from the nominal mass upwards)
ELEMENTS = {
    "C": (12, 2, [100.0, 1.1]), "H": (1, -1, [100.0]), "Br": (79, -1, [100.0, 0.0, 97.3]),
    "Cl": (35, -1, [100.0, 0.0, 32.0]), "F": (19, -1, [100.0]), "I": (127, -1, [100.0]),
    "N": (14, 1, [100.0, 0.37]), "O": (16, 0, [100.0, 0.04, 0.2]), "P": (31, 1, [100.0]),
    "S": (32, 0, [100.0, 0.79, 4.4]), "Si": (28, 2, [100.0, 5.1, 3.4]),
}


def parse_formula(text):
    counts = {}
    for sym, n in re.findall(r"([A-Z][a-z]?)(\d*)", text):
        counts[sym] = counts.get(sym, 0) + (int(n) if n else 1)
    return counts


def read_peaks(ident):
    peaks, inside, reading = {}, False, False
    with open(JDX) as f:
        for line in f:
            line = line.strip()
            if line.startswith("##TITLE="):
                inside = line.split("=", 1)[1].strip() == str(ident)
                reading = False
            elif inside and line.startswith("##XYDATA="):
                reading = True
            elif inside and line.startswith("##END="):
                return peaks
            elif inside and reading:
                for pair in line.split():
                    m, v = pair.split(",")
                    peaks[int(m)] = float(v)
    return peaks


def groups_of(peaks):
    top = max(peaks)
    inten = np.zeros(top + 1, dtype=np.float32)
    for m, v in peaks.items():
        inten[m] = v
    # The thresholds read as percent of the base peak: the spectrum is put on that scale first (the
    # shared spectra have their base peak at 999).
    base = inten.max()
    if base > 0:
        inten = (np.float32(100.0) * inten / base).astype(np.float32)
    thr = np.full(top + 1, 0.05, dtype=np.float32)
    while True:
        groups, start, gap = [], None, 2
        for m in range(1, top + 1):
            if inten[m] > thr[m]:
                if gap >= 2:
                    start = m
                gap = 0
            else:
                gap += 1
                if gap == 2 and start is not None:
                    groups.append((start, m - 2))
                    start = None
        if start is not None:
            groups.append((start, top))
        raised = False
        for a, b in groups:
            if b - a + 1 > 12:
                for m in range(a, b + 1):
                    if thr[m] <= 1.0:
                        thr[m] = np.float32(thr[m] + np.float32(0.1))
                        raised = True
        if not raised:
            return [(a, b, [float(inten[m]) for m in range(a, b + 1)]) for a, b in groups]


def pattern(counts):
    """Isotope pattern by nominal mass: (first mass, values with the largest 1)."""
    first, p = 0, np.array([1.0])
    for sym, n in counts.items():
        mass, _, ab = ELEMENTS[sym]
        a = np.array(ab) / max(ab)
        for _ in range(n):
            p = np.convolve(p, a)
            p /= p.max()
        first += mass * n
    keep = np.nonzero(p > 1e-4)[0]
    return first + keep[0], p[keep[0]:keep[-1] + 1]


def sub_formulas(parent, mass):
    syms = list(parent)
    ranges = [range(parent[s] + 1) for s in syms]
    for ks in itertools.product(*ranges):
        if sum(k * ELEMENTS[s][0] for s, k in zip(syms, ks)) == mass:
            yield {s: k for s, k in zip(syms, ks) if k}


def group_fit(group, parent):
    a, b, vals = group
    obs = dict(zip(range(a, b + 1), vals))
    lo, hi, frags, pats = a, b, [], []
    for m in range(1, b + 1):
        if m < 10 or b < 10 or obs.get(m, 0.0) == 0.0:
            continue
        for f in sub_formulas(parent, m):
            p0, p = pattern(f)
            lo, hi = min(lo, p0), max(hi, p0 + len(p) - 1)
            if 2 + sum(k * ELEMENTS[s][1] for s, k in f.items()) >= 0:
                frags.append(f)
                pats.append((p0, p))
    c = np.array([obs.get(m, 0.0) for m in range(lo, hi + 1)])
    if not frags:
        return 0, float(c @ c)
    D = np.zeros((hi - lo + 1, len(frags)))
    for k, (p0, p) in enumerate(pats):
        D[p0 - lo:p0 - lo + len(p), k] = p
    x = lsq_linear(D, c, bounds=(0, 1000), method="bvls", tol=1e-12).x
    r = c - D @ x
    return len(frags), float(r @ r)


def rate(group, parent):
    """The pattern rating of a molecular-ion group: the group with its largest intensity 1, less the
    formula's pattern and its hydrogen-loss copies matched one mass at a time from the largest loss."""
    a, b, vals = group
    g = {m: v / max(vals) for m, v in zip(range(a, b + 1), vals)}
    p0m, p = pattern(parent)
    for h in range(parent.get("H", 0), -1, -1):
        v = g.get(p0m - h, 0.0)
        if v == 0.0:
            continue
        for i, pv in enumerate(p):
            g[p0m - h + i] = g.get(p0m - h + i, 0.0) - v / p[0] * pv
    return float(np.sqrt(sum(v * v for v in g.values())))


def main():
    tool, ident, formulas = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    out = subprocess.run([tool, "-j", JDX, "-k", str(ident)] + formulas, capture_output=True, text=True, check=True)
    tool_groups, fits, rates = [], {}, {}
    for line in out.stdout.splitlines():
        w = line.split()
        if w[0] == "group":
            tool_groups.append((int(w[2]), int(w[3]), [float(v) for v in w[4:]]))
        elif w[0] == "formula":
            rates[w[1]] = (float(w[3]), float(w[5]), int(w[7]))
        elif w[0] == "fit":
            fits[(w[1], int(w[2]))] = (int(w[5]), float(w[6]))
    ours = groups_of(read_peaks(ident))
    bad = 0
    same = len(ours) == len(tool_groups) and all(
        x[0] == y[0] and x[1] == y[1] and np.allclose(x[2], y[2]) for x, y in zip(ours, tool_groups))
    print(f"spectrum {ident}: {len(tool_groups)} groups, grouping {'agrees' if same else 'DIFFERS'}")
    bad += not same
    totals = {}
    for f in formulas:
        parent = parse_formula(f)
        rate_tool, match_tool, ion = rates[f]
        total = 0.0
        for i, grp in enumerate(tool_groups, start=1):
            n, res = group_fit(grp, parent)
            n_tool, res_tool = fits[(f, i)]
            total += res
            scale = sum(v * v for v in grp[2])
            ok = n == n_tool and abs(res - res_tool) <= 1e-3 * scale + 1e-6
            bad += not ok
            if i == ion or not ok:
                print(f"  {f:12s} group {i:2d} [{grp[0]},{grp[1]}] fragments {n_tool:4d}/{n:4d} "
                      f"residual {res_tool:12.5g} scipy {res:12.5g}{'' if ok else '  DIFFERS'}")
        totals[f] = total
        if rate_tool < 0:  # a group of one mass or none: the candidate search does not rate it
            print(f"  {f:12s} match value {match_tool:12.5g} scipy {total:12.5g}   ion group not rated")
            continue
        r = rate(tool_groups[ion - 1], parent)
        ok = abs(r - rate_tool) <= 1e-3 + 1e-3 * abs(r)
        bad += not ok
        print(f"  {f:12s} match value {match_tool:12.5g} scipy {total:12.5g}   "
              f"ion-group rating {rate_tool:.5g} numpy {r:.5g}{'' if ok else '  DIFFERS'}")
    if len(formulas) > 1:
        # The ranking the element composition makes of these formulas, against scipy's: both sorted by the
        # summed residual (the scaled match value is monotone in it), ties kept in the order given.
        tool_order = sorted(formulas, key=lambda f: rates[f][1])
        scipy_order = sorted(formulas, key=lambda f: totals[f])
        moved = [(i + 1, a, b) for i, (a, b) in enumerate(zip(tool_order, scipy_order)) if a != b]
        print(f"order of the {len(formulas)} formulas by match value: "
              + ("the same as scipy's" if not moved else f"{len(moved)} places differ from scipy's"))
        for place, a, b in moved[:10]:
            print(f"  place {place:3d}: {a} {rates[a][1]:.6g}, scipy {b} {totals[b]:.6g}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
