// SUBSTR_FIX_ENTRY: the concrete variants of a substructure with open choices.
//
// A substructure may give each atom several alternative types and each bond
// several alternative multiplicities. Before it can be laid down as a fixed
// block, every choice must be made; this object walks the admissible
// combinations one at a time and writes each into a target substructure that
// then has exactly one type per atom and one multiplicity per varied bond.
//
// Bond choices form the outer odometer, type choices the inner one (the last
// atom varies fastest). An atom whose first alternative is "A" takes its types
// from the list given by SetAnyTypes (the formula's atom types); without such a
// list it keeps its "A" as its one choice.
//
// Use: SetAnyTypes (whenever the formula changes), Start, then Next until it
// returns false; after that Next stays false until the next Start.
#pragma once

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/int_pair.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/molecule/atomtyp.h"
#include "kernel/substructure/substr_inp.h"

class SUBSTR_FIX_ENTRY {
 public:
  // Limits of 100000 and above switch the pruning of bond choices off.
  static constexpr int kNoPruning = 100000;

  int limit = kNoPruning;          // open valences tolerated by the bond pruning
  bool first = true;               // the next Next is the first after Start
  VEK_1D<int16_t> type_choice;     // per atom: number of its chosen alternative (of any_types for "A" atoms)
  VEK_2D<int16_t> bond_choice;     // (i, j), i < j: number of the chosen multiplicity; 0 not chosen yet
  ARRAY<INT_PAIR> var_bonds;       // pairs with several alternatives, (i, j) with i < j, ascending
  ARRAY<ATOMTYP> any_types;        // the types an "A" atom may take in the current formula
  VEK_1D<int16_t> any_counts;      // how many atoms of each of those types the formula has
  BITVEK work;                     // atoms already grouped by the type-count check

  SUBSTR_FIX_ENTRY() = default;
  SUBSTR_FIX_ENTRY(const SUBSTR_FIX_ENTRY& other) { *this = other; }
  ~SUBSTR_FIX_ENTRY() = default;
  // Member-wise copy; a copy continues the enumeration where the original stands.
  SUBSTR_FIX_ENTRY& operator=(const SUBSTR_FIX_ENTRY& other);

  void SetAnyTypes(const ARRAY<ATOMTYP>& types, const VEK_1D<int16_t>& counts);

  // Restarts the enumeration of `source`; `target` becomes a copy of it.
  void Start(const SUBSTR_INP& source, SUBSTR_INP& target, int variant_limit);

  // Writes the next admissible variant of `source` into `target`; false when
  // none is left.
  bool Next(const SUBSTR_INP& source, SUBSTR_INP& target);

  // The next choice of the varied bonds that passes the pruning and the edge
  // restrictions; with `first_call` the first such choice.
  bool NextBonds(const SUBSTR_INP& source, bool first_call);

  // No atom (other than an "A" atom) carries more bond order than its chosen type allows.
  bool ValencesOk(const SUBSTR_INP& source) const;
  // Every TYPE_RESTR entry counts its listed atoms of its types within its bounds.
  bool TypeRestrOk(const SUBSTR_INP& source) const;
  // Every EDGE_RESTR entry counts its single, double and triple bonds within its bounds.
  bool EdgeRestrOk(const SUBSTR_INP& source) const;

  // The chosen type of atom i and the chosen multiplicity between atoms a and b
  // (0 for a varied bond not chosen yet).
  const ATOMTYP& ChosenType(const SUBSTR_INP& source, int i) const;
  int ChosenMultiplicity(const SUBSTR_INP& source, int a, int b) const;

 private:
  // How many type choices atom i has.
  int TypeChoices(const SUBSTR_INP& source, int i) const;
  bool IsAnyAtom(const SUBSTR_INP& source, int i) const;
  // Bond order that the chosen bonds of atom i add up to.
  int BondSum(const SUBSTR_INP& source, int i) const;
  // Open valences left on the atoms whose bonds are all chosen once varied bond p is chosen.
  int Deficit(const SUBSTR_INP& source, int p) const;
  // The atoms 1 to i, grouped by chosen type, fit the counts of the formula.
  bool TypeCountsOk(const SUBSTR_INP& source, int i);
  void Write(const SUBSTR_INP& source, SUBSTR_INP& target);

  bool exhausted_ = false;
  bool unusable_ = false;         // some atom offers no type at all
  VEK_1D<int16_t> least_valence_;  // per atom: smallest valence of its alternatives (1000 without any)
  VEK_2D<int16_t> neighbours_;     // per atom: the atoms it is bonded to, ascending
};
