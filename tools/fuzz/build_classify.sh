#!/usr/bin/env bash
# Builds the fuzz targets of the classification readers (text and binary classifier files, class-information
# files) with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (Debian: apt-get install -y
# clang). Not part of the CMake build.
#
#   tools/fuzz/build_classify.sh                 -> build/fuzz/{mcl,mcb,mci}_reader_fuzz
#   tools/fuzz/build_classify.sh run mcl 300     -> build, then fuzz one target for 300 s
#   tools/fuzz/build_classify.sh fuzz mci 300    -> fuzz an already built target (two can run at once)
#
# Seeds are the classification test fixtures and the kept corpus in tests/classify/data/fuzz_<target>/;
# new inputs go to build/fuzz/corpus_<target>/ (minimise with -merge=1 before keeping any).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fno-sanitize-recover=all -I"$root/src" -I"$root/tools/fuzz")
if [ "${1:-}" != fuzz ]; then
  # The libraries once, in parallel (JOBS, default 3), then each target links them.
  mkdir -p "$out/obj_classify"
  rm -f "$out"/obj_classify/*.o
  printf '%s\n' "$root"/src/kernel/foundation/*.cpp "$root"/src/kernel/molecule/*.cpp \
    "$root"/src/molgraph/*.cpp "$root"/src/spectra/*.cpp "$root"/src/optimize/*.cpp "$root"/src/composition/*.cpp \
    "$root"/src/classify/*.cpp |
    xargs -P "${JOBS:-3}" -I{} sh -c 'o="$0/$(echo "${1#$2/src/}" | tr / _).o"; f="$1"; shift 2;
      clang++ "$@" -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o"' \
      "$out/obj_classify" {} "$root" "${flags[@]}"
  for target in mcl mcb mci; do
    clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "$out"/obj_classify/*.o \
      "$root/tools/fuzz/${target}_reader_fuzz.cpp" -o "$out/${target}_reader_fuzz"
  done
fi
[ "${1:-}" = run ] || [ "${1:-}" = fuzz ] || { ls "$out"/m*_reader_fuzz; exit 0; }

target=${2:?mcl, mcb or mci}
seeds="$out/seeds_$target" corpus="$out/corpus_$target" work="$out/work_$target"
mkdir -p "$seeds" "$corpus" "$work"
case "$target" in
  mcl) cp "$root"/tests/classify/data/*.mcl "$seeds"/ ;;
  mcb) cp "$root"/tests/classify/data/*.mcb "$seeds"/ 2>/dev/null || true ;;
  mci) cp "$root"/tests/classify/data/*.mci "$seeds"/ 2>/dev/null || true ;;
esac
cp "$root"/tests/classify/data/fuzz_"$target"/* "$seeds"/ 2>/dev/null || true
# The readers log to "sortv.err" in the working folder; a link there keeps the log from growing, because
# the log is never opened through a link.
cd "$work"
ln -sf /dev/null sortv.err
"$out/${target}_reader_fuzz" -max_total_time="${3:-60}" -max_len=4096 -print_final_stats=1 "$corpus" "$seeds"
