// A non-negative decimal big integer (digits least significant first).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace karven4 {

class LongInt {
 public:
  LongInt() : digits_{0} {}
  // A negative value throws karven4::KarvenErr.
  LongInt(int value);  // NOLINT: counts convert implicitly
  LongInt(const LongInt&) = default;
  LongInt& operator=(const LongInt&) = default;

  // Decimal digits only; anything else throws karven4::KarvenErr.
  static LongInt FromDecimal(const std::string& text);

  LongInt& operator+=(const LongInt& other);
  // Throws karven4::KarvenErr (and keeps the value) when the result would be
  // negative.
  LongInt& operator-=(const LongInt& other);
  LongInt& operator*=(const LongInt& other);
  // Quotient; dividing by 0 throws karven4::KarvenErr and keeps the value.
  LongInt& operator/=(const LongInt& other);

  bool operator==(const LongInt& other) const { return digits_ == other.digits_; }
  bool operator!=(const LongInt& other) const { return !(*this == other); }
  bool operator>(const LongInt& other) const { return Compare(other) > 0; }
  bool operator>=(const LongInt& other) const { return Compare(other) >= 0; }
  bool operator<(const LongInt& other) const { return Compare(other) < 0; }
  bool operator<=(const LongInt& other) const { return Compare(other) <= 0; }

  // Sum of digit * 10^i in 32-bit arithmetic, wrapping for large values.
  int ToInt() const;
  std::string ToString() const;
  int Degree() const { return static_cast<int>(digits_.size()) - 1; }
  bool IsZero() const { return digits_.size() == 1 && digits_[0] == 0; }

 private:
  // -1, 0, 1 for this compared with other * 10^shift.
  int Compare(const LongInt& other, int shift = 0) const;
  // Subtracts other * 10^shift; the caller made sure it does not go below 0.
  void SubtractShifted(const LongInt& other, int shift);
  void CarryAndTrim();
  void Trim();

  std::vector<int32_t> digits_;
  std::vector<int32_t> scratch_;
};

inline LongInt operator+(LongInt a, const LongInt& b) { return a += b; }
inline LongInt operator-(LongInt a, const LongInt& b) { return a -= b; }
inline LongInt operator*(LongInt a, const LongInt& b) { return a *= b; }
inline LongInt operator/(LongInt a, const LongInt& b) { return a /= b; }

std::ostream& operator<<(std::ostream& os, const LongInt& value);

}  // namespace karven4
