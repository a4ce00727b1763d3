/*
 * Searches for the one factor on y that makes a molecule's bond lengths as even as possible, and
 * rewrites the 2D points with it. BondDeltas reduces the drawing to squared spans once, so Spread
 * can rate a trial factor without going back to the molecule. UniformBondYFactor minimises Spread
 * and changes nothing; RestoreBondProportions calls it, then moves the points. The search works on
 * the logarithm of the squared factor, and only its result is turned back into a plain factor.
 */
#include "kbf/bond_proportions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace {

struct Delta {
  double dx2, dy2;
};

// The squared x and y spans of every bond, by kind: between heavy atoms, and of the H/FV points.
void BondDeltas(const Molecule& m, std::vector<Delta>& heavy, std::vector<Delta>& attached) {
  // The const accessors give the same constant point for both ends when there are no 2D points, so
  // such a molecule yields no spans and ends with factor 1.
  const int atoms = static_cast<int>(m.atomC());
  auto add = [](std::vector<Delta>& to, const AtomXY& a, const AtomXY& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    // Coincident points are left out because their squared length is 0 under every factor and its
    // logarithm would be minus infinity.
    if (dx != 0.0 || dy != 0.0) to.push_back({dx * dx, dy * dy});
  };
  // Runs on across atoms: the H/FV points are numbered in atom order, h + fv of them for each
  // atom.
  int point = 0;
  for (int i = 0; i < atoms; ++i) {
    for (int j = 0; j < i; ++j) {
      if (m.Ctab(i, j).order > 0) add(heavy, m.atom2D(i), m.atom2D(j));
    }
    const int n = m.atom(i).h + m.atom(i).fv;
    for (int k = 0; k < n; ++k) add(attached, m.atom2D(i), m.HFV2D(point++));
  }
}

// The spread of the logarithms of the squared lengths under the y factor squared `s`, summed over the kinds.
double Spread(const std::vector<Delta>& heavy, const std::vector<Delta>& attached, double s) {
  double total = 0.0;
  for (const std::vector<Delta>* kind : {&heavy, &attached}) {
    // One length alone has no spread, so such a kind adds nothing.
    if (kind->size() < 2) continue;
    double sum = 0.0, sum2 = 0.0;
    for (const Delta& d : *kind) {
      // A common scale only shifts every logarithm and drops out of the variance. Spans (100, 0)
      // and (0, 25) give log 100 twice at s = 4, hence spread 0 and a y factor of 2.
      const double l = std::log(d.dx2 + s * d.dy2);
      sum += l;
      sum2 += l * l;
    }
    const double n = static_cast<double>(kind->size());
    // Rounding can push the variance of equal lengths slightly below zero.
    total += std::max(0.0, sum2 / n - (sum / n) * (sum / n));
  }
  return total;
}

}  // namespace

double UniformBondYFactor(const Molecule& molecule) {
  std::vector<Delta> heavy, attached;
  BondDeltas(molecule, heavy, attached);
  auto tells = [](const std::vector<Delta>& kind) {
    return kind.size() >= 2 && std::any_of(kind.begin(), kind.end(), [](const Delta& d) { return d.dy2 > 0.0; });
  };
  if (!tells(heavy) && !tells(attached)) return 1.0;
  // Over log(s) from 1/400 to 400 (y factors 1/20 .. 20): the best of a fine scan, refined by golden section.
  // Among equal spreads the factor nearest 1 wins.
  const double lo = std::log(1.0 / 400.0), hi = std::log(400.0);
  const int steps = 800;
  const double h = (hi - lo) / steps;
  // The middle step is log(s) = 0, the unscaled drawing, so the scan starts from factor 1.
  int best = steps / 2;
  double best_value = Spread(heavy, attached, 1.0);
  for (int k = 0; k <= steps; ++k) {
    const double v = Spread(heavy, attached, std::exp(lo + k * h));
    const bool nearer = std::abs(k - steps / 2) < std::abs(best - steps / 2);
    if (v < best_value - 1e-12 || (v <= best_value + 1e-12 && nearer)) {
      best = k;
      best_value = v;
    }
  }
  // Returns exactly 1.0 when scaling gains nothing, which RestoreBondProportions tests with ==.
  if (best_value > Spread(heavy, attached, 1.0) - 1e-12) return 1.0;
  // The minimum is bracketed by one scan step on each side of the best one.
  double a = lo + (best - 1) * h, b = lo + (best + 1) * h;
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = Spread(heavy, attached, std::exp(c)), fd = Spread(heavy, attached, std::exp(d));
  // Each round keeps 0.618 of the bracket and reuses one of the two inner values, so it costs one
  // new Spread call.
  for (int i = 0; i < 60; ++i) {
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = Spread(heavy, attached, std::exp(c));
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = Spread(heavy, attached, std::exp(d));
    }
  }
  return std::sqrt(std::exp((a + b) / 2.0));
}

double RestoreBondProportions(Molecule& molecule) {
  const double f = UniformBondYFactor(molecule);
  if (f == 1.0) return 1.0;
  const int atoms = static_cast<int>(molecule.atomC());
  const int points = atoms + static_cast<int>(molecule.hydrogenC() + molecule.freeValC());
  auto at = [&](int p) -> AtomXY& { return p < atoms ? molecule.atom2D(p) : molecule.HFV2D(p - atoms); };
  double min_x = std::numeric_limits<double>::max(), max_x = -min_x, min_y = min_x, max_y = -min_x;
  for (int p = 0; p < points; ++p) {
    min_x = std::min<double>(min_x, at(p).x);
    max_x = std::max<double>(max_x, at(p).x);
    min_y = std::min<double>(min_y, at(p).y);
    max_y = std::max<double>(max_y, at(p).y);
  }
  const double cx = (min_x + max_x) / 2, cy = (min_y + max_y) / 2;
  const double side = std::max(max_x - min_x, max_y - min_y);
  const double scaled = std::max(max_x - min_x, (max_y - min_y) * f);
  // Only ever shrinks. A 100 by 100 box with f = 2 would become 200 high, so shrink is 0.5 and the
  // result 50 by 100; with f = 0.5 it stays 1 and gives 100 by 50.
  const double shrink = scaled > side && scaled > 0 ? side / scaled : 1.0;
  for (int p = 0; p < points; ++p) {
    AtomXY& xy = at(p);
    const double x = cx + shrink * (xy.x - cx), y = cy + shrink * f * (xy.y - cy);
    // Clamped before the cast, since a value outside int16_t would not survive it.
    xy.set(static_cast<int16_t>(std::lround(std::clamp(x, -32767.0, 32767.0))),
           static_cast<int16_t>(std::lround(std::clamp(y, -32767.0, 32767.0))));
  }
  return f;
}
