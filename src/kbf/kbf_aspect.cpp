#include "kbf/kbf_aspect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace {

// The factors searched: from a fiftieth to fifty, on a grid of their logarithm, then refined.
constexpr double kLogRange = 3.912;  // ln 50
constexpr int kGridSteps = 400;
// Weight of the chain angles beside the bond lengths: enough to decide where the lengths do not (a zig-zag
// chain has equal bonds under every factor), little against the lengths where they decide.
constexpr double kAngleWeight = 0.01;

struct Span {
  double dx, dy;
};

struct Bonds {
  std::vector<Span> spans;
  // Pairs of chain bonds (indices into spans, each as seen from the shared atom) at atoms of two or three
  // bonds.
  std::vector<std::pair<int, int>> angles;
  std::vector<bool> flipped_first, flipped_second;
};

// True when atoms a and b stay connected without the bond between them: the bond closes a ring.
bool InRing(const std::vector<std::vector<int>>& neighbours, int a, int b) {
  std::vector<char> seen(neighbours.size(), 0);
  std::vector<int> stack = {a};
  seen[static_cast<std::size_t>(a)] = 1;
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    for (const int w : neighbours[static_cast<std::size_t>(v)]) {
      if ((v == a && w == b) || seen[static_cast<std::size_t>(w)]) continue;
      if (w == b) return true;
      seen[static_cast<std::size_t>(w)] = 1;
      stack.push_back(w);
    }
  }
  return false;
}

Bonds Collect(const Molecule& m) {
  Bonds b;
  const int atoms = static_cast<int>(m.atomC());
  std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(atoms));
  std::vector<std::pair<int, int>> ends;
  for (int i = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) {
      if (m.Ctab(i, j).order == 0) continue;
      neighbours[static_cast<std::size_t>(i)].push_back(j);
      neighbours[static_cast<std::size_t>(j)].push_back(i);
      ends.push_back({i, j});
      b.spans.push_back({double(m.atom2D(j).x) - m.atom2D(i).x, double(m.atom2D(j).y) - m.atom2D(i).y});
    }
  }
  if (b.spans.empty()) {
    int k = 0;
    for (int i = 0; i < atoms; ++i) {
      for (int n = m.atom(i).h + m.atom(i).fv; n > 0; --n, ++k) {
        b.spans.push_back({double(m.HFV2D(k).x) - m.atom2D(i).x, double(m.HFV2D(k).y) - m.atom2D(i).y});
      }
    }
    return b;
  }
  // The chain bonds at each atom, +(index + 1) where the bond leaves the atom, -(index + 1) where it
  // arrives. Ring bonds take no part: a ring's angles are its own (90 degrees in a square).
  std::vector<std::vector<int>> chain(static_cast<std::size_t>(atoms));
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const auto [i, j] = ends[k];
    if (InRing(neighbours, i, j)) continue;
    chain[static_cast<std::size_t>(i)].push_back(static_cast<int>(k) + 1);
    chain[static_cast<std::size_t>(j)].push_back(-static_cast<int>(k) - 1);
  }
  for (int i = 0; i < atoms; ++i) {
    const std::vector<int>& at = chain[static_cast<std::size_t>(i)];
    const std::size_t degree = neighbours[static_cast<std::size_t>(i)].size();
    if (degree < 2 || degree > 3) continue;
    for (std::size_t p = 0; p < at.size(); ++p) {
      for (std::size_t q = p + 1; q < at.size(); ++q) {
        b.angles.push_back({std::abs(at[p]) - 1, std::abs(at[q]) - 1});
        b.flipped_first.push_back(at[p] < 0);
        b.flipped_second.push_back(at[q] < 0);
      }
    }
  }
  return b;
}

