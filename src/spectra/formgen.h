// Enumerates every molecular formula over the atom table whose counts lie within per-element limits and
// whose nominal or exact mass lies within a window, one at a time, as an odometer whose fastest digit is
// the table's first element. No count vector above the window's upper end is ever visited.
#pragma once

#include <vector>

#include "kernel/foundation/uint_vec.h"

class atomtab;
class EmpForm;

class formgen {
 public:
  atomtab* table = nullptr;
  UIntVec cur;
  UIntVec masses;
  UIntVec lower;
  UIntVec upper;
  UIntVec valm2;
  std::vector<double> exact;
  int curMass = 0;
  int minMass = 0, maxMass = 0;
  unsigned elemCount = 0;
  double curExact = 0;
  double minExact = 0, maxExact = 0;
  bool done = true;

  formgen() = default;
  // Nominal window [m, m]; limits are tables indexed 1..n.
  formgen(int m, atomtab& t, const unsigned* lowerLimits, const unsigned* upperLimits);

  bool init(atomtab& t, const unsigned* lowerLimits, const unsigned* upperLimits, int min, int max);
  bool init_exact(atomtab& t, const unsigned* lowerLimits, const unsigned* upperLimits, double min, double max);

  bool first();
  bool next();
  bool first_exact();
  bool next_exact();

  EmpForm& get(EmpForm& into) const;
  EmpForm& get_exact(EmpForm& into) const;

 private:
  bool SetUp(atomtab& t, const unsigned* lowerLimits, const unsigned* upperLimits);
  bool Start();
  bool Step();
  bool StepExact();
  void Fill(EmpForm& into) const;
};
