// The four restriction kinds: hybridisation of atoms, distance between two
// atoms, occurrences of a neighbour substructure near atoms, and atoms on a
// ring of a given size.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "molgraph/bond_partition.h"
#include "molgraph/clone_ptr.h"
#include "molgraph/interval.h"
#include "molgraph/substr_restr.h"
#include "molgraph/substructure.h"

namespace karven4 {

// Common base of the kinds that apply to a list of atoms. It leaves Clone and operator== open, so
// it stays abstract, and the derived ToString and Write call its versions by qualified name to put
// the list into their own output.
class SubstrRestrAtoms : public SubstrRestr {
 public:
  bool ContainsAtom(int atom) const override;
  void AtomRemoved(int atom) override;
  std::string ToString() const override;
  std::ostream& Write(std::ostream& os) const override;
  bool AtomsWithin(int atomCount) const override;
  // Stored sorted ascending.
  void SetAtoms(const std::vector<int>& atoms);
  const std::vector<int>& Atoms() const { return atoms_; }
  // The count, then the atoms; a negative count makes the stream bad.
  std::istream& ReadAtoms(std::istream& is);

 protected:
  std::string AtomWord(bool upper) const;
  // Sorted ascending whenever set through SetAtoms, and AtomRemoved keeps that order; equality in
  // the derived kinds depends on it.
  std::vector<int> atoms_;
};

// Requires the listed atoms to be incident to exactly the bonds of a partition, whose entries lie
// in 1..3 and never increase when they come from Read.
class SubstrRestrHybrid : public SubstrRestrAtoms {
 public:
  SubstrRestrHybrid() = default;
  void Set(const BondPartition& bonds, const std::vector<int>& atoms);
  const BondPartition& Bonds() const { return bonds_; }
  // Returns the derived type, so a caller that knows the kind needs no cast; the caller owns the
  // copy.
  SubstrRestrHybrid* Clone() const override { return new SubstrRestrHybrid(*this); }
  bool operator==(const SubstrRestr& other) const override;
  std::string ToString() const override;
  std::ostream& Write(std::ostream& os) const override;
  // A multiplicity larger than the one before it fails the read.
  std::istream& Read(std::istream& is);

 private:
  BondPartition bonds_;
};

// Relates exactly two atoms and therefore derives from SubstrRestr directly instead of holding a
// list. The two are interchangeable in comparisons.
class SubstrRestrDistance : public SubstrRestr {
 public:
  // Both atoms start as 0, a pair that Read would refuse, so the object means nothing until Set or
  // a successful Read.
  SubstrRestrDistance() : distance_(0, 0) {}
  void Set(int atomA, int atomB, const Interval& distance);
  int AtomA() const { return atomA_; }
  int AtomB() const { return atomB_; }
  const Interval& Distance() const { return distance_; }
  bool ContainsAtom(int atom) const override { return atom == atomA_ || atom == atomB_; }
  void AtomRemoved(int atom) override;
  SubstrRestrDistance* Clone() const override { return new SubstrRestrDistance(*this); }
  bool operator==(const SubstrRestr& other) const override;
  std::string ToString() const override;
  std::ostream& Write(std::ostream& os) const override;
  bool AtomsWithin(int atomCount) const override;
  // Equal atoms make the stream bad.
  std::istream& Read(std::istream& is);

 private:
  int atomA_ = 0;
  int atomB_ = 0;
  Interval distance_;
};

// Asks for a number of occurrences of another substructure, given by the multiplicity interval, at
// a distance within the distance interval from the listed atoms.
class SubstrRestrNeighb : public SubstrRestrAtoms {
 public:
  SubstrRestrNeighb() : distance_(0, 0), multiplicity_(0, 0) {}
  void Set(const Substructure& neighbour, const Interval& distance, const Interval& multiplicity,
           const std::vector<int>& atoms);
  // Null until Set or a successful Read has supplied a neighbour; the caller must test it.
  const Substructure* Neighbour() const { return neighbour_.Get(); }
  const Interval& Distance() const { return distance_; }
  const Interval& Multiplicity() const { return multiplicity_; }
  SubstrRestrNeighb* Clone() const override { return new SubstrRestrNeighb(*this); }
  bool operator==(const SubstrRestr& other) const override;
  std::string ToString() const override;
  std::ostream& Write(std::ostream& os) const override;
  std::istream& Read(std::istream& is);

 private:
  // Held through its base class, so comparing and printing go through the virtual methods of
  // Substructure.
  ClonePtr<Substructure> neighbour_;
  Interval distance_;
  Interval multiplicity_;
};

// Requires the listed atoms to lie on rings of the given sizes, or forbids it when onRing_ is
// false.
class SubstrRestrRing : public SubstrRestrAtoms {
 public:
  // Starts with every possible ring size, from 3 without an upper bound.
  SubstrRestrRing() : sizes_(3, Interval::kInfinity) {}
  // Stores the sizes unchecked; the lower bound of 3 is tested in Read, so other callers must keep
  // to it themselves.
  void Set(bool onRing, const Interval& sizes, const std::vector<int>& atoms);
  bool OnRing() const { return onRing_; }
  const Interval& Sizes() const { return sizes_; }
  SubstrRestrRing* Clone() const override { return new SubstrRestrRing(*this); }
  bool operator==(const SubstrRestr& other) const override;
  std::string ToString() const override;
  std::ostream& Write(std::ostream& os) const override;
  // Sizes below 3 fail the read.
  std::istream& Read(std::istream& is);

 private:
  bool onRing_ = true;
  Interval sizes_;
};

std::istream& operator>>(std::istream& is, SubstrRestrHybrid& r);
std::istream& operator>>(std::istream& is, SubstrRestrDistance& r);
std::istream& operator>>(std::istream& is, SubstrRestrNeighb& r);
std::istream& operator>>(std::istream& is, SubstrRestrRing& r);

// Reads and writes any restriction kind behind "SUBSTRRESTR" and its keyword.
class SubstrRestrFactory {
 public:
  SubstrRestrFactory();
  // prototypes_ points at this object's own members; a memberwise copy would point into the
  // original.
  SubstrRestrFactory(const SubstrRestrFactory&) = delete;
  SubstrRestrFactory& operator=(const SubstrRestrFactory&) = delete;
  // Overwrites the prototype of the kind found, so a pointer from an earlier Current() sees the
  // new values after a second read of the same kind.
  std::istream& Read(std::istream& is);
  std::ostream& Write(std::ostream& os, const SubstrRestr& restriction);
  // The prototype of the kind last read; clone it to keep it.
  const SubstrRestr* Current() const;
  int CurrentIndex() const { return current_; }

 private:
  // Same order as prototypes_, with current_ as the index into both.
  std::vector<std::string> keywords_;
  SubstrRestrRing ring_;
  SubstrRestrNeighb neighb_;
  SubstrRestrDistance distance_;
  SubstrRestrHybrid hybrid_;
  std::vector<SubstrRestr*> prototypes_;
  // -1 until a keyword is read or a restriction written, and again after Write meets an unknown
  // kind.
  int current_ = -1;
};

std::istream& operator>>(std::istream& is, SubstrRestrFactory& factory);

}  // namespace karven4
