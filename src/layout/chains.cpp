// The final drawing of the heavy atoms: from the heaviest ring system (or the
// heaviest atom) outwards in waves, chain atoms on a zig-zag, each ring
// system moved in whole and turned away from the chain that reaches it.
#include <cmath>
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

// Keeps the list sorted: ring atoms before chain atoms, larger A_ first within a class. A new atom
// goes in front of its equals: A_ 5 put into 9, 5 lands second. The caller provides room for one
// more entry.
void LayoutRun::layout_insert_by_rank(uint32_t atom, uint32_t* list, uint32_t* len) const {
  const bool ring = member_[atom] != 0;
  uint32_t at = 0;
  // Past the ring atoms when atom is a chain atom, then past the heavier ones
  // of its own class.
  while (at < *len && (member_[list[at]] != 0) != ring && !ring) ++at;
  while (at < *len && (member_[list[at]] != 0) == ring && A_[list[at]] > A_[atom]) ++at;
  for (uint32_t k = *len; k > at; --k) list[k] = list[k - 1];
  list[at] = atom;
  ++*len;
}

// Moves a whole ring system rigidly from its own coordinates (Pos) into the drawing (Out): shifted
// so that u falls on target, then turned about target. Its inside direction, from u to the mean of
// u's neighbours in the system, ends up pointing away from v.
void LayoutRun::layout_attach_system(RingSystem* sys, uint32_t u, uint32_t v, Vec2 target, uint8_t* placed) {
  // The direction to v below reads Out(u), so it must be set first.
  SetOut(u, target);
  Vec2 mean{0.0, 0.0};
  uint32_t count = 0;
  for (uint32_t k = 0; k < Degree(u); ++k) {
    const uint32_t w = Nbr(u)[k];
    if (!bit_test(sys->set, w)) continue;
    mean = mean + Pos(w);
    ++count;
  }
  if (count != 0) mean = mean / count;
  const Vec2 ru = Pos(u);
  const Vec2 mu = Length(mean - ru) >= kCoincide ? ru + Unit(mean - ru) : ru + Vec2{1.0, 1.0};
  const double a1 = DirectionAngle(Out(v) - Out(u));
  const double a2 = DirectionAngle(mu - ru);
  // With v at 180 degrees and the inside at 90, theta is 270, and 90 + 270 turns the inside to 0,
  // opposite v. The modulo steps lift negative angles into 0..359 before the unsigned cast.
  auto theta = static_cast<int64_t>(std::floor((a1 + kPi - a2) * 180.0 / kPi + 0.5));
  theta = ((theta % 360) + 360) % 360;
  const auto turn = static_cast<uint32_t>(theta);
  for (uint32_t i = 0; i < n_; ++i) {
    if (!bit_test(sys->set, i)) continue;
    const Vec2 q = Pos(i) - ru + target;
    SetOut(i, target + RotCcw(q - target, turn, sin_));
    placed[i] = 1;
  }
}

