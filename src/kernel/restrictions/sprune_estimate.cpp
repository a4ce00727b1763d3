// The partial test of the signal-count restriction: can the atoms of an
// entry still end up in at most the entry's maximum number of orbits?
#include <algorithm>

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/restrictions/sprune.h"

int SPRUNE::PartialInterval() const { return n_ <= 10 ? 3 : n_ <= 15 ? 4 : 6; }

bool SPRUNE::PartialDue() const {
  if (n_ < 9) return false;
  const int c = fill_->bondCount;
  return c % PartialInterval() == 0 &&
         PartialFactor() * static_cast<float>(fill_->stackCapacity) > static_cast<float>(fill_->multiplicitySum);
}

bool SPRUNE::TestPartial(int /*i*/, int /*j*/, int /*m*/) { return !PartialDue() || Estimate(); }

bool SPRUNE::Estimate() {
  const int c = fill_->bondCount;
  for (int kind = 1; kind <= 2; ++kind)
    for (int i = 1; i <= (kind == 1 ? NameEntries() : TypeEntries()); ++i) {
      if (c % EntryInterval(kind, i) != 0) continue;
      const int a = EntryAtoms(kind, i);
      const int m = Max(kind, i);
      if (m == a) continue;
      int saturated = 0;
      bool all = true;
      for (int x = 1; x <= n_; ++x) {
        if (!Belongs(kind, i, x)) continue;
        if (Saturated(x))
          ++saturated;
        else
          all = false;
      }
      if (m >= 0.8 * a && !all) continue;
      if (kind == 1 && saturated <= m) continue;
      if (!CoverFeasible(kind, i)) return false;
    }
  return true;
}

bool SPRUNE::CoverFeasible(int kind, int entry) {
  ++estimates;
  int a = 0;
  for (int x = 1; x <= n_; ++x)
    if (Belongs(kind, entry, x)) entryAtoms_[static_cast<std::size_t>(a++)] = static_cast<int16_t>(x);
  const int m = Max(kind, entry);
  // Integer quotients, as the test has always used them: every atom belongs
  // to the entry and fewer than two per permitted orbit.
  if (m > 0 && a / m < 1.3 && a / n_ > 0.6) return true;
  const std::size_t n1 = static_cast<std::size_t>(n_) + 1;
  std::fill(adjacent_.begin(), adjacent_.end(), uint8_t{0});
  for (int p = 0; p < a; ++p)
    for (int q = p + 1; q < a; ++q) {
      const int x = entryAtoms_[static_cast<std::size_t>(p)], y = entryAtoms_[static_cast<std::size_t>(q)];
      if (MayMap(x, y)) adjacent_[static_cast<std::size_t>(x) * n1 + y] = adjacent_[static_cast<std::size_t>(y) * n1 + x] = 1;
    }
  std::fill(covered_.begin(), covered_.end(), uint8_t{0});
  coverSize_ = a;
  top_ = 0;
  cliqueBase_ = cliqueLen_ = 0;
  return Cover(0, m);
}

int16_t* SPRUNE::Reserve(std::size_t count) {
  // Sized in Init for the usual depth of the search; only an unusually deep
  // one grows the stack (and allocates).
  if (top_ + count > arena_.size()) arena_.resize((top_ + count) * 2);
  int16_t* at = arena_.data() + top_;
  top_ += count;
  return at;
}

