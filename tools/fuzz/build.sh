#!/usr/bin/env bash
# Builds the KBF reader fuzz target with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer (Debian: apt-get install -y clang). Not part
# of the CMake build.
#
#   tools/fuzz/build.sh            -> build/fuzz/kbf_reader_fuzz
#   tools/fuzz/build.sh run 60     -> build, then fuzz for 60 s from the seeds
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "$root"/src/kbf/*.cpp "$root/tools/fuzz/kbf_reader_fuzz.cpp" -o "$out/kbf_reader_fuzz"
[ "${1:-}" = run ] || { echo "$out/kbf_reader_fuzz"; exit 0; }

# Seeds: the hand-made fixtures as binary files, and the kept corpus.
seeds="$out/seeds" corpus="$out/corpus"
mkdir -p "$seeds" "$corpus"
for hex in "$root"/tests/kbf/data/*.hex; do
  python3 - "$hex" "$seeds/$(basename "$hex" .hex).kbf" <<'PY'
import sys
data = bytes(int(w, 16) for line in open(sys.argv[1]) for w in line.split('#')[0].split())
open(sys.argv[2], 'wb').write(data)
PY
done
cp "$root"/tests/kbf/data/fuzz/* "$seeds"/ 2>/dev/null || true
"$out/kbf_reader_fuzz" -max_total_time="${2:-60}" -max_len=2048 -print_final_stats=1 "$corpus" "$seeds"
