#!/usr/bin/env bash
# Pictures of the four programs' main windows on sample files, for a look at what a user sees:
#   scripts/screenshots.sh [BUILD [FOLDER]]    (default build/release, pictures into FOLDER, default shots/)
# Under Xvfb (xvfb-run, from Debian's xvfb and xauth) the programs run in real X11 windows; without it they run
# on Qt's offscreen platform. Each program starts from <BUILD>/root/bin with --screenshot and ends by itself.
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
out=$(mkdir -p "${2:-shots}" && cd "${2:-shots}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
bin="$build/root/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KARVEN_INI="$work/karven.ini" KARVEN_NO_SPLASH=1 HOME="$work"

tra="$build/root/tra/default.tra"
[ -f "$tra" ] || tra="$src/tests/spectra/data/full_record.tra"
sdf="$work/butan-2-ol.sdf"
/usr/bin/python3 - "$sdf" <<'PY'
import sys
from rdkit import Chem
from rdkit.Chem import AllChem
m = Chem.AddHs(Chem.MolFromSmiles("CCC(C)O"))
AllChem.EmbedMolecule(m, randomSeed=7)
AllChem.MMFFOptimizeMolecule(m)
w = Chem.SDWriter(sys.argv[1]); w.write(m); w.close()
PY

if command -v xvfb-run >/dev/null 2>&1; then
  run() { xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"; }
  echo "Screenshots under Xvfb into $out"
else
  run() { env QT_QPA_PLATFORM=offscreen "$@"; }
  echo "Screenshots on the offscreen platform into $out"
fi
shoot() {  # program sample-file
  local program=$1 sample=${2:-}
  if [ ! -x "$bin/$program" ]; then echo "  $program: not built"; return; fi
  if run "$bin/$program" --screenshot "$out/$program.png" ${sample:+"$sample"} >/dev/null 2>"$work/$program.err"; then
    echo "  $out/$program.png"
  else
    echo "  $program failed:"; sed 's/^/    /' "$work/$program.err" | tail -5
  fi
}
shoot karven-ms "$tra"
shoot rotasco "$sdf"
shoot drafo "${KARVEN_SAMPLE_KBF:-}"
shoot kbfview "${KARVEN_SAMPLE_KBF:-}"