// Maximal cliques among the atoms P (no atom of X may extend them), each
// tried as the group of the current seed: Bron-Kerbosch without pivot, its
// sets kept on one stack.
bool SPRUNE::Cliques(std::size_t pOff, int pLen, std::size_t xOff, int xLen, int depth, int limit) {
  const std::size_t n1 = static_cast<std::size_t>(n_) + 1;
  if (pLen == 0) {
    if (xLen != 0) return false;
    // The group of this level is clique_[from, to); deeper levels append.
    const int from = cliqueBase_, to = cliqueLen_;
    for (int k = from; k < to; ++k) covered_[static_cast<std::size_t>(clique_[static_cast<std::size_t>(k)])] = 1;
    const bool done = Cover(depth + 1, limit);
    for (int k = from; k < to; ++k) covered_[static_cast<std::size_t>(clique_[static_cast<std::size_t>(k)])] = 0;
    return done;
  }
  const std::size_t frame = top_;
  const std::size_t xs = top_;
  Reserve(static_cast<std::size_t>(xLen + pLen));
  for (int k = 0; k < xLen; ++k) arena_[xs + static_cast<std::size_t>(k)] = arena_[xOff + static_cast<std::size_t>(k)];
  int xl = xLen;
  for (int idx = 0; idx < pLen; ++idx) {
    const int v = arena_[pOff + static_cast<std::size_t>(idx)];
    const std::size_t p2 = top_;
    int p2Len = 0;
    for (int k = idx + 1; k < pLen; ++k) {
      const int w = arena_[pOff + static_cast<std::size_t>(k)];
      if (adjacent_[static_cast<std::size_t>(v) * n1 + static_cast<std::size_t>(w)]) {
        *Reserve(1) = static_cast<int16_t>(w);
        ++p2Len;
      }
    }
    const std::size_t x2 = top_;
    int x2Len = 0;
    for (int k = 0; k < xl; ++k) {
      const int w = arena_[xs + static_cast<std::size_t>(k)];
      if (adjacent_[static_cast<std::size_t>(v) * n1 + static_cast<std::size_t>(w)]) {
        *Reserve(1) = static_cast<int16_t>(w);
        ++x2Len;
      }
    }
    clique_[static_cast<std::size_t>(cliqueLen_++)] = static_cast<int16_t>(v);
    const bool done = Cliques(p2, p2Len, x2, x2Len, depth, limit);
    --cliqueLen_;
    top_ = p2;
    if (done) {
      top_ = frame;
      return true;
    }
    arena_[xs + static_cast<std::size_t>(xl++)] = static_cast<int16_t>(v);
  }
  top_ = frame;
  return false;
}

// Covers the uncovered atoms of the entry, lowest first, by at most `limit`
// groups, each its seed and a maximal clique of uncovered atoms joined to it.
bool SPRUNE::Cover(int depth, int limit) {
  int seed = 0;
  for (int p = 0; p < coverSize_ && seed == 0; ++p) {
    const int x = entryAtoms_[static_cast<std::size_t>(p)];
    if (!covered_[static_cast<std::size_t>(x)]) seed = x;
  }
  if (seed == 0) return true;
  if (depth >= limit) return false;
  const std::size_t n1 = static_cast<std::size_t>(n_) + 1;
  const std::size_t base = top_;
  int count = 0;
  for (int p = 0; p < coverSize_; ++p) {
    const int x = entryAtoms_[static_cast<std::size_t>(p)];
    if (x != seed && !covered_[static_cast<std::size_t>(x)] && adjacent_[static_cast<std::size_t>(seed) * n1 + static_cast<std::size_t>(x)]) {
      *Reserve(1) = static_cast<int16_t>(x);
      ++count;
    }
  }
  covered_[static_cast<std::size_t>(seed)] = 1;
  const int savedBase = cliqueBase_;
  cliqueBase_ = cliqueLen_;
  const bool done = Cliques(base, count, top_, 0, depth, limit);
  cliqueLen_ = cliqueBase_;
  cliqueBase_ = savedBase;
  covered_[static_cast<std::size_t>(seed)] = 0;
  top_ = base;
  return done;
}

int SPRUNE::Spheres(int a, std::vector<std::vector<int16_t>>& levels) {
  for (auto& l : levels) l.clear();
  std::fill(marked_.begin(), marked_.end(), uint8_t{0});
  levels[1].push_back(static_cast<int16_t>(a));
  marked_[static_cast<std::size_t>(a)] = 1;
  int count = 1;
  const VEK_2D<int16_t>& nb = fill_->Neighbours();
  // A level is added only when every atom of the level before is saturated:
  // only finished parts of the neighbourhood are compared.
  while (count < 4) {
    bool finished = true;
    for (const int16_t u : levels[static_cast<std::size_t>(count)]) finished = finished && Saturated(u);
    if (!finished) break;
    std::vector<int16_t>& next = levels[static_cast<std::size_t>(count) + 1];
    for (const int16_t u : levels[static_cast<std::size_t>(count)])
      for (int k = 1; k <= nb.X2Used(KPOS, u); ++k) {
        const int v = nb(KPOS, u, k);
        if (marked_[static_cast<std::size_t>(v)]) continue;
        marked_[static_cast<std::size_t>(v)] = 1;
        next.push_back(static_cast<int16_t>(v));
      }
    ++count;
  }
  return count;
}

