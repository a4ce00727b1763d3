// Evening out the bonds of a drawing that the layout could only draw with
// some bonds much longer or shorter than the rest (cages, bridged rings).
#pragma once

#include <vector>

#include "moldriver/attached_points.h"

namespace moldriver {

// Bonds shorter than 0.8 or longer than 1.25 times the median bond.
int UnevenBonds(const AtomFrame& frame, const std::vector<PlanePoint>& atoms);

// In bond-length units: when some bond is uneven, pulls every bond towards
// length 1 while atoms that are not bonded push apart below 1, and takes the
// result when it has fewer uneven bonds and no two atoms closer than 0.5.
// Drawings of more than 400 atoms are left as they are. True when the atoms
// moved.
bool EvenBonds(const AtomFrame& frame, std::vector<PlanePoint>& atoms);

}  // namespace moldriver
