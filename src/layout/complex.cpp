// Complex ring systems: atoms are taken out, with the rings through them,
// until the rest is fused or bridged; the core is placed and the removals
// are undone in reverse, rings closed again and atoms put back beside their
// placed neighbours.
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

namespace {
// Entries of sys->ops from 0 up are atom numbers; the markers are negative, so the sign tells the
// two apart.
constexpr int32_t kLayerEnd = -1;
constexpr int32_t kCloseRing = -2;
// Stored in override_x_ to mean that the atom keeps its ordinary position.
constexpr double kNoOverride = 10000.0;
}  // namespace

uint32_t LayoutRun::InSystemDegree(const RingSystem* sys, uint32_t a) const {
  uint32_t d = 0;
  for (uint32_t k = 0; k < Degree(a); ++k) d += bit_test(sys->set, Nbr(a)[k]) ? 1 : 0;
  return d;
}

void LayoutRun::PushOp(RingSystem* sys, int32_t op) {
  if (sys->op_count == sys->op_capacity) {
    // Long chains freed in many layers outgrow the first guess: grow.
    const uint32_t capacity = sys->op_capacity == 0 ? 16 : sys->op_capacity * 2;
    // The old array stays behind in the pool, which cannot free single requests; doubling keeps
    // such copies few.
    auto* grown = Alloc<int32_t>(kRunPool, capacity);
    if (sys->op_count != 0) std::memcpy(grown, sys->ops, sys->op_count * sizeof(int32_t));
    sys->ops = grown;
    sys->op_capacity = capacity;
  }
  sys->ops[sys->op_count++] = op;
}

// Strips atoms until kind leaves 2; the rest is then prepared as fused for 0, otherwise as
// bridged. The removals are logged in sys->ops and sys->removed for layout_place_complex_system to
// undo. Returns 5 when no atom can be taken out without splitting the rest.
int LayoutRun::layout_prepare_complex_system(RingSystem* sys) {
  const uint32_t rc = sys->ring_count;
  ScratchScope scratch(arena_);
  auto* overlap = Alloc<uint8_t>(kScratchPool, static_cast<uint64_t>(rc) * rc);
  for (uint32_t i = 0; i < rc; ++i) {
    for (uint32_t k = 0; k < rc; ++k) {
      overlap[i * rc + k] = (i != k && Intersects(RingAt(sys, i)->set, RingAt(sys, k)->set, words_)) ? 1 : 0;
    }
  }
  auto* removed = Alloc<uint8_t>(kScratchPool, rc);
  std::memset(removed, 0, rc);
  // One slot per ring is enough: a recorded closing has removed at least one ring that was still
  // present.
  sys->removed = Alloc<Ring*>(kRunPool, rc);
  sys->removed_count = 0;
  sys->op_capacity = rc + sys->atom_count;
  sys->ops = Alloc<int32_t>(kRunPool, sys->op_capacity);
  sys->op_count = 0;
  int result = 1;
  while (sys->kind == 2) {
    result = layout_pick_atom_to_remove(sys, overlap, removed);
    if (result == 5) return 5;
  }
  layout_compact_rings(sys, removed);
  if (sys->kind == 0) return layout_prepare_fused_system(sys);
  return layout_prepare_bridged_system(sys);
}

