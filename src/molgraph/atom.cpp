/*
 * Builds, checks, queries and prints the atom values of the graph library. The checked setters and
 * the symbol constructor of AtomV test their arguments as plain ints before narrowing them into
 * one-byte fields, and throw KarvenErr on bad values. The valence queries search the states that
 * the shared ElementTable lists for the atom's element. The readers parse into locals and change
 * the atom only at the end, so a malformed input fails the stream and leaves the old value. AtomV
 * adds a valence, either given or derived from the element's default, and has its own text and
 * binary forms.
 */
#include "molgraph/atom.h"

#include "molgraph/element_table.h"
#include "molgraph/karven_err.h"
#include "molgraph/text_io.h"

namespace karven4 {

namespace {

const char* const kCheckValuesMessage = "error in Atom::CheckValues() !!\n";
const char* const kSymbolMessage = "error in AtomTypeStd::AtomTypeStd(const string &, ...) !!\n";
const char* const kCodeMessage = "error in AtomTypeStd::AtomTypeStd(int Code, ...) !!\n";
const char* const kValencyMessage = "error in Atom::GetValidValency(): Could not find valid state!\n";
const char* const kAtomVMessage = "error in AtomV::CheckValues() !!\n";

// Being noreturn lets GetValidValency end in a throw without a return value after it.
[[noreturn]] void Throw(const char* message) { throw karven4_exception::KarvenErr(message); }

// Takes an int so that the end-of-file value of get() can be passed in directly; it is simply not
// a letter.
bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads `"Sy",` of a text form; false (stream failed) on any other character.
bool ReadQuotedSymbol(std::istream& is, std::string& symbol) {
  is >> std::ws;
  // Blanks are skipped only before the parenthesis. From here on get() takes every character as it
  // stands, so a blank inside the quotes fails.
  if (is.get() != '(' || is.get() != '"') return false;
  int c = is.get();
  if (!IsAsciiLetter(c)) return false;
  symbol.assign(1, static_cast<char>(c));
  c = is.get();
  // The second letter is optional and a third is refused, because the next character must then be
  // the closing quote. For "Cl", the loop-free sequence is C, l, quote, comma.
  if (IsAsciiLetter(c)) {
    symbol.push_back(static_cast<char>(c));
    c = is.get();
  }
  return c == '"' && is.get() == ',';
}

// Reads `charge,radical)` of a text form.
bool ReadChargeAndRadical(std::istream& is, int& charge, bool& radical) {
  // The range is tested here so that a bad charge fails the stream instead of reaching the Atom
  // constructor, which would throw.
  if (!ReadIntC(is, charge) || charge < -3 || charge > 3) return false;
  if (is.get() != ',') return false;
  if (!ReadBoolWord(is, radical)) return false;
  return is.get() == ')';
}

// The number goes before the sign and a 1 is left out: 2 gives 2+, -1 gives -, and 0 adds nothing.
void AppendChargeSuffix(std::string& text, int charge) {
  if (charge > 0) {
    if (charge > 1) text += DecimalText(charge);
    text += '+';
  } else if (charge < 0) {
    if (charge < -1) text += DecimalText(-charge);
    text += '-';
  }
}

}  // namespace

// Must run on the ints before they are cast to the fields: a radical of 256 would become 0 in a
// uint8_t and pass a later check.
void Atom::CheckArguments(int code, int radical, int charge) {
  if (!ElementTable::IsValidCode(code)) Throw(kCodeMessage);
  if (charge < -3 || charge > 3 || (radical != 0 && radical != 1)) Throw(kCheckValuesMessage);
}

int Atom::CodeOf(const std::string& symbol) {
  int code = ElementTable::Instance().Code(symbol);
  if (code < 0) Throw(kSymbolMessage);
  return code;
}

Atom::Atom(const std::string& symbol, int radical, int charge) { Set(symbol, radical, charge); }

// A std::string must not be built from a null pointer, so null is looked up as an empty symbol.
Atom::Atom(const char* symbol, int radical, int charge) { Set(std::string(symbol ? symbol : ""), radical, charge); }

Atom::Atom(int code, int radical, int charge) {
  if (!ElementTable::IsValidCode(code)) Throw(kCodeMessage);
  Set(code, radical, charge);
}

void Atom::Set(int code, int radical, int charge) {
  CheckArguments(code, radical, charge);
  // For an AtomV this copies only the Atom part, which is enough because Set never touches the
  // valence.
  const Atom saved = *this;
  code_ = static_cast<int8_t>(code);
  radical_ = static_cast<uint8_t>(radical);
  charge_ = static_cast<int8_t>(charge);
  try {
    // CheckValues reads the fields, so they have to be written first and put back on a throw. The
    // call is virtual: on a finished AtomV it tests the valence too, but inside an Atom
    // constructor it is Atom's own version.
    CheckValues();
  } catch (...) {
    code_ = saved.code_;
    reserved_ = saved.reserved_;
    radical_ = saved.radical_;
    charge_ = saved.charge_;
    throw;
  }
}

void Atom::Set(const std::string& symbol, int radical, int charge) { Set(CodeOf(symbol), radical, charge); }

void Atom::CheckValues() const {
  if (charge_ < -3 || charge_ > 3 || radical_ > 1) Throw(kCheckValuesMessage);
}

// Deserialize expects these four bytes in the same order.
void Atom::Serialize(std::ostream& os) const {
  WriteByte(os, code_);
  WriteByte(os, reserved_);
  WriteByte(os, radical_);
  WriteByte(os, charge_);
}

std::istream& Atom::Deserialize(std::istream& is) {
  char bytes[4];
  if (!is.read(bytes, 4)) return is;
  // The signedness of plain char depends on the platform, so each byte is cast explicitly: 0xFF
  // has to read as charge -1 but as reserved 255.
  const int code = static_cast<int8_t>(bytes[0]);
  const int reserved = static_cast<uint8_t>(bytes[1]);
  const int radical = static_cast<uint8_t>(bytes[2]);
  const int charge = static_cast<int8_t>(bytes[3]);
  // The reserved byte is part of Packed(), so a nonzero one would make two otherwise equal atoms
  // compare unequal.
  if (!ElementTable::IsValidCode(code) || reserved != 0 || radical > 1 || charge < -3 || charge > 3) {
    SetFail(is);
    return is;
  }
  code_ = static_cast<int8_t>(code);
  reserved_ = 0;
  radical_ = static_cast<uint8_t>(radical);
  charge_ = static_cast<int8_t>(charge);
  return is;
}

const char* Atom::Symbol() const { return ElementTable::Symbol(code_); }

int Atom::DefaultValence() const { return ElementTable::Instance().DefaultValence(Symbol()); }

namespace {

const ElementRecord* RecordOf(int code) {
  return ElementTable::IsValidCode(code) ? &ElementTable::Instance().Record(code) : nullptr;
}

}  // namespace

// Looks for the state that has the element's default valence together with this atom's radical
// flag and charge. The first such state decides; without one the answer is false.
bool Atom::HasLonePair() const {
  const ElementRecord* record = RecordOf(code_);
  if (!record) return false;
  const int valence = DefaultValence();
  for (int i = 0; i < record->StateCount(); ++i) {
    if (record->stateValences[i] == valence && record->stateRadicals[i] == radical_ &&
        record->stateCharges[i] == charge_) {
      return record->stateLonePairs[i] > 0;
    }
  }
  return false;
}

// Same search as HasLonePair, but it tells whether the state exists at all, which a false from
// HasLonePair leaves open.
bool Atom::HasDefaultValenceState() const {
  const ElementRecord* record = RecordOf(code_);
  if (!record) return false;
  const int valence = DefaultValence();
  for (int i = 0; i < record->StateCount(); ++i) {
    if (record->stateValences[i] == valence && record->stateRadicals[i] == radical_ &&
        record->stateCharges[i] == charge_) {
      return true;
    }
  }
  return false;
}

// The valence of the state plays no part here. When no state has this pair, the atom stays as it
// was.
bool Atom::TrySetState(int radical, int charge) {
  const ElementRecord* record = RecordOf(code_);
  if (!record) return false;
  for (int i = 0; i < record->StateCount(); ++i) {
    if (record->stateRadicals[i] == radical && record->stateCharges[i] == charge) {
      radical_ = static_cast<uint8_t>(radical);
      charge_ = static_cast<int8_t>(charge);
      return true;
    }
  }
  return false;
}

// Takes the first state in table order whose valence is large enough, and overwrites both radical
// and charge with it. With states of valence 3 and then 5, a request for 4 takes the 5. The order
// of the table therefore decides the outcome.
bool Atom::AdaptStateToValence(int valence) {
  const ElementRecord* record = RecordOf(code_);
  if (!record) return false;
  for (int i = 0; i < record->StateCount(); ++i) {
    if (record->stateValences[i] >= valence) {
      radical_ = static_cast<uint8_t>(record->stateRadicals[i]);
      charge_ = static_cast<int8_t>(record->stateCharges[i]);
      return true;
    }
  }
  return false;
}

// Unlike AdaptStateToValence this keeps radical and charge and rounds only the valence up, to the
// first listed state that fits. It throws when no state does.
int Atom::GetValidValency(int valence) const {
  const ElementRecord* record = RecordOf(code_);
  if (record) {
    for (int i = 0; i < record->StateCount(); ++i) {
      if (record->stateRadicals[i] == radical_ && record->stateCharges[i] == charge_ &&
          record->stateValences[i] >= valence) {
        return record->stateValences[i];
      }
    }
  }
  Throw(kValencyMessage);
}

void Atom::WriteText(std::ostream& os) const {
  os << std::boolalpha << "(\"" << Symbol() << "\",";
  WriteDecimal(os, charge_);
  os << ',' << (radical_ ? "true" : "false") << ')';
}

std::istream& Atom::ReadText(std::istream& is) {
  std::string symbol;
  int charge = 0;
  bool radical = false;
  // The text gives the charge before the radical, while the constructors take the radical first.
  if (!ReadQuotedSymbol(is, symbol) || !ReadChargeAndRadical(is, charge, radical)) {
    SetFail(is);
    return is;
  }
  *this = Atom(symbol, radical ? 1 : 0, charge);
  return is;
}

std::string Atom::ToString(bool verbose) const {
  std::string text;
  if (!verbose) {
    text = Symbol();
    AppendChargeSuffix(text, charge_);
    if (radical_) text += '*';
    return text;
  }
  text = " Element:";
  text += Symbol();
  text += " Charge:";
  // Only the plus has to be added, since a negative number brings its own sign; zero is printed
  // bare.
  if (charge_ > 0) text += '+';
  text += DecimalText(charge_);
  text += " Radical:";
  text += radical_ ? "Yes" : "No";
  return text;
}

std::ostream& operator<<(std::ostream& os, const Atom& atom) {
  atom.WriteText(os);
  return os;
}

std::istream& operator>>(std::istream& is, Atom& atom) { return atom.ReadText(is); }

// --- AtomV ---

int AtomV::DerivedValence(const std::string& symbol, int radical, int charge) {
  // An element of default valence 3 gives 4 with charge +1, and 2 as a neutral radical.
  return ElementTable::Instance().DefaultValence(symbol) + charge - (radical != 0 ? 1 : 0);
}

AtomV::AtomV(const std::string& symbol, int valence, int radical, int charge) {
  const int code = CodeOf(symbol);
  // Derived before the range check below, so a derived valence must also lie in 0..9: default 1
  // with charge -3 gives -2 and throws.
  if (valence == -1) valence = DerivedValence(symbol, radical, charge);
  CheckArguments(code, radical, charge);
  if (valence < 0 || valence > 9) Throw(kAtomVMessage);
  code_ = static_cast<int8_t>(code);
  radical_ = static_cast<uint8_t>(radical);
  charge_ = static_cast<int8_t>(charge);
  valence_ = static_cast<int8_t>(valence);
}

AtomV::AtomV(const char* symbol, int valence, int radical, int charge)
    : AtomV(std::string(symbol ? symbol : ""), valence, radical, charge) {}

// An AtomV passed in as a plain Atom reference loses its own valence here and gets the derived
// one.
AtomV::AtomV(const Atom& atom) : Atom(atom) {
  valence_ = static_cast<int8_t>(DerivedValence(atom.Symbol(), atom.IsRadical() ? 1 : 0, atom.Charge()));
}

void AtomV::CheckValues() const {
  Atom::CheckValues();
  if (valence_ < 0 || valence_ > 9) Throw(kAtomVMessage);
}

// No separator is needed after the decimal text, because a raw valence byte of 0..9 is not a digit
// character. Neutral carbon of valence 4 gives byte 2, the text 5 and byte 4.
void AtomV::Serialize(std::ostream& os) const {
  WriteByte(os, 2);
  WriteDecimal(os, Packed());
  WriteByte(os, valence_);
}

void AtomV::WriteText(std::ostream& os) const {
  os << std::boolalpha << "(\"" << Symbol() << "\",";
  WriteDecimal(os, valence_);
  os << ',';
  WriteDecimal(os, charge_);
  os << ',' << (radical_ ? "true" : "false") << ')';
}

// A written -1 is refused, so text cannot trigger the constructor's derived valence. Values from
// 10 to 128 pass the syntax test and make the constructor throw.
std::istream& AtomV::ReadText(std::istream& is) {
  std::string symbol;
  int valence = 0;
  int charge = 0;
  bool radical = false;
  // Valence 0 is accepted as well: an unbonded atom of a converted graph is
  // written that way.
  if (!ReadQuotedSymbol(is, symbol) || !ReadIntC(is, valence) || valence < 0 || valence > 128 ||
      is.get() != ',' || !ReadChargeAndRadical(is, charge, radical)) {
    SetFail(is);
    return is;
  }
  *this = AtomV(symbol, valence, radical ? 1 : 0, charge);
  return is;
}

std::string AtomV::ToString() const {
  std::string text = Symbol();
  text += "(Val:" + DecimalText(valence_) + ",Cha:" + DecimalText(charge_) + ",Rad:" + (radical_ ? "1" : "0") + ")";
  return text;
}

std::ostream& operator<<(std::ostream& os, const AtomV& atom) {
  atom.WriteText(os);
  return os;
}

// ReadText is not virtual, so AtomV needs its own operators; through an Atom reference the form
// without valence would be used.
std::istream& operator>>(std::istream& is, AtomV& atom) { return atom.ReadText(is); }

}  // namespace karven4
