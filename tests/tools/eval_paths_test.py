#!/usr/bin/env python3
"""Where the evaluation tools look for the shared EI spectra and put their temporary folders.

    eval_paths_test.py FORMULA_RANK GROUP_FIT SHARED-EI-SPECTRA-FOLDER

A copy of each tool is placed in a checkout of its own (a folder with "CMakeLists.txt" and "src/", the tool
in "build/tools/"), with a spectra file and an index beside it in "../shared/data/ei-spectra/" that hold one
light spectrum of the shared set under an ident that the shared set does not have. Run from another working
folder and without -j/-i, the tools must find that spectrum; a $TMPDIR that is no folder must stop them with a
message, not send them elsewhere. Exit 0 when all hold, 1 otherwise, 77 without the shared spectra.
"""
import os
import shutil
import subprocess
import sys
import tempfile

IDENT = "999999"


def light_spectrum(shared):
    """The index header, one index row (ident replaced) and the JCAMP-DX block of a light spectrum whose
    molecular ion is seen."""
    with open(os.path.join(shared, "index.tsv")) as f:
        header = f.readline()
        for line in f:
            cells = line.rstrip("\r\n").split("\t")
            if len(cells) > 5 and cells[5] == "1" and int(cells[4]) <= 160 and set(cells[3]) <= set("CHNO0123456789"):
                ident = cells[0]
                row = "\t".join([IDENT] + cells[1:]) + "\n"
                break
        else:
            return None
    block, inside = [], False
    with open(os.path.join(shared, "spectra.jdx")) as f:
        for line in f:
            if line.startswith("##TITLE="):
                inside = line.split("=", 1)[1].strip() == ident
                if inside:
                    line = "##TITLE= " + IDENT + "\n"
            if inside:
                block.append(line)
                if line.startswith("##END="):
                    break
    return header, row, "".join(block), cells[3]


def checkout(root, tools, spectrum):
    """A checkout under root with copies of the tools; the spectrum beside it unless spectrum is None."""
    co = os.path.join(root, "co")
    os.makedirs(os.path.join(co, "src"))
    os.makedirs(os.path.join(co, "build", "tools"))
    open(os.path.join(co, "CMakeLists.txt"), "w").close()
    copies = {}
    for name, path in tools.items():
        copies[name] = os.path.join(co, "build", "tools", name)
        shutil.copy2(path, copies[name])
    if spectrum is not None:
        header, row, block, _ = spectrum
        data = os.path.join(root, "shared", "data", "ei-spectra")
        os.makedirs(data)
        with open(os.path.join(data, "index.tsv"), "w") as f:
            f.write(header + row)
        with open(os.path.join(data, "spectra.jdx"), "w") as f:
            f.write(block)
    return copies


def run(args, cwd, env=None):
    r = subprocess.run(args, cwd=cwd, env=env, capture_output=True, text=True, timeout=600)
    return r.returncode, r.stdout + r.stderr


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    tools = {"formula_rank": os.path.abspath(sys.argv[1]), "group_fit": os.path.abspath(sys.argv[2])}
    shared = sys.argv[3]
    if not os.path.exists(os.path.join(shared, "spectra.jdx")):
        print("the shared EI spectra are not at hand: skipped")
        return 77
    spectrum = light_spectrum(shared)
    if spectrum is None:
        print("no light spectrum with a seen molecular ion in the shared set")
        return 1
    formula = spectrum[3]
    problems = []
    with tempfile.TemporaryDirectory() as root:
        elsewhere = os.path.join(root, "elsewhere")
        os.makedirs(elsewhere)
        copies = checkout(os.path.join(root, "a"), tools, spectrum)
        env = dict(os.environ)
        env.pop("TMPDIR", None)
        cases = [
            # (what, command, environment, exit code, text in the output)
            ("formula_rank finds the spectra beside its checkout",
             [copies["formula_rank"], "-m", "160", "-c", "1", "-e", "1"], env, 0, "spectra 1 "),
            ("group_fit finds the spectrum beside its checkout",
             [copies["group_fit"], "-k", IDENT, formula], env, 0, "formula "),
        ]
        tmp = os.path.join(root, "tmp")
        os.makedirs(tmp)
        cases.append(("formula_rank takes $TMPDIR", [copies["formula_rank"], "-m", "160", "-c", "1", "-e", "1"],
                      dict(env, TMPDIR=tmp), 0, "spectra 1 "))
        no_folder = os.path.join(root, "no-folder")
        open(no_folder, "w").close()
        for name in ("formula_rank", "group_fit"):
            args = [copies[name], "-m", "160", "-c", "1"] if name == "formula_rank" else [copies[name], "-k", IDENT,
                                                                                           formula]
            cases.append((name + " stops on a $TMPDIR that is no folder", args, dict(env, TMPDIR=no_folder), 2,
                          "cannot make a folder " + no_folder + "/" + name + "."))
        # Without spectra beside the checkout the synthetic check still runs, and the real part is skipped.
        bare = checkout(os.path.join(root, "b"), tools, None)
        cases.append(("formula_rank -s without spectra beside its checkout", [bare["formula_rank"], "-s"], env, 77,
                      "synthetic C7H5ClO"))
        for what, args, environment, code, text in cases:
            got, output = run(args, elsewhere, environment)
            ok = got == code and text in output
            print(("ok   " if ok else "FAIL ") + what + f": exit {got}")
            if not ok:
                problems.append(what)
                print(output[-2000:])
        if os.listdir(tmp):
            problems.append("formula_rank left " + ", ".join(os.listdir(tmp)) + " in $TMPDIR")
            print("FAIL " + problems[-1])
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
