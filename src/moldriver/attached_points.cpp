#include "moldriver/attached_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <numbers>

namespace moldriver {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
// Where the even spread puts a point too close to another, these are tried:
// every 5 degrees around the atom, at these fractions of the radius (the
// largest last), the nearer rings first on a tie.
constexpr int kTrialAngles = 72;
constexpr double kTrialRadii[] = {1.0, 0.85, 0.7, 1.2, 0.55, 1.35};

double Squared(PlanePoint a, PlanePoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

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
    if (a != own) d = std::min(d, Squared(p, frame.atoms[a]));
  }
  for (const PlanePoint& q : placed) d = std::min(d, Squared(p, q));
  for (const PlanePoint& q : bond_marks) d = std::min(d, Squared(p, q));
  return std::sqrt(d);
}

// Unit vectors of the trial angles.
const std::array<PlanePoint, kTrialAngles>& TrialDirections() {
  static const std::array<PlanePoint, kTrialAngles> table = [] {
    std::array<PlanePoint, kTrialAngles> t{};
    for (int k = 0; k < kTrialAngles; ++k) t[static_cast<size_t>(k)] = At({}, kTurn * k / kTrialAngles, 1.0);
    return t;
  }();
  return table;
}

// Where the room around atom a is widest, from the trial points: only what
// lies within kNearby radii of the atom can come closer to a trial point
// than kNearby - 1.35 radii, so that is all that is read.
PlanePoint WidestRoom(const AtomFrame& frame, size_t a, const std::vector<PlanePoint>& placed,
                      const std::vector<PlanePoint>& bond_marks, double radius, double bound, PlanePoint fallback) {
  constexpr double kNearby = 3.0;
  const PlanePoint c = frame.atoms[a];
  const double reach = kNearby * radius * kNearby * radius;
  std::vector<PlanePoint> near;
  for (size_t b = 0; b < frame.atoms.size(); ++b) {
    if (b != a && Squared(c, frame.atoms[b]) < reach) near.push_back(frame.atoms[b]);
  }
  for (const std::vector<PlanePoint>* group : {&placed, &bond_marks}) {
    for (const PlanePoint& q : *group) {
      if (Squared(c, q) < reach) near.push_back(q);
    }
  }
  const double cap = (kNearby - kTrialRadii[std::size(kTrialRadii) - 1]) * radius;
  double best = -1.0;
  PlanePoint p = fallback;
  for (const double f : kTrialRadii) {
    for (const PlanePoint& u : TrialDirections()) {
      const PlanePoint q{c.x + f * radius * u.x, c.y + f * radius * u.y};
      if (!Inside(q, bound)) continue;
      double d = cap * cap;
      for (const PlanePoint& o : near) d = std::min(d, Squared(q, o));
      if (d > best) {
        best = d;
        p = q;
      }
    }
  }
  return p;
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
        p = WidestRoom(frame, a, placed, bond_marks, radius, bound, p);
      }
      placed.push_back(p);
    }
  }
  return placed;
}

}  // namespace moldriver
