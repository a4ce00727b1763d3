// The bond multiplicities of one atom, largest first, with the valence they
// make up (kept by the owner).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace karven4 {

class BondPartition {
 public:
  BondPartition() = default;

  // False (and no change) when m is larger than the last multiplicity.
  bool Append(int m);
  // False (and no change) when m would break the non-increasing order.
  bool SetPart(int i, int m);
  int Count(int m) const;
  int Back() const { return parts_.back(); }
  void Resize(int n) { parts_.resize(static_cast<size_t>(n), 0); }
  int Size() const { return static_cast<int>(parts_.size()); }
  int operator[](int i) const { return parts_[static_cast<size_t>(i)]; }
  int Sum() const { return sum_; }
  void SetSum(int sum) { sum_ = sum; }
  // "2 single, 1 double bond"
  std::string ToText() const;

  bool operator==(const BondPartition& other) const { return parts_ == other.parts_ && sum_ == other.sum_; }

 private:
  std::vector<int> parts_;
  int sum_ = 0;
};

// "3,1"
std::ostream& operator<<(std::ostream& os, const BondPartition& partition);

}  // namespace karven4
