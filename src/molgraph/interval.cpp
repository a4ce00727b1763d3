/*
 * Narrows integer ranges, words them for people, and writes and reads their bracketed text form.
 * Both output forms treat the largest int as an open upper end, and reading maps the word for it
 * back to that value.
 */
#include "molgraph/interval.h"

#include <algorithm>
#include <charconv>

#include "molgraph/text_io.h"

namespace karven4 {

// [0;5] cut with [3;INFTY] becomes [3;5], while [0;2] cut with [3;5] stays [0;2].
void Interval::Intersect(const Interval& other) {
  const Interval cut(std::max(min_, other.min_), std::min(max_, other.max_));
  if (cut.IsValid()) *this = cut;
}

std::string Interval::ToString(bool signedValues) const {
  const std::string minText = DecimalText(min_);
  const std::string maxText = DecimalText(max_);
  if (!signedValues) {
    // The order of the tests matters: 0-0 and the doubly infinite range also have equal ends and
    // would otherwise read as "exactly".
    if (min_ == 0 && max_ == 0) return "no";
    if (min_ == kInfinity && max_ == kInfinity) return "infinite";
    if (min_ == max_) return "exactly " + minText;
    if (min_ == 0 && max_ != kInfinity) return "at most " + maxText;
    if (min_ != 0 && max_ == kInfinity) return "at least " + minText;
    if (min_ == 0 && max_ == kInfinity) return "any";
    return minText + "-" + maxText;
  }
  const bool openMin = min_ == kSignedOpenMin;
  const bool openMax = max_ == kInfinity;
  // Here 0 is an ordinary bound, so [0;0] reads "exactly 0" and [0;4] reads "0-4".
  if (min_ == max_ && !openMin && !openMax) return "exactly " + minText;
  if (openMin && !openMax) return "at most " + maxText;
  if (!openMin && openMax) return "at least " + minText;
  if (openMin && openMax) return "any";
  return minText + "-" + maxText;
}

bool Interval::IsSingular() const {
  return (min_ == 1 && max_ == 1) || (min_ == 0 && max_ == 1) || (min_ == 1 && max_ == kInfinity);
}

std::ostream& operator<<(std::ostream& os, const Interval& interval) {
  os << '[';
  WriteDecimal(os, interval.Min());
  os << ';';
  if (interval.Max() == Interval::kInfinity) {
    os << "INFTY";
  } else {
    WriteDecimal(os, interval.Max());
  }
  os << ']';
  return os;
}

std::istream& operator>>(std::istream& is, Interval& interval) {
  is >> std::ws;
  if (is.get() != '[') {
    SetFail(is);
    return is;
  }
  int min = 0;
  if (!ReadIntC(is, min)) return is;
  if (is.get() != ';') {
    SetFail(is);
    return is;
  }
  std::string text;
  for (;;) {
    // End of input is neither digit, letter nor minus, so an unclosed bracket fails the stream
    // instead of looping.
    const int c = is.get();
    if (c == ']') break;
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // A leading minus too, so that the negative bounds the writer writes for
    // signed values read back.
    if (!digit && !letter && !(c == '-' && text.empty())) {
      SetFail(is);
      return is;
    }
    text.push_back(static_cast<char>(c));
  }
  int max = 0;
  if (text == "INFTY") {
    max = Interval::kInfinity;
  } else {
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, max);
    // Letters get through the loop for the sake of INFTY, so the number must use up the whole
    // text: "12A" stops at the A and fails, as does a value too large for int.
    if (text.empty() || res.ec != std::errc() || res.ptr != end) {
      SetFail(is);
      return is;
    }
  }
  if (max < min) {
    SetFail(is);
    return is;
  }
  // Reached only after every check, which is what leaves the caller's interval alone on failure.
  interval.Set(min, max);
  return is;
}

}  // namespace karven4
