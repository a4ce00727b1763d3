// The AES/MS evaluation without its window: the element ratios of the spectrum's atomic-emission data
// (relative to carbon), the molecular masses the distance statistic allows at a precision, and the
// candidate formulas that fit both the masses and the ratios.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "spectra/aes.h"
#include "spectra/empform.h"

class atomtab;
class TranSpec;

class AesModel {
 public:
  // One sector of the ratio pie: counter-clockwise from the top, carbon first.
  struct Sector {
    std::string symbol;
    double start_degrees = 0;  // from the top, counter-clockwise
    double span_degrees = 0;
    int red = 0, green = 0, blue = 0;
  };
  static constexpr unsigned kTolerance = 60;

  explicit AesModel(atomtab& table);

  // The ratios, the statistic and the mass list of the spectrum; false when the evaluation cannot be
  // prepared (no peak groups).
  bool SetSpectrum(const TranSpec& spectrum);

  // "%-2s: %5.2f +/-%5.2f": carbon with 1 and 0, then every AES element with its ratio and error.
  const std::vector<std::string>& ratio_lines() const { return ratio_lines_; }
  // The masses base + d ("%d") of every distance d whose share of the statistic is at least
  // (100 - precision) %.
  std::vector<std::string> MassList() const;
  // The spin position 900..999 (outside: 99.9 above, 90.0 below) sets the precision.
  void SpinTo(int position);

  float precision = 99.0f;
  int match = 20;
  int candidates = 10;

  // Rates the formulas of the window; the candidates in list order.
  void Enter();
  const std::vector<EmpForm>& Candidates() const { return candidates_; }
  bool Save(const std::string& path, std::string* error) const;
  // The entries of the candidate list's context menu: "Save", "Vedra", "KARVEN"; none without candidates.
  std::vector<std::string> MenuEntries() const;

  // The pie of the ratios: carbon (ratio 1) and every AES element, each sector's angle its share of the
  // sum, coloured by element.
  std::vector<Sector> Pie() const;
  static void ElementColor(const std::string& symbol, int& red, int& green, int& blue);

  const aes& evaluation() const { return *aes_; }

 private:
  atomtab& table_;
  std::unique_ptr<aes> aes_;
  std::vector<std::string> symbols_;
  std::vector<float> ratios_;
  std::vector<std::string> ratio_lines_;
  std::vector<EmpForm> candidates_;
};
