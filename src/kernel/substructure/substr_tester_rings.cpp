// The distance, aromatic-ring and ring conditions of an embedding.
#include <algorithm>

#include "kernel/substructure/substr_tester.h"

namespace {

// Raises the used length but does not lower it: the entry at level - 1 is read after this call and
// has to stay.
void GrowHistory(VEK_1D<uint8_t>& history, int level) {
  history.ReAlloc(KPOS, level);
  if (history.x1_used < level) history.x1_used = level;
}

// Leaves all bits clear, whether the vector was kept or allocated anew for another size.
void SizeRingBits(BITVEK& v, int n) {
  if (v.Dim() != n) {
    v.FREE();
    v.ReAlloc(KPOS, n);
  }
  v.Clear();
}

template <class T>
void SizeCleared(VEK_1D<T>& v, int n) {
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
  v.Clear();
}

constexpr uint8_t kTargetAtom = 1;
constexpr uint8_t kTargetHydrogen = 255;

}  // namespace

// Returns at once for an unchanged atom count, leaving old contents in place, so each user clears
// the areas it needs. After a change of size everything is cleared, so marks must be set after
// this call, not before it.
void SUBSTR_TESTER::SizeAtomWork() {
  const int n = MolDim(KPOS);
  if (n == sized_for_) return;
  sized_for_ = n;
  // The distance search writes row d + 1 for d up to the atom count n, which takes more than n
  // rows.
  dist_levels_.REALLOC(KPOS, n + 2, n + 2);
  dist_levels_.X1Used() = n + 2;
  SizeRingBits(dist_seen_, n);
  SizeRingBits(ring_open, n);
  SizeRingBits(ring_on_path_, n);
  for (VEK_1D<int16_t>* v : {&ring_dist_, &ring_path_, &ring_cursor_, &ring_ball_}) SizeCleared(*v, n + 1);
  SizeCleared(dist_targets, n);
  SizeCleared(ring_marks, n);
  SizeCleared(arom_votes_, n);
  SizeCleared(ring_votes_, n);
  SizeRingBits(hybr_votes_, n);
  SizeRingBits(ext_votes_, n);
  SizeRingBits(set_images_, n);
  SizeRingBits(way_seen_, n);
  SizeRingBits(counted_pairs_, n * n);
  for (VEK_1D<int16_t>* v : {&way_row_, &way_next_}) SizeCleared(*v, n);
}

// Adds to the marks already there, so callers clear them first. A hydrogen is marked on its
// carrier; if the carrier is not placed, it leaves no mark.
void SUBSTR_TESTER::MarkImages(const VEK_1D<int16_t>& e, const VEK_2D<int16_t>& rows, int r, VEK_1D<uint8_t>& marks) {
  const int members = rows.X2Used(KPOS, r);
  for (int k = 1; k <= members; ++k) {
    const int a = rows(KPOS, r, k);
    const int img = e(KPOS, a);
    if (img > 0) {
      marks(KPOS, img) = kTargetAtom;
    } else if (img == 0) {
      const int c = Carrier(e, a);
      if (c > 0) marks(KPOS, c) = kTargetHydrogen;
    }
  }
}

