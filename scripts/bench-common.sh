# Shared by the generator benchmarks (sourced, not run).
# bench_setup NAME BUILD_DIR [REFERENCE_DIR]: checks that the runner of each build and the wall clock exist, sets
# `clock` to the wall clock (it times a process from its start to its end, without the forks of the shell) and
# `work` to a scratch folder removed at the end.
bench_setup() {
  local name=$1 build=$2 reference=${3:-} exe
  clock="$build/tools/wall_clock"
  for exe in "$build/tools/karven_run" ${reference:+"$reference/tools/karven_run"} "$clock"; do
    if [[ ! -x $exe ]]; then
      echo "$name: no $(basename "$exe") at $exe (make build-release makes build/release)" >&2
      exit 2
    fi
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}
