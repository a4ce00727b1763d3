// RING_CLOSURE_TEST: a pruning rule for formulas of equal atoms joined by
// single bonds only.
//
// When a ring closure directly follows another one, the later ring may not be
// smaller than the ring recorded by the last closure that followed an open
// bond; and a ring closed after an open bond must run through atom 3 on the
// walk that starts at atom 2 from atom 1. Both only cut away renumberings of
// structures the search meets elsewhere.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/molecule/atom_spheres.h"

class ACTUAL_FILL;
class Z_BESCHR;

class RING_CLOSURE_TEST {
 public:
  int atomCount = 0;
  Z_BESCHR* atomStates = nullptr;
  ACTUAL_FILL* partial = nullptr;
  ATOM_SPHERES spheres;
  int16_t ringSize = 0;  // size of the ring closed by the last ring-closing bond
  BITVEK ringBonds;      // bit k: the k-th bond closed a ring

  RING_CLOSURE_TEST() = default;
  RING_CLOSURE_TEST(const RING_CLOSURE_TEST&) = delete;
  RING_CLOSURE_TEST& operator=(const RING_CLOSURE_TEST&) = delete;
  ~RING_CLOSURE_TEST() = default;

  // Per pass; false when the work storage cannot be allocated.
  bool Init(int n, Z_BESCHR* atoms, ACTUAL_FILL* partialStructure);
  // Whether the bond i-j may be placed next.
  bool TestBond(int i, int j);
  // The walk from atom 2 (coming from atom 1) along the smallest other
  // neighbour, with the bond i-j counted: true when it reaches atom 1 after
  // passing atom 3. False at a dead end, and when a step repeats (the walk
  // would never reach atom 1).
  bool PathThroughThree(int i, int j) const;
};
