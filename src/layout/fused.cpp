// Fused ring systems as regular polygons, each ring attached to one already
// placed across a common bond or at a spiro atom, along a breadth-first tree
// of ring neighbourhoods.
#include <cmath>
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

// Ring 0 is the root, and a ring found later hangs from the first queued ring that shares an atom
// with it, so tree holds only the links of a spanning tree, written both ways. With three rings
// that all meet, 1 and 2 both hang from 0 and entry (1, 2) stays 0. The matrix comes from the run
// pool because layout_place_fused_system reads it after the scratch pool has been given back.
int LayoutRun::layout_prepare_fused_system(RingSystem* sys) {
  const uint32_t rc = sys->ring_count;
  if (rc == 0) return 1;
  sys->tree = Alloc<uint8_t>(kRunPool, static_cast<uint64_t>(rc) * rc);
  std::memset(sys->tree, 0, static_cast<size_t>(rc) * rc);
  ScratchScope scratch(arena_);
  auto* visited = Alloc<uint8_t>(kScratchPool, rc);
  auto* queue = Alloc<uint32_t>(kScratchPool, rc);
  std::memset(visited, 0, rc);
  visited[0] = 1;
  uint32_t len = 0;
  for (uint32_t k = 1; k < rc; ++k) {
    const uint8_t t = ShareType(RingAt(sys, 0)->set, RingAt(sys, k)->set);
    if (t == 0) continue;
    visited[k] = 1;
    queue[len++] = k;
    Tree(sys, 0, k) = Tree(sys, k, 0) = t;
  }
  for (uint32_t head = 0; head < len; ++head) {
    const uint32_t u = queue[head];
    for (uint32_t k = 1; k < rc; ++k) {
      if (visited[k]) continue;
      const uint8_t t = ShareType(RingAt(sys, u)->set, RingAt(sys, k)->set);
      if (t == 0) continue;
      // Marked when queued, not when taken out, so a ring enters the queue at most once and rc
      // slots are enough.
      visited[k] = 1;
      queue[len++] = k;
      Tree(sys, u, k) = Tree(sys, k, u) = t;
    }
  }
  return 1;
}

// Circumradius side / (2 sin(180 / polygon)): six sides of length 1 give a half angle of 30
// degrees, a sine of 0.5 and a radius of 1.
double LayoutRun::PolygonRadius(double side, uint32_t polygon) const {
  const uint32_t half = polygon == 0 ? 0 : 180 / polygon;
  // Above 180 sides the whole-degree half angle is 0: take the true one, so
  // that the radius stays finite.
  const double s = half != 0 ? layout_sin_deg(half, sin_) : std::sin(kPi / (polygon == 0 ? 1 : polygon));
  return s != 0.0 ? side / (2.0 * s) : side;
}

// The start atom must already have a position and d must be a unit vector. Each of the next count
// atoms is the one before it turned clockwise about the centre. The turn is the same for both
// flags; flag only says whether the atom list is followed forwards (1) or backwards. Callers pass
// size - 1, - 2 or - 3 so that atoms already placed at the far end of the walk are not moved.
int LayoutRun::layout_walk_ring_polygon(Ring* q, uint32_t start, Vec2 d, int flag, double side, uint32_t count,
                                        uint32_t polygon) {
  const uint32_t size = q->size;
  const Vec2 centre = Pos(q->atoms[start]) + d * PolygonRadius(side, polygon);
  // Kept on the ring because later rings need it: a spiro child is pointed away from it, and Probe
  // turns about it.
  q->cx = centre.x;
  q->cy = centre.y;
  // Whole degrees: seven sides give 51, so six steps cover 306 and the closing bond spans the
  // remaining 54.
  const uint32_t a = polygon == 0 ? 0 : 360 / polygon;
  uint32_t cur = start;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t next = flag == 1 ? (cur + 1) % size : (cur + size - 1) % size;
    SetPos(q->atoms[next], centre + RotCw(Pos(q->atoms[cur]) - centre, a, sin_));
    cur = next;
  }
  return 1;
}

