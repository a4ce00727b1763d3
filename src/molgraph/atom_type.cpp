/*
 * Implements four kinds of atom pattern: any atom, one exact atom, a list of exact atoms, and a
 * class of elements with a fixed charge and radical flag. Each kind has a binary form that starts
 * with its own number from 1 to 4, an equality test that first compares the kind by dynamic_cast,
 * and a readable text. The plain text forms do not name their kind, so AtomTypeFactory puts a
 * keyword in front when writing and uses it when reading to pick which of its own prototypes
 * parses the rest.
 */
#include "molgraph/atom_type.h"

#include <algorithm>

#include "molgraph/element_table.h"
#include "molgraph/text_io.h"

namespace karven4 {

namespace {

// The keyword is the word of the text form and must contain no blank, since ReadText takes it with
// a single stream extraction. The other two strings serve only ToString.
struct MsClassText {
  const char* keyword;
  const char* verbose;
  const char* shortText;
};

// The row number is the class number: ReadText stores the index it finds, and Serialize writes it.
// Moving a row without its constant would change the meaning of stored types.
constexpr MsClassText kMsClasses[AtomTypeMs::kClassCount] = {
    {"ANY", "any", "A"},
    {"HEAVY", "heavy", "!H"},
    {"CARBON", "carbon", "C"},
    {"HETERO", "hetero", "!C&!H"},
    {"N-ELECTRONS", "with n-electrons (N,O,P,S,halogens)", "n-El."},
    {"HEAVY-NO-N-ELECTRONS", "heavy without n-electrons (B,C,Si)", "!H&!n-El"}};

// Guards the table lookups in ClassKeyword and ToString, which give "?" for a class outside the
// table.
bool IsValidClass(int elementClass) { return elementClass >= 0 && elementClass < AtomTypeMs::kClassCount; }

}  // namespace

std::ostream& operator<<(std::ostream& os, const AtomType& type) {
  type.WriteText(os);
  return os;
}

// Reads the content only, so the caller must already hold an object of the right kind. Use
// AtomTypeFactory when the kind has to come from the stream.
std::istream& operator>>(std::istream& is, AtomType& type) { return type.ReadText(is); }

// --- AtomTypeAny ---

void AtomTypeAny::Serialize(std::ostream& os) const { WriteByte(os, 1); }

// This kind has no data, so being of the same kind is already equality.
bool AtomTypeAny::IsEqual(const AtomType& other) const { return dynamic_cast<const AtomTypeAny*>(&other) != nullptr; }

std::string AtomTypeAny::ToString(bool verbose) const { return verbose ? "Atomtype:Any" : "A"; }

// --- AtomTypeStd ---

AtomTypeStd::AtomTypeStd(const char* symbol, int radical, int charge) : atom_(symbol, radical, charge) {}

void AtomTypeStd::Serialize(std::ostream& os) const {
  WriteByte(os, 2);
  atom_.Serialize(os);
}

bool AtomTypeStd::IsEqual(const AtomType& other) const {
  const auto* std = dynamic_cast<const AtomTypeStd*>(&other);
  return std != nullptr && std->atom_ == atom_;
}

std::istream& AtomTypeStd::ReadText(std::istream& is) {
  Atom atom;
  atom.ReadText(is);
  // Replaces the atom only after a complete read. The closing parenthesis is the last character
  // taken, so an atom at the very end of the input still leaves the stream good.
  if (is.good()) atom_ = atom;
  return is;
}

std::string AtomTypeStd::ToString(bool verbose) const {
  return verbose ? "Atomtype:Standard " + atom_.ToString(true) : atom_.ToString(false);
}

// --- AtomTypeMulti ---

int AtomTypeMulti::IndexOf(const Atom& atom) const {
  // Element, charge and radical flag must all agree. With duplicates the lowest index is returned.
  for (size_t i = 0; i < members_.size(); ++i) {
    if (members_[i] == atom) return static_cast<int>(i);
  }
  return -1;
}

// Members are written in list order, so two lists that IsEqual accepts in different orders give
// different bytes.
void AtomTypeMulti::Serialize(std::ostream& os) const {
  WriteByte(os, 3);
  WriteDecimal(os, static_cast<long long>(members_.size()));
  for (const Atom& member : members_) member.Serialize(os);
}

bool AtomTypeMulti::IsEqual(const AtomType& other) const {
  const auto* multi = dynamic_cast<const AtomTypeMulti*>(&other);
  if (multi == nullptr || multi->members_.size() != members_.size()) return false;
  // Order does not matter but multiplicity does. Each member uses up one partner: comparing C,C,N
  // with C,N,N, the second C finds no unused partner and the result is false. Without the marks it
  // would be true. As the sizes are equal, no check in the other direction is needed.
  std::vector<bool> used(members_.size(), false);
  for (const Atom& member : members_) {
    bool found = false;
    for (size_t k = 0; k < multi->members_.size(); ++k) {
      if (!used[k] && multi->members_[k] == member) {
        used[k] = true;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

void AtomTypeMulti::WriteText(std::ostream& os) const {
  // The count comes first because ReadText relies on it to know how many atoms follow.
  WriteDecimal(os, static_cast<long long>(members_.size()));
  os << "  ";
  for (const Atom& member : members_) {
    member.WriteText(os);
    os << ' ';
  }
}

std::istream& AtomTypeMulti::ReadText(std::istream& is) {
  int count = 0;
  if (!ReadIntC(is, count)) return is;
  // An empty list is refused, so a successful read leaves at least one member.
  if (count <= 0) {
    SetFail(is);
    return is;
  }
  // Grows with the atoms really read and not by the announced count, so a huge count on a short
  // input ends at the first failure.
  std::vector<Atom> read;
  for (int k = 0; k < count && is.good(); ++k) {
    Atom atom;
    atom.ReadText(is);
    if (!is.good()) break;
    read.push_back(atom);
  }
  // All or nothing: a list that breaks off early leaves the old members in place.
  if (is.good() && static_cast<int>(read.size()) == count) members_ = std::move(read);
  return is;
}

// The first member stands for the whole list.
const char* AtomTypeMulti::Symbol() const { return members_.empty() ? "?" : members_[0].Symbol(); }

int AtomTypeMulti::MinCharge() const {
  int result = 0;
  for (size_t i = 0; i < members_.size(); ++i) {
    // The first member replaces the starting 0; otherwise charges +1 and +2 would give 0. The 0
    // remains only for an empty list.
    result = i == 0 ? members_[i].Charge() : std::min(result, members_[i].Charge());
  }
  return result;
}

int AtomTypeMulti::MaxCharge() const {
  int result = 0;
  for (size_t i = 0; i < members_.size(); ++i) {
    // Same rule as in MinCharge: -2 and -1 give -1, not the starting 0.
    result = i == 0 ? members_[i].Charge() : std::max(result, members_[i].Charge());
  }
  return result;
}

int AtomTypeMulti::MinRadical() const {
  // The flag is only 0 or 1, so the first member without a radical settles the minimum.
  for (const Atom& member : members_) {
    if (!member.IsRadical()) return 0;
  }
  return 1;
}

int AtomTypeMulti::MaxRadical() const {
  for (const Atom& member : members_) {
    if (member.IsRadical()) return 1;
  }
  return 0;
}

std::string AtomTypeMulti::ToString(bool verbose) const {
  std::string text;
  if (verbose) {
    text = "Atomtype:Multi";
    for (size_t i = 0; i < members_.size(); ++i) {
      // The joining text and the next " Element:" both bring a blank, so two blanks stand between
      // them.
      if (i > 0) text += " or ";
      text += " Element:";
      text += members_[i].Symbol();
      text += " Charge:" + DecimalText(members_[i].Charge());
      text += members_[i].IsRadical() ? " Radical:1" : " Radical:0";
    }
    return text;
  }
  // Members look as in Atom::WriteText but are joined by a bar and carry no count, so ReadText
  // does not accept this form.
  for (size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) text += '|';
    text += '(';
    text += '"';
    text += members_[i].Symbol();
    text += "\"," + DecimalText(members_[i].Charge()) + (members_[i].IsRadical() ? ",true)" : ",false)");
  }
  return text;
}

// --- AtomTypeMs ---

bool AtomTypeMs::ClassAdmits(int elementClass, int code) {
  // Works on element codes, where 0 is hydrogen and 5 carbon. The classes overlap: code 6 is
  // admitted by any, heavy, hetero and n-electrons. The last two classes do not complete each
  // other: code 10 is heavy but in neither. An unknown class admits nothing.
  switch (elementClass) {
    case kAny:
      return true;
    case kHeavy:
      return code != 0;
    case kCarbon:
      return code == 5;
    case kHetero:
      return code != 0 && code != 5;
    case kNElectrons:
      return code == 6 || code == 7 || code == 8 || code == 14 || code == 15 || code == 16 || code == 34 ||
             code == 52;
    case kHeavyNoNElectrons:
      return code == 4 || code == 5 || code == 13;
    default:
      return false;
  }
}

const char* AtomTypeMs::ClassKeyword(int elementClass) {
  return IsValidClass(elementClass) ? kMsClasses[elementClass].keyword : "?";
}

void AtomTypeMs::Serialize(std::ostream& os) const {
  WriteByte(os, 4);
  WriteByte(os, class_);
  WriteByte(os, charge_);
  // Written the same way whatever the stream's boolalpha flag says, so that
  // equal types always give equal bytes.
  os.put(radical_ ? '1' : '0');
}

bool AtomTypeMs::IsEqual(const AtomType& other) const {
  const auto* ms = dynamic_cast<const AtomTypeMs*>(&other);
  return ms != nullptr && ms->class_ == class_ && ms->radical_ == radical_ && ms->charge_ == charge_;
}

// Charge and radical flag must agree exactly for every class, so even the "any" class with charge
// 0 rejects a charged atom.
bool AtomTypeMs::Matches(const Atom& atom) const {
  return (atom.IsRadical() ? 1 : 0) == radical_ && atom.Charge() == charge_ && ClassAdmits(class_, atom.Code());
}

void AtomTypeMs::WriteText(std::ostream& os) const {
  os << std::boolalpha << ClassKeyword(class_) << ' ';
  WriteDecimal(os, charge_);
  os << ' ' << (radical_ ? "true" : "false");
}

std::istream& AtomTypeMs::ReadText(std::istream& is) {
  std::string word;
  if (!(is >> word)) return is;
  int found = -1;
  for (int c = 0; c < kClassCount && found < 0; ++c) {
    // Compares whole words, so HEAVY is not confused with HEAVY-NO-N-ELECTRONS, which begins the
    // same way.
    if (word == kMsClasses[c].keyword) found = c;
  }
  if (found < 0) {
    SetFail(is);
    return is;
  }
  class_ = found;
  int charge = 0;
  if (!ReadIntC(is, charge)) return is;
  charge_ = charge;
  bool radical = false;
  if (ReadBoolWord(is, radical)) radical_ = radical ? 1 : 0;
  return is;
}

std::string AtomTypeMs::ToString(bool verbose) const {
  if (verbose) {
    std::string text = "Atomtype:MS Elements:";
    text += IsValidClass(class_) ? kMsClasses[class_].verbose : "?";
    text += " Charge:" + DecimalText(charge_) + " Radical:" + (radical_ ? "1" : "0");
    return text;
  }
  std::string text = IsValidClass(class_) ? kMsClasses[class_].shortText : "?";
  // Same suffix rule as for a single atom: the carbon class with charge 2 and a radical gives
  // C2+*.
  if (charge_ > 0) {
    if (charge_ > 1) text += DecimalText(charge_);
    text += '+';
  } else if (charge_ < 0) {
    if (charge_ < -1) text += DecimalText(-charge_);
    text += '-';
  }
  if (MinRadical() > 0) text += '*';
  return text;
}

// --- AtomTypeFactory ---

AtomTypeFactory::AtomTypeFactory()
    : keywords_{"ANY_TYPE", "MULTI_TYPE", "STD_TYPE", "MS_TYPE"}, prototypes_{&any_, &multi_, &std_, &ms_} {}

// Parses into the factory's own prototype, so the next read of the same kind overwrites the
// result. The selection is set as soon as the keyword is known, even if the content then fails, so
// test the stream before using it.
std::istream& AtomTypeFactory::Read(std::istream& is) {
  std::string word;
  if (!(is >> word)) return is;
  current_ = -1;
  for (size_t k = 0; k < keywords_.size(); ++k) {
    if (keywords_[k] == word) {
      current_ = static_cast<int>(k);
      break;
    }
  }
  if (current_ < 0) {
    SetFail(is);
    return is;
  }
  return prototypes_[current_]->ReadText(is);
}

// The numbers set here are positions in keywords_ and must follow the order of the constructor's
// lists. Writing also moves the selection left by an earlier Read, though it does not change the
// prototypes. A type of another kind fails the stream and nothing is written.
std::ostream& AtomTypeFactory::Write(std::ostream& os, const AtomType& type) {
  if (dynamic_cast<const AtomTypeAny*>(&type)) {
    current_ = 0;
  } else if (dynamic_cast<const AtomTypeMulti*>(&type)) {
    current_ = 1;
  } else if (dynamic_cast<const AtomTypeStd*>(&type)) {
    current_ = 2;
  } else if (dynamic_cast<const AtomTypeMs*>(&type)) {
    current_ = 3;
  } else {
    current_ = -1;
    os.setstate(std::ios_base::failbit);
    return os;
  }
  os << keywords_[current_] << "  ";
  type.WriteText(os);
  return os;
}

std::istream& operator>>(std::istream& is, AtomTypeFactory& factory) { return factory.Read(is); }

}  // namespace karven4