// Row d of `dist_levels_` holds the atoms d - 1 bonds from the starts. The walk ends as soon as no
// shorter distance can turn up, so `open` speaks for the atoms seen until then, not for the whole
// structure.
int SUBSTR_TESTER::ShortestDistance(bool& open) {
  const int n = MolDim(KPOS);
  SizeAtomWork();
  dist_seen_.Clear();
  for (int r = 1; r <= dist_levels_.X1Used(); ++r) dist_levels_.X2Used(KPOS, r) = 0;
  open = false;
  int result = kNoDistance;
  // A start may itself be a target, or carry one: the hydrogen on a carbon
  // lies one bond from it, two hydrogens on one carbon two bonds apart.
  const auto reach = [&](int atom, int distance) {
    const uint8_t mark = dist_targets(KPOS, atom);
    if (mark == kTargetAtom) result = std::min(result, distance);
    if (mark == kTargetHydrogen) result = std::min(result, distance + 1);
  };
  for (int k = 1; k <= dist_starts.x1_used; ++k) {
    const int s = dist_starts(KPOS, k);
    const int atom = s > 0 ? s : -s;
    // A hydrogen start is already one bond away from its carrier, which therefore goes into row 2.
    // With start -3 and a hydrogen target on atom 3, the carrier is reached at 1 and the result is
    // 2.
    const int row = s > 0 ? 1 : 2;
    if (dist_seen_(KPOS, atom)) continue;
    dist_seen_.Set(KPOS, atom);
    dist_levels_(KPOS, row, ++dist_levels_.X2Used(KPOS, row)) = static_cast<int16_t>(atom);
    if (FreeValence(atom)) open = true;
  }
  // The walk below tests newly seen atoms only, and the starts are already marked as seen, so they
  // are tested here.
  for (int row = 1; row <= 2; ++row)
    for (int k = 1; k <= dist_levels_.X2Used(KPOS, row); ++k) reach(dist_levels_(KPOS, row, k), row - 1);
  if (n <= 1) return result;
  VEK_2D<int16_t>& nb = NB(KPOS);
  // Hydrogen starts put their carriers one level down: row 1 may be empty,
  // and their walk may need one level more than the atoms' count.
  for (int d = 1; d <= n && d < result && (d == 1 || dist_levels_.X2Used(KPOS, d) > 0); ++d) {
    // Atoms found from row d are appended to row d + 1, after any carriers already put there.
    const int size = dist_levels_.X2Used(KPOS, d);
    for (int k = 1; k <= size && result > d; ++k) {
      const int u = dist_levels_(KPOS, d, k);
      const int degree = nb.X2Used(KPOS, u);
      for (int i = 1; i <= degree; ++i) {
        const int w = nb(KPOS, u, i);
        if (dist_seen_(KPOS, w)) continue;
        dist_seen_.Set(KPOS, w);
        if (FreeValence(w)) open = true;
        dist_levels_(KPOS, d + 1, ++dist_levels_.X2Used(KPOS, d + 1)) = static_cast<int16_t>(w);
        reach(w, d);
        // Nothing found from this row can lie nearer than d, so the rest of it need not be looked
        // at.
        if (result == d) break;
      }
    }
  }
  return result;
}

// Example with a range of 3 to 5: distance 2 rejects, 4 is met unless atoms with free valences
// were seen, and 6 rejects unless both sides can still grow towards each other. An unreachable
// target comes back as kNoDistance and is compared like any other distance.
uint8_t SUBSTR_TESTER::TestDistances(const VEK_1D<int16_t>& e, int level) {
  GrowHistory(dist_history, level);
  uint8_t result = 1;
  const int entries = dist_sets_x.X1Used();
  for (int r = 1; r <= entries; ++r) {
    // Both sides must have been placed one level down; a new atom on either can change the
    // distance.
    if (SkipRow(dist_sets_x, r, dist_history, level) && SkipRow(dist_sets_y, r, dist_history, level)) continue;
    bool complete = true;
    // Loads one side as starts and the other as targets, and notes unplaced members in `complete`.
    // False means that one side has nothing to measure from or to.
    const auto fill = [&](const VEK_2D<int16_t>& from, const VEK_2D<int16_t>& to) {
      dist_starts.x1_used = 0;
      dist_starts.ReAlloc(KPOS, from.X2Used(KPOS, r));
      for (int k = 1; k <= from.X2Used(KPOS, r); ++k) {
        const int a = from(KPOS, r, k);
        const int img = e(KPOS, a);
        if (img == -1) complete = false;
        if (img > 0) dist_starts(KPOS, ++dist_starts.x1_used) = static_cast<int16_t>(img);
        if (img == 0 && Carrier(e, a) > 0) dist_starts(KPOS, ++dist_starts.x1_used) = static_cast<int16_t>(-Carrier(e, a));
      }
      dist_targets.Clear();
      bool any = false;
      for (int k = 1; k <= to.X2Used(KPOS, r); ++k) {
        const int img = e(KPOS, to(KPOS, r, k));
        if (img == -1) complete = false;
        if (img >= 0) any = true;
      }
      MarkImages(e, to, r, dist_targets);
      return dist_starts.x1_used > 0 && any;
    };
    // The targets are indexed by structure atom, so the areas are sized before `fill` writes to
    // them.
    SizeAtomWork();
    if (!fill(dist_sets_x, dist_sets_y)) continue;
    bool open = false;
    const int d = ShortestDistance(open);
    // Further placed atoms or added bonds can only shorten the distance, so too short is final
    // even for an incomplete entry.
    if (d < dist_min(KPOS, r)) {
      dist_history(KPOS, level) = 0;
      return 0;
    }
    // An atom still to be placed may lie nearer, so the maximum has to wait for the complete
    // entry.
    if (!complete) continue;
    if (d > dist_max(KPOS, r)) {
      bool open_back = false;
      if (open) {
        // A connecting bond needs a free valence at both ends. The search is repeated from the
        // other side to see whether one can be reached there as well.
        fill(dist_sets_y, dist_sets_x);
        ShortestDistance(open_back);
      }
      if (!open || !open_back) {
        dist_history(KPOS, level) = 0;
        return 0;
      }
      result = 2;
    } else if (dist_min(KPOS, r) >= 2 && open) {
      result = 2;
    }
  }
  dist_history(KPOS, level) = result;
  return result;
}

