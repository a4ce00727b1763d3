// Spanning tree, ring closures, the two ring finders, ring membership and the
// atom and ring weights.
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

// Finds the rings of a connected graph and weighs atoms and rings for the later grouping. A
// breadth-first tree from atom 0 marks its bonds usable and lists the remaining bonds as closures.
// A finder then takes the closures in order, searches for rings through usable bonds only, and
// makes the closure usable afterwards, so later searches can pass through it. The rings go into a
// linked list, from which membership counts and then weights are computed; these steps must run in
// that order.
LayoutRun::LayoutRun(LayoutArena& arena, const uint32_t* index, const uint32_t* hydrogens, uint32_t n,
                     const double* sin_table)
    : arena_(arena), idx_(index), h_(hydrogens), n_(n), words_(bitset_words(n)), sin_(sin_table) {
  // The neighbour lists hold a bond once from either end, so half their total length is the bond
  // count. For 10 atoms and 11 bonds c_ is 11 + 1 - 10 = 2.
  const uint32_t bonds = (idx_[n_] - idx_[0]) / 2;
  c_ = bonds + 1 - n_;
  fast_ = c_ > 14;
}

// Gives null for an empty set and throws when the arena is exhausted, so callers need no check.
// Without zeroed the caller must fill the words itself.
uint32_t* LayoutRun::Set(int pool, uint64_t m, bool zeroed) {
  if (m == 0) return nullptr;
  uint32_t* s = zeroed ? bitset_alloc_zeroed(arena_, pool, m) : bitset_alloc(arena_, pool, m);
  if (s == nullptr) throw ArenaExhausted{};
  return s;
}

uint32_t LayoutRun::Popcount(const uint32_t* set, uint32_t words) {
  uint32_t count = 0;
  for (uint32_t w = 0; w < words; ++w) count += static_cast<uint32_t>(__builtin_popcount(set[w]));
  return count;
}

bool LayoutRun::Intersects(const uint32_t* a, const uint32_t* b, uint32_t words) {
  uint32_t common = 0;
  bitset_first_common(a, b, words, &common);
  return common != 0;
}

uint8_t LayoutRun::ShareType(const uint32_t* a, const uint32_t* b) const {
  uint32_t common = 0;
  uint32_t w = bitset_first_common(a, b, words_, &common);
  if (common == 0) return 0;
  // Clears the lowest common bit; whatever remains is a second shared atom in the same word.
  common &= common - 1;
  if (common != 0) return 2;
  for (; w < words_; ++w) {
    if ((a[w] & b[w]) != 0) return 2;
  }
  return 1;
}

// usable_ is an n_ by n_ bit matrix. Both directions are set because searches ask from whichever
// atom they stand on; the product is widened to 64 bits before it can overflow.
void LayoutRun::MakeUsable(uint32_t a, uint32_t b) {
  bit_set(usable_, static_cast<uint64_t>(a) * n_ + b);
  bit_set(usable_, static_cast<uint64_t>(b) * n_ + a);
}

int LayoutRun::layout_find_ring_closures() {
  const uint64_t square = static_cast<uint64_t>(n_) * n_;
  usable_ = Set(kRunPool, square, true);
  closure_pairs_ = Alloc<uint32_t>(kRunPool, 2ull * c_);
  closure_count_ = 0;
  ScratchScope scratch(arena_);
  auto* visited = Alloc<uint8_t>(kScratchPool, n_);
  std::memset(visited, 0, n_);
  uint32_t* seen = Set(kScratchPool, square, true);
  auto* queue = Alloc<uint32_t>(kScratchPool, n_);
  uint32_t len = 0;
  visited[0] = 1;
  for (uint32_t k = 0; k < Degree(0); ++k) {
    const uint32_t w = Nbr(0)[k];
    queue[len++] = w;
    visited[w] = 1;
    MakeUsable(0, w);
  }
  for (uint32_t head = 0; head < len; ++head) {
    const uint32_t u = queue[head];
    for (uint32_t k = 0; k < Degree(u); ++k) {
      const uint32_t w = Nbr(u)[k];
      // A tree bond is already usable when met again from the child, so it is not taken for a
      // closure. seen does the same for closures, which would otherwise be listed once from either
      // end.
      const uint64_t uw = static_cast<uint64_t>(u) * n_ + w;
      if (!visited[w]) {
        queue[len++] = w;
        visited[w] = 1;
        MakeUsable(u, w);
      } else if (!bit_test(usable_, uw) && !bit_test(seen, uw)) {
        // Only the component of atom 0 is searched: its closures number c.
        if (closure_count_ < c_) {
          closure_pairs_[2 * closure_count_] = u;
          closure_pairs_[2 * closure_count_ + 1] = w;
          ++closure_count_;
        }
        bit_set(seen, uw);
        bit_set(seen, static_cast<uint64_t>(w) * n_ + u);
      }
    }
  }
  return 1;
}

