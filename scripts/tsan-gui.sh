#!/usr/bin/env bash
# Builds the GUI kit's and the workbench's tests with ThreadSanitizer in build/tsan and runs the worker tests
# (a job on its own thread reporting to the GUI thread, closed while it polls), the ranking windows' and the
# structure generator dialog's runs (also on several generator threads), the composition window's (stopped inside its fit),
# aborts and closes. Not part of `make test`: it needs a build of its
# own. Exit code non-zero on a failed test or a TSan report.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVEN_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build/tsan --target test_gui test_app -j "${JOBS:-3}"
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 exitcode=66" build/tsan/tests/test_gui --gtest_filter='WorkerRunner.*'
# Qt's pooled threads are not instrumented: scripts/tsan-qt.supp says why their reports are left out.
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$PWD/scripts/tsan-qt.supp" \
  build/tsan/tests/test_app --gtest_filter='*RankingDialog*:ExpertModeDialog*:KarvenDialogTest.*:GeneratorThreadsTest.*:BriskoDialogTest.*'
