// One step of a fragmentation scheme: an educt pattern that is rewritten into
// a product pattern with the same atoms (product atom i is what becomes of
// educt atom i), and the name the dialogs list it by.
#pragma once

#include <istream>
#include <string>

#include "molgraph/drafo_substr.h"

namespace karven4 {

class Reaction {
 public:
  Reaction() = default;
  Reaction(const DrafoSubstr& educt, const DrafoSubstr& product);
  Reaction(const Reaction& other);
  Reaction& operator=(const Reaction& other);
  ~Reaction() = default;

  void SetName(const std::string& name) { name_ = name; }
  DrafoSubstr& Educt() { return educt_; }
  const DrafoSubstr& Educt() const { return educt_; }
  DrafoSubstr& Product() { return product_; }
  const DrafoSubstr& Product() const { return product_; }
  std::string& Name() { return name_; }
  const std::string& Name() const { return name_; }

  // Sums over the atom types; the callers sort reactions into ionisations
  // and fragmentations by them.
  int EductMinCharge() const { return educt_.MinChargeSum(); }
  int EductMaxCharge() const { return educt_.MaxChargeSum(); }
  int EductMinRadicals() const { return educt_.MinRadicalSum(); }
  int EductMaxRadicals() const { return educt_.MaxRadicalSum(); }
  int ProductMinCharge() const { return product_.MinChargeSum(); }
  int ProductMinRadicals() const { return product_.MinRadicalSum(); }

  // Neutral educt, charged radical product.
  bool IsIonisation() const;
  // Not an ionisation, and the educt carries a charge or a radical.
  bool IsFragmentation() const;

 private:
  DrafoSubstr educt_;
  DrafoSubstr product_;
  std::string name_;
};

// One reaction record: "$RXN" block header of five lines whose fourth is the
// name, the educt molfile, a separator line and the product molfile. On any
// failure the stream is failed or bad and the target keeps its value; an
// educt without atoms or a product of another atom count sets bad.
std::istream& operator>>(std::istream& is, Reaction& reaction);

}  // namespace karven4
