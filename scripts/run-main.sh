#!/usr/bin/env bash
# The main job: one real spectrum of the installation's spectra file through the whole structure elucidation
# (classification, element composition and candidate formulas, generation under the restrictions found,
# ranking by fragmentation), headless with tools/expert_run; then the workbench on the same spectrum: in a
# window where a display exists, else offscreen with a picture of its main window.
#   scripts/run-main.sh [BUILD [IDENT]]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
root="$build/root"
spectra="$root/tra/default.tra"
# A light spectrum of the shared set (2,5-heptanedione, C7H12O2): the run ends within a minute on two cores.
ident=${2:-${KARVEN_RUN_IDENT:-1003}}
[ -f "$spectra" ] || { echo "run-main: no spectra file $spectra" >&2; exit 1; }
out="$build/run-main"
rm -rf "$out"
mkdir -p "$out"
echo "Expert Mode on spectrum $ident of $spectra:"
start=$(date +%s)
# The shipped precision tables state the lower bound of the 95 % interval of what each classifier got right on
# spectra it did not see: the element classes' no answers (N, F, S, Si) reach about 90 there, about 95 right
# answers in a hundred, and the settings' start value of 95 would leave every element but Br, Cl and P open.
# With those elements open the match value prefers formulas rich in them, whose many sub-formulas fit the
# peak groups' isotope peaks more closely than the true formula does, so the run takes no answers from 90 on.
"$build/tools/expert_run" -p 90 -o "$out" "$spectra" "$ident"
echo "(the run took $(( $(date +%s) - start )) s)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting karven-ms on spectrum $ident ..."
  "$root/bin/karven-ms" --ident "$ident" "$spectra"
else
  picture="$out/karven-ms.png"
  # The offscreen platform's own notes go to a log; it is shown when the workbench fails.
  log="$out/karven-ms.log"
  if ! QT_QPA_PLATFORM=offscreen "$root/bin/karven-ms" --ident "$ident" --screenshot "$picture" "$spectra" \
      >"$log" 2>&1; then
    cat "$log" >&2
    echo "run-main: the workbench failed on spectrum $ident (see $log)" >&2
    exit 1
  fi
  echo "No display: the workbench's main window on spectrum $ident is in $picture"
fi
