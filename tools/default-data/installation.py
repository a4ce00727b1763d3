"""The rest of an installation's data: the default spectra file, the reaction folder, the permanent badlist
and the fragment substructures (subcommand "installation" of build.py).

Writes, under the output folder (default: data/ of the checkout):
  tra/default.tra        every shared spectrum as a Transpec record with the connection table of its structure
  rxn/<mechanism>.rxn    the electron-impact mechanisms of the ranking by fragmentation
  sub/permbad/<name>     the patterns of the generator's permanent badlist
  sub/fragments/<name>   the fragment substructures of the ranking by substructures
  NOTICE                 its own section: where these files come from, with every record's licence
and, for the full set only, the structures and RDKit's matches of the substructures that the tests compare
our own search with (tests/handover/data/installation_structures.sdf, installation_matches.txt).

Inputs: ../shared/data/ei-spectra and ei-spectra-b beside the checkout (index.tsv and spectra.jdx of each)
and the tables of mechanisms.py and substructure_files.py. The output is the same byte for byte on every run.

  build.py installation [--shared DIR] [--out DIR] [--tests DIR] [--cc-by-only]
"""
import argparse
import os
import sys

from rdkit import Chem, RDLogger

import build
import mechanisms
import substructure_files
import transpec_file
from install_common import NOTICE_MARK, merge_notice, read_records, write

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def replace_folder(folder, files):
    """Writes `files` (name -> text) into `folder` and removes every other file there, so that a name
    dropped from the tables leaves no stale file behind."""
    os.makedirs(folder, exist_ok=True)
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name not in files and os.path.isfile(path):
            os.remove(path)
    for name, text in sorted(files.items()):
        write(os.path.join(folder, name), text)


def notice_section(records, cc_by_only, mechs):
    lines = [
        NOTICE_MARK,
        "",
        "tra/default.tra holds the 70 eV EI mass spectra of the MassBank records listed below (ident, name,",
        "formula, nominal mass and peaks of each), with connection tables that tools/default-data computed from",
        "the records' SMILES with RDKit. Each spectrum keeps the licence of its record; the authors are named",
        "with each record.",
        "",
        "Set: %s (%d records)." % ("CC BY records only" if cc_by_only else "all records", len(records)),
        "",
        "rxn/ (%d mechanisms), sub/permbad/, sub/fragments/ and html/ were written for KARVEN-MS from textbook"
        % len(mechs),
        "chemistry and hold no data of these records; the shared structures were only used to check that no",
        "permanent badlist pattern occurs in them.",
        "",
        "ident\taccession\tlicence\tauthors",
    ]
    for r in records:
        lines.append("%d\t%s\t%s\t%s" % (r["ident"], r["accession"], r["license"], r["authors"]))
    return "\n".join(lines) + "\n"


def explicit_h(records):
    mols = {}
    for r in records:
        mol = Chem.AddHs(Chem.MolFromSmiles(r["smiles"]))
        Chem.Kekulize(mol, clearAromaticFlags=True)
        mols[r["ident"]] = mol
    return mols


def structures_sdf(records):
    """The structures as build.structures_sdf writes them, with the charges also in "M  CHG" lines, which
    readers that pass over the atom block's charge field take."""
    blocks = build.structures_sdf(records).split("$$$$\n")
    out = []
    for r, block in zip(records, blocks):
        heavy = Chem.RemoveHs(r["mol"], sanitize=False)
        charged = [(a.GetIdx() + 1, a.GetFormalCharge()) for a in heavy.GetAtoms() if a.GetFormalCharge() != 0]
        if charged:
            line = "M  CHG%3d" % len(charged) + "".join(" %3d %3d" % c for c in charged)
            block = block.replace("\nM  END\n", "\n" + line + "\nM  END\n", 1)
        out.append(block)
    return "$$$$\n".join(out + blocks[len(records):])


def matches_file(records, mols):
    lines = ["# The structures of installation_structures.sdf in which RDKit finds each substructure of",
             "# data/sub/permbad and data/sub/fragments (Kekule form, explicit hydrogens); written by",
             "# tools/default-data/build.py installation. One line per file: folder, name, idents. %d structures."
             % len(records)]
    for folder, entries in (("permbad", substructure_files.PERMBAD), ("fragments", substructure_files.FRAGMENTS)):
        lines += [folder + " " + line for line in substructure_files.matches(entries, records, mols)]
    return "\n".join(lines) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(prog="build.py installation", description=__doc__.split("\n")[0])
    ap.add_argument("--shared", default=os.path.join(ROOT, "..", "shared", "data"),
                    help="folder holding ei-spectra and ei-spectra-b")
    ap.add_argument("--out", default=os.path.join(ROOT, "data"))
    ap.add_argument("--tests", default=os.path.join(ROOT, "tests", "handover", "data"),
                    help="folder of the structures and matches the tests read (full set only)")
    ap.add_argument("--cc-by-only", action="store_true")
    args = ap.parse_args(argv)
    RDLogger.DisableLog("rdApp.*")

    records = read_records(args.shared, args.cc_by_only)
    write(os.path.join(args.out, "tra", "default.tra"), transpec_file.spectra_file(records))

    mechs = mechanisms.mechanisms()
    replace_folder(os.path.join(args.out, "rxn"), {m.file: mechanisms.reaction_file(m) for m in mechs})
    for folder, entries in (("permbad", substructure_files.PERMBAD), ("fragments", substructure_files.FRAGMENTS)):
        replace_folder(os.path.join(args.out, "sub", folder),
                       {e[0]: substructure_files.sub_file(e) for e in entries})

    mols = explicit_h(records)
    for name, q in ((e[0], substructure_files.query(e)) for e in substructure_files.PERMBAD):
        hits = [r["ident"] for r in records if mols[r["ident"]].HasSubstructMatch(q)]
        if hits:
            sys.exit("permbad pattern %s occurs in %s" % (name, " ".join(map(str, hits))))

    notice = os.path.join(args.out, "NOTICE")
    write(notice, merge_notice(notice, notice_section(records, args.cc_by_only, mechs)))

    if not args.cc_by_only:
        for r in records:
            r["mol"] = mols[r["ident"]]
        write(os.path.join(args.tests, "installation_structures.sdf"), structures_sdf(records))
        write(os.path.join(args.tests, "installation_matches.txt"), matches_file(records, mols))
    return 0
