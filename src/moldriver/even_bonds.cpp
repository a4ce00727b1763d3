/*
 * Relaxes a drawing by gradient descent so that its bonds approach length 1. EvenBonds counts the
 * outliers with UnevenBonds, moves a copy of the points for a fixed number of steps, then counts
 * again on the copy. The caller's points are replaced only when the count has fallen and
 * NearestAtoms reports no pair too close.
 */
#include "moldriver/even_bonds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace moldriver {

namespace {

constexpr double kShortest = 0.8;
constexpr double kLongest = 1.25;
// Atoms that are not bonded push apart below this distance.
constexpr double kClearance = 1.0;
// A result with two atoms closer than this is not taken.
constexpr double kNearest = 0.5;
constexpr int kSteps = 400;
// Larger drawings keep the layout's bonds: every step visits each pair.
constexpr size_t kMostAtoms = 400;
// Share of the gradient applied per step. A lone bond of length 2 pulls each end with 2, so each
// end moves 0.1 and the bond shrinks to 1.8.
constexpr double kStep = 0.05;

double Length(PlanePoint a, PlanePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<std::pair<size_t, size_t>> BondList(const AtomFrame& frame) {
  std::vector<std::pair<size_t, size_t>> bonds;
  for (size_t a = 0; a < frame.neighbours.size(); ++a) {
    for (const int b : frame.neighbours[a]) {
      if (static_cast<size_t>(b) > a) bonds.emplace_back(a, static_cast<size_t>(b));
    }
  }
  return bonds;
}

double NearestAtoms(const std::vector<PlanePoint>& atoms) {
  // Starting at 1.0 caps the result, which is enough for a comparison with kNearest, and gives
  // drawings with fewer than two atoms a passing value.
  double d = kNearest * 2;
  for (size_t i = 0; i < atoms.size(); ++i) {
    for (size_t j = i + 1; j < atoms.size(); ++j) d = std::min(d, Length(atoms[i], atoms[j]));
  }
  return d;
}

}  // namespace

// Measuring against the drawing's own median makes the count independent of scale: lengths 1, 1
// and 2 have median 1 and one uneven bond.
int UnevenBonds(const AtomFrame& frame, const std::vector<PlanePoint>& atoms) {
  const auto bonds = BondList(frame);
  if (bonds.empty()) return 0;
  std::vector<double> lengths;
  for (const auto& [a, b] : bonds) lengths.push_back(Length(atoms[a], atoms[b]));
  std::vector<double> sorted = lengths;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  int uneven = 0;
  for (const double l : lengths) uneven += (l < kShortest * median || l > kLongest * median) ? 1 : 0;
  return uneven;
}

bool EvenBonds(const AtomFrame& frame, std::vector<PlanePoint>& atoms) {
  const size_t n = atoms.size();
  if (n > kMostAtoms) return false;
  const int before = UnevenBonds(frame, atoms);
  if (before == 0) return false;
  const auto bonds = BondList(frame);
  std::vector<char> bonded(n * n, 0);
  for (const auto& [a, b] : bonds) bonded[a * n + b] = bonded[b * n + a] = 1;
  std::vector<PlanePoint> q = atoms;
  std::vector<PlanePoint> grad(n);
  for (int step = 0; step < kSteps; ++step) {
    std::fill(grad.begin(), grad.end(), PlanePoint{});
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        const double dx = q[i].x - q[j].x;
        const double dy = q[i].y - q[j].y;
        const double dd = dx * dx + dy * dy;
        const bool bond = bonded[i * n + j] != 0;
        // Coinciding points have no direction to move along and would divide by zero. Unbonded
        // pairs at kClearance or beyond exert no force.
        if (dd == 0.0 || (!bond && dd >= kClearance * kClearance)) continue;
        const double d = std::sqrt(dd);
        // A positive f draws the pair together, a negative one pushes it apart: a bond of 1.5
        // gives 1.0, an unbonded pair at 0.7 gives -0.6.
        const double f = bond ? 2.0 * (d - 1.0) : -2.0 * (kClearance - d);
        grad[i].x += f * dx / d;
        grad[i].y += f * dy / d;
        grad[j].x -= f * dx / d;
        grad[j].y -= f * dy / d;
      }
    }
    // Points move only after all pairs are summed, so every pair in a step is measured from the
    // same positions.
    for (size_t i = 0; i < n; ++i) {
      q[i].x -= kStep * grad[i].x;
      q[i].y -= kStep * grad[i].y;
    }
  }
  if (UnevenBonds(frame, q) >= before || NearestAtoms(q) < kNearest) return false;
  atoms = std::move(q);
  return true;
}

}  // namespace moldriver
