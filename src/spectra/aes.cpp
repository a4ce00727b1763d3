/*
 * Searches elemental formulas near the last peak group of a spectrum and keeps those whose
 * element-to-carbon ratios fit the AES data. init must succeed first: it sets the mass window, the
 * count limits per element and the reference ratios, and starts the formula generator with them.
 * calc_formulas then walks the generator, drops masses that are too rare for the requested
 * reliability and scores the rest against those ratios. The atom table is kept by pointer, so it
 * must outlive the searches.
 */
#include "spectra/aes.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/text_format.h"

namespace {

constexpr std::array<int, aes::kMaxTolerance + 1> kDistanceCounts = {
    3019, 266, 37, 13, 7, 2, 1, 5,  2,  4, 4,  2,  1, 6, 3, 116, 5,  13, 70, 3, 3,
    5,    0,   1,  1,  2, 0, 3, 14, 36, 11, 43, 14, 8, 2, 6, 4,   2,  0,  1,  1,
    2,    8,   19, 5,  12, 8, 1, 3, 0,  2,  0,  0,  3, 0, 7, 4,   12, 2,  10, 13};

constexpr unsigned kMaxCount = 255;

}  // namespace

aes::aes() : freq(kDistanceCounts) {}

// At 95 % the limit is 0.05: distance 0 (3019 / 4000 = 0.755) and distance 1 (266 / 4000 = 0.0665)
// pass, distance 15 (116 / 4000 = 0.029) does not.
float aes::FrequencyLimit(float reliability) { return (100.0f - reliability) * 0.01f; }

float aes::RelativeFrequency(unsigned d) const {
  if (d >= freq.size()) return 0.0f;
  return static_cast<float>(freq[d]) / static_cast<float>(freqTotal);
}

bool aes::init(const spectrum& s, atomtab& t, unsigned tol) {
  valid = false;
  table = &t;
  if (s.groupCount == 0 || s.groups.size() <= s.groupCount) {
    spectra_text::ErrorLine("AES: spectrum without peak groups");
    return false;
  }
  lastPeak = s.group(s.groupCount).max_mass();
  if (tol > kMaxTolerance) {
    spectra_text::ErrorLine("Toleranz fuer Molekuelmasse zu hoch");
    return false;
  }
  tolerance = tol;

  const unsigned n = t.count;
  lower.assign(n + 1, 0u);
  upper.assign(n + 1, 0u);
  aesAverage.assign(n + 1, 0.0f);
  aesDeviation.assign(n + 1, 0.0f);
  for (uint32_t i = 1; i <= s.aesCount && i < s.aesElements.size(); ++i) {
    const int e = s.aesElements[i];
    // Element numbers index the tables directly, so a number outside 1..n is skipped.
    if (e < 1 || static_cast<unsigned>(e) > n) continue;
    lower[e] = 1;
    upper[e] = kMaxCount;
    aesAverage[e] = s.aesFirst[i];
    aesDeviation[e] = s.aesSecond[i];
  }
  // has_sym comes first because a failed lookup would return kMiss, which is no valid index.
  if (t.has_sym("C")) upper[t.get_nu_by_sym("C")] = kMaxCount;
  for (unsigned i = 1; i <= n; ++i) {
    // The AES limits can only be narrowed by those of the table: the larger lower and the smaller
    // upper limit win.
    lower[i] = std::max(lower[i], t.lower[i]);
    upper[i] = std::min(upper[i], t.upper[i]);
  }
  valid = gen.init(t, lower.data(), upper.data(), static_cast<int>(lastPeak), static_cast<int>(lastPeak + tolerance));
  return valid;
}

float aes::Score(const EmpForm& f) const {
  if (table == nullptr || !table->has_sym("C")) return kNoScore;
  const unsigned c = table->get_nu_by_sym("C");
  // The formula's counts start at 0, the table's elements at 1.
  const auto count = [&f](unsigned i) { return i - 1 < f.counts.size() ? f.counts[i - 1] : 0u; };
  const unsigned carbon = count(c);
  if (carbon == 0) return kNoScore;
  float s = 0.0f;
  for (unsigned j = 1; j < aesAverage.size(); ++j) {
    if (aesAverage[j] == 0.0f) continue;
    if (aesDeviation[j] == 0.0f) {
      s = kNoScore;
      continue;
    }
    // With 10 C and 2 O the ratio is 0.2; against an average of 0.25 and a deviation of 0.1 the
    // score is 0.5.
    const float q = static_cast<float>(count(j)) / static_cast<float>(carbon);
    s = std::max(s, std::fabs(q - aesAverage[j]) / aesDeviation[j]);
  }
  return s;
}

int aes::calc_formulas(float maxScore, unsigned maxCount, float reliability, std::ostream& out) {
  candidates.clear();
  candidates.setLen(maxCount);
  if (!valid) return 0;
  const float limit = FrequencyLimit(reliability);
  out << "\nHaeufgrenze:" << limit << "\nMoegliche Molekuelmassen: ";
  for (unsigned d = 0; d <= tolerance; ++d)
    if (RelativeFrequency(d) >= limit) out << lastPeak + d << " ";

  if (verbose) out << "hoechster Peak in letzter Gruppe:" << lastPeak;

  EmpForm f;
  for (bool more = gen.first(); more; more = gen.next()) {
    gen.get(f);
    if (!f.IsPossible() || f.ionType != EmpForm::kOEI) continue;
    const int d = f.mass - static_cast<int>(lastPeak);
    // The test for d < 0 is needed on its own: at 100 % the limit is 0, and a distance outside the
    // table, rated 0, would pass.
    if (d < 0 || RelativeFrequency(static_cast<unsigned>(d)) < limit) continue;
    f.value = Score(f);
    // A list of length 0 asks for no candidates; inserting into it would be an internal error.
    if (f.value <= maxScore && maxCount > 0) candidates.insert(f);
    if (verbose) out << f;
  }
  return 0;
}
