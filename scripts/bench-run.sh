#!/usr/bin/env bash
# Whole generator runs through the runner, timed on one core: structures,
# seconds (the best of several runs), structures per second and peak memory,
# for seven formulas of structure elucidation in both generation methods
# (pinned to one core, the runner computes on that core alone).
# Usage:
#   scripts/bench-run.sh [build-dir [reference-build-dir]]
#   scripts/bench-run.sh -j 1,2,4,8 [build-dir]
# With -j every run is timed at each of the thread counts (the runner's -j, on
# the cores the script may use, not pinned; the counts in turn, run by run):
# wall seconds (the best of the runs, and their median), the speed-up over the
# first count (of the best and of the median times, and the median of the
# rounds' own speed-ups) and the peak memory; the load
# average of the machine is shown before and after, since other work on it
# takes cores from the runs.
# build-dir defaults to build/release (`make build-release` makes it). With a
# reference build (for example one of an older commit) every run is timed
# with both runners, one run of each in turn, and the speed-up is shown. BENCH_REPEAT sets the number
# of runs per figure (default 5), BENCH_FORMULAS the formulas (default the
# seven below), BENCH_CPU the core to run on (default 0).
set -euo pipefail
# printf and bc write their decimal point as the C locale does.
export LC_ALL=C
thread_counts=""
if [[ ${1:-} == -j ]]; then
  thread_counts=${2:?-j takes a list of thread counts such as 1,2,4,8}
  shift 2
fi
build_dir=${1:-build/release}
reference_dir=${2:-}
repeat=${BENCH_REPEAT:-5}
cpu=${BENCH_CPU:-0}
read -r -a formulas <<<"${BENCH_FORMULAS:-C10H16O C8H10N2 C10H8 C6H8O6 C12H20O C20H42 C12H24O2}"
runner="$build_dir/tools/karven_run"
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"
bench_setup bench-run.sh "$build_dir" "$reference_dir"

# fastest KIND COMMAND...: prints "structures seconds peak-KiB" of the fastest of $repeat runs of the runner
# command; KIND "run" takes the runner's own seconds, "wall" the wall time of the whole process.
fastest() {
  local clock_kind=$1
  shift
  local best_s="" n="" kib="" out s k
  for ((r = 0; r < repeat; ++r)); do
    # The shell's own clock around the command substitution would also count
    # its fork and that of the timer, milliseconds on some machines, a tenth of
    # a 30 ms run on eight threads.
    out=$( { "$clock" "$@"; } 2>&1 )
    if [[ $clock_kind == wall ]]; then
      s=$(printf '%.4f' "$(sed -n 's/^wall \([0-9.]*\) .*/\1/p' <<<"$out")")
    else
      s=$(sed -n 's/^seconds: //p' <<<"$out")
    fi
    k=$(sed -n 's/.* peak //p' <<<"$out")
    n=$(sed -n 's/^structures: //p' <<<"$out")
    if [[ -z $best_s ]] || (($(echo "$s < $best_s" | bc -l))); then
      best_s=$s
      kib=$k
    fi
  done
  echo "$n $best_s $kib"
}

# best_run RUNNER ARGS...: the runner pinned to one core, timed by its own clock.
best_run() {
  local exe=$1
  shift
  fastest run taskset -c "$cpu" "$exe" -q -C "$work" "$@"
}

# wall_run THREADS ARGS...: the runner on THREADS threads, timed by the wall clock.
wall_run() {
  local threads=$1
  shift
  fastest wall "$runner" -q -j "$threads" -C "$work" "$@"
}

