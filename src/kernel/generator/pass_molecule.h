// The structure of a pass as a MOLECULE record.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernel/molecule/molecule.h"

class ACTUAL_FILL;
class Z_BESCHR;

// Fills `mol` with the atoms of `atoms` (their hydrogens as counts) and the
// bonds of `partial`, each once under its lower-numbered atom in placing
// order: an empty name, names, charges with their sum and flag, radicals with
// their flag, capacities as the bond-order sums with their maximum, the
// hydrogens, per capacity value the number of atoms with it (the hydrogens
// under 1), the largest multiplicity, no coordinates. A failed allocation
// clears mol.ok.
void FillPassMolecule(MOLECULE& mol, const Z_BESCHR& atoms, const ACTUAL_FILL& partial);

// Appends the bond a-b of multiplicity m to the row of its lower-numbered
// atom, as the pass molecules keep their bonds.
inline void AppendPassBond(MOLECULE& mol, int a, int b, int m) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  const int t = ++mol.nb.X2Used(KPOS, lo);
  mol.mult.X2Used(KPOS, lo) = t;
  mol.nb(KPOS, lo, t) = static_cast<int16_t>(hi);
  mol.mult(KPOS, lo, t) = static_cast<int8_t>(m);
}
