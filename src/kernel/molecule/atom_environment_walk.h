// The breadth-first walk shared by AtomEnvironmentMol (a finished molecule)
// and AtomEnvironmentGen (the generator's partial structure).
//
// A graph type for the walk offers:
//   int Atoms() const                       heavy atoms N
//   const VEK_2D<int16_t>& Neighbours() const   symmetric neighbour lists
//   int Hydrogens(int x) const              hydrogens of atom x
//   bool CanGrow(int x) const               whether x can still take a bond
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

namespace atom_environment_detail {

// Appends v to `list`, growing it by one only when it is full.
inline void Append(VEK_1D<int16_t>& list, int v) {
  if (list.x1_used == list.x1_dim) list.ReAlloc(KPOS, list.x1_used + 1);
  list(KPOS, ++list.x1_used) = static_cast<int16_t>(v);
}

inline void AppendToRow(VEK_2D<int16_t>& table, int row, int v) {
  int32_t& used = table.X2Used(KPOS, row);
  table(KPOS, row, ++used) = static_cast<int16_t>(v);
}

// `start` lists the set: a positive entry a is atom a, a negative entry -a
// one hydrogen of atom a. `result` takes what the expansion of level
// `first_listed` and every later level finds (level 1 being the set itself;
// with first_listed 0 it starts as a copy of the set): each newly reached
// atom and, after an atom's neighbours, its hydrogens not named in the set as
// entries -x. Row 1 of `spheres` holds the set's atoms, row k + 1 the atoms
// at distance k (the atoms of the set's hydrogen entries stand in row 2,
// unmarked). `open` tells whether an atom of the set, or one reached before
// the last level, can still take a bond.
//
// The work tables are sized for the worst case up front (rows of N entries
// plus the set's length, at least two rows, `result` for the set, the atoms
// and their hydrogens), so a set that names hydrogens, or an atom twice,
// cannot run a row over, and a walk over a table of the same size allocates
// nothing.
template <class Graph>
void Walk(const VEK_1D<int16_t>& start, int first_listed, int max_sphere, bool& open, VEK_1D<int16_t>& result,
          VEK_2D<int16_t>* predecessors, BITVEK& visited, VEK_2D<int16_t>& spheres,
          VEK_1D<int16_t>& hydrogens_used, const Graph& g) {
  const int n = g.Atoms();
  const int set_size = start.x1_used;
  const int rows = std::max(n, 2);
  const int width = n + set_size;

  visited.ReAlloc(KPOS, n);
  visited.Clear();
  spheres.REALLOC(KPOS, rows, width);
  if (spheres.X1Used() < rows) spheres.X1Used() = rows;
  open = false;

  hydrogens_used.ReAlloc(KPOS, n);
  hydrogens_used.Clear();
  hydrogens_used.x1_used = n;
  int hydrogens = 0;
  for (int k = 1; k <= set_size; ++k) {
    const int s = start(KPOS, k);
    if (s <= 0) ++hydrogens_used(KPOS, -s);
  }
  for (int x = 1; x <= n; ++x) hydrogens += g.Hydrogens(x);

  if (predecessors != nullptr) {
    predecessors->REALLOC(KPOS, n, width);
    predecessors->X1Used() = n;
    for (int z = 1; z <= n; ++z) predecessors->X2Used(KPOS, z) = 0;
  }
  for (int z = 1; z <= rows; ++z) spheres.X2Used(KPOS, z) = 0;
  result.ReAlloc(KPOS, set_size + n + hydrogens);
  result.x1_used = 0;

  for (int k = 1; k <= set_size; ++k) {
    const int s = start(KPOS, k);
    if (s <= 0) {
      if (g.CanGrow(-s) && max_sphere > 1) open = true;
      AppendToRow(spheres, 2, -s);
    } else {
      if (g.CanGrow(s)) open = true;
      AppendToRow(spheres, 1, s);
      visited.Set(KPOS, s);
    }
  }
  if (first_listed == 0) {
    for (int k = 1; k <= set_size; ++k) result(KPOS, k) = start(KPOS, k);
    result.x1_used = set_size;
  }

  const VEK_2D<int16_t>& nb = g.Neighbours();
  for (int i = 1; i < n && i <= max_sphere; ++i) {
    const int size = spheres.X2Used(KPOS, i);
    if (size == 0) break;
    const bool listed = i >= first_listed;
    for (int k = 1; k <= size; ++k) {
      const int x = spheres(KPOS, i, k);
      const int degree = nb.X2Used(KPOS, x);
      for (int e = 1; e <= degree; ++e) {
        const int y = nb(KPOS, x, e);
        if (predecessors != nullptr) AppendToRow(*predecessors, y, x);
        if (visited(KPOS, y)) continue;
        if (g.CanGrow(y) && i < max_sphere) open = true;
        visited.Set(KPOS, y);
        AppendToRow(spheres, i + 1, y);
        if (listed) Append(result, y);
      }
      if (listed)
        for (int h = g.Hydrogens(x) - hydrogens_used(KPOS, x); h > 0; --h) Append(result, -x);
    }
  }
}

}  // namespace atom_environment_detail