// Tries the removal without keeping it: the rings through atom are flagged, a breadth-first search
// runs over the overlaps of the rest, and the flags are taken back before returning. 1 means the
// rest hangs together or is empty; 6 means it falls apart.
int LayoutRun::layout_test_atom_removal(RingSystem* sys, const uint8_t* overlap, uint32_t atom, uint8_t* removed,
                                        uint32_t* list) {
  const uint32_t rc = sys->ring_count;
  uint32_t listed = 0;
  for (uint32_t i = 0; i < rc; ++i) {
    if (!removed[i] && bit_test(RingAt(sys, i)->set, atom)) {
      removed[i] = 1;
      list[listed++] = i;
    }
  }
  ScratchScope scratch(arena_);
  auto* seen = Alloc<uint8_t>(kScratchPool, rc);
  auto* queue = Alloc<uint32_t>(kScratchPool, rc);
  std::memset(seen, 0, rc);
  uint32_t left = 0;
  uint32_t start = rc;
  for (uint32_t i = 0; i < rc; ++i) {
    if (removed[i]) continue;
    ++left;
    if (start == rc) start = i;
  }
  uint32_t visited = 0;
  if (start < rc) {
    uint32_t len = 0;
    queue[len++] = start;
    seen[start] = 1;
    for (uint32_t head = 0; head < len; ++head) {
      const uint32_t u = queue[head];
      ++visited;
      for (uint32_t k = 0; k < rc; ++k) {
        if (removed[k] || seen[k] || !overlap[u * rc + k]) continue;
        seen[k] = 1;
        queue[len++] = k;
      }
    }
  }
  for (uint32_t i = 0; i < listed; ++i) removed[list[i]] = 0;
  return visited == left ? 1 : 6;
}

// Chooses the atom with the smallest member_, then the lowest degree in the system, then the
// smallest S_; a full tie stays with the lower index. The connectivity search is costly, so it
// runs just for atoms that would beat the best so far.
int LayoutRun::layout_pick_atom_to_remove(RingSystem* sys, const uint8_t* overlap, uint8_t* removed) {
  ScratchScope scratch(arena_);
  auto* list = Alloc<uint32_t>(kScratchPool, sys->ring_count);
  bool have = false;
  uint32_t best = 0;
  uint32_t best_d = 0;
  for (uint32_t i = 0; i < n_; ++i) {
    if (!bit_test(sys->set, i)) continue;
    const uint32_t d = InSystemDegree(sys, i);
    if (have) {
      const bool wins = member_[i] < member_[best] || (member_[i] == member_[best] && d < best_d) ||
                        (member_[i] == member_[best] && d == best_d && S_[i] < S_[best]);
      if (!wins) continue;
    }
    if (layout_test_atom_removal(sys, overlap, i, removed, list) != 1) continue;
    have = true;
    best = i;
    best_d = d;
  }
  if (!have) return 5;
  return layout_remove_atom(sys, best, best_d, removed);
}