// Copies the atoms and the set into the run pool, since the callers reuse their buffers. New rings
// go to the front of the list, which the older_limit_ test in ExtendRingPath relies on. The weight
// stays 0 until layout_rank_atoms.
Ring* LayoutRun::PushRing(const uint32_t* atoms, uint32_t size, const uint32_t* set) {
  auto* r = Alloc<Ring>(kRunPool, 1);
  r->size = size;
  r->weight = 0;
  r->atoms = Alloc<uint32_t>(kRunPool, size);
  std::memcpy(r->atoms, atoms, size * sizeof(uint32_t));
  r->cx = r->cy = 0.0;
  r->set = Set(kRunPool, n_, false);
  std::memcpy(r->set, set, words_ * sizeof(uint32_t));
  r->next = ring_list_;
  ring_list_ = r;
  return r;
}

// Depth-first step: adds x to the path, tries to close the ring at closure_v_, otherwise goes
// deeper, and takes x off again before returning, so path and set are unchanged for the caller.
void LayoutRun::ExtendRingPath(uint32_t x) {
  bit_set(path_set_, x);
  path_[path_len_++] = x;
  for (uint32_t k = 0; k < Degree(x); ++k) {
    const uint32_t y = Nbr(x)[k];
    if (y == closure_v_ && Usable(x, y)) {
      bool keep = true;
      // Drops a ring that contains a whole ring found for an earlier closure. Rings of the current
      // closure lie before older_limit_ in the list and are not compared.
      for (Ring* r = older_limit_; r != nullptr && keep; r = r->next) {
        if (r->size > path_len_) continue;
        bool inside = true;
        for (uint32_t w = 0; w < words_ && inside; ++w) inside = (r->set[w] & ~path_set_[w]) == 0;
        if (inside) keep = false;
      }
      // Later closures are not usable yet, but if both ends of one lie on the path, that bond is a
      // chord cutting the ring into smaller ones.
      for (uint32_t j = closure_index_ + 1; j < closure_count_ && keep; ++j) {
        if (bit_test(path_set_, closure_pairs_[2 * j]) && bit_test(path_set_, closure_pairs_[2 * j + 1])) keep = false;
      }
      if (keep) {
        PushRing(path_, path_len_, path_set_);
        ++ring_count_;
      }
      // Going on from x would only give rings in which the bond from x to the closing atom is a
      // chord.
      break;
    }
    if (!bit_test(path_set_, y) && Usable(x, y)) ExtendRingPath(y);
  }
  bit_clear(path_set_, x);
  --path_len_;
}

int LayoutRun::layout_find_rings_few() {
  ring_count_ = 0;
  ScratchScope scratch(arena_);
  path_ = Alloc<uint32_t>(kScratchPool, n_);
  path_set_ = Set(kScratchPool, n_, true);
  for (uint32_t i = 0; i < closure_count_; ++i) {
    const uint32_t u = closure_pairs_[2 * i];
    const uint32_t v = closure_pairs_[2 * i + 1];
    // Must be taken before the search pushes rings of its own.
    older_limit_ = ring_list_;
    closure_index_ = i;
    closure_v_ = v;
    path_[0] = v;
    path_[1] = u;
    path_len_ = 2;
    bit_set(path_set_, u);
    bit_set(path_set_, v);
    for (uint32_t k = 0; k < Degree(u); ++k) {
      const uint32_t x = Nbr(u)[k];
      if (Usable(u, x)) ExtendRingPath(x);
    }
    // Done after the search: while the closing bond is unusable, a path cannot step straight back
    // from u to v. Later closures may then run through it.
    MakeUsable(u, v);
    std::memset(path_set_, 0, words_ * sizeof(uint32_t));
  }
  path_ = nullptr;
  path_set_ = nullptr;
  return 1;
}

