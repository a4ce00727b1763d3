/*
 * Converts the bit set of a pattern bond to one byte and to a bracketed list of two-letter names,
 * and reads that list back. Writer and reader share one table of names and bits.
 */
#include "molgraph/bond_type.h"

#include "molgraph/text_io.h"

namespace karven4 {

namespace {

struct BondToken {
  const char* name;
  int bit;
};

// The order here is the order of output, so bits 9 are written as (si,ar).
constexpr BondToken kTokens[] = {{"si", BondType::kSingle},
                                 {"do", BondType::kDouble},
                                 {"tr", BondType::kTriple},
                                 {"ar", BondType::kAromatic}};

}  // namespace

void BondType::Serialize(std::ostream& os) const { WriteByte(os, bits_); }

std::ostream& operator<<(std::ostream& os, const BondType& type) {
  os << '(';
  bool first = true;
  for (const BondToken& token : kTokens) {
    if ((type.Bits() & token.bit) == 0) continue;
    if (!first) os << ',';
    os << token.name;
    first = false;
  }
  os << ')';
  return os;
}

// Blanks are skipped before the bracket only; inside it characters are taken one by one, so "(si,
// do)" fails.
std::istream& operator>>(std::istream& is, BondType& type) {
  is >> std::ws;
  if (is.get() != '(') {
    SetFail(is);
    return is;
  }
  if (is.peek() == ')') {
    is.get();
    if (is.good()) type.SetValue(0);
    return is;
  }
  // Collected apart and stored after the closing bracket, so a failed read leaves the type as it
  // was. Repeated names merge: (si,si) gives 1.
  int bits = 0;
  for (int tokens = 0;; ++tokens) {
    // Four names are the limit; a comma after the fourth fails the stream.
    if (tokens == 4) {
      SetFail(is);
      return is;
    }
    char name[2];
    int a = is.get();
    int b = is.get();
    if (a == EOF || b == EOF) {
      SetFail(is);
      return is;
    }
    name[0] = static_cast<char>(a);
    name[1] = static_cast<char>(b);
    for (const BondToken& token : kTokens) {
      if (name[0] == token.name[0] && name[1] == token.name[1]) bits |= token.bit;
    }
    int next = is.get();
    if (next == ')') break;
    if (next != ',') {
      SetFail(is);
      return is;
    }
  }
  if (is.good()) type.SetValue(bits);
  return is;
}

}  // namespace karven4