// How far the bonds are, with y scaled by f, from equal lengths and from the 120 degrees of a chain.
double Cost(const Bonds& b, double f) {
  double sum = 0, sum2 = 0;
  for (const Span& s : b.spans) {
    const double l = std::hypot(s.dx, f * s.dy);
    sum += l;
    sum2 += l * l;
  }
  const double n = static_cast<double>(b.spans.size());
  const double mean = sum / n;
  if (!(mean > 0)) return 0;
  double cost = std::max(0.0, sum2 / n - mean * mean) / (mean * mean);
  if (b.angles.empty()) return cost;
  double bend = 0;
  for (std::size_t k = 0; k < b.angles.size(); ++k) {
    const Span& u = b.spans[static_cast<std::size_t>(b.angles[k].first)];
    const Span& v = b.spans[static_cast<std::size_t>(b.angles[k].second)];
    const double su = b.flipped_first[k] ? -1 : 1, sv = b.flipped_second[k] ? -1 : 1;
    const double ux = su * u.dx, uy = su * f * u.dy, vx = sv * v.dx, vy = sv * f * v.dy;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu <= 0 || lv <= 0) continue;
    const double c = (ux * vx + uy * vy) / (lu * lv) + 0.5;
    bend += c * c;
  }
  return cost + kAngleWeight * bend / static_cast<double>(b.angles.size());
}

// The factor of least cost; among factors of equal cost the one nearest 1. 1 when no factor changes it.
double BestFactor(const Bonds& b) {
  auto cost = [&b](double u) { return Cost(b, std::exp(u)) + 1e-9 * u * u; };
  double best_u = 0, best = cost(0);
  double least = Cost(b, 1.0), most = least;
  const double step = 2 * kLogRange / kGridSteps;
  for (int k = 0; k <= kGridSteps; ++k) {
    const double u = -kLogRange + k * step;
    const double raw = Cost(b, std::exp(u));
    least = std::min(least, raw);
    most = std::max(most, raw);
    const double c = raw + 1e-9 * u * u;
    if (c < best) {
      best = c;
      best_u = u;
    }
  }
  if (most - least < 1e-9) return 1.0;
  // Golden-section search in the grid cells around the best point.
  double lo = best_u - step, hi = best_u + step;
  const double g = (std::sqrt(5.0) - 1) / 2;
  double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  double c1 = cost(x1), c2 = cost(x2);
  for (int i = 0; i < 60; ++i) {
    if (c1 < c2) {
      hi = x2;
      x2 = x1;
      c2 = c1;
      x1 = hi - g * (hi - lo);
      c1 = cost(x1);
    } else {
      lo = x1;
      x1 = x2;
      c1 = c2;
      x2 = lo + g * (hi - lo);
      c2 = cost(x2);
    }
  }
  return std::exp((lo + hi) / 2);
}

}  // namespace

double RestoreAspect(Molecule& molecule) {
  if (!molecule.has2D() || molecule.atomC() == 0) return 1.0;
  const Bonds bonds = Collect(molecule);
  if (bonds.spans.empty()) return 1.0;
  const double f = BestFactor(bonds);
  if (f == 1.0) return 1.0;
  const int atoms = static_cast<int>(molecule.atomC());
  const int points = atoms + static_cast<int>(molecule.hydrogenC() + molecule.freeValC());
  auto point = [&](int p) -> AtomXY& { return p < atoms ? molecule.atom2D(p) : molecule.HFV2D(p - atoms); };
  double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  for (int p = 0; p < points; ++p) {
    min_x = std::min<double>(min_x, point(p).x);
    max_x = std::max<double>(max_x, point(p).x);
    min_y = std::min<double>(min_y, point(p).y);
    max_y = std::max<double>(max_y, point(p).y);
  }
  // y by f, then both by s, so that the larger extent is what the larger one was before.
  const double wx = max_x - min_x, wy = max_y - min_y;
  const double before = std::max(wx, wy);
  const double after = std::max(wx, wy * f);
  const double s = after > 0 ? before / after : 1.0;
  const double cx = (min_x + max_x) / 2, cy = (min_y + max_y) / 2;
  for (int p = 0; p < points; ++p) {
    AtomXY& xy = point(p);
    const double x = cx + (xy.x - cx) * s;
    const double y = cy + (xy.y - cy) * f * s;
    xy.set(static_cast<int16_t>(std::lround(std::clamp(x, -32768.0, 32767.0))),
           static_cast<int16_t>(std::lround(std::clamp(y, -32768.0, 32767.0))));
  }
  return f;
}
