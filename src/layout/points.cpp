// Hydrogen points around their atoms, and the coarse grid that keeps any two
// points from being drawn on top of each other.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

namespace {
double Slope(Vec2 v) { return std::fabs(v.x) < kCoincide ? 1e8 : v.y / v.x; }
}  // namespace

int LayoutRun::layout_place_extra_points() {
  uint32_t next = n_;
  for (uint32_t i = 0; i < n_; ++i) {
    const uint32_t h = h_[i];
    if (h == 0) continue;
    const uint32_t d = Degree(i);
    const Vec2 pi = Out(i);
    Vec2 mean{0.0, 0.0};
    for (uint32_t k = 0; k < d; ++k) mean = mean + Out(Nbr(i)[k]);
    mean = d == 0 ? pi + Vec2{1.0, 0.0} : mean / d;
    const double len = Length(mean - pi);
    Vec2 r;
    if (len >= kCoincide && d < 2) {
      r = pi + (mean - pi) / len;
    } else if (len >= kCoincide) {
      const double s0 = Slope(mean - pi);
      uint32_t found = d;
      for (uint32_t k = 0; k < d && found == d; ++k) {
        const Vec2 pw = Out(Nbr(i)[k]);
        if (std::fabs(Slope(pw - pi) - s0) >= 0.01) continue;
        const bool opposite = (pi.x < pw.x && mean.x < pi.x) || (pw.x < pi.x && pi.x < mean.x) ||
                              (pi.y < pw.y && mean.y < pi.y) || (pw.y < pi.y && pi.y < mean.y);
        if (opposite) found = k;
      }
      r = found == d ? pi + (mean - pi) / len : pi + RotCcw(Out(Nbr(i)[found]) - pi, 247, sin_);
    } else {
      r = pi + RotCcw(Out(Nbr(i)[d - 1]) - pi, 247, sin_);
    }
    const Vec2 o = pi * 2.0 - r;
    const Vec2 out = o - pi;
    if (h % 2 == 0) {
      for (uint32_t t = 0; t < h / 2; ++t) {
        const uint32_t beta = (45 * t + 22) / (h - 1);
        SetOut(next + 2 * t, pi + RotCw(out, beta, sin_));
        SetOut(next + 2 * t + 1, pi + RotCcw(out, beta, sin_));
      }
    } else {
      SetOut(next, o);
      for (uint32_t t = 1; t <= (h - 1) / 2; ++t) {
        const uint32_t beta = 45 * t / (h - 1);
        SetOut(next + 2 * t - 1, pi + RotCcw(out, beta, sin_));
        SetOut(next + 2 * t, pi + RotCw(out, beta, sin_));
      }
    }
    next += h;
  }
  return 1;
}

int LayoutRun::layout_resolve_overlaps(uint32_t points) {
  if (points == 0) return 1;
  double min_x = x_[0];
  double max_x = x_[0];
  double min_y = y_[0];
  double max_y = y_[0];
  for (uint32_t p = 1; p < points; ++p) {
    min_x = std::fmin(min_x, x_[p]);
    max_x = std::fmax(max_x, x_[p]);
    min_y = std::fmin(min_y, y_[p]);
    max_y = std::fmax(max_y, y_[p]);
  }
  uint32_t g;
  if (ring_count_ == 0) {
    g = n_ + 12;
  } else if (ring_count_ <= 5) {
    g = n_ / 2 + 8;
  } else {
    g = n_ / 3 + 10;
  }
  const double dx = (max_x - min_x) / g;
  const double dy = (max_y - min_y) / g;
  const uint64_t side = static_cast<uint64_t>(g) + 1;
  uint32_t* grid = Set(kRunPool, side * side, true);
  const auto free_cell = [&](int64_t ci, int64_t cj) {
    return ci >= 0 && cj >= 0 && ci <= g && cj <= g && !bit_test(grid, static_cast<uint64_t>(ci) * side + cj);
  };
  static constexpr int kRays[8][2] = {{-1, 0}, {-1, -1}, {-1, 1}, {1, 0}, {1, -1}, {1, 1}, {0, -1}, {0, 1}};
  for (uint32_t p = 0; p < points; ++p) {
    const double u = dx == 0.0 ? 1.0 : (x_[p] - min_x) / dx;
    const double v = dy == 0.0 ? 1.0 : (y_[p] - min_y) / dy;
    const auto ci = static_cast<int64_t>(std::floor(u + 0.5));
    const auto cj = static_cast<int64_t>(std::floor(v + 0.5));
    if (free_cell(ci, cj)) {
      bit_set(grid, static_cast<uint64_t>(ci) * side + cj);
      continue;
    }
    // No free cell on the rays up to the grid's size: the point stays.
    bool moved = false;
    for (int64_t s = 1; s <= g && !moved; ++s) {
      for (const auto& ray : kRays) {
        const int64_t ti = ci + ray[0] * s;
        const int64_t tj = cj + ray[1] * s;
        if (!free_cell(ti, tj)) continue;
        bit_set(grid, static_cast<uint64_t>(ti) * side + tj);
        x_[p] += ray[0] * s * dx;
        y_[p] += ray[1] * s * dy;
        moved = true;
        break;
      }
    }
  }
  return 1;
}

}  // namespace layout

