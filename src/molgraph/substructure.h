// Structural features an occurrence search looks for: drawn fragments, rings
// of a length range and branches of a fixed formula, each with its own list
// of restrictions on the occurrence.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "molgraph/brutto_formula.h"
#include "molgraph/clone_ptr.h"
#include "molgraph/interval.h"
#include "molgraph/substr_restr.h"

namespace karven4 {

using RestrictionList = std::vector<ClonePtr<SubstrRestr>>;

class Substructure {
 public:
  Substructure() = default;
  Substructure(const Substructure& other) : restrictions_(other.restrictions_) {}
  Substructure& operator=(const Substructure& other) {
    if (this != &other) restrictions_ = other.restrictions_;
    return *this;
  }
  virtual ~Substructure() = default;
  virtual bool operator==(const Substructure& other) const = 0;
  virtual bool operator!=(const Substructure& other) const { return !(*this == other); }
  virtual Substructure* Clone() const = 0;
  // The largest number of atoms an occurrence can have.
  virtual int AtomCount() const = 0;
  // An upper bound of the distance between two atoms of an occurrence.
  virtual int Diameter() const = 0;
  virtual std::string ToString(bool singular) const = 0;
  virtual std::ostream& Write(std::ostream& os) const = 0;

  const RestrictionList& Restrictions() const { return restrictions_; }
  void SetRestrictions(const RestrictionList& list) {
    if (&list != &restrictions_) restrictions_ = list;
  }
  void CopyRestrictions(const Substructure& other) { SetRestrictions(other.restrictions_); }
  // Refuses (false) a restriction equal to one already held.
  bool PushRestriction(const SubstrRestr& restriction);
  bool SameRestrictions(const Substructure& other) const;
  // Drops the restrictions on the atom, renumbers the others.
  void RemoveAtom(int atom);
  void EraseRestriction(int position);
  // The block of "M  " lines under "#SUBSTRRESTR"; nothing for no restrictions.
  std::ostream& WriteRestrictions(std::ostream& os) const;
  // Reads the "M  " lines that follow and leaves the stream at the first
  // other line. A block that cannot be read leaves no restrictions, the
  // stream good and RestrictionsDropped() true.
  std::istream& ReadRestrictions(std::istream& is);
  bool RestrictionsDropped() const { return restrictionsDropped_; }

 private:
  RestrictionList restrictions_;
  bool restrictionsDropped_ = false;
};

inline std::ostream& operator<<(std::ostream& os, const Substructure& s) { return s.Write(os); }

class RingSubstr : public Substructure {
 public:
  RingSubstr() : lengths_(0, 0) {}
  explicit RingSubstr(const Interval& lengths) { SetLengths(lengths); }
  // Stores the lengths, then throws karven4::KarvenErr when min < 3.
  void SetLengths(const Interval& lengths);
  const Interval& PossLengths() const { return lengths_; }
  bool IsEqual(const RingSubstr& other) const;
  bool operator==(const Substructure& other) const override;
  RingSubstr* Clone() const override { return new RingSubstr(*this); }
  int AtomCount() const override { return lengths_.Max(); }
  int Diameter() const override;
  std::string ToString(bool singular) const override;
  std::ostream& Write(std::ostream& os) const override;
  std::istream& Read(std::istream& is);

 private:
  Interval lengths_;
};

class BranchSubstr : public Substructure {
 public:
  BranchSubstr() = default;
  explicit BranchSubstr(const BruttoFormula& formula) { SetFormula(formula); }
  // Keeps the formula with hydrogen last.
  void SetFormula(const BruttoFormula& formula);
  const BruttoFormula& Formula() const { return formula_; }
  bool IsEqual(const BranchSubstr& other) const;
  bool operator==(const Substructure& other) const override;
  BranchSubstr* Clone() const override { return new BranchSubstr(*this); }
  int AtomCount() const override { return formula_.AtomCount(); }
  int Diameter() const override;
  std::string ToString(bool singular) const override;
  std::ostream& Write(std::ostream& os) const override;
  std::istream& Read(std::istream& is);

 private:
  BruttoFormula formula_;
};

std::istream& operator>>(std::istream& is, RingSubstr& ring);
std::istream& operator>>(std::istream& is, BranchSubstr& branch);

}  // namespace karven4
