#!/usr/bin/env python3
"""scripts/install-deps.sh and the Makefile when builds start together: the script waits for an
installation that runs already (bounded: it gives up with a message) and passes apt-get a lock timeout, and
make run, make test and make bench build the optimised tree under one lock. apt-get and dpkg-query are
stand-ins that record their calls. Usage: install_deps_test.py <repository root>"""
import fcntl
import os
import subprocess
import sys
import tempfile

ROOT = sys.argv[1]
SCRIPT = os.path.join(ROOT, "scripts", "install-deps.sh")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def stubs(folder, log):
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(bin_dir)
    # One package of the list is missing; apt-get "installs" it by recording the call.
    with open(os.path.join(bin_dir, "dpkg-query"), "w") as f:
        f.write('#!/bin/sh\ncase "$*" in *" bc") exit 1;; esac\nprintf "install ok installed"\n')
    with open(os.path.join(bin_dir, "apt-get"), "w") as f:
        f.write('#!/bin/sh\necho "apt-get $*" >> %s\n' % log)
    for name in ("dpkg-query", "apt-get"):
        os.chmod(os.path.join(bin_dir, name), 0o755)
    return bin_dir


def run_script(held):
    """(exit code, stderr, apt-get calls) with the installation lock held by another or not."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "apt.log")
        env = dict(os.environ, PATH=stubs(folder, log) + ":" + os.environ["PATH"], TMPDIR=folder,
                   KARVEN_APT_LOCK_WAIT="1")
        lock = open(os.path.join(folder, "karven-install-deps.lock"), "w")
        if held:
            fcntl.flock(lock, fcntl.LOCK_EX)
        r = subprocess.run(["bash", SCRIPT], env=env, capture_output=True, text=True, timeout=120)
        lock.close()
        calls = open(log).read().splitlines() if os.path.exists(log) else []
        return r.returncode, r.stderr, calls


# (lock held by another installation, exit code, apt-get called)
for held, code, called in ((False, 0, True), (True, 1, False)):
    rc, err, calls = run_script(held)
    check(rc == code, "held=%s: exit code %d, want %d (%s)" % (held, rc, code, err))
    check(bool(calls) == called, "held=%s: apt-get calls %s" % (held, calls))
    if called:
        check(len(calls) == 2 and all("DPkg::Lock::Timeout=1" in c for c in calls),
              "apt-get waits for the package lock: %s" % calls)
        check(any(" install " in c and c.endswith(" bc") for c in calls), "the missing package: %s" % calls)
    else:
        check("another installation still runs" in err, "the message of the bounded wait: %s" % err)

# Every target that builds the optimised tree does it under the same lock.
for target in ("run", "build-release-tools", "build-release"):
    r = subprocess.run(["make", "-n", "-C", ROOT, target], capture_output=True, text=True, timeout=60)
    builds = [line for line in r.stdout.splitlines() if "cmake -S . -B build/release" in line]
    check(builds and all("flock -w 3600 build/release.lock" in line for line in builds),
          "make %s builds build/release under its lock: %s" % (target, builds))

sys.exit(1 if failures else 0)
