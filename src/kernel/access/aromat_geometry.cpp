// The distance test of a ring system: draw it as fused regular polygons, then
// compare, for every pair of its atoms, the distance the drawing demands with
// the paths that join the two atoms outside the system.
#include <algorithm>
#include <cmath>

#include "kernel/foundation/messages.h"
#include "kernel/access/aromat_base.h"
#include "kernel/access/aromat_plane.h"

using aromat_plane::Distanz;
using aromat_plane::Drehe;
using aromat_plane::Laenge;

namespace {

enum Hetero : int { kOther = 0, kNitrogen = 1, kOxygen = 2, kSulfur = 3 };

Hetero HeteroOf(const STRING_TG& name) {
  if (name == "N") return kNitrogen;
  if (name == "O") return kOxygen;
  if (name == "S") return kSulfur;
  return kOther;
}

// The drawing turns by degrees and measures 2 pi as 6.283.
double RadiansToDegrees(double phi) { return phi * 360.0 / 6.283; }

}  // namespace

int AROMAT_BASE::TesteGeometrie(const VEK_1D<int16_t>& list, int m, VEK_1D<int32_t>& prio) {
  bond_length = 10.0;
  const int n = MolDim(KPOS);
  VEK_2D<int16_t>& nb = NB(KPOS);

  in_system.REALLOC(KPOS, n, n);
  in_system.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    in_system.X2Used(KPOS, i) = n;
    in_system.Clear(KPOS, i);
  }
  for (int i = 1; i <= m; ++i) {
    const int a = list(KPOS, i);
    for (int j = i + 1; j <= m; ++j) {
      const int b = list(KPOS, j);
      in_system(KPOS, a, b) = 1;
      in_system(KPOS, b, a) = 1;
    }
  }

  // A system that cannot be drawn is no aromatic system; the program goes on.
  if (!ErstelleRingsystem(list, m)) return 0;

  outside_nb.REALLOC(KPOS, n, n);
  outside_nb.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    int32_t& used = outside_nb.X2Used(KPOS, i);
    used = 0;
    const int deg = nb.X2Used(KPOS, i);
    for (int k = 1; k <= deg; ++k) {
      const int h = nb(KPOS, i, k);
      if (in_system(KPOS, i, h) == 0) outside_nb(KPOS, i, ++used) = static_cast<int16_t>(h);
    }
  }

  bool noted = false;
  auto note = [&](int value, int atom) {
    if (value <= 0) return;
    int32_t& entry = prio(KPOS, atom);
    entry = std::max(entry, value);
    noted = true;
  };
  for (int e = 1; e <= m; ++e) {
    const int a = list(KPOS, e);
    // The outside paths start at a: without a bond leaving the system there
    // is none, whatever the limit, and both searches would only note the
    // open valences of a or b. The distances need not be drawn then.
    const bool leaves = outside_nb.X2Used(KPOS, a) > 0;
    for (int i = e + 1; i <= m; ++i) {
      const int b = list(KPOS, i);
      int value = 0;
      int atom = -1;
      if (!leaves) {
        OpenEnds(a, b, value, atom);
        note(value, atom);
        note(value, atom);
        continue;
      }
      const int d = Abstand(a, b);
      int r = AussenWeg(a, b, d, value, atom, true);
      if (r > 0 && r < d) return 0;
      note(value, atom);
      const int w = Umweg(a, b);
      r = AussenWeg(a, b, w, value, atom, false);
      if (r > 0 && r < w) return 0;
      note(value, atom);
    }
  }
  return noted ? 2 : 1;
}

bool AROMAT_BASE::ErstelleRingsystem(const VEK_1D<int16_t>& list, int m) {
  const int n = MolDim(KPOS);
  covered_.ReAlloc(KPOS, n);
  covered_.Clear();
  system_mask_.ReAlloc(KPOS, n);
  system_mask_.Clear();
  for (int k = 1; k <= m; ++k) system_mask_.Set(KPOS, list(KPOS, k));
  all_sizes_.ReAlloc(KPOS, n);
  all_sizes_.Clear();
  all_sizes_.Invert();
  no_sizes_.ReAlloc(KPOS, n);
  no_sizes_.Clear();

  rings.REALLOC(KPOS, std::max(m, 1), n);
  int R = 0;
  for (int j = 1; j <= m; ++j) {
    const int s = list(KPOS, j);
    if (covered_(KPOS, s)) continue;
    Start(all_sizes_, no_sizes_, s, n, &system_mask_, false);
    bool taken = false;
    for (int L = Next(); L > 0; L = Next()) {
      const VEK_1D<int16_t>& c = Cycle();
      if (R > 0) {
        int shared = 0;
        for (int k = 1; k <= L; ++k)
          if (covered_(KPOS, c(KPOS, k))) ++shared;
        if (shared < 2) continue;
      }
      ++R;
      for (int k = 1; k <= L; ++k) {
        covered_.Set(KPOS, c(KPOS, k));
        rings(KPOS, R, k) = c(KPOS, k);
      }
      rings.X2Used(KPOS, R) = L;
      taken = true;
      break;
    }
    if (!taken) {
      rings.X1Used() = R;
      AppendWarningFile("error in\tAROMAT_BASE::ErstelleRingsystem\n");
      return false;
    }
  }
  rings.X1Used() = R;
  DrawRings();
  return true;
}

