// The environment of a set of atoms in the partial structure, or in a
// finished molecule: what the substructure tests, embedding searches and
// branch searches look at around the atoms of an embedding.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/molecule/molecule.h"

// Breadth-first environment of the set `start` in the partial structure
// (`atoms`, `structure`). A positive entry a of `start` is atom a, a negative
// entry -a one hydrogen of atom a. `result` lists the atoms from sphere
// firstListed + 1 on, each atom's newly reached neighbours followed by its
// hydrogens not named in `start` as entries -x (and, with firstListed 0, the
// start set first); at most maxSphere spheres are expanded. `spheres` row 1
// holds the start atoms, row k + 1 the atoms at distance k. `open` tells
// whether an atom of the set, or one reached before the last sphere, can
// still gain a bond, that is whether the environment may still change as the
// structure grows. `predecessors`, when given, gets for every atom e the atoms
// from which the walk looked at e. `visited`, `spheres` and `hydrogensUsed`
// are the caller's work containers.
void AtomEnvironmentGen(const VEK_1D<int16_t>& start, int firstListed, int maxSphere, bool& open,
                        VEK_1D<int16_t>& result, VEK_2D<int16_t>* predecessors, BITVEK& visited,
                        VEK_2D<int16_t>& spheres, VEK_1D<int16_t>& hydrogensUsed, const Z_BESCHR& atoms,
                        const ACTUAL_FILL& structure);

// AtomEnvironmentMol on `molecule` with its symmetric neighbour lists
// `molecule_nb` when `molecule` is given, else AtomEnvironmentGen.
void AtomEnvironment(const VEK_1D<int16_t>& start, int firstListed, int maxSphere, bool& open,
                     VEK_1D<int16_t>& result, VEK_2D<int16_t>* predecessors, BITVEK& visited,
                     VEK_2D<int16_t>& spheres, VEK_1D<int16_t>& hydrogensUsed, const Z_BESCHR& atoms,
                     const ACTUAL_FILL& structure, const MOLECULE* molecule, const VEK_2D<int16_t>* molecule_nb);
