// BondRestr: bounds on the number of bonds between two kinds of atoms.
//
// Each bond set names X atom types and Y atom types; a bond matches when one
// atom fits an X type and the other a Y type. A set counts, over any bond,
// chain bonds only or ring bonds only, either the multiplicity sum or the
// number of single, double or triple bonds, and bounds that number. The
// twelve groups (any, acyclic, cyclic) x (sum, single, double, triple) hold
// per set a minimum, a maximum and a membership bit; the input transfer puts
// every set into exactly one group, or into none.
//
// The maxima of the any kind are tested on every bond from running counters;
// whether a bond lies in a ring is known only from the rest of the
// structure, so the other bounds are tested every `test_abst` bonds in the
// early part of the construction by a feasibility check that classifies the
// pairs and bounds what the free valences can still add, and on every
// complete structure.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/matrix.h"
#include "kernel/foundation/messages.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/molecule/atomtyp.h"
#include "kernel/restrictions/restr_module.h"

class BondRestr : public RESTR_MODULE {
 public:
  static constexpr int kGroups = 12;
  enum PairClass : uint8_t { PAIR_UNKNOWN = 0, PAIR_CYCLIC = 1, PAIR_OPEN = 2, PAIR_ACYCLIC = 3 };
  enum class NameMode : uint8_t { kCapacity, kTotal };

  // ---- Settings (input transfer).
  int32_t test_abst = 1;
  float test_faktor = 0.0f;
  MATRIX<ATOMTYP> bond_sets_x;  // row s: the X types of set s; used rows = number of sets
  MATRIX<ATOMTYP> bond_sets_y;
  // Group g (1..12): per set its minimum, maximum and membership.
  VEK_1D<int32_t> group_min[kGroups];
  VEK_1D<int32_t> group_max[kGroups];
  BITVEK group_member[kGroups];

  // ---- RESTR_MODULE.
  void SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) override;
  bool TesteInput() override;
  bool TestFormula() override;
  void Init(int atomCount, bool fixedPresent) override;
  bool TestPartial(int a, int b, int m) override;
  void AddBond(int a, int b, int m) override { Count(a, b, m, +1); }
  void RemoveBond(int a, int b, int m) override { Count(a, b, m, -1); }
  bool TestFinal(LABRA_TG* group) override;

  // Fills the groups from the input's per-set lists: (b_type, b_mult) picks
  // the group; b_mult 4 or an unknown b_type picks none.
  void SetGroups(const VEK_1D<int32_t>& b_min, const VEK_1D<int32_t>& b_max, const VEK_1D<int8_t>& b_mult,
                 const VEK_1D<int8_t>& b_type);

  int SetCount() const { return bond_sets_x.X1Used(); }
  bool InGroup(int s, int g) const { return group_member[g - 1].Dim() >= s && group_member[g - 1](KPOS, s); }
  static int Weight(int g) { return (g - 1) % 4 == 0 ? 1 : (g - 1) % 4; }

  // ---- Checks of input and formula.
  int64_t MaxMinimum() const;
  std::vector<STRING_TG> CollectNames() const;
  int64_t NameMinimum(const STRING_TG& name, NameMode mode) const;

  // ---- Matching (after Init).
  bool MatchesX(int s, int a) const { return matchX_[Index(s, a)] != 0; }
  bool MatchesY(int s, int a) const { return matchY_[Index(s, a)] != 0; }
  bool SetMatchesBond(int s, int a, int b) const {
    return (MatchesX(s, a) && MatchesY(s, b)) || (MatchesY(s, a) && MatchesX(s, b));
  }
  // Whether atom a fits type t: equal name (no wildcard), valence, charge, radical flag.
  bool AtomFitsType(int a, const ATOMTYP& t) const;

  // ---- Feasibility check (partial: the new bond a-b of multiplicity m stands
  // in the structure but not in the running counters; final: a = b = m = 0).
  bool Feasible(bool final, int a, int b, int m);
  void ClassifyPair(bool final, int x, int y);
  bool SetCountsBond(int s, int x, int y) const;
  int64_t Potential(int s, int k);
  uint8_t PairClassOf(int x, int y) const { return pairClass_[Pair(x, y)]; }

  // Running counters of the active sets: [s][0] sum, [1] single, [2] double, [3] triple.
  int64_t RunningCount(int s, int kind) const { return running_[static_cast<std::size_t>(s) * 4 + kind]; }

 private:
  void Count(int a, int b, int m, int sign);
  std::size_t Index(int s, int a) const { return static_cast<std::size_t>(s) * (n_ + 1) + a; }
  std::size_t Pair(int x, int y) const { return static_cast<std::size_t>(x) * (n_ + 1) + y; }
  bool Saturated(int a) const;
  int FreeValence(int a) const;
  // Breadth-first search from `from` avoiding the direct bond to `avoid`:
  // true when it reaches `avoid`; `sideSaturated` tells whether every atom
  // reached (and `from`) is saturated.
  bool Reaches(int from, int avoid, bool& sideSaturated);
  bool MatchesListAtom(const MATRIX<ATOMTYP>& sets, int s, int a) const;

  ACTUAL_FILL* fill_ = nullptr;
  BRUTTO_WEICH* formula_ = nullptr;
  Z_BESCHR* atoms_ = nullptr;
  int n_ = 0;
  int sets_ = 0;
  std::vector<int> active_;        // sets of groups 1..4, ascending
  bool cyclicKind_ = false;        // some set in groups 5..12
  std::vector<int64_t> running_;   // 4 per set
  std::vector<int64_t> recount_;   // 8 per set: acyclic sum, 1, 2, 3, cyclic sum, 1, 2, 3 (certain class)
  std::vector<int64_t> hopeful_;   // 8 per set: the same with open pairs counted for both kinds
  std::vector<int64_t> anyCount_;  // 4 per set: groups 1..4 recounted (final test)
  std::vector<uint8_t> matchX_, matchY_;
  std::vector<uint8_t> pairClass_;  // (n+1) x (n+1)
  std::vector<uint8_t> visited_;
  std::vector<int16_t> queue_;
  std::vector<int16_t> listX_, listY_;
};
