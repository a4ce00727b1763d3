"""Helpers of the installation-data subcommand: the records of both shared spectra sets, the safe writer
and the notice section it keeps in data/NOTICE."""
import csv
import os
import re
import unicodedata

from rdkit import Chem

from build import write  # noqa: F401  (the one writer of the tool: temporary file and rename)

# The sets of real spectra beside the checkout, in ident order of their files.
SETS = ("ei-spectra", "ei-spectra-b")
# The first line of the notice section this subcommand writes; what follows it is rewritten on every run.
NOTICE_MARK = "Installation data of KARVEN-MS"


def ascii_text(text):
    """A name as the spectra file holds it: compatibility forms (full-width letters) folded, then plain
    ASCII, so that every program reads the same bytes."""
    folded = unicodedata.normalize("NFKC", text)
    return folded.encode("ascii", "replace").decode("ascii")


def read_jdx(path):
    """ident -> list of (mass, intensity) of a JCAMP-DX file of the shared sets."""
    spectra, ident, peaks, in_data = {}, None, [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("##TITLE="):
                ident, peaks, in_data = int(line.split("=", 1)[1]), [], False
            elif line.startswith("##XYDATA="):
                in_data = True
            elif line.startswith("##END="):
                spectra[ident] = peaks
                in_data = False
            elif in_data and line and not line.startswith("##"):
                for pair in line.split():
                    mass, intensity = pair.split(",")
                    peaks.append((int(mass), float(intensity)))
    return spectra


def read_records(shared_data, cc_by_only):
    """The records of both sets, in ident order, each with its peaks and RDKit molecule (Kekule form,
    hydrogens implicit)."""
    records = []
    for name in SETS:
        folder = os.path.join(shared_data, name)
        peaks = read_jdx(os.path.join(folder, "spectra.jdx"))
        with open(os.path.join(folder, "index.tsv"), newline="", encoding="utf-8") as f:
            for r in csv.DictReader(f, delimiter="\t"):
                if cc_by_only and r["license"] != "CC BY":
                    continue
                r["ident"] = int(r["ident"])
                r["peaks"] = peaks[r["ident"]]
                mol = Chem.MolFromSmiles(r["smiles"])
                Chem.Kekulize(mol, clearAromaticFlags=True)
                r["mol"] = mol
                r["set"] = name
                records.append(r)
    return sorted(records, key=lambda r: r["ident"])


def formula_entries(formula):
    """(symbol, count) of a formula text, in its order."""
    return [(s, int(n) if n else 1) for s, n in re.findall(r"([A-Z][a-z]?)(\d*)", formula)]


def merge_notice(path, section):
    """The notice with everything from this subcommand's mark on replaced by `section` (which starts with
    the mark); the classification part before it stays as it is."""
    head = ""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        at = text.find(NOTICE_MARK)
        head = text if at < 0 else text[:at]
        if head and not head.endswith("\n\n"):
            head = head.rstrip("\n") + "\n\n"
    return head + section


def kept_section(path):
    """The section of this subcommand in an existing notice (empty when there is none), for a writer of
    the rest of the notice to keep."""
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    at = text.find(NOTICE_MARK)
    return "" if at < 0 else "\n" + text[at:]
