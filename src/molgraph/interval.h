// An integer range [min;max]; max INT_MAX is open ("INFTY"). For counts an
// open lower end is 0, for signed values INT_MIN + 1.
#pragma once

#include <climits>
#include <istream>
#include <ostream>
#include <string>

namespace karven4 {

class Interval {
 public:
  static constexpr int kInfinity = INT_MAX;
  static constexpr int kSignedOpenMin = INT_MIN + 1;

  Interval() = default;
  Interval(int min, int max) : min_(min), max_(max) {}

  int Min() const { return min_; }
  int Max() const { return max_; }
  void Set(int min, int max) {
    min_ = min;
    max_ = max;
  }

  bool IsValid() const { return max_ >= min_; }
  // Keeps its bounds when the intersection would be empty.
  void Intersect(const Interval& other);
  // "at least 2", "exactly 3", "1-4", "any", "no", ...
  std::string ToString(bool signedValues = false) const;
  // [1;1], [0;1] and [1;INFTY], which take the singular noun.
  bool IsSingular() const;

  bool operator==(const Interval& other) const { return min_ == other.min_ && max_ == other.max_; }
  bool operator!=(const Interval& other) const { return !(*this == other); }

 private:
  int min_ = 0;
  int max_ = kInfinity;
};

// "[2;INFTY]". Reading fails the stream and keeps the interval on any
// deviation (a blank inside, max below min, a max that is no number).
std::ostream& operator<<(std::ostream& os, const Interval& interval);
std::istream& operator>>(std::istream& is, Interval& interval);

}  // namespace karven4