void AROMAT_BASE::DrawRings() {
  const int R = rings.X1Used();
  if (R == 0) return;
  int longest = 0;
  for (int r = 1; r <= R; ++r) longest = std::max(longest, rings.X2Used(KPOS, r));
  centre_x.ReAlloc(KPOS, R);
  centre_x.x1_used = R;
  centre_y.ReAlloc(KPOS, R);
  centre_y.x1_used = R;
  ring_radius_.ReAlloc(KPOS, R);
  ring_radius_.x1_used = R;
  atom_x.REALLOC(KPOS, R, longest);
  atom_x.X1Used() = R;
  atom_y.REALLOC(KPOS, R, longest);
  atom_y.X1Used() = R;
  for (int r = 1; r <= R; ++r) {
    atom_x.X2Used(KPOS, r) = rings.X2Used(KPOS, r);
    atom_y.X2Used(KPOS, r) = rings.X2Used(KPOS, r);
  }
  counter_clockwise_.ReAlloc(KPOS, R);
  counter_clockwise_.x1_used = R;
  placed_.ReAlloc(KPOS, R);
  placed_.Clear();

  ZeichneRing(1, true);
  counter_clockwise_(KPOS, 1) = 1;
  placed_.Set(KPOS, 1);
  int placed = 1;
  // A ring that shares no edge with the placed ones (possible only in odd
  // bridged systems) stays where ZeichneRing put it: the passes end as soon
  // as one places nothing.
  while (placed < R) {
    bool progress = false;
    for (int U = 1; U <= R; ++U) {
      if (!placed_(KPOS, U)) continue;
      const int lu = rings.X2Used(KPOS, U);
      for (int A = 2; A <= R; ++A) {
        if (placed_(KPOS, A)) continue;
        const int la = rings.X2Used(KPOS, A);
        int Y = 0, W = 0, al = 0, ak = 0;
        for (int y = 1; y <= lu && Y == 0; ++y) {
          const int w = y % lu + 1;
          const int uy = rings(KPOS, U, y), uw = rings(KPOS, U, w);
          for (int x = 1; x <= la; ++x) {
            const int x2 = x % la + 1;
            const int a1 = rings(KPOS, A, x), a2 = rings(KPOS, A, x2);
            if (a1 == uy && a2 == uw) {
              Y = y, W = w, al = x, ak = x2;
              break;
            }
            if (a1 == uw && a2 == uy) {
              Y = y, W = w, al = x2, ak = x;
              break;
            }
          }
        }
        if (Y == 0) continue;

        // Two polygons on either side of a shared edge run through it in
        // opposite directions when they turn the same way. So A turns against
        // U when its atom list runs through the edge as U's does, and with U
        // when it runs through it backwards; turning always against U would
        // fold A onto U for half of the ring lists.
        const bool u_ccw = counter_clockwise_(KPOS, U) == 1;
        const bool same_direction = ak == al % la + 1;
        const bool a_ccw = same_direction ? !u_ccw : u_ccw;
        ZeichneRing(A, a_ccw);
        counter_clockwise_(KPOS, A) = a_ccw ? 1 : 0;

        const double ux = atom_x(KPOS, U, W) - atom_x(KPOS, U, Y);
        const double uy = atom_y(KPOS, U, W) - atom_y(KPOS, U, Y);
        const double vx = atom_x(KPOS, A, ak) - atom_x(KPOS, A, al);
        const double vy = atom_y(KPOS, A, ak) - atom_y(KPOS, A, al);
        // Rounding can push the cosine just past 1 for parallel edges.
        const double cosine = std::clamp((ux * vx + uy * vy) / (Laenge(ux, uy) * Laenge(vx, vy)), -1.0, 1.0);
        double phi = std::acos(cosine);

        double kx = atom_x(KPOS, A, ak), ky = atom_y(KPOS, A, ak);
        double lx = atom_x(KPOS, A, al), ly = atom_y(KPOS, A, al);
        Drehe(kx, ky, RadiansToDegrees(phi));
        Drehe(lx, ly, RadiansToDegrees(phi));
        if (std::fabs((kx - lx) - ux) > 0.1 || std::fabs((ky - ly) - uy) > 0.1) phi = -phi;

        for (int k = 1; k <= la; ++k) Drehe(atom_x(KPOS, A, k), atom_y(KPOS, A, k), RadiansToDegrees(phi));
        const double tx = atom_x(KPOS, U, Y) - atom_x(KPOS, A, al);
        const double ty = atom_y(KPOS, U, Y) - atom_y(KPOS, A, al);
        for (int k = 1; k <= la; ++k) {
          atom_x(KPOS, A, k) += tx;
          atom_y(KPOS, A, k) += ty;
        }
        centre_x(KPOS, A) += tx;
        centre_y(KPOS, A) += ty;
        UpdateRadius(A);
        placed_.Set(KPOS, A);
        ++placed;
        progress = true;
      }
    }
    if (!progress) break;
  }
}