// Removes the rings through atom, logs the removal and reclassifies the rest. freed_ marks the
// atoms left in no ring; it points into scratch memory, so it is valid during this call and reset
// at the end.
int LayoutRun::layout_remove_atom(RingSystem* sys, uint32_t atom, uint32_t degree, uint8_t* removed) {
  ScratchScope scratch(arena_);
  freed_ = Alloc<uint8_t>(kScratchPool, n_);
  std::memset(freed_, 0, n_);
  uint32_t removed_now = 0;
  const auto remove_ring = [&](uint32_t i) {
    removed[i] = 1;
    ++removed_now;
    const Ring* r = RingAt(sys, i);
    for (uint32_t p = 0; p < r->size; ++p) {
      const uint32_t a = r->atoms[p];
      if (member_[a] == 0) continue;
      if (--member_[a] == 0) {
        freed_[a] = 1;
        if (bit_test(sys->set, a)) {
          bit_clear(sys->set, a);
          --sys->atom_count;
        }
      }
    }
  };
  // A removal at degree 2 is logged as one closing entry. The smallest of the rings taken out is
  // kept for it, the first one found on equal size.
  if (degree == 2) {
    uint32_t smallest = sys->ring_count;
    for (uint32_t i = 0; i < sys->ring_count; ++i) {
      if (removed[i] || !bit_test(RingAt(sys, i)->set, atom)) continue;
      remove_ring(i);
      if (smallest == sys->ring_count || RingAt(sys, i)->size < RingAt(sys, smallest)->size) smallest = i;
    }
    if (smallest < sys->ring_count) {
      sys->removed[sys->removed_count++] = RingAt(sys, smallest);
      PushOp(sys, kCloseRing);
    }
  } else {
    for (uint32_t i = 0; i < sys->ring_count; ++i) {
      if (!removed[i] && bit_test(RingAt(sys, i)->set, atom)) remove_ring(i);
    }
    // Freed atoms are logged in breadth-first layers, beginning with those that border the
    // remaining system. Clearing freed_ on logging keeps an atom from entering twice. A chain a, b
    // with a at the border becomes a, end, b, end.
    const uint32_t base = sys->op_count;
    for (uint32_t v = 0; v < n_; ++v) {
      if (!freed_[v]) continue;
      bool touches = false;
      for (uint32_t k = 0; k < Degree(v) && !touches; ++k) touches = bit_test(sys->set, Nbr(v)[k]);
      if (!touches) continue;
      PushOp(sys, static_cast<int32_t>(v));
      freed_[v] = 0;
    }
    PushOp(sys, kLayerEnd);
    // ops grows during this loop and PushOp may replace the array, hence the index instead of a
    // pointer. A marker with atoms after it adds the marker that ends their layer; the loop stops
    // at the last one.
    for (uint32_t pos = base; pos + 1 < sys->op_count; ++pos) {
      const int32_t e = sys->ops[pos];
      if (e == kLayerEnd) {
        PushOp(sys, kLayerEnd);
        continue;
      }
      const auto v = static_cast<uint32_t>(e);
      for (uint32_t k = 0; k < Degree(v); ++k) {
        const uint32_t y = Nbr(v)[k];
        if (!freed_[y]) continue;
        PushOp(sys, static_cast<int32_t>(y));
        freed_[y] = 0;
      }
    }
    // The bond count below needs the flags that logging cleared.
    for (uint32_t pos = base; pos < sys->op_count; ++pos) {
      if (sys->ops[pos] >= 0) freed_[sys->ops[pos]] = 1;
    }
  }
  if (c_ < 15) {
    // layout_reclassify_few: the removed atoms and bonds change the excess.
    int32_t nf = 0;
    // excess changes like rings - bonds + atoms. A bond between two freed atoms is counted once
    // through v < y, one to the remaining system from its freed end. Removing two rings, three
    // atoms and four bonds gives -2 + 4 - 3 = -1.
    int32_t nb = 0;
    for (uint32_t v = 0; v < n_; ++v) {
      if (!freed_[v]) continue;
      ++nf;
      for (uint32_t k = 0; k < Degree(v); ++k) {
        const uint32_t y = Nbr(v)[k];
        if (bit_test(sys->set, y)) ++nb;
        if (freed_[y] && v < y) ++nb;
      }
    }
    sys->excess = sys->excess - static_cast<int32_t>(removed_now) + nb - nf;
    if (sys->excess == 0) {
      sys->kind = 0;
    } else if (sys->excess == 1) {
      FindBridgedTriple(sys, removed, true);
    }
  } else {
    // layout_reclassify_many
    uint32_t removed_total = 0;
    for (uint32_t i = 0; i < sys->ring_count; ++i) removed_total += removed[i];
    ClassifyFast(sys, removed, removed_total);
  }
  freed_ = nullptr;
  return 1;
}

// Closes the gaps in the system's range of sys->rings and renumbers triple to match. removed
// counts from sys->first, while triple holds absolute indexes. With rings 4 to 8 and ring 4
// removed, a triple of 5, 6, 8 becomes 4, 5, 7.
void LayoutRun::layout_compact_rings(RingSystem* sys, const uint8_t* removed) {
  uint32_t to = sys->first;
  for (uint32_t i = sys->first; i < sys->end; ++i) {
    if (removed[i - sys->first]) continue;
    for (uint32_t& t : sys->triple) {
      if (t == i) t = to;
    }
    sys->rings[to++] = sys->rings[i];
  }
  sys->end = to;
  sys->ring_count = to - sys->first;
}

