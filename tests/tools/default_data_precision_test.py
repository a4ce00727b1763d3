#!/usr/bin/env python3
"""The precision tables of the default data claim only what held on spectra the classifier did not see.

- The lower bound of the 95 % Wilson interval agrees with scipy's (an independent implementation) over a
  table of counts, and three right answers of three give about 44 %.
- The folds are the same for the same idents whatever their order, and balanced.
- A threshold is the loosest at which the answers reach the level.
- On features that carry nothing about the class, no row is claimed at all; on features that separate the
  class, rows at 95 % are claimed and hold on fresh spectra drawn from the same distribution.

usage: default_data_precision_test.py TOOLS_DEFAULT_DATA_FOLDER
"""
import sys

import numpy as np
from scipy.stats import binomtest

sys.path.insert(0, sys.argv[1])
import build  # noqa: E402
import precision  # noqa: E402

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print("FAIL:", message)


def wilson():
    for hits, n in [(3, 3), (0, 5), (5, 5), (95, 100), (190, 200), (1, 2), (74, 74), (220, 243)]:
        theirs = 100.0 * binomtest(hits, n).proportion_ci(0.95, method="wilson").low
        ours = precision.wilson_lower(hits, n)
        check(abs(ours - theirs) < 1e-6, "Wilson %d/%d: %.6f, scipy %.6f" % (hits, n, ours, theirs))
    check(43.0 < precision.wilson_lower(3, 3) < 45.0, "3 of 3 is not about 44 %")
    check(precision.wilson_lower(0, 0) == 0.0, "no answers claim something")


def folds():
    idents = list(range(1001, 1137)) + list(range(2001, 2138))
    a = precision.fold_of(idents)
    b = precision.fold_of(list(reversed(idents)))
    check(a == b, "the folds depend on the order of the idents")
    sizes = np.bincount(list(a.values()), minlength=precision.FOLDS)
    check(sizes.max() - sizes.min() <= 1, "unbalanced folds %s" % sizes)
    check(sorted(a) == sorted(idents), "idents lost")


def thresholds():
    values = np.array([5.0, 4.0, 3.0, 2.0, 1.0, 0.0] + [-1.0] * 20)
    truth = np.array([True] * 5 + [False] + [False] * 20)
    # Five right answers of five: Wilson bound 56.6 %; of six (one wrong): 43.6 %.
    check(precision.choose_threshold(values, truth, 55.0) == 1.0, "not the loosest threshold at 55 %")
    check(precision.choose_threshold(values, truth, 60.0) is None, "a threshold where none reaches 60 %")
    # Tied values are answered together: no threshold splits them.
    tied = np.array([1.0, 1.0, 1.0, 0.0])
    check(precision.choose_threshold(tied, np.array([True, True, False, False]), 20.0) == 1.0, "ties split")


def synthetic(separation, seed, n):
    rng = np.random.default_rng(seed)
    y = rng.random(n) < 0.4
    x = rng.normal(size=(n, 12))
    x[:, 0] += separation * y
    x[:, 1] -= 0.5 * separation * y
    return x, y


def tables():
    for seed in (1, 2, 3):
        x, y = synthetic(0.0, seed, 240)
        fold = np.array([k % precision.FOLDS for k in range(len(y))])
        outer, inner = precision.nested_values(x, y, fold, build.train, build.scaled)
        for positive in (True, False):
            rows, _ = precision.table_rows(outer, inner, y, fold, positive)
            check(rows == [], "noise gets rows %s (seed %d, %s)" % (rows, seed, "yes" if positive else "no"))
    # Enough members for a bound of 95 % on either side.
    x, y = synthetic(4.0, 7, 600)
    fold = np.array([k % precision.FOLDS for k in range(len(y))])
    outer, inner = precision.nested_values(x, y, fold, build.train, build.scaled)
    model = build.train(x, y)
    fresh_x, fresh_y = synthetic(4.0, 8, 4000)
    fresh = build.scaled(model, fresh_x)
    for positive in (True, False):
        rows, _ = precision.table_rows(outer, inner, y, fold, positive)
        levels = [level for _, _, level in rows]
        check(95.0 in levels or 99.0 in levels, "a separable class gets no row at 95 %% (%s)" % rows)
        thresholds_ = [t for _, t, _ in rows]
        check(thresholds_ == sorted(thresholds_, reverse=positive), "rows not moving outward: %s" % rows)
        claimed = [p for p, _, _ in rows]
        check(claimed == sorted(claimed, reverse=True), "precisions not falling: %s" % rows)
        for p, t, _ in rows:
            answered = fresh >= t if positive else fresh <= t
            right = (fresh_y if positive else ~fresh_y)[answered]
            check(len(right) > 0 and 100.0 * right.mean() >= p,
                  "row %.1f at %.3f holds %.1f %% on fresh spectra" % (p, t, 100.0 * right.mean()))


def main():
    np.seterr(all="raise")
    wilson()
    folds()
    thresholds()
    tables()
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
