#!/usr/bin/env bash
# The generator alone (make run-generator): one structure-generator run on the sample input, printing the
# number of structures and the time. The run's files go to a fresh folder.
set -euo pipefail
build_dir=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
input="$root/data/c10h16.inp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "Structure generator run on $(basename "$input"):"
"$build_dir/tools/karven_run" -C "$work" "$input"
