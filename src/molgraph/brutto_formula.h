// A molecular formula as element symbols with atom counts.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "molgraph/multiplicity_vector.h"

namespace karven4 {

class BruttoFormula : public MultiplicityVector<std::string, int> {
 public:
  BruttoFormula() = default;
  BruttoFormula(const BruttoFormula&) = default;
  BruttoFormula& operator=(const BruttoFormula&) = default;
  ~BruttoFormula() override = default;

  void SetCount(int index, const std::string& symbol, const int& count) override;
  void Append(const std::string& symbol, const int& count) override;

  void Add(const std::string& symbol);
  void Remove(const std::string& symbol);
  // Equal as multisets of (symbol, count), whatever the order.
  bool operator==(const BruttoFormula& other) const;
  bool operator!=(const BruttoFormula& other) const { return !(*this == other); }

  void MoveHydrogenLast();
  // C, then H, then the other symbols in byte order.
  void SortHill();
  int AtomCount() const;
  int HeavyAtomCount() const;
  int HydrogenCount() const;
  // Hill order, counts of 1 left out: C6H6O.
  std::string ToString() const;

  void RemoveAt(int index);
};

// "BF  n\n", the entries "Sy count    ", "\nBF_END\n". Reading fails the
// stream and keeps the formula on a syntax error or a negative count; a
// repeated symbol throws. An empty formula reads back.
std::ostream& operator<<(std::ostream& os, const BruttoFormula& formula);
std::istream& operator>>(std::istream& is, BruttoFormula& formula);

}  // namespace karven4
