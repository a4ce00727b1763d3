// Subsets of 1..n: of one size (k_aus_n), of the sizes k1..k2
// (k1_bis_k2_aus_n), and the product of several such ranges
// (k1_bis_k2_aus_n_Vek, odometer order, the last position fastest).
//
// Configure, then call Next until false; the first Next yields the first
// subset. After false, Next keeps answering false until Init. Subsets are
// ascending vectors numbered from 1.
#pragma once

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/vek_1d.h"

class k_aus_n {
 public:
  int32_t k = 0;
  int32_t n = 0;
  VEK_1D<int16_t> subset;  // used length k, ascending
  bool first = true;

  k_aus_n() = default;
  k_aus_n(const k_aus_n& other) { *this = other; }
  k_aus_n& operator=(const k_aus_n& other);

  void Init(int size, int range);
  // Lexicographic order; k = 0 yields the empty subset once, k > n (or k < 0)
  // yields none.
  bool Next();
};

class k1_bis_k2_aus_n {
 public:
  int32_t k1 = 0;
  int32_t k2 = 0;
  int32_t k = 0;  // the size now enumerated
  int32_t n = 0;
  k_aus_n sub;
  bool first = true;

  k1_bis_k2_aus_n() = default;
  k1_bis_k2_aus_n(const k1_bis_k2_aus_n& other) { *this = other; }
  // Copies k1, k2, n and first only: a copy taken during a run must be set up
  // again with Init before it is asked for more.
  k1_bis_k2_aus_n& operator=(const k1_bis_k2_aus_n& other);

  void Init(int size_from, int size_to, int range);
  // By size from k1 to k2, each size in lexicographic order; the subset is
  // sub.subset with used length k.
  bool Next();
};

class k1_bis_k2_aus_n_Vek {
 public:
  VEK_1D<int16_t> k1s;
  VEK_1D<int16_t> k2s;
  VEK_1D<int16_t> ns;
  ARRAY_BASE<k1_bis_k2_aus_n> enums;  // one per position
  bool first = true;

  k1_bis_k2_aus_n_Vek() = default;
  k1_bis_k2_aus_n_Vek(const k1_bis_k2_aus_n_Vek& other) { *this = other; }
  k1_bis_k2_aus_n_Vek& operator=(const k1_bis_k2_aus_n_Vek& other);

  // p positions (used length p).
  void Init(int p);
  // Position pos (1..p) takes the subsets of 1..n with k1..k2 elements
  // (k2 < k1: none, and so no tuple at all). Anything else is a broken
  // invariant of the caller: message and fatal stop.
  void Set(int pos, int k1, int k2, int n);
  k1_bis_k2_aus_n& Get(int i) { return enums("utilbase", __LINE__, i); }
  bool Next();
};
