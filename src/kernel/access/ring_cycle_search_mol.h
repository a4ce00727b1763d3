// RING_CYCLE_SEARCH_MOL: the rings and cycles through one start atom, size by
// size up to a maximum size.
//
// A cycle is a simple closed path of at least three atoms; a ring is a
// chordless cycle. Per size the caller asks for rings only (ring set) or for
// every cycle (cycle set, each result telling whether it is chordless).
// The search sees the molecule only through MolDim, NB and ADJ of its virtual
// base, so combined with MOL_ACCESS_GEN it runs over a partial structure.
//
// Start, then Next until it returns 0, with Cycle after each result. The whole
// depth-first state lives in the object between calls: no result list is
// built, and the containers only grow.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/access/mol_access_mol.h"

class RING_CYCLE_SEARCH_MOL : public virtual MOL_ACCESS_MOL {
 public:
  bool only_higher = false;  // atoms numbered below the start atom never join a ring
  BITVEK atom_mask;          // atoms allowed on a ring
  int32_t ring_size = 0;     // size enumerated at present
  int32_t start_atom = 0;
  int32_t max_size = 0;
  BITVEK on_path;            // Start: atoms reached by the breadth-first pass; Next: atoms on the path
  BITVEK chord;              // bit k: the first k path atoms contain a chord
  bool first_call = false;
  bool chordless = false;    // the cycle of the last result above 0 is a ring
  BITVEK ring_sizes;         // sizes for which rings are wanted
  BITVEK cycle_sizes;        // sizes for which every cycle is wanted
  VEK_2D<int16_t> levels;    // row k: the atoms at distance k-1 from the start atom
  VEK_1D<int16_t> dist;      // distance from the start atom, -1 where the pass did not reach
  VEK_1D<int16_t> path;      // current path, position 1 the start atom
  VEK_1D<int16_t> nb_index;  // per position, the neighbour tried last
  int32_t depth = 0;         // atoms on the path; 0 once the current size is exhausted

  RING_CYCLE_SEARCH_MOL() = default;

  // Prepares the enumeration of the rings and cycles through start atom s up
  // to max size m. The sets need at least m bits, the mask (may be null) at
  // least MolDim bits; shorter ones end in the bit vector's fatal check.
  void Start(const BITVEK& ring_set, const BITVEK& cycle_set, int s, int m, const BITVEK* mask, bool higher_only);

  // Size of the next cycle found, 0 when there is none left. Sizes ascend;
  // each cycle comes once, in the direction whose second atom is higher
  // numbered than its last.
  int Next();

  // The atoms of the cycle just found, in cycle order from the start atom.
  VEK_1D<int16_t>& Cycle();
};

namespace kernel::access_detail {
// dst := src without giving up dst's storage when the sizes agree, so that a
// search restarted with the same sets allocates nothing.
void AssignBits(BITVEK& dst, const BITVEK& src);
}  // namespace kernel::access_detail
