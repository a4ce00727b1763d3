#include "kernel/molecule/cycle_search.h"

#include <algorithm>

void CYCLE_TEST::Init(int min, int max, const VEK_2D<int16_t>* neighbours, const VEK_1D<int16_t>* required_atoms) {
  min_size = static_cast<int16_t>(min);
  max_size = static_cast<int16_t>(max);
  nb = neighbours;
  required = required_atoms;
}

bool CYCLE_TEST::Symmetric(int n) const {
  for (int a = 1; a <= n; ++a) {
    const int degree = Degree(a);
    for (int e = 1; e <= degree; ++e) {
      const int b = (*nb)(KPOS, a, e);
      if (b < 1 || b > n) return false;
      const int back = Degree(b);
      int k = 1;
      while (k <= back && (*nb)(KPOS, b, k) != a) ++k;
      if (k > back) return false;
    }
  }
  return true;
}

bool CYCLE_TEST::MarkCommonBlocks(int n, int root) {
  for (VEK_1D<int32_t>* v : {&disc, &low, &parent, &block, &cursor, &dfs, &order, &block_size}) {
    v->ReAlloc(KPOS, n);
    v->Clear();
  }
  allowed.ReAlloc(KPOS, n);
  allowed.Clear();

  // Iterative depth-first search from the root over its component; bonds
  // back to the parent atom are not cycles (the search counts no 2-cycles).
  int time = 0;
  int top = 0;
  dfs(KPOS, ++top) = root;
  disc(KPOS, root) = low(KPOS, root) = ++time;
  order(KPOS, time) = root;
  while (top > 0) {
    const int v = dfs(KPOS, top);
    int& next = cursor(KPOS, v);
    if (next < Degree(v)) {
      const int w = (*nb)(KPOS, v, ++next);
      if (w == parent(KPOS, v)) continue;
      if (disc(KPOS, w) == 0) {
        parent(KPOS, w) = v;
        disc(KPOS, w) = low(KPOS, w) = ++time;
        order(KPOS, time) = w;
        dfs(KPOS, ++top) = w;
      } else {
        low(KPOS, v) = std::min(low(KPOS, v), disc(KPOS, w));
      }
      continue;
    }
    --top;
    const int p = parent(KPOS, v);
    if (p != 0) low(KPOS, p) = std::min(low(KPOS, p), low(KPOS, v));
  }

  // A child whose subtree reaches no higher than its parent opens a block
  // (named after the child; its top is the parent); everything else belongs
  // to its parent's block.
  for (int t = 2; t <= time; ++t) {
    const int v = order(KPOS, t);
    const int p = parent(KPOS, v);
    block(KPOS, v) = low(KPOS, v) >= disc(KPOS, p) ? v : block(KPOS, p);
    ++block_size(KPOS, block(KPOS, v));
  }

  const int count = required->x1_used;
  for (int i = 1; i <= count; ++i)
    if (disc(KPOS, (*required)(KPOS, i)) == 0) return false;

  // The root lies in the blocks its children open; a block of three or more
  // atoms has at least two besides its top.
  bool found = false;
  for (int t = 2; t <= time; ++t) {
    const int c = order(KPOS, t);
    if (parent(KPOS, c) != root || block_size(KPOS, c) < 2) continue;
    bool holds_all = true;
    for (int i = 1; i <= count && holds_all; ++i) {
      const int r = (*required)(KPOS, i);
      holds_all = r == root || block(KPOS, r) == c;
    }
    if (!holds_all) continue;
    found = true;
    allowed.Set(KPOS, root);
    for (int u = 2; u <= time; ++u) {
      const int v = order(KPOS, u);
      if (block(KPOS, v) == c) allowed.Set(KPOS, v);
    }
  }
  return found;
}

