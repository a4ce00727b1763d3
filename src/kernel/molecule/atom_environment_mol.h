// The environment of a set of atoms in a finished molecule: what the
// substructure checks and searches compare around the atoms of an embedding.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/molecule/molecule.h"

// Breadth-first environment of the set `set` in `mol`, whose symmetric
// neighbour lists are `nb`. `set` holds atoms as positive numbers and, as an
// entry -k, one hydrogen of atom k. `env` receives what the expansion of level
// r and of every later level finds, level 1 being the set itself (with r = 0
// it starts as a copy of the set); at most maxd levels are expanded. So with
// r = 0, `env` holds the set, then the atoms at distance 1 to maxd and the
// remaining hydrogens of every atom at distance 0 to maxd - 1, each atom's
// newly reached neighbours before its hydrogens. `pred`, when given, gets for
// every atom y the atoms from which the walk looked at y. `spheres` holds the
// atoms by distance (row 1 the set). `visited`, `hcount` and `spheres` are
// the caller's work containers. `flag` is cleared: a finished molecule has no
// atom that can still take a bond.
void AtomEnvironmentMol(const VEK_1D<int16_t>& set, int r, int maxd, bool& flag, VEK_1D<int16_t>& env,
                        VEK_2D<int16_t>* pred, BITVEK& visited, VEK_2D<int16_t>& spheres, VEK_1D<int16_t>& hcount,
                        const MOLECULE& mol, const VEK_2D<int16_t>& nb);
