/*
 * Keeps an intensity pattern as a float array plus its mass range, and combines patterns by
 * scaling, adding and convolution. The storage must cover the whole range: truncate and shift move
 * just the bounds, while rectify, add_multiple and mix build a new array and swap it in. Scaling,
 * adding and copy() finish in rectify, which cuts negligible ends and may empty the cluster; mix
 * and assignment keep the ends. Failed allocations are reported and handled on the spot, not
 * thrown.
 */
#include "spectra/cluster.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <ostream>

#include "kernel/foundation/ms_paths.h"
#include "spectra/text_format.h"

namespace {
// A pattern never spans more masses than this; a larger request is refused like exhausted storage.
constexpr unsigned kMaxSpan = 1u << 24;
}  // namespace

// The old array is freed even when the new one cannot be had, so a failure leaves an empty
// cluster, not the former one. On success the bounds are still the old ones, and the caller must
// set them.
bool cluster::Allocate(unsigned n, const char* what) {
  float* fresh = n <= kMaxSpan ? new (std::nothrow) float[n]() : nullptr;
  delete[] values;
  values = fresh;
  if (fresh != nullptr) return true;
  spectra_text::ErrorLine(what);
  first = last = 0;
  return false;
}

void cluster::clear() {
  delete[] values;
  values = nullptr;
  first = last = 0;
}

// A reversed range such as [5,3] keeps its bounds without storage. empty() is false for it, yet
// size() is 0, so loops over size() do nothing.
cluster::cluster(unsigned f, unsigned l) : first(f), last(l) {
  if (l >= f && l != 0) Allocate(l - f + 1, "out of memory (cluster)");
}

cluster::cluster(unsigned f, unsigned l, const float* v) : first(f), last(l) {
  if (l >= f && l != 0 && Allocate(l - f + 1, "out of memory (cluster)")) std::copy(v, v + (l - f + 1), values);
}

// The member initialisers have already set `values` to null, so the assignment finds nothing to
// free.
cluster::cluster(const cluster& other) { *this = other; }

cluster& cluster::operator=(const cluster& other) {
  if (&other == this) return *this;
  if (other.values == nullptr) {
    clear();
    first = other.first;
    last = other.last;
    return *this;
  }
  if (Allocate(other.size(), "out of memory (cluster)")) {
    first = other.first;
    last = other.last;
    std::copy(other.values, other.values + other.size(), values);
  }
  return *this;
}

cluster::~cluster() { delete[] values; }

// Giving 0 outside the range lets add_multiple read both operands over the union of their ranges.
float cluster::value(unsigned m) const {
  if (empty() || values == nullptr || m < first || m > last) return 0.0f;
  return values[m - first];
}

unsigned cluster::max_mass() const {
  unsigned best = 0;
  float top = 0.0f;
  for (unsigned i = 0; i < size(); ++i) {
    // The strict comparison keeps the lowest of several equal masses.
    if (values[i] > top) {
      top = values[i];
      best = first + i;
    }
  }
  return best;
}

float cluster::sqsum() const {
  float s = 0.0f;
  for (unsigned i = 0; i < size(); ++i) s += values[i] * values[i];
  return s;
}

float cluster::norm() const { return std::sqrt(sqsum()); }

void cluster::zero_at(unsigned m) {
  if (!empty() && values != nullptr && m >= first && m <= last) values[m - first] = 0.0f;
}

// Keeps k + 1 masses: [100,110] with k = 3 becomes [100,103]. The sum is formed in 64 bits because
// first + k could wrap. The array keeps its length.
void cluster::truncate(unsigned k) {
  if (empty()) return;
  if (static_cast<unsigned long long>(last) >= static_cast<unsigned long long>(first) + k) last = first + k;
}

unsigned cluster::shift(int k) {
  if (empty()) return 0;
  // Signed 64-bit values let a result below 0 or above the unsigned range show up before it is
  // stored. [12,14] with k = 2 gives [10,12].
  const long long newFirst = static_cast<long long>(first) - k;
  const long long newLast = static_cast<long long>(last) - k;
  if (newFirst <= 0 || newLast > 0xFFFFFFFFLL) {
    WriteWarning("impossible\tshift");
    return last;
  }
  first = static_cast<unsigned>(newFirst);
  last = static_cast<unsigned>(newLast);
  return last;
}

