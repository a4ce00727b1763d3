#!/usr/bin/env bash
# Builds the graph library's pattern molfile reader fuzz target with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (Debian:
# apt-get install -y clang). Not part of the CMake build.
#
#   tools/fuzz/build_molgraph.sh          -> build/fuzz/molgraph_reader_fuzz
#   tools/fuzz/build_molgraph.sh run 300  -> build, then fuzz for 300 s from the seeds
#   tools/fuzz/build_molgraph.sh merge    -> build, then merge the corpus into the
#                                            committed regression set
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
mapfile -t sources < <(find "$root/src/molgraph" -name '*.cpp' | sort)
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "${sources[@]}" "$root/tools/fuzz/molgraph_reader_fuzz.cpp" -o "$out/molgraph_reader_fuzz"
regression="$root/tests/molgraph/data/fuzz"
case "${1:-}" in
  run)
    corpus="$out/molgraph_corpus"
    mkdir -p "$corpus"
    (cd "$out" && ./molgraph_reader_fuzz -max_total_time="${2:-60}" -max_len=8192 -print_final_stats=1 \
      "$corpus" "$regression")
    ;;
  merge)
    (cd "$out" && ./molgraph_reader_fuzz -merge=1 "$regression" "$out/molgraph_corpus")
    ;;
  *) echo "$out/molgraph_reader_fuzz" ;;
esac
