/*
 * Enumerates the simple cycles through one start atom by depth-first search, one size at a time.
 * Start measures distances from that atom in a breadth-first pass; Next uses them to abandon paths
 * that cannot return in time, and leaves path, neighbour indices and marks in place so that the
 * following call continues behind the cycle just returned. The molecule must therefore stay
 * unchanged from Start to the last Next.
 */
#include "kernel/access/ring_cycle_search_mol.h"

#include "kernel/foundation/messages.h"

namespace kernel::access_detail {

void AssignBits(BITVEK& dst, const BITVEK& src) {
  // Without this exit the Clear below would empty the source as well.
  if (&dst == &src) return;
  if (dst.Dim() != src.Dim() || !dst.ok) {
    dst = src;
    return;
  }
  dst.Clear();
  const int32_t words = src.NWords();
  for (int32_t k = 0; k < words; ++k) {
    uint32_t w = src.Word(k);
    while (w != 0) {
      const int bit = __builtin_ctz(w);
      dst.Set(KPOS, k * BITVEK::bits_per_word + bit + 1);
      // Drops the lowest set bit: 10100 in word 0 yields the numbers 3 and 5, since bit sets count
      // from 1.
      w &= w - 1;
    }
  }
}

}  // namespace kernel::access_detail

void RING_CYCLE_SEARCH_MOL::Start(const BITVEK& ring_set, const BITVEK& cycle_set, int s, int m, const BITVEK* mask,
                                  bool higher_only) {
  using kernel::access_detail::AssignBits;
  VEK_2D<int16_t>& nb = NB(KPOS);
  const int n = MolDim(KPOS);

  AssignBits(ring_sizes, ring_set);
  AssignBits(cycle_sizes, cycle_set);
  start_atom = s;
  max_size = m;
  only_higher = higher_only;
  first_call = true;
  ring_size = 0;
  depth = 0;

  if (mask != nullptr) {
    AssignBits(atom_mask, *mask);
  } else {
    atom_mask.ReAlloc(KPOS, n);
    atom_mask.Clear();
    atom_mask.Invert();
  }

  // No atom of a cycle of at most m atoms lies more than m / 2 bonds from the start: for m = 7 the
  // pass ends at distance 3.
  const int h = m / 2;
  levels.REALLOC(KPOS, n, n);
  levels.X1Used() = n;
  dist.ReAlloc(KPOS, n);
  dist.x1_used = n;
  for (int i = 1; i <= n; ++i) {
    dist(KPOS, i) = -1;
    levels.X2Used(KPOS, i) = 0;
  }
  levels(KPOS, 1, 1) = static_cast<int16_t>(s);
  levels.X2Used(KPOS, 1) = 1;
  dist(KPOS, s) = 0;
  on_path.ReAlloc(KPOS, n);
  on_path.Clear();
  on_path.Set(KPOS, s);

  // Atoms of degree below 2, masked atoms and atoms beyond half the largest
  // size can lie on no wanted cycle: they keep distance -1 and are never tried.
  for (int k = 1; k < n && k <= h && levels.X2Used(KPOS, k) > 0; ++k) {
    const int row_len = levels.X2Used(KPOS, k);
    for (int r = 1; r <= row_len; ++r) {
      const int v = levels(KPOS, k, r);
      const int deg = nb.X2Used(KPOS, v);
      for (int x = 1; x <= deg; ++x) {
        const int w = nb(KPOS, v, x);
        if (on_path(KPOS, w)) continue;
        if (only_higher && w < s) continue;
        if (!atom_mask(KPOS, w)) continue;
        if (nb.X2Used(KPOS, w) < 2) continue;
        int32_t& next_len = levels.X2Used(KPOS, k + 1);
        levels(KPOS, k + 1, ++next_len) = static_cast<int16_t>(w);
        dist(KPOS, w) = static_cast<int16_t>(k);
        on_path.Set(KPOS, w);
      }
    }
  }

  chord.ReAlloc(KPOS, n);
  chord.Clear();
}

