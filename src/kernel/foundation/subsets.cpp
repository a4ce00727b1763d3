/*
 * Enumerates subsets one per call, keeping the position between calls. The innermost enumerator
 * advances an ascending vector in place, the next one runs it through growing sizes, and the
 * outermost holds one such range per position and turns them like an odometer. Init stores the
 * limits and sets first, which makes the following Next start afresh; the outermost takes its
 * ranges through Set between the two.
 */
#include "kernel/foundation/subsets.h"

#include <string>

#include "kernel/foundation/messages.h"

#include "kernel/foundation/enumerator_support.h"

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void InvalidSetStop(int pos, int k1, int k2, int n) {
  const std::string text = "k1_bis_k2_aus_n_Vek::Set(" + std::to_string(pos) + "," + std::to_string(k1) + "," +
                           std::to_string(k2) + "," + std::to_string(n) + ") nicht gueltig !\n";
  FatalStop(text.c_str());
}

}  // namespace

k_aus_n& k_aus_n::operator=(const k_aus_n& other) {
  if (this == &other) return *this;
  k = other.k;
  n = other.n;
  subset = other.subset;
  first = other.first;
  return *this;
}

void k_aus_n::Init(int size, int range) {
  k = size;
  n = range;
  // A size of 0 or below needs no storage; Next turns a negative size away itself.
  if (k > 0) subset.ReAlloc(UPOS, k);
  subset.x1_used = k > 0 ? k : 0;
  first = true;
}

bool k_aus_n::Next() {
  if (k < 0 || k > n) return false;
  if (first) {
    for (int i = 1; i <= k; ++i) subset(UPOS, i) = static_cast<int16_t>(i);
    first = false;
    return true;
  }
  // The rightmost entry below its largest possible value n - (k - j) rises;
  // the entries after it follow consecutively.
  int j = k;
  while (j >= 1 && subset(UPOS, j) >= n - (k - j)) --j;
  if (j < 1) return false;
  // With k = 3 and n = 5, {1,4,5} stops the search at j = 1, as 4 and 5 are at their largest; v
  // rises from 1 and the loop writes {2,3,4}.
  int16_t v = subset(UPOS, j);
  for (; j <= k; ++j) subset(UPOS, j) = ++v;
  return true;
}

k1_bis_k2_aus_n& k1_bis_k2_aus_n::operator=(const k1_bis_k2_aus_n& other) {
  if (this == &other) return *this;
  k1 = other.k1;
  k2 = other.k2;
  n = other.n;
  first = other.first;
  return *this;
}

void k1_bis_k2_aus_n::Init(int size_from, int size_to, int range) {
  k1 = size_from;
  k2 = size_to;
  n = range;
  first = true;
}

bool k1_bis_k2_aus_n::Next() {
  if (first) {
    first = false;
    // One below the first size, because the loop raises k before use.
    k = k1 - 1;
  } else {
    // If k2 is below k1, the first call left k at k1 - 1, and this test keeps the answer false.
    if (k < k1 || k > k2) return false;  // nothing was ever set up, or the run ended
    if (sub.Next()) return true;
  }
  while (k < k2) {
    ++k;
    sub.Init(k, n);
    if (sub.Next()) return true;
  }
  return false;
}

k1_bis_k2_aus_n_Vek& k1_bis_k2_aus_n_Vek::operator=(const k1_bis_k2_aus_n_Vek& other) {
  if (this == &other) return *this;
  k1s = other.k1s;
  k2s = other.k2s;
  ns = other.ns;
  first = other.first;
  enums = other.enums;
  return *this;
}

void k1_bis_k2_aus_n_Vek::Init(int p) {
  if (p < 0) p = 0;
  k1s.ReAlloc(UPOS, p);
  k2s.ReAlloc(UPOS, p);
  ns.ReAlloc(UPOS, p);
  enums.ReAlloc(UPOS, p);
  k1s.x1_used = k2s.x1_used = ns.x1_used = p;
  enums.x1_used = p;
  first = true;
}

void k1_bis_k2_aus_n_Vek::Set(int pos, int k1, int k2, int n) {
  // The position is checked against the length fixed by Init, so Init must come first.
  if (k1 < 0 || k2 > n || pos < 1 || pos > k1s.x1_used) InvalidSetStop(pos, k1, k2, n);
  k1s(UPOS, pos) = static_cast<int16_t>(k1);
  k2s(UPOS, pos) = static_cast<int16_t>(k2);
  ns(UPOS, pos) = static_cast<int16_t>(n);
}

bool k1_bis_k2_aus_n_Vek::Next() {
  const int p = k1s.x1_used;
  if (first) {
    // A position without subsets leaves first set: asking again fails again.
    for (int i = 1; i <= p; ++i) {
      k1_bis_k2_aus_n& e = enums(UPOS, i);
      e.Init(k1s(UPOS, i), k2s(UPOS, i), ns(UPOS, i));
      if (!e.Next()) return false;
    }
    first = false;
    return true;
  }
  // Two positions with the one-element subsets of 1..2 give {1}{1}, {1}{2}, {2}{1}, {2}{2}. With
  // no positions, the first call yields one empty tuple and the second ends here.
  int i = p;
  while (i >= 1 && !enums(UPOS, i).Next()) --i;
  if (i < 1) return false;
  // Every later position had a first subset in the first call, so it has one now.
  for (int j = i + 1; j <= p; ++j) {
    k1_bis_k2_aus_n& e = enums(UPOS, j);
    e.Init(k1s(UPOS, j), k2s(UPOS, j), ns(UPOS, j));
    e.Next();
  }
  return true;
}