void AROMAT_BASE::ZeichneRing(int r, bool counter_clockwise) {
  const int q = rings.X2Used(KPOS, r);
  const double theta = 6.283 / q;
  const double radius = std::sin((3.1415 - theta) / 2.0) * bond_length / std::sin(theta);
  centre_x(KPOS, r) = 0.0;
  centre_y(KPOS, r) = 0.0;
  for (int k = 0; k < q; ++k) {
    const int pos = counter_clockwise ? k + 1 : q - k;
    atom_x(KPOS, r, pos) = radius * std::cos(k * theta);
    atom_y(KPOS, r, pos) = radius * std::sin(k * theta);
  }
  UpdateRadius(r);
}

void AROMAT_BASE::Position(int atom, double& x, double& y, int& ring) {
  const int R = rings.X1Used();
  for (int r = 1; r <= R; ++r) {
    const int len = rings.X2Used(KPOS, r);
    for (int k = 1; k <= len; ++k) {
      if (rings(KPOS, r, k) == atom) {
        x = atom_x(KPOS, r, k);
        y = atom_y(KPOS, r, k);
        ring = r;
        return;
      }
    }
  }
  // Every atom of a drawn system lies on a drawn ring.
  x = y = 0.0;
  ring = 0;
}

int AROMAT_BASE::Abstand(int a, int b) {
  double ax, ay, bx, by;
  int ra, rb;
  Position(a, ax, ay, ra);
  Position(b, bx, by, rb);
  const double d = Distanz(ax, ay, bx, by) / bond_length;
  const double whole = std::floor(d);
  return static_cast<int>(whole) + (d - whole > 0.5 ? 1 : 0);
}

namespace {

// The walk's five turns, with the factors Drehe would compute for them on
// every step.
struct Turn {
  double cos_a, cos_c, sin_c, sin_a;
};

Turn MakeTurn(double degrees) {
  const double a = degrees * (1.0 / 360.0) * 6.283;
  return {std::cos(a), std::cos(1.57075 - a), std::sin(a + 1.57075), std::sin(a)};
}

const Turn kTurns[] = {MakeTurn(70.5), MakeTurn(60.0), MakeTurn(0.0), MakeTurn(-60.0), MakeTurn(-70.5)};
constexpr int kStraight = 2;  // the turn of 0 degrees, which Schritt does not turn

// Schritt(x, y, dx, dy, length, turn) for one of the fixed turns.
void Step(double& x, double& y, double dx, double dy, double length, int turn) {
  if (turn != kStraight) {
    const Turn& t = kTurns[turn];
    const double nx = t.cos_a * dx - t.cos_c * dy;
    const double ny = t.sin_c * dy + t.sin_a * dx;
    dx = nx;
    dy = ny;
  }
  const double l = Laenge(dx, dy);
  x += dx / l * length;
  y += dy / l * length;
}

}  // namespace

