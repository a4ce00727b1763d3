#!/usr/bin/env bash
# Builds the substructure reader fuzz target with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer (Debian: apt-get install -y
# clang). Not part of the CMake build. The run works in a scratch folder, so
# the kernel logs land there.
#
#   tools/fuzz/build_substr.sh          -> build/fuzz/substr_reader_fuzz
#   tools/fuzz/build_substr.sh run 300  -> build, then fuzz for 300 s from the seeds
#   tools/fuzz/build_substr.sh merge    -> build, then merge the corpus into the
#                                          committed regression set
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
# Every kernel library the reader reaches (the KBF reader draws with the 2D layout); the generator's own
# folder is not needed.
mapfile -t sources < <(find "$root/src/kernel" "$root/src/kbf" "$root/src/kbf_layout" "$root/src/layout" -name '*.cpp' \
  ! -path "$root/src/kernel/generator/*.cpp" -o -name '*.cpp' -path "$root/src/kernel/generator/*/*.cpp" | sort -u)
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "${sources[@]}" "$root/tools/fuzz/substr_reader_fuzz.cpp" -o "$out/substr_reader_fuzz"
regression="$root/tests/kernel/substructure/data/fuzz"
case "${1:-}" in
  run)
    seeds="$out/substr_seeds" corpus="$out/substr_corpus"
    mkdir -p "$seeds" "$corpus"
    cp "$root"/tests/kernel/substructure/data/*.sub "$root"/tests/kernel/substructure/data/sub/*.sub "$seeds"/
    cp "$regression"/* "$seeds"/ 2>/dev/null || true
    (cd "$out" && ./substr_reader_fuzz -max_total_time="${2:-60}" -max_len=4096 -print_final_stats=1 \
      "$corpus" "$seeds")
    ;;
  merge)
    mkdir -p "$regression"
    (cd "$out" && ./substr_reader_fuzz -merge=1 "$regression" "$out/substr_corpus")
    ;;
  *) echo "$out/substr_reader_fuzz" ;;
esac
