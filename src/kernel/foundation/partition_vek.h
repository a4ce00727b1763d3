// Partitions of a number into a fixed number of parts with per-size count
// bounds (Partition_Vek): p(1) >= p(2) >= ... >= p(N) >= 0, zeros counted as
// parts, parts at most L, for every size s between cnt_lo(s) and cnt_hi(s)
// parts of that size, and between zero_min and zero_max zero parts.
//
// Configure with Init and the bounds, then call Next until false; the
// partitions come in decreasing lexicographic order. After false, Next keeps
// answering false until Restart or Init.
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"

class Partition_Vek {
 public:
  bool ok = true;            // all work vectors allocated
  VEK_1D<int16_t> parts;     // the current partition, used length N
  int32_t total = 0;         // T, the sum of the parts
  int32_t nparts = 0;        // N
  int32_t largest = 0;       // L, the largest allowed part
  VEK_1D<int16_t> cnt_lo;    // per size 1..L: least number of parts of that size
  VEK_1D<int16_t> cnt_hi;    // per size: largest number of parts of that size
  VEK_1D<int16_t> cnt;       // per size: parts of that size in the current partition
  bool first = true;
  int32_t zero_min = 0;
  int32_t zero_max = 0;

  Partition_Vek() = default;
  Partition_Vek(const Partition_Vek& other) { *this = other; }
  Partition_Vek& operator=(const Partition_Vek& other);

  void Init(int total_sum, int part_count, int largest_part, int zeros_min, int zeros_max);
  void SetMin(int s, int v);
  void SetMax(int s, int v);
  int16_t Count(int s) { return cnt("utilbase", __LINE__, s); }
  bool Next();
  void Restart();
  void FREE();

 private:
  bool Acceptable(int i, int f, int D) const;
  bool exhausted_ = false;  // the search has ended; its state is not kept past that
};
