// Search for a bounded simple cycle through given atoms.
//
// Run answers whether the graph (neighbour lists as for CONNECT_TEST) has a
// simple cycle of a length from min_size to max_size that contains every
// atom of `required`. The canonical numbering asks it, for the two atoms of
// every bond with minimal length 3, whether the bond lies on a ring; the
// substructure checks ask with the cycle sizes and atoms of a substructure.
//
// The search is a depth-first walk from every start atom s, s being the
// smallest atom of the cycles sought from it, pruned three ways: only atoms
// >= s with at least two neighbours take part, atoms farther than half the
// longest length from s are left out, and a step is refused when the edges
// left are fewer than the distance back to s.
//
// With atoms required, two exact shortcuts come first, so that a question
// about a bond that lies on no ring costs linear time instead of a walk over
// every bounded cycle of the graph: every cycle lies inside one biconnected
// block, so when no block of three or more atoms holds all required atoms the
// answer is false at once, and otherwise the walk keeps to such blocks; and
// the smallest atom of a cycle is at most the smallest required atom, so
// later start atoms are not tried. The block test needs symmetric lists (every
// bond in the rows of both its atoms); other lists are searched without it.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

class CYCLE_TEST {
 public:
  int16_t min_size = 0;
  int16_t max_size = 0;
  const VEK_2D<int16_t>* nb = nullptr;          // not owned
  const VEK_1D<int16_t>* required = nullptr;    // not owned; null or used length 0: none
  VEK_2D<int16_t> levels;  // breadth-first levels around the start atom
  VEK_1D<int16_t> dist;    // distance from the start atom, -1: left out
  VEK_1D<int16_t> path;    // path(1) the start atom, path(m) the atom at depth m
  VEK_1D<int16_t> next_nb; // per depth the neighbour tried last

  // Off, Run walks exactly as described above without the two shortcuts;
  // only to measure what they save. The answers agree.
  bool use_shortcuts = true;

  // Stores the four values; no work is done.
  void Init(int min, int max, const VEK_2D<int16_t>* neighbours, const VEK_1D<int16_t>* required_atoms);

  // Whether a simple cycle of a length from min_size to max_size contains
  // every required atom. A graph without atoms gives false.
  bool Run();

 private:
  int Degree(int a) const { return nb->X2Used(KPOS, a); }
  // Whether every listed bond is listed in the rows of both its atoms (and
  // every neighbour is an atom of the graph).
  bool Symmetric(int n) const;
  // Marks in `allowed` the atoms of the blocks of three or more atoms that
  // hold every required atom; false when there is no such block.
  bool MarkCommonBlocks(int n, int first_required);
  // Depth-first search for a cycle of length k through s, the smallest atom.
  bool SearchLength(int s, int k, int n, int required_count);

  BITVEK marked;   // atoms on the current path (and in the breadth-first search)
  BITVEK allowed;  // atoms a cycle may use
  bool restrict_ = false;
  VEK_1D<int32_t> candidates;  // per start atom s: atoms >= s that may lie on a cycle
  // Block decomposition (discovery time, low point, parent, block, next
  // neighbour, DFS stack, discovery order, block sizes), reused from call to
  // call.
  VEK_1D<int32_t> disc, low, parent, block, cursor, dfs, order, block_size;
};
