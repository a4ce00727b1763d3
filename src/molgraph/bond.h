#pragma once

#include <istream>
#include <ostream>

#include "molgraph/serializable.h"

namespace karven4 {

// A bond multiplicity; 0 means no bond.
class Bond : public Serializable {
 public:
  Bond() = default;
  Bond(int value) : value_(value) {}  // NOLINT: bonds are made from their value everywhere
  Bond(const Bond&) = default;
  Bond& operator=(const Bond&) = default;
  ~Bond() override = default;

  int Value() const { return value_; }
  void SetValue(int value) { value_ = value; }
  bool operator==(const Bond& other) const { return value_ == other.value_; }
  bool operator!=(const Bond& other) const { return value_ != other.value_; }

  // One byte: the low byte of the value.
  void Serialize(std::ostream& os) const override;
  // One byte; a negative value fails the stream and keeps the bond.
  std::istream& Deserialize(std::istream& is);

 private:
  int value_ = 0;
};

// " 2 "
std::ostream& operator<<(std::ostream& os, const Bond& bond);
std::istream& operator>>(std::istream& is, Bond& bond);

}  // namespace karven4
