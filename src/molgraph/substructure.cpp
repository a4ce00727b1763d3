/*
 * Keeps the restrictions of a substructure consistent with its atoms and implements the ring and
 * branch kinds. Both kinds are compared by their own data plus their restrictions, and both read
 * and write their data first and the restrictions after it. Read stores through the setters, so
 * the rules kept there hold for parsed input too.
 */
#include "molgraph/substructure.h"

#include <algorithm>

#include "molgraph/karven_err.h"

namespace karven4 {

bool Substructure::PushRestriction(const SubstrRestr& restriction) {
  for (const auto& held : restrictions_) {
    // The comparison is virtual and yields false across kinds, so a duplicate means the same kind
    // with equal fields.
    if (*held == restriction) return false;
  }
  restrictions_.emplace_back(restriction);
  return true;
}

bool Substructure::SameRestrictions(const Substructure& other) const {
  // The order in which restrictions were added does not matter.
  return EqualAsMultisets(restrictions_, other.restrictions_);
}

void Substructure::RemoveAtom(int atom) {
  // Dropping must come before renumbering. Removing atom 2 drops a restriction on {2, 5} and turns
  // {3, 5} into {2, 4}; renumbered first, the second would contain 2 and be lost as well.
  restrictions_.erase(std::remove_if(restrictions_.begin(), restrictions_.end(),
                                     [atom](const ClonePtr<SubstrRestr>& r) { return r->ContainsAtom(atom); }),
                      restrictions_.end());
  for (auto& r : restrictions_) r->AtomRemoved(atom);
}

void Substructure::EraseRestriction(int position) {
  // The position must lie in 0..size-1; it is not checked here.
  restrictions_.erase(restrictions_.begin() + position);
}

void RingSubstr::SetLengths(const Interval& lengths) {
  // Checked before storing, so that a refused interval leaves the ring as it was.
  if (lengths.Min() < 3) throw KarvenErr("error: RingSubstr::SetLengths with PossLengths.Min() < 3 !\n");
  lengths_ = lengths;
}

std::istream& RingSubstr::Read(std::istream& is) {
  Interval lengths;
  is >> lengths;
  if (is.fail()) return is;
  // A minimum below 3 throws KarvenErr out of the read instead of marking the stream.
  SetLengths(lengths);
  return ReadRestrictions(is);
}

std::istream& operator>>(std::istream& is, RingSubstr& ring) { return ring.Read(is); }

bool RingSubstr::IsEqual(const RingSubstr& other) const {
  return SameRestrictions(other) && lengths_ == other.lengths_;
}

bool RingSubstr::operator==(const Substructure& other) const {
  const auto* ring = dynamic_cast<const RingSubstr*>(&other);
  return ring != nullptr && IsEqual(*ring);
}

int RingSubstr::Diameter() const {
  const int max = lengths_.Max();
  // Half the longest length, rounded up: 6 gives 3 and 7 gives 4. Adding 1 after the division
  // cannot overflow, however large the maximum.
  return max % 2 == 0 ? max / 2 : max / 2 + 1;
}

std::string RingSubstr::ToString(bool singular) const {
  return std::string(singular ? "ring" : "rings") + " of size " + lengths_.ToString(false);
}

std::ostream& RingSubstr::Write(std::ostream& os) const {
  os << lengths_ << "\n";
  return WriteRestrictions(os);
}

void BranchSubstr::SetFormula(const BruttoFormula& formula) {
  formula_ = formula;
  // Gives hydrogen a fixed place, so the stored formula does not depend on where the caller had
  // it.
  formula_.MoveHydrogenLast();
}

bool BranchSubstr::IsEqual(const BranchSubstr& other) const {
  return SameRestrictions(other) && formula_ == other.formula_;
}

bool BranchSubstr::operator==(const Substructure& other) const {
  const auto* branch = dynamic_cast<const BranchSubstr*>(&other);
  return branch != nullptr && IsEqual(*branch);
}

int BranchSubstr::Diameter() const {
  // A chain can run through all heavy atoms but has just two ends for hydrogens: C2H6 gives 2 + 2
  // = 4.
  return formula_.HeavyAtomCount() + std::min(formula_.HydrogenCount(), 2);
}

std::string BranchSubstr::ToString(bool singular) const {
  return std::string(singular ? "subunit " : "subunits ") + formula_.ToString();
}

std::ostream& BranchSubstr::Write(std::ostream& os) const {
  os << formula_ << "\n";
  return WriteRestrictions(os);
}

std::istream& BranchSubstr::Read(std::istream& is) {
  BruttoFormula formula;
  is >> formula;
  if (is.fail()) return is;
  SetFormula(formula);
  return ReadRestrictions(is);
}

std::istream& operator>>(std::istream& is, BranchSubstr& branch) { return branch.Read(is); }

}  // namespace karven4