int LayoutRun::layout_find_rings_many() {
  ring_count_ = closure_count_;
  ScratchScope scratch(arena_);
  auto* queue = Alloc<uint32_t>(kScratchPool, n_);
  auto* parent = Alloc<uint32_t>(kScratchPool, n_);
  auto* seen = Alloc<uint8_t>(kScratchPool, n_);
  auto* ring_atoms = Alloc<uint32_t>(kScratchPool, n_);
  uint32_t* ring_set = Set(kScratchPool, n_, false);
  for (uint32_t i = 0; i < closure_count_; ++i) {
    const uint32_t p = closure_pairs_[2 * i];
    const uint32_t b = closure_pairs_[2 * i + 1];
    bool p_on = false;
    bool b_on = false;
    for (Ring* r = ring_list_; r != nullptr && !(p_on && b_on); r = r->next) {
      p_on = p_on || bit_test(r->set, p);
      b_on = b_on || bit_test(r->set, b);
    }
    // A closure whose ends both lie on known rings, even on two different ones, gets no ring of
    // its own. This keeps the work small for graphs with many cycles.
    if (p_on && b_on) {
      --ring_count_;
    } else {
      std::memset(seen, 0, n_);
      seen[p] = 1;
      parent[p] = b;
      uint32_t len = 0;
      queue[len++] = p;
      bool built = false;
      // Breadth-first from p, so the first arrival at b closes a shortest ring through usable
      // bonds. The bond from p to b itself is still unusable.
      for (uint32_t head = 0; head < len && !built; ++head) {
        const uint32_t e = queue[head];
        for (uint32_t k = 0; k < Degree(e); ++k) {
          const uint32_t w = Nbr(e)[k];
          if (!Usable(e, w) || seen[w]) continue;
          if (w == b) {
            uint32_t size = 0;
            std::memset(ring_set, 0, words_ * sizeof(uint32_t));
            ring_atoms[size++] = b;
            bit_set(ring_set, b);
            // Walks the parents back to p, leaving the atoms in ring order: b, e and so on to p,
            // which is bonded to b.
            for (uint32_t a = e;; a = parent[a]) {
              ring_atoms[size++] = a;
              bit_set(ring_set, a);
              if (a == p) break;
            }
            PushRing(ring_atoms, size, ring_set);
            built = true;
            break;
          }
          seen[w] = 1;
          parent[w] = e;
          queue[len++] = w;
        }
      }
    }
    MakeUsable(p, b);
  }
  return 1;
}

int LayoutRun::layout_count_ring_membership() {
  uint32_t count = 0;
  for (Ring* r = ring_list_; r != nullptr; r = r->next) ++count;
  // The fast finder counts down per skipped closure; the list is what is real.
  ring_count_ = count;
  ring_array_ = Alloc<Ring*>(kRunPool, count);
  member_ = Alloc<uint32_t>(kRunPool, n_);
  std::memset(member_, 0, n_ * sizeof(uint32_t));
  uint32_t i = 0;
  for (Ring* r = ring_list_; r != nullptr; r = r->next) {
    // The array keeps the list's order, newest ring first, until GroupRings replaces it.
    ring_array_[i++] = r;
    for (uint32_t k = 0; k < r->size; ++k) ++member_[r->atoms[k]];
  }
  return 1;
}

int LayoutRun::layout_rank_atoms() {
  A_ = Alloc<uint32_t>(kRunPool, 3ull * n_);
  R_ = A_ + n_;
  S_ = R_ + n_;
  for (uint32_t i = 0; i < n_; ++i) {
    A_[i] = Degree(i) + h_[i];
    R_[i] = 1;
    uint32_t s = 0;
    if (member_[i] != 0) {
      for (uint32_t k = 0; k < Degree(i); ++k) s += member_[Nbr(i)[k]] != 0 ? 1 : 0;
    }
    S_[i] = s;
  }
  ScratchScope scratch(arena_);
  auto* next_a = Alloc<uint32_t>(kScratchPool, n_);
  auto* next_s = Alloc<uint32_t>(kScratchPool, n_);
  // Each pass mixes in values from one bond further away. In a lone six-ring S_ starts at 2 and
  // grows fivefold per pass, 3 * 2 + 2 + 2 = 10, reaching 781250 after eight; the ring then weighs
  // 4687500.
  for (int pass = 0; pass < 8; ++pass) {
    for (uint32_t i = 0; i < n_; ++i) {
      uint32_t a = 3 * A_[i] + h_[i] * R_[i];
      for (uint32_t k = 0; k < Degree(i); ++k) a += A_[Nbr(i)[k]];
      next_a[i] = a;
      // R_ can change in place because no other atom reads it, and next_a has already used the old
      // value. A_ is read by neighbours and has to wait for the copy.
      R_[i] = 3 * R_[i] + A_[i];
    }
    for (uint32_t i = 0; i < n_; ++i) {
      if (member_[i] == 0) continue;
      uint32_t s = 3 * S_[i];
      for (uint32_t k = 0; k < Degree(i); ++k) {
        const uint32_t w = Nbr(i)[k];
        if (member_[w] != 0) s += S_[w];
      }
      next_s[i] = s;
    }
    std::memcpy(A_, next_a, n_ * sizeof(uint32_t));
    for (uint32_t i = 0; i < n_; ++i) {
      // next_s is never filled for atoms outside rings, so copying it whole would bring in
      // garbage.
      if (member_[i] != 0) S_[i] = next_s[i];
    }
  }
  for (Ring* r = ring_list_; r != nullptr; r = r->next) {
    uint32_t w = 0;
    for (uint32_t k = 0; k < r->size; ++k) w += S_[r->atoms[k]];
    r->weight = w;
  }
  return 1;
}

}  // namespace layout
