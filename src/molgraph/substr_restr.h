// A condition on the atoms of a substructure that an occurrence must meet
// beyond its shape. Atom numbers are 0-based atoms of the owning substructure.
#pragma once

#include <ostream>
#include <string>

namespace karven4 {

class SubstrRestr {
 public:
  virtual bool ContainsAtom(int atom) const = 0;
  // Every referenced atom number above `atom` moves down by one.
  virtual void AtomRemoved(int atom) = 0;
  virtual ~SubstrRestr() = default;
  virtual SubstrRestr* Clone() const = 0;
  virtual bool operator==(const SubstrRestr& other) const = 0;
  virtual bool operator!=(const SubstrRestr& other) const { return !(*this == other); }
  virtual std::string ToString() const = 0;
  // The fields in the keyword text form; the keyword is the factory's part.
  virtual std::ostream& Write(std::ostream& os) const = 0;
  // True when every referenced atom lies in 0..atomCount-1.
  virtual bool AtomsWithin(int atomCount) const = 0;
};

inline std::ostream& operator<<(std::ostream& os, const SubstrRestr& restriction) { return restriction.Write(os); }

}  // namespace karven4
