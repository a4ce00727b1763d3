#include "app/transpec_win.h"

#include <unordered_map>

#include "kernel/foundation/ms_paths.h"
#include "spectra/peak_spectrum.h"
#include "spectra/program_tables.h"

int TranSpecWin::showPeakMasses = 0;
int TranSpecWin::showMatchvalue = 0;
int TranSpecWin::showSolution = 0;
int TranSpecWin::showAesData = 0;
int TranSpecWin::showGcData = 0;
int TranSpecWin::drawWidth = 0;
int TranSpecWin::drawHeight = 0;

TranSpecWin::TranSpecWin(const TranSpecWin& other) : TranSpec() { *this = other; }

TranSpecWin& TranSpecWin::operator=(const TranSpecWin& other) {
  if (&other == this) return *this;
  TranSpec::operator=(other);
  optFormula = other.optFormula;
  fitSpectrum = other.fitSpectrum;
  groupMaxIntensity = other.groupMaxIntensity;
  groupMaxMass = other.groupMaxMass;
  unknownMassLogged_ = other.unknownMassLogged_;
  return *this;
}

void TranSpecWin::ResetDisplay() {
  showPeakMasses = 0;
  showGcData = 0;
  showAesData = 0;
  showSolution = 0;
  showMatchvalue = 0;
  drawWidth = 0;
  drawHeight = 0;
}

int TranSpecWin::TopMass() const {
  if (masses.x1_used <= 0) return kEmptyTopMass;
  const int last = masses(KPOS, masses.x1_used);
  // Masses are at most a few thousand; the clamp only keeps a corrupt record from overflowing.
  const int clamped = last < -1000000 ? -1000000 : (last > 1000000 ? 1000000 : last);
  return 10 * (clamped / 10 + 1);
}

void TranSpecWin::FindGroupMaxima() {
  if (PeakCount() <= 0) {
    // A spectrum without peaks has no groups; labels of an earlier spectrum must not stay.
    groupMaxIntensity.x1_used = 0;
    groupMaxMass.x1_used = 0;
    return;
  }
  spectrum s;
  // A formula element unknown to the atom table makes the conversion fail after the peaks were grouped;
  // the groups are still right, so they are used whatever it returns.
  (void)s.from_transpec(*this, program_atoms);
  const int k = static_cast<int>(s.groupCount);
  if (groupMaxIntensity.x1_dim > k) groupMaxIntensity.FREE();
  if (groupMaxMass.x1_dim > k) groupMaxMass.FREE();
  groupMaxIntensity.ReAlloc(KPOS, k);
  groupMaxMass.ReAlloc(KPOS, k);
  if (!groupMaxIntensity.ok || !groupMaxMass.ok) {
    ms_paths.LogError(KPOS, "out of memory");
    groupMaxIntensity.x1_used = 0;
    groupMaxMass.x1_used = 0;
    return;
  }
  groupMaxIntensity.x1_used = k;
  groupMaxMass.x1_used = k;
  // The grouping works on a copy in percent of the base peak; the labels stand on the bars as stored.
  std::unordered_map<unsigned, float> stored;
  for (int i = 1; i <= PeakCount(); ++i) stored[static_cast<unsigned>(masses(KPOS, i))] = intensities(KPOS, i);
  for (int g = 1; g <= k; ++g) {
    const unsigned m = s.group(static_cast<uint32_t>(g)).max_mass();
    groupMaxMass(KPOS, g) = m;
    const auto at = stored.find(m);
    groupMaxIntensity(KPOS, g) = at != stored.end() ? at->second : 0.0f;
  }
}
