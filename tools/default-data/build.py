#!/usr/bin/python3
"""Builds the default classification data of an installation from the shared EI spectra.

Writes, under the output folder (default: data/ of the checkout):
  sub/vedra/<name>.sub   one substructure file per class of classes.tsv
  mcl/160-9609.mcl       the LDA classifiers, text form; mcl/160-9609.mcb, the same in binary form
  mci/160-9809.mci       the class information: element and DBE limits, substructures for yes and no
  lrn/m1.lrn             the learn file: match value limits of the reliabilities 50..99
  pic/<number>.svg       a picture of each class whose name is a picture key
  NOTICE                 the records the files come from, with licence and authors
and, for the full set only, the structures and their RDKit matches that the tests compare the
substructure files with (tests/handover/data/default_classes.sdf, default_classes_matches.txt).

Inputs: the spectra and index of ../shared/data/ei-spectra and ../shared/data/ei-spectra-b, classes.tsv,
features.txt and match_values.tsv of this folder, and the tools feature_dump and mcl_to_mcb of a build
(--tools, default build/release/tools). The output is the same byte for byte on every run.

  build.py [--shared DIR]... [--out DIR] [--tools DIR] [--cc-by-only] [--hold-out K] [--report FILE]

--hold-out K builds the files without the spectra of fold K (0..9, the folds of precision.py), for the
evaluation of data on spectra it was not built from (evaluate.py).
"""
import argparse
import csv
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
import precision
from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor
from rdkit.Chem.Draw import rdMolDraw2D

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ELEMENTS = ["C", "H", "Br", "Cl", "F", "I", "N", "O", "P", "S", "Si"]
INF = "inf"
FEATURES_PER_CLASS = 8
# A class needs this many members among the structures to get a classifier.
MIN_MEMBERS = 8
# The atom types a pattern atom of an element may take: (charge word, valence).
ATOM_TYPES = {
    1: [("no", 1)], 6: [("no", 4)], 7: [("no", 3), ("+", 4), ("no", 5)], 8: [("no", 2), ("-", 1)],
    9: [("no", 1)], 14: [("no", 4)], 15: [("no", 3), ("no", 5)], 16: [("no", 2), ("no", 4), ("no", 6)],
    17: [("no", 1)], 35: [("no", 1)], 53: [("no", 1)],
}


