// SUBSTR_TESTER: decides whether a substructure can occur with a formula and
// whether an occurrence the embedding search reached satisfies the
// conditions attached to it: met (1), violated for good (0), or undecided (2)
// while bonds can still be added to the structure.
//
// The search tests growing prefixes of each occurrence, and the same prefixes
// again after it backtracks; the tester keeps the occurrences it accepted on
// a stack that mirrors the search path, and each condition keeps its result
// per stack level, so that an entry met at a lower level is not evaluated
// again while the path goes deeper.
//
// Every work area is a member of the tester: two testers in two threads (a
// generator worker and a ranking worker) share nothing.
#pragma once

#include <cstdint>

#include "kernel/access/aromat_base.h"
#include "kernel/access/mol_access_gen.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/substructure/substr_data.h"

class BRUTTO_WEICH;

// The aromaticity test read through the tester's own view of the structure:
// the partial structure when one is attached, else the molecule.
class TesterAromaticity : public AROMAT_BASE, public MOL_ACCESS_GEN {
 public:
  TesterAromaticity() = default;
};

class SUBSTR_TESTER : public virtual SUBSTR_DATA, public MOL_ACCESS_GEN {
 public:
  static constexpr int kNoDistance = 10000000;

  VEK_2D<int16_t> embeddings;   // accepted embeddings, row 1 the oldest; used rows = depth
  VEK_1D<uint8_t> typ_history;  // per level: result of the type condition
  VEK_1D<uint8_t> edge_history; // per level: result of the bond condition
  VEK_1D<uint8_t> dist_history;
  VEK_1D<uint8_t> arom_history;
  VEK_1D<uint8_t> ring_history;
  VEK_2D<uint8_t> set_history;   // set x level: the atom-set condition as a whole
  VEK_2D<uint8_t> hybr_history;  // set x level, one per check of a set
  VEK_2D<uint8_t> ext_history;
  VEK_2D<uint8_t> bond_history;
  VEK_2D<int> weights;          // votes per bond count (row) and structure atom (column)
  int weight_row = 0;

  SUBSTR_TESTER() = default;
  SUBSTR_TESTER(const SUBSTR_TESTER&) = delete;
  // The record, the view of the structure (molecule or generator records,
  // not owned) and nothing of the stack or the work areas. Self-assignment
  // changes nothing.
  SUBSTR_TESTER& operator=(const SUBSTR_TESTER& other);
  // The same view of the structure as `other`.
  void ViewLike(const SUBSTR_TESTER& other);
  virtual ~SUBSTR_TESTER() = default;

  // Whether the substructure can occur with `formula`: the input check of the
  // base part and, with `full_test`, its atoms against the formula's counts.
  // With `min_count` at most 0 a missing atom only clears `possible`. False
  // after one warning in "karven.wrn" of the run folder.
  bool TestFormula(const BRUTTO_WEICH* formula, int min_count, bool full_test);

  // Verdict on `e` (one image per pattern atom: -1 not placed, 0 a hydrogen,
  // k structure atom k). `nested`: the test of a pattern counted inside
  // another one's atom set; it casts no votes and skips the nested-pattern and
  // branch counts.
  uint8_t TestEmbedding(const VEK_1D<int16_t>& e, bool nested);
  void ClearEmbeddings() { embeddings.X1Used() = 0; }
  int Depth() const { return embeddings.X1Used(); }

  // Breadth-first distance in bonds from `dist_starts` (k: atom k, -k: a
  // hydrogen on k) to the nearest atom marked in `dist_targets` (1: the atom,
  // 255: a hydrogen on it); kNoDistance when none is reachable. `open`: an
  // atom with free valences was met on the way.
  int ShortestDistance(bool& open);

  // Whether a ring of lo..hi atoms passes through every atom marked 1 in
  // `ring_marks` (255, a hydrogen, lies on no ring): 1 yes, 0 no and none can
  // form, 2 none yet while atoms on the way have free valences (they are
  // gathered in `ring_open`). `aromatic`: 1 the ring must be aromatic, 0 must
  // not, 2 either.
  uint8_t FindRing(int lo, int hi, int aromatic);

  // Whether atom `a` (< 0: a hydrogen on -a) is bonded as one of the rows of
  // `list` (bond multiplicities of all its bonds, hydrogens included): 1 it
  // is, 2 it can still grow into one, 0 neither.
  uint8_t HybMatch(int a, const VEK_2D<int8_t>& list);

  // Sizes the work areas to the structure's atom count (cleared when it
  // changed); every condition does so before it uses them.
  void SizeAtomWork();