if [[ -n $thread_counts ]]; then
  IFS=, read -r -a counts <<<"$thread_counts"
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%-18s %10s %8s %9s %9s %9s %9s %9s %9s\n' run structures threads "wall s" speed-up median speed-up paired \
    "peak KiB"
  for f in "${formulas[@]}"; do
    for m in 1 2; do
      # One run at each count in turn, $repeat rounds, so that a drift of the machine's speed over the minutes
      # falls on every count alike. The best time of a count favours one thread on a machine whose cores are
      # slowed by other work now and then (one core is more often at full speed than eight at once): the
      # median of the rounds is shown beside it, and the median of the speed-ups of the rounds ("paired": the
      # runs of a round follow each other within a second or so, while the machine's speed drifts over
      # minutes).
      declare -A best_s=() best_kib=() times=()
      n=""
      rounds=$repeat
      repeat=1
      for ((r = 0; r < rounds; ++r)); do
        for j in "${counts[@]}"; do
          read -r n s kib <<<"$(wall_run "$j" -s 0 -m "$m" "$f")"
          times[$j]="${times[$j]:-} $s"
          if [[ -z ${best_s[$j]:-} ]] || (($(echo "$s < ${best_s[$j]}" | bc -l))); then
            best_s[$j]=$s
            best_kib[$j]=$kib
          fi
        done
      done
      repeat=$rounds
      declare -A median_s=()
      for j in "${counts[@]}"; do
        median_s[$j]=$(tr ' ' '\n' <<<"${times[$j]}" | sed '/^$/d' | sort -g |
          awk '{ t[NR] = $1 } END { if (NR % 2) print t[(NR + 1) / 2]; else printf "%.4f\n", (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
      done
      base=${best_s[${counts[0]}]}
      base_median=${median_s[${counts[0]}]}
      for j in "${counts[@]}"; do
        paired=$(paste <(tr ' ' '\n' <<<"${times[${counts[0]}]}" | sed '/^$/d') \
          <(tr ' ' '\n' <<<"${times[$j]}" | sed '/^$/d') | awk '{ print $1 / $2 }' | sort -g |
          awk '{ t[NR] = $1 } END { if (NR % 2) print t[(NR + 1) / 2]; else print (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
        printf '%-18s %10s %8s %9s %8.2fx %9s %8.2fx %8.2fx %9s\n' "$f method $m" "$n" "$j" "${best_s[$j]}" \
          "$(echo "$base / ${best_s[$j]}" | bc -l)" "${median_s[$j]}" "$(echo "$base_median / ${median_s[$j]}" | bc -l)" \
          "$paired" "${best_kib[$j]}"
      done
      unset best_s best_kib times median_s
    done
  done
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

# side_by_side ARGS...: "n s kib rn rs rkib" of the runner and of the reference, pinned alike: one run of
# each in turn, the best of $repeat rounds for each, so that a drift of the core's speed over the minutes
# falls on both alike.
side_by_side() {
  local rounds=$repeat best="" best_kib="" ref="" ref_kib="" n="" rn="" s k r
  repeat=1
  for ((r = 0; r < rounds; ++r)); do
    read -r n s k <<<"$(best_run "$runner" "$@")"
    if [[ -z $best ]] || (($(echo "$s < $best" | bc -l))); then
      best=$s
      best_kib=$k
    fi
    read -r rn s k <<<"$(best_run "$reference_dir/tools/karven_run" "$@")"
    if [[ -z $ref ]] || (($(echo "$s < $ref" | bc -l))); then
      ref=$s
      ref_kib=$k
    fi
  done
  repeat=$rounds
  echo "$n $best $best_kib $rn $ref $ref_kib"
}

if [[ -z $reference_dir ]]; then
  printf '%-18s %10s %9s %12s %9s\n' run structures seconds "per second" "peak KiB"
else
  printf '%-18s %10s %9s %12s %9s %9s %12s %9s %8s\n' run structures seconds "per second" "peak KiB" \
    "ref s" "ref per s" "ref KiB" speed-up
fi
for f in "${formulas[@]}"; do
  for m in 1 2; do
    if [[ -z $reference_dir ]]; then
      read -r n s kib <<<"$(best_run "$runner" -s 0 -m "$m" "$f")"
      rate=$(echo "$n / $s" | bc -l)
      printf '%-18s %10s %9s %12.0f %9s\n' "$f method $m" "$n" "$s" "$rate" "$kib"
    else
      read -r n s kib rn rs rkib <<<"$(side_by_side -s 0 -m "$m" "$f")"
      rate=$(echo "$n / $s" | bc -l)
      [[ $rn == "$n" ]] || echo "structure counts differ: $n against $rn" >&2
      printf '%-18s %10s %9s %12.0f %9s %9s %12.0f %9s %7.2fx\n' "$f method $m" "$n" "$s" "$rate" "$kib" \
        "$rs" "$(echo "$rn / $rs" | bc -l)" "$rkib" "$(echo "$rs / $s" | bc -l)"
    fi
  done
done
