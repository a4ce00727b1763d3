/*
 * Classifies reactions by the charge and radical sums of their patterns and reads them from a
 * stream. The reader collects both patterns and the name in locals and assigns the target last, so
 * a failure on the way leaves it untouched.
 */
#include "molgraph/reaction.h"

#include <string>

namespace karven4 {

namespace {

// A line as it stands, carriage return included, up to the line feed.
bool ReadRawLine(std::istream& is, std::string& line) { return static_cast<bool>(std::getline(is, line)); }

}  // namespace

Reaction::Reaction(const DrafoSubstr& educt, const DrafoSubstr& product) {
  educt_ = educt;
  product_ = product;
}

Reaction::Reaction(const Reaction& other) { *this = other; }

Reaction& Reaction::operator=(const Reaction& other) {
  if (this == &other) return *this;
  educt_ = other.educt_;
  product_ = other.product_;
  name_ = other.name_;
  return *this;
}

bool Reaction::IsIonisation() const {
  // The educt's upper sums must be 0, while the product's lower sums must be exactly 1; a sum of 2
  // does not qualify.
  return EductMaxCharge() == 0 && EductMaxRadicals() == 0 && ProductMinRadicals() == 1 && ProductMinCharge() == 1;
}

bool Reaction::IsFragmentation() const {
  return !IsIonisation() && (EductMinCharge() == 1 || EductMinRadicals() == 1);
}

std::istream& operator>>(std::istream& is, Reaction& reaction) {
  std::string name;
  std::string line;
  for (int k = 1; k <= 6; ++k) {
    if (!ReadRawLine(is, line)) return is;
    if (k == 4) name = line;
  }
  DrafoSubstr educt;
  educt.Read(is);
  if (is.fail() || is.bad()) return is;
  if (!ReadRawLine(is, line)) return is;
  DrafoSubstr product;
  product.Read(is);
  if (is.fail() || is.bad()) return is;
  if (educt.AtomCount() < 1 || product.AtomCount() != educt.AtomCount()) {
    is.setstate(std::ios_base::badbit);
    return is;
  }
  // The new Reaction has an empty name, so the name is set after this assignment.
  reaction = Reaction(educt, product);
  if (!name.empty() && name.back() == '\r') name.pop_back();
  reaction.SetName(name);
  return is;
}

}  // namespace karven4
