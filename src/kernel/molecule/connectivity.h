// Connectivity of a graph given as neighbour lists.
//
// The graph is a VEK_2D of atom numbers: row a lists the neighbours of atom
// a, atoms are numbered 1..n with n the used row count, and a bond is
// followed only from the rows that list it (an undirected graph lists every
// bond in the rows of both its atoms). Neighbours are visited in list order.
// The work vectors are kept from call to call and only grow.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

class CONNECT_TEST {
 public:
  // Cleared for good when a work vector cannot be allocated.
  bool ok = true;
  BITVEK visited;
  VEK_1D<int16_t> stack;
  // After LabelComponents: component(a) for atoms 1..n.
  VEK_1D<int16_t> component;

  // Labels the connected components: component(a) is the number of atom a's
  // component, numbered 1, 2, ... in the order of their smallest atoms.
  // Returns their count (0 for the empty graph), or -1 with `ok` cleared
  // when the work vectors cannot be allocated. The questions below run the
  // same search, stopping as soon as they have their answer.
  int LabelComponents(const VEK_2D<int16_t>& nb);

  // Whether every atom can be reached from atom 1. One atom is connected; so
  // is the empty graph (no two atoms are apart). False, with `ok` cleared,
  // when the work vectors cannot be allocated.
  bool IsConnected(const VEK_2D<int16_t>& nb);

  // Whether some connected component smaller than the whole graph holds no
  // atom of `open`. A connected graph, and the empty one, give false. The
  // generator rejects a partial structure for this: a fragment that can take
  // no more bonds can never be joined to the rest.
  bool HasClosedComponent(const VEK_2D<int16_t>& nb, const BITVEK& open);

 private:
  // Sizes and clears the work vectors for n atoms; false when memory is out.
  bool Prepare(int n);
  // Labels the component of `start` with `label` and returns its size; with
  // `open`, `has_open` tells whether the component holds an open atom.
  int LabelFrom(const VEK_2D<int16_t>& nb, int start, int label, const BITVEK* open, bool& has_open);
};
