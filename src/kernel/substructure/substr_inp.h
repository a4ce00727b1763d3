// SUBSTR_INP: the substructure object the rest of the system reads, copies
// and loads (Lese_SUBSTR); the record with every condition of its file, and
// the tester that judges its embeddings, including the counts of nested
// patterns and branches around its atom sets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/foundation/string_tg.h"
#include "kernel/molecule/molecule.h"
#include "kernel/restrictions/branch_search.h"
#include "kernel/substructure/subsearch.h"
#include "kernel/substructure/substr_inp_base.h"
#include "kernel/substructure/substr_tester.h"

class Molecule;

class SUBSTR_INP : public SUBSTR_INP_BASE, public SUBSTR_TESTER {
 public:
  // The pattern's table of allowed multiplicities, not the structure's
  // bond matrix of the tester's view (read through ADJ).
  using SUBSTR_DATA::adj;

  SUBSTR_INP() { SUBSTR_INP::Clear(); }
  SUBSTR_INP(const SUBSTR_INP& other) : SUBSTR_DATA(), SUBSTR_INP_BASE(), SUBSTR_TESTER() { *this = other; }

  // The base object's Clear, then the nested-check counter.
  void Clear() override;

  // The whole object as read or converted, the tester's view of the structure
  // and the nested testers' records; searches and work areas are not copied.
  // Self-assignment changes nothing.
  SUBSTR_INP& operator=(const SUBSTR_INP& other);

  // Every nested search prepares again at its next use (a new formula may
  // change the atom count).
  void ResetSearches();

  // Gives the nested testers their shape and records from `sub_res_data`,
  // when they have fewer rows than it.
  void PrepareNestedTesters();

  // Whether the occurrence atoms `atoms` (the first `count` entries) hang on
  // the set images among `starts` through bonds whose multiplicity `bonds`
  // allows, along the predecessor links `pred` of the walk whose levels are
  // `levels`.
  bool ConnectedToSet(const VEK_1D<int16_t>& starts, const VEK_1D<int16_t>& atoms, int count, const BITVEK& bonds,
                      const VEK_2D<int16_t>& pred, const VEK_2D<int16_t>& levels);

  int32_t nested_check_count = 0;

  // (i, j): nested pattern j of set i with its tester and its search; branch
  // sub-formula j of set i with its search.
  std::vector<std::vector<std::unique_ptr<SUBSTR_TESTER>>> sub_res_testers;
  std::vector<std::vector<std::unique_ptr<SUBSEARCH>>> searches;
  std::vector<std::vector<std::unique_ptr<BRANCH_SEARCH>>> branch_searches;

 protected:
  uint8_t NestedCheck(int set, const VEK_1D<int16_t>& starts, bool was_complete, bool complete) override;
  uint8_t BranchCheck(int set, const VEK_1D<int16_t>& starts, bool was_complete, bool complete) override;

 private:
  struct CountWork {
    VEK_2D<uint8_t> history;  // set x level
    VEK_1D<int> votes;
    BITVEK region, outside, images, near;
    VEK_1D<int16_t> candidates, hydrogens;
    VEK_2D<int16_t> levels;
    BITVEK seen;
  };
  // What the nested-pattern and branch counts share: the region of the set,
  // its outside and near region, and the walk a bond test follows.
  int Shell(CountWork& w, const VEK_1D<int16_t>& starts, int d_min, int d_max, int reach, bool& open);
  uint8_t Store(CountWork& w, int set, uint8_t result);
  bool QuickReject(int set, const VEK_1D<int16_t>& starts, bool for_branches);

  CountWork nested_work_;
  CountWork branch_work_;
  VEK_2D<int16_t> bond_pred_;
  VEK_2D<int16_t> bond_levels_;
  VEK_1D<int16_t> bond_candidates_, bond_hydrogens_;
  BITVEK bond_seen_;
  VEK_1D<int16_t> occurrence_;
  VEK_1D<int16_t> walk_row_, walk_next_;
  BITVEK walk_seen_;
};

// Kinds of file a substructure is loaded from.
inline constexpr int8_t kSubstrFileMolfile = 1;  // MDL molfile or SD file
inline constexpr int8_t kSubstrFileKbf = 3;
inline constexpr int8_t kSubstrFileSubstr = 4;
inline constexpr int8_t kSubstrFileAny = 5;  // try 4, then 1, then 3

// Loads structure n (from 1) of the file into `target`. `kind` comes in as
// one of the kinds above and goes out as the kind found (5 when nothing
// loaded, unchanged when the file cannot be opened). `position` is the start
// of an SD record, or -1 to find record n. The target is cleared before each
// kind is tried; a failed read leaves what it read.
bool Lese_SUBSTR(SUBSTR_INP& target, const STRING_TG& path, int8_t& kind, int n, int64_t position);

// A molecule as a substructure: one type per atom, explicit hydrogens after
// the heavy atoms (in the order of their heavy atoms), every pair of atoms
// with its multiplicity (0: not bonded) as its only allowed value.
bool Konvert_MOLECULE_to_SUBSTR_INP_BASE(const MOLECULE& mol, SUBSTR_INP_BASE& s);
// The above, no conditions, the molecule's symmetry group and 2D coordinates.
bool Konvert_MOLECULE_to_SUBSTR_INP(const MOLECULE& mol, SUBSTR_INP& s);
// A KBF record through a kernel molecule; false when that conversion fails.
bool Konvert_Molecule_to_SUBSTR_INP(const Molecule& record, SUBSTR_INP& s);