void SUBSTR_TESTER::PointAromaticity() {
  if (mol != nullptr) {
    aromaticity_.Init(mol);
    aromaticity_.formula = formula;
  } else {
    aromaticity_.AttachGenerator(fill, formula, descr);
  }
}

// `arom_pointed_` is reset by TestAromaticRings and at each FindRing call, so a view of an earlier
// structure is not carried over.
int SUBSTR_TESTER::AromaticTest(const VEK_1D<int16_t>& ring) {
  // Attaching a molecule rebuilds its tables: once per condition, not once
  // per ring the search closes.
  if (!arom_pointed_) PointAromaticity();
  arom_pointed_ = true;
  return aromaticity_.TesteRing(ring, arom_prio_);
}

// Each entry names the complete ring, so it is tested once all its members are placed; a hydrogen
// image before that point rejects. Votes are gathered locally and added after the last entry, so
// an embedding rejected here casts none.
uint8_t SUBSTR_TESTER::TestAromaticRings(const VEK_1D<int16_t>& e, int level, bool nested) {
  GrowHistory(arom_history, level);
  arom_pointed_ = false;
  uint8_t result = 1;
  const int entries = aromatic_ring_sets.X1Used();
  if (entries > 0) {
    SizeAtomWork();
    arom_votes_.Clear();
  }
  for (int r = 1; r <= entries; ++r) {
    if (SkipRow(aromatic_ring_sets, r, arom_history, level)) continue;
    const int members = aromatic_ring_sets.X2Used(KPOS, r);
    arom_ring_.ReAlloc(KPOS, members);
    arom_ring_.x1_used = 0;
    bool placed = true;
    for (int k = 1; k <= members && placed; ++k) {
      const int img = e(KPOS, aromatic_ring_sets(KPOS, r, k));
      if (img == -1) placed = false;
      if (img == 0) {
        arom_history(KPOS, level) = 0;
        return 0;
      }
      if (img > 0) arom_ring_(KPOS, ++arom_ring_.x1_used) = static_cast<int16_t>(img);
    }
    if (!placed) continue;
    const int t = AromaticTest(arom_ring_);
    if (t == 0) {
      arom_history(KPOS, level) = 0;
      return 0;
    }
    if (t == 2) {
      result = 2;
      const int n = std::min(arom_votes_.x1_used, arom_prio_.x1_used);
      // Votes are negative: an undecided ring lowers the weight of its atoms by their values in
      // `arom_prio_`.
      for (int k = 1; k <= n; ++k) arom_votes_(KPOS, k) -= arom_prio_(KPOS, k);
    }
  }
  if (result == 2 && !nested) AddVotes(arom_votes_, 1);
  arom_history(KPOS, level) = result;
  return result;
}

