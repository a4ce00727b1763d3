"""Precision tables that state what a classifier holds on spectra it did not see.

The spectra are split into folds by a fixed hash of their idents (`fold_of`). A table row at a level L
(95 %, 90 %, ...) has a threshold on the classifier's scaled value and a precision:

- the threshold is chosen on out-of-fold values: every spectrum's value comes from a classifier trained
  without its fold, and the threshold is the loosest at which the lower bound of the 95 % Wilson interval
  of the answers reaches L;
- the precision is measured by nested cross-validation: for each fold k the whole choice above is made on
  the other folds alone (their own out-of-fold values, from classifiers trained without fold k), the
  classifier trained on them answers the spectra of fold k at that threshold, and the answers of all folds
  are pooled; the row's precision is the lower bound of their Wilson interval, whatever level the threshold
  was chosen for. A row that is no better than the share of its answer among the spectra, or than a looser
  row, is left out.
"""
import math

import numpy as np

FOLDS = 10
# Two-sided 95 % interval.
Z = 1.959963984540054
# The precision levels a threshold is chosen for, strictest first. A row states what its threshold measured,
# which is a little below the level it was chosen for as often as above: the levels between the round ones
# give the rows that reach 95 and 90 on spectra not seen.
LEVELS = [99.0, 98.0, 97.0, 96.0, 95.0, 93.5, 92.0, 90.0, 85.0, 80.0, 70.0, 60.0]
# The least precision a row may state.
LEAST = 60.0


def wilson_lower(hits, n):
    """Lower bound, in percent, of the 95 % Wilson score interval of hits right answers out of n."""
    if n <= 0:
        return 0.0
    p = hits / n
    z2 = Z * Z
    centre = p + z2 / (2 * n)
    spread = Z * math.sqrt(p * (1 - p) / n + z2 / (4 * n * n))
    return max(0.0, 100.0 * (centre - spread) / (1 + z2 / n))


def fold_of(idents, folds=FOLDS):
    """Fold number of each ident: the idents ordered by a fixed multiplicative hash, dealt out in turn.
    The same ident set always gives the same folds, on every machine."""
    order = sorted(idents, key=lambda i: ((i * 2654435761) % 4294967296, i))
    return {ident: k % folds for k, ident in enumerate(order)}


def out_of_fold(x, y, fold, train, scaled):
    """Each spectrum's scaled value from a classifier trained without its fold; `fold` is an array of
    fold numbers. Returns the values and the classifiers by fold."""
    values = np.empty(len(y))
    models = {}
    for k in sorted(set(fold.tolist())):
        test = fold == k
        train_rows = ~test
        if train_rows.sum() < 4 or y[train_rows].all() or not y[train_rows].any():
            values[test] = 0.0
            models[k] = None
            continue
        model = train(x[train_rows], y[train_rows])
        models[k] = model
        values[test] = scaled(model, x[test])
    return values, models


def choose_threshold(values, truth, level):
    """The loosest threshold t at which the answers v >= t reach `level` by their Wilson lower bound;
    None when no threshold does. `truth` marks the spectra for which the answer is right."""
    order = np.argsort(-values, kind="stable")
    v = values[order]
    t = truth[order]
    hits = np.cumsum(t)
    best = None
    for i in range(len(v)):
        # Only where the next value differs: ties are answered together.
        if i + 1 < len(v) and v[i + 1] == v[i]:
            continue
        if wilson_lower(int(hits[i]), i + 1) >= level:
            best = float(v[i])
    return best


def nested_values(x, y, fold, train, scaled):
    """The values the tables are made from: every spectrum's out-of-fold value, and for each fold k the
    out-of-fold values of the other spectra from classifiers trained without fold k as well."""
    outer, _ = out_of_fold(x, y, fold, train, scaled)
    inner = {}
    for k in sorted(set(fold.tolist())):
        rest = fold != k
        if y[rest].all() or not y[rest].any():
            continue
        inner[k] = out_of_fold(x[rest], y[rest], fold[rest], train, scaled)[0]
    return outer, inner


def table_rows(outer, inner, y, fold, positive, levels=LEVELS):
    """The rows (precision, threshold, level) of one side of a precision table (yes: positive, values
    above the threshold; no: values below it), strictest first, thresholds moving outward and precisions
    falling. Also returns the per-level measurement [hits, answers] of the nested cross-validation."""
    sign = 1.0 if positive else -1.0
    truth_all = y if positive else ~y
    prior = 100.0 * float(truth_all.mean())
    measured = {level: [0, 0] for level in levels}
    for k, values in inner.items():
        test = fold == k
        rest = ~test
        v_test = sign * outer[test]
        truth_test = truth_all[test]
        truth_rest = truth_all[rest]
        for level in levels:
            t = choose_threshold(sign * values, truth_rest, level)
            if t is None:
                continue
            answered = v_test >= t
            measured[level][0] += int((answered & truth_test).sum())
            measured[level][1] += int(answered.sum())
    candidates = []
    for level in levels:
        # A row no better than the share of its answer among all spectra says nothing.
        if level <= prior:
            continue
        t = choose_threshold(sign * outer, truth_all, level)
        precision = wilson_lower(*measured[level])
        if t is not None and precision >= LEAST and precision > prior:
            candidates.append((precision, t, level))
    # From the loosest threshold to the strictest, a row stays only when it is more precise than every
    # looser one; the file lists them strictest first.
    rows = []
    for row in sorted(candidates, key=lambda r: (r[1], -r[0])):
        if rows and (row[1] == rows[-1][1] or row[0] <= rows[-1][0]):
            continue
        rows.append(row)
    rows.reverse()
    return [(p, sign * t, level) for p, t, level in rows], measured
