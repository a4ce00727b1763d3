// Rings that share atoms grouped into ring systems, each measured and given
// the kind that selects its placer.
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

// Gathers rings that share atoms into ring systems, then labels them with kind 0, 1 or 2, on which
// PlaceRingSystems switches. GroupRings reorders the ring pointers so that a system owns the slice
// from first up to end of one common array, and the later steps work on such slices. The few path
// derives an excess from ring, atom and bond counts, sorts the slice and looks for a bridged
// triple when the excess is 1; the many path compares rings pairwise instead. Building must come
// before classifying, and ring weights must be set before the sort.
RingSystem* LayoutRun::GroupRings() {
  Ring** shared = Alloc<Ring*>(kRunPool, ring_count_);
  ScratchScope scratch(arena_);
  auto* assigned = Alloc<uint8_t>(kScratchPool, ring_count_);
  if (assigned != nullptr) std::memset(assigned, 0, ring_count_);
  uint32_t pos = 0;
  RingSystem* head = nullptr;
  for (uint32_t seed = 0; seed < ring_count_; ++seed) {
    if (assigned[seed]) continue;
    auto* sys = Alloc<RingSystem>(kRunPool, 1);
    std::memset(static_cast<void*>(sys), 0, sizeof(RingSystem));
    sys->rings = shared;
    sys->first = pos;
    shared[pos++] = ring_array_[seed];
    assigned[seed] = 1;
    sys->set = Set(kRunPool, n_, false);
    std::memcpy(sys->set, ring_array_[seed]->set, words_ * sizeof(uint32_t));
    sys->ring_count = 1;
    for (uint32_t r = seed + 1; r < ring_count_; ++r) {
      if (assigned[r] || !Intersects(sys->set, ring_array_[r]->set, words_)) continue;
      shared[pos++] = ring_array_[r];
      assigned[r] = 1;
      // A joining ring can bring in atoms that touch a ring already passed over, hence the
      // restart. If rings stand in the order A, C, B and only B touches both others, the first
      // scan skips C, takes B, and the second scan takes C.
      for (uint32_t w = 0; w < words_; ++w) sys->set[w] |= ring_array_[r]->set[w];
      ++sys->ring_count;
      r = seed;  // scan again from the ring after the seed
    }
    sys->end = pos;
    sys->atom_count = Popcount(sys->set, words_);
    // Prepending makes the list run from the last seed's system to the first, while the slices in
    // the shared array run the other way.
    sys->next = head;
    head = sys;
  }
  ring_array_ = shared;
  return head;
}

int LayoutRun::layout_build_ring_systems_few() {
  systems_ = GroupRings();
  for (RingSystem* sys = systems_; sys != nullptr; sys = sys->next) {
    uint32_t total = 0;
    uint32_t bonds = 0;
    for (uint32_t i = 0; i < n_; ++i) {
      if (!bit_test(sys->set, i)) continue;
      total += S_[i];
      // An unsigned sum smaller than the term just added has wrapped; the 3 makes Run give up
      // before it places anything.
      if (total < S_[i]) return 3;
      for (uint32_t k = 0; k < Degree(i); ++k) {
        const uint32_t w = Nbr(i)[k];
        if (w > i && bit_test(sys->set, w)) ++bonds;
      }
    }
    sys->total_weight = total;
    // Rings beyond the bonds - atoms + 1 independent cycles of the system. Two six-rings sharing a
    // bond give 2 + 10 - 11 - 1 = 0; three rings over 7 atoms and 8 bonds give 3 + 7 - 8 - 1 = 1.
    sys->excess = static_cast<int32_t>(sys->ring_count + sys->atom_count) - static_cast<int32_t>(bonds) - 1;
    if (sys->ring_count > 1) layout_sort_rings(sys->rings, sys->first, sys->end - 1);
  }
  return 1;
}

int LayoutRun::layout_build_ring_systems_many() {
  systems_ = GroupRings();
  for (RingSystem* sys = systems_; sys != nullptr; sys = sys->next) {
    // Provisional values: ClassifyFast overwrites kind and excess. Weights and bonds are not
    // counted here and the slice stays unsorted.
    sys->excess = 2;
    sys->kind = 2;
    sys->total_weight = 0;
  }
  return 1;
}

// In-place quicksort by falling weight over an inclusive range, so low and high must both be valid
// positions. Rings of equal weight may change places.
void LayoutRun::layout_sort_rings(Ring** rings, uint32_t low, uint32_t high) {
  const uint32_t pivot = rings[(low + high) / 2]->weight;
  uint32_t i = low;
  uint32_t j = high;
  do {
    while (rings[i]->weight > pivot) ++i;
    while (rings[j]->weight < pivot) --j;
    if (i <= j) {
      Ring* t = rings[i];
      rings[i] = rings[j];
      rings[j] = t;
      ++i;
      // j is unsigned, so at 0 it must stay put; i has just moved past it, which ends the loop all
      // the same.
      if (j != 0) --j;
    }
  } while (i <= j);
  if (low < j) layout_sort_rings(rings, low, j);
  if (i < high) layout_sort_rings(rings, i, high);
}

