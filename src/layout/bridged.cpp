// Bridged ring systems: the bicyclic core drawn as one outer polygon with the
// third bridge as a shallow arc, every other ring attached to a bridge or a
// bridgehead with the fused machinery.
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

// How ring q hangs on X: a ring that meets X only at one bridgehead does not.
uint8_t LayoutRun::BridgeAttachType(const RingSystem* sys, const uint32_t* x, const uint32_t* q) const {
  uint32_t common = 0;
  uint32_t w = bitset_first_common(x, q, words_, &common);
  if (common == 0) return 0;
  // The returned index is one past the matching word; the words before the match share nothing.
  const uint32_t word = w - 1;
  for (int h = 0; h < 2; ++h) {
    const uint32_t head = sys->heads[h];
    if ((head >> 5) != word || !((common >> (head & 31)) & 1u)) continue;
    // A second common atom beside the bridgehead makes it type 2. Bridgehead 37 is bit 5 of word
    // 1: another common bit in that word decides at once, otherwise the later words are searched
    // from w on.
    if ((common & ~(1u << (head & 31))) != 0) return 2;
    for (; w < words_; ++w) {
      if ((x[w] & q[w]) != 0) return 2;
    }
    return 0;
  }
  return ShareType(x, q);
}

// Grows the group of rings that belongs to bridge i, breadth first: rings that touch the bridge
// hang on core ring i, and rings that touch a queued ring hang on that one. used and queue run on
// through the three calls, so a ring goes to the first bridge that reaches it.
void LayoutRun::layout_collect_bridge_rings(RingSystem* sys, uint32_t i, const uint32_t* const bridges[3],
                                            uint8_t* used, uint32_t* queue, uint32_t* queue_len) {
  const uint32_t ti = sys->triple[i] - sys->first;
  sys->bridge_weight[i] = 0;
  const uint32_t start = *queue_len;
  for (uint32_t qi = 0; qi < sys->ring_count; ++qi) {
    if (used[qi]) continue;
    const uint8_t t = BridgeAttachType(sys, bridges[i], RingAt(sys, qi)->set);
    if (t == 0) continue;
    used[qi] = 1;
    queue[(*queue_len)++] = qi;
    sys->bridge_weight[i] += RingAt(sys, qi)->weight;
    Tree(sys, ti, qi) = Tree(sys, qi, ti) = t;
  }
  for (uint32_t head = start; head < *queue_len; ++head) {
    const uint32_t u = queue[head];
    for (uint32_t qi = 0; qi < sys->ring_count; ++qi) {
      if (used[qi]) continue;
      const uint8_t t = BridgeAttachType(sys, RingAt(sys, u)->set, RingAt(sys, qi)->set);
      if (t == 0) continue;
      used[qi] = 1;
      queue[(*queue_len)++] = qi;
      sys->bridge_weight[i] += RingAt(sys, qi)->weight;
      Tree(sys, u, qi) = Tree(sys, qi, u) = t;
    }
  }
}

// Takes rings that the bridge pass left over although they hold a bridgehead. They hang on core
// ring i as type 1, and ShareType then brings in the rings behind them. It must run after the
// three collecting calls, or it would claim rings that share more than a bridgehead with a bridge.
void LayoutRun::layout_attach_bridgehead_rings(RingSystem* sys, uint32_t i, uint8_t* used, uint32_t* queue,
                                               uint32_t* queue_len) {
  const uint32_t ti = sys->triple[i] - sys->first;
  const uint32_t start = *queue_len;
  for (uint32_t qi = 0; qi < sys->ring_count; ++qi) {
    if (used[qi]) continue;
    const uint32_t* set = RingAt(sys, qi)->set;
    if (!bit_test(set, sys->heads[0]) && !bit_test(set, sys->heads[1])) continue;
    used[qi] = 1;
    queue[(*queue_len)++] = qi;
    Tree(sys, ti, qi) = Tree(sys, qi, ti) = 1;
  }
  for (uint32_t head = start; head < *queue_len; ++head) {
    const uint32_t u = queue[head];
    for (uint32_t qi = 0; qi < sys->ring_count; ++qi) {
      if (used[qi]) continue;
      const uint8_t t = ShareType(RingAt(sys, u)->set, RingAt(sys, qi)->set);
      if (t == 0) continue;
      used[qi] = 1;
      queue[(*queue_len)++] = qi;
      Tree(sys, u, qi) = Tree(sys, qi, u) = t;
    }
  }
}

