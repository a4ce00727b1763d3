#!/usr/bin/env bash
# Whole generator runs through the runner, timed on one core: structures,
# seconds (the best of several runs), structures per second and peak memory,
# for six formulas of structure elucidation in both generation methods.
# Usage:
#   scripts/bench-run.sh [build-dir [reference-build-dir]]
# build-dir defaults to build/release (`make build-release` makes it). With a
# reference build (for example one of an older commit) every run is timed
# with both runners and the speed-up is shown. BENCH_REPEAT sets the number
# of runs per figure (default 5), BENCH_FORMULAS the formulas (default the
# six below), BENCH_CPU the core to run on (default 0).
set -euo pipefail
build_dir=${1:-build/release}
reference_dir=${2:-}
repeat=${BENCH_REPEAT:-5}
cpu=${BENCH_CPU:-0}
read -r -a formulas <<<"${BENCH_FORMULAS:-C10H16O C8H10N2 C10H8 C6H8O6 C12H20O C20H42}"
runner="$build_dir/tools/karven_run"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best_run RUNNER ARGS...: prints "structures seconds peak-KiB" of the fastest of $repeat runs.
best_run() {
  local exe=$1
  shift
  local best_s="" n="" kib="" out s k
  for ((r = 0; r < repeat; ++r)); do
    out=$( { /usr/bin/time -f 'peak %M' taskset -c "$cpu" "$exe" -q -C "$work" "$@"; } 2>&1 )
    s=$(sed -n 's/^seconds: //p' <<<"$out")
    k=$(sed -n 's/^peak //p' <<<"$out")
    n=$(sed -n 's/^structures: //p' <<<"$out")
    if [[ -z $best_s ]] || (($(echo "$s < $best_s" | bc -l))); then
      best_s=$s
      kib=$k
    fi
  done
  echo "$n $best_s $kib"
}

if [[ -z $reference_dir ]]; then
  printf '%-18s %10s %9s %12s %9s\n' run structures seconds "per second" "peak KiB"
else
  printf '%-18s %10s %9s %12s %9s %9s %12s %9s %8s\n' run structures seconds "per second" "peak KiB" \
    "ref s" "ref per s" "ref KiB" speed-up
fi
for f in "${formulas[@]}"; do
  for m in 1 2; do
    read -r n s kib <<<"$(best_run "$runner" -s 0 -m "$m" "$f")"
    rate=$(echo "$n / $s" | bc -l)
    if [[ -z $reference_dir ]]; then
      printf '%-18s %10s %9s %12.0f %9s\n' "$f method $m" "$n" "$s" "$rate" "$kib"
    else
      read -r rn rs rkib <<<"$(best_run "$reference_dir/tools/karven_run" -s 0 -m "$m" "$f")"
      [[ $rn == "$n" ]] || echo "structure counts differ: $n against $rn" >&2
      printf '%-18s %10s %9s %12.0f %9s %9s %12.0f %9s %7.2fx\n' "$f method $m" "$n" "$s" "$rate" "$kib" \
        "$rs" "$(echo "$rn / $rs" | bc -l)" "$rkib" "$(echo "$rs / $s" | bc -l)"
    fi
  done
done
