// Run settings of the generator input file: ISOPOINTS to EDGE_ANZ.
#include <istream>
#include <limits>

#include "kernel/input/inputfile40.h"
#include "kernel/input/inputfile_io.h"
#include "kernel/input/inputfile_sections.h"

using namespace kernel::input;

namespace kernel::input {

// The charge shifted by 3 is the index: -3 gives 0 and "3-", 0 gives 3 and "no", 3 gives 6 and
// "3+". The texts are string literals, so the returned pointer stays valid. Reading and writing of
// CHARGE both use this table and so can't drift apart.
const char* ChargeText(int charge) {
  static constexpr const char* kTexts[7] = {"3-", "2-", "-", "no", "+", "2+", "3+"};
  if (charge < -3 || charge > 3) return nullptr;
  return kTexts[charge + 3];
}

}  // namespace kernel::input

// Reads a count and then that many numbers of at least 1. A count of 0 is accepted and leaves the
// list empty.
bool Lese_ISOPOINTS(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "ISOPOINTS")) return Fail({"Couldn't\tread the keyword 'ISOPOINTS' !\n"});
  int32_t n = 0;
  if (!ReadCount(in, 0, n)) return Fail({"Couldn't\tread the number\tof ISOPOINTS !\n"});
  // The used count drops to 0 before the resize and rises to n after it, so it doesn't exceed the
  // new size while the list changes.
  r.isopoints.x1_used = 0;
  r.isopoints.ReAlloc(KPOS, n);
  r.isopoints.x1_used = n;
  for (int32_t i = 1; i <= n; ++i) {
    if (!ReadInto(in, 1, r.isopoints(KPOS, i))) return Fail({"Couldn't read the ISOPOINT Nr.", i, " !\n"});
  }
  return true;
}

// Stores 1 for ORDERLY and 2 for CANONICAL_LABELLING. A missing word and an unknown one fall
// through to the same message, and gen_method then keeps its old value.
bool Lese_GEN_METHOD(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "GEN_METHOD")) return Fail({"Couldn't\tread the keyword 'GEN_METHOD' !\n"});
  STRING_TG word;
  if (ReadWord(in, word)) {
    if (word == "ORDERLY") {
      r.gen_method = 1;
      return true;
    }
    if (word == "CANONICAL_LABELLING") {
      r.gen_method = 2;
      return true;
    }
  }
  return Fail({"Couldn't\tread generation-method !\n"});
}

bool Lese_HASH_TO_DISK(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "HASH_TO_DISK")) return Fail({"Couldn't\tread the keyword 'HASH_TO_DISK'\t!\n"});
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({"Couldn't\tread HASH_TO_DISK !\n"});
  // Reached only with a valid YES or NO, so a failed read doesn't touch the member.
  r.hash_to_disk = yes == 1;
  return true;
}

bool Lese_COMP_MAX(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "COMP_MAX")) return Fail({"Couldn't\tread the keyword 'COMP_MAX' !\n"});
  // The upper limit is that of the member's type, which ReadInto takes from its argument; 0 is
  // refused.
  if (!ReadInto(in, 1, r.comp_max)) return Fail({"Couldn't\tread COMP_MAX !\n"});
  return true;
}

bool Lese_SAVE_MAX(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "SAVE_MAX")) return Fail({"Couldn't\tread the keyword 'SAVE_MAX' !\n"});
  // Unlike COMP_MAX, this value may be 0.
  if (!ReadInto(in, 0, r.save_max)) return Fail({"Couldn't\tread SAVE_MAX !\n"});
  return true;
}

bool Lese_CHARGE(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "CHARGE")) return Fail({"Couldn't read the keyword 'CHARGE' !\n"});
  STRING_TG word;
  if (ReadWord(in, word)) {
    // Compares the word with the text of each charge. "2-" fails against "3-" at c = -3 and
    // matches at c = -2, so -2 is stored. The neutral charge is spelled "no"; a word "0" is
    // refused. The loop stays within -3..3, where ChargeText doesn't return nullptr.
    for (int c = -3; c <= 3; ++c) {
      if (word == ChargeText(c)) {
        r.charge = static_cast<int16_t>(c);
        return true;
      }
    }
  }
  return Fail({"Couldn't read CHARGE !\n"});
}

// MAX_CHARGE_ATOMS stands in the file only after YES. After NO the function returns at once and
// max_charge_atoms keeps the value it had.
bool Lese_CHARGE_SPLITTING(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "WITH_CHARGE_SPLITTING"))
    return Fail({"Couldn't\tread the keyword \n\t'WITH_CHARGE_SPLITTING'\t!\n"});
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({"Couldn't\tread WITH_CHARGE_SPLITTING !\n"});
  r.with_charge_splitting = yes == 1;
  if (yes == 0) return true;
  if (!ReadKeyword(in, "MAX_CHARGE_ATOMS")) return Fail({"Couldn't read the keyword \n\t   'MAX_CHARGE_ATOMS' !\n"});
  if (!ReadInto(in, 0, r.max_charge_atoms)) return Fail({"Couldn't read MAX_CHARGE_ATOMS !\n"});
  return true;
}

