#!/usr/bin/env bash
# Installs the Debian packages the build needs; quiet and quick when all are present.
set -euo pipefail

# locales: the tests check number formatting under a decimal-comma locale they build with localedef.
# python3-rdkit: an independent reader checks the generator's SD output.
# python3-numpy: tools/default-data trains the default classifiers with it.
# python3-scipy: tools/group_fit_oracle.py checks the peak-group fits against scipy's solver.
# libeigen3-dev: an independent oracle for the optimizer's factor update in the tests.
# bc: scripts/bench-run.sh computes rates and speed-ups with it.
# lld: links the test binaries much faster than the default linker (the build falls back without it).
# qt6-base-dev, qt6-svg-dev: the windows of the three programs (Widgets, PrintSupport, Test; SVG pictures).
# fonts-dejavu-core: the font the GUI tests draw and measure text with on the offscreen platform.
# clang, libclang-rt-14-dev: the compiler of the sanitizer tree and its ASan/UBSan run-time libraries (only
#   recommended by clang, so not installed with it here); llvm: llvm-symbolizer, which gives the sanitizers' stack
#   traces their file:line.
# librdkit-dev: the molecule driver's 3D placement (distance geometry, MMFF94 and UFF) links RDKit's C++ libraries.
# desktop-file-utils, shared-mime-info: the installation check validates the desktop entries and the MIME types.
packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev locales
          python3-rdkit python3-numpy python3-scipy libeigen3-dev bc lld qt6-base-dev qt6-svg-dev
          fonts-dejavu-core clang libclang-rt-14-dev llvm desktop-file-utils shared-mime-info
          librdkit-dev)

find_missing() {
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
}
find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
# Two builds started together (make run beside make test) install one after the other, and apt-get waits
# for a package manager that runs already instead of failing at once; both waits are bounded.
lock_wait=${KARVEN_APT_LOCK_WAIT:-900}
exec 9>"${TMPDIR:-/tmp}/karven-install-deps.lock"
if ! flock -w "$lock_wait" 9; then
  echo "install-deps: another installation still runs after ${lock_wait} s; giving up" >&2
  exit 1
fi
find_missing
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt_wait=(-o "DPkg::Lock::Timeout=$lock_wait")
$SUDO apt-get "${apt_wait[@]}" update -qq
$SUDO apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
