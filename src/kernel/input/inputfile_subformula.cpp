// Restriction sections of the generator input file: SUBFORMEL_NAMES,
// SUBFORMEL_TYPES, SPRUNE_NAMES, SPRUNE_TYPES, AUT_ORDER,
// FILTER_AROMATIC_DOUBLETTES and AROM_BOND_ANZ.
#include <istream>

#include "kernel/input/inputfile40.h"
#include "kernel/input/inputfile_io.h"
#include "kernel/input/inputfile_sections.h"

using namespace kernel::input;

namespace {

// ReAlloc only provides the room; the used length is a field of its own, so both are set here
// before entries 1 to n are filled.
template <class T>
void SizeSubformulaList(VEK_1D<T>& v, int32_t n) {
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
}

template <class T>
void SizeArray(ARRAY<T>& v, int32_t n) {
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
}

// A bound of AUT_ORDER: a word of decimal digits without a leading 0.
bool ReadBigBound(std::istream& in, LANGZAHL& bound, const char* read_message, const char* number_message) {
  STRING_TG word;
  if (!ReadWord(in, word)) return Fail({read_message});
  // The assignment parses the word and leaves the verdict in `ok`. A missing word and a word that
  // is no number therefore get different messages.
  bound = word;
  if (!bound.ok) return Fail({number_message});
  return true;
}

// Digits from the highest down, a line feed and a flush; written here rather
// than by the number's own writer so that a failing stream is reported as the
// writer's result instead of ending the program.
void WriteBig(LineWriter& w, const LANGZAHL& v) {
  const int top = v.TopIndex();
  // Zero has no top digit, so the loop below would write nothing for it; the "0" has to be written
  // by hand.
  if (top < 0) {
    w.Text("0");
  } else {
    // The second character ends the string, so each call of Text sends exactly one digit. For 120
    // the top index is 2 and the calls send "1", "2" and "0".
    char digit[2] = {'0', '\0'};
    for (int i = top; i >= 0; --i) {
      digit[0] = static_cast<char>('0' + v.Digit(i));
      w.Text(digit);
    }
  }
  w.End();
}

}  // namespace

// Reads the switch and, when it is on, one row per subformula: the number of names, the pairs of
// name and count, then the lower and upper bound. Values go straight into `r` as they are read, so
// after a false return the record may be half filled and must not be used.
bool Lese_SUBFORMEL_NAMES(std::istream& in, INPUTFILE40& r) {
  const int on = ReadSwitch(in, "WITH_SUBFORMEL_NAMES", "Couldn't\tread the keyword 'WITH_SUBFORMEL_NAMES'\t!\n",
                            "Couldn't\tread WITH_SUBFORMEL_NAMES !\n", r.with_subformel_names);
  // A negative result is a failed read, 0 a switch that is off. Off ends the section with success
  // and leaves the lists untouched, so users of the record must look at the switch before the
  // lists.
  if (on <= 0) return on == 0;
  if (!ReadKeyword(in, "SUBFORMEL_NAMES")) return Fail({"Couldn't read the keyword 'SUBFORMEL_NAMES' !\n"});
  int32_t n = 0;
  if (!ReadCount(in, 1, n)) return Fail({"Couldn't read subf_names.X1Used() !\n"});
  // Names and counts are parallel tables: entry (i, j) of one belongs to entry (i, j) of the
  // other, so both get the same rows here and the same row lengths below.
  r.subf_names.ReAlloc(KPOS, n);
  r.subf_names.X1Used() = n;
  r.subf_names_anz.ReAlloc(KPOS, n);
  r.subf_names_anz.X1Used() = n;
  SizeSubformulaList(r.subf_names_min, n);
  SizeSubformulaList(r.subf_names_max, n);
  for (int32_t i = 1; i <= n; ++i) {
    int32_t k = 0;
    if (!ReadCount(in, 1, k)) return Fail({"Couldn't\tread subf_names.X2Used(", i, ")  !\n"});
    r.subf_names.ReAlloc(KPOS, i, k);
    r.subf_names.X2Used(KPOS, i) = k;
    r.subf_names_anz.ReAlloc(KPOS, i, k);
    r.subf_names_anz.X2Used(KPOS, i) = k;
    for (int32_t j = 1; j <= k; ++j) {
      STRING_TG name;
      if (!ReadNameToken(in, name)) return Fail({"Couldn't read subf_names(", i, ",", j, ") !\n"});
      // The normalised form is what the record keeps, so WriteSubformula gives out that form and
      // not the spelling of the input.
      NormaliseAtomName(name);
      r.subf_names(KPOS, i, j) = name;
      if (!ReadInto(in, 1, r.subf_names_anz(KPOS, i, j)))
        return Fail({"Couldn't read subf_names_anz(", i, ",", j, ") !\n"});
    }
    // The reference lets the bound just read serve as the least value allowed for the upper one:
    // after a lower bound of 2, an upper bound of 2 passes and 1 is refused.
    int16_t& lowest = r.subf_names_min(KPOS, i);
    if (!ReadInto(in, 0, lowest)) return Fail({"Couldn't\tread subf_names_min(", i, ") !\n"});
    if (!ReadInto(in, lowest, r.subf_names_max(KPOS, i))) return Fail({"Couldn't\tread subf_names_max(", i, ") !\n"});
  }
  return true;
}