// A nonzero `on_ring` demands a ring of the given size through the images, and 0 forbids one.
// FindRing answers for both, and its 1 and 0 swap their meaning between the two cases.
uint8_t SUBSTR_TESTER::TestRings(const VEK_1D<int16_t>& e, int level, bool nested) {
  GrowHistory(ring_history, level);
  uint8_t result = 1;
  const int entries = ring_sets.X1Used();
  if (entries > 0) {
    SizeAtomWork();
    ring_votes_.Clear();
  }
  const auto vote_open = [&] {
    // `ring_open` belongs to the latest FindRing call, so the votes are taken before the next
    // entry overwrites it. An atom open for two entries gets two votes.
    for (int k = 1; k <= ring_open.Dim(); ++k)
      if (ring_open(KPOS, k)) ring_votes_(KPOS, k) -= 1;
  };
  for (int r = 1; r <= entries; ++r) {
    if (SkipRow(ring_sets, r, ring_history, level)) continue;
    const int members = ring_sets.X2Used(KPOS, r);
    bool complete = true, any = false;
    for (int k = 1; k <= members; ++k) {
      const int img = e(KPOS, ring_sets(KPOS, r, k));
      if (img == -1) complete = false;
      if (img >= 0) any = true;
    }
    // FindRing answers 0 when no atom is marked, which would reject an entry that merely has
    // nothing placed yet.
    if (!any) continue;
    ring_marks.Clear();
    MarkImages(e, ring_sets, r, ring_marks);
    const int lo = ring_l_min(KPOS, r), hi = ring_l_max(KPOS, r), mode = on_ring_arom_flag(KPOS, r);
    if (members == 1) {
      const int b = e(KPOS, ring_sets(KPOS, r, 1));
      // A lone atom with a free valence and an upper size of at most 7 is left undecided without a
      // search, whether the ring is demanded or forbidden.
      if (b > 0 && hi <= 7 && FreeValence(b)) {
        ring_votes_(KPOS, b) -= 1;
        result = 2;
        continue;
      }
    }
    if (on_ring(KPOS, r) != 0) {
      const uint8_t t = FindRing(lo, hi, mode);
      // If no ring can pass through the atoms placed so far, none can pass through all of them, so
      // an incomplete entry may reject. A forbidden ring has to wait: one through some of the
      // members does not yet violate it.
      if (t == 0) {
        ring_history(KPOS, level) = 0;
        return 0;
      }
      if (t == 2 && complete) {
        result = 2;
        vote_open();
      }
    } else if (complete) {
      const uint8_t t = FindRing(lo, hi, mode);
      if (t == 1) {
        ring_history(KPOS, level) = 0;
        return 0;
      }
      if (t == 2) {
        result = 2;
        vote_open();
      }
    }
  }
  if (result == 2 && !nested) AddVotes(ring_votes_, 1);
  ring_history(KPOS, level) = result;
  return result;
}