// The first triple (a, b, k) of rings not removed where a and b share three
// or more atoms and k lies within their union through exactly two atoms
// common to all three.
bool LayoutRun::FindBridgedTriple(RingSystem* sys, const uint8_t* removed, bool count_by_walk) {
  for (uint32_t a = sys->first; a < sys->end; ++a) {
    // Flags in removed count from the start of the system's slice, while a, b and k index the
    // whole shared array.
    if (removed != nullptr && removed[a - sys->first]) continue;
    const Ring* ra = sys->rings[a];
    for (uint32_t b = a + 1; b < sys->end; ++b) {
      if (removed != nullptr && removed[b - sys->first]) continue;
      const Ring* rb = sys->rings[b];
      uint32_t shared = 0;
      if (count_by_walk) {
        for (uint32_t t = 0; t < ra->size; ++t) shared += bit_test(rb->set, ra->atoms[t]) ? 1 : 0;
      } else {
        for (uint32_t w = 0; w < words_; ++w) shared += static_cast<uint32_t>(__builtin_popcount(ra->set[w] & rb->set[w]));
      }
      if (shared < 3) continue;
      for (uint32_t k = b + 1; k < sys->end; ++k) {
        if (removed != nullptr && removed[k - sys->first]) continue;
        const Ring* rk = sys->rings[k];
        bool within = true;
        uint32_t common = 0;
        for (uint32_t w = 0; w < words_; ++w) {
          if ((rk->set[w] & ~(ra->set[w] | rb->set[w])) != 0) within = false;
          common += static_cast<uint32_t>(__builtin_popcount(ra->set[w] & rb->set[w] & rk->set[w]));
        }
        if (within && common == 2) {
          // Only a hit writes to the system, so the caller sets its fallback kind first. The
          // triple stores array positions, not pointers, and goes stale if the slice is sorted
          // again.
          sys->kind = 1;
          sys->triple[0] = a;
          sys->triple[1] = b;
          sys->triple[2] = k;
          return true;
        }
      }
    }
  }
  return false;
}

int LayoutRun::layout_classify_ring_systems_few() {
  for (RingSystem* sys = systems_; sys != nullptr; sys = sys->next) {
    if (sys->excess == 0) {
      sys->kind = 0;
    } else {
      sys->kind = 2;
      if (sys->excess == 1) FindBridgedTriple(sys, nullptr, false);
    }
  }
  return 1;
}

// Fused only when the overlap graph of the rings is a tree of spiro atoms and
// bonds common to two rings.
void LayoutRun::ClassifyFast(RingSystem* sys, const uint8_t* removed, uint32_t removed_count) {
  sys->kind = 0;
  sys->excess = 0;
  uint32_t overlapping = 0;
  for (uint32_t j = sys->first; j < sys->end; ++j) {
    if (removed != nullptr && removed[j - sys->first]) continue;
    for (uint32_t k = j + 1; k < sys->end; ++k) {
      if (removed != nullptr && removed[k - sys->first]) continue;
      const Ring* rj = sys->rings[j];
      const Ring* rk = sys->rings[k];
      if (!Intersects(rj->set, rk->set, words_)) continue;
      ++overlapping;
      const Ring* scanned = rj->size < rk->size ? rj : rk;
      const Ring* other = scanned == rj ? rk : rj;
      uint32_t found = 0;
      uint32_t low = 0;
      uint32_t high = 0;
      // Stops at the third common atom, since three already rule out both a spiro atom and a
      // single common bond.
      for (uint32_t p = 0; p < scanned->size && found < 3; ++p) {
        if (!bit_test(other->set, scanned->atoms[p])) continue;
        if (found == 0) low = p;
        high = p;
        ++found;
      }
      bool ok = found == 1;
      if (found == 2 && high == low + 1) {
        const uint32_t a = PositionIn(other, scanned->atoms[low]);
        const uint32_t b = PositionIn(other, scanned->atoms[high]);
        // The two atoms must be neighbours in both rings; otherwise they are joined by different
        // paths and the pair is no simple fusion.
        ok = a == b + 1 || b == a + 1;
      }
      if (!ok) {
        sys->kind = 2;
        sys->excess = 2;
        return;
      }
    }
  }
  // A connected graph of m rings is a tree when it has m - 1 overlaps. Three rings in a row have 2
  // and pass; three rings that all touch one another have 3 and become kind 2.
  if (overlapping != sys->ring_count - 1 - removed_count) {
    sys->kind = 2;
    sys->excess = 2;
  }
}

int LayoutRun::layout_classify_ring_systems_many() {
  for (RingSystem* sys = systems_; sys != nullptr; sys = sys->next) ClassifyFast(sys, nullptr, 0);
  return 1;
}

// An atom that is not on the ring yields r->size, one past the last valid position.
uint32_t LayoutRun::PositionIn(const Ring* r, uint32_t atom) const {
  for (uint32_t p = 0; p < r->size; ++p) {
    if (r->atoms[p] == atom) return p;
  }
  return r->size;
}

}  // namespace layout