int AROMAT_BASE::Umweg(int a, int b) {
  double px, py, bx, by;
  int ra, rb;
  Position(a, px, py, ra);
  Position(b, bx, by, rb);
  const double cx = ra > 0 ? centre_x(KPOS, ra) : 0.0;
  const double cy = ra > 0 ? centre_y(KPOS, ra) : 0.0;

  // The first step goes radially outward from the ring that holds a.
  double qx = px, qy = py;
  Step(qx, qy, px - cx, py - cy, bond_length, kStraight);
  double prev_x = px, prev_y = py;
  int steps = 1;
  do {
    const double dx = qx - prev_x, dy = qy - prev_y;
    double best = 100000.0, best_x = 0.0, best_y = 0.0;
    bool any = false;
    for (int turn = 0; turn < 5; ++turn) {
      double tx = qx, ty = qy;
      Step(tx, ty, dx, dy, bond_length, turn);
      if (InnerhalbRing(tx, ty)) continue;
      const double dist_b = Distanz(tx, ty, bx, by);
      if (dist_b < best) {
        best = dist_b;
        best_x = tx;
        best_y = ty;
        any = true;
      }
    }
    if (!any) return 7;
    prev_x = qx;
    prev_y = qy;
    qx = best_x;
    qy = best_y;
    if (Distanz(qx, qy, bx, by) < bond_length * 0.5) return steps + 1;
    ++steps;
  } while (steps <= 6);
  return 7;
}

bool AROMAT_BASE::InnerhalbRing(double x, double y) {
  const int R = rings.X1Used();
  for (int r = 1; r <= R; ++r)
    if (Distanz(x, y, centre_x(KPOS, r), centre_y(KPOS, r)) < ring_radius_(KPOS, r)) return true;
  return false;
}

void AROMAT_BASE::UpdateRadius(int r) {
  const double cx = centre_x(KPOS, r), cy = centre_y(KPOS, r);
  ring_radius_(KPOS, r) = Distanz(atom_x(KPOS, r, 1), atom_y(KPOS, r, 1), cx, cy);
}

void AROMAT_BASE::OpenEnds(int a, int b, int& value, int& atom) {
  atom = -1;
  value = 0;
  if (ZSUMS(KPOS, a) < VALENZ(KPOS, a)) {
    atom = a;
    value = 100;
  } else if (ZSUMS(KPOS, b) < VALENZ(KPOS, b)) {
    atom = b;
    value = 100;
  }
}

int AROMAT_BASE::AussenWeg(int a, int b, int limit, int& value, int& atom, bool hetero) {
  OpenEnds(a, b, value, atom);
  const int n = MolDim(KPOS);
  outside_levels.REALLOC(KPOS, n, n);
  outside_levels.X1Used() = n;
  visited_.ReAlloc(KPOS, n);
  through_.ReAlloc(KPOS, n);

  // Hetero mode looks for bridges made only of nitrogen (one atom at most),
  // only of oxygen (two at most) or only of sulfur; normal mode for a short
  // path with at least one atom other than N, O and S.
  static constexpr Hetero kPhases[] = {kNitrogen, kOxygen, kSulfur};
  const int phases = hetero ? 3 : 1;
  for (int ph = 0; ph < phases; ++ph) {
    const Hetero element = kPhases[ph];
    visited_.Clear();
    through_.Clear();
    visited_.Set(KPOS, a);
    outside_levels(KPOS, 1, 1) = static_cast<int16_t>(a);
    outside_levels.X2Used(KPOS, 1) = 1;
    for (int k = 2; k <= n; ++k) outside_levels.X2Used(KPOS, k) = 0;
    for (int k = 1; k < n && outside_levels.X2Used(KPOS, k) > 0; ++k) {
      if (!hetero && k >= limit) return 0;
      if (hetero && ((element == kNitrogen && k > 2) || (element == kOxygen && k > 3))) break;
      const int row_len = outside_levels.X2Used(KPOS, k);
      for (int r = 1; r <= row_len; ++r) {
        const int v = outside_levels(KPOS, k, r);
        const int deg = outside_nb.X2Used(KPOS, v);
        for (int x = 1; x <= deg; ++x) {
          const int u = outside_nb(KPOS, v, x);
          if (u != b) {
            const Hetero kind = HeteroOf(AtomName(KPOS, u));
            if (hetero && kind != element) continue;
            if (through_(KPOS, v) || kind == kOther) through_.Set(KPOS, u);
          }
          if (visited_(KPOS, u)) continue;
          if (value < 100 - k && ZSUMS(KPOS, u) < VALENZ(KPOS, u)) {
            atom = u;
            value = 100 - k;
          }
          visited_.Set(KPOS, u);
          int32_t& next_len = outside_levels.X2Used(KPOS, k + 1);
          outside_levels(KPOS, k + 1, ++next_len) = static_cast<int16_t>(u);
          if (u == b && (hetero || through_(KPOS, v))) return k;
        }
      }
    }
  }
  return 0;
}
