// Brute-force enumeration of the concrete formulas of a formula with count
// ranges, written from the definitions alone: every count vector, every type
// split and every way to put the hydrogens on the heavy atoms is generated
// and kept when it meets all restrictions; the survivors are then sorted in
// decreasing order of the total, the counts per name, the counts per type,
// the hydrogens per carrier and each carrier's atoms from the most hydrogens
// down. It shares no code with the enumeration under test.
#pragma once

#include <string>
#include <vector>

#include "formula_case.h"

namespace input_testing {

struct Concrete {
  std::vector<int> name_anz;
  std::vector<std::vector<int>> typ_anz;
  // [name][type][h]: atoms of that type carrying exactly h hydrogens (h from 0)
  std::vector<std::vector<std::vector<int>>> h_atoms;
  // The kinds handed to the generator, as KindText writes them.
  std::vector<std::string> kinds;

  bool operator==(const Concrete&) const = default;
};

// "C(1)*/2/1x3": name, charge when not 0, "*" for a radical, lowered valence,
// hydrogens, multiplicity.
std::string KindText(const std::string& name, int charge, int radical, int valence, int h, int count);

std::vector<Concrete> BruteForceFormulas(const FormulaSpec& f);

std::string Describe(const Concrete& c);

}  // namespace input_testing