// Places the stripped core, then works through the log from its end. What is taken from kRunPool
// after the mark is given back before returning, so nothing allocated there in between may be
// kept.
int LayoutRun::layout_place_complex_system(RingSystem* sys) {
  char* mark = nullptr;
  uint32_t block = 0;
  arena_.arena_mark(kRunPool, &mark, &block);
  const uint64_t square = static_cast<uint64_t>(n_) * n_;
  // Closings so far over each pair of end atoms.
  stretch_ = Alloc<uint32_t>(kRunPool, square);
  std::memset(stretch_, 0, square * sizeof(uint32_t));
  override_x_ = Alloc<double>(kRunPool, n_);
  override_y_ = Alloc<double>(kRunPool, n_);
  for (uint32_t i = 0; i < n_; ++i) override_x_[i] = kNoOverride;
  if (sys->kind == 1) {
    layout_place_bridged_system(sys);
  } else {
    layout_place_fused_system(sys);
  }
  while (sys->op_count > 0) {
    const int32_t top = sys->ops[sys->op_count - 1];
    if (top == kCloseRing) {
      // sys->removed works as a stack in step with the closing entries: the ring recorded last is
      // closed first.
      Ring* q = sys->removed_count > 0 ? sys->removed[--sys->removed_count] : nullptr;
      if (q != nullptr) layout_reinsert_ring(sys, q);
      --sys->op_count;
      continue;
    }
    if (top == kLayerEnd) --sys->op_count;
    while (sys->op_count > 0 && sys->ops[sys->op_count - 1] >= 0) {
      layout_reinsert_atom(sys, static_cast<uint32_t>(sys->ops[--sys->op_count]));
    }
  }
  // The spread positions go in after the undoing, so that the steps before measure against the
  // unspread drawing.
  for (uint32_t i = n_; i-- > 0;) {
    if (override_x_[i] != kNoOverride) SetPos(i, {override_x_[i], override_y_[i]});
  }
  stretch_ = nullptr;
  override_x_ = override_y_ = nullptr;
  arena_.arena_release(kRunPool, mark, block);
  return 1;
}

// Rates a trial position of the fresh atoms against the placed atoms of the system. Nearer than
// 0.01 is a clash; otherwise 1 / distance squared is added, 4 at distance 0.5 and 0.25 at distance
// 2. The fresh atoms are not flagged placed yet, so they do not count against one another.
void LayoutRun::layout_score_ring_insertion(const RingSystem* sys, const uint32_t* fresh, uint32_t count,
                                            uint32_t* clashes, double* closeness) const {
  *clashes = 0;
  *closeness = 0.0;
  for (uint32_t t = 0; t < count; ++t) {
    const Vec2 p = Pos(fresh[t]);
    for (uint32_t i = 0; i < n_; ++i) {
      if (!placed_[i] || !bit_test(sys->set, i)) continue;
      const Vec2 d = Pos(i) - p;
      const double sq = d.x * d.x + d.y * d.y;
      if (sq < 0.0001) {
        ++*clashes;
      } else {
        *closeness += 1.0 / sq;
      }
    }
  }
}