// Finds the bridgeheads, the atoms common to the three core rings, then builds the symmetric
// attachment matrix that placement reads: 0 for no link, otherwise the link type. Bridge i is the
// overlap of core rings i and i + 1 modulo 3, so ring i holds it and can act as its root.
int LayoutRun::layout_prepare_bridged_system(RingSystem* sys) {
  const uint32_t rc = sys->ring_count;
  const uint32_t* s0 = sys->rings[sys->triple[0]]->set;
  const uint32_t* s1 = sys->rings[sys->triple[1]]->set;
  const uint32_t* s2 = sys->rings[sys->triple[2]]->set;
  uint32_t found = 0;
  sys->heads[0] = sys->heads[1] = 0;
  for (uint32_t w = 0; w < words_ && found < 2; ++w) {
    const uint32_t all = s0[w] & s1[w] & s2[w];
    for (uint32_t bit = 0; bit < 32 && found < 2; ++bit) {
      if ((all >> bit) & 1u) sys->heads[found++] = w * 32 + bit;
    }
  }
  sys->tree = Alloc<uint8_t>(kRunPool, static_cast<uint64_t>(rc) * rc);
  std::memset(sys->tree, 0, static_cast<size_t>(rc) * rc);
  ScratchScope scratch(arena_);
  uint32_t* bridges[3];
  for (uint32_t i = 0; i < 3; ++i) bridges[i] = Set(kScratchPool, n_, false);
  for (uint32_t w = 0; w < words_; ++w) {
    bridges[0][w] = s0[w] & s1[w];
    bridges[1][w] = s1[w] & s2[w];
    bridges[2][w] = s0[w] & s2[w];
  }
  auto* used = Alloc<uint8_t>(kScratchPool, rc);
  auto* queue = Alloc<uint32_t>(kScratchPool, rc);
  std::memset(used, 0, rc);
  // The core rings count as used from the start, so they are not hung on one another.
  for (uint32_t i = 0; i < 3; ++i) used[sys->triple[i] - sys->first] = 1;
  uint32_t queue_len = 0;
  const uint32_t* const views[3] = {bridges[0], bridges[1], bridges[2]};
  for (uint32_t i = 0; i < 3; ++i) layout_collect_bridge_rings(sys, i, views, used, queue, &queue_len);
  const uint32_t* bw = sys->bridge_weight;
  // Strict comparisons give ties to the lower index: weights 3, 7, 7 choose bridge 1.
  uint32_t heaviest;
  if (bw[0] < bw[1]) {
    heaviest = bw[1] < bw[2] ? 2 : 1;
  } else {
    heaviest = bw[0] < bw[2] ? 2 : 0;
  }
  layout_attach_bridgehead_rings(sys, heaviest, used, queue, &queue_len);
  return 1;
}