// Positions spread in waves: a frontier atom places its unplaced neighbours, and newly placed
// atoms that still have unplaced neighbours form the next frontier. The work ends when a wave
// leaves no such atom.
int LayoutRun::layout_place_chains() {
  ScratchScope scratch(arena_);
  auto* frontier = Alloc<uint32_t>(kScratchPool, n_);
  auto* neighbours = Alloc<uint32_t>(kScratchPool, n_);
  auto* next = Alloc<uint32_t>(kScratchPool, n_);
  auto* placed = Alloc<uint8_t>(kScratchPool, n_);
  auto* side = Alloc<uint8_t>(kScratchPool, n_);
  std::memset(placed, 0, n_);
  std::memset(side, 0, n_);
  uint32_t frontier_len = 0;

  if (systems_ == nullptr) {
    uint32_t start = 0;
    uint32_t best = 0;
    // Counting down with a strict comparison gives equal A_ to the highest index.
    for (uint32_t i = n_; i-- > 0;) {
      if (A_[i] > best) {
        best = A_[i];
        start = i;
      }
    }
    SetOut(start, {0.0, 0.0});
    placed[start] = 1;
    const uint32_t d = Degree(start);
    for (uint32_t t = 0; t < d; ++t) {
      const uint32_t w = Nbr(start)[t];
      Vec2 p;
      if (d == 1) {
        p = {1.0, 0.0};
      } else if (d == 2) {
        p = t == 0 ? Vec2{layout_cos_deg(30, sin_), layout_sin_deg(30, sin_)} : Vec2{-1.0, 0.0};
        side[w] = t == 0 ? 1 : 0;
      } else {
        const uint32_t a = (360 / d) * t;
        p = {layout_cos_deg(a, sin_), layout_sin_deg(a, sin_)};
      }
      SetOut(w, p);
      placed[w] = 1;
      frontier[frontier_len++] = w;
    }
  } else {
    RingSystem* main = systems_;
    for (RingSystem* sys = systems_->next; sys != nullptr; sys = sys->next) {
      if (sys->total_weight > main->total_weight) main = sys;
    }
    for (uint32_t i = n_; i-- > 0;) {
      if (!bit_test(main->set, i)) continue;
      SetOut(i, Pos(i));
      placed[i] = 1;
      bool outside = false;
      for (uint32_t k = 0; k < Degree(i) && !outside; ++k) outside = !bit_test(main->set, Nbr(i)[k]);
      if (outside) layout_insert_by_rank(i, frontier, &frontier_len);
    }
  }

  while (frontier_len > 0) {
    uint32_t next_len = 0;
    for (uint32_t f = 0; f < frontier_len; ++f) {
      const uint32_t v = frontier[f];
      const Vec2 pv = Out(v);
      const bool ring_v = member_[v] != 0;
      uint32_t k = 0;
      Vec2 mean{0.0, 0.0};
      uint32_t m = 0;
      uint32_t first_placed = v;
      for (uint32_t j = 0; j < Degree(v); ++j) {
        const uint32_t w = Nbr(v)[j];
        if (!placed[w]) {
          layout_insert_by_rank(w, neighbours, &k);
        } else {
          if (m == 0) first_placed = w;
          mean = mean + Out(w);
          ++m;
        }
      }
      // r is the point the new bonds turn away from: the one placed neighbour, or a point one unit
      // from v towards the mean of several.
      Vec2 r{0.0, 0.0};
      if (m > 1) {
        mean = mean / m;
        r = Length(mean - pv) >= kCoincide ? pv + Unit(mean - pv) : pv + RotCcw(Out(first_placed) - pv, 90, sin_);
      } else if (m == 1) {
        r = Out(first_placed);
      }
      // With a single way on, the chain is bent by 30 degrees instead of running straight; side
      // flips from atom to atom, so the bends alternate.
      if (!ring_v && k == 1) {
        r = pv + (side[v] == 0 ? RotCcw(r - pv, 30, sin_) : RotCw(r - pv, 30, sin_));
      }
      const uint32_t step = ring_v ? 240 / (k + 1) : 360 / (k + 1);
      bool ccw = true;
      for (uint32_t t = 0; t < k; ++t) {
        const uint32_t u = neighbours[t];
        // A system attached for an earlier neighbour may have placed u already.
        if (placed[u]) continue;
        // The first, highest-ranked neighbour gets the widest angle from r. For a chain atom with
        // k = 3 the step is 90: 180 counter-clockwise, 90 clockwise, 90 counter-clockwise. A ring
        // atom with k = 1 gets 120 + 60 = 180, straight outwards.
        const uint32_t angle = step * ((k - t + 1) / 2) + (ring_v ? 60 : 0);
        const Vec2 target = pv + (ccw ? RotCcw(r - pv, angle, sin_) : RotCw(r - pv, angle, sin_));
        ccw = !ccw;
        RingSystem* sys = nullptr;
        if (member_[u] != 0) {
          for (sys = systems_; sys != nullptr && !bit_test(sys->set, u); sys = sys->next) {
          }
        }
        if (sys == nullptr) {
          SetOut(u, target);
          side[u] = static_cast<uint8_t>(1 - side[v]);
          placed[u] = 1;
          next[next_len++] = u;
        } else {
          layout_attach_system(sys, u, v, target, placed);
          for (uint32_t i = n_; i-- > 0;) {
            if (bit_test(sys->set, i)) next[next_len++] = i;
          }
        }
      }
    }
    frontier_len = 0;
    for (uint32_t j = 0; j < next_len; ++j) {
      const uint32_t a = next[j];
      bool open = false;
      for (uint32_t t = 0; t < Degree(a) && !open; ++t) open = !placed[Nbr(a)[t]];
      if (open) layout_insert_by_rank(a, frontier, &frontier_len);
    }
  }
  return 1;
}

}  // namespace layout
