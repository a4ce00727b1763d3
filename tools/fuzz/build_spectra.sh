#!/usr/bin/env bash
# Builds the fuzz targets of the spectra readers (Transpec records, element info files, and the
# JCAMP-DX and Transpec readers of the peak-group spectrum) with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (Debian: apt-get install -y clang). Not part
# of the CMake build.
#
#   tools/fuzz/build_spectra.sh                    -> build/fuzz/*_reader_fuzz
#   tools/fuzz/build_spectra.sh run transpec 300   -> build, then fuzz one target for 300 s
#   tools/fuzz/build_spectra.sh fuzz cei 300       -> fuzz an already built target (two can run at once)
#
# Seeds are the spectra test fixtures and the kept corpus in tests/spectra/data/fuzz_<target>/; new
# inputs go to build/fuzz/corpus_<target>/ (copy the interesting ones into the kept corpus).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fno-sanitize-recover=all -I"$root/src")
if [ "${1:-}" != fuzz ]; then
  # The libraries once, in parallel (JOBS, default 3), then each target links them.
  mkdir -p "$out/obj_spectra"
  rm -f "$out"/obj_spectra/*.o
  printf '%s\n' "$root"/src/kernel/foundation/*.cpp "$root"/src/kernel/molecule/*.cpp \
    "$root"/src/molgraph/*.cpp "$root"/src/spectra/*.cpp |
    xargs -P "${JOBS:-3}" -I{} sh -c 'o="$0/$(echo "${1#$2/src/}" | tr / _).o"; f="$1"; shift 2;
      clang++ "$@" -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o"' \
      "$out/obj_spectra" {} "$root" "${flags[@]}"
  for target in transpec cei jcamp specin_tra; do
    clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "$out"/obj_spectra/*.o \
      "$root/tools/fuzz/${target}_reader_fuzz.cpp" -o "$out/${target}_reader_fuzz"
  done
fi
[ "${1:-}" = run ] || [ "${1:-}" = fuzz ] || { ls "$out"/*_reader_fuzz; exit 0; }

target=${2:?transpec, cei, jcamp or specin_tra}
seeds="$out/seeds_$target" corpus="$out/corpus_$target" work="$out/work_$target"
mkdir -p "$seeds" "$corpus" "$work"
case "$target" in
  transpec) cp "$root"/tests/spectra/data/*.tra "$seeds"/ ;;
  cei) cp "$root"/tests/spectra/data/*.cei "$seeds"/ ;;
  jcamp)
    cp "$root"/tests/spectra/data/*.jdx "$seeds"/
    # Real records, one a seed: the reader's paths through long peak tables and every header kind.
    real="$root/../shared/data/ei-spectra/spectra.jdx"
    [ -f "$real" ] && awk -v dir="$seeds" '/^##TITLE=/{n++} n{print > (dir "/real_" n ".jdx")}' "$real" ;;
  specin_tra) cp "$root"/tests/spectra/data/*.tra "$root"/tests/spectra/data/fuzz_transpec/* "$seeds"/ ;;
esac
cp "$root"/tests/spectra/data/fuzz_"$target"/* "$seeds"/ 2>/dev/null || true
# The reader writes "tra.err" into the working folder.
cd "$work"
"$out/${target}_reader_fuzz" -max_total_time="${3:-60}" -max_len=4096 -print_final_stats=1 "$corpus" "$seeds"
