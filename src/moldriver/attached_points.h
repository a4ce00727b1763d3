// Points of the hydrogens and free valences of a drawing, spread around their
// atoms away from the atoms' bonds and from every other point.
#pragma once

#include <vector>

namespace moldriver {

struct PlanePoint {
  double x = 0.0;
  double y = 0.0;
};

// A drawing's heavy atoms: positions, neighbours and how many hydrogen and
// free-valence points each carries.
struct AtomFrame {
  std::vector<PlanePoint> atoms;
  std::vector<std::vector<int>> neighbours;
  std::vector<int> attached;
};

// One point per attached hydrogen or free valence, atom by atom in atom
// order: where `proposed` has one (same order), that point, else one
// `radius` from its atom, spread evenly over the widest angles between the
// atom's bonds. A point that would fall closer than `spacing` to another atom
// or point, or to the atom's bonds, goes instead where the room around its
// atom is widest, between 0.55 and 1.35 radii from it. With `bound` above 0
// the points stay within -bound..bound on both axes where the atom allows it.
std::vector<PlanePoint> PlaceAttachedPoints(const AtomFrame& frame, double radius, double spacing, double bound,
                                            const std::vector<PlanePoint>& proposed = {});

}  // namespace moldriver