bool Lese_RADIKAL(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "RADIKAL")) return Fail({"Couldn't\tread the keyword 'RADIKAL' !\n"});
  if (!ReadInto(in, 0, r.radikal)) return Fail({"Couldn't\tread RADIKAL !\n"});
  return true;
}

bool Lese_MAX_BOND(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "MAX_BOND")) return Fail({"Couldn't\tread the keyword 'MAX_BOND' !\n"});
  // Only real multiplicities: 7 marks aromatic bonds, and no output format
  // holds more than a triple bond.
  long long v = 0;
  // ReadNumber is used in place of ReadInto because the upper bound 3 is tighter than the limit of
  // the member's type.
  if (!ReadNumber(in, 1, 3, v)) return Fail({"Couldn't\tread MAX_BOND !\n"});
  r.max_bond = static_cast<int8_t>(v);
  return true;
}

// The two bounds follow their keyword only after YES, and each must be at least 1. With NO,
// atom_min and atom_max are left as they were, so with_atom_anz has to be tested before they are
// used.
bool Lese_ATOM_ANZ(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "WITH_ATOM_ANZ")) return Fail({"Couldn't\tread the keyword 'WITH_ATOM_ANZ' !\n"});
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({"Couldn't\tread WITH_ATOM_ANZ !\n"});
  r.with_atom_anz = yes == 1;
  if (yes == 0) return true;
  if (!ReadKeyword(in, "ATOM_ANZ")) return Fail({"Couldn't read the keyword 'ATOM_ANZ'\t!\n"});
  if (!ReadInto(in, 1, r.atom_min)) return Fail({"Couldn't read atom_min !\n"});
  if (!ReadInto(in, 1, r.atom_max)) return Fail({"Couldn't read atom_max !\n"});
  return true;
}

// Built like Lese_ATOM_ANZ: kant_min and kant_max are read only after YES and otherwise keep their
// old values.
bool Lese_EDGE_ANZ(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "WITH_EDGE_ANZ")) return Fail({"Couldn't\tread the keyword 'WITH_EDGE_ANZ' !\n"});
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({"Couldn't\tread WITH_EDGE_ANZ !\n"});
  r.with_edge_anz = yes == 1;
  if (yes == 0) return true;
  if (!ReadKeyword(in, "EDGE_ANZ")) return Fail({"Couldn't read the keyword 'EDGE_ANZ'\t!\n"});
  if (!ReadInto(in, 1, r.kant_min)) return Fail({"Couldn't read kant_min !\n"});
  if (!ReadInto(in, 1, r.kant_max)) return Fail({"Couldn't read kant_max !\n"});
  return true;
}

namespace kernel::input {

// Writes the settings in a fixed order, ISOPOINTS first and EDGE_ANZ last. Values that depend on a
// switch are written only when it is on, as the readers expect them only after YES.
void WriteSettings(LineWriter& w, const INPUTFILE40& r) {
  const int32_t n = r.isopoints.x1_used;
  w.Key("ISOPOINTS").Num(n).End();
  // With no isopoints the line of numbers is left out altogether. For the points 3 and 5 the count
  // line ends in 2 and the next line is "3 5 ".
  if (n >= 1) {
    for (int32_t i = 1; i <= n; ++i) w.Num(r.isopoints(KPOS, i)).Blanks(1);
    w.End();
  }
  // Any value other than 1 is written as CANONICAL_LABELLING; Lese_GEN_METHOD stores just 1 or 2.
  w.Key("GEN_METHOD").Text(r.gen_method == 1 ? "ORDERLY" : "CANONICAL_LABELLING").End();
  w.Key("HASH_TO_DISK").YesNo(r.hash_to_disk).End();
  w.Key("COMP_MAX").Num(r.comp_max).End();
  w.Key("SAVE_MAX").Num(r.save_max).End();
  // The charge must lie in -3..3, as Lese_CHARGE guarantees for what it stores. Outside that range
  // ChargeText returns nullptr, and Text would measure the length of a null string.
  w.Key("CHARGE").Text(ChargeText(r.charge)).End();
  w.Switch("WITH_CHARGE_SPLITTING", r.with_charge_splitting);
  if (r.with_charge_splitting) w.Key("MAX_CHARGE_ATOMS").Num(r.max_charge_atoms).End();
  // Padded by hand: 7 characters and 39 blanks put the value in column 47, whereas Key would put
  // it in column 51.
  w.Text("RADIKAL").Blanks(39).Num(r.radikal).End();
  w.Key("MAX_BOND").Num(r.max_bond).End();
  w.Switch("WITH_ATOM_ANZ", r.with_atom_anz);
  if (r.with_atom_anz) w.Key("ATOM_ANZ").Num(r.atom_min).Text("\t   ").Num(r.atom_max).End();
  w.Switch("WITH_EDGE_ANZ", r.with_edge_anz);
  // Here 8 characters and 32 blanks put the first number in column 41.
  if (r.with_edge_anz) w.Text("EDGE_ANZ").Blanks(32).Num(r.kant_min).Text("\t  ").Num(r.kant_max).End();
}

}  // namespace kernel::input
