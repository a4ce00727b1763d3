/*
 * Checks and summarises a list of integer parts, and hands it over as a bond partition when its
 * order allows.
 */
#include "molgraph/integer_partition.h"

#include <algorithm>
#include <set>

namespace karven4 {

bool IntegerPartition::IsValid() const {
  // Summed in a wider type so that large parts do not overflow before the comparison.
  long long sum = 0;
  for (int p : parts_) sum += p;
  return sum == n_;
}

int IntegerPartition::SmallestPart() const {
  int result = INT_MAX;
  for (int p : parts_) result = std::min(result, p);
  return result;
}

int IntegerPartition::LargestPart() const {
  int result = INT_MIN + 1;
  for (int p : parts_) result = std::max(result, p);
  return result;
}

int IntegerPartition::DistinctParts() const { return static_cast<int>(std::set<int>(parts_.begin(), parts_.end()).size()); }

int IntegerPartition::Multiplicity(int value) const {
  return static_cast<int>(std::count(parts_.begin(), parts_.end(), value));
}

bool IntegerPartition::CopyPartsTo(BondPartition& out) const {
  // Equal neighbours pass: 3, 3, 1 is accepted and 1, 3 is refused.
  for (size_t i = 1; i < parts_.size(); ++i) {
    if (parts_[i - 1] < parts_[i]) return false;
  }
  BondPartition copy;
  for (int p : parts_) copy.Append(p);
  // Carries over the sum out already had, not n_.
  copy.SetSum(out.Sum());
  out = copy;
  return true;
}

}  // namespace karven4
