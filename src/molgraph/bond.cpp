/*
 * Stores a bond as one byte and prints it as a decimal between blanks; both readers change the
 * bond only after a successful read.
 */
#include "molgraph/bond.h"

#include "molgraph/text_io.h"

namespace karven4 {

void Bond::Serialize(std::ostream& os) const { WriteByte(os, value_); }

std::istream& Bond::Deserialize(std::istream& is) {
  char byte = 0;
  if (!is.get(byte)) return is;
  // Read as signed: bytes 128 to 255 become -128 to -1 and are refused, 0 to 127 pass.
  const int value = static_cast<int8_t>(byte);
  if (value < 0) {
    SetFail(is);
    return is;
  }
  value_ = value;
  return is;
}

std::ostream& operator<<(std::ostream& os, const Bond& bond) {
  os << ' ';
  WriteDecimal(os, bond.Value());
  os << ' ';
  return os;
}

std::istream& operator>>(std::istream& is, Bond& bond) {
  int value = 0;
  if (ReadIntC(is, value)) bond.SetValue(value);
  return is;
}

}  // namespace karven4