// Draws the core first, so that the parents stand before other rings are hung on them. One core
// ring becomes the polygon; the bridge shared by the other two is laid as an arc between the
// bridgeheads.
int LayoutRun::layout_place_bridged_system(RingSystem* sys) {
  const uint32_t rc = sys->ring_count;
  ScratchScope scratch(arena_);
  auto* flags = Alloc<uint8_t>(kScratchPool, rc);
  std::memset(flags, 0, rc);
  Ring* tr[3];
  for (uint32_t i = 0; i < 3; ++i) {
    tr[i] = sys->rings[sys->triple[i]];
    flags[sys->triple[i] - sys->first] = 1;
  }
  // bridge_weight is reused here for the S_ sums of ring pairs. The lightest pair leaves out the
  // ring with the largest sum, which becomes outer: sums 10, 12, 9 give pairs 22, 21, 19, so m is
  // 2 and outer is core ring 1.
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t w = 0;
    for (uint32_t r = 0; r < 2; ++r) {
      const Ring* ring = tr[(i + r) % 3];
      for (uint32_t p = 0; p < ring->size; ++p) w += S_[ring->atoms[p]];
    }
    sys->bridge_weight[i] = w;
  }
  const uint32_t* bw = sys->bridge_weight;
  uint32_t m = bw[1] < bw[0] ? 1 : 0;
  if (bw[2] < bw[m]) m = 2;
  Ring* outer = tr[(m + 2) % 3];
  Ring* arc = tr[m];
  Ring* third = tr[(m + 1) % 3];
  const uint32_t h1 = sys->heads[0];
  const uint32_t h2 = sys->heads[1];

  const uint32_t size = outer->size;
  const uint32_t p = PositionIn(outer, h2);
  const uint32_t before = outer->atoms[(p + size - 1) % size];
  const uint32_t after = outer->atoms[(p + 1) % size];
  const int f = (S_[before] < S_[after] || (S_[before] == S_[after] && A_[before] < A_[after])) ? 1 : 0;
  SetPos(h2, {0.0, 0.0});
  layout_walk_ring_polygon(outer, p, {0.0, 1.0}, f, 1.0, size - 1, size);
  for (uint32_t k = 0; k < size; ++k) placed_[outer->atoms[k]] = 1;
  third->cx = outer->cx;
  third->cy = outer->cy;

  const Vec2 p1 = Pos(h1);
  const Vec2 p2 = Pos(h2);
  const uint32_t i1 = PositionIn(outer, h1);
  const uint32_t i2 = p;
  // True when h1 lies less than about half the ring behind h2, so w is h2's neighbour on the
  // longer way round. With size 6, i2 = 0 and i1 = 4, h1 is two steps behind and w is atom 1.
  const bool near = (i1 < i2 && i2 - i1 < size / 2) || (i2 < i1 && i1 - i2 > size / 2);
  const uint32_t w = near ? outer->atoms[(i2 + 1) % size] : outer->atoms[(i2 + size - 1) % size];
  const bool ccw = p2.x <= Pos(w).x;
  // The arc spans 72 degrees: the chord and two radii form a triangle with base angles of 54, so
  // the radius is chord / (2 sin 36). A chord of 2 gives about 1.70.
  const double chord_scale = 2.0 * layout_sin_deg(36, sin_);
  const Vec2 centre = p2 + (ccw ? RotCcw(p1 - p2, 54, sin_) : RotCw(p1 - p2, 54, sin_)) / chord_scale;
  arc->cx = centre.x;
  arc->cy = centre.y;
  const auto turn = [&](Vec2 v, uint32_t a) { return ccw ? RotCcw(v, a, sin_) : RotCw(v, a, sin_); };

  const uint32_t nq = arc->size;
  const uint32_t q = PositionIn(arc, h2);
  int arc_flag;
  // If the atom after h2 already stands on the polygon, the walk to h1 goes backwards through the
  // ring, otherwise forwards.
  if (placed_[arc->atoms[(q + 1) % nq]]) {
    uint32_t s = (q + nq - 1) % nq;
    while (arc->atoms[s] != h1 && s != q) s = (s + nq - 1) % nq;
    const uint32_t steps = s < q ? q - s : q + nq - s;
    // Whole degrees: three bonds between the bridgeheads give 24, which puts the two inner atoms
    // at 24 and 48. The loop stops before h1, which keeps its place on the polygon.
    const uint32_t alpha = 72 / steps;
    uint32_t cur = q;
    for (uint32_t guard = 0; arc->atoms[(cur + nq - 1) % nq] != h1 && guard < nq; ++guard) {
      const uint32_t before_cur = (cur + nq - 1) % nq;
      SetPos(arc->atoms[before_cur], centre + turn(Pos(arc->atoms[cur]) - centre, alpha));
      cur = before_cur;
    }
    arc_flag = p2.x <= Pos(arc->atoms[(q + 1) % nq]).x ? 0 : 1;
  } else {
    uint32_t s = (q + 1) % nq;
    while (arc->atoms[s] != h1 && s != q) s = (s + 1) % nq;
    const uint32_t steps = q < s ? s - q : s + nq - q;
    const uint32_t alpha = 72 / steps;
    uint32_t cur = q;
    for (uint32_t guard = 0; arc->atoms[(cur + 1) % nq] != h1 && guard < nq; ++guard) {
      const uint32_t after_cur = (cur + 1) % nq;
      SetPos(arc->atoms[after_cur], centre + turn(Pos(arc->atoms[cur]) - centre, alpha));
      cur = after_cur;
    }
    arc_flag = p2.x <= Pos(arc->atoms[(q + nq - 1) % nq]).x ? 1 : 0;
  }
  for (uint32_t k = 0; k < nq; ++k) placed_[arc->atoms[k]] = 1;

  const auto attach_to = [&](uint32_t parent_index, int flag) {
    // Tree and flags count rings from sys->first, while sys->rings takes absolute indexes.
    const uint32_t rel = parent_index - sys->first;
    for (uint32_t x = 0; x < rc; ++x) {
      const uint8_t t = Tree(sys, x, rel);
      if (flags[x] || (t != 1 && t != 2)) continue;
      flags[x] = 1;
      layout_attach_ring(sys, sys->rings[parent_index], x, flag, t, flags);
    }
  };
  attach_to(sys->triple[m], arc_flag);

  const uint32_t nk = third->size;
  uint32_t sk = 0;
  while (sk < nk && !bit_test(outer->set, third->atoms[sk])) ++sk;
  // The third ring uses the polygon's flag unless the two rings list their shared atoms in
  // opposite order; then the flag is reversed.
  int third_flag = f;
  if (sk < nk) {
    const uint32_t o = PositionIn(outer, third->atoms[sk]);
    if (third->atoms[(sk + 1) % nk] == outer->atoms[(o + size - 1) % size] ||
        third->atoms[(sk + nk - 1) % nk] == outer->atoms[(o + 1) % size]) {
      third_flag = 1 - f;
    }
  }
  attach_to(sys->triple[(m + 1) % 3], third_flag);
  attach_to(sys->triple[(m + 2) % 3], f);
  return 1;
}

}  // namespace layout
