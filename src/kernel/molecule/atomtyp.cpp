/*
 * Copies, orders, compares and prints atom types. The order and equality look at the same four
 * fields, so of two unequal types one sorts first. Matches adds the wildcard and is therefore not
 * transitive: "C" matches "A" and "A" matches "N", but "C" does not match "N". The variant with a
 * hydrogen count lets the base class handle those fields and then adds its own.
 */
#include "kernel/molecule/atomtyp.h"

#include <charconv>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// Texts of the charges -3..+3; each holds a real TAB.
constexpr const char* kChargeText[7] = {"3-\t ", "2-\t ", "-\t", "no\t ", "+\t", "2+\t ", "3+\t "};

[[noreturn, gnu::cold, gnu::noinline]] void BadChargeStop() {
  FatalStop("ATOMTYP::operator<<(ostream &out) mit falscher Ladung !\n");
}

}  // namespace

ATOMTYP& ATOMTYP::operator=(const ATOMTYP& other) {
  if (this == &other) return *this;
  name = other.name;
  charge = other.charge;
  radical = other.radical;
  valence = other.valence;
  return *this;
}

bool ATOMTYP::operator<(const ATOMTYP& other) const {
  // The name is tested in both directions, so that the charge decides only between equal names.
  if (name < other.name) return true;
  if (other.name < name) return false;
  if (charge != other.charge) return charge < other.charge;
  if (radical != other.radical) return radical < other.radical;
  return valence < other.valence;
}

bool ATOMTYP::operator==(const ATOMTYP& other) const {
  return name == other.name && charge == other.charge && radical == other.radical && valence == other.valence;
}

bool ATOMTYP::Matches(const ATOMTYP& other) const {
  if (name == "A" || other.name == "A") return true;
  return valence == other.valence && name == other.name && charge == other.charge && radical == other.radical;
}

std::ostream& ATOMTYP::operator<<(std::ostream& out) const {
  // Must precede the table lookup: charge -3 reads entry 0 and charge 3 entry 6, the last one.
  if (charge < -3 || charge > 3) BadChargeStop();
  std::string text(name.Text());
  text += "  ";
  text += kChargeText[charge + 3];
  text += radical != 0 ? "YES  " : "NO\t ";
  // Digits in the C locale whatever the stream or the program is imbued with.
  char digits[8];
  // An int8_t needs at most four characters, as in -128, so the buffer suffices and r needs no
  // error check.
  const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<int>(valence));
  text.append(digits, r.ptr);
  text += ' ';
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out;
}

std::ostream& operator<<(std::ostream& out, const ATOMTYP& t) { return t.operator<<(out); }

ATOMTYP_H& ATOMTYP_H::operator=(const ATOMTYP_H& other) {
  if (this == &other) return *this;
  ATOMTYP::operator=(other);
  h_count = other.h_count;
  return *this;
}

bool ATOMTYP_H::operator==(const ATOMTYP_H& other) const {
  return ATOMTYP::operator==(other) && h_count == other.h_count;
}
