/*
 * Keeps the multiplicities of an atom in non-increasing order by refusing changes that would break
 * it, and renders them as words or as a comma list.
 */
#include "molgraph/bond_partition.h"

#include "molgraph/text_io.h"

namespace karven4 {

bool BondPartition::Append(int m) {
  if (!parts_.empty() && parts_.back() < m) return false;
  parts_.push_back(m);
  return true;
}

// Checks only the two neighbours, which is enough as the rest is already ordered. In 3,2,1 the
// middle part may become 3 or 1, but not 4 or 0. The index i has to be valid.
bool BondPartition::SetPart(int i, int m) {
  if (i > 0 && parts_[static_cast<size_t>(i - 1)] < m) return false;
  if (i + 1 < Size() && m < parts_[static_cast<size_t>(i + 1)]) return false;
  parts_[static_cast<size_t>(i)] = m;
  return true;
}

int BondPartition::Count(int m) const {
  int count = 0;
  for (int p : parts_) count += p == m ? 1 : 0;
  return count;
}

// Only the last group present carries the word "bond": 2,1,1 gives "2 single, 1 double bond".
// Multiplicities outside 1 to 3 are not mentioned.
std::string BondPartition::ToText() const {
  const int s = Count(1);
  const int d = Count(2);
  const int t = Count(3);
  std::string text;
  if (s > 0) {
    text += DecimalText(s) + " single";
    text += (d > 0 || t > 0) ? ", " : (s == 1 ? " bond" : " bonds");
  }
  if (d > 0) {
    text += DecimalText(d) + " double";
    text += t > 0 ? ", " : (d == 1 ? " bond" : " bonds");
  }
  if (t > 0) text += DecimalText(t) + (t == 1 ? " triple bond" : " triple bonds");
  return text;
}

std::ostream& operator<<(std::ostream& os, const BondPartition& partition) {
  for (int i = 0; i < partition.Size(); ++i) {
    if (i > 0) os << ',';
    WriteDecimal(os, partition[i]);
  }
  return os;
}

}  // namespace karven4