bool SPRUNE::MayMap(int x, int y) {
  if (!atoms_->IsEqual(x, y) || !MayBeEquivalent(x, y)) return false;
  const int lx = Spheres(x, spheresX_);
  const int ly = Spheres(y, spheresY_);
  const int levels = std::min(lx, ly);
  for (int l = 1; l <= levels; ++l)
    if (spheresX_[static_cast<std::size_t>(l)].size() != spheresY_[static_cast<std::size_t>(l)].size()) return false;
  // The atoms to map, in level order, and their candidates' positions.
  std::vector<int16_t>& order = order_;
  std::vector<int16_t>& level = level_;
  std::vector<int>& position = position_;  // index into y's level of the current image
  std::vector<uint8_t>& usedY = used_;
  std::size_t count = 0;
  for (int l = 1; l <= levels; ++l)
    for (const int16_t u : spheresX_[static_cast<std::size_t>(l)]) {
      order[count] = u;
      level[count] = static_cast<int16_t>(l);
      position[count] = -1;
      ++count;
    }
  std::fill(usedY.begin(), usedY.end(), uint8_t{0});
  const auto consistent = [&](std::size_t k, int v) {
    const int u = order[k];
    if (!atoms_->IsEqual(u, v)) return false;
    for (std::size_t w = 0; w < k; ++w) {
      const int a = order[w];
      const int b = spheresY_[static_cast<std::size_t>(level[w])][static_cast<std::size_t>(position[w])];
      const int mx = fill_->multiplicity(KPOS, a, u);
      const int my = fill_->multiplicity(KPOS, b, v);
      if (mx == my) continue;
      if (mx != 0 && my != 0) return false;
      // One bond is missing: it can still be added when both of its atoms
      // have free valence.
      if (mx == 0 && (Saturated(a) || Saturated(u))) return false;
      if (my == 0 && (Saturated(b) || Saturated(v))) return false;
    }
    return MayBeEquivalent(u, v);
  };
  std::size_t k = 1;  // x is mapped to y
  position[0] = 0;
  // Find y in its own level 1.
  usedY[static_cast<std::size_t>(y)] = 1;
  while (k < count) {
    const std::vector<int16_t>& candidates = spheresY_[static_cast<std::size_t>(level[k])];
    int p = position[k] + 1;
    if (position[k] >= 0) usedY[static_cast<std::size_t>(candidates[static_cast<std::size_t>(position[k])])] = 0;
    for (; p < static_cast<int>(candidates.size()); ++p) {
      const int v = candidates[static_cast<std::size_t>(p)];
      if (!usedY[static_cast<std::size_t>(v)] && consistent(k, v)) break;
    }
    if (p < static_cast<int>(candidates.size())) {
      position[k] = p;
      usedY[static_cast<std::size_t>(candidates[static_cast<std::size_t>(p)])] = 1;
      ++k;
      if (k < count) position[k] = -1;
    } else {
      position[k] = -1;
      if (k == 1) return false;  // x itself would have to be remapped
      --k;
    }
  }
  return true;
}

bool SPRUNE::NeighboursReachable(int x, int y) {
  const VEK_2D<int16_t>& nb = fill_->Neighbours();
  const int dx = nb.X2Used(KPOS, x);
  const int dy = nb.X2Used(KPOS, y);
  // Marks of x's neighbour positions: at most n - 1 of them.
  std::vector<uint8_t>& done = positionMarks_;
  std::fill(done.begin(), done.begin() + dx + 1, uint8_t{0});
  for (int p = 1; p <= dx; ++p) {
    if (done[static_cast<std::size_t>(p)]) continue;
    const int d = nb(KPOS, x, p);
    const int t = fill_->multiplicity(KPOS, x, d);
    int cx = 0;
    for (int q = p; q <= dx; ++q) {
      const int h = nb(KPOS, x, q);
      if (done[static_cast<std::size_t>(q)] || fill_->multiplicity(KPOS, x, h) != t || !atoms_->IsEqual(d, h)) continue;
      done[static_cast<std::size_t>(q)] = 1;
      ++cx;
    }
    int cy = 0;
    for (int q = 1; q <= dy; ++q) {
      const int h = nb(KPOS, y, q);
      if (fill_->multiplicity(KPOS, y, h) == t && atoms_->IsEqual(d, h)) ++cy;
    }
    if (cy >= cx) continue;
    if (FreeValence(y) < (cx - cy) * t) return false;
    for (int z = 1; z <= n_ && cy < cx; ++z)
      if (FreeValence(z) >= t && fill_->multiplicity(KPOS, y, z) == 0 && atoms_->IsEqual(d, z)) ++cy;
    if (cy < cx) return false;
  }
  return true;
}
