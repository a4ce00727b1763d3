// Independent answers for the generator core: every labelled structure of a
// pass, and isomorphism, maximality and automorphisms decided by trying
// renumberings, with no use of the core's classes or tables.
#pragma once

#include <cstdint>
#include <vector>

#include "core_pass.h"

namespace core_test {

// Per atom (0-based), a number shared exactly by the atoms of equal state.
std::vector<int> StateClasses(const std::vector<AtomState>& states);

// Every structure on the numbered atoms: symmetric, bond-order sums equal to
// the capacities, no multiplicity above maxBond. Connected or not.
std::vector<Structure> AllLabelledStructures(const std::vector<AtomState>& states, int maxBond);

// A form shared exactly by isomorphic structures: the largest lower triangle,
// read row by row, over the renumberings that keep every atom's state.
std::vector<uint8_t> CanonicalForm(const Structure& s, const std::vector<int>& stateClass);

// Whether no state-keeping renumbering makes the upper triangle, read row by
// row, larger.
bool IsUpperMaximal(const Structure& s, const std::vector<int>& stateClass);

// The number of state-keeping renumberings that leave the structure as it is.
long AutomorphismCount(const Structure& s, const std::vector<int>& stateClass);

}  // namespace core_test
