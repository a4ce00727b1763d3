// Canonicity test of orderly generation and the automorphisms it finds.
//
// A complete structure is canonical when its multiplicity matrix, read row
// by row over the upper triangle, is maximal among the renumberings that
// only exchange interchangeable atoms. The search fixes one position after
// the other; the choices for a position are the members of its class at the
// level the position lies in, and within a row the columns of one class are
// matched at once by a bucket sort on multiplicities, so a class costs one
// pass instead of a branch per permutation. A renumbering that keeps the
// matrix is an automorphism; after one the search jumps back to the first
// position it moved, since the rest of that coset gives nothing new.
#include <utility>

#include "kernel/generator/gen_core.h"
#include "kernel/generator/partial/actual_fill.h"

namespace {
constexpr int16_t kNotMoved = 1000;  // the search has not left the identity yet
}  // namespace

void GEN_CORE::ExchangePositions(int a, int b) {
  const int16_t atomA = perm(KPOS, a);
  const int16_t atomB = perm(KPOS, b);
  perm(KPOS, a) = atomB;
  perm(KPOS, b) = atomA;
  permPosition(KPOS, atomB) = static_cast<int16_t>(a);
  permPosition(KPOS, atomA) = static_cast<int16_t>(b);
}

void GEN_CORE::RecordExchange(int j, int column, int position) {
  const int t = ++swapColumns.X2Used(KPOS, j);
  swapColumns(KPOS, j, t) = static_cast<int16_t>(column);
  swapPartners(KPOS, j, t) = static_cast<int16_t>(position);
  ExchangePositions(column, position);
}

void GEN_CORE::UndoExchanges(int j) {
  int& used = swapColumns.X2Used(KPOS, j);
  for (int t = used; t >= 1; --t) ExchangePositions(swapColumns(KPOS, j, t), swapPartners(KPOS, j, t));
  used = 0;
}

// Takes an atom out of a bucket: the bucket's last entry fills its slot.
void GEN_CORE::TakeFromBucket(int bucket, int atom) {
  int& used = buckets.X2Used(KPOS, bucket);
  const int slot = bucketSlot(KPOS, atom);
  const int16_t last = buckets(KPOS, bucket, used);
  buckets(KPOS, bucket, slot) = last;
  bucketSlot(KPOS, last) = static_cast<int16_t>(slot);
  --used;
}

void GEN_CORE::PrepareCanonicity() {
  const int n = atomCount;
  foundAutomorphisms.X1Used() = 0;
  moved = kNotMoved;
  for (int k = 1; k <= n; ++k) {
    perm(KPOS, k) = static_cast<int16_t>(k);
    permPosition(KPOS, k) = static_cast<int16_t>(k);
  }
  choice(KPOS, 1) = 0;
  if (collectAutomorphisms) labelled.Clear();
  int level = 1;
  for (int j = 1; j <= n; ++j) {
    // Position j lies in the level of the classes made before atom j was reached.
    if (level < levelLimit && savedAtoms(KPOS, level + 1) < j) ++level;
    const int c = classOf(KPOS, level, j);
    int& used = rangeTable.X2Used(KPOS, j);
    used = 0;
    if (c == 0) {
      lastChoice(KPOS, j) = static_cast<int16_t>(j);
    } else {
      const int16_t last = classes(KPOS, level, c, classes.X3Used(KPOS, level, c));
      lastChoice(KPOS, j) = last;
      rangeTable(KPOS, j, ++used) = static_cast<int16_t>(j);
      rangeTable(KPOS, j, ++used) = last;
    }
    const int count = classes.X2Used(KPOS, level);
    for (int d = 1; d <= count; ++d) {
      const int16_t first = classes(KPOS, level, d, 1);
      if (first <= j) continue;
      rangeTable(KPOS, j, ++used) = first;
      rangeTable(KPOS, j, ++used) = classes(KPOS, level, d, classes.X3Used(KPOS, level, d));
    }
  }
}

