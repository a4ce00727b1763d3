/*
 * Trims, scales, convolves and adds isotope patterns in single precision. The range first..last
 * decides which values are live, and values_[0] belongs to first; values_ may be longer than the
 * range, so loops go by size(). Operations that combine two patterns build the result in scratch_
 * and swap it in, because they still read the old values while writing, and both buffers keep
 * their capacity.
 */
#include "composition/pattern_buffer.h"

#include <algorithm>
#include <cmath>

#include "spectra/cluster.h"

unsigned PatternBuffer::max_mass() const {
  unsigned best = 0;
  float top = 0.0f;
  for (unsigned i = 0; i < size(); ++i) {
    // The strict comparison gives ties to the lowest mass; without a positive value the result is
    // 0.
    if (values_[i] > top) {
      top = values_[i];
      best = first + i;
    }
  }
  return best;
}

float PatternBuffer::norm() const {
  float s = 0.0f;
  for (unsigned i = 0; i < size(); ++i) s += values_[i] * values_[i];
  return std::sqrt(s);
}

void PatternBuffer::assign(const cluster& c) {
  if (c.empty() || c.values == nullptr) {
    clear();
    return;
  }
  first = c.first;
  last = c.last;
  values_.assign(c.values, c.values + size());
}

void PatternBuffer::assign(const PatternBuffer& other) {
  if (&other == this) return;
  first = other.first;
  last = other.last;
  values_.assign(other.values_.begin(), other.values_.begin() + other.size());
}

void PatternBuffer::copy(const cluster& c) {
  assign(c);
  rectify(cluster::kTrim);
}

// Cuts values of magnitude x or less from both ends but leaves those in between. Returns 0 for
// empty, 1 for unchanged and 2 for trimmed: (0, 3, 0) at 10..12 with x = 0 becomes (3) at 11..11.
int PatternBuffer::rectify(float x) {
  if (empty()) return 0;
  unsigned j = first;
  while (j < last && std::fabs(values_[j - first]) <= x) ++j;
  unsigned i = last;
  while (i >= j && std::fabs(values_[i - first]) <= x) {
    if (i == j) {
      clear();
      return 0;
    }
    --i;
  }
  if (j == first && i == last) return 1;
  if (j != first) std::copy(values_.begin() + (j - first), values_.begin() + (i - first) + 1, values_.begin());
  first = j;
  last = i;
  return 2;
}

void PatternBuffer::scale(float x) {
  for (unsigned i = 0; i < size(); ++i) values_[i] *= x;
  rectify(cluster::kTrim);
}

void PatternBuffer::mix(const cluster& c) {
  if (empty() || c.empty() || c.values == nullptr) {
    clear();
    return;
  }
  const unsigned n = size(), on = c.last - c.first + 1;
  scratch_.assign(n + on - 1, 0.0f);
  for (unsigned a = 0; a < n; ++a)
    for (unsigned b = 0; b < on; ++b) scratch_[a + b] += values_[a] * c.values[b];
  values_.swap(scratch_);
  first += c.first;
  last += c.last;
}

void PatternBuffer::add_atom(const cluster& c, bool first_atom) {
  if (first_atom) {
    copy(c);
  } else if (empty() || c.empty() || c.values == nullptr) {
    clear();
  } else {
    // Each result value sums its products in the order of the plain convolution (this cluster's masses
    // ascending), starting from 0, so the sums round as they do there.
    const unsigned n = size(), on = c.last - c.first + 1, total = n + on - 1;
    scratch_.resize(total);
    for (unsigned t = 0; t < total; ++t) {
      // These bounds keep t - a inside c. With n = 3, on = 2 and t = 3, both are 2, leaving the
      // single product values_[2] * c.values[1].
      const unsigned a0 = t + 1 > on ? t + 1 - on : 0;
      const unsigned a1 = t < n - 1 ? t : n - 1;
      float r = 0.0f;
      for (unsigned a = a0; a <= a1; ++a) r += values_[a] * c.values[t - a];
      scratch_[t] = r;
    }
    values_.swap(scratch_);
    first += c.first;
    last += c.last;
  }
  // Rescales the largest value to 1; an emptied pattern reads 0 here and is left alone.
  const float v = value(max_mass());
  if (v != 0.0f) scale(1.0f / v);
}

int PatternBuffer::add_multiple_shifted(const PatternBuffer& other, unsigned down, float x) {
  if (other.empty()) return rectify(cluster::kTrim);
  // Moving 78..80 down by 2 gives 76..78; joined with 77..79, the result spans 76..79.
  const unsigned ofirst = other.first - down, olast = other.last - down;
  const unsigned lo = empty() ? ofirst : std::min(first, ofirst);
  const unsigned hi = empty() ? olast : std::max(last, olast);
  scratch_.resize(hi - lo + 1);
  for (unsigned i = 0; i <= hi - lo; ++i) scratch_[i] = value(lo + i) + x * other.value(lo + i + down);
  values_.swap(scratch_);
  first = lo;
  last = hi;
  return rectify(cluster::kTrim);
}
