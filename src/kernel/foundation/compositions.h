// Integer vectors with per-slot bounds and a fixed sum (Zerlegung_Vek), and
// the same over a range of sums (ZerlegungBereich_Vek).
//
// Protocol of every enumerator: configure, then call Next until it answers
// false; the first Next yields the first vector. After false, Next keeps
// answering false until the enumerator is restarted or configured again.
// Vectors are numbered from 1; element accesses are checked and name the
// source tag "utilbase".
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"

class Zerlegung_Vek {
 public:
  bool ok = true;            // all work vectors allocated
  VEK_1D<int16_t> cur;       // the current vector x(1..n)
  int32_t sum = 0;           // required sum; set by the owner before Init
  int32_t n = 0;             // number of slots; set by the owner before Init
  VEK_1D<int16_t> lo;        // lower bound per slot
  VEK_1D<int16_t> hi;        // upper bound per slot
  bool first = true;         // the next Next yields the first vector

  Zerlegung_Vek() = default;
  Zerlegung_Vek(const Zerlegung_Vek& other) { *this = other; }
  Zerlegung_Vek& operator=(const Zerlegung_Vek& other);

  // Fresh zeroed cur, lo and hi for n slots; the owner sets the bounds next.
  void Init();
  void SetMin(int i, int v);
  void SetMax(int i, int v);
  // Vectors in decreasing lexicographic order. A sum outside the bounds, or a
  // slot whose upper bound lies below its lower bound, gives none.
  bool Next();
  int16_t Get(int i) { return cur("utilbase", __LINE__, i); }
  // Starts the run again with the same bounds and sum.
  void Restart();
  void FREE();

 private:
  // Slots from..n take the amount, each as much as it can while the later
  // slots can still reach their lower bounds (the largest vector).
  void Fill(int from, int amount);
};

class ZerlegungBereich_Vek : public Zerlegung_Vek {
 public:
  int16_t min_sum = 0;
  int16_t max_sum = 0;
  int16_t cur_sum = 0;       // the sum now being enumerated
  int32_t slots = 0;
  VEK_1D<int16_t> range_lo;
  VEK_1D<int16_t> range_hi;
  bool range_first = true;   // the next Next starts at max_sum

  ZerlegungBereich_Vek() = default;
  ZerlegungBereich_Vek(const ZerlegungBereich_Vek& other) : Zerlegung_Vek() { *this = other; }
  ZerlegungBereich_Vek& operator=(const ZerlegungBereich_Vek& other);

  void Init(int min, int max, int slot_count);
  void SetMin(int i, int v);
  void SetMax(int i, int v);
  // Every vector of the largest sum first, each sum in decreasing
  // lexicographic order, down to min_sum; read them with Get. An empty range
  // (min_sum > max_sum) gives none.
  bool Next();

 private:
  // Sets the base up for cur_sum with the range bounds; false when storage fails.
  bool SetUpSum();
};