bool GEN_CORE::IsCanonical() {
  const int n = atomCount;
  const auto A = [this](int a, int b) -> int { return partial->multiplicity(KPOS, a, b); };
  PrepareCanonicity();

  int j = 1;
  for (;;) {
    const int cj = ++choice(KPOS, j);
    swapColumns.X2Used(KPOS, j) = 0;
    if (cj > lastChoice(KPOS, j)) {
      if (j == 1) {
        if (collectAutomorphisms) StoreAutomorphisms();
        return true;
      }
      --j;
      UndoExchanges(j);
      if (choice(KPOS, j) != j && choice(KPOS, j) <= n) ExchangePositions(j, choice(KPOS, j));
      continue;
    }
    if (j < moved && cj != j) moved = static_cast<int16_t>(j);
    if (cj != j) ExchangePositions(j, cj);

    // Compare row j of the renumbered matrix with row j of the structure.
    const int pj = perm(KPOS, j);
    const int ranges = rangeTable.X2Used(KPOS, j) / 2;
    bool rejected = false;
    int k = j + 1;
    int r = 1;
    while (k <= n && !rejected) {
      if (r > ranges || k < rangeTable(KPOS, j, 2 * r - 1)) {
        const int a = A(pj, perm(KPOS, k));
        const int b = A(j, k);
        if (a > b) {
          SetBacktrackPair(j, k);
          return false;
        }
        if (a < b) rejected = true;
        ++k;
        continue;
      }
      const int last = rangeTable(KPOS, j, 2 * r);
      ++r;
      if (last < k) continue;
      // The columns k..last hold one class: compare them as a multiset.
      for (int h = 1; h <= maxBond + 1; ++h) buckets.X2Used(KPOS, h) = 0;
      for (int e = k; e <= last; ++e) {
        const int atom = perm(KPOS, e);
        const int h = A(pj, atom) + 1;
        const int slot = ++buckets.X2Used(KPOS, h);
        buckets(KPOS, h, slot) = static_cast<int16_t>(atom);
        bucketSlot(KPOS, atom) = static_cast<int16_t>(slot);
      }
      for (; k <= last; ++k) {
        const int e = A(j, k);
        for (int h = e + 2; h <= maxBond + 1; ++h) {
          if (buckets.X2Used(KPOS, h) == 0) continue;
          const int u = buckets(KPOS, h, 1);
          if (perm(KPOS, k) != u) RecordExchange(j, k, permPosition(KPOS, u));
          SetBacktrackPair(j, k);
          return false;
        }
        if (buckets.X2Used(KPOS, e + 1) == 0) {
          rejected = true;
          break;
        }
        if (A(pj, perm(KPOS, k)) == e) {
          TakeFromBucket(e + 1, perm(KPOS, k));
        } else {
          const int t = buckets(KPOS, e + 1, 1);
          RecordExchange(j, k, permPosition(KPOS, t));
          TakeFromBucket(e + 1, t);
        }
      }
    }
    if (rejected) {
      UndoExchanges(j);
      if (cj != j) ExchangePositions(j, cj);
      continue;
    }

    if (j < n - 1) {
      choice(KPOS, j + 1) = static_cast<int16_t>(j);
      ++j;
      continue;
    }
    // Rows 1..n-1 equal: perm is an automorphism.
    if (moved == kNotMoved) continue;
    if (collectAutomorphisms) {
      // Only an automorphism that labels a new point enters the group.
      const int point = perm(KPOS, moved);
      if (labelled(KPOS, point) == 0) {
        labelled(KPOS, point) = 1;
        const int row = ++foundAutomorphisms.X1Used();
        for (int p = 1; p <= n; ++p) foundAutomorphisms(KPOS, row, p) = perm(KPOS, p);
        foundAutomorphisms.X2Used(KPOS, row) = n;
        firstMoved(KPOS, row) = moved;
      }
    }
    for (int m = n - 1; m >= moved; --m) {
      UndoExchanges(m);
      if (choice(KPOS, m) != m) ExchangePositions(m, choice(KPOS, m));
    }
    j = moved;
  }
}

void GEN_CORE::SetBacktrackPair(int j, int k) {
  int first = perm(KPOS, j);
  int second = perm(KPOS, k);
  if (first > second) std::swap(first, second);
  const auto raise = [&first, &second](int a, int b) {
    if (a > first || (a == first && b > second)) {
      first = a;
      second = b;
    }
  };
  const int count = partial->bondCount;
  int t = 1;
  for (; t <= count; ++t) {
    const int a = partial->stackFirst(KPOS, t);
    const int b = partial->stackSecond(KPOS, t);
    if (a > j || (a == j && b >= k)) break;
    int x = perm(KPOS, a);
    int y = perm(KPOS, b);
    if (x > y) std::swap(x, y);
    raise(x, y);
  }
  // The first bond at or after (j, k) fixes the entry (j, k) itself; a
  // structure need not have one.
  if (t <= count) raise(partial->stackFirst(KPOS, t), partial->stackSecond(KPOS, t));
  backtrackFirst = static_cast<int16_t>(first);
  backtrackSecond = static_cast<int16_t>(second);
}

void GEN_CORE::StoreAutomorphisms() {
  automorphisms.Init(atomCount);
  const int count = foundAutomorphisms.X1Used();
  for (int row = 1; row <= count; ++row)
    automorphisms.EnterAutomorphism(KPOS, firstMoved(KPOS, row), foundAutomorphisms, row);
  automorphisms.Vervollstaendige();
}
