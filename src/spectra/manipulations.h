// Derivatisations (silyl groups replacing hydrogens) and primary losses as formulas over the atom table,
// and the element count limits that a chosen combination imposes on a formula search. Rows are 1..3.
#pragma once

#include <string>
#include <vector>

#include "spectra/empform.h"

class atomtab;

class manipulations {
 public:
  atomtab* table = nullptr;
  std::vector<std::string> derivName;
  std::vector<std::string> countText;
  std::vector<std::vector<std::string>> derivRules;
  std::vector<std::string> lossName;
  std::vector<EmpForm> derivGroup;
  std::vector<EmpForm> derivLimit;
  std::vector<EmpForm> derivSite;
  std::vector<EmpForm> lossGroup;

  manipulations() = default;
  void init(atomtab& t);
  // number x the whole group of `deriv`, minus the loss, negative counts clipped: the lower limits.
  EmpForm net_change(int deriv, int number, int loss) const;
  // number x the per-group limits of `deriv`, each at most 255: the upper limits.
  EmpForm group_formula(int deriv, int number) const;
};
