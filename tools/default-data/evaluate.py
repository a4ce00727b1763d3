#!/usr/bin/python3
"""How the default classification data does on spectra it was not built from: 10-fold cross-validation
over the shared spectra (both sets), every figure from data built without the fold it is measured on.

For each fold K (the folds of precision.py) build.py --hold-out K makes the data of the other nine folds
under WORK/fold-K/data, and the spectra of fold K are measured with it:

- classes: each classifier of the fold's data answers the fold's spectra (the discriminant value and the
  precision tables evaluated as the workbench does); per class and side, at 95 and 90 %, the answers, the
  right ones among them and the precision the tables claimed for them;
- formula: formula_rank -r with the fold's data beside the same run without -r;
- elemcomp: elem_comp_table -r with the fold's data beside the same run without -r;
- expert: expert_rank -r with the fold's data on the lightest spectra of the fold, and the rank of the
  true structure among its structures (expert_rank_figures.py).

The figures are printed as tables, over all spectra and over the second set alone (idents from 2001).

  evaluate.py [--tools DIR] [--work DIR] [--jobs N] [--seconds S] [--expert-spectra N] [STEP...]

STEP is one of classes, formula, elemcomp, expert, expert90 (Expert Mode at a Vedra no precision of 90;
default: all). WORK (default /tmp/default-data-eval)
keeps the fold data, the runs' output and the tools' kept results, so that a stopped evaluation resumes.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys

import numpy as np

import build
import precision

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SECOND_SET = 2001


# ---------------------------------------------------------------- the folds' files

def jcamp_records(path):
    """The records of a JCAMP-DX file by ident, each as its text."""
    records, lines, ident = {}, [], None
    with open(path) as f:
        for line in f:
            lines.append(line)
            if line.startswith("##TITLE="):
                ident = int(line.split("=", 1)[1])
            if line.startswith("##END="):
                records[ident] = "".join(lines)
                lines, ident = [], None
    return records


def write_set(folder, idents, spectra, index_head, index_rows):
    os.makedirs(folder, exist_ok=True)
    build.write(os.path.join(folder, "spectra.jdx"), "".join(spectra[i] for i in idents))
    build.write(os.path.join(folder, "index.tsv"), index_head + "".join(index_rows[i] for i in idents))


def prepare(args, sets):
    spectra, index_rows, head = {}, {}, None
    for shared in sets:
        spectra.update(jcamp_records(os.path.join(shared, "spectra.jdx")))
        with open(os.path.join(shared, "index.tsv")) as f:
            head = f.readline()
            for line in f:
                index_rows[int(line.split("\t", 1)[0])] = line
    idents = sorted(index_rows)
    folds = precision.fold_of(idents)
    write_set(os.path.join(args.work, "all"), idents, spectra, head, index_rows)
    for k in range(precision.FOLDS):
        folder = os.path.join(args.work, "fold-%d" % k)
        write_set(folder, [i for i in idents if folds[i] == k], spectra, head, index_rows)
        if not os.path.exists(os.path.join(folder, "data", "NOTICE")):
            subprocess.run([sys.executable, os.path.join(HERE, "build.py"), "--hold-out", str(k), "--tools", args.tools,
                            "--out", os.path.join(folder, "data"), "--report", os.path.join(folder, "report.tsv")]
                           + sum((["--shared", s] for s in sets), []), check=True, stderr=subprocess.DEVNULL)
    return idents, folds


# ---------------------------------------------------------------- classes

def read_mcl(path):
    """The classifiers of a text classifier file: name, yes rows, no rows (precision, low, high), terms
    (weight, feature label as feature_dump writes it)."""
    out = []
    with open(path) as f:
        lines = [line.rstrip("\n") for line in f]
    i = 0
    cls = None
    while i < len(lines):
        line = lines[i]
        if line.startswith("/M_ID"):
            cls = {"yes": [], "no": [], "terms": []}
        elif line.startswith("/M_NAM1"):
            cls["name"] = line.split(" ", 3)[3]
        elif line.startswith("/M_LIM1") or line.startswith("/M_LIM2"):
            n = int(line.split()[1])
            rows = [tuple(float(v) for v in lines[i + 1 + j].split()) for j in range(n)]
            cls["yes" if line.startswith("/M_LIM1") else "no"] = [(p, lo, hi) for p, _, lo, hi in rows]
            i += n
        elif line.startswith("/M_LDA"):
            n = int(line.split()[1])
            for j in range(n):
                cells = lines[i + 1 + j].split()
                cls["terms"].append((float(cells[0]), ":".join(cells[1:])))
            i += n
        elif line.startswith("/M_END"):
            out.append(cls)
        i += 1
    return out


def signed_precision(cls, v, least=50.0):
    """The signed precision of value v: positive for a yes answer, negative for a no answer, 0 for none."""
    no, yes = cls["no"], cls["yes"]
    if no[-1][1] <= v <= no[-1][2] and no[0][0] >= least:
        j = len(no) - 1
        while j > 0 and v <= no[j - 1][2]:
            j -= 1
        return -no[j][0] if no[j][0] >= least else 0.0
    if v < yes[-1][1] or v > yes[-1][2] or yes[0][0] < least:
        return 0.0
    j = len(yes) - 1
    while j > 0 and v >= yes[j - 1][1]:
        j -= 1
    return yes[j][0] if yes[j][0] >= least else 0.0


def classes_step(args, sets, idents, folds):
    records = {r["ident"]: r for r in build.read_records(sets, False)}
    classes = build.read_classes()
    build.label(list(records.values()), classes)
    members = {c["name"]: c["members"] for c in classes}
    labels, features = build.read_features(args.tools, sets)
    column = {label: j for j, label in enumerate(labels)}
    # tally[(class, side, level, subset)] = [answers, right, claimed sum]
    tally = collections.defaultdict(lambda: [0, 0, 0.0])
    for k in range(precision.FOLDS):
        for cls in read_mcl(os.path.join(args.work, "fold-%d" % k, "data", "mcl", "160-9609.mcl")):
            for i in idents:
                if folds[i] != k:
                    continue
                v = np.float32(0)
                for w, label in cls["terms"]:
                    v = np.float32(v + np.float32(w) * np.float32(features[i][column[label]]))
                r = signed_precision(cls, float(v))
                if abs(r) <= 1:
                    continue
                right = (i in members[cls["name"]]) == (r > 0)
                for level in (95.0, 90.0):
                    if abs(r) < level:
                        continue
                    for subset in ("all", "b") if i >= SECOND_SET else ("all",):
                        t = tally[(cls["name"].strip(), "yes" if r > 0 else "no", level, subset)]
                        t[0] += 1
                        t[1] += right
                        t[2] += abs(r)
    shipped = {c["name"].strip(): c for c in read_mcl(os.path.join(ROOT, "data", "mcl", "160-9609.mcl"))}
    for subset, title in (("all", "all %d spectra" % len(idents)),
                          ("b", "the second set (%d spectra)" % sum(i >= SECOND_SET for i in idents))):
        print("\n### Class answers on held-out folds, %s\n" % title)
        print("| class | members | side | shipped claims @95 | held-out @95: claimed / right of answers | "
              "shipped claims @90 | held-out @90: claimed / right of answers |")
        print("|---|---|---|---|---|---|---|")
        for cls in classes:
            name = cls["name"].strip()
            n_members = len(cls["members"] & set(i for i in idents if subset == "all" or i >= SECOND_SET))
            for side in ("yes", "no"):
                cells = []
                for level in (95.0, 90.0):
                    rows = shipped[name][side] if name in shipped else []
                    kept = [p for p, _, _ in rows if p >= level]
                    cells.append("%.1f %%" % kept[-1] if kept else "-")
                    n, right, claimed = tally[(name, side, level, subset)]
                    cells.append("%.1f %% / %.1f %% of %d" % (claimed / n, 100.0 * right / n, n) if n else "no answer")
                print("| %s | %d | %s | %s |" % (name, n_members, side, " | ".join(cells)))


# ---------------------------------------------------------------- formula_rank and elem_comp_table

def run_tool(args, name, options, folder, root=None, log=None):
    cmd = [os.path.join(args.tools, name), "-v", "-P", str(args.jobs), "-t", str(args.seconds),
           "-k", os.path.join(args.work, "keep-" + name), "-j", os.path.join(folder, "spectra.jdx"),
           "-i", os.path.join(folder, "index.tsv")] + options
    if root:
        cmd += ["-r", root]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    if log:
        build.write(log, out)
    return out


def formula_lines(out):
    """ident -> (rank by the match value, true formula among the candidates), None when unfinished."""
    result = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\d+) +\S+ +m= *\d+ +(.*)", line)
        if not m:
            continue
        if "unfinished" in m.group(2):
            result[int(m.group(1))] = None
            continue
        pre = int(re.search(r"pre +(-?\d+)", line).group(1))
        match = int(re.search(r"match +(-?\d+)", line).group(1))
        result[int(m.group(1))] = (match, pre != 0)
    return result


def elemcomp_lines(out):
    """ident -> (position among the suggested, true formula among the candidates), None when unfinished."""
    result = {}
    for line in out.splitlines():
        cells = line.split()
        if len(cells) < 4 or not cells[0].isdigit():
            continue
        if cells[3] == "unfinished":
            result[int(cells[0])] = None
            continue
        # The position among the rated candidates is 0 only when the true formula is not a candidate.
        result[int(cells[0])] = (int(cells[5]), int(cells[4]) != 0)
    return result


def rank_row(name, ranks):
    done = [r for r in ranks if r is not None]
    n = len(done)
    if n == 0:
        return "| %s | 0 | | | | | | |" % name
    pos = sorted((r[0] if r[0] > 0 else 10 ** 9) for r in done)
    median = pos[n // 2] if n % 2 else (pos[n // 2 - 1] + pos[n // 2]) / 2
    pct = lambda k: "%.1f %%" % (100.0 * k / n)
    return "| %s | %d | %s | %s | %s | %s | %s | %d |" % (
        name, n, pct(sum(p == 1 for p in pos)), pct(sum(p <= 3 for p in pos)), pct(sum(p <= 10 for p in pos)),
        "not ranked" if median >= 10 ** 9 else "%g" % median, pct(sum(not r[1] for r in done)),
        len(ranks) - n)


def ranking_step(args, idents, folds, tool, options, parse, title):
    plain = parse(run_tool(args, tool, options, os.path.join(args.work, "all"),
                           log=os.path.join(args.work, "%s-plain.txt" % tool)))
    with_data = {}
    for k in range(precision.FOLDS):
        folder = os.path.join(args.work, "fold-%d" % k)
        with_data.update(parse(run_tool(args, tool, options, folder, root=os.path.join(folder, "data"),
                                        log=os.path.join(folder, "%s-r.txt" % tool))))
    for subset, keep in (("all", lambda i: True), ("second set", lambda i: i >= SECOND_SET)):
        evaluated = [i for i in idents if i in plain and i in with_data and keep(i)]
        print("\n### %s, %s (%d spectra)\n" % (title, subset, len(evaluated)))
        print("| run | spectra | first | top 3 | top 10 | median | true formula not a candidate | unfinished |")
        print("|---|---|---|---|---|---|---|---|")
        print(rank_row("without -r", [plain[i] for i in evaluated]))
        print(rank_row("-r, the fold's data", [with_data[i] for i in evaluated]))


# ---------------------------------------------------------------- expert_rank

def expert_fold(args, k, no_precision):
    """expert_rank on the lightest spectra of fold k with the fold's data and the Vedra no precision given
    (None: the settings' start value), unless its lines are kept. Returns the lines' file and the folder of
    the structures."""
    folder = os.path.join(args.work, "fold-%d" % k)
    tag = "" if no_precision is None else "-o%g" % no_precision
    lines = os.path.join(folder, "expert_rank%s.txt" % tag)
    out = os.path.join(folder, "expert" + tag)
    if not os.path.exists(lines):
        text = subprocess.run([os.path.join(args.tools, "expert_rank"), "-n", str(args.expert_spectra),
                               "-r", os.path.join(folder, "data"), "-j", os.path.join(folder, "spectra.jdx"),
                               "-i", os.path.join(folder, "index.tsv"), out]
                              + ([] if no_precision is None else ["-o", "%g" % no_precision]),
                              check=True, capture_output=True, text=True).stdout
        build.write(lines, text)
    return lines, out


def expert_step(args, sets, no_precision=None):
    index_all = os.path.join(args.work, "all", "index.tsv")
    rows = []
    # One fold a worker: each run is a single process on one spectrum after another.
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        files = list(pool.map(lambda k: expert_fold(args, k, no_precision), range(precision.FOLDS)))
    for lines, out in files:
        figures = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "expert_rank_figures.py"), lines, out,
                                  index_all], check=True, capture_output=True, text=True).stdout
        for line in figures.splitlines()[1:]:
            cells = line.split()
            if len(cells) >= 6 and cells[0].isdigit():
                rows.append((int(cells[0]), cells[3] == "yes", int(cells[4]),
                             None if cells[5] == "-" else int(cells[5])))
    for subset, keep in (("all", lambda i: True), ("second set", lambda i: i >= SECOND_SET)):
        chosen = [r for r in rows if keep(r[0])]
        n = len(chosen)
        if n == 0:
            continue
        generated = [r for r in chosen if r[2] > 0]
        found = sorted(r[3] for r in chosen if r[3] is not None)
        print("\n### Expert Mode with the fold's data, Vedra no precision %s, %s (the %d lightest spectra of each "
              "fold, %d in all)\n" % ("95 (start value)" if no_precision is None else "%g" % no_precision, subset,
                                      args.expert_spectra, n))
        print("| spectra | true formula suggested | structures generated | true structure among them | "
              "rank 1 | top 10 | median rank |")
        print("|---|---|---|---|---|---|---|")
        print("| %d | %d | %d | %d | %d | %d | %s |" % (
            n, sum(r[1] for r in chosen), len(generated), len(found), sum(r == 1 for r in found),
            sum(r <= 10 for r in found), found[len(found) // 2] if found else "-"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    shared = os.path.join(ROOT, "..", "shared", "data")
    ap.add_argument("--shared", action="append", help="a set of spectra (default: both shared sets)")
    ap.add_argument("--tools", default=os.path.join(ROOT, "build", "release", "tools"))
    ap.add_argument("--work", default="/tmp/default-data-eval")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seconds", type=int, default=150, help="time limit of one spectrum in the ranking tools")
    ap.add_argument("--expert-spectra", type=int, default=3, help="lightest spectra of each fold for expert_rank")
    ap.add_argument("steps", nargs="*", default=["classes", "formula", "elemcomp", "expert", "expert90"])
    args = ap.parse_args()
    sets = args.shared or [os.path.join(shared, "ei-spectra"), os.path.join(shared, "ei-spectra-b")]
    from rdkit import RDLogger
    RDLogger.DisableLog("rdApp.*")
    idents, folds = prepare(args, sets)
    for step in args.steps:
        if step == "classes":
            classes_step(args, sets, idents, folds)
        elif step == "formula":
            ranking_step(args, idents, folds, "formula_rank", ["-c", "10"], formula_lines,
                         "formula_rank -c 10 (rank by the match value)")
        elif step == "elemcomp":
            ranking_step(args, idents, folds, "elem_comp_table", ["-c", "10"], elemcomp_lines,
                         "elem_comp_table -c 10 (position among the suggested)")
        elif step == "expert":
            expert_step(args, sets)
        elif step == "expert90":
            expert_step(args, sets, 90.0)
        else:
            sys.exit("unknown step " + step)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
