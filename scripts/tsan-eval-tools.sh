#!/usr/bin/env bash
# Builds the evaluation tools' item runner test with ThreadSanitizer in
# build/tsan and runs it (candidates of one spectrum rated on three threads at
# once among them). Not part of `make test`: it needs a build of its own. Exit
# code non-zero on a failed test or a TSan report.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVEN_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build/tsan --target test_eval_tools -j "${JOBS:-3}"
TSAN_OPTIONS="halt_on_error=1 exitcode=66" build/tsan/tests/test_eval_tools