// Closes ring q again over those of its atoms that are already placed. Two mirrored arrangements
// of the missing atoms are tried and the less crowded one is kept.
void LayoutRun::layout_reinsert_ring(RingSystem* sys, Ring* q) {
  const uint32_t size = q->size;
  const auto at = [&](uint32_t p) { return q->atoms[p % size]; };
  uint32_t placed_count = 0;
  for (uint32_t p = 0; p < size; ++p) placed_count += placed_[q->atoms[p]] ? 1 : 0;
  if (placed_count == size) return;
  ScratchScope scratch(arena_);
  auto* fresh = Alloc<uint32_t>(kScratchPool, size);
  auto* keep_x = Alloc<double>(kScratchPool, size);
  auto* keep_y = Alloc<double>(kScratchPool, size);
  if (placed_count == 0) {
    // Nothing to close against: a polygon of its own at the ring's centre.
    SetPos(q->atoms[0], {q->cx, q->cy - PolygonRadius(1.0, size)});
    layout_walk_ring_polygon(q, 0, {0.0, 1.0}, 1, 1.0, size - 1, size);
    for (uint32_t p = 0; p < size; ++p) {
      placed_[q->atoms[p]] = 1;
      ++member_[q->atoms[p]];
      bit_set(sys->set, q->atoms[p]);
    }
    return;
  }
  // The placed atoms form the run first .. last.
  uint32_t first_pos;
  uint32_t last_pos;
  // If slot 0 is unplaced, the run cannot wrap round the end of atoms. If it is placed, the run
  // may begin before it: with slots 5, 0 and 1 of 6 placed, last_pos is 1, first_pos 5 and k 3.
  if (!placed_[q->atoms[0]]) {
    first_pos = 1;
    while (!placed_[at(first_pos)]) ++first_pos;
    last_pos = first_pos;
    while (last_pos + 1 < size && placed_[at(last_pos + 1)]) ++last_pos;
  } else {
    last_pos = 0;
    while (last_pos + 1 < size && placed_[at(last_pos + 1)]) ++last_pos;
    first_pos = last_pos + 1;
    while (!placed_[at(first_pos)]) ++first_pos;
    first_pos %= size;
  }
  const uint32_t first = q->atoms[first_pos];
  const uint32_t last = q->atoms[last_pos];
  const uint32_t k = (last_pos + 1 + size - first_pos) % size;
  const uint32_t m = size - k;
  uint32_t count = 0;
  for (uint32_t t = 1; t <= m; ++t) {
    const uint32_t a = at(last_pos + t);
    if (!placed_[a]) fresh[count++] = a;
  }
  const Vec2 pf = Pos(first);
  const Vec2 pl = Pos(last);
  Vec2 centre_b{q->cx, q->cy};
  const auto place_option = [&](bool option_a) {
    for (uint32_t t = 1; t <= m; ++t) {
      const uint32_t a = at(last_pos + t);
      if (placed_[a]) continue;
      Vec2 p;
      // With more than half the ring standing, the rest go on a half circle over the line between
      // the run's ends. Size 6 with four placed gives alpha 60, so the two atoms sit at 60 and 120
      // degrees.
      if (k > (size + 1) / 2) {
        const Vec2 c = (pf + pl) * 0.5;
        const uint32_t alpha = 180 / (m + 1);
        p = c + (option_a ? RotCcw(pl - c, t * alpha, sin_) : RotCw(pl - c, t * alpha, sin_));
        if (!option_a) centre_b = c;
      } else {
        // Otherwise a regular polygon is completed. gamma is half the central angle over the run:
        // size 6 with two placed gives gamma 30, beta 60 and a radius of 0.5 / sin 30 = 1 times
        // the distance between the ends. The branch condition keeps gamma at 90 or below, so the
        // unsigned beta cannot wrap.
        const uint32_t beta = 90 - (k - 1) * 180 / size;
        const uint32_t gamma = (k - 1) * 180 / size;
        const uint32_t step = 360 / size;
        Vec2 c;
        if (gamma != 0) {
          c = option_a ? RotCcw(pf - pl, beta, sin_) : RotCw(pf - pl, beta, sin_);
          c = c * (0.5 / layout_sin_deg(gamma, sin_)) + pl;
        } else {
          // One placed atom: hang the polygon off it, away from the system.
          Vec2 mean{0.0, 0.0};
          uint32_t seen = 0;
          for (uint32_t i = 0; i < n_; ++i) {
            if (i == last || !placed_[i] || !bit_test(sys->set, i)) continue;
            mean = mean + Pos(i);
            ++seen;
          }
          Vec2 dir = seen != 0 ? Unit(pl - mean / seen) : Vec2{0.0, 1.0};
          if (Length(dir) == 0.0) dir = {0.0, 1.0};
          c = pl + dir * PolygonRadius(1.0, size);
        }
        p = c + (option_a ? RotCw(pl - c, t * step, sin_) : RotCcw(pl - c, t * step, sin_));
        if (!option_a) centre_b = c;
      }
      SetPos(a, p);
    }
  };
  place_option(true);
  uint32_t clashes_a = 0;
  double close_a = 0.0;
  layout_score_ring_insertion(sys, fresh, count, &clashes_a, &close_a);
  // The second trial overwrites the positions, so the first is saved. It comes back unless the
  // second has fewer clashes, or as many and less closeness.
  for (uint32_t t = 0; t < count; ++t) {
    keep_x[t] = rx_[fresh[t]];
    keep_y[t] = ry_[fresh[t]];
  }
  place_option(false);
  q->cx = centre_b.x;
  q->cy = centre_b.y;
  uint32_t clashes_b = 0;
  double close_b = 0.0;
  layout_score_ring_insertion(sys, fresh, count, &clashes_b, &close_b);
  if (!(clashes_b < clashes_a || (clashes_b == clashes_a && close_b < close_a))) {
    for (uint32_t t = 0; t < count; ++t) SetPos(fresh[t], {keep_x[t], keep_y[t]});
  }
  for (uint32_t t = 0; t < count; ++t) {
    ++member_[fresh[t]];
    if (!bit_test(sys->set, fresh[t])) {
      bit_set(sys->set, fresh[t]);
      ++sys->atom_count;
    }
    placed_[fresh[t]] = 1;
  }
  // The first closing over a pair of end atoms keeps the ring as drawn; each
  // further one over the same pair pushes its new atoms further out, so that
  // rings closed over one bond do not lie on top of each other. Scaling the
  // first closing as well would draw every ring closed again with bonds of
  // about twice the length of the rest.
  uint32_t& stretch = stretch_[static_cast<uint64_t>(first) * n_ + last];
  ++stretch;
  // Stored both ways round, because a later ring may list the same end atoms in reverse.
  stretch_[static_cast<uint64_t>(last) * n_ + first] = stretch;
  const Vec2 mid = (pf + pl) * 0.5;
  for (uint32_t t = 0; t < count; ++t) {
    // A second closing doubles the distance from the midpoint, 0.87 becoming 1.74, while the
    // ordinary position is left alone.
    const Vec2 o = mid + (Pos(fresh[t]) - mid) * static_cast<double>(stretch);
    override_x_[fresh[t]] = o.x;
    override_y_[fresh[t]] = o.y;
  }
  for (uint32_t p = 0; p < size; ++p) {
    const uint32_t a = q->atoms[p];
    if (placed_[a]) continue;
    SetPos(a, {q->cx, q->cy});
    placed_[a] = 1;
  }
}

