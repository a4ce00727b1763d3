// HYBRID: how many atoms of a structure carry a given hybridisation: an
// element, optionally its hydrogen count, and the multiset of the
// multiplicities of all its bonds (hydrogens as single bonds), each record
// with a least and a greatest number of atoms.
//
// Without fixed substructures the run is split into passes: each pass fixes
// an exact count per record and the atoms that realise each record, so that
// the bond tests are per-atom comparisons and the passes together hold every
// admissible structure once (distribution mode). With fixed substructures a
// single pass keeps each record's count within its bounds (range mode).
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/compositions.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/restrictions/restr_module.h"

class HYBRID : public RESTR_MODULE {
 public:
  // ---- Records (input transfer).
  ARRAY<STRING_TG> hybrid_namen;
  VEK_2D<int8_t> hybrid;  // row r: the pattern, sorted ascending by TesteInput
  VEK_1D<int8_t> hybrid_h_anz;  // -1: any number of hydrogens
  VEK_1D<int32_t> hybrid_min;
  VEK_1D<int32_t> hybrid_max;

  // ---- Distribution mode: the pass's atoms and their records (read by the core).
  BITVEK assigned;
  VEK_1D<int16_t> atom_record;

  void SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) override;
  bool TesteInput() override;
  bool TestFormula() override;
  void Init(int atomCount, bool fixedPresent) override;
  bool NextDistribution() override;
  bool TestPartial(int i, int j, int m) override;
  int Priority() override;
  int PreferredAtom() override { return pref_atom_; }
  int ChooseAtom() override;
  void AddBond(int i, int j, int m) override;
  void RemoveBond(int i, int j, int m) override;
  bool TestFinal(LABRA_TG* group) override;

  int Records() const { return hybrid_namen.x1_used; }
  bool FixedMode() const { return fixed_mode_; }
  int Count(int r) const { return count_[static_cast<std::size_t>(r)]; }
  int Realised(int r) const { return realised_[static_cast<std::size_t>(r)]; }
  int Capacity(int r) const { return capacity_[static_cast<std::size_t>(r)]; }
  int BondCount(int a, int k) const { return bond_counts_[static_cast<std::size_t>(a) * 4 + k]; }
  bool AtomFitsRecord(int a, int r) const;
  bool AssignAtoms(bool newDistribution);

 private:
  int P(int r, int k) const { return pattern_counts_[static_cast<std::size_t>(r) * 4 + k]; }
  int S(int r) const { return P(r, 1) + 2 * P(r, 2) + 3 * P(r, 3); }
  bool AnyH(int r) const { return hybrid_h_anz(KPOS, r) < 0; }
  bool FitsShape(int a, int r) const;
  bool PossibleAtom(int a, int r) const;
  bool SamePattern(int q, int r) const;
  bool Saturated(int a) const;
  int LowerBound(int r) const;
  bool RaiseAnyToLower();
  void Update(int i, int j, int m, int depth);
  void Undo(int i, int j, int m, int depth);
  void UpdateEnd(int a, int m, int depth);
  bool Exceeds(int a, int m, int r) const;
  bool TryAssignment();
  void SizeRows(int depth);

  ACTUAL_FILL* fill_ = nullptr;
  BRUTTO_WEICH* formula_ = nullptr;
  Z_BESCHR* atoms_ = nullptr;
  int n_ = 0;
  std::vector<int> pattern_counts_;  // R x 4: (r, k) = entries equal to k
  std::vector<int> realised_, capacity_;
  std::vector<int> realised_rows_, capacity_rows_;  // per depth, R each
  std::vector<int> group_leader_, group_min_;
  std::vector<int> group_realised_, group_capacity_, group_realised_rows_, group_capacity_rows_;
  int rows_ = 0;
  std::vector<int> bond_counts_;  // per atom: [1] single (hydrogens included), [2] double, [3] triple
  int tight_record_ = -1;
  std::vector<int> count_, count_max_;
  BITVEK assigned_fixed_;
  std::vector<int> open_records_, open_need_;
  std::vector<std::vector<std::vector<int>>> cand_groups_;  // per open record: groups of candidates by hydrogens
  std::vector<Zerlegung_Vek> splits_;
  int pref_atom_ = 0;
  int pref_value_ = 0;
  bool fixed_mode_ = false;
  bool first_call_ = true;
};
