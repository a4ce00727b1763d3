#!/usr/bin/env bash
# Builds the fuzz target of the viewer's SD import with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (Debian: apt-get install -y clang). Not part of the CMake build.
#
#   tools/fuzz/build_viewer.sh              -> build/fuzz/sdf_import_fuzz
#   tools/fuzz/build_viewer.sh run sdf 300  -> build, then fuzz for 300 s
#   tools/fuzz/build_viewer.sh fuzz sdf 300 -> fuzz the target already built
#
# Seeds are the import's RDKit records, one per file, and the kept corpus in tests/viewer/data/fuzz_sdf/;
# new inputs go to build/fuzz/corpus_sdf/ (copy the interesting ones into the kept corpus).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
if [ "${1:-}" != fuzz ]; then
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$root/src" \
    "$root"/src/kbf/*.cpp "$root"/src/viewer/element_valences.cpp "$root"/src/viewer/molfile_table.cpp \
    "$root"/src/viewer/sd_file.cpp "$root/tools/fuzz/sdf_import_fuzz.cpp" -o "$out/sdf_import_fuzz"
fi
[ "${1:-}" = run ] || [ "${1:-}" = fuzz ] || { echo "$out/sdf_import_fuzz"; exit 0; }

target=${2:-sdf}
[ "$target" = sdf ] || { echo "the viewer has one target: sdf" >&2; exit 2; }
seeds="$out/seeds_sdf" corpus="$out/corpus_sdf"
mkdir -p "$seeds" "$corpus"
awk -v dir="$seeds" '{print > (dir "/rdkit_" n ".sdf")} /^\$\$\$\$$/{n++}' "$root/tests/viewer/data/rdkit_records.sdf"
cp "$root"/tests/viewer/data/fuzz_sdf/* "$seeds"/ 2>/dev/null || true
cd "$out"
./sdf_import_fuzz -max_total_time="${3:-60}" -max_len=8192 -print_final_stats=1 "$corpus" "$seeds"
