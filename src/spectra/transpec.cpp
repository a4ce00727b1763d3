/*
 * Copies, fills, scales and thins the peak list of a spectrum record. Masses and intensities are
 * parallel arrays, numbered from 1, whose used counts must stay equal, since PeakCount looks at
 * masses alone. Normalize and DeleteUnder call FindBasePeak first and so refresh the base peak
 * fields. SelectHighest and DeleteUnder turn their criterion into an intensity threshold and leave
 * the removal to KeepAtLeast. A failed allocation shows in a container's ok flag and leaves the
 * record with valid false.
 */
#include "spectra/transpec.h"

#include <algorithm>

#include "kernel/foundation/ms_paths.h"

TranSpec::TranSpec(const TranSpec& other) { *this = other; }

// The arrays are emptied through their used counts alone. The derivative and ion data are left out
// because SetPeaks has to keep them; operator= clears them itself for an invalid source.
void TranSpec::Reset() {
  valid = false;
  ident = 0;
  identText = "";
  casNumber = "";
  name = "";
  basePeak = 0;
  basePeakIntensity = 0.0f;
  masses.x1_used = 0;
  intensities.x1_used = 0;
  hasGcData = false;
  aesSymbols.x1_used = 0;
  aesAverages.x1_used = 0;
  aesDeviations.x1_used = 0;
  molWeight = 0;
  formulaSymbols.x1_used = 0;
  formulaCounts.x1_used = 0;
  conTab.atomCount = 0;
}

TranSpec& TranSpec::operator=(const TranSpec& other) {
  if (&other == this) return *this;
  if (!other.valid) {
    Reset();
    derivName = "";
    ionValues1.x1_used = 0;
    ionValues2.x1_used = 0;
    ionNumbers.x1_used = 0;
    ionTexts.x1_used = 0;
    return *this;
  }
  valid = other.valid;
  ident = other.ident;
  identText = other.identText;
  casNumber = other.casNumber;
  name = other.name;
  basePeak = other.basePeak;
  basePeakIntensity = other.basePeakIntensity;
  masses = other.masses;
  intensities = other.intensities;
  hasGcData = other.hasGcData;
  std::copy(std::begin(other.gcData), std::end(other.gcData), std::begin(gcData));
  aesSymbols = other.aesSymbols;
  aesAverages = other.aesAverages;
  aesDeviations = other.aesDeviations;
  derivName = other.derivName;
  derivNumber1 = other.derivNumber1;
  derivNumber2 = other.derivNumber2;
  ionValues1 = other.ionValues1;
  ionValues2 = other.ionValues2;
  ionNumbers = other.ionNumbers;
  ionTexts = other.ionTexts;
  molWeight = other.molWeight;
  formulaSymbols = other.formulaSymbols;
  formulaCounts = other.formulaCounts;
  // Each copied text and array is asked for its ok flag; one failure makes the copy invalid before
  // the connection table is touched.
  const bool stored = identText.ok && casNumber.ok && name.ok && masses.ok && intensities.ok && aesSymbols.ok &&
                      aesAverages.ok && aesDeviations.ok && derivName.ok && ionValues1.ok && ionValues2.ok &&
                      ionNumbers.ok && ionTexts.ok && formulaSymbols.ok && formulaCounts.ok;
  if (!stored) {
    valid = false;
    return *this;
  }
  conTab = other.conTab;
  // A valid, non-empty source table whose copy is not valid means that copying failed, so the
  // record cannot count as whole.
  if (other.conTab.atomCount > 0 && other.conTab.valid && !conTab.valid) valid = false;
  return *this;
}

void TranSpec::LogError(std::string_view file, int line, std::string_view message) {
  ms_paths.LogError(file, line, message);
}

bool TranSpec::SetPeaks(uint32_t newIdent, const VEK_1D<int32_t>& m, const VEK_1D<float>& in, uint32_t from,
                        uint32_t to) {
  Reset();
  const uint32_t n = to - from + 1;
  // A range the sources cannot hold ends in their bounds test, as an inconsistent caller should.
  const int count = static_cast<int>(std::min<uint32_t>(n, static_cast<uint32_t>(INT32_MAX)));
  if (masses.x1_dim > count) masses.FREE();
  masses.ReAlloc(KPOS, count);
  if (!masses.ok) {
    LogError(KPOS, "out of memory");
    return false;
  }
  masses.x1_used = count;
  if (intensities.x1_dim > count) intensities.FREE();
  intensities.ReAlloc(KPOS, count);
  if (!intensities.ok) {
    LogError(KPOS, "out of memory");
    return false;
  }
  intensities.x1_used = count;
  for (int i = 1; i <= count; ++i) {
    const int src = static_cast<int>(from + static_cast<uint32_t>(i) - 1);
    masses(KPOS, i) = m(KPOS, src);
    intensities(KPOS, i) = in(KPOS, src);
  }
  valid = true;
  ident = newIdent;
  return true;
}

void TranSpec::FindBasePeak() {
  basePeak = 0;
  basePeakIntensity = 0.0f;
  for (int i = 1; i <= PeakCount(); ++i) {
    // The strict comparison keeps the first of equal peaks: 10, 80, 80 gives basePeak 2.
    if (intensities(KPOS, i) > basePeakIntensity) {
      basePeak = i;
      basePeakIntensity = intensities(KPOS, i);
    }
  }
  if (basePeakIntensity == 0.0f) ms_paths.LogWarning(KPOS, "No base intensity");
}

void TranSpec::Normalize(float value) {
  FindBasePeak();
  // Without a positive intensity there is nothing to scale by.
  if (basePeakIntensity <= 0.0f) return;
  for (int i = 1; i <= PeakCount(); ++i) {
    // With value 100 and intensities 50 and 200 the results are 25 and 100.
    const float product = value * intensities(KPOS, i);
    intensities(KPOS, i) = product / basePeakIntensity;
  }
}

void TranSpec::KeepAtLeast(float t) {
  const VEK_1D<int32_t> m = masses;
  const VEK_1D<float> in = intensities;
  int k = 0;
  for (int j = 1; j <= in.x1_used; ++j) {
    if (in(KPOS, j) >= t) {
      ++k;
      masses(KPOS, k) = m(KPOS, j);
      intensities(KPOS, k) = in(KPOS, j);
    }
  }
  masses.x1_used = k;
  intensities.x1_used = k;
}

void TranSpec::SelectHighest(int n) {
  if (n < 1 || n >= PeakCount()) return;
  VEK_1D<float> sorted = intensities;
  sorted.QuickSort(1, sorted.x1_used);
  // For 90, 70, 70, 10 and n = 2 the threshold is 70, so three peaks remain.
  KeepAtLeast(sorted(KPOS, n));
}

void TranSpec::DeleteUnder(float fraction) {
  // The negated test also turns away a NaN fraction. With 0.25 and a base peak of 200, peaks below
  // 50 go.
  if (!(fraction > 0.0f && fraction < 1.0f)) return;
  FindBasePeak();
  KeepAtLeast(fraction * basePeakIntensity);
}
