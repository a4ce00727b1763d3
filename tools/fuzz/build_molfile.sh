#!/usr/bin/env bash
# Builds the kernel's molfile and SD file reader fuzz target with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (Debian:
# apt-get install -y clang). Not part of the CMake build. The run works in a
# scratch folder, so the kernel logs land there.
#
#   tools/fuzz/build_molfile.sh          -> build/fuzz/molfile_reader_fuzz
#   tools/fuzz/build_molfile.sh run 300  -> build, then fuzz for 300 s from the seeds
#   tools/fuzz/build_molfile.sh merge    -> build, then merge the corpus into the
#                                           committed regression set
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
mapfile -t sources < <(find "$root/src/kernel/foundation" "$root/src/kernel/molecule" "$root/src/kernel/files" \
  -name '*.cpp' | sort)
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "${sources[@]}" "$root/tools/fuzz/molfile_reader_fuzz.cpp" -o "$out/molfile_reader_fuzz"
regression="$root/tests/kernel/files/data/fuzz"
case "${1:-}" in
  run)
    seeds="$out/molfile_seeds" corpus="$out/molfile_corpus"
    mkdir -p "$seeds" "$corpus"
    cp "$root"/tests/kernel/files/data/*.sdf "$root"/tests/kernel/substructure/data/*.mol \
      "$root"/tests/kernel/substructure/data/*.sdf "$seeds"/
    cp "$regression"/* "$seeds"/ 2>/dev/null || true
    (cd "$out" && ./molfile_reader_fuzz -max_total_time="${2:-60}" -max_len=8192 -print_final_stats=1 \
      "$corpus" "$seeds")
    ;;
  merge)
    mkdir -p "$regression"
    (cd "$out" && ./molfile_reader_fuzz -merge=1 "$regression" "$out/molfile_corpus")
    ;;
  *) echo "$out/molfile_reader_fuzz" ;;
esac