int LayoutRun::layout_place_fused_system(RingSystem* sys) {
  const uint32_t rc = sys->ring_count;
  if (rc == 0) return 1;
  ScratchScope scratch(arena_);
  auto* flags = Alloc<uint8_t>(kScratchPool, rc);
  std::memset(flags, 0, rc);
  flags[0] = 1;
  Ring* q0 = RingAt(sys, 0);
  const uint32_t size = q0->size;
  uint32_t s = 0;
  for (uint32_t p = 1; p < size; ++p) {
    const uint32_t a = q0->atoms[p];
    const uint32_t b = q0->atoms[s];
    if (S_[a] > S_[b] || (S_[a] == S_[b] && A_[a] > A_[b])) s = p;
  }
  const uint32_t prev = q0->atoms[(s + size - 1) % size];
  const uint32_t next = q0->atoms[(s + 1) % size];
  // Sets off towards the neighbour with the larger S_, then the larger A_; a full tie goes
  // backwards.
  const int f = (S_[prev] < S_[next] || (S_[prev] == S_[next] && A_[prev] < A_[next])) ? 1 : 0;
  SetPos(q0->atoms[s], {0.0, 0.0});
  layout_walk_ring_polygon(q0, s, {0.0, 1.0}, f, 1.0, size - 1, size);
  for (uint32_t p = 0; p < size; ++p) placed_[q0->atoms[p]] = 1;
  for (uint32_t k = 1; k < rc; ++k) {
    const uint8_t t = Tree(sys, 0, k);
    if (t != 1 && t != 2) continue;
    // Set before the call, since the recursion also reads the links that lead back to k.
    flags[k] = 1;
    layout_attach_ring(sys, q0, k, f, t, flags);
  }
  return 1;
}

Ring* LayoutRun::FirstRingWith(const RingSystem* sys, uint32_t a1, uint32_t a2) const {
  for (uint32_t i = sys->first; i < sys->end; ++i) {
    Ring* r = sys->rings[i];
    if (bit_test(r->set, a1) && bit_test(r->set, a2)) return r;
  }
  return nullptr;
}

// Where rotating a onto the next corner of T's polygon lands.
Vec2 LayoutRun::Probe(const Ring* t, uint32_t a) {
  const Vec2 c{t->cx, t->cy};
  return c + RotCw(Pos(a) - c, 360 / t->size, sin_);
}

// The atoms strictly between positions from and to (forwards) that are not
// placed yet go on a semicircle over the chord between the atoms at from and
// to, bulging to the side of `away`.
void LayoutRun::PlaceArc(Ring* q, uint32_t from, uint32_t to, Vec2 away) {
  const uint32_t size = q->size;
  uint32_t m = 0;
  for (uint32_t p = (from + 1) % size; p != to; p = (p + 1) % size) ++m;
  if (m == 0) return;
  const Vec2 a = Pos(q->atoms[from]);
  const Vec2 b = Pos(q->atoms[to]);
  const Vec2 mid = (a + b) * 0.5;
  // The half turn is split into m + 1 steps: two atoms give 60 degrees, so they sit at 60 and 120
  // with the atom at to at 180.
  const uint32_t alpha = 180 / (m + 1);
  const Vec2 chord = b - a;
  const Vec2 probe = mid + RotCcw(a - mid, alpha, sin_);
  // The signs of the two cross products tell whether a counter-clockwise turn bulges to the same
  // side of the chord as away.
  const double side_probe = chord.x * (probe.y - a.y) - chord.y * (probe.x - a.x);
  const double side_away = chord.x * (away.y - a.y) - chord.y * (away.x - a.x);
  const bool ccw = (side_probe >= 0) == (side_away >= 0);
  uint32_t t = 1;
  for (uint32_t p = (from + 1) % size; p != to; p = (p + 1) % size, ++t) {
    // The slot number t still advances here, so the remaining atoms keep their own angles.
    if (placed_[q->atoms[p]]) continue;
    const uint32_t angle = t * alpha;
    SetPos(q->atoms[p], mid + (ccw ? RotCcw(a - mid, angle, sin_) : RotCw(a - mid, angle, sin_)));
  }
  q->cx = mid.x;
  q->cy = mid.y;
}

