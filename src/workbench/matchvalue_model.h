// The match value of a molecular formula against one spectrum, without its window: the formula text is
// read and tested, the isotope clusters of its fragments are fitted to every peak group of the spectrum,
// and the result is the value in percent, the fit report and the fitted spectrum.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kernel/foundation/vek_1d.h"
#include "spectra/empform.h"

class atomtab;
class TranSpec;
class spectrum;

class MatchvalueModel {
 public:
  static constexpr const char* kEnterFormula = "Enter molecular formula";
  static constexpr const char* kStarted = "Computation started...";
  static constexpr const char* kInvalidFormula = "No valid molecular formula!";

  // What a fit gives.
  struct Fit {
    bool stopped = false;
    float raw = 0.0f;     // the summed residual of the groups
    float value = 0.0f;   // 100 sqrt(raw) / cluster norm
    std::string report;   // one block per peak group, "\n" line ends
    VEK_1D<float> fitted;  // by nominal mass
  };

  explicit MatchvalueModel(atomtab& table);
  ~MatchvalueModel();
  MatchvalueModel(const MatchvalueModel&) = delete;
  MatchvalueModel& operator=(const MatchvalueModel&) = delete;

  // The spectrum the values are computed on, and the formula shown first: `shown` when it holds an
  // element, else the formula stored with the spectrum, else none.
  void SetSpectrum(const TranSpec& spectrum, const EmpForm& shown);

  // Reads the text: a possible odd-electron formula with an element becomes the current one and is added
  // to the list of formulas entered (once); true. Otherwise false and the current formula stays.
  bool ParseFormula(const std::string& text);
  // Whether Enter computes: the current formula holds an element and the spectrum has peaks.
  bool CanCompute() const;

  // Fits the current formula (a copy of it, so that a worker may run this) and keeps the value with it
  // unless the fit was stopped. The spectrum is only read.
  Fit Compute(const std::atomic<int>* stop) const;
  // Keeps the value of a finished fit with the current formula.
  void Accept(const Fit& fit);
  static std::string Status(const Fit& fit);

  const EmpForm& formula() const { return formula_; }
  // The text of the current formula (every count written).
  std::string text() const { return formula_.NumElements() > 0 ? formula_.ToString() : std::string(); }
  const std::vector<std::string>& entered() const { return entered_; }
  const spectrum& peaks() const { return *spectrum_; }

 private:
  atomtab& table_;
  std::unique_ptr<spectrum> spectrum_;
  EmpForm formula_;
  std::vector<std::string> entered_;
};