// Puts v back beside its placed neighbours. A neighbour w proposes the point opposite the mean of
// its own placed neighbours, at their mean distance; the proposal nearest to mv, the centre of v's
// placed neighbours, wins. With w at the origin and its one placed neighbour at (-1, 0), the
// proposal is (1, 0).
void LayoutRun::layout_reinsert_atom(RingSystem* sys, uint32_t v) {
  const auto in_system_placed = [&](uint32_t a) { return placed_[a] && bit_test(sys->set, a); };
  Vec2 mv{0.0, 0.0};
  uint32_t mcount = 0;
  for (uint32_t k = Degree(v); k-- > 0;) {
    const uint32_t w = Nbr(v)[k];
    if (!in_system_placed(w)) continue;
    mv = mv + Pos(w);
    ++mcount;
  }
  if (mcount != 0) {
    mv = mv / mcount;
    double best = 1e12;
    for (uint32_t k = Degree(v); k-- > 0;) {
      const uint32_t w = Nbr(v)[k];
      if (!in_system_placed(w)) continue;
      const Vec2 pw = Pos(w);
      Vec2 mean{0.0, 0.0};
      double total = 0.0;
      uint32_t count = 0;
      for (uint32_t j = Degree(w); j-- > 0;) {
        const uint32_t z = Nbr(w)[j];
        if (!in_system_placed(z)) continue;
        mean = mean + Pos(z);
        total += Length(Pos(z) - pw);
        ++count;
      }
      // Stands when w has no placed neighbours or they balance around it, so that no direction can
      // be derived.
      Vec2 candidate = pw + Vec2{1.0, 1.0};
      if (count != 0) {
        mean = mean / count;
        const double len = Length(pw - mean);
        if (len >= 0.0001) candidate = pw + (pw - mean) / len * (total / count);
      }
      const Vec2 d = candidate - mv;
      const double sq = d.x * d.x + d.y * d.y;
      if (sq < best) {
        best = sq;
        SetPos(v, candidate);
      }
    }
  }
  placed_[v] = 1;
  ++member_[v];
  if (!bit_test(sys->set, v)) {
    bit_set(sys->set, v);
    ++sys->atom_count;
  }
}

}  // namespace layout
