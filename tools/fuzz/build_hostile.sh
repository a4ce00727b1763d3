#!/usr/bin/env bash
# Builds the fuzz targets of the readers that meet hostile files (the peak list of the import, the
# settings file and spectra read through the regular-file helper) with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer. Not part of the CMake build.
#
#   tools/fuzz/build_hostile.sh                        -> build/fuzz/{peak_list,settings_file}_fuzz
#   tools/fuzz/build_hostile.sh run peak_list 300      -> build, then fuzz one target for 300 s
#   tools/fuzz/build_hostile.sh fuzz settings_file 300 -> fuzz an already built target (two can run at once)
#
# Seeds are test fixtures; new inputs go to build/fuzz/corpus_<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fno-sanitize-recover=all -I"$root/src")
if [ "${1:-}" != fuzz ]; then
  mkdir -p "$out/obj_hostile"
  rm -f "$out"/obj_hostile/*.o
  printf '%s\n' "$root"/src/kernel/foundation/*.cpp "$root"/src/kernel/molecule/*.cpp \
    "$root"/src/molgraph/*.cpp "$root"/src/spectra/*.cpp "$root"/src/gui/ini_document.cpp |
    xargs -P "${JOBS:-3}" -I{} sh -c 'o="$0/$(echo "${1#$2/src/}" | tr / _).o"; f="$1"; shift 2;
      clang++ "$@" -fsanitize=fuzzer-no-link,address,undefined -c "$f" -o "$o"' \
      "$out/obj_hostile" {} "$root" "${flags[@]}"
  clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "$root/src/workbench/peak_list.cpp" \
    "$root/tools/fuzz/peak_list_fuzz.cpp" -o "$out/peak_list_fuzz"
  clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "$out"/obj_hostile/*.o \
    "$root/tools/fuzz/settings_file_fuzz.cpp" -o "$out/settings_file_fuzz"
fi
[ "${1:-}" = run ] || [ "${1:-}" = fuzz ] || { ls "$out"/{peak_list,settings_file}_fuzz; exit 0; }

target=${2:?peak_list or settings_file}
seeds="$out/seeds_$target" corpus="$out/corpus_$target" work="$out/work_$target"
mkdir -p "$seeds" "$corpus" "$work"
case "$target" in
  peak_list) cp "$root"/tests/workbench/data/*.txt "$seeds"/ 2>/dev/null || true
             printf '12 100\n13 5.5\n14 0\n' > "$seeds/pairs.txt" ;;
  settings_file) cp "$root"/tests/spectra/data/*.tra "$seeds"/
                 printf '[Rotasco]\nSize=640 480\n[DRAFO]\r\nGridSize=20 20\r\n' > "$seeds/karven.ini" ;;
esac
# The settings target writes its input into the working folder; the Transpec reader writes "tra.err" there.
cd "$work"
"$out/${target}_fuzz" -max_total_time="${3:-60}" -max_len=4096 -print_final_stats=1 "$corpus" "$seeds"
