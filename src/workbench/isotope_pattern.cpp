/*
 * A formula text passes through three stages: SetSpectrum or SetText stores it, Enter parses it
 * and replaces it by its normalised form, and Bars turns the stored shares into pixels. Enter has
 * to run after each text change, since masses, list and bars keep describing the previously
 * entered formula until then.
 */
#include "workbench/isotope_pattern.h"

#include <algorithm>
#include <cstdio>

#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/transpec.h"

IsotopePattern::IsotopePattern(atomtab& table) : table_(table), formula_(table) {}

void IsotopePattern::SetSpectrum(const TranSpec& spectrum) {
  text_.clear();
  // The smaller of the two used lengths bounds the loop, so an entry lacking its symbol or count
  // is left out.
  const int n = std::min(spectrum.formulaSymbols.x1_used, spectrum.formulaCounts.x1_used);
  for (int i = 1; i <= n; ++i) {
    text_ += spectrum.formulaSymbols(KPOS, i).c_str();
    text_ += std::to_string(spectrum.formulaCounts(KPOS, i));
  }
}

void IsotopePattern::Enter() {
  formula_ = EmpForm(table_, text_.c_str());
  formula_.CalcMass();
  // The fraction is cut off, not rounded, and a mass that is not positive becomes 0 because
  // converting a negative float to unsigned is undefined.
  nominal_mass_ = formula_.mass > 0 ? static_cast<unsigned>(formula_.mass) : 0u;
  text_ = formula_.ToString();
  ion_type_.clear();
  items_.clear();
  relative_.clear();
  if (formula_.NumElements() == 0) {
    nominal_mass_ = 0;
    return;
  }
  ion_type_ = formula_.ionType == EmpForm::kOEI ? "OEI" : "EEI";
  exact_mass_ = formula_.ExactMass();
  cluster pattern(formula_);
  if (pattern.empty() || pattern.values == nullptr) return;
  // Both ends are inclusive: masses 78 to 80 give 3 values.
  const unsigned count = pattern.last - pattern.first + 1;
  const float largest = *std::max_element(pattern.values, pattern.values + count);
  if (largest <= 0.0f) return;
  // The picture trims at its own scale (the strongest 1), the list at percent.
  cluster picture(pattern);
  picture.scale(1.0f / largest);
  for (unsigned m = picture.first; !picture.empty() && m <= picture.last; ++m) relative_.push_back(picture.value(m));
  pattern.scale(100.0f / largest);
  for (unsigned m = pattern.first; !pattern.empty() && m <= pattern.last; ++m) {
    char item[48];
    std::snprintf(item, sizeof item, "%u:  %.2f", m, static_cast<double>(pattern.value(m)));
    items_.emplace_back(item);
  }
}

std::vector<IsotopePattern::Bar> IsotopePattern::Bars(int width, int height) const {
  std::vector<Bar> bars;
  const int w = width - kMargin, h = height - kMargin;
  if (relative_.empty() || w <= 0 || h <= 0) return bars;
  const int masses = static_cast<int>(relative_.size());
  // One step more than there are masses leaves a gap at both sides: width 204 and 3 masses give
  // step 50 and bars centred at 50, 100 and 150.
  const int step = w / (masses + 1);
  for (int i = 0; i < masses; ++i) {
    const int rise = static_cast<int>(relative_[static_cast<std::size_t>(i)] * static_cast<float>(h));
    bars.push_back({step * (i + 1) - kBarWidth / 2, h - rise, kBarWidth, rise});
  }
  return bars;
}
