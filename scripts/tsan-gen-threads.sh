#!/usr/bin/env bash
# Builds the generator tests with ThreadSanitizer in build/tsan and runs the
# runs whose concrete formulas are computed on worker threads: the same
# output as one thread, spilling, COMP_MAX, and a cancel at a random interim
# point with 8 threads (whole records, no worker left). Not part of
# `make test`: it needs a build of its own. Exit code non-zero on a failed
# test or a TSan report.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVEN_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build/tsan --target test_generator -j "${JOBS:-3}"
TSAN_OPTIONS="halt_on_error=1 exitcode=66" build/tsan/tests/test_generator --gtest_filter='*ParallelRun*' --gtest_shuffle \
  --gtest_repeat="${REPEAT:-2}"
