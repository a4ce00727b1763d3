/*
 * Implements the restriction kinds and the factory that reads and writes them as keyword text.
 * Each Write emits its fields in the order in which the matching Read takes them, so the two must
 * change together. The kinds with an atom list share its sorting, text and renumbering through
 * SubstrRestrAtoms. The factory puts a fixed word and a keyword before the fields and parses into
 * its own prototype objects. Malformed input is reported through the stream state, so callers must
 * test the stream before using a result.
 */
#include "molgraph/substr_restr_kinds.h"

#include <algorithm>

#include "molgraph/substructure_factory.h"
#include "molgraph/text_io.h"

namespace karven4 {

namespace {

// Replaces the whole stream state, dropping eof and fail bits; fail() still returns true because
// it also tests badbit.
void SetBad(std::istream& is) { is.clear(std::ios_base::badbit); }

}  // namespace

bool SubstrRestrAtoms::ContainsAtom(int atom) const {
  return std::find(atoms_.begin(), atoms_.end(), atom) != atoms_.end();
}

// An entry equal to the removed atom is left as it is, so restrictions that contain the atom must
// be dropped beforehand, as Substructure::RemoveAtom does. Removing atom 2 turns {1, 4} into {1,
// 3}, and the list stays sorted.
void SubstrRestrAtoms::AtomRemoved(int atom) {
  for (int& a : atoms_) {
    if (a > atom) --a;
  }
}

std::string SubstrRestrAtoms::ToString() const {
  std::string text;
  for (size_t i = 0; i < atoms_.size(); ++i) {
    if (i > 0) text += ", ";
    text += DecimalText(atoms_[i]);
  }
  return text;
}

std::ostream& SubstrRestrAtoms::Write(std::ostream& os) const {
  // The count comes first so that ReadAtoms knows where the list ends; an empty list is written as
  // a lone 0.
  os << DecimalText(static_cast<long long>(atoms_.size())) << ' ';
  for (int a : atoms_) os << DecimalText(a) << ' ';
  os << '\n';
  return os;
}

bool SubstrRestrAtoms::AtomsWithin(int atomCount) const {
  // An empty list passes for every atom count.
  return std::all_of(atoms_.begin(), atoms_.end(), [atomCount](int a) { return a >= 0 && a < atomCount; });
}

void SubstrRestrAtoms::SetAtoms(const std::vector<int>& atoms) {
  atoms_ = atoms;
  // Sorting lets the kinds compare their lists with a plain vector comparison whatever order the
  // caller gave. Duplicates are kept and count in that comparison.
  std::sort(atoms_.begin(), atoms_.end());
}

std::istream& SubstrRestrAtoms::ReadAtoms(std::istream& is) {
  int n = 0;
  if (!ReadIntC(is, n)) return is;
  if (n < 0) {
    SetBad(is);
    return is;
  }
  // Collected in a local vector, so a list that breaks off leaves atoms_ unchanged.
  std::vector<int> atoms;
  for (int i = 0; i < n; ++i) {
    int a = 0;
    if (!ReadIntC(is, a)) return is;
    atoms.push_back(a);
  }
  SetAtoms(atoms);
  return is;
}

std::string SubstrRestrAtoms::AtomWord(bool upper) const {
  // An empty list gets the singular word.
  const bool plural = atoms_.size() >= 2;
  return std::string(upper ? "A" : "a") + (plural ? "toms " : "tom ");
}

void SubstrRestrHybrid::Set(const BondPartition& bonds, const std::vector<int>& atoms) {
  SetAtoms(atoms);
  bonds_ = bonds;
}

bool SubstrRestrHybrid::operator==(const SubstrRestr& other) const {
  const auto* o = dynamic_cast<const SubstrRestrHybrid*>(&other);
  // Sizes are compared first, so the loop can index both partitions with the same i.
  if (o == nullptr || atoms_ != o->atoms_ || bonds_.Size() != o->bonds_.Size()) return false;
  for (int i = 0; i < bonds_.Size(); ++i) {
    if (bonds_[i] != o->bonds_[i]) return false;
  }
  return true;
}

std::string SubstrRestrHybrid::ToString() const {
  return AtomWord(true) + SubstrRestrAtoms::ToString() + " must be incident to exactly " + bonds_.ToText();
}

std::ostream& SubstrRestrHybrid::Write(std::ostream& os) const {
  SubstrRestrAtoms::Write(os);
  // The number of entries precedes them, as with the atoms: the partition 2 1 1 is written as "3 2
  // 1 1 ".
  os << DecimalText(bonds_.Size()) << ' ';
  for (int i = 0; i < bonds_.Size(); ++i) os << DecimalText(bonds_[i]) << ' ';
  return os;
}

std::istream& SubstrRestrHybrid::Read(std::istream& is) {
  if (ReadAtoms(is).fail()) return is;
  int k = 0;
  if (!ReadIntC(is, k)) return is;
  BondPartition bonds;
  int sum = 0;
  for (int i = 0; i < k; ++i) {
    int m = 0;
    if (!ReadIntC(is, m)) return is;
    // The sum must describe the stored list: a value out of order is refused.
    if (m < 1 || m > 3 || !bonds.Append(m)) {
      SetFail(is);
      return is;
    }
    // Counted along with the entries because Append is followed by an explicit SetSum: 2 1 1 gives
    // 4.
    sum += m;
  }
  bonds.SetSum(sum);
  // ReadAtoms has already stored the atoms; handing atoms_ back to Set assigns the vector to
  // itself, which leaves it unchanged.
  Set(bonds, atoms_);
  return is;
}

void SubstrRestrDistance::Set(int atomA, int atomB, const Interval& distance) {
  atomA_ = atomA;
  atomB_ = atomB;
  distance_ = distance;
}

void SubstrRestrDistance::AtomRemoved(int atom) {
  // Each end moves on its own: removing atom 3 turns the pair 2, 5 into 2, 4. Two different ends
  // stay different as long as neither is the removed atom.
  if (atomA_ > atom) --atomA_;
  if (atomB_ > atom) --atomB_;
}

bool SubstrRestrDistance::operator==(const SubstrRestr& other) const {
  const auto* o = dynamic_cast<const SubstrRestrDistance*>(&other);
  // Comparing the smaller and the larger atom makes the pair unordered, so 2, 5 equals 5, 2; Write
  // keeps the order given.
  return o != nullptr && std::min(atomA_, atomB_) == std::min(o->atomA_, o->atomB_) &&
         std::max(atomA_, atomB_) == std::max(o->atomA_, o->atomB_) && distance_ == o->distance_;
}

std::string SubstrRestrDistance::ToString() const {
  return "distance " + distance_.ToString(false) + " between atoms " + DecimalText(atomA_) + " and " +
         DecimalText(atomB_);
}

std::ostream& SubstrRestrDistance::Write(std::ostream& os) const {
  os << DecimalText(atomA_) << ' ' << DecimalText(atomB_) << ' ' << distance_;
  return os;
}

bool SubstrRestrDistance::AtomsWithin(int atomCount) const {
  return atomA_ >= 0 && atomA_ < atomCount && atomB_ >= 0 && atomB_ < atomCount;
}

std::istream& SubstrRestrDistance::Read(std::istream& is) {
  int a = 0;
  int b = 0;
  if (!ReadIntC(is, a) || !ReadIntC(is, b)) return is;
  if (a == b) {
    SetBad(is);
    return is;
  }
  Interval distance;
  is >> distance;
  // An interval that ends exactly at the end of the input sets only eofbit and is still accepted.
  // On any failure the old values remain.
  if (is.good() || (is.eof() && !is.fail())) Set(a, b, distance);
  return is;
}

void SubstrRestrNeighb::Set(const Substructure& neighbour, const Interval& distance, const Interval& multiplicity,
                            const std::vector<int>& atoms) {
  SetAtoms(atoms);
  distance_ = distance;
  multiplicity_ = multiplicity;
  neighbour_.Set(neighbour);
}

bool SubstrRestrNeighb::operator==(const SubstrRestr& other) const {
  const auto* o = dynamic_cast<const SubstrRestrNeighb*>(&other);
  if (o == nullptr || atoms_ != o->atoms_ || distance_ != o->distance_ || multiplicity_ != o->multiplicity_)
    return false;
  // Two restrictions without a neighbour are equal and one without never equals one with; the
  // dereference below is reached only when both are set.
  if (!neighbour_ || !o->neighbour_) return !neighbour_ && !o->neighbour_;
  return *neighbour_ == *o->neighbour_;
}

std::string SubstrRestrNeighb::ToString() const {
  return AtomWord(true) + SubstrRestrAtoms::ToString() + " must have distance " + distance_.ToString(false) +
         " to " + (neighbour_ ? neighbour_->ToString(false) : std::string()) + " with multiplicity " +
         multiplicity_.ToString(false);
}

std::ostream& SubstrRestrNeighb::Write(std::ostream& os) const {
  SubstrRestrAtoms::Write(os);
  os << distance_ << ' ' << multiplicity_ << '\n';
  if (neighbour_) {
    SubstructureFactory factory;
    factory.Write(os, *neighbour_);
  } else {
    // Without a neighbour the text could not be read back, so the stream is marked bad after the
    // atoms and intervals are already out.
    os.setstate(std::ios_base::badbit);
  }
  return os;
}

std::istream& SubstrRestrNeighb::Read(std::istream& is) {
  if (ReadAtoms(is).fail()) return is;
  Interval distance;
  Interval multiplicity;
  is >> distance >> multiplicity;
  if (is.fail()) return is;
  // The factory is local to this read, so Set has to store the neighbour before the function
  // returns.
  SubstructureFactory factory;
  factory.Read(is);
  if (!is.fail() && factory.Current() != nullptr) Set(*factory.Current(), distance, multiplicity, atoms_);
  return is;
}

void SubstrRestrRing::Set(bool onRing, const Interval& sizes, const std::vector<int>& atoms) {
  SetAtoms(atoms);
  onRing_ = onRing;
  sizes_ = sizes;
}

bool SubstrRestrRing::operator==(const SubstrRestr& other) const {
  const auto* o = dynamic_cast<const SubstrRestrRing*>(&other);
  return o != nullptr && atoms_ == o->atoms_ && onRing_ == o->onRing_ && sizes_ == o->sizes_;
}

std::string SubstrRestrRing::ToString() const {
  // The wording follows the interval: a single size gives "a ring of size", a wider range "rings
  // of size".
  return AtomWord(false) + SubstrRestrAtoms::ToString() + " must " + (onRing_ ? "" : "not ") + "lie on " +
         (sizes_.IsSingular() ? "a ring" : "rings") + " of size " + sizes_.ToString(false);
}

std::ostream& SubstrRestrRing::Write(std::ostream& os) const {
  SubstrRestrAtoms::Write(os);
  // The flag goes out as the word true or false, the form that ReadBoolWord is there to take back.
  os << std::boolalpha << onRing_ << ' ' << sizes_;
  return os;
}

std::istream& SubstrRestrRing::Read(std::istream& is) {
  if (ReadAtoms(is).fail()) return is;
  bool onRing = true;
  if (!ReadBoolWord(is, onRing)) return is;
  Interval sizes;
  is >> sizes;
  if (is.fail()) return is;
  // A ring has at least three atoms; the check could never be set up.
  if (sizes.Min() < 3) {
    SetFail(is);
    return is;
  }
  Set(onRing, sizes, atoms_);
  return is;
}

std::istream& operator>>(std::istream& is, SubstrRestrHybrid& r) { return r.Read(is); }
std::istream& operator>>(std::istream& is, SubstrRestrDistance& r) { return r.Read(is); }
std::istream& operator>>(std::istream& is, SubstrRestrNeighb& r) { return r.Read(is); }
std::istream& operator>>(std::istream& is, SubstrRestrRing& r) { return r.Read(is); }

SubstrRestrFactory::SubstrRestrFactory()
    : keywords_{"RING", "NEIGHB", "DIST", "HYBRID"}, prototypes_{&ring_, &neighb_, &distance_, &hybrid_} {}

const SubstrRestr* SubstrRestrFactory::Current() const {
  // Null before the first read, when current_ is -1, and after an unknown keyword, when it is one
  // past the last position.
  return current_ >= 0 && current_ < static_cast<int>(prototypes_.size()) ? prototypes_[static_cast<size_t>(current_)]
                                                                          : nullptr;
}

std::istream& SubstrRestrFactory::Read(std::istream& is) {
  std::string word;
  if (!(is >> word)) return is;
  // A wrong leading word leaves current_ as it was, unlike an unknown keyword.
  if (word != "SUBSTRRESTR") {
    SetBad(is);
    return is;
  }
  if (!(is >> word)) return is;
  const auto it = std::find(keywords_.begin(), keywords_.end(), word);
  if (it == keywords_.end()) {
    current_ = static_cast<int>(keywords_.size());
    SetBad(is);
    return is;
  }
  // Set before the fields are parsed, so Current() is not null even when they fail to read; the
  // stream state tells whether the prototype holds the new values.
  current_ = static_cast<int>(it - keywords_.begin());
  switch (current_) {
    case 0: return ring_.Read(is);
    case 1: return neighb_.Read(is);
    case 2: return distance_.Read(is);
    default: return hybrid_.Read(is);
  }
}

std::ostream& SubstrRestrFactory::Write(std::ostream& os, const SubstrRestr& restriction) {
  // Goes out before the kind is known, so an unknown kind leaves this word on a stream that is
  // then marked bad.
  os << "SUBSTRRESTR  ";
  if (dynamic_cast<const SubstrRestrRing*>(&restriction)) {
    current_ = 0;
  } else if (dynamic_cast<const SubstrRestrNeighb*>(&restriction)) {
    current_ = 1;
  } else if (dynamic_cast<const SubstrRestrDistance*>(&restriction)) {
    current_ = 2;
  } else if (dynamic_cast<const SubstrRestrHybrid*>(&restriction)) {
    current_ = 3;
  } else {
    current_ = -1;
    os.clear(std::ios_base::badbit);
    return os;
  }
  // current_ now names the kind written, so a later Current() returns that kind's prototype, not
  // the restriction passed in.
  os << keywords_[static_cast<size_t>(current_)] << ' ';
  return restriction.Write(os);
}

std::istream& operator>>(std::istream& is, SubstrRestrFactory& factory) { return factory.Read(is); }

}  // namespace karven4
