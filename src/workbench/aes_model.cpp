/*
 * Computes candidate formulas for a spectrum and prepares its element ratios, masses and pie
 * sectors for display. SetSpectrum comes first, as it replaces the aes object and resets settings
 * and results. Enter then calculates with the current precision, match and candidates and keeps
 * the results that Save and MenuEntries rely on, whereas MassList follows a changed precision
 * without a new Enter.
 */
#include "workbench/aes_model.h"

#include <cstdio>
#include <sstream>

#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/transpec.h"
#include "workbench/formula_rows.h"

namespace {
std::string RatioLine(const char* symbol, double ratio, double error) {
  char line[64];
  std::snprintf(line, sizeof line, "%-2s: %5.2f +/-%5.2f", symbol, ratio, error);
  return line;
}
}  // namespace

AesModel::AesModel(atomtab& table) : table_(table), aes_(std::make_unique<aes>()) {}

bool AesModel::SetSpectrum(const TranSpec& spectrum) {
  symbols_.clear();
  ratios_.clear();
  // Carbon is the reference with ratio 1 and stands only in the lines, so ratio_lines_ has one
  // entry more than symbols_ and ratios_.
  ratio_lines_ = {RatioLine("C", 1.0, 0.0)};
  // The shortest of the three tables sets the count, so that each index from 1 to n exists in all
  // of them.
  const int n = std::min({spectrum.aesSymbols.x1_used, spectrum.aesAverages.x1_used, spectrum.aesDeviations.x1_used});
  for (int i = 1; i <= n; ++i) {
    symbols_.emplace_back(spectrum.aesSymbols(KPOS, i).c_str());
    ratios_.push_back(spectrum.aesAverages(KPOS, i));
    ratio_lines_.push_back(RatioLine(symbols_.back().c_str(), spectrum.aesAverages(KPOS, i),
                                     spectrum.aesDeviations(KPOS, i)));
  }
  precision = 99.0f;
  match = 20;
  candidates = 10;
  candidates_.clear();
  aes_ = std::make_unique<aes>();
  ::spectrum s;
  if (!s.from_transpec(spectrum, table_)) return false;
  return aes_->init(s, table_, kTolerance);
}

std::vector<std::string> AesModel::MassList() const {
  std::vector<std::string> masses;
  // Precision 99 gives the limit 0.01, so a mass is listed from a share of one hundredth upwards;
  // the 1e-9 keeps a share exactly at the limit from being lost to rounding.
  const double limit = (100.0 - static_cast<double>(precision)) * 0.01;
  for (unsigned d = 0; d <= aes::kMaxTolerance; ++d)
    if (static_cast<double>(aes_->freq[d]) / aes_->freqTotal >= limit - 1e-9)
      masses.push_back(std::to_string(aes_->lastPeak + d));
  return masses;
}

// The position counts tenths: 955 gives 95.5. Ending at 99.9 keeps the limit in MassList above 0.
void AesModel::SpinTo(int position) {
  if (position >= 1000)
    precision = 99.9f;
  else if (position < 900)
    precision = 90.0f;
  else
    precision = static_cast<float>(position) * 0.1f;
}

void AesModel::Enter() {
  // Cleared before the check, so an invalid spectrum leaves no old results behind.
  candidates_.clear();
  if (!aes_->valid) return;
  aes_->verbose = false;
  std::ostringstream sink;
  // A negative candidate count is raised to 0, since the cast to unsigned would make it huge.
  aes_->calc_formulas(static_cast<float>(match), static_cast<unsigned>(std::max(candidates, 0)), precision, sink);
  for (aes_->candidates.first(); !aes_->candidates.atEnd();) candidates_.push_back(*aes_->candidates.next());
}

bool AesModel::Save(const std::string& path, std::string* error) const { return SaveFormulas(candidates_, path, error); }

void AesModel::ElementColor(const std::string& symbol, int& red, int& green, int& blue) {
  struct Entry {
    const char* symbol;
    int r, g, b;
  };
  static constexpr Entry kColors[] = {{"C", 0, 0, 0}, {"H", 255, 255, 255}, {"O", 255, 0, 0},
                                      {"N", 0, 0, 255}, {"S", 255, 255, 0}};
  for (const Entry& e : kColors)
    if (symbol == e.symbol) {
      red = e.r, green = e.g, blue = e.b;
      return;
    }
  red = green = blue = 127;
}

std::vector<AesModel::Sector> AesModel::Pie() const {
  // Starts at carbon's own 1, which ratios_ leaves out. With H 2 and O 1 the total is 4: C spans
  // 90 degrees from 0, H 180 from 90 and O 90 from 270.
  double total = 1.0;
  for (float r : ratios_) total += static_cast<double>(r);
  std::vector<Sector> sectors;
  double at = 0.0;
  auto add = [&](const std::string& symbol, double ratio) {
    Sector s;
    s.symbol = symbol;
    s.start_degrees = at;
    s.span_degrees = 360.0 * ratio / total;
    ElementColor(symbol, s.red, s.green, s.blue);
    at += s.span_degrees;
    sectors.push_back(s);
  };
  add("C", 1.0);
  for (std::size_t i = 0; i < symbols_.size(); ++i) add(symbols_[i], static_cast<double>(ratios_[i]));
  return sectors;
}

std::vector<std::string> AesModel::MenuEntries() const {
  // Without results there is nothing to save or hand on, so the menu stays empty.
  if (candidates_.empty()) return {};
  return {kMenuSave, kMenuVedra, kMenuKarven};
}
