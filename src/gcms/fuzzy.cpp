/*
 * Keeps truth values within 0 and 1 by clamping after each operation, so the order of operations
 * matters: 0.9 + 0.3 - 0.3 ends at 0.7, not 0.9.
 */
#include "gcms/fuzzy.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <ostream>

float Fuzzy::Clamp(long double x) {
  // NaN fails every comparison, so it needs its own test to end as 0.
  if (std::isnan(x) || x < 0.0L) return 0.0f;
  const float f = static_cast<float>(x);
  // The float may round above 1 although x did not exceed it, or below 0.
  if (x > 1.0L || f > 1.0f) return 1.0f;
  return f < 0.0f ? 0.0f : f;
}

Fuzzy& Fuzzy::operator+=(const Fuzzy& other) {
  value_ = Clamp(static_cast<long double>(value_) + static_cast<long double>(other.value_));
  return *this;
}

Fuzzy& Fuzzy::operator-=(const Fuzzy& other) {
  value_ = Clamp(static_cast<long double>(value_) - static_cast<long double>(other.value_));
  return *this;
}

Fuzzy& Fuzzy::operator*=(float x) {
  value_ = Clamp(static_cast<long double>(value_) * static_cast<long double>(x));
  return *this;
}

// Clamps as well, so a value stored with SetRaw comes into range once it is copied, for instance
// into a result.
Fuzzy& Fuzzy::operator=(const Fuzzy& other) {
  value_ = Clamp(other.value_);
  return *this;
}

std::ostream& operator<<(std::ostream& out, const Fuzzy& f) { return out << " " << f.Get() << " "; }

bool result::Set(const Fuzzy& f, int i) {
  if (!InRange(i)) return false;
  entries_[static_cast<size_t>(i)] = f;
  return true;
}

bool result::Add(const Fuzzy& f, int i) {
  if (!InRange(i)) return false;
  entries_[static_cast<size_t>(i)] += f;
  return true;
}

std::ostream& operator<<(std::ostream& out, const result& r) {
  for (int i = 0; i < result::kEntries; ++i) {
    char text[32];
    // Formatted apart from the stream, so its precision and float flags do not change the single
    // decimal.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(r.Get(i)));
    out << ' ' << std::setw(2) << ' ' << text << ' ';
  }
  return out << std::endl;
}