int cluster::rectify(float x) {
  if (empty() || values == nullptr) return 0;
  unsigned j = first;
  while (j < last && std::fabs(values[j - first]) <= x) ++j;
  unsigned i = last;
  // The first loop stops at `last` at the latest, so a cluster of negligible values is recognised
  // here, when i meets j. Leaving at that point also keeps i from running below j.
  while (i >= j && std::fabs(values[i - first]) <= x) {
    if (i == j) {
      clear();
      return 0;
    }
    --i;
  }
  if (j == first && i == last) return 1;
  float* fresh = new (std::nothrow) float[i - j + 1];
  // Without storage for the shorter array the cluster stays untrimmed but intact, hence the result
  // 1.
  if (fresh == nullptr) {
    spectra_text::ErrorLine("out of memory (rectify)");
    return 1;
  }
  std::copy(values + (j - first), values + (i - first) + 1, fresh);
  delete[] values;
  values = fresh;
  first = j;
  last = i;
  return 2;
}

// Scaling by 0 brings every value under the trim limit, so the cluster ends up empty.
void cluster::scale(float x) {
  for (unsigned i = 0; i < size(); ++i) values[i] *= x;
  rectify(kTrim);
}

int cluster::add_multiple(const cluster& other, float x) {
  if (other.empty()) return rectify(kTrim);
  // An empty cluster has first = 0; taking the minimum with it would stretch the range down to
  // mass 0.
  const unsigned lo = empty() ? other.first : std::min(first, other.first);
  const unsigned hi = empty() ? other.last : std::max(last, other.last);
  if (hi - lo >= kMaxSpan) {
    spectra_text::ErrorLine("out of memory (add_multiple)");
    return rectify(kTrim);
  }
  float* sum = new (std::nothrow) float[hi - lo + 1]();
  if (sum == nullptr) {
    spectra_text::ErrorLine("out of memory (add_multiple)");
    return rectify(kTrim);
  }
  for (unsigned i = 0; i <= hi - lo; ++i) sum[i] = value(lo + i) + x * other.value(lo + i);
  // The old array goes only after the sum is complete, so `other` may be this same cluster.
  delete[] values;
  values = sum;
  first = lo;
  last = hi;
  return rectify(kTrim);
}

// Masses add, so the product of entries a and b lands at a + b. [1,2] with 1 and 0.5, mixed with
// itself, gives [2,4] with 1, 1 and 0.25. Unlike add_multiple, a failure here empties the cluster.
void cluster::mix(const cluster& other) {
  if (empty() || other.empty() || values == nullptr || other.values == nullptr) {
    clear();
    return;
  }
  const unsigned long long lo = static_cast<unsigned long long>(first) + other.first;
  const unsigned long long hi = static_cast<unsigned long long>(last) + other.last;
  if (hi > 0xFFFFFFFFull || hi - lo >= kMaxSpan) {
    spectra_text::ErrorLine("out of memory (mix)");
    clear();
    return;
  }
  float* result = new (std::nothrow) float[hi - lo + 1]();
  if (result == nullptr) {
    spectra_text::ErrorLine("out of memory (mix)");
    clear();
    return;
  }
  const unsigned n = size(), on = other.size();
  for (unsigned a = 0; a < n; ++a)
    for (unsigned b = 0; b < on; ++b) result[a + b] += values[a] * other.values[b];
  delete[] values;
  values = result;
  first = static_cast<unsigned>(lo);
  last = static_cast<unsigned>(hi);
}

void cluster::copy(const cluster& other) {
  // Copying a cluster onto itself still trims it.
  if (&other != this) {
    if (other.empty() || other.values == nullptr) {
      clear();
      return;
    }
    if (!Allocate(other.size(), "out of memory (copy)")) return;
    first = other.first;
    last = other.last;
    std::copy(other.values, other.values + other.size(), values);
  }
  rectify(kTrim);
}

std::ostream& operator<<(std::ostream& out, const cluster& c) {
  out << '[' << c.first << ',' << c.last << "] ";
  if (!c.empty())
    for (unsigned i = 0; i <= c.last - c.first; ++i) out << c.first + i << ':' << c.value(c.first + i) << ' ';
  out << '\n';
  return out;
}
