// Breadth-first distance spheres around an atom, and the topological
// distance matrix built from them.
//
// Graphs are neighbour lists as for CONNECT_TEST (row a lists the neighbours
// of atom a, atoms 1..n, every bond of an undirected graph in both rows).
// After an expansion from atom a, row 1 of `spheres` holds a and row d + 1
// the atoms at distance d, each row's used length being its size, in the
// order the expansion met them (rows in row order, neighbours in list order).
// The table of the last expansion stays readable until the next one.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_2d.h"

class ATOM_SPHERES {
 public:
  int n = 0;
  BITVEK visited;
  VEK_2D<int16_t> spheres;                 // n rows of n entries
  const VEK_2D<int16_t>* nb = nullptr;     // not owned

  // Takes the lists and the atom count; must precede the other calls and be
  // repeated when the atom count changes.
  void Init(const VEK_2D<int16_t>& neighbours, int atom_count);

  // Spheres around a up to distance maxd.
  void Build(int a, int maxd);
  // All spheres around a.
  void BuildAll(int a);
  // False when b lies at a distance from 1 to d - 1 from a, else true (also
  // when b cannot be reached, and always for d <= 1). Looks no farther than
  // distance d - 1.
  bool IsFarther(int a, int b, int d);
  // Number of bonds on a shortest path from a to b: 0 for b = a, -1 when b
  // cannot be reached.
  int Distance(int a, int b);

 private:
  static constexpr int kNoTarget = 0;
  // Expands from a while the level i < n and i <= max_level. Stops as soon as
  // `target` is appended and returns its level; -1 when it never is.
  int Expand(int a, int max_level, int target);
};

// D(i, j) = distance between atoms i and j of the graph `nb` (n = its used
// row count); 0 on the diagonal and for atoms that cannot reach each other.
// D must have at least n rows of at least n entries; rows 1..n are cleared
// first (every allocated element).
void DistanceMatrix(const VEK_2D<int16_t>& nb, VEK_2D<int>& D);