// Same scheme as the names section, but the two bounds of a row stand before its entries instead
// of after them. WriteSubformula keeps this difference, and a change to either order must be made
// on both sides.
bool Lese_SUBFORMEL_TYPES(std::istream& in, INPUTFILE40& r) {
  const int on = ReadSwitch(in, "WITH_SUBFORMEL_TYPES", "Couldn't\tread the keyword 'WITH_SUBFORMEL_TYPES'\t!\n",
                            "Couldn't\tread WITH_SUBFORMEL_TYPES !\n", r.with_subformel_types);
  if (on <= 0) return on == 0;
  if (!ReadKeyword(in, "SUBFORMEL_TYPES")) return Fail({"Couldn't read the keyword 'SUBFORMEL_TYPES' !\n"});
  int32_t n = 0;
  if (!ReadCount(in, 1, n)) return Fail({"Couldn't read subf_types.X1Used() !\n"});
  r.subf_types.ReAlloc(KPOS, n);
  r.subf_types.X1Used() = n;
  r.subf_types_anz.ReAlloc(KPOS, n);
  r.subf_types_anz.X1Used() = n;
  SizeSubformulaList(r.subf_types_min, n);
  SizeSubformulaList(r.subf_types_max, n);
  for (int32_t i = 1; i <= n; ++i) {
    int32_t k = 0;
    if (!ReadCount(in, 1, k)) return Fail({"Couldn't\tread subf_types.X2Used(", i, ")  !\n"});
    r.subf_types.ReAlloc(KPOS, i, k);
    r.subf_types.X2Used(KPOS, i) = k;
    r.subf_types_anz.ReAlloc(KPOS, i, k);
    r.subf_types_anz.X2Used(KPOS, i) = k;
    int16_t& lowest = r.subf_types_min(KPOS, i);
    if (!ReadInto(in, 0, lowest)) return Fail({"Couldn't\tread subf_types_min(", i, ") !\n"});
    if (!ReadInto(in, lowest, r.subf_types_max(KPOS, i))) return Fail({"Couldn't\tread subf_types_max(", i, ") !\n"});
    for (int32_t j = 1; j <= k; ++j) {
      // A failure of ReadAT is passed on as it is; no message with the indices is added here,
      // unlike for the other values.
      if (!ReadAT(r.subf_types(KPOS, i, j), in)) return false;
      // A count of 0 is accepted for a type, whereas the names section asks for at least 1.
      if (!ReadInto(in, 0, r.subf_types_anz(KPOS, i, j)))
        return Fail({"Couldn't read subf_types_anz(", i, ",", j, ")  !\n"});
    }
  }
  return true;
}

