#!/usr/bin/env python3
"""expert_run: the Expert Mode road on one spectrum, ended as a user expects.

    expert_run_test.py EXPERT_RUN SPECTRA_FILE

- a spectrum without usable peaks says "Invalid spectrum !" and fails;
- with -t 1 a run that would go on for hours (no cap on the structures) is stopped, says so and fails;
- a small run (one formula, a few structures) finishes, ranks and writes every ranked structure as one SD
  record;
- 2,5-heptanedione (C7H12O2, M 128, a molecular ion of one weak peak) with the shipped classes at a no
  precision of 90: its true formula is among the suggested ones and structures of it are generated and
  ranked; with -v the figures in between show the classifier answers, the molecular mass among the masses
  tried and the true formula among the rated candidates.
Exit 0 when all hold, 1 otherwise.
"""
import os
import shutil
import subprocess
import sys
import tempfile

NO_PEAKS = ("/IDENT     1    0\n                          7\n/NAME      1    5\n empty\n"
            "/PEAKS     1    1\n    1.0   0.00\n/EOR       0    0\n")


def run(argv, work):
    env = dict(os.environ, HOME=work, XDG_CACHE_HOME=os.path.join(work, "cache"))
    try:
        p = subprocess.run(argv, env=env, cwd=work, capture_output=True, text=True, timeout=600,
                           stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "", "timed out"
    return p.returncode, p.stdout, p.stderr


def heptanedione(tool, spectra, work):
    folder = os.path.join(work, "heptanedione")
    rc, out, err = run([tool, "-v", "-p", "90", "-s", "20", "-c", "3", "-o", folder, spectra, "1003"], work)
    lines = out.splitlines()
    suggested = [l for l in lines if l.startswith("suggested formulas:") and "(match" in l]
    formulas = suggested[0].split()[2::3] if suggested else []
    made = [int(l.split(": ")[1]) for l in lines if l.startswith("structures: ")]
    ranked = [l for l in lines if l.startswith("  ") and ". C7H12O2 " in l + " "]
    masses = [l.split(":")[1].split() for l in lines if l.startswith("candidate masses:")]
    rated = lines[lines.index("rated candidates (match value, lower is better):") + 1:] \
        if "rated candidates (match value, lower is better):" in lines else []
    problems = []
    if rc != 0 or "Computation finished successfully !" not in out:
        problems.append("exit %s" % rc)
    if "C7H12O2" not in formulas:
        problems.append("C7H12O2 not suggested: %s" % formulas)
    if not made or made[0] < 1 or not ranked:
        problems.append("no structure of C7H12O2 generated and ranked")
    if "classifier answers:" not in lines or not masses or "128" not in masses[0]:
        problems.append("-v: no classifier answers or 128 not among the masses tried")
    if not any(l.split()[:1] == ["C7H12O2"] for l in rated if l.startswith("  ")):
        problems.append("-v: C7H12O2 not among the rated candidates")
    if problems:
        return ["heptanedione: " + "; ".join(problems) + "\n" + out[-3000:] + err[-1000:]]
    return []


def main():
    tool, spectra = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="expert_run_test.")
    failures = []
    try:
        empty = os.path.join(work, "empty.tra")
        with open(empty, "w") as f:
            f.write(NO_PEAKS)
        rc, out, err = run([tool, empty], work)
        if rc in (0, None) or "Invalid spectrum !" not in out:
            failures.append("no peaks: exit %s\n%s%s" % (rc, out, err[-1000:]))

        rc, out, err = run([tool, "-t", "1", "-s", "0", "-c", "10", "-o", os.path.join(work, "stopped"),
                            spectra, "2115"], work)
        if rc != 1 or "stopped after 1 s" not in out or "Computation finished successfully !" in out:
            failures.append("-t 1: exit %s\n%s%s" % (rc, out[-2000:], err[-1000:]))

        folder = os.path.join(work, "small")
        rc, out, err = run([tool, "-s", "40", "-c", "1", "-o", folder, spectra, "2115"], work)
        ranked = [l for l in out.splitlines() if l.startswith("ranked structures: ")]
        sd = os.path.join(folder, "structures.sdf")
        if rc != 0 or "Computation finished successfully !" not in out or not ranked:
            failures.append("small run: exit %s\n%s%s" % (rc, out[-2000:], err[-1000:]))
        elif not os.path.isfile(sd):
            failures.append("small run wrote no SD file:\n" + out)
        else:
            count = int(ranked[0].split(": ")[1])
            with open(sd) as f:
                records = f.read().count("$$$$")
            if count == 0 or records != count:
                failures.append("small run: %d ranked structures, %d SD records" % (count, records))

        failures += heptanedione(tool, spectra, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
