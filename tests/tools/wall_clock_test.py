#!/usr/bin/env python3
"""wall_clock: its report line, the ended process's exit status passed on, its
streams left alone, and a wall time and peak memory that hold the process.

Usage: wall_clock_test.py WALL_CLOCK
"""
import re
import subprocess
import sys

REPORT = re.compile(r"^wall (\d+\.\d{6}) peak (\d+)$")


def run(clock, *command):
    return subprocess.run([clock, *command], capture_output=True, text=True, check=False)


def report(result):
    lines = result.stderr.splitlines()
    if not lines:
        raise AssertionError("no report line")
    found = REPORT.match(lines[-1])
    if not found:
        raise AssertionError(f"not a report line: {lines[-1]!r}")
    return float(found.group(1)), int(found.group(2))


def main():
    clock = sys.argv[1]
    failures = []

    def check(name, condition, detail=""):
        if not condition:
            failures.append(f"{name}: {detail}")

    # Exit statuses, an end by a signal among them, pass on unchanged.
    for command, status in ((["true"], 0), (["sh", "-c", "exit 3"], 3), (["sh", "-c", "kill -9 $$"], 128 + 9)):
        result = run(clock, *command)
        check(f"status of {command}", result.returncode == status, f"{result.returncode}, expected {status}")
        report(result)

    # The command's streams are its own: its output is not touched, its errors come before the report.
    result = run(clock, "sh", "-c", "echo out; echo err >&2")
    check("stdout", result.stdout == "out\n", repr(result.stdout))
    check("stderr", result.stderr.splitlines()[0] == "err", repr(result.stderr))
    report(result)

    # The wall time holds the whole life of the process, as the process's own clock sees it.
    probe = ("import time; s = time.monotonic(); x = bytearray(64 << 20); "
             "x[::4096] = b'\\1' * len(x[::4096]); print(time.monotonic() - s)")
    result = run(clock, sys.executable, "-c", probe)
    wall, peak = report(result)
    lived = float(result.stdout)
    check("wall time", wall >= lived, f"{wall} s for a process that lived {lived} s")
    # The 64 MiB the process touched are in its peak resident memory.
    check("peak memory", peak >= 64 * 1024, f"{peak} KiB")

    # A command that cannot start, and no command at all.
    result = run(clock, "/nonexistent/command")
    check("missing command", result.returncode == 127 and "cannot start /nonexistent/command" in result.stderr,
          f"{result.returncode} {result.stderr!r}")
    result = run(clock)
    check("usage", result.returncode == 127 and result.stderr.startswith("usage: wall_clock"), repr(result.stderr))

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