// Simple counts settle the cases without a possible ring; then paths from one marked atom are
// followed for each ring size. A fitting ring returns 1 at once. Otherwise `result` stays 0 or has
// been raised to 2 by a free valence or an undecided aromaticity test.
uint8_t SUBSTR_TESTER::FindRing(int lo, int hi, int aromatic) {
  SizeAtomWork();
  arom_pointed_ = false;
  ring_open.Clear();
  const int n = MolDim(KPOS);
  VEK_2D<int16_t>& nb = NB(KPOS);
  const auto degree = [&](int a) { return nb.X2Used(KPOS, a); };
  int capable = 0, s = 0, marked = 0;
  for (int i = 1; i <= n; ++i) {
    const uint8_t m = ring_marks(KPOS, i);
    if (m == kTargetHydrogen) return 0;
    if (m == kTargetAtom) {
      if (VALENZ(KPOS, i) == 1) return 0;
      // The marked atom with the lowest index becomes the start: the ring must contain it, so
      // searching from it alone is enough.
      if (s == 0) s = i;
      ++marked;
    }
    if (VALENZ(KPOS, i) > 1) ++capable;
  }
  if (capable < lo || s == 0) return 0;

  int two_plus = 0;
  bool open_ends = false;
  for (int i = 1; i <= n; ++i) {
    if (degree(i) >= 2)
      ++two_plus;
    else if (FreeValence(i))
      open_ends = true;
  }
  // An existing ring consists of atoms with at least two neighbours. With hi 8 and six such atoms,
  // sizes above 6 need no search.
  const int top = std::min(hi, two_plus);
  uint8_t result = 0;
  if (FreeValence(s)) {
    result = 2;
    ring_open.Set(KPOS, s);
  }
  if (top <= 2) return open_ends ? 2 : 0;
  if (degree(s) <= 1) return FreeValence(s) ? 2 : 0;
  // Sizes above `top` were cut off for lack of atoms, but chain ends with free valences may still
  // close such a ring.
  if (top < hi && open_ends) result = 2;

  // The ball of radius top/2 around s over atoms that can lie on a ring now.
  for (int i = 1; i <= n; ++i) ring_dist_(KPOS, i) = -1;
  ring_dist_(KPOS, s) = 0;
  int head = 1, tail = 1;
  ring_ball_(KPOS, 1) = static_cast<int16_t>(s);
  // No atom of a ring is more than half its size away from the start: with top 6 or 7 the radius
  // is 3.
  const int radius = top / 2;
  while (head <= tail) {
    const int u = ring_ball_(KPOS, head++);
    const int l = ring_dist_(KPOS, u) + 1;
    if (l > radius || l >= n) break;
    for (int k = 1; k <= degree(u); ++k) {
      const int w = nb(KPOS, u, k);
      if (ring_dist_(KPOS, w) >= 0) continue;
      // A chain end lies on no ring now and keeps distance -1, which bars it from the paths. If it
      // has a free valence, it may do so later.
      if (degree(w) < 2) {
        if (FreeValence(w)) {
          result = 2;
          ring_open.Set(KPOS, w);
        }
        continue;
      }
      ring_dist_(KPOS, w) = static_cast<int16_t>(l);
      ring_ball_(KPOS, ++tail) = static_cast<int16_t>(w);
    }
  }

  // Simple paths from s of each size; ring_path_ positions 1..k, the cursor
  // of each position is the index of the next neighbour to try.
  for (int size = std::max(lo, 3); size <= top; ++size) {
    ring_on_path_.Clear();
    int k = 1;
    ring_path_(KPOS, 1) = static_cast<int16_t>(s);
    ring_cursor_(KPOS, 1) = 1;
    ring_on_path_.Set(KPOS, s);
    int marked_on_path = 1;
    while (k >= 1) {
      const int p = ring_path_(KPOS, k);
      const int idx = ring_cursor_(KPOS, k);
      // All neighbours have been tried, so the atom leaves the path and its predecessor goes on.
      // When this happens to `s`, k becomes 0 and the size is finished.
      if (idx > degree(p)) {
        ring_on_path_.Reset(KPOS, p);
        if (ring_marks(KPOS, p) == kTargetAtom) --marked_on_path;
        --k;
        continue;
      }
      ring_cursor_(KPOS, k) = static_cast<int16_t>(idx + 1);
      const int w = nb(KPOS, p, idx);
      if (w == s) {
        // Each ring is met in both directions, and this keeps one. The ring 1-2-3 is dropped as
        // path 1, 2, 3 and taken as 1, 3, 2.
        if (k != size || ring_path_(KPOS, 2) <= ring_path_(KPOS, size)) continue;
        if (aromatic == 2) return 1;
        ring_path_.x1_used = size;
        const int t = AromaticTest(ring_path_);
        if (t == 2) result = 2;
        if ((t == 1 && aromatic == 1) || (t == 0 && aromatic == 0)) return 1;
        continue;
      }
      // From `w` the path has size - k bonds left to return to `s`. For size 6 and k = 4 these are
      // two, so an atom at distance 3 is passed over.
      if (ring_on_path_(KPOS, w) || ring_dist_(KPOS, w) < 0 || ring_dist_(KPOS, w) > size - k || k >= size)
        continue;
      const int missing = marked - marked_on_path - (ring_marks(KPOS, w) == kTargetAtom ? 1 : 0);
      // The places left after `w` must hold the marked atoms still missing. For size 6, k = 4 and
      // two missing after `w`, one place is left and the path is given up. A path that closes
      // therefore contains all marked atoms.
      if (missing > size - k - 1) continue;
      if (FreeValence(w)) {
        result = 2;
        ring_open.Set(KPOS, w);
      }
      ++k;
      ring_path_(KPOS, k) = static_cast<int16_t>(w);
      ring_cursor_(KPOS, k) = 1;
      ring_on_path_.Set(KPOS, w);
      if (ring_marks(KPOS, w) == kTargetAtom) ++marked_on_path;
    }
  }
  return result;
}