int RING_CYCLE_SEARCH_MOL::Next() {
  VEK_2D<int16_t>& nb = NB(KPOS);
  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  const int n = MolDim(KPOS);
  const int s = start_atom;
  int L = ring_size;
  int d = depth;
  bool resume = !first_call;
  if (first_call) {
    first_call = false;
    L = 3;
  }

  for (;; ++L) {
    if (!resume) {
      while (L <= max_size && !ring_sizes(KPOS, L) && !cycle_sizes(KPOS, L)) ++L;
      if (L > max_size) {
        ring_size = L;
        depth = 0;
        return 0;
      }
      path.ReAlloc(KPOS, n);
      path.x1_used = n;
      nb_index.ReAlloc(KPOS, n);
      nb_index.x1_used = n;
      on_path.Clear();
      path.Clear();
      path(KPOS, 1) = static_cast<int16_t>(s);
      on_path.Set(KPOS, s);
      chord.Reset(KPOS, 1);
      nb_index(KPOS, 1) = 0;
      d = 1;
    }
    resume = false;
    const bool all_cycles = cycle_sizes(KPOS, L);

    while (d != 0) {
      const int at = path(KPOS, d);
      const int tried = ++nb_index(KPOS, d);
      if (tried > nb.X2Used(KPOS, at) || d > L) {
        on_path.Reset(KPOS, at);
        --d;
        continue;
      }
      const int w = nb(KPOS, at, tried);
      if (only_higher && w < s) continue;
      if (on_path(KPOS, w) && !(d == L && w == s)) continue;
      const int dw = dist(KPOS, w);
      // Placed at position d + 1, w still needs L - d bonds to get back: with L = 6 and d = 3 it
      // may be at most 3 away.
      if (dw == -1 || dw > L - d) continue;

      if (w == s && d == L) {
        // Each cycle is met in both directions; report the one whose second
        // atom is higher numbered than its last.
        if (path(KPOS, 2) > path(KPOS, L)) {
          chordless = !chord(KPOS, L);
          ring_size = L;
          depth = d;
          return L;
        }
        continue;
      }
      if (w == s || d >= L) continue;

      const int p = d + 1;
      bool has_chord = chord(KPOS, d);
      if (!has_chord) {
        // For L = 4, position 4 is compared with position 2 here and position 3 with the start
        // atom below, which covers both diagonals.
        for (int q = 2; q <= p - 2; ++q) {
          if (adj(KPOS, w, path(KPOS, q)) > 0) {
            has_chord = true;
            break;
          }
        }
        // Position p-1 is the predecessor, and the bond from position L back
        // to the start closes the cycle: neither is a chord.
        if (!has_chord && p >= 3 && p <= L - 1 && adj(KPOS, w, s) > 0) has_chord = true;
      }
      if (has_chord) {
        // A chord stays in every extension of the path, so no ring can come of it.
        if (!all_cycles) continue;
        chord.Set(KPOS, p);
      } else {
        chord.Reset(KPOS, p);
      }

      const int old = path(KPOS, p);
      if (old != 0) on_path.Reset(KPOS, old);
      path(KPOS, p) = static_cast<int16_t>(w);
      on_path.Set(KPOS, w);
      d = p;
      // Forgets the atom left here by an abandoned branch. If b stood at position 3 and is now
      // placed at position 2, a leftover b at 3 would make the next placement there clear b's
      // mark, and b could enter the path twice.
      if (d < n) path(KPOS, d + 1) = 0;
      nb_index(KPOS, d) = 0;
    }
  }
}

// Hands out the search's own path, cut to the cycle's length. The caller must not alter it,
// because Next backtracks through it and overwrites it.
VEK_1D<int16_t>& RING_CYCLE_SEARCH_MOL::Cycle() {
  path.x1_used = ring_size;
  return path;
}
