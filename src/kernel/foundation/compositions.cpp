/*
 * Enumerates bounded integer vectors by stepping from one to the next in place, without recursion
 * or a stored list. The base class fills the slots greedily from the left for the first vector,
 * then repeatedly moves one unit to the right and refills what follows. The range class runs the
 * base once per sum, from the largest down, copying its own bounds into the base before each run.
 * Init must come before the bounds are set, because it replaces the bound vectors with zeroed
 * ones.
 */
#include "kernel/foundation/compositions.h"

#include <algorithm>

#include "kernel/foundation/enumerator_support.h"

using kernel::enumerators::Fresh;


Zerlegung_Vek& Zerlegung_Vek::operator=(const Zerlegung_Vek& other) {
  if (this == &other) return *this;
  ok = true;
  cur = other.cur;
  if (!cur.ok) return ok = false, *this;
  sum = other.sum;
  n = other.n;
  lo = other.lo;
  if (!lo.ok) return ok = false, *this;
  hi = other.hi;
  if (!hi.ok) return ok = false, *this;
  first = other.first;
  return *this;
}

void Zerlegung_Vek::Init() {
  FREE();
  ok = true;
  first = true;
  if (!Fresh(cur, n) || !Fresh(lo, n) || !Fresh(hi, n)) ok = false;
}

void Zerlegung_Vek::SetMin(int i, int v) { lo(UPOS, i) = static_cast<int16_t>(v); }

void Zerlegung_Vek::SetMax(int i, int v) { hi(UPOS, i) = static_cast<int16_t>(v); }

void Zerlegung_Vek::Restart() {
  first = true;
  ok = true;
}

void Zerlegung_Vek::FREE() {
  cur.FREE();
  lo.FREE();
  hi.FREE();
}

// The amount must lie between the sums of the lower and upper bounds of these slots. With lo =
// (0,0,1), hi = (2,2,2) and amount 4, slot 1 takes 2, slot 2 takes 1 because one unit is held back
// for slot 3, and the result is (2,1,1).
void Zerlegung_Vek::Fill(int from, int amount) {
  int rest = 0;  // lower bounds of the slots after the one being filled
  for (int j = from + 1; j <= n; ++j) rest += lo(UPOS, j);
  for (int j = from; j <= n; ++j) {
    const int x = std::min({amount, static_cast<int>(hi(UPOS, j)), amount - rest});
    cur(UPOS, j) = static_cast<int16_t>(x);
    amount -= x;
    if (j < n) rest -= lo(UPOS, j + 1);
  }
}

bool Zerlegung_Vek::Next() {
  if (first) {
    int smin = 0, smax = 0;
    for (int i = 1; i <= n; ++i) {
      const int l = lo(UPOS, i), h = hi(UPOS, i);
      if (h < l) return false;  // that slot has no value at all
      smin += l;
      smax += h;
    }
    // With n = 0 both limits are 0, so a sum of 0 yields one empty vector.
    if (sum < smin || sum > smax) return false;
    Fill(1, sum);
    first = false;
    return true;
  }
  // From the right: the rightmost slot that can give one unit to the slots
  // after it. S is the sum of those slots, C what they can hold.
  int S = 0, C = 0;
  int i = n;
  for (;;) {
    while (i >= 1 && cur(UPOS, i) == lo(UPOS, i)) {
      S += cur(UPOS, i);
      C += hi(UPOS, i);
      --i;
    }
    // cur is still untouched here, so a further call ends the same way.
    if (i < 1) return false;
    // Continuing the example of Fill, (2,1,1) stops at slot 2 with S = 1 and C = 2, and becomes
    // (2,0,2); after that slot 1 gives a unit and (1,2,1) follows.
    if (C >= S + 1) break;
    S += cur(UPOS, i);
    C += hi(UPOS, i);
    --i;
  }
  cur(UPOS, i) -= 1;
  Fill(i + 1, S + 1);
  return true;
}

ZerlegungBereich_Vek& ZerlegungBereich_Vek::operator=(const ZerlegungBereich_Vek& other) {
  if (this == &other) return *this;
  Zerlegung_Vek::operator=(other);
  if (!ok) return *this;
  min_sum = other.min_sum;
  max_sum = other.max_sum;
  cur_sum = other.cur_sum;
  slots = other.slots;
  range_lo = other.range_lo;
  range_hi = other.range_hi;
  if (!range_lo.ok || !range_hi.ok) ok = false;
  range_first = other.range_first;
  return *this;
}

void ZerlegungBereich_Vek::Init(int min, int max, int slot_count) {
  min_sum = static_cast<int16_t>(min);
  max_sum = static_cast<int16_t>(max);
  slots = slot_count;
  if (!Fresh(range_lo, slots) || !Fresh(range_hi, slots)) ok = false;
  range_first = true;
}

// Kept apart from lo, which SetUpSum overwrites for each sum.
void ZerlegungBereich_Vek::SetMin(int i, int v) { range_lo(UPOS, i) = static_cast<int16_t>(v); }

void ZerlegungBereich_Vek::SetMax(int i, int v) { range_hi(UPOS, i) = static_cast<int16_t>(v); }

bool ZerlegungBereich_Vek::SetUpSum() {
  sum = cur_sum;
  // The base keeps its vectors when the slot count is unchanged: one
  // allocation per run instead of one per sum.
  if (!ok || n != slots || cur.x1_dim != std::max(slots, 0) || lo.x1_dim != cur.x1_dim ||
      hi.x1_dim != cur.x1_dim) {
    n = slots;
    Zerlegung_Vek::Init();
    if (!ok) return false;
  }
  Restart();
  for (int i = 1; i <= slots; ++i) {
    lo(UPOS, i) = range_lo(UPOS, i);
    hi(UPOS, i) = range_hi(UPOS, i);
  }
  return true;
}

bool ZerlegungBereich_Vek::Next() {
  if (range_first) {
    range_first = false;
    // Set before the range test, so that after an empty range later calls find cur_sum below
    // min_sum and also answer false.
    cur_sum = max_sum;
    if (min_sum > max_sum) return false;
    if (!SetUpSum()) return false;
  } else if (cur_sum < min_sum) {
    return false;  // ended; cur_sum stays put
  }
  while (!Zerlegung_Vek::Next()) {
    if (cur_sum <= min_sum) {
      // One below min_sum marks the end for later calls. For sums 1 to 2 over two slots bounded
      // 0..1, the run gives (1,1), (1,0), (0,1) and ends with cur_sum = 0.
      cur_sum = static_cast<int16_t>(min_sum - 1);
      return false;
    }
    --cur_sum;
    if (!SetUpSum()) return false;
  }
  return true;
}
