/*
 * Rates how well one formula explains a spectrum. SetSpectrum converts the spectrum and picks a
 * starting formula, ParseFormula may replace it, Compute works out a fit without changing the
 * model, and Accept stores its value in the formula. Changing the formula resets that value, so a
 * rating does not carry over to another formula.
 */
#include "workbench/matchvalue_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "composition/nlpql.h"
#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/transpec.h"

MatchvalueModel::MatchvalueModel(atomtab& table)
    : table_(table), spectrum_(std::make_unique<::spectrum>()), formula_(table) {}

MatchvalueModel::~MatchvalueModel() = default;

void MatchvalueModel::SetSpectrum(const TranSpec& spectrum, const EmpForm& shown) {
  spectrum_ = std::make_unique<::spectrum>();
  spectrum_->from_transpec(spectrum, table_);
  // The shown formula wins, then the one the spectrum brings along, then an empty one, with which
  // CanCompute is false.
  if (shown.NumElements() > 0)
    formula_ = shown;
  else if (spectrum_->formula.NumElements() > 0)
    formula_ = spectrum_->formula;
  else
    formula_ = EmpForm(table_);
  formula_.value = EmpForm::kNoValue;
  const std::string text = this->text();
  if (!text.empty() && std::find(entered_.begin(), entered_.end(), text) == entered_.end()) entered_.push_back(text);
}

bool MatchvalueModel::ParseFormula(const std::string& text) {
  EmpForm read(table_, text.c_str());
  // A refused text leaves the current formula and the list of entered ones as they were.
  if (!read.IsPossible() || read.ionType != EmpForm::kOEI || read.NumElements() == 0) return false;
  formula_ = read;
  formula_.value = EmpForm::kNoValue;
  const std::string normal = formula_.ToString();
  if (std::find(entered_.begin(), entered_.end(), normal) == entered_.end()) entered_.push_back(normal);
  return true;
}

bool MatchvalueModel::CanCompute() const { return formula_.NumElements() > 0 && spectrum_->peaks.size() > 1; }

MatchvalueModel::Fit MatchvalueModel::Compute(const std::atomic<int>* stop) const {
  Fit fit;
  EmpForm formula = formula_;
  std::ostringstream report;
  fit.raw = matchvalue(*spectrum_, formula, report, fit.fitted, stop);
  // A stopped fit returns before value and report are filled, and Accept ignores it.
  if (FitStopped(fit.raw)) {
    fit.stopped = true;
    return fit;
  }
  const double norm = spectrum_->cluster_norm();
  // The root of the raw value is taken as a percentage of the norm: raw 0.25 with norm 0.8 gives
  // 100 * 0.5 / 0.8 = 62.5. A norm of 0 gives 0 instead of a division by zero.
  fit.value = norm > 0.0 ? static_cast<float>(100.0 * std::sqrt(static_cast<double>(fit.raw)) / norm) : 0.0f;
  fit.report = report.str();
  return fit;
}

void MatchvalueModel::Accept(const Fit& fit) {
  if (!fit.stopped) formula_.value = fit.value;
}

std::string MatchvalueModel::Status(const Fit& fit) {
  char text[64];
  std::snprintf(text, sizeof text, "Matchvalue: %.2f", static_cast<double>(fit.value));
  return text;
}
