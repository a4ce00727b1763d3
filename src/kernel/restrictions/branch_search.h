// BRANCH_SEARCH: enumerates the branches of a structure, the connected sets
// of distinct atoms whose composition is exactly a sub-formula's entry list
// (each atom counting for the first entry it fits), optionally with enough
// hydrogens between them; each branch is weighted by the number of ways to
// pick the sub-formula's hydrogens from them.
//
// The structure is read through the access interface: the generator's
// partial structure, or a finished MOLECULE. Branches grow from a start atom
// level by level, each level a chosen subset of the unused neighbours of the
// level before, with an explicit stack of subset enumerators and no
// recursion. Every branch is returned once per pass.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/subsets.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/access/mol_access_gen.h"
#include "kernel/molecule/atomtyp.h"

class BRANCH_SEARCH : public MOL_ACCESS_GEN {
 public:
  bool name_flag = false;
  ARRAY<STRING_TG> namen;
  VEK_1D<int16_t> na_anz;
  bool typ_flag = false;
  ARRAY<ATOMTYP> typen;
  VEK_1D<int16_t> typ_anz;
  int32_t h_anz = 0;
  BITVEK required;         // every branch holds one of these atoms
  BITVEK excluded_starts;  // atoms that never start a branch
  BITVEK limited;          // atoms whose number in a branch is bounded
  int32_t limited_min = 0;
  int32_t limited_max = 0;
  bool restart = true;  // set by the caller before the first Next of a pass
  int32_t start_entry = -1;
  int32_t total = 0;             // sum of the entry counts
  VEK_1D<int16_t> branch_atoms;  // atoms of the branch last returned, level by level

  BRANCH_SEARCH() = default;
  // A copy is an unprepared search: Init must run before its first Next.
  BRANCH_SEARCH(const BRANCH_SEARCH&) : BRANCH_SEARCH() {}
  BRANCH_SEARCH& operator=(const BRANCH_SEARCH& other);

  // Prepares one structure and one entry list. `mol` null reads the partial
  // structure (`fill`, `atoms`); the name list is used when given, else the
  // type list. Optional outputs: the atoms that may take part (`candidates`),
  // the hydrogens each entry's atoms must carry (`deficits`), the start entry.
  // Optional masks: `required_atoms`, `excluded`, and `limited_atoms` with its
  // bounds.
  void Init(ACTUAL_FILL* fill, BRUTTO_WEICH* formula, Z_BESCHR* atoms, MOLECULE* mol, const ARRAY<STRING_TG>* names,
            const ARRAY<ATOMTYP>* types, const VEK_1D<int16_t>& counts, int hydrogens, BITVEK* candidates,
            VEK_1D<int16_t>* deficits, int* start_entry_out, const BITVEK* required_atoms, const BITVEK* excluded,
            const BITVEK* limited_atoms, int limited_lo, int limited_hi);

  // The weight of the next new branch of the pass, 0 when none is left; sets
  // `open` when a partial branch ends in an atom that can still take bonds.
  int Next(bool& open);

  int EntryCount() const { return entries_; }

 private:
  bool FitsEntry(int atom, int entry);
  bool Fits(int atom, int entry) const { return fits_[static_cast<std::size_t>(atom) * (entries_ + 1) + entry] != 0; }
  int EntryOf(int atom) const { return entry_of_[atom]; }
  int Count(int entry) const { return counts_[entry]; }
  int HydrogenDeficit(int entry);
  int ChooseStartEntry();
  bool CanBelong(int atom);
  bool IsStartAtom(int atom);
  bool Qualifies(int atom);
  void Prepare();
  void CollectCandidates(int level, int start);
  void SetupLevel(int level, int start);
  bool IsComplete(int level);
  int Ways(int level);
  bool HydrogensReachable(int level);
  bool HasFreeValence(int atom);
  int LevelLoop(bool& open);
  void CopyMask(const BITVEK* source, BITVEK& target, bool fill_value);

  // Per level L (1..n+1): atoms added, their union, atoms per entry, candidates per entry.
  int16_t& LevelCount(int level, int entry) { return level_counts_[level * (entries_ + 1) + entry]; }
  std::vector<int16_t>& Candidates(int level, int entry) { return level_candidates_[level * (entries_ + 1) + entry]; }

  int n_ = 0;
  int entries_ = 0;
  std::vector<int> counts_;    // per entry
  std::vector<int> deficit_;   // per entry
  std::vector<int> entry_of_;  // per atom: first entry it fits, 0 none
  std::vector<uint8_t> fits_;  // atom x entry: the atom fits the entry
  std::vector<int> hanz_;      // per atom
  std::vector<int16_t> work_;  // hydrogen counts to sort
  std::vector<k1_bis_k2_aus_n_Vek> level_enumerators_;
  std::vector<std::vector<int16_t>> level_atoms_;
  std::vector<std::vector<uint8_t>> level_sets_;
  std::vector<int16_t> level_counts_;
  std::vector<std::vector<int16_t>> level_candidates_;
  std::vector<int> limited_count_;
  std::vector<uint8_t> allowed_starts_;
  std::vector<uint8_t> branch_store_;  // rows of n flags, one per branch found in the pass
  int branch_rows_ = 0;
  int last_mode_ = 0;
  int start_atom_ = 1;
  int level_ = 0;
  bool prepared_ = false;
};
