// KBF records for the driver tests: the layout's 500 test molecules and
// small hand-made drawings, with the measures the tests take of their points.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "quality_records.h"

namespace moldriver_test {

struct AtomSpec {
  std::string type;
  int valence = 4;
  int h = 0;
  int fv = 0;
};

struct BondSpec {
  int a = 0;
  int b = 0;
  int order = 1;
};

// One type per name and valence in the order of first use, the counts set,
// 2D points made and all at (0, 0).
Molecule Record(const std::vector<AtomSpec>& atoms, const std::vector<BondSpec>& bonds, const char* name = "");

// ReadQualityRecords once.
const std::vector<NamedRecord>& QualityRecords();

struct Point {
  double x = 0.0;
  double y = 0.0;
};

double Distance(Point a, Point b);
// Heavy atoms first, then the hydrogen and free-valence points.
std::vector<Point> AllPoints(const Molecule& m);
Point AtomPoint(const Molecule& m, int i);
Point AttachedPoint(const Molecule& m, int k);
// The bonds of the connection table as atom pairs.
std::vector<std::pair<int, int>> Bonds(const Molecule& m);
// Median length of the bonds between heavy atoms.
double MedianBond(const Molecule& m);
// The heavy atom that attached point k belongs to, by the counts.
int OwnerOf(const Molecule& m, int k);

}  // namespace moldriver_test
