// Whether the bond sets can still be met by a partial structure, or are met
// by a complete one. A bond lies in a ring when its atoms are joined without
// it; while both sides still have free valence a later bond may close a ring
// through it, so such a pair counts for both kinds towards the minima and for
// neither towards the maxima.
#include <algorithm>
#include <cstdlib>

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/restrictions/bond_restr.h"

bool BondRestr::Saturated(int a) const {
  return fill_->bondOrderSum(KPOS, a) >= atoms_->capacities(KPOS, a);
}

// Bond orders the atom can still take, held at 0 so that an overfilled atom does not lower the
// sums in Potential.
int BondRestr::FreeValence(int a) const {
  return std::max(0, atoms_->capacities(KPOS, a) - fill_->bondOrderSum(KPOS, a));
}

// Breadth-first search from `from` for a way to `avoid` other than their direct bond; true means
// the bond closes a ring. On false, `sideSaturated` tells whether no atom on this side has free
// valence left. On true the search stopped early, so the flag covers only the atoms seen so far
// and must not be used.
bool BondRestr::Reaches(int from, int avoid, bool& sideSaturated) {
  std::fill(visited_.begin(), visited_.end(), uint8_t{0});
  const VEK_2D<int16_t>& nb = fill_->Neighbours();
  int head = 0, tail = 0;
  queue_[tail++] = static_cast<int16_t>(from);
  visited_[static_cast<std::size_t>(from)] = 1;
  sideSaturated = Saturated(from);
  while (head < tail) {
    const int u = queue_[head++];
    for (int k = 1; k <= nb.X2Used(KPOS, u); ++k) {
      const int v = nb(KPOS, u, k);
      // Skipped only in the row of `from`; meeting `avoid` from any other atom is the ring being
      // looked for.
      if (u == from && v == avoid) continue;  // the direct bond
      if (v == avoid) return true;
      if (visited_[static_cast<std::size_t>(v)]) continue;
      visited_[static_cast<std::size_t>(v)] = 1;
      if (!Saturated(v)) sideSaturated = false;
      queue_[tail++] = static_cast<int16_t>(v);
    }
  }
  return false;
}

// In a triangle 1-2-3 the bond 1-2 is cyclic, because 2 is reached through 3. Without such a way,
// the bond stays open only if both sides still have free valence.
void BondRestr::ClassifyPair(bool final, int x, int y) {
  uint8_t& cls = pairClass_[Pair(x, y)];
  bool xSaturated = true;
  if (Reaches(x, y, xSaturated)) {
    cls = PAIR_CYCLIC;
    return;
  }
  // One saturated side settles it, since no later bond can leave that side; the second search is
  // then spared.
  if (final || xSaturated) {
    cls = PAIR_ACYCLIC;
    return;
  }
  bool ySaturated = true;
  Reaches(y, x, ySaturated);
  cls = ySaturated ? PAIR_ACYCLIC : PAIR_OPEN;
}

// Groups come in fours: 1-4 for bonds of either kind, 5-8 acyclic, 9-12 cyclic. The first of each
// four takes the sum of multiplicities, the others count bonds of multiplicity 1, 2 and 3, so a
// double bond belongs to groups 3, 7 and 11.
bool BondRestr::SetCountsBond(int s, int x, int y) const {
  const int q = fill_->multiplicity(KPOS, x, y);
  if (InGroup(s, 1) || InGroup(s, 5) || InGroup(s, 9)) return true;
  if (q < 1 || q > 3) return false;
  return InGroup(s, 1 + q) || InGroup(s, 5 + q) || InGroup(s, 9 + q);
}

// Upper bound on the bonds of multiplicity k that free valences still allow between atoms matching
// X and atoms matching Y. Each atom gives as many ends as fit, so 3 free with k = 2 gives one.
// Ends are summed apart for atoms matching only X, only Y, or both.
int64_t BondRestr::Potential(int s, int k) {
  int nx = 0, ny = 0;
  for (int a = 1; a <= n_; ++a) {
    if (MatchesX(s, a)) listX_[static_cast<std::size_t>(nx++)] = static_cast<int16_t>(a);
    if (MatchesY(s, a)) listY_[static_cast<std::size_t>(ny++)] = static_cast<int16_t>(a);
  }
  // Both lists are ascending: a merge separates the atoms on both lists.
  int64_t sx = 0, sy = 0, sb = 0;
  int i = 0, j = 0;
  while (i < nx || j < ny) {
    // A finished list yields n_ + 1, larger than any atom number, so the merge drains the other
    // list.
    const int x = i < nx ? listX_[static_cast<std::size_t>(i)] : n_ + 1;
    const int y = j < ny ? listY_[static_cast<std::size_t>(j)] : n_ + 1;
    if (x == y) {
      sb += FreeValence(x) / k;
      ++i;
      ++j;
    } else if (x < y) {
      sx += FreeValence(x) / k;
      ++i;
    } else {
      sy += FreeValence(y) / k;
      ++j;
    }
  }
  // Pair X ends with Y ends, fill the surplus from the atoms matching both, then pair what is left
  // of those among themselves. With sx = 3, sy = 1 and sb = 4: lo = 1, d = 2, and (4 - 2) / 2 = 1,
  // giving 4 bonds.
  const int64_t lo = std::min(sx, sy);
  const int64_t d = std::min(std::llabs(sx - sy), static_cast<long long>(sb));
  return lo + d + (sb - d) / 2;
}

