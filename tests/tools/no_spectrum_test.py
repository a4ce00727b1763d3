#!/usr/bin/env python3
"""An evaluation that reads no usable spectrum fails, naming the spectra file and the record.

    no_spectrum_test.py FORMULA_RANK ELEM_COMP_TABLE GROUP_FIT

Three spectra files: a JCAMP-DX record whose peaks stand in a "##PEAK TABLE=" block (which the reader does
not take, so the record comes without peaks), a named pipe, and an empty file. Every tool must exit non-zero
and say why on its error stream; the record without peaks is named as such, not blamed on the index.
Exit 0 when all hold, 1 otherwise.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading

PEAK_TABLE = "##TITLE= 1\n##NPOINTS= 3\n##PEAK TABLE= (XY..XY)\n31,100.0\n45,50.0\n46,20.0\n##END=\n"
HEADER = "ident\taccession\tlicense\tformula\tnominal_mass\tmolecular_ion_seen\tsmiles\tname\tauthors\n"


def run(binary, argv, tmp):
    env = dict(os.environ, TMPDIR=tmp)
    try:
        p = subprocess.run([binary] + argv, env=env, capture_output=True, text=True, timeout=300,
                           stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "", "timed out"
    return p.returncode, p.stdout, p.stderr


def main():
    formula_rank, elem_comp_table, group_fit = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="no_spectrum.")
    failures = []
    try:
        table = os.path.join(work, "table.jdx")
        with open(table, "w") as f:
            f.write(PEAK_TABLE)
        empty = os.path.join(work, "empty.jdx")
        open(empty, "w").close()
        fifo = os.path.join(work, "pipe.jdx")
        os.mkfifo(fifo)
        index = os.path.join(work, "index.tsv")
        with open(index, "w") as f:
            f.write(HEADER)
            f.write("1\tX-1\tCC0\tC2H6O\t46\t1\tCCO\tethanol\tx\n")
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        record = "%s, record 1: no peaks read" % table
        # tool, arguments, text expected on the error stream
        cases = [
            (formula_rank, ["-j", table, "-i", index], record),
            (formula_rank, ["-j", table, "-i", index], "no usable spectrum in " + table),
            (elem_comp_table, ["-j", table, "-i", index], record),
            (elem_comp_table, ["-j", table, "-i", index], "no usable spectrum in " + table),
            (group_fit, ["-j", table, "-k", "1", "C2H6O"], record),
            (formula_rank, ["-j", empty, "-i", index], "no usable spectrum in " + empty),
            (elem_comp_table, ["-j", empty, "-i", index], "no usable spectrum in " + empty),
            (formula_rank, ["-j", fifo, "-i", index], "no usable spectrum in " + fifo),
        ]
        for binary, argv, err in cases:
            what = "%s %s" % (os.path.basename(binary), " ".join(argv))
            # A reader that opens the pipe anyway must not wait forever for a writer: one comes and goes.
            stop = threading.Event()

            def writer():
                while not stop.is_set():
                    try:
                        fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                        os.close(fd)
                    except OSError:
                        pass
                    stop.wait(0.05)

            t = threading.Thread(target=writer, daemon=True)
            t.start()
            rc, stdout, stderr = run(binary, argv, tmp)
            stop.set()
            t.join()
            if rc in (0, None):
                failures.append("%s: exit %s, expected a failure\n%s\n%s" % (what, rc, stdout[-1000:], stderr[-1000:]))
            if err not in stderr:
                failures.append("%s: no %r in\n%s" % (what, err, stderr[-2000:]))
            if "lies beyond the spectrum's highest mass" in stderr:
                failures.append("%s: the index is blamed for a record without peaks" % what)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
