// SUBSTR_TESTER: decides whether a substructure can occur with a formula and
// whether an occurrence the embedding search reached satisfies the
// conditions attached to the substructure: met (1), violated for good (0), or
// undecided (2) while bonds can still be added to the structure.
//
// The search tests growing prefixes of each occurrence, and the same prefixes
// again after it backtracks; the tester keeps the occurrences it accepted on
// a stack that mirrors the search path, and each condition keeps its result
// per stack level, so that an entry met at a lower level is not evaluated
// again while the path goes deeper.
#pragma once

#include <cstdint>

#include "kernel/access/mol_access_gen.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/substructure/substr_data.h"

class BRUTTO_WEICH;

class SUBSTR_TESTER : public virtual SUBSTR_DATA, public MOL_ACCESS_GEN {
 public:
  VEK_2D<int16_t> embeddings;   // accepted embeddings, row 1 the oldest; used rows = depth
  VEK_1D<uint8_t> typ_history;  // per level: result of the type condition
  VEK_1D<uint8_t> edge_history; // per level: result of the bond condition
  VEK_2D<int> weights;          // votes per bond count (row) and structure atom (column)
  int weight_row = 0;

  SUBSTR_TESTER() = default;
  // The access part refers to outside records; a copy would share them.
  SUBSTR_TESTER(const SUBSTR_TESTER&) = delete;
  SUBSTR_TESTER& operator=(const SUBSTR_TESTER&) = delete;

  // Whether the substructure can occur with `formula`: the input check of the
  // base part and, with `full_test`, its atoms against the formula's counts.
  // With `min_count` at most 0 a missing atom only clears `possible`. False
  // after one warning in ./karven.wrn.
  bool TestFormula(const BRUTTO_WEICH* formula, int min_count, bool full_test);

  // Verdict on `e` (one image per pattern atom: -1 not placed, 0 a hydrogen,
  // k structure atom k).
  uint8_t TestEmbedding(const VEK_1D<int16_t>& e, bool nested);
  void ClearEmbeddings() { embeddings.X1Used() = 0; }
  int Depth() const { return embeddings.X1Used(); }

 private:
  uint8_t TestTypes(const VEK_1D<int16_t>& e, int level);
  uint8_t TestEdges(const VEK_1D<int16_t>& e, int level);
  void PopNonParts(const VEK_1D<int16_t>& e);
  bool PlacedInTop(int atom) const;
};
