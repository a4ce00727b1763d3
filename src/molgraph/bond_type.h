#pragma once

#include <istream>
#include <ostream>

#include "molgraph/serializable.h"

namespace karven4 {

// The bond kinds a pattern bond admits: 1 single, 2 double, 4 triple,
// 8 aromatic; 0 means no bond.
class BondType : public Serializable {
 public:
  static constexpr int kSingle = 1;
  static constexpr int kDouble = 2;
  static constexpr int kTriple = 4;
  static constexpr int kAromatic = 8;

  BondType() = default;
  BondType(int bits) : bits_(bits) {}  // NOLINT: pattern bonds are made from their bits everywhere
  BondType(const BondType&) = default;
  BondType& operator=(const BondType&) = default;
  ~BondType() override = default;

  int Bits() const { return bits_; }
  // The graph treats the bits as the bond's value (0 = no bond).
  int Value() const { return bits_; }
  void SetValue(int bits) { bits_ = bits; }
  bool operator==(const BondType& other) const { return bits_ == other.bits_; }
  bool operator!=(const BondType& other) const { return bits_ != other.bits_; }

  void Serialize(std::ostream& os) const override;

 private:
  int bits_ = 0;
};

// (si,do); () for no bit, and () reads back as 0.
std::ostream& operator<<(std::ostream& os, const BondType& type);
std::istream& operator>>(std::istream& is, BondType& type);

}  // namespace karven4
