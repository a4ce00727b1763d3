#include "moldriver/attached_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace moldriver {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
// Where the even spread puts a point too close to another, these are tried:
// every 5 degrees around the atom, at these fractions of the radius.
constexpr int kTrialAngles = 72;
constexpr double kTrialRadii[] = {1.0, 0.85, 0.7, 1.2, 0.55, 1.35};

double Distance(PlanePoint a, PlanePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

PlanePoint At(PlanePoint centre, double angle, double radius) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

bool Inside(PlanePoint p, double bound) { return bound <= 0.0 || (std::abs(p.x) <= bound && std::abs(p.y) <= bound); }

// Directions of the bonds of atom a, ascending in 0..2 pi; bonds to an atom
// on the same spot have none.
std::vector<double> BondAngles(const AtomFrame& frame, size_t a) {
  std::vector<double> angles;
  const PlanePoint c = frame.atoms[a];
  for (const int b : frame.neighbours[a]) {
    const PlanePoint p = frame.atoms[static_cast<size_t>(b)];
    if (p.x == c.x && p.y == c.y) continue;
    double t = std::atan2(p.y - c.y, p.x - c.x);
    if (t < 0.0) t += kTurn;
    angles.push_back(t);
  }
  std::sort(angles.begin(), angles.end());
  return angles;
}

// n directions spread over the gaps between the bonds: each goes where the
// spacing of the gap's points stays widest, the wider gap first on a tie.
std::vector<double> SpreadAngles(const std::vector<double>& bonds, int n) {
  std::vector<double> out;
  if (bonds.empty()) {
    for (int i = 0; i < n; ++i) out.push_back(kTurn * i / n);
    return out;
  }
  const size_t m = bonds.size();
  std::vector<double> gap(m);
  for (size_t j = 0; j < m; ++j) gap[j] = (j + 1 < m ? bonds[j + 1] : bonds[0] + kTurn) - bonds[j];
  std::vector<int> taken(m, 0);
  for (int i = 0; i < n; ++i) {
    size_t best = 0;
    for (size_t j = 1; j < m; ++j) {
      const double s = gap[j] / (taken[j] + 1);
      const double sb = gap[best] / (taken[best] + 1);
      if (s > sb || (s == sb && gap[j] > gap[best])) best = j;
    }
    ++taken[best];
  }
  for (size_t j = 0; j < m; ++j) {
    for (int k = 1; k <= taken[j]; ++k) out.push_back(bonds[j] + gap[j] * k / (taken[j] + 1));
  }
  return out;
}

// The nearest distance from p to any atom but `own`, to any point placed so
// far, and to the atom's bond directions at the radius.
double Clearance(PlanePoint p, const AtomFrame& frame, size_t own, const std::vector<PlanePoint>& placed,
                 const std::vector<PlanePoint>& bond_marks) {
  double d = std::numeric_limits<double>::infinity();
  for (size_t a = 0; a < frame.atoms.size(); ++a) {
    if (a != own) d = std::min(d, Distance(p, frame.atoms[a]));
  }
  for (const PlanePoint& q : placed) d = std::min(d, Distance(p, q));
  for (const PlanePoint& q : bond_marks) d = std::min(d, Distance(p, q));
  return d;
}

}  // namespace

std::vector<PlanePoint> PlaceAttachedPoints(const AtomFrame& frame, double radius, double spacing, double bound,
                                            const std::vector<PlanePoint>& proposed) {
  std::vector<PlanePoint> placed;
  for (size_t a = 0; a < frame.atoms.size(); ++a) {
    const int n = frame.attached[a];
    if (n <= 0) continue;
    const PlanePoint c = frame.atoms[a];
    const std::vector<double> bonds = BondAngles(frame, a);
    std::vector<PlanePoint> bond_marks;
    for (const double t : bonds) bond_marks.push_back(At(c, t, radius));
    for (const double t : SpreadAngles(bonds, n)) {
      PlanePoint p = placed.size() < proposed.size() ? proposed[placed.size()] : At(c, t, radius);
      if (!Inside(p, bound) || Clearance(p, frame, a, placed, bond_marks) < spacing) {
        // The widest room around the atom, the nearer rings first on a tie.
        double best = -1.0;
        for (const double f : kTrialRadii) {
          for (int k = 0; k < kTrialAngles; ++k) {
            const PlanePoint q = At(c, kTurn * k / kTrialAngles, f * radius);
            if (!Inside(q, bound)) continue;
            const double d = Clearance(q, frame, a, placed, bond_marks);
            if (d > best) {
              best = d;
              p = q;
            }
          }
        }
      }
      placed.push_back(p);
    }
  }
  return placed;
}

}  // namespace moldriver
