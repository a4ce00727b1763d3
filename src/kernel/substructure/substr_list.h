// SUBSTR_LIST: the generator's substructure list: groups of members, each
// group with a least and a greatest number of members whose own occurrence
// condition must hold in every generated structure. One member with bounds
// 1..unbounded requires its substructure, bounds 0..0 forbid it, a group of
// several members with group bounds 1..k requires one of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/foundation/vek_1d.h"
#include "kernel/substructure/substr.h"

class ACTUAL_FILL;
class BRUTTO_WEICH;
class Z_BESCHR;

class SUBSTR_LIST {
 public:
  ACTUAL_FILL* fill = nullptr;
  BRUTTO_WEICH* formula = nullptr;
  Z_BESCHR* atom_states = nullptr;
  std::vector<std::vector<std::unique_ptr<SUBSTR>>> members;  // [g][j]: member j of group g
  VEK_1D<int16_t> group_min;
  VEK_1D<int16_t> group_max;
  int pref_atom = 1;
  int pref_value = 0;
  int start_weight = 0;

  int Groups() const { return static_cast<int>(members.size()); }
  int GroupSize(int g) const { return static_cast<int>(members[static_cast<std::size_t>(g - 1)].size()); }
  SUBSTR& Member(int g, int j) { return *members[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(j - 1)]; }

  // Empties the list and sizes the group bounds for `groups` groups.
  void Resize(int groups);

  void SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* brutto, Z_BESCHR* atoms);
  bool TesteInput();
  bool TestFormula();
  void Init();
  int ChooseAtom();
  bool TestPartial();
  int Priority();
  int PreferredAtom() const { return pref_atom; }
  bool TestFinal();
  // Every member's search prepares again (a new formula).
  void ResetSearches();
};
