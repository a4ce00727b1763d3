#!/usr/bin/env python3
"""The evaluation tools ended by SIGTERM leave neither worker processes nor temporary folders behind.

    tool_signals_test.py FORMULA_RANK CANDIDATE_TRACE SHARED-EI-SPECTRA-FOLDER

Each tool runs with a $TMPDIR of its own; once it has said on its error stream that it is at work (its
temporary folder made), it gets SIGTERM. This process is the child subreaper of the tool, so the tool's
workers come back to it when the tool ends: all must end, and $TMPDIR must be empty. Waits are bounded by an
alarm. Exit 0 when all hold, 1 otherwise, 77 without the shared spectra.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile

PR_SET_CHILD_SUBREAPER = 36


class Timeout(Exception):
    pass


def on_alarm(signum, frame):
    raise Timeout()


def light_ident(index):
    with open(index) as f:
        f.readline()
        for line in f:
            cells = line.rstrip("\r\n").split("\t")
            if len(cells) > 5 and cells[5] == "1" and int(cells[4]) <= 160:
                return cells[0]
    return None


def run_case(what, argv, marker, work):
    tmp = os.path.join(work, what + ".tmp")
    os.mkdir(tmp)
    env = dict(os.environ, TMPDIR=tmp)
    failures = []
    signal.alarm(300)
    try:
        proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        seen = []
        for line in proc.stderr:
            seen.append(line)
            if marker in line:
                break
        else:
            failures.append("%s: never said %r: %s" % (what, marker, "".join(seen)))
        proc.send_signal(signal.SIGTERM)
        proc.wait()
        if proc.returncode != -signal.SIGTERM:
            failures.append("%s: ended with %s, not by SIGTERM" % (what, proc.returncode))
        # The workers, re-parented here, must all end.
        while True:
            try:
                os.waitpid(-1, 0)
            except ChildProcessError:
                break
    except Timeout:
        failures.append("%s: processes still running after the bound" % what)
    finally:
        signal.alarm(0)
    left = os.listdir(tmp)
    if left:
        failures.append("%s: left in $TMPDIR: %s" % (what, left))
    return failures


def main():
    formula_rank, candidate_trace, shared = sys.argv[1:4]
    jdx = os.path.join(shared, "spectra.jdx")
    index = os.path.join(shared, "index.tsv")
    if not (os.path.isfile(jdx) and os.path.isfile(index)):
        return 77
    ident = light_ident(index)
    if ident is None:
        return 77
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    signal.signal(signal.SIGALRM, on_alarm)
    work = tempfile.mkdtemp(prefix="tool_signals.")
    try:
        keep = os.path.join(work, "keep")
        cases = [
            ("formula_rank", [formula_rank, "-j", jdx, "-i", index, "-m", "400", "-n", "60", "-P", "3",
                              "-C", "2", "-k", keep], "done in"),
            ("candidate_trace", [candidate_trace, "-j", jdx, "-i", index, "4294967295"] + [ident] * 400,
             "is not in"),
        ]
        failures = []
        for what, argv, marker in cases:
            failures += run_case(what, argv, marker, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
