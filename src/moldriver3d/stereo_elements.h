// The stereo elements of a KBF record found from its constitution alone, and
// its configurational isomers: every assignment of parities to the elements,
// two assignments one isomer when an automorphism of the constitution maps
// one onto the other. Mirror images are distinct isomers. No RDKit here.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class Molecule;

namespace moldriver3d {

// Points are in the record's point order: heavy atoms, then per heavy atom its hydrogens and free valences.
struct StereoElement {
  enum Kind { kCentre, kDoubleBond };
  Kind kind = kCentre;
  int atom = -1;   // the centre, or the first atom of the double bond
  int other = -1;  // the second atom of the double bond
  // A centre's four neighbour points in ascending order: parity +1 when the signed volume of
  // (n1 - n0, n2 - n0, n3 - n0) is positive. A double bond's reference neighbours of `atom` and
  // `other` (the smallest point besides the partner) in ref[0], ref[1]: parity +1 when they are cis.
  int ref[4] = {-1, -1, -1, -1};
};

// Configurations above this many before deduplication are refused.
inline constexpr int kMaxStereoBits = 12;

// Results of FindStereoIsomers.
inline constexpr int kStereoDone = 0;
inline constexpr int kStereoTooMany = 1;  // more than 2^kMaxStereoBits configurations: not enough memory
inline constexpr int kStereoStopped = -7;
inline constexpr int kStereoBadRecord = 3;

struct StereoIsomers {
  // Only the elements whose configuration matters in some isomer.
  std::vector<StereoElement> elements;
  // Per isomer, one parity (+1 or -1) per element.
  std::vector<std::vector<int8_t>> parities;
};

// Every isomer of the record. `found` is called with the count after each new isomer and returns
// false to stop (kStereoStopped, `out` then holds the isomers found so far).
int FindStereoIsomers(const Molecule& m, StereoIsomers& out, const std::function<bool(int isomers)>& found);

// The parity an element has in the record's 3D points: the sign of a centre's signed volume, +1 for a
// double bond whose reference neighbours lie cis (dihedral below 90 degrees), -1 trans; 0 without 3D points
// or when flat.
int ParityIn3D(const Molecule& m, const StereoElement& e);
// Every element has its parity in the record's 3D points.
bool IsomerShapeHolds(const Molecule& m, const std::vector<StereoElement>& elements, const std::vector<int8_t>& parities);

// The candidate elements before the symmetry is looked at (for the refusal and for tests).
std::vector<StereoElement> CandidateStereoElements(const Molecule& m);

}  // namespace moldriver3d