// Reads three independent sections in a fixed order: SPRUNE_NAMES, SPRUNE_TYPES and AUT_ORDER. A
// switch that is off must not end the function early, since the next section still has to be taken
// from the stream; so the first two test for failure and for "on" separately.
bool Lese_SPRUNE_AUT_ORDER(std::istream& in, INPUTFILE40& r) {
  int on = ReadSwitch(in, "WITH_SPRUNE_NAMES", "Couldn't\tread the keyword 'WITH_SPRUNE_NAMES' !\n",
                      "Couldn't\tread WITH_SPRUNE_NAMES !\n", r.with_sprune_names);
  if (on < 0) return false;
  if (on == 1) {
    if (!ReadKeyword(in, "SPRUNE_NAMES")) return Fail({"Couldn't read the keyword 'SPRUNE_NAMES' !\n"});
    int32_t n = 0;
    // Unlike the subformula lists, this one may be empty even when its switch is on: with 0 the
    // arrays get length 0 and the loop does not run.
    if (!ReadCount(in, 0, n)) return Fail({"Couldn't read sprune_names.X1Used() !\n"});
    // The four arrays run in parallel; index i describes one entry in all of them, so they must
    // keep the same length.
    SizeArray(r.sprune_names, n);
    SizeSubformulaList(r.sprune_names_bahn_min, n);
    SizeSubformulaList(r.sprune_names_bahn_max, n);
    SizeSubformulaList(r.sprune_names_test_abst, n);
    for (int32_t i = 1; i <= n; ++i) {
      STRING_TG name;
      if (!ReadNameToken(in, name)) return Fail({"Couldn't\tread sprune_names(", i, ") !\n"});
      NormaliseAtomName(name);
      r.sprune_names(KPOS, i) = name;
      int16_t& lowest = r.sprune_names_bahn_min(KPOS, i);
      if (!ReadInto(in, 0, lowest)) return Fail({"Couldn't\tread sprune_names_bahn_min(", i, ") !\n"});
      // The upper bound may equal the lower one but not fall below it: 3 followed by 3 passes, 3
      // followed by 2 is refused.
      if (!ReadInto(in, lowest, r.sprune_names_bahn_max(KPOS, i)))
        return Fail({"Couldn't\tread sprune_names_bahn_max(", i, ") !\n"});
      // The smallest value accepted is 1, not 0 as for the lower bound above.
      if (!ReadInto(in, 1, r.sprune_names_test_abst(KPOS, i)))
        return Fail({"Couldn't\tread sprune_names_test_abst(", i, ") !\n"});
    }
  }

  on = ReadSwitch(in, "WITH_SPRUNE_TYPES", "Couldn't\tread the keyword 'WITH_SPRUNE_TYPES' !\n",
                  "Couldn't\tread WITH_SPRUNE_TYPES !\n", r.with_sprune_types);
  if (on < 0) return false;
  if (on == 1) {
    if (!ReadKeyword(in, "SPRUNE_TYPES")) return Fail({"Couldn't read the keyword 'SPRUNE_TYPES' !\n"});
    int32_t n = 0;
    if (!ReadCount(in, 0, n)) return Fail({"Couldn't read sprune_types.X1Used() !\n"});
    SizeArray(r.sprune_types, n);
    SizeSubformulaList(r.sprune_types_bahn_min, n);
    SizeSubformulaList(r.sprune_types_bahn_max, n);
    SizeSubformulaList(r.sprune_types_test_abst, n);
    for (int32_t i = 1; i <= n; ++i) {
      if (!ReadAT(r.sprune_types(KPOS, i), in)) return false;
      int16_t& lowest = r.sprune_types_bahn_min(KPOS, i);
      if (!ReadInto(in, 0, lowest)) return Fail({"Couldn't\tread sprune_types_bahn_min(", i, ") !\n"});
      if (!ReadInto(in, lowest, r.sprune_types_bahn_max(KPOS, i)))
        return Fail({"Couldn't\tread sprune_types_bahn_max(", i, ") !\n"});
      if (!ReadInto(in, 1, r.sprune_types_test_abst(KPOS, i)))
        return Fail({"Couldn't\tread sprune_types_test_abst(", i, ") !\n"});
    }
  }

  on = ReadSwitch(in, "WITH_AUT_ORDER", "Couldn't\tread the keyword 'WITH_AUT_ORDER' !\n",
                  "Couldn't\tread WITH_AUT_ORDER !\n", r.with_aut_order);
  // This is the last section of the function, so "off" may return success at once.
  if (on <= 0) return on == 0;
  if (!ReadKeyword(in, "AUT_ORDER")) return Fail({"Couldn't read the keyword 'AUT_ORDER' !\n"});
  if (!ReadBigBound(in, r.aut_order_min, "Couldn't read aut_order_min !\n", "aut_order_min\tmust be\tan interger !\n"))
    return false;
  // With the minimum at least 1 and the maximum checked against it below, both bounds end up at
  // least 1. The order of the checks also decides which message a bad pair gets: 0 and 0 is
  // reported for the minimum.
  if (r.aut_order_min < 1) return Fail({"aut_order_min\t< 1 isn't allowed !\n"});
  if (!ReadBigBound(in, r.aut_order_max, "Couldn't read\taut_order_max !\n", "aut_order_max\tmust be\tan interger !\n"))
    return false;
  // The comparison is one of numbers, not of words, so 2 and 10 is a valid pair although "10"
  // sorts before "2" as text.
  if (r.aut_order_max < r.aut_order_min) return Fail({"aut_order_max\t< aut_order_min\tisn't allowed !\n"});
  return true;
}

bool Lese_AROM(std::istream& in, INPUTFILE40& r) {
  const int filter =
      ReadSwitch(in, "FILTER_AROMATIC_DOUBLETTES", "Couldn't\tread the keyword 'FILTER_AROMATIC_DOUBLETTES' !\n",
                 "Couldn't\tread  FILTER_AROMATIC_DOUBLETTES!\n", r.filter_aromatic_doublettes);
  // The filter has no data beyond its switch, so only a failed read matters here; on or off, the
  // reader goes on to the next switch.
  if (filter < 0) return false;
  const int on = ReadSwitch(in, "WITH_AROM_BOND_ANZ", "Couldn't\tread the keyword 'WITH_AROM_BOND_ANZ' !\n",
                            "Couldn't\tread  WITH_AROM_BOND_ANZ!\n", r.with_arom_bond_anz);
  if (on <= 0) return on == 0;
  if (!ReadKeyword(in, "AROM_BOND_ANZ")) return Fail({"Couldn't read the keyword 'AROM_BOND_ANZ' !\n"});
  if (!ReadInto(in, 0, r.arom_bond_min)) return Fail({"Couldn't read  arom_bond_min!\n"});
  if (!ReadInto(in, r.arom_bond_min, r.arom_bond_max)) return Fail({"Couldn't read  arom_bond_max!\n"});
  return true;
}