bool CYCLE_TEST::SearchLength(int s, int k, int n, int required_count) {
  marked.Clear();
  path(KPOS, 1) = static_cast<int16_t>(s);
  marked.Set(KPOS, s);
  next_nb(KPOS, 1) = 0;
  int m = 1;
  while (m > 0) {
    const int x = path(KPOS, m);
    int16_t& next = next_nb(KPOS, m);
    if (++next > Degree(x)) {
      marked.Reset(KPOS, x);
      --m;
      continue;
    }
    const int y = (*nb)(KPOS, x, next);
    if (y < s) continue;
    if (y == s) {
      // Closing at full length, each cycle in one of its two orientations.
      if (m == k && x < path(KPOS, 2)) {
        bool all = true;
        for (int i = 1; i <= required_count && all; ++i) {
          const int r = (*required)(KPOS, i);
          all = r >= 1 && r <= n && marked(KPOS, r);
        }
        if (all) return true;
      }
      continue;
    }
    if (m == k || marked(KPOS, y)) continue;
    const int d = dist(KPOS, y);
    if (d < 0 || d > k - m) continue;  // k - m edges are left from y back to s
    path(KPOS, ++m) = static_cast<int16_t>(y);
    marked.Set(KPOS, y);
    next_nb(KPOS, m) = 0;
  }
  return false;
}

bool CYCLE_TEST::Run() {
  const int n = nb != nullptr ? nb->X1Used() : 0;
  if (n < 1) return false;
  const int required_count = required != nullptr ? required->x1_used : 0;

  int last_start = n;
  restrict_ = false;
  if (required_count > 0 && use_shortcuts) {
    // A required atom outside the graph or with fewer than two neighbours
    // lies on no cycle; the smallest atom of a cycle is at most the smallest
    // required one.
    for (int i = 1; i <= required_count; ++i) {
      const int r = (*required)(KPOS, i);
      if (r < 1 || r > n || Degree(r) < 2) return false;
      last_start = std::min(last_start, r);
    }
    if (Symmetric(n)) {
      if (!MarkCommonBlocks(n, (*required)(KPOS, 1))) return false;
      restrict_ = true;
    }
  }

  marked.ReAlloc(KPOS, n);
  dist.ReAlloc(KPOS, n);
  path.ReAlloc(KPOS, n);
  next_nb.ReAlloc(KPOS, n);
  levels.REALLOC(KPOS, n, n);
  levels.X1Used() = n;
  candidates.ReAlloc(KPOS, n + 1);
  // candidates(s): atoms >= s that may lie on a cycle, for the length bound.
  candidates(KPOS, n + 1) = 0;
  for (int a = n; a >= 1; --a)
    candidates(KPOS, a) =
        candidates(KPOS, a + 1) + (Degree(a) >= 2 && (!restrict_ || allowed(KPOS, a)) ? 1 : 0);

  for (int s = 1; s <= last_start; ++s) {
    if (Degree(s) < 2 || (restrict_ && !allowed(KPOS, s))) continue;
    const int longest = std::min({static_cast<int>(max_size), n - s + 1, static_cast<int>(candidates(KPOS, s))});
    if (longest < 3) continue;

    // Breadth-first levels around s over the atoms that may take part, as
    // far as half the longest length: an atom farther away lies on no cycle
    // through s that is short enough.
    for (int a = 1; a <= n; ++a) dist(KPOS, a) = -1;
    dist(KPOS, s) = 0;
    marked.Clear();
    marked.Set(KPOS, s);
    levels(KPOS, 1, 1) = static_cast<int16_t>(s);
    levels.X2Used(KPOS, 1) = 1;
    for (int l = 1; l <= longest / 2 && l + 1 <= n; ++l) {
      const int size = levels.X2Used(KPOS, l);
      if (size == 0) break;
      int& next = levels.X2Used(KPOS, l + 1);
      next = 0;
      for (int e = 1; e <= size; ++e) {
        const int x = levels(KPOS, l, e);
        const int degree = Degree(x);
        for (int k = 1; k <= degree; ++k) {
          const int y = (*nb)(KPOS, x, k);
          if (y < s || marked(KPOS, y) || Degree(y) < 2 || (restrict_ && !allowed(KPOS, y))) continue;
          marked.Set(KPOS, y);
          levels(KPOS, l + 1, ++next) = static_cast<int16_t>(y);
          dist(KPOS, y) = static_cast<int16_t>(l);
        }
      }
    }

    for (int k = std::max(3, static_cast<int>(min_size)); k <= longest; ++k)
      if (SearchLength(s, k, n, required_count)) return true;
  }
  return false;
}
