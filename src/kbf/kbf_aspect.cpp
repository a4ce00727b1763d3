#include "kbf/kbf_aspect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace {

// The least and largest ratio of the two axes' scales taken from the bonds.
constexpr double kLeastFactor = 0.01;
constexpr double kLargestFactor = 100.0;

struct BondSpan {
  double dx2, dy2;
};

// x and y differences squared of the bonds that decide the factor.
std::vector<BondSpan> Spans(const Molecule& m) {
  std::vector<BondSpan> spans;
  const int atoms = static_cast<int>(m.atomC());
  for (int i = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) {
      if (m.Ctab(i, j).order == 0) continue;
      const double dx = m.atom2D(j).x - m.atom2D(i).x, dy = m.atom2D(j).y - m.atom2D(i).y;
      spans.push_back({dx * dx, dy * dy});
    }
  }
  if (!spans.empty()) return spans;
  int k = 0;
  for (int i = 0; i < atoms; ++i) {
    for (int n = m.atom(i).h + m.atom(i).fv; n > 0; --n, ++k) {
      const double dx = m.HFV2D(k).x - m.atom2D(i).x, dy = m.HFV2D(k).y - m.atom2D(i).y;
      spans.push_back({dx * dx, dy * dy});
    }
  }
  return spans;
}

// The t = f^2 that minimises var(a + t b) / mean(a + t b)^2 over the squared spans a = dx^2, b = dy^2: the
// derivative vanishes where t (var(b) mean(a) - cov(a, b) mean(b)) = var(a) mean(b) - cov(a, b) mean(a).
// 0 when no positive t is found.
double SquaredFactor(const std::vector<BondSpan>& spans) {
  const double n = static_cast<double>(spans.size());
  double ma = 0, mb = 0;
  for (const BondSpan& s : spans) {
    ma += s.dx2;
    mb += s.dy2;
  }
  ma /= n;
  mb /= n;
  double vaa = 0, vbb = 0, vab = 0;
  for (const BondSpan& s : spans) {
    vaa += (s.dx2 - ma) * (s.dx2 - ma);
    vbb += (s.dy2 - mb) * (s.dy2 - mb);
    vab += (s.dx2 - ma) * (s.dy2 - mb);
  }
  if (ma <= 0 || mb <= 0) return 0;
  const double num = vaa * mb - vab * ma;
  const double den = vbb * ma - vab * mb;
  // Both vanish when every bond has the same x and y spans (a single bond, a square): then no stretch is
  // seen, and the spans are made equal, as a regular drawing has them.
  const double scale = ma * ma + mb * mb;
  if (std::fabs(num) <= 1e-12 * scale * ma && std::fabs(den) <= 1e-12 * scale * mb) return 1;
  if (den <= 0 || num <= 0) return 0;
  return num / den;
}

}  // namespace

double RestoreAspect(Molecule& molecule) {
  if (!molecule.has2D() || molecule.atomC() == 0) return 1.0;
  const std::vector<BondSpan> spans = Spans(molecule);
  if (spans.empty()) return 1.0;
  const double t = SquaredFactor(spans);
  if (!(t > 0)) return 1.0;
  const double f = std::clamp(std::sqrt(t), kLeastFactor, kLargestFactor);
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