def write(path, text, binary=False):
    """Writes through a temporary file in the same folder and renames it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp-")
    with os.fdopen(fd, "wb") as f:
        f.write(text if binary else text.encode("utf-8"))
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)


def fmt(x):
    """A float as the files hold it: six significant digits, C locale, no negative zero."""
    s = "%.6g" % x
    return "0" if s == "-0" else s


# ---------------------------------------------------------------- inputs

def read_records(sets, cc_by_only):
    rows = []
    for shared in sets:
        with open(os.path.join(shared, "index.tsv"), newline="") as f:
            rows += list(csv.DictReader(f, delimiter="\t"))
    if cc_by_only:
        rows = [r for r in rows if r["license"] == "CC BY"]
    for r in rows:
        r["ident"] = int(r["ident"])
        mol = Chem.AddHs(Chem.MolFromSmiles(r["smiles"]))
        Chem.Kekulize(mol, clearAromaticFlags=True)
        r["mol"] = mol
        r["counts"] = formula_counts(r["formula"])
    return sorted(rows, key=lambda r: r["ident"])


def formula_counts(formula):
    counts = dict.fromkeys(ELEMENTS, 0)
    for sym, n in re.findall(r"([A-Z][a-z]?)(\d*)", formula):
        counts[sym] += int(n) if n else 1
    return counts


def dbe(counts):
    """The double-bond equivalent, rounded down, from the main valences."""
    valence = {"C": 4, "Si": 4, "N": 3, "P": 3, "O": 2, "S": 2}
    doubled = 2 + sum(n * (valence.get(e, 1) - 2) for e, n in counts.items())
    return doubled // 2


def read_classes():
    classes = []
    with open(os.path.join(HERE, "classes.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, sub, picture, smarts, text = line.rstrip("\n").split("\t")
            key = picture != "-"
            classes.append({
                "name": name.ljust(10) if key else name, "sub": sub, "picture": picture,
                "smarts": smarts, "text": text, "query": Chem.MolFromSmarts(smarts)})
    return classes


def read_features(tools, sets):
    labels, table = None, {}
    for shared in sets:
        out = subprocess.run([os.path.join(tools, "feature_dump"), os.path.join(shared, "spectra.jdx"),
                              os.path.join(HERE, "features.txt")], check=True, capture_output=True, text=True).stdout
        lines = out.splitlines()
        labels = lines[0].split("\t")[1:]
        for line in lines[1:]:
            cells = line.split("\t")
            table[int(cells[0])] = np.array([float(c) for c in cells[1:]])
    return labels, table


# ---------------------------------------------------------------- substructure files

def sub_file(cls):
    q = cls["query"]
    n = q.GetNumAtoms()
    lines = ["KARVEN_SUBSTR_FILE 401", cls["sub"], "ATOMANZ %d" % n, "ATOMLIST"]
    for a in q.GetAtoms():
        z = a.GetAtomicNum()
        sym = Chem.GetPeriodicTable().GetElementSymbol(z)
        # Only the types whose valence holds the pattern's own bonds to the atom.
        bonded = sum(int(b.GetBondTypeAsDouble()) for b in a.GetBonds())
        types = [(c, v) for c, v in ATOM_TYPES[z] if v >= bonded]
        lines.append("%d %s" % (len(types), " ".join("%s %s NO %d" % (sym, c, v) for c, v in types)))
    lines.append("ADJLIST")
    order = {Chem.BondType.SINGLE: 1, Chem.BondType.DOUBLE: 2, Chem.BondType.TRIPLE: 3}
    for i in range(n):
        for j in range(i + 1, n):
            b = q.GetBondBetweenAtoms(i, j)
            # Atoms the pattern does not bind are not bound in the structure either (where the SMARTS would
            # allow a bond, as in a ring closing over them, the test against RDKit's matches tells).
            lines.append("1 %d" % (order[b.GetBondType()] if b is not None else 0))
    lines += ["TYPE_RESTR 0", "EDGE_RESTR 0", "INTERN_DISTANCES 0", "AROMATIC_RING_RESTR 0", "RING_RESTR 0",
              "SUB_SETS 0", "WITH_2D_COORDINATES NO", "CLOSED NO"]
    return "\n".join(lines) + "\n"


def structures_sdf(records):
    """The structures as V2000 records of heavy atoms, each atom with its total valence, so that a
    reader adds exactly the hydrogens of the structure."""
    charge_code = {0: 0, 1: 3, 2: 2, 3: 1, -1: 5, -2: 6, -3: 7}
    out = []
    for r in records:
        mol = Chem.RemoveHs(r["mol"], sanitize=False)
        mol.UpdatePropertyCache(strict=False)
        lines = [str(r["ident"]), "  default-data", ""]
        lines.append("%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (mol.GetNumAtoms(), mol.GetNumBonds()))
        for a in mol.GetAtoms():
            valence = a.GetTotalValence()
            lines.append("%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0%3d  0  0  0  0  0  0" % (
                0, 0, 0, a.GetSymbol(), charge_code[a.GetFormalCharge()], valence if valence else 15))
        for b in mol.GetBonds():
            lines.append("%3d%3d%3d  0" % (b.GetBeginAtomIdx() + 1, b.GetEndAtomIdx() + 1,
                                          int(b.GetBondTypeAsDouble())))
        lines.append("M  END")
        lines += [">  <ACCESSION>", r["accession"], "", ">  <LICENSE>", r["license"], "", "$$$$"]
        out.append("\n".join(lines))
    return "\n".join(out) + "\n"


def label(records, classes):
    for c in classes:
        c["members"] = {r["ident"] for r in records if r["mol"].HasSubstructMatch(c["query"])}


def matches_file(classes, records):
    lines = ["# The structures of default_classes.sdf that each substructure's SMARTS marks (RDKit, Kekule form",
             "# with explicit hydrogens); written by tools/default-data/build.py. One line per substructure file:",
             "# its name, then the idents. %d structures." % len(records)]
    for c in classes:
        lines.append(" ".join([c["sub"]] + [str(i) for i in sorted(c["members"])]))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------- classifiers

def scatter(z, y):
    """Mean difference of the classes and pooled within-class covariance (slightly ridged) of
    standardised columns."""
    a, b = z[y], z[~y]
    diff = a.mean(axis=0) - b.mean(axis=0)
    ca, cb = a - a.mean(axis=0), b - b.mean(axis=0)
    sw = (ca.T @ ca + cb.T @ cb) / (len(z) - 2) + 1e-3 * np.eye(z.shape[1])
    return diff, sw


def train(x, y):
    """Forward selection of a few columns by the separation of the class means (their squared
    Mahalanobis distance), then the linear discriminant on them. Returns the columns, the weights of the
    raw values, and the midpoint and half distance of the projected class means, which put the value on
    a scale where the means sit at -1 and +1."""
    mean = x.mean(axis=0)
    sd = x.std(axis=0)
    usable = sd > 1e-9
    z = np.zeros_like(x)
    z[:, usable] = (x[:, usable] - mean[usable]) / sd[usable]
    diff, sw = scatter(z, y)
    chosen = []
    for _ in range(FEATURES_PER_CLASS):
        # Gain of each column over the columns chosen (Schur complement of the chosen block).
        if chosen:
            ainv = np.linalg.inv(sw[np.ix_(chosen, chosen)])
            c = sw[chosen, :]
            num = (diff - c.T @ (ainv @ diff[chosen])) ** 2
            den = np.diag(sw) - np.einsum("ij,ij->j", c, ainv @ c)
        else:
            num, den = diff ** 2, np.diag(sw).copy()
        gain = np.full(len(diff), -1.0)
        ok = usable & (den > 1e-9)
        ok[chosen] = False
        gain[ok] = num[ok] / den[ok]
        best = int(np.argmax(gain))
        if gain[best] < 0:
            break
        chosen.append(best)
    w = np.linalg.solve(sw[np.ix_(chosen, chosen)], diff[chosen]) / sd[chosen]
    v = x[:, chosen] @ w
    m1, m0 = v[y].mean(), v[~y].mean()
    return chosen, w, (m1 + m0) / 2, (m1 - m0) / 2


def scaled(model, x):
    chosen, w, mid, half = model
    return (x[:, chosen] @ w - mid) / half


def classifier_text(number, cls, labels, model, yes, no):
    chosen, w, mid, half = model
    big = 1e6
    out = ["/M_ID 1 1 LDA-%04d" % number, "/M_NAM1 1 1 " + cls["name"], "/M_TXT1 1 1 " + cls["text"]]
    # Thresholds on the scaled value, back on the scale of the weighted sum.
    # A side without a row that reaches its level gets one row of precision 0 that never answers.
    out.append("/M_LIM1 %d 4" % max(len(yes), 1))
    for p, t, _ in yes:
        out.append("%s 0 %s %s" % (fmt(p), fmt(t * half + mid), fmt(big)))
    if not yes:
        out.append("0 0 %s %s" % (fmt(big), fmt(big)))
    out.append("/M_LIM2 %d 4" % max(len(no), 1))
    for p, t, _ in no:
        out.append("%s 0 %s %s" % (fmt(p), fmt(-big), fmt(t * half + mid)))
    if not no:
        out.append("0 0 %s %s" % (fmt(-big), fmt(-big)))
    args = [len(labels[j].split(":")) - 1 for j in chosen]
    out.append("/M_LDA %d %d" % (len(chosen), max(args)))
    for j, wj in zip(chosen, w):
        out.append("%s %s" % (fmt(wj), labels[j].replace(":", " ")))
    out.append("/M_END 1 1")
    return "\n".join(out) + "\n"


def build_classifiers(classes, records, labels, features):
    idents = [r["ident"] for r in records if r["ident"] in features]
    x = np.array([features[i] for i in idents])
    folds = precision.fold_of(idents)
    fold = np.array([folds[i] for i in idents])
    texts, report = [], []
    for k, cls in enumerate(classes, 1):
        y = np.array([i in cls["members"] for i in idents])
        if int(y.sum()) < MIN_MEMBERS:
            print("class %s: %d members, left out" % (cls["name"].strip(), int(y.sum())), file=sys.stderr)
            continue
        outer, inner = precision.nested_values(x, y, fold, train, scaled)
        yes, yes_measured = precision.table_rows(outer, inner, y, fold, True)
        no, no_measured = precision.table_rows(outer, inner, y, fold, False)
        # A no answer takes the values up to its threshold first, so the tables must not overlap.
        prior = 100.0 * float(y.mean())
        while yes and no and no[-1][1] >= yes[-1][1]:
            if no[-1][0] - (100.0 - prior) <= yes[-1][0] - prior:
                no.pop()
            else:
                yes.pop()
        if not yes and not no:
            print("class %s: no usable precision table, left out" % cls["name"].strip(), file=sys.stderr)
            continue
        model = train(x, y)
        texts.append(classifier_text(k, cls, labels, model, yes, no))
        cls["classifier"] = True
        report.append((cls, y, yes, no, yes_measured, no_measured, [labels[j] for j in model[0]]))
    return "".join(texts), report


# ---------------------------------------------------------------- class information

def class_info(cls, records):
    members = [r for r in records if r["ident"] in cls["members"]]
    others = [r for r in records if r["ident"] not in cls["members"]]
    out = ["/C_NAME 1 0 " + cls["name"]]
    # A yes answer: at least the atoms of the class's substructure and its rings and multiple bonds, which
    # every member has (checked here) and every other compound of the class has too.
    q = cls["query"]
    need = dict.fromkeys(ELEMENTS, 0)
    for atom in q.GetAtoms():
        need[atom.GetSymbol()] += 1
    sum1 = ["%s %d %s" % (e, need[e], INF) for e in ELEMENTS if need[e] > 0]
    assert all(r["counts"][e] >= need[e] for r in members for e in ELEMENTS)
    out += ["/C_SUM1 %d 0" % len(sum1)] + sum1
    bonds = q.GetBonds()
    least_dbe = len(bonds) - q.GetNumAtoms() + 1 + sum(int(b.GetBondTypeAsDouble()) - 1 for b in bonds)
    assert all(dbe(r["counts"]) >= least_dbe for r in members)
    # An element class: a no answer says the element is absent, which holds for every non-member.
    if q.GetNumAtoms() == 1:
        sym = q.GetAtomWithIdx(0).GetSymbol()
        assert all(r["counts"][sym] == 0 for r in others)
        out += ["/C_SUM2 1 0", "%s 0 0" % sym]
    if least_dbe > 0:
        out += ["/C_DBE1 1 0", "%d %s" % (least_dbe, INF)]
    out += ["/C_SUB1 2 1", "1 %s 1 %s 1 %s" % (cls["sub"], INF, INF)]
    # A no answer forbids the substructure: a group of one member that must hold, the member occurring
    # 0 times.
    out += ["/C_SUB2 2 1", "1 %s 1 1 0 0" % cls["sub"]]
    out.append("/C_END 0 0")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------- learn file

def learn_file(records):
    idents = {r["ident"] for r in records}
    true_values = []
    with open(os.path.join(HERE, "match_values.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            ident, _, is_true, value = line.split("\t")
            if int(ident) in idents and is_true == "1":
                true_values.append(float(value))
    true_values.sort()
    # The limit of reliability r keeps r percent of the true formulas.
    limits = [float(np.quantile(true_values, r / 100.0)) for r in range(50, 100)]
    for i in range(1, len(limits)):
        limits[i] = max(limits[i], limits[i - 1])
    lines = ["m1"] + [fmt(v) for v in limits]
    return "\n".join(lines) + "\n", len(true_values)


# ---------------------------------------------------------------- pictures

def picture(cls):
    q = cls["query"]
    mol = Chem.RWMol()
    for a in q.GetAtoms():
        mol.AddAtom(Chem.Atom(a.GetAtomicNum()))
    for b in q.GetBonds():
        mol.AddBond(b.GetBeginAtomIdx(), b.GetEndAtomIdx(), b.GetBondType())
    mol = mol.GetMol()
    mol.UpdatePropertyCache(strict=False)
    mol = Chem.RemoveHs(mol, sanitize=False)
    # Open valences are drawn as such, not filled with hydrogens.
    for a in mol.GetAtoms():
        a.SetNoImplicit(True)
    rdDepictor.SetPreferCoordGen(False)
    rdDepictor.Compute2DCoords(mol)
    d = rdMolDraw2D.MolDraw2DSVG(164, 164)
    d.drawOptions().addStereoAnnotation = False
    d.drawOptions().clearBackground = True
    d.DrawMolecule(mol)
    d.FinishDrawing()
    return d.GetDrawingText()


# ---------------------------------------------------------------- notice

def notice(records, classes, cc_by_only, hold_out=None):
    lines = [
        "Default classification data of KARVEN-MS",
        "",
        "The files under mcl/, mci/, lrn/, sub/vedra/ and pic/ were computed by tools/default-data/build.py",
        "from the 70 eV EI mass spectra and structures of the MassBank records listed below. Each record is",
        "published under the licence given with it; the authors are named with each record.",
        "",
        "Set: %s (%d records)." % ("CC BY records only" if cc_by_only else "all records", len(records))
        if hold_out is None else "Set: the records outside fold %d (%d records)." % (hold_out, len(records)),
    ]
    if any(r["license"] == "CC BY-SA" for r in records):
        lines += [
            "The classifiers (mcl/160-9609.mcl, mcl/160-9609.mcb), the class information (mci/160-9809.mci)",
            "and the learn file (lrn/m1.lrn) are derived from records under CC BY-SA 4.0 as well and are",
            "therefore distributed under CC BY-SA 4.0. The substructure files and pictures are drawn from the",
            "class patterns alone.",
        ]
    else:
        lines += ["All files are derived from records under CC BY 4.0 and are distributed under CC BY 4.0."]
    lines += ["", "accession\tlicence\tauthors"]
    for r in records:
        lines.append("%s\t%s\t%s" % (r["accession"], r["license"], r["authors"]))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------- main

def main():
    if sys.argv[1:2] == ["installation"]:
        import installation  # the rest of the installation data: build.py installation --help
        return installation.main(sys.argv[2:])
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    shared = os.path.join(ROOT, "..", "shared", "data")
    ap.add_argument("--shared", action="append",
                    help="a folder of spectra.jdx and index.tsv; given again for each set (default: both shared sets)")
    ap.add_argument("--out", default=os.path.join(ROOT, "data"))
    ap.add_argument("--tools", default=os.path.join(ROOT, "build", "release", "tools"))
    ap.add_argument("--tests", default=os.path.join(ROOT, "tests", "handover", "data"),
                    help="folder of the structures and matches the tests read (full set only)")
    ap.add_argument("--cc-by-only", action="store_true")
    ap.add_argument("--hold-out", type=int, choices=range(precision.FOLDS), metavar="K",
                    help="leave the spectra of fold K out")
    ap.add_argument("--report", help="write the cross-validated precision of each classifier to this file")
    args = ap.parse_args()
    sets = args.shared or [os.path.join(shared, "ei-spectra"), os.path.join(shared, "ei-spectra-b")]
    RDLogger.DisableLog("rdApp.*")
    np.seterr(all="raise")

    records = read_records(sets, args.cc_by_only)
    if args.hold_out is not None:
        folds = precision.fold_of([r["ident"] for r in records])
        records = [r for r in records if folds[r["ident"]] != args.hold_out]
    classes = read_classes()
    label(records, classes)
    for c in classes:
        write(os.path.join(args.out, "sub", "vedra", c["sub"] + ".sub"), sub_file(c))
    if not args.cc_by_only and args.hold_out is None:
        write(os.path.join(args.tests, "default_classes.sdf"), structures_sdf(records))
        write(os.path.join(args.tests, "default_classes_matches.txt"), matches_file(classes, records))

    labels, features = read_features(args.tools, sets)
    mcl, report = build_classifiers(classes, records, labels, features)
    mcl_path = os.path.join(args.out, "mcl", "160-9609.mcl")
    write(mcl_path, mcl)
    subprocess.run([os.path.join(args.tools, "mcl_to_mcb"), mcl_path, os.path.join(args.out, "mcl", "160-9609.mcb")],
                   check=True, stdout=subprocess.DEVNULL)
    write(os.path.join(args.out, "mci", "160-9809.mci"),
          "".join(class_info(c, records) for c in classes if c.get("classifier")))
    lrn, n_true = learn_file(records)
    write(os.path.join(args.out, "lrn", "m1.lrn"), lrn)
    for c in classes:
        if c["picture"] != "-":
            write(os.path.join(args.out, "pic", c["picture"] + ".svg"), picture(c))
    from install_common import kept_section  # the installation subcommand's part of the notice stays
    notice_path = os.path.join(args.out, "NOTICE")
    write(notice_path, notice(records, classes, args.cc_by_only, args.hold_out) + kept_section(notice_path))
    if args.report:
        write(args.report, report_text(report, n_true))


def report_text(report, n_true):
    """Per class and side, at 95 and 90 %: the precision the table claims and the right answers among
    the answers of the nested cross-validation behind it."""
    lines = ["class\tmembers\tfeatures\tyes@95 claimed (right/answers)\tyes@90\tno@95\tno@90"]
    for cls, y, yes, no, yes_measured, no_measured, feats in report:
        cells = []
        for rows, measured in ((yes, yes_measured), (no, no_measured)):
            for level in (95.0, 90.0):
                # The loosest row that answers at this level, with the answers of its own measurement.
                kept = [(p, row_level) for p, _, row_level in rows if p >= level]
                if kept:
                    hits, n = measured[kept[-1][1]]
                    cells.append("%.1f (%d/%d)" % (kept[-1][0], hits, n))
                else:
                    cells.append("-")
        lines.append("\t".join([cls["name"].strip(), str(int(y.sum())), ",".join(feats)] + cells))
    lines.append("learn file from %d true formulas" % n_true)
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(main())
