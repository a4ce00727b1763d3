#!/usr/bin/env bash
# The slow part of the default data: the match values of the candidate formulas of both sets of shared spectra,
# written to match_values.tsv beside this script, which build.py reads for the learn file.
#
#   tools/default-data/rate_candidates.sh BUILD_TOOLS_DIR KEEP_DIR [SECONDS] [WORKERS]
#
# Spectra are rated WORKERS (default 3) at a time, each in a process of its own whose address space is
# capped at 3 GB and whose time is capped at SECONDS (default 240): the few heavy spectra, whose 50
# candidates take tens of minutes and several GB each, are left out that way, and the table says which.
# KEEP_DIR keeps every value as soon as it is computed, so a second run resumes where the first stopped.
set -euo pipefail
tools=$1
keep=$2
seconds=${3:-240}
workers=${4:-3}
here=$(cd "$(dirname "$0")" && pwd)
shared=$here/../../../shared/data
mkdir -p "$keep"
log=$(mktemp)
# Both shared sets as one: the idents of the second start at 2001 and never clash with the first's.
ei=$(mktemp -d)
trap 'rm -rf "$ei" "$log"' EXIT
cat "$shared/ei-spectra/spectra.jdx" "$shared/ei-spectra-b/spectra.jdx" > "$ei/spectra.jdx"
{ cat "$shared/ei-spectra/index.tsv"; tail -n +2 "$shared/ei-spectra-b/index.tsv"; } > "$ei/index.tsv"
prlimit --as=3000000000 "$tools/elem_comp_table" -P "$workers" -t "$seconds" -k "$keep" -v \
  -j "$ei/spectra.jdx" -i "$ei/index.tsv" | tee "$log"
out=$here/match_values.tsv
tmp=$(mktemp "$here/.match_values.XXXXXX")
{
  echo "# Match values of the candidate formulas of both sets of shared EI spectra (elem_comp_table -k, match_table):"
  echo "# ident, formula, 1 for the true formula, match value as the learn file's limits are compared with it."
  echo "# Only spectra whose true formula is among their candidates are rated. Not rated within ${seconds} s"
  echo "# and 3 GB (left out):$(awk '$4 == "unfinished" {printf " %s", $1}' "$log")"
  "$tools/match_table" -j "$ei/spectra.jdx" -i "$ei/index.tsv" "$keep"
} > "$tmp"
mv "$tmp" "$out"
