#!/usr/bin/env bash
# Whole generator runs through the runner, timed on one core: structures,
# seconds, structures per second and peak memory. Usage:
#   scripts/bench-run.sh [build-dir]     (default build/release; `make build-release` makes it)
set -euo pipefail
build_dir=${1:-build/release}
runner="$build_dir/tools/karven_run"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-22s %10s %9s %12s %9s\n' run structures seconds "per second" "peak KiB"
bench() {
  local label=$1
  shift
  local out
  out=$( { /usr/bin/time -f '%M' taskset -c 0 "$runner" -q -C "$work" "$@" ; } 2>&1 )
  local n s kib
  n=$(sed -n 's/^structures: //p' <<<"$out")
  s=$(sed -n 's/^seconds: //p' <<<"$out")
  kib=$(tail -n 1 <<<"$out")
  printf '%-22s %10s %9s %12.0f %9s\n' "$label" "$n" "$s" "$(echo "$n / $s" | bc -l)" "$kib"
}
bench "C10H16 method 1" C10H16
bench "C10H16O method 1" C10H16O
bench "C16H34 method 1" C16H34
bench "C16H34 method 2" -m 2 C16H34
bench "C10H8 soak" C10H8