// With `final` the structure is judged as complete and a, b and m are not read. Otherwise the bond
// a-b of multiplicity m is added on top of the running counts, and a minimum fails only if even
// the potential cannot reach it.
bool BondRestr::Feasible(bool final, int a, int b, int m) {
  // Sets are numbered from 1, so the counter arrays need one block more than there are sets.
  const std::size_t s1 = static_cast<std::size_t>(sets_) + 1;
  if (cyclicKind_) {
    // The class of a pair is shared by all sets within one call, but must be forgotten between
    // calls because it depends on the rest of the structure.
    std::fill(pairClass_.begin(), pairClass_.end(), uint8_t{PAIR_UNKNOWN});
    std::fill(recount_.begin(), recount_.begin() + static_cast<std::ptrdiff_t>(s1 * 8), int64_t{0});
    std::fill(hopeful_.begin(), hopeful_.begin() + static_cast<std::ptrdiff_t>(s1 * 8), int64_t{0});
  }
  if (final) std::fill(anyCount_.begin(), anyCount_.end(), int64_t{0});
  const VEK_2D<int16_t>& nb = fill_->Neighbours();
  for (int i = 1; i <= n_; ++i)
    for (int k = 1; k <= nb.X2Used(KPOS, i); ++k) {
      const int j = nb(KPOS, i, k);
      // Each bond stands in the rows of both atoms; it is counted once, from the lower-numbered
      // one.
      if (j < i) continue;
      const int q = fill_->multiplicity(KPOS, i, j);
      for (int s = 1; s <= sets_; ++s) {
        if (!SetMatchesBond(s, i, j)) continue;
        if (final) {
          // The complete structure is counted afresh: a structure handed in
          // whole (filter mode) has no running counters.
          int64_t* c = &anyCount_[static_cast<std::size_t>(s) * 4];
          // Slot 0 sums multiplicities and slots 1-3 count bonds: a double bond adds 2 to slot 0
          // and 1 to slot 2.
          c[0] += q;
          if (q >= 1 && q <= 3) c[q] += 1;
        }
        if (!cyclicKind_ || !SetCountsBond(s, i, j)) continue;
        uint8_t& cls = pairClass_[Pair(i, j)];
        if (cls == PAIR_UNKNOWN) ClassifyPair(final, i, j);
        int64_t* certain = &recount_[static_cast<std::size_t>(s) * 8];
        int64_t* hope = &hopeful_[static_cast<std::size_t>(s) * 8];
        // Slots 0-3 belong to groups 5-8 and slots 4-7 to groups 9-12. A cyclic double bond adds 2
        // to slot 4 for group 9 and 1 to slot 6 for group 11.
        const auto add = [&](int64_t* counters, int first) {
          // first: 5 for the acyclic groups, 9 for the cyclic ones.
          const int base = first == 5 ? 0 : 4;
          if (InGroup(s, first)) counters[base] += q;
          if (q >= 1 && q <= 3 && InGroup(s, first + q)) counters[base + q] += 1;
        };
        // An open pair gets kind 0 and so skips the certain counts and their maxima, yet it passes
        // both tests below and counts as a hope for either kind.
        const int kind = cls == PAIR_ACYCLIC ? 5 : cls == PAIR_CYCLIC ? 9 : 0;
        if (kind != 0) {
          add(certain, kind);
          const int base = kind == 5 ? 0 : 4;
          if (InGroup(s, kind) && certain[base] > group_max[kind - 1](KPOS, s)) return false;
          if (q >= 1 && q <= 3 && InGroup(s, kind + q) && certain[base + q] > group_max[kind + q - 1](KPOS, s))
            return false;
        }
        if (cls != PAIR_CYCLIC) add(hope, 5);
        if (cls != PAIR_ACYCLIC) add(hope, 9);
      }
    }

  if (final) {
    for (int s = 1; s <= sets_; ++s) {
      const int64_t* any = &anyCount_[static_cast<std::size_t>(s) * 4];
      const int64_t* certain = &recount_[static_cast<std::size_t>(s) * 8];
      for (int g = 1; g <= kGroups; ++g) {
        if (!InGroup(s, g)) continue;
        const int64_t have = g <= 4 ? any[g - 1] : certain[g - 5];
        if (have < group_min[g - 1](KPOS, s)) return false;
        // Only groups 1-4 are checked here; the maxima of the ring-dependent groups were tested
        // while their counts grew in the loop above.
        if (g <= 4 && have > group_max[g - 1](KPOS, s)) return false;
      }
    }
    return true;
  }

  for (int s = 1; s <= sets_; ++s) {
    const bool matches = SetMatchesBond(s, a, b);
    const int64_t* run = &running_[static_cast<std::size_t>(s) * 4];
    const int64_t* hope = &hopeful_[static_cast<std::size_t>(s) * 8];
    for (int g = 1; g <= kGroups; ++g) {
      if (!InGroup(s, g)) continue;
      const int kind = (g - 1) % 4;  // 0 sum, else the multiplicity
      // A sum grows by one for each free valence used at both ends, so it takes k = 1; group 7 has
      // kind 2 and asks how many double bonds still fit.
      const int64_t potential = Potential(s, kind == 0 ? 1 : kind);
      int64_t have = 0;
      if (g <= 4) {
        have = run[kind];
        if (matches) have += kind == 0 ? m : (m == kind ? 1 : 0);
      } else {
        have = hope[g - 5];
      }
      if (have + potential < group_min[g - 1](KPOS, s)) return false;
    }
  }
  return true;
}
