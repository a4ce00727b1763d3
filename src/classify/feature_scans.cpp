// The features that scan the prepared spectrum or rank its peaks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "classify/spectral_features.h"

namespace feature_functions {
namespace {

// The k largest non-zero intensities from L to M, largest first; equal values count separately.
// The buffer is reused so that a classifier evaluated over and over does not allocate.
const std::vector<float>& Largest(const SpecFeat& f, std::size_t k) {
  // The returned reference is to this one buffer per thread, so the next call on the same thread
  // overwrites it. Finish with one result before asking for another.
  thread_local std::vector<float> e;
  e.clear();
  for (uint32_t m = f.low_mass; m <= f.high_mass; ++m)
    if (f.I(m) != 0.0f) e.push_back(f.I(m));
  const std::size_t n = std::min(k, e.size());
  std::partial_sort(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(n), e.end(), std::greater<float>());
  e.resize(n);
  return e;
}

// The molecular-ion peak: the most intense of the top eight masses, moved to the runner-up when that lies
// on the side `higher` asks for and reaches more than half the intensity.
uint32_t MolecularIon(const SpecFeat& f, bool higher) {
  const uint32_t top = f.high_mass;
  if (top < 7) return top;
  // Eight masses are searched, for example 93 to 100. At top = 7 the lower end is held at 1.
  const uint32_t bottom = std::max<uint32_t>(top - 7, 1);
  // The strict comparison while descending gives ties to the higher mass, and a range without any
  // peak leaves p1 at top.
  uint32_t p1 = top;
  float i1 = 0.0f;
  for (uint32_t m = top; m >= bottom; --m)
    if (f.I(m) > i1) {
      p1 = m;
      i1 = f.I(m);
    }
  uint32_t p2 = top;
  float i2 = 0.0f;
  for (uint32_t m = top; m >= bottom; --m)
    if (m != p1 && f.I(m) > i2) {
      p2 = m;
      i2 = f.I(m);
    }
  const bool side = higher ? p2 > p1 : p2 < p1;
  // With 80 at p1 and 50 at p2 the ratio 0.625 moves the ion if the side fits; with 40 it is
  // exactly 0.5 and p1 stays.
  if (side && f.I(p1) > 0.0f && static_cast<double>(f.I(p2)) / f.I(p1) > 0.5) p1 = p2;
  return p1;
}

// 100 s / q, or 100 s when q is 0.
double Ratio(float s, float q) { return q != 0.0f ? 100.0 * s / q : 100.0 * s; }

}  // namespace

double C13A(const SpecFeat& f) {
  const uint32_t top = f.high_mass;
  // The accepted ratio of neighbouring peaks grows with the highest mass: at 300, k is 0.275, so
  // ratios from 0.22 to 0.275 count.
  const float k = static_cast<float>(top * 0.0009166666666666668);
  float sum = 0.0f;
  int n = 0;
  // The test i < top ends the loop at once when top is 0 and top - 1 wraps around.
  for (uint32_t i = top - 1; i >= 1 && i < top; --i) {
    const double a = f.I(i), next = f.I(i + 1);
    if (a > 10 && 0.8 * k * a <= next && next <= k * a) {
      sum += static_cast<float>(next / a);
      ++n;
    }
    // Stops after the fourth accepted pair, or once mass 39 has been looked at.
    if (n > 3 || i < 40) break;
  }
  return n > 0 ? 100.0 * sum / n : top * 0.07142857142857142;
}

double HIMP(const SpecFeat& f) {
  const auto& e = Largest(f, 5);
  if (e.empty()) return f.high_mass;
  // The last entry is the fifth largest intensity, or the smallest when there are fewer peaks. The
  // scan from the top then finds the highest mass that reaches it.
  const float t = e.back();
  for (uint32_t m = f.high_mass; m >= f.low_mass && m >= 1; --m)
    if (f.I(m) >= t) return m;
  return f.high_mass;
}

double SYMX(const SpecFeat& f) {
  const uint32_t lo = f.low_mass, top = f.high_mass;
  uint32_t best_z = lo;
  float best = 0.0f;
  for (uint32_t z = lo; z <= top; ++z) {
    float s = 0.0f;
    // j = 0 contributes the square of the centre peak itself. The limits keep both partners within
    // lo to top, and on equal sums the lowest centre wins.
    for (uint32_t j = 0; j <= top - z && z - j >= lo && j <= z; ++j) s += f.I(z - j) * f.I(z + j);
    if (s > best) {
      best = s;
      best_z = z;
    }
  }
  return 100.0 * best_z / top;
}

double MD14(const SpecFeat& f) {
  int a1 = f.first_arg;
  const int a2 = f.second_arg;
  // A second argument of 39 selects the precomputed table instead of a starting mass.
  if (a2 == 39) return f.mod14[std::clamp(a1, 1, 14)];
  // Masses count when they share a1's remainder modulo 14: for a1 = 43 that is 1, so 15, 29 and 43
  // belong together. The result is their percentage of the intensity from start upwards.
  const int r = a1 % 14;
  const uint32_t start = a2 == 0 ? 1 : static_cast<uint32_t>(a2);
  float part = 0.0f, total = 0.0f;
  for (uint32_t m = start; m <= f.high_mass; ++m) {
    total += f.I(m);
    if (static_cast<int>(m % 14) == r) part += f.I(m);
  }
  return total != 0.0f ? 100.0 * part / total : 0.0;
}

double LOSS(const SpecFeat& f) {
  const uint32_t p = MolecularIon(f, true);
  const uint32_t d = static_cast<uint32_t>(f.first_arg);
  // The logarithm maps intensity 0 to 0 and 100 to about 100. A loss that is not smaller than the
  // ion's mass gives 0.
  return d < p ? 14.47 * std::log(10.0 * f.I(p - d) + 1.0) : 0.0;
}

double MIQN(const SpecFeat& f) {
  const int64_t d = f.first_arg;
  if (static_cast<int64_t>(f.high_mass) + d < 0 || f.high_mass <= 1) return 0.0;
  const uint32_t p = MolecularIon(f, false);
  const uint32_t ud = static_cast<uint32_t>(f.first_arg);
  double x = f.I(p);
  double y = p > ud ? f.I(p - ud) : 1.0;
  // Raising both intensities to at least 1 keeps the quotient and its logarithm finite when a peak
  // is absent.
  if (x < 1) x = 1;
  if (y < 1) y = 1;
  return std::log(x / y);
}

namespace {
// Autocorrelation over lo..hi with the lag term counting up to `upper`; `weighted` multiplies each
// intensity by its mass first.
void Correlate(const SpecFeat& f, uint32_t lo, uint32_t hi, uint32_t upper, bool weighted, float& s, float& q) {
  const uint32_t d = static_cast<uint32_t>(f.first_arg);
  s = q = 0.0f;
  auto w = [&](uint32_t m) { return weighted ? static_cast<float>(m) * f.I(m) : f.I(m); };
  for (uint32_t m = lo; m <= hi && m >= lo; ++m) {
    const float v = w(m);
    q += v * v;
    const uint32_t k = m + d;
    // Only the partner is cut off at `upper`; the squares in q cover every mass from lo to hi.
    if (k <= upper) s += w(k) * v;
    if (m == UINT32_MAX) break;
  }
}
}  // namespace

double ACLH(const SpecFeat& f) {
  const uint32_t h = f.high_mass / 2;
  if (f.low_mass > h) return 0.0;
  // Passing h as both limits keeps each pair entirely within the lower half.
  float s, q;
  Correlate(f, f.low_mass, h, h, false, s, q);
  return Ratio(s, q);
}

double ACUH(const SpecFeat& f) {
  const uint32_t h = f.high_mass / 2;
  float s, q;
  Correlate(f, h, f.high_mass, f.high_mass, false, s, q);
  return Ratio(s, q);
}

double AUCO(const SpecFeat& f) {
  float s, q;
  Correlate(f, f.low_mass, f.high_mass, f.high_mass, false, s, q);
  // Divides by the table's own sum of squares, whereas the other correlations use the q just
  // computed.
  return Ratio(s, f.sum_sq_int);
}

double WACO(const SpecFeat& f) {
  float s, q;
  Correlate(f, f.low_mass, f.high_mass, f.high_mass, true, s, q);
  return Ratio(s, q);
}

double BARB(const SpecFeat& f) {
  if (f.high_mass < 142) return 11;
  // The result is the rank of the first intensity that some key mass reaches, 1 being the
  // strongest. When none does, the list length is returned, which equals the last rank.
  const auto& e = Largest(f, 10);
  static constexpr uint32_t kKeys[] = {112, 124, 141, 156, 167, 178, 169, 184, 185, 195, 207};
  for (std::size_t r = 0; r < e.size(); ++r)
    for (uint32_t key : kKeys)
      if (key <= f.high_mass && f.I(key) >= e[r]) return static_cast<double>(r + 1);
  return static_cast<double>(e.size());
}

double NITR(const SpecFeat& f) {
  const auto& e = Largest(f, 15);
  if (e.empty()) return 0;
  const float t = e.back();
  // Equal intensities can let more than fifteen peaks reach the threshold. The budget ends the
  // count at fifteen, favouring the higher masses.
  int budget = 15, odd = 0;
  for (uint32_t m = f.high_mass; m >= f.low_mass && m >= 1 && budget > 0; --m)
    if (f.I(m) >= t) {
      --budget;
      odd += m % 2;
    }
  return odd;
}

}  // namespace feature_functions
