#!/usr/bin/env bash
# Peak memory and wall time of runs of huge formulas, stopped after ten
# structures, at several thread counts: the search tables of such a pass are
# sized by its atoms (n by n entries, about 200 MB for C2000), and the run's
# memory and time must not grow with threads that have nothing to do.
# Usage:
#   scripts/bench-huge-formula.sh [build-dir [reference-build-dir]]
# build-dir defaults to build/release (`make build-release` makes it); with a
# reference build (one of an older commit) its runner is measured beside it.
# BENCH_FORMULAS sets the formulas (default C800 C2000), BENCH_THREADS the
# thread counts (default 1,4,15), BENCH_REPEAT the runs per figure (default 3;
# the fastest is shown, with its peak).
#
# Measured on the 15-core development machine (other builds running on it),
# peak MiB / wall seconds, the best of three and of five runs:
#   formula threads    before             after
#   C800       1       35 / 0.07 s        34 / 0.08 s
#   C800       4      132 / 0.23 s        34 / 0.09 s
#   C800      15      474 / 0.54 s        35 / 0.08 s
#   C2000      1      200 / 0.33-0.39 s  192 / 0.34-0.40 s
#   C2000      4      793 / 0.94-1.01 s  193 / 0.37-0.51 s
#   C2000     15     2963 / 2.56-2.89 s  195 / 0.39-0.49 s
set -euo pipefail
export LC_ALL=C
build_dir=${1:-build/release}
reference_dir=${2:-}
repeat=${BENCH_REPEAT:-3}
read -r -a formulas <<<"${BENCH_FORMULAS:-C800 C2000}"
IFS=, read -r -a counts <<<"${BENCH_THREADS:-1,4,15}"
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"
bench_setup bench-huge-formula.sh "$build_dir" "$reference_dir"

# measure RUNNER THREADS FORMULA: "peak-MiB seconds" of the fastest of $repeat runs.
measure() {
  local best="" mb="" out s k r
  for ((r = 0; r < repeat; ++r)); do
    out=$("$clock" "$1" -q -C "$work" -c 10 -j "$2" "$3" 2>&1 >/dev/null)
    s=$(sed -n 's/^wall \([0-9.]*\) .*/\1/p' <<<"$out")
    k=$(sed -n 's/.* peak //p' <<<"$out")
    if [[ -z $best ]] || (($(echo "$s < $best" | bc -l))); then
      best=$s
      mb=$((k / 1024))
    fi
  done
  printf '%s %.3f' "$mb" "$best"
}

if [[ -z $reference_dir ]]; then
  printf '%-8s %8s %9s %9s\n' formula threads "peak MiB" seconds
else
  printf '%-8s %8s %9s %9s %9s %9s\n' formula threads "peak MiB" seconds "ref MiB" "ref s"
fi
for f in "${formulas[@]}"; do
  for j in "${counts[@]}"; do
    read -r mb s <<<"$(measure "$build_dir/tools/karven_run" "$j" "$f")"
    if [[ -z $reference_dir ]]; then
      printf '%-8s %8s %9s %9s\n' "$f" "$j" "$mb" "$s"
    else
      read -r rmb rs <<<"$(measure "$reference_dir/tools/karven_run" "$j" "$f")"
      printf '%-8s %8s %9s %9s %9s %9s\n' "$f" "$j" "$mb" "$s" "$rmb" "$rs"
    fi
  done
done
