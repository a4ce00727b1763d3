/*
 * Does schoolbook arithmetic on vectors of decimal digits. Operations work on raw cells first and
 * then restore the normal form: each cell 0 to 9, no leading zeros, and a single 0 for zero.
 * Comparison, degree and the zero test rely on that form. Products and quotients are built in a
 * scratch vector that is swapped in at the end and is not part of the value.
 */
#include "molgraph/long_int.h"

#include <algorithm>

#include "molgraph/karven_err.h"

namespace karven4 {

LongInt::LongInt(int value) {
  if (value < 0) throw KarvenErr("error in LongInt::LongInt: negative value !\n");
  // Runs at least once, so that 0 still gets its one digit.
  do {
    digits_.push_back(value % 10);
    value /= 10;
  } while (value > 0);
}

LongInt LongInt::FromDecimal(const std::string& text) {
  if (text.empty()) throw KarvenErr("error in LongInt::FromDecimal: no digits !\n");
  LongInt result;
  result.digits_.clear();
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (*it < '0' || *it > '9') throw KarvenErr("error in LongInt::FromDecimal: not a digit !\n");
    result.digits_.push_back(*it - '0');
  }
  // Leading zeros are accepted and dropped here: "007" becomes 7.
  result.Trim();
  return result;
}

void LongInt::Trim() {
  while (digits_.size() > 1 && digits_.back() == 0) digits_.pop_back();
  if (digits_.empty()) digits_.push_back(0);
}

// Needs at least one cell. For 12 * 34 the raw cells 8, 10, 3, 0, lowest first, become 8, 0, 4, 0
// and are trimmed to 408.
void LongInt::CarryAndTrim() {
  for (size_t i = 0; i + 1 < digits_.size(); ++i) {
    digits_[i + 1] += digits_[i] / 10;
    digits_[i] %= 10;
  }
  while (digits_.back() >= 10) {
    const int32_t carry = digits_.back() / 10;
    digits_.back() %= 10;
    digits_.push_back(carry);
  }
  Trim();
}

LongInt& LongInt::operator+=(const LongInt& other) {
  // One spare cell for the final carry, trimmed again if it stays 0.
  const size_t size = std::max(digits_.size(), other.digits_.size()) + 1;
  digits_.resize(size, 0);
  for (size_t i = 0; i < other.digits_.size(); ++i) digits_[i] += other.digits_[i];
  CarryAndTrim();
  return *this;
}

int LongInt::Compare(const LongInt& other, int shift) const {
  const int mine = Degree();
  // Both sides lack leading zeros, so the longer number is the larger, and digits matter only at
  // equal degree. Zero stays zero under any shift and is handled apart.
  const int theirs = other.Degree() + (other.IsZero() ? 0 : shift);
  if (other.IsZero()) return IsZero() ? 0 : 1;
  if (mine != theirs) return mine > theirs ? 1 : -1;
  for (int i = mine; i >= 0; --i) {
    const int32_t a = digits_[static_cast<size_t>(i)];
    // Positions below the shift count as 0: 1234 against 12 shifted by 2 ties on 1 and 2, then 3
    // beats 0.
    const int32_t b = i - shift >= 0 ? other.digits_[static_cast<size_t>(i - shift)] : 0;
    if (a != b) return a > b ? 1 : -1;
  }
  return 0;
}

void LongInt::SubtractShifted(const LongInt& other, int shift) {
  int32_t borrow = 0;
  for (size_t i = static_cast<size_t>(shift); i < digits_.size(); ++i) {
    const size_t k = i - static_cast<size_t>(shift);
    int32_t d = digits_[i] - borrow - (k < other.digits_.size() ? other.digits_[k] : 0);
    borrow = 0;
    if (d < 0) {
      d += 10;
      borrow = 1;
    }
    digits_[i] = d;
    // Past the other number's digits only a borrow can change anything. In 1000 - 1 it runs to the
    // top, leaving 0999, which is trimmed to 999.
    if (k >= other.digits_.size() && borrow == 0) break;
  }
  Trim();
}

LongInt& LongInt::operator-=(const LongInt& other) {
  // Checked before any digit changes, since a borrow out of the top cell would be lost.
  if (Compare(other) < 0) throw KarvenErr("error in LongInt::minus !\n");
  SubtractShifted(other, 0);
  return *this;
}

LongInt& LongInt::operator*=(const LongInt& other) {
  scratch_.assign(digits_.size() + other.digits_.size(), 0);
  for (size_t i = 0; i < digits_.size(); ++i) {
    if (digits_[i] == 0) continue;
    for (size_t j = 0; j < other.digits_.size(); ++j) scratch_[i + j] += digits_[i] * other.digits_[j];
    // Keep the partial sums small enough for 32-bit cells on long operands.
    if (i % 16 == 15) {
      for (size_t k = 0; k + 1 < scratch_.size(); ++k) {
        scratch_[k + 1] += scratch_[k] / 10;
        scratch_[k] %= 10;
      }
    }
  }
  digits_.swap(scratch_);
  CarryAndTrim();
  return *this;
}

LongInt& LongInt::operator/=(const LongInt& other) {
  if (other.IsZero()) throw KarvenErr("error in LongInt::operator/= : division by 0 !\n");
  if (Compare(other) < 0) {
    digits_.assign(1, 0);
    return *this;
  }
  const int top = Degree() - other.Degree();
  scratch_.assign(static_cast<size_t>(top) + 1, 0);
  // Long division by repeated subtraction. The remainder stays below other * 10^(shift + 1), so
  // each quotient digit is at most 9. For 125 / 5 the shifts 2, 1, 0 subtract 0, 2 and 5 times,
  // giving 025, trimmed to 25.
  for (int shift = top; shift >= 0; --shift) {
    while (Compare(other, shift) >= 0) {
      SubtractShifted(other, shift);
      ++scratch_[static_cast<size_t>(shift)];
    }
  }
  // The remainder ends up in the scratch vector and is discarded.
  digits_.swap(scratch_);
  Trim();
  return *this;
}

int LongInt::ToInt() const {
  // Unsigned, because wrapping is defined there and signed overflow is not.
  uint32_t value = 0;
  uint32_t power = 1;
  for (int32_t d : digits_) {
    value += static_cast<uint32_t>(d) * power;
    power *= 10u;
  }
  return static_cast<int>(value);
}

std::string LongInt::ToString() const {
  std::string text;
  text.reserve(digits_.size());
  for (auto it = digits_.rbegin(); it != digits_.rend(); ++it) text.push_back(static_cast<char>('0' + *it));
  return text;
}

std::ostream& operator<<(std::ostream& os, const LongInt& value) { return os << value.ToString(); }

}  // namespace karven4
