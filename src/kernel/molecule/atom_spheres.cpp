/*
 * Finds atoms by their distance in bonds from a start atom, with a breadth-first search, and fills
 * a distance matrix from such searches. Init must come first; it keeps only a pointer to the
 * neighbour lists, so they must outlive the object. Each search overwrites the rows of the last
 * one, and row i holds the atoms at distance i - 1.
 */
#include "kernel/molecule/atom_spheres.h"

#include <climits>

void ATOM_SPHERES::Init(const VEK_2D<int16_t>& neighbours, int atom_count) {
  nb = &neighbours;
  n = atom_count;
  visited.ReAlloc(KPOS, n);
  visited.Clear();
  spheres.REALLOC(KPOS, n, n);
  spheres.X1Used() = n;
}

int ATOM_SPHERES::Expand(int a, int max_level, int target) {
  visited.Clear();
  spheres(KPOS, 1, 1) = static_cast<int16_t>(a);
  spheres.X2Used(KPOS, 1) = 1;
  visited.Set(KPOS, a);
  for (int z = 2; z <= n; ++z) spheres.X2Used(KPOS, z) = 0;

  for (int i = 1; i < n && i <= max_level; ++i) {
    const int size = spheres.X2Used(KPOS, i);
    if (size == 0) break;
    int& next = spheres.X2Used(KPOS, i + 1);
    for (int k = 1; k <= size; ++k) {
      const int x = spheres(KPOS, i, k);
      const int degree = nb->X2Used(KPOS, x);
      for (int e = 1; e <= degree; ++e) {
        const int y = (*nb)(KPOS, x, e);
        if (visited(KPOS, y)) continue;
        visited.Set(KPOS, y);
        spheres(KPOS, i + 1, ++next) = static_cast<int16_t>(y);
        // Level i reaches atoms at distance i, so i is the answer; the remaining rows stay
        // incomplete.
        if (y == target) return i;
      }
    }
  }
  return -1;
}

void ATOM_SPHERES::Build(int a, int maxd) { Expand(a, maxd, kNoTarget); }

void ATOM_SPHERES::BuildAll(int a) { Expand(a, INT_MAX, kNoTarget); }

bool ATOM_SPHERES::IsFarther(int a, int b, int d) {
  if (d <= 1) return true;
  // Level i finds the atoms at distance i; distances up to d - 1 matter.
  return Expand(a, d - 1, b) < 0;
}

int ATOM_SPHERES::Distance(int a, int b) {
  if (a == b) return 0;
  // Gives -1 when no path joins the two atoms.
  return Expand(a, INT_MAX, b);
}

void DistanceMatrix(const VEK_2D<int16_t>& nb, VEK_2D<int>& D) {
  const int n = nb.X1Used();
  for (int z = 1; z <= n; ++z) D.Clear(KPOS, z);
  if (n < 1) return;
  ATOM_SPHERES spheres;
  spheres.Init(nb, n);
  // Atom n needs no search, as its pairs are filled from the other side. Pairs without a path keep
  // the cleared value.
  for (int j = 1; j < n; ++j) {
    spheres.BuildAll(j);
    for (int k = 2; k <= n; ++k) {
      const int size = spheres.spheres.X2Used(KPOS, k);
      if (size == 0) break;
      for (int e = 1; e <= size; ++e) {
        const int x = spheres.spheres(KPOS, k, e);
        D(KPOS, x, j) = k - 1;
        D(KPOS, j, x) = k - 1;
      }
    }
  }
}