namespace kernel::input {

// Writes the sections in the layout the readers above expect. Each switch is written even when it
// is off, because the reader asks for its keyword in any case; the data follow only when it is on.
void WriteSubformula(LineWriter& w, const INPUTFILE40& r) {
  w.Switch("WITH_SUBFORMEL_NAMES", r.with_subformel_names);
  if (r.with_subformel_names) {
    const int32_t n = r.subf_names.X1Used();
    w.Key("SUBFORMEL_NAMES").Num(n).End();
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t k = r.subf_names.X2Used(KPOS, i);
      // A row with two names comes out as the 2, name and count, name and count, then the bounds.
      // The leading number tells the reader how many pairs to take before the bounds.
      w.Blanks(5).Num(k).Blanks(4);
      for (int32_t j = 1; j <= k; ++j) {
        w.Text(r.subf_names(KPOS, i, j)).Blanks(1).Num(r.subf_names_anz(KPOS, i, j)).Blanks(3);
      }
      w.Blanks(3).Num(r.subf_names_min(KPOS, i)).Blanks(1).Num(r.subf_names_max(KPOS, i)).End();
    }
  }

  w.Switch("WITH_SUBFORMEL_TYPES", r.with_subformel_types);
  if (r.with_subformel_types) {
    const int32_t n = r.subf_types.X1Used();
    w.Key("SUBFORMEL_TYPES").Num(n).End();
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t k = r.subf_types.X2Used(KPOS, i);
      // The bounds go before the types here, as Lese_SUBFORMEL_TYPES reads them.
      w.Blanks(5).Num(k).Blanks(4).Num(r.subf_types_min(KPOS, i)).Blanks(1).Num(r.subf_types_max(KPOS, i)).Blanks(3);
      for (int32_t j = 1; j <= k; ++j) {
        w.Type(r.subf_types(KPOS, i, j)).Blanks(1).Num(r.subf_types_anz(KPOS, i, j)).Blanks(3);
      }
      w.End();
    }
  }

  w.Switch("WITH_SPRUNE_NAMES", r.with_sprune_names);
  if (r.with_sprune_names) {
    const int32_t n = r.sprune_names.x1_used;
    w.Key("SPRUNE_NAMES").Num(n).End();
    for (int32_t i = 1; i <= n; ++i) {
      w.Blanks(5).Text(r.sprune_names(KPOS, i)).Text("\t").Num(r.sprune_names_bahn_min(KPOS, i)).Blanks(2);
      w.Num(r.sprune_names_bahn_max(KPOS, i)).Blanks(2).Num(r.sprune_names_test_abst(KPOS, i)).End();
    }
  }

  w.Switch("WITH_SPRUNE_TYPES", r.with_sprune_types);
  if (r.with_sprune_types) {
    const int32_t n = r.sprune_types.x1_used;
    w.Key("SPRUNE_TYPES").Num(n).End();
    for (int32_t i = 1; i <= n; ++i) {
      w.Blanks(5).Type(r.sprune_types(KPOS, i)).Text("\t").Blanks(1).Num(r.sprune_types_bahn_min(KPOS, i)).Blanks(2);
      w.Num(r.sprune_types_bahn_max(KPOS, i)).Blanks(2).Num(r.sprune_types_test_abst(KPOS, i)).End();
    }
  }

  w.Switch("WITH_AUT_ORDER", r.with_aut_order);
  if (r.with_aut_order) {
    w.Key("AUT_ORDER");
    // WriteBig ends the line itself, so the maximum starts a new line after two blanks, and the
    // End after it adds one more line end.
    WriteBig(w, r.aut_order_min);
    w.Blanks(2);
    WriteBig(w, r.aut_order_max);
    w.End();
  }

  w.Switch("FILTER_AROMATIC_DOUBLETTES", r.filter_aromatic_doublettes);
  w.Switch("WITH_AROM_BOND_ANZ", r.with_arom_bond_anz);
  if (r.with_arom_bond_anz) {
    w.Text("AROM_BOND_ANZ").Text("\t").Blanks(1).Num(r.arom_bond_min).Blanks(2).Num(r.arom_bond_max).End();
  }
}

}  // namespace kernel::input
