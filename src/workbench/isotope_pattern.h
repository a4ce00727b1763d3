// The isotope pattern calculator without its window: a formula text is read over the atom table and
// normalised; it gives the nominal and exact mass, the ion type, the pattern as list items (strongest 100)
// and the bars of the pattern picture.
#pragma once

#include <string>
#include <vector>

#include "spectra/empform.h"

class atomtab;
class TranSpec;

class IsotopePattern {
 public:
  // One bar of the picture, in pixels of the drawing area (y pointing down).
  struct Bar {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  static constexpr int kBarWidth = 4;
  static constexpr int kMargin = 4;

  explicit IsotopePattern(atomtab& table);

  // The formula text becomes the spectrum's formula entries written as symbol and count one after another.
  void SetSpectrum(const TranSpec& spectrum);
  void SetText(const std::string& text) { text_ = text; }

  // Reads and normalises the text and computes the pattern. A text without a known element empties the
  // ion type and the list; the nominal mass is then 0 and the exact mass keeps its previous value.
  void Enter();

  const std::string& text() const { return text_; }
  unsigned nominal_mass() const { return nominal_mass_; }
  const std::string& ion_type() const { return ion_type_; }
  double exact_mass() const { return exact_mass_; }
  // "%u:  %.2f" (mass, intensity) per mass of the pattern, the strongest 100.
  const std::vector<std::string>& items() const { return items_; }
  const EmpForm& formula() const { return formula_; }

  // The bars of the pattern in a window of width x height pixels: the area inside a margin of 4, one bar
  // 4 wide per mass at the step (width - 4) / (masses + 1), standing on the bottom edge with the height
  // of its share of the strongest. None without a formula.
  std::vector<Bar> Bars(int width, int height) const;

 private:
  atomtab& table_;
  std::string text_;
  EmpForm formula_;
  unsigned nominal_mass_ = 0;
  std::string ion_type_;
  double exact_mass_ = 0.0;
  std::vector<std::string> items_;
  std::vector<float> relative_;  // per mass of the pattern, the strongest 1
};
