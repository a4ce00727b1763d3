#!/usr/bin/env python3
"""An index row whose nominal mass lies beyond its spectrum's peaks is an error for that row, not a run that
lists every formula of that mass.

    index_mass_test.py FORMULA_RANK ELEM_COMP_TABLE CANDIDATE_TRACE

A JCAMP-DX file holds two three-peak spectra of ethanol (C2H6O, nominal mass 46: peaks 31, 45, 46); the index
gives the first a mass of 800, the second its true 46. Each tool runs with its memory bounded (RLIMIT_AS, or
for a sanitizer build the largest single allocation, which its child processes keep too) and a bound on its
time: the first row must be refused with a message, the second evaluated. Exit 0 when all hold, 1 otherwise.
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile

SPECTRUM = "##TITLE= {ident}\n##NPOINTS= 3\n##XYDATA= (XY..XY)\n31,100.0\n45,50.0\n46,20.0\n##END=\n"
HEADER = "ident\taccession\tlicense\tformula\tnominal_mass\tmolecular_ion_seen\tsmiles\tname\tauthors\n"
MESSAGE = "index row 1: nominal mass 800 lies beyond the spectrum's highest mass 46"


def limited(binary, argv, tmp):
    env = dict(os.environ, TMPDIR=tmp)
    with open(binary, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    preexec = None
    if sanitized:
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":max_allocation_size_mb=256:allocator_may_return_null=0").lstrip(":")
    else:
        def preexec():
            resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
    try:
        p = subprocess.run([binary] + argv, env=env, preexec_fn=preexec, capture_output=True, text=True, timeout=300)
    except subprocess.TimeoutExpired:
        return None, "", "timed out"
    return p.returncode, p.stdout, p.stderr


def main():
    formula_rank, elem_comp_table, candidate_trace = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="index_mass.")
    failures = []
    try:
        jdx = os.path.join(work, "two.jdx")
        index = os.path.join(work, "index.tsv")
        with open(jdx, "w") as f:
            f.write(SPECTRUM.format(ident=1) + SPECTRUM.format(ident=2))
        with open(index, "w") as f:
            f.write(HEADER)
            f.write("1\tX-1\tCC0\tC2H6O\t800\t1\tCCO\tethanol\tx\n")
            f.write("2\tX-2\tCC0\tC2H6O\t46\t1\tCCO\tethanol\tx\n")
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        files = ["-j", jdx, "-i", index]
        # tool, arguments, exit code, text expected on the error stream, text expected on the output
        cases = [
            (formula_rank, files + ["-e", "1"], 0, MESSAGE, "spectra 1 in"),
            (elem_comp_table, files, 0, MESSAGE, "index rows in error, not evaluated: 1"),
            (candidate_trace, files + ["1"], 1, MESSAGE, ""),
            (candidate_trace, files + ["2"], 0, "", ""),
        ]
        for binary, argv, code, err, out in cases:
            what = "%s %s" % (os.path.basename(binary), argv[-1])
            rc, stdout, stderr = limited(binary, argv, tmp)
            if rc != code:
                failures.append("%s: exit %s, expected %s\n%s" % (what, rc, code, stderr[-2000:]))
            if err not in stderr:
                failures.append("%s: no %r in\n%s" % (what, err, stderr[-2000:]))
            if out not in stdout:
                failures.append("%s: no %r in\n%s" % (what, out, stdout[-2000:]))
            if MESSAGE in stderr and argv[-1] == "2":
                failures.append("%s: the good row was refused" % what)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