void LayoutRun::AttachChildren(RingSystem* sys, uint32_t k, int flag, uint8_t* ring_flags) {
  for (uint32_t m = 0; m < sys->ring_count; ++m) {
    const uint8_t t = Tree(sys, k, m);
    if (ring_flags[m] || (t != 1 && t != 2)) continue;
    ring_flags[m] = 1;
    layout_attach_ring(sys, RingAt(sys, k), m, flag, t, ring_flags);
  }
}

// Counts which ring neighbours of the shared atom or bond are already placed, then walks or arcs
// only the rest. The incoming flag is the list direction that runs clockwise in the parent; out is
// the same for this ring and goes on to its children.
int LayoutRun::layout_attach_ring(RingSystem* sys, Ring* parent, uint32_t k, int flag, uint8_t share,
                                  uint8_t* ring_flags) {
  Ring* q = RingAt(sys, k);
  const uint32_t size = q->size;
  // Half the interior angle, which is the angle between a side and the line from its end to the
  // centre: 60 for a hexagon, 45 for a square.
  const uint32_t b = 90 - 180 / size;
  const auto prev = [size](uint32_t p) { return (p + size - 1) % size; };
  const auto next = [size](uint32_t p) { return (p + 1) % size; };
  const auto len = [this](const Ring* t) { return Length(Pos(t->atoms[1]) - Pos(t->atoms[0])); };
  int out = flag;
  if (share == 1) {
    uint32_t j = 0;
    while (j < size && !bit_test(parent->set, q->atoms[j])) ++j;
    const uint32_t s1 = q->atoms[j];
    const uint32_t u = q->atoms[prev(j)];
    const uint32_t w = q->atoms[next(j)];
    const int state = (placed_[u] ? 2 : 0) + (placed_[w] ? 1 : 0);
    if (state == 0) {
      out = (S_[u] < S_[w] || (S_[u] == S_[w] && A_[u] < A_[w])) ? 1 : 0;
      const uint32_t in_parent = PositionIn(parent, s1);
      const double side = Length(Pos(parent->atoms[(in_parent + 1) % parent->size]) - Pos(s1));
      layout_walk_ring_polygon(q, j, Unit(Pos(s1) - Vec2{parent->cx, parent->cy}), out, side, size - 1, size);
    } else if (state == 1 || state == 2) {
      const uint32_t nb = state == 1 ? w : u;
      Ring* t = FirstRingWith(sys, s1, nb);
      // A hit means that t runs clockwise from nb to s1. The centre of q is then set to the left
      // of that direction, which is the side of the bond facing away from t.
      const bool hit = Coincide(Probe(t, nb), Pos(s1));
      q->cx = Probe(t, nb).x;
      q->cy = Probe(t, nb).y;
      const double side = len(t);
      if (!hit) {
        out = state == 1 ? 0 : 1;
        layout_walk_ring_polygon(q, j, Unit(RotCcw(Pos(nb) - Pos(s1), b, sin_)), out, side, size - 2, size);
      } else {
        out = state == 1 ? 1 : 0;
        layout_walk_ring_polygon(q, state == 1 ? next(j) : prev(j), Unit(RotCcw(Pos(s1) - Pos(nb), b, sin_)), out,
                                 side, size - 2, size);
      }
    } else {
      // Both ring neighbours of the spiro atom are placed: close the ring on
      // an arc between them, away from the common atom.
      const Vec2 chord_mid = (Pos(u) + Pos(w)) * 0.5;
      PlaceArc(q, next(j), prev(j), chord_mid + (chord_mid - Pos(s1)));
    }
  } else {
    uint32_t j0 = 0;
    while (j0 < size && !bit_test(parent->set, q->atoms[j0])) ++j0;
    uint32_t jc = j0;
    uint32_t jd = next(j0);
    // The shared pair can straddle the end of the list: common atoms at positions 5 and 0 of a
    // hexagon give j0 = 0, so jc becomes 5 and jd 0.
    if (bit_test(parent->set, q->atoms[prev(j0)])) {
      jc = prev(j0);
      jd = j0;
    }
    const uint32_t s1 = q->atoms[jc];
    const uint32_t s2 = q->atoms[jd];
    const uint32_t pre = q->atoms[prev(jc)];
    const uint32_t post = q->atoms[next(jd)];
    // In a triangle pre and post are the same atom; it counts once, as pre, and the walk then has
    // size - 3 = 0 steps and only sets the centre.
    const int state = (placed_[pre] ? 2 : 0) + ((placed_[post] && post != pre) ? 1 : 0);
    if (state == 0) {
      const uint32_t in_parent = PositionIn(parent, s1);
      const bool s2_follows = parent->atoms[(in_parent + 1) % parent->size] == s2;
      // Two rings on opposite sides of a bond run along it in opposite directions when both are
      // followed clockwise. If the parent goes s1 to s2 with flag 1, this ring must go s2 to s1,
      // which is backwards in its list, so out is 0.
      out = s2_follows ? 1 - flag : flag;
      const double side = Length(Pos(s2) - Pos(s1));
      if (out == 0) {
        layout_walk_ring_polygon(q, jc, Unit(RotCcw(Pos(s2) - Pos(s1), b, sin_)), out, side, size - 2, size);
      } else {
        layout_walk_ring_polygon(q, jd, Unit(RotCcw(Pos(s1) - Pos(s2), b, sin_)), out, side, size - 2, size);
      }
    } else if (state == 1) {
      Ring* t = FirstRingWith(sys, s2, post);
      const Vec2 probe = Probe(t, post);
      q->cx = probe.x;
      q->cy = probe.y;
      const double side = len(t);
      if (!Coincide(probe, Pos(s2))) {
        // Here t runs clockwise from s2 to post, so q has to run from post to s2, backwards.
        // Starting at s1, the walk ends just before post.
        out = 0;
        layout_walk_ring_polygon(q, jc, Unit(RotCcw(Pos(s2) - Pos(s1), b, sin_)), out, side, size - 3, size);
      } else {
        out = 1;
        layout_walk_ring_polygon(q, next(jd), Unit(RotCcw(Pos(s2) - Pos(post), b, sin_)), out, side, size - 3, size);
      }
    } else if (state == 2) {
      Ring* t = FirstRingWith(sys, s1, pre);
      const Vec2 probe = Probe(t, pre);
      q->cx = probe.x;
      q->cy = probe.y;
      const double side = len(t);
      if (!Coincide(probe, Pos(s1))) {
        out = 1;
        layout_walk_ring_polygon(q, jd, Unit(RotCcw(Pos(s1) - Pos(s2), b, sin_)), out, side, size - 3, size);
      } else {
        out = 0;
        layout_walk_ring_polygon(q, prev(jc), Unit(RotCcw(Pos(s1) - Pos(pre), b, sin_)), out, side, size - 3, size);
      }
    } else {
      // Both neighbours of the common bond are placed: an arc from post round
      // to pre, away from the common bond.
      const Vec2 bond_mid = (Pos(s1) + Pos(s2)) * 0.5;
      const Vec2 chord_mid = (Pos(pre) + Pos(post)) * 0.5;
      PlaceArc(q, next(jd), prev(jc), chord_mid + (chord_mid - bond_mid));
    }
  }
  // Marked only now, as the state tests above must see what earlier rings placed. The children,
  // attached next, rely on these marks.
  for (uint32_t p = 0; p < size; ++p) placed_[q->atoms[p]] = 1;
  AttachChildren(sys, k, out, ring_flags);
  return 1;
}

}  // namespace layout
