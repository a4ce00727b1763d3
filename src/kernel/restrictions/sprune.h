// SPRUNE: bounds on the number of signal classes of given atoms, that is on
// the number of orbits that the atoms of a name (or of an atom type) form
// under the automorphism group of the structure, and optionally on the
// order of the group itself.
//
// Complete structures are counted exactly from their group. While a
// structure grows, orbits are unknown; an estimate joins two atoms of an
// entry when they may still become equivalent (equal states, fully built
// neighbourhoods that can be mapped onto each other, missing bonds that can
// still be added) and prunes when the entry's atoms cannot be covered by at
// most the maximum number of groups of pairwise joined atoms: every final
// orbit is such a group, so nothing that could complete is cut.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/langzahl.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/molecule/atomtyp.h"
#include "kernel/restrictions/restr_module.h"

class SPRUNE : public RESTR_MODULE {
 public:
  // ---- Entries (input transfer).
  ARRAY<STRING_TG> sprune_names;
  VEK_1D<int16_t> sprune_names_bahn_min;
  VEK_1D<int16_t> sprune_names_bahn_max;
  VEK_1D<int16_t> sprune_names_test_abst;
  ARRAY<ATOMTYP> sprune_types;
  VEK_1D<int16_t> sprune_types_bahn_min;
  VEK_1D<int16_t> sprune_types_bahn_max;
  VEK_1D<int16_t> sprune_types_test_abst;
  bool aut_order_on = false;
  LANGZAHL aut_order_min;
  LANGZAHL aut_order_max;

  void SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) override;
  bool TesteInput() override;
  bool TestFormula() override;
  void Init(int atomCount, bool fixedPresent) override;
  // The manager leaves this test out while the aromatic-duplicate filter is on.
  bool TestPartial(int i, int j, int m) override;
  int Priority() override;
  int PreferredAtom() override { return preferred_; }
  int ChooseAtom() override;
  bool TestFinal(LABRA_TG* group) override;

  int NameEntries() const { return sprune_names.x1_used; }
  int TypeEntries() const { return sprune_types.x1_used; }
  // kind 1: name entry, 2: type entry.
  bool Belongs(int kind, int entry, int atom) const;
  int EntryAtoms(int kind, int entry) const;
  int EntryInterval(int kind, int entry) const;

  bool PartialDue() const;
  int PartialInterval() const;
  static float PartialFactor() { return 0.8f; }
  bool Estimate();
  bool CoverFeasible(int kind, int entry);
  bool MayMap(int x, int y);
  bool MayBeEquivalent(int x, int y) { return NeighboursReachable(x, y) && NeighboursReachable(y, x); }
  bool NeighboursReachable(int x, int y);

  int32_t estimates = 0;  // cover searches run (for the tests)

 private:
  int Max(int kind, int entry) const;
  int Min(int kind, int entry) const;
  bool Saturated(int a) const;
  int FreeValence(int a) const;
  // Levels of fully built spheres around a: level l holds the atoms at
  // distance l - 1; returns the number of levels.
  int Spheres(int a, std::vector<std::vector<int16_t>>& levels);
  bool Cover(int depth, int limit);
  bool Cliques(std::size_t pOff, int pLen, std::size_t xOff, int xLen, int depth, int limit);
  int16_t* Reserve(std::size_t count);

  ACTUAL_FILL* fill_ = nullptr;
  BRUTTO_WEICH* formula_ = nullptr;
  Z_BESCHR* atoms_ = nullptr;
  int n_ = 0;
  std::vector<int> nameAtoms_, typeAtoms_;        // atoms per entry
  std::vector<int> nameInterval_, typeInterval_;  // test intervals per entry
  VEK_1D<int> orbit_;
  std::vector<uint8_t> remaining_;
  int preferred_ = 0;
  // Estimate work storage.
  std::vector<std::vector<int16_t>> spheresX_, spheresY_;
  std::vector<int16_t> image_;
  std::vector<uint8_t> used_;
  std::vector<uint8_t> marked_;
  std::vector<uint8_t> positionMarks_;
  std::vector<uint8_t> adjacent_;  // (n+1) x (n+1)
  std::vector<int16_t> entryAtoms_;
  std::vector<uint8_t> covered_;
  int coverSize_ = 0;
  std::vector<int16_t> arena_;  // the sets of the clique search, as a stack
  std::size_t top_ = 0;
  std::vector<int16_t> clique_;  // the groups chosen so far, level after level
  int cliqueBase_ = 0, cliqueLen_ = 0;
  std::vector<int16_t> order_, level_;  // MayMap: the atoms to map and their levels
  std::vector<int> position_;
};
