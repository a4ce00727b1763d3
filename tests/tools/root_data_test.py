#!/usr/bin/python3
"""elem_comp_table -r and formula_rank -r on five light shared spectra, with the checkout's data/ folder
as the installation.

  root_data_test.py ELEM_COMP_TABLE FORMULA_RANK ROOT SPECTRA_DIR

Both tools must finish every spectrum with and without -r. With -r, each spectrum's answers name only
classes of ROOT's class information; where an element class answered no (at 90 %, the class selection's
threshold), no candidate formula may hold that element, so the first suggested formula must not either;
and the candidates with -r are never more than without it, since the classes only narrow the bounds.
Exit 77 when the shared spectra are missing.
"""
import re
import subprocess
import sys

ELEMENT_CLASSES = {"N": "N", "S": "S", "Si": "Si", "F": "F", "Cl": "Cl", "Br": "Br"}


def rows(cmd):
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        f = line.split()
        if len(f) >= 7 and f[0].isdigit():
            table[int(f[0])] = f
    return table, out


def elements(formula):
    return {sym for sym, n in re.findall(r"([A-Z][a-z]?)(\d*)", formula) if n != "0"}


def main():
    ect, rank, root, spectra = sys.argv[1:5]
    try:
        open(spectra + "/spectra.jdx").close()
    except OSError:
        print("shared spectra missing")
        return 77
    common = ["-n", "5", "-m", "180", "-c", "10", "-v", "-j", spectra + "/spectra.jdx", "-i", spectra + "/index.tsv"]
    plain, _ = rows([ect] + common)
    narrowed, text = rows([ect] + common + ["-r", root])
    assert len(plain) == 5 and sorted(plain) == sorted(narrowed), text
    names = set()
    with open(root + "/mci/160-9809.mci") as f:
        for line in f:
            if line.startswith("/C_NAME"):
                names.add(line.split(None, 3)[3].rstrip().replace(" ", "_"))
    answered_no = 0
    for ident, f in sorted(narrowed.items()):
        cands, first, answers = int(f[3]), f[6], f[7] if len(f) > 7 else "-"
        assert cands <= int(plain[ident][3]), (ident, cands, plain[ident][3])
        tokens = [] if answers == "-" else answers.split(",")
        for t in tokens:
            assert t[0] in "+-" and t[1:] in names, (ident, t)
            if t[0] == "-" and t[1:] in ELEMENT_CLASSES:
                answered_no += 1
                assert ELEMENT_CLASSES[t[1:]] not in elements(first), (ident, t, first)
    assert answered_no > 0, text
    r = subprocess.run([rank, "-n", "5", "-m", "180", "-e", "5", "-c", "3", "-r", root,
                        "-j", spectra + "/spectra.jdx", "-i", spectra + "/index.tsv"], capture_output=True, text=True)
    assert r.returncode == 0, r.stdout + r.stderr
    print("ok: %d element answers kept out of the suggestions" % answered_no)
    return 0


if __name__ == "__main__":
    sys.exit(main())