namespace layout {

namespace {
// Closer than about a third of a bond, two atoms read as one: moved atoms end
// at least this far from every other, with room for rounding to the integer
// coordinates of structure files.
constexpr double kMinApart = 0.36;
constexpr double kPushTo = 0.45;
constexpr int kRounds = 4;
}  // namespace

// The grid keeps points out of one cell, not out of neighbouring cells: two
// heavy atoms may still be drawn almost on top of each other. Such an atom is
// moved: a terminal one turned about its neighbour (its bond keeps its
// length), any other pushed off, its hydrogen points with it.
int LayoutRun::SeparateCrowdedAtoms() {
  if (n_ < 2) return 1;
  ScratchScope scratch(arena_);
  auto* order = Alloc<uint32_t>(kScratchPool, n_);
  auto* h_first = Alloc<uint32_t>(kScratchPool, n_);
  uint32_t next = n_;
  for (uint32_t i = 0; i < n_; ++i) {
    order[i] = i;
    h_first[i] = next;
    next += h_[i];
  }
  const auto clear_of_all = [&](uint32_t a, Vec2 p) {
    for (uint32_t i = 0; i < n_; ++i) {
      if (i != a && Length(Out(i) - p) < kMinApart) return false;
    }
    return true;
  };
  const auto move_points = [&](uint32_t a, Vec2 delta) {
    for (uint32_t t = 0; t < h_[a]; ++t) SetOut(h_first[a] + t, Out(h_first[a] + t) + delta);
  };
  for (int round = 0; round < kRounds; ++round) {
    std::sort(order, order + n_, [&](uint32_t a, uint32_t b) { return x_[a] < x_[b] || (x_[a] == x_[b] && a < b); });
    bool crowded = false;
    for (uint32_t i = 0; i < n_; ++i) {
      for (uint32_t j = i + 1; j < n_ && x_[order[j]] - x_[order[i]] < kMinApart; ++j) {
        const uint32_t a = std::min(order[i], order[j]);
        const uint32_t b = std::max(order[i], order[j]);
        if (Length(Out(a) - Out(b)) >= kMinApart) continue;
        crowded = true;
        const uint32_t mover = (Degree(a) == 1 && Degree(b) != 1) ? a : b;
        const uint32_t other = mover == a ? b : a;
        bool done = false;
        if (Degree(mover) == 1) {
          const uint32_t w = Nbr(mover)[0];
          const Vec2 pw = Out(w);
          for (uint32_t turn = 15; turn <= 90 && !done; turn += 15) {
            for (int sense = 0; sense < 2 && !done; ++sense) {
              const Vec2 arm = Out(mover) - pw;
              const Vec2 p = pw + (sense == 0 ? RotCcw(arm, turn, sin_) : RotCw(arm, turn, sin_));
              if (!clear_of_all(mover, p)) continue;
              for (uint32_t t = 0; t < h_[mover]; ++t) {
                const Vec2 h = Out(h_first[mover] + t) - pw;
                SetOut(h_first[mover] + t, pw + (sense == 0 ? RotCcw(h, turn, sin_) : RotCw(h, turn, sin_)));
              }
              SetOut(mover, p);
              done = true;
            }
          }
        }
        if (!done) {
          Vec2 away = Out(mover) - Out(other);
          away = Length(away) < kCoincide ? Vec2{0.0, 1.0} : Unit(away);
          const Vec2 p = Out(other) + away * kPushTo;
          move_points(mover, p - Out(mover));
          SetOut(mover, p);
        }
      }
    }
    if (!crowded) break;
  }
  return 1;
}

}  // namespace layout
