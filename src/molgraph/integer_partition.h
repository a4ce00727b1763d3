#pragma once

#include <climits>
#include <vector>

#include "molgraph/bond_partition.h"

namespace karven4 {

class Block {};

// A partition of the integer n into parts.
class IntegerPartition : public Block {
 public:
  explicit IntegerPartition(int n) : n_(n) {}
  IntegerPartition(const IntegerPartition&) = default;
  IntegerPartition& operator=(const IntegerPartition&) = default;
  virtual ~IntegerPartition() = default;

  // The parts add up to n.
  virtual bool IsValid() const;
  void Append(int part) { parts_.push_back(part); }
  const std::vector<int>& Parts() const { return parts_; }
  int N() const { return n_; }

  int SmallestPart() const;  // INT_MAX without parts
  int LargestPart() const;   // INT_MIN + 1 without parts
  int DistinctParts() const;
  int Multiplicity(int value) const;
  // False (out unchanged) when the parts are not in non-increasing order.
  bool CopyPartsTo(BondPartition& out) const;

 private:
  std::vector<int> parts_;
  int n_ = 0;
};

}  // namespace karven4
