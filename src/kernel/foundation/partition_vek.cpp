#include "kernel/foundation/partition_vek.h"

#include <algorithm>

#include "kernel/foundation/enumerator_support.h"

using kernel::enumerators::Fresh;


Partition_Vek& Partition_Vek::operator=(const Partition_Vek& other) {
  if (this == &other) return *this;
  ok = true;
  parts = other.parts;
  if (!parts.ok) return ok = false, *this;
  total = other.total;
  nparts = other.nparts;
  largest = other.largest;
  cnt_lo = other.cnt_lo;
  if (!cnt_lo.ok) return ok = false, *this;
  cnt_hi = other.cnt_hi;
  if (!cnt_hi.ok) return ok = false, *this;
  cnt = other.cnt;
  if (!cnt.ok) return ok = false, *this;
  first = other.first;
  zero_min = other.zero_min;
  zero_max = other.zero_max;
  exhausted_ = other.exhausted_;
  return *this;
}

void Partition_Vek::Init(int total_sum, int part_count, int largest_part, int zeros_min, int zeros_max) {
  FREE();
  total = total_sum;
  nparts = part_count;
  largest = largest_part;
  zero_min = zeros_min;
  zero_max = zeros_max;
  ok = true;
  exhausted_ = false;
  if (Fresh(parts, nparts) && Fresh(cnt_lo, largest) && Fresh(cnt_hi, largest) && Fresh(cnt, largest)) {
    first = true;
    cnt.Clear();
  } else {
    ok = false;
  }
}

void Partition_Vek::SetMin(int s, int v) { cnt_lo(UPOS, s) = static_cast<int16_t>(v); }

void Partition_Vek::SetMax(int s, int v) { cnt_hi(UPOS, s) = static_cast<int16_t>(v); }

void Partition_Vek::Restart() {
  ok = true;
  first = true;
  exhausted_ = false;
  cnt.Clear();
}

void Partition_Vek::FREE() {
  parts.FREE();
  cnt_lo.FREE();
  cnt_hi.FREE();
  cnt.FREE();
}

// Whether part f may stand at position i after parts summing to D: the bounds
// must stay reachable by the parts still to come, which are all at most f.
bool Partition_Vek::Acceptable(int i, int f, int D) const {
  const int T = total, N = nparts;
  if (f == 0 ? i <= N - zero_max : i > N - zero_min) return false;
  // No later part can be larger than f: larger sizes must have their minimum now.
  for (int s = largest; s > f; --s)
    if (cnt(UPOS, s) < cnt_lo(UPOS, s)) return false;
  const int left = T - f - D;
  int need = 0, room = 0;
  if (f > 0) {
    const int c = cnt(UPOS, f);
    if (c + 1 < cnt_lo(UPOS, f)) need = f * (cnt_lo(UPOS, f) - c - 1);
    if (c + 1 < cnt_hi(UPOS, f)) room = f * (cnt_hi(UPOS, f) - c - 1);
  }
  for (int s = 1; s < f; ++s) {
    need += s * cnt_lo(UPOS, s);
    room += s * cnt_hi(UPOS, s);
  }
  return need <= left && left <= room;
}

bool Partition_Vek::Next() {
  const int T = total, N = nparts, L = largest;
  if (N < 1 || exhausted_) return false;
  // Depth-first over the positions; the candidate value of a position runs
  // downwards, so the partitions come in decreasing lexicographic order.
  int i, D, cap;
  bool choose;
  if (first) {
    i = 1;
    D = 0;
    cap = L;
    choose = true;
  } else {
    i = N;
    D = T;
    cap = 0;
    choose = false;
  }
  for (;;) {
    if (choose) {
      int f = T - D;
      if (i > 1) f = std::min<int>(f, parts(UPOS, i - 1));
      f = std::min(f, cap);
      bool accepted = false;
      for (; f >= 0; --f) {
        // A size already at its maximum count is passed over.
        while (f > 0 && cnt(UPOS, f) >= cnt_hi(UPOS, f)) --f;
        if (Acceptable(i, f, D)) {
          accepted = true;
          break;
        }
      }
      if (!accepted) {
        --i;
        choose = false;
        continue;
      }
      parts(UPOS, i) = static_cast<int16_t>(f);
      D += f;
      if (f > 0) cnt(UPOS, f) += 1;
      if (i < N) {
        ++i;
        cap = L;
        continue;
      }
      if (D == T) {
        first = false;
        return true;
      }
      D -= f;  // the last part cannot close the sum: take it back
      if (f > 0) cnt(UPOS, f) -= 1;
      --i;
      choose = false;
      continue;
    }
    // Stepping back at position i.
    if (i < 1) {
      first = false;
      exhausted_ = true;
      return false;
    }
    const int p = parts(UPOS, i);
    if (p == 0) {  // a zero part cannot be lowered
      --i;
      continue;
    }
    D -= p;
    cnt(UPOS, p) -= 1;
    cap = p - 1;
    choose = true;
  }
}