  // Work areas, sized to the structure on each call.
  VEK_1D<int16_t> dist_starts;
  VEK_1D<uint8_t> dist_targets;
  VEK_1D<uint8_t> ring_marks;
  BITVEK ring_open;

 protected:
  // The counts of nested patterns and branches around atom set `set`; the
  // substructure object that owns nested searches answers them, a tester on
  // its own has none (1).
  virtual uint8_t NestedCheck(int /*set*/, const VEK_1D<int16_t>& /*starts*/, bool /*was_complete*/,
                              bool /*complete*/) {
    return 1;
  }
  virtual uint8_t BranchCheck(int /*set*/, const VEK_1D<int16_t>& /*starts*/, bool /*was_complete*/,
                              bool /*complete*/) {
    return 1;
  }
  // Adds `votes` (one per structure atom) to the current row of the weight
  // table, or subtracts them; nothing when the owner sized no such row.
  void AddVotes(const VEK_1D<int>& votes, int sign);
  void VoteForMarked(const BITVEK& marked);
  // The structure atom that carries the hydrogen image of pattern atom `a`.
  int Carrier(const VEK_1D<int16_t>& e, int a) const;
  bool FreeValence(int atom) { return ZSUMS(KPOS, atom) < VALENZ(KPOS, atom); }
  bool PlacedInTop(int atom) const;
  // The environment of `starts` between d_min and d_max bonds in the
  // attached molecule, else in the partial structure.
  void Environment(const VEK_1D<int16_t>& starts, int d_min, int d_max, bool& open, VEK_1D<int16_t>& candidates,
                   VEK_2D<int16_t>* predecessors, BITVEK& seen, VEK_2D<int16_t>& levels, VEK_1D<int16_t>& hydrogens);

 private:
  uint8_t TestTypes(const VEK_1D<int16_t>& e, int level);
  uint8_t TestEdges(const VEK_1D<int16_t>& e, int level);
  uint8_t TestDistances(const VEK_1D<int16_t>& e, int level);
  uint8_t TestAromaticRings(const VEK_1D<int16_t>& e, int level, bool nested);
  uint8_t TestRings(const VEK_1D<int16_t>& e, int level, bool nested);
  uint8_t TestSets(const VEK_1D<int16_t>& e, int level, bool nested);
  uint8_t HybCheck(int set, int level, bool was_complete, bool complete, bool nested);
  uint8_t ExtCheck(int set, int level, bool was_complete, bool complete, bool nested);
  uint8_t BondCheck(int set, int level, bool was_complete, bool complete);
  uint8_t ExtCandidate(int set, int j, int q);
  bool SkipRow(const VEK_2D<int16_t>& rows, int r, const VEK_1D<uint8_t>& history, int level) const;
  void PopNonParts(const VEK_1D<int16_t>& e);
  void MarkImages(const VEK_1D<int16_t>& e, const VEK_2D<int16_t>& rows, int r, VEK_1D<uint8_t>& marks);
  void PointAromaticity();
  int AromaticTest(const VEK_1D<int16_t>& ring);

  // Distance search.
  BITVEK dist_seen_;
  VEK_2D<int16_t> dist_levels_;
  // Aromatic and ring conditions.
  TesterAromaticity aromaticity_;
  VEK_1D<int16_t> arom_ring_;
  VEK_1D<int32_t> arom_prio_;
  VEK_1D<int> arom_votes_;
  VEK_1D<int> ring_votes_;
  VEK_1D<int16_t> ring_dist_;
  VEK_1D<int16_t> ring_path_;
  VEK_1D<int16_t> ring_cursor_;
  VEK_1D<int16_t> ring_ball_;
  BITVEK ring_on_path_;
  // Atom sets.
  VEK_1D<int16_t> set_starts_;
  BITVEK hybr_votes_;
  BITVEK ext_votes_;
  BITVEK set_images_;
  VEK_1D<int16_t> env_candidates_;
  VEK_2D<int16_t> env_levels_;
  VEK_2D<int16_t> env_predecessors_;
  BITVEK env_seen_;
  VEK_1D<int16_t> env_hydrogens_;
  VEK_1D<int16_t> way_row_;
  VEK_1D<int16_t> way_next_;
  BITVEK way_seen_;
  BITVEK counted_pairs_;  // MolDim x MolDim bits: pairs a bond condition counted
  int sized_for_ = -1;
  bool arom_pointed_ = false;  // the aromaticity test reads the current structure
};
