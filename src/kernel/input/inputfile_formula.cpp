// The formula of the generator input file: ATOMNAMES, NAME_LOGIC, ATOMTYPES,
// TYPE_LOGIC.
#include <istream>
#include <limits>

#include "kernel/input/inputfile40.h"
#include "kernel/input/inputfile_io.h"
#include "kernel/input/inputfile_sections.h"

using namespace kernel::input;

namespace {

// Maxima are read over the whole int16_t range instead of from 0, so that a negative one passes
// the read and is refused by the comparison with its minimum, which has its own message. The same
// bounds make the casts to int16_t lossless.
constexpr long long kFormulaInt16Min = std::numeric_limits<int16_t>::min();
constexpr long long kFormulaInt16Max = std::numeric_limits<int16_t>::max();
// More types per name would not fit the generator's per-atom type tables.
constexpr int kMaxTypesPerName = 10;

}  // namespace

// The count read here also fixes the number of rows in ATOMTYPES. The used lengths are set before
// the entries are filled, so after a failure at name i the arrays claim n entries although the
// later ones were not read; the formula must not be used then.
bool Lese_ATOMNAMES(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "ATOMNAMES")) return Fail({"Couldn't read the keyword 'ATOMNAMES' !\n"});
  int32_t n = 0;
  if (!ReadCount(in, 1, n)) return Fail({"Couldn't read the number of atomnames !\n"});
  r.atomnamen.ReAlloc(KPOS, n);
  r.atom_min_anz.ReAlloc(KPOS, n);
  r.atom_max_anz.ReAlloc(KPOS, n);
  r.atomnamen.x1_used = n;
  r.atom_min_anz.x1_used = n;
  r.atom_max_anz.x1_used = n;
  for (int32_t i = 1; i <= n; ++i) {
    STRING_TG name;
    if (!ReadNameToken(in, name)) return Fail({"Couldn't read the atomname Nr.", i, " !\n"});
    // Only the normalised spelling is stored, so WriteFormula may write a name differently from
    // the text that was read.
    NormaliseAtomName(name);
    r.atomnamen(KPOS, i) = name;
    int16_t& lo = r.atom_min_anz(KPOS, i);
    if (!ReadInto(in, 0, lo)) return Fail({"Couldn't read atom_min_anz(", i, ") !\n"});
    long long hi = 0;
    if (!ReadNumber(in, kFormulaInt16Min, kFormulaInt16Max, hi))
      return Fail({"Couldn't\tread atom_max_anz(", i, ")\t!\n"});
    r.atom_max_anz(KPOS, i) = static_cast<int16_t>(hi);
    if (hi < lo) return Fail({"atom_max_anz(", i, ") < atom_min_anz(", i, ")\n", "     isn't allowed !\n"});
    // Reached only by the range 0 0: a maximum of 0 under a positive minimum, or a negative
    // maximum, has already failed the test above.
    if (hi == 0) return Fail({"atom_max_anz(", i, ") = 0 is not allowed !\n"});
  }
  return true;
}

bool Lese_NAME_LOGIC(std::istream& in, INPUTFILE40& r) {
  const int on = ReadSwitch(in, "WITH_NAME_LOGIC", "Couldn't\tread the keyword 'WITH_NAME_LOGIC' !\n",
                            "Couldn't\tread WITH_NAME_LOGIC !\n", r.with_name_logic);
  // A negative result is a failed read and gives false. 0 is a group switched off, which is a
  // success: the reader stops here and leaves the group members as they were.
  if (on <= 0) return on == 0;
  if (!ReadKeyword(in, "NAME_LOGIC")) return Fail({"Couldn't read the keyword 'NAME_LOGIC' !\n"});
  int32_t g = 0;
  if (!ReadCount(in, 1, g)) return Fail({"Couldn't read na_logo.X1Used() !\n"});
  r.na_logo.ReAlloc(KPOS, g);
  r.na_logo_min.ReAlloc(KPOS, g);
  r.na_logo_max.ReAlloc(KPOS, g);
  r.na_logo.X1Used() = g;
  r.na_logo_min.x1_used = g;
  r.na_logo_max.x1_used = g;
  for (int32_t i = 1; i <= g; ++i) {
    int32_t k = 0;
    // A group needs at least two members. The line "2 1 3 0 4" is a group of the names 1 and 3
    // with minimum 0 and maximum 4.
    if (!ReadCount(in, 2, k)) return Fail({"Couldn't\tread na_logo.X2Used(", i, ") !\n"});
    r.na_logo.ReAlloc(KPOS, i, k);
    r.na_logo.X2Used(KPOS, i) = k;
    for (int32_t j = 1; j <= k; ++j) {
      if (!ReadInto(in, 0, r.na_logo(KPOS, i, j))) return Fail({"Couldn't read na_logo(", i, ",", j, ") !\n"});
    }
    int16_t& lo = r.na_logo_min(KPOS, i);
    int16_t& hi = r.na_logo_max(KPOS, i);
    if (!ReadInto(in, 0, lo)) return Fail({"Couldn't\tread na_logo_min(", i, ") !\n"});
    if (!ReadInto(in, 0, hi)) return Fail({"Couldn't\tread na_logo_max(", i, ") !\n"});
    if (hi < lo) return Fail({"na_logo_max(", i, ") < na_logo_min(", i, ") isn't allowed !\n"});
  }
  return true;
}

// Must run after Lese_ATOMNAMES: the section doesn't state its number of rows but takes it from
// the names in the record. Each row then has its own length, and the three matrices must get the
// same one because they share the index (i, j).
bool Lese_ATOMTYPES(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "ATOMTYPES")) return Fail({"Couldn't\tread the keyword 'ATOMTYPES' !\n"});
  const int32_t n = r.atomnamen.x1_used;
  r.atomtypen.ReAlloc(KPOS, n);
  r.atomtyp_min.ReAlloc(KPOS, n);
  r.atomtyp_max.ReAlloc(KPOS, n);
  r.atomtypen.X1Used() = n;
  r.atomtyp_min.X1Used() = n;
  r.atomtyp_max.X1Used() = n;
  for (int32_t i = 1; i <= n; ++i) {
    long long k = 0;
    if (!ReadNumber(in, 1, kMaxTypesPerName, k)) return Fail({"Couldn't read atomtypen.X2Used(", i, ") !\n"});
    const int32_t t = static_cast<int32_t>(k);
    r.atomtypen.ReAlloc(KPOS, i, t);
    r.atomtyp_min.ReAlloc(KPOS, i, t);
    r.atomtyp_max.ReAlloc(KPOS, i, t);
    r.atomtypen.X2Used(KPOS, i) = t;
    r.atomtyp_min.X2Used(KPOS, i) = t;
    r.atomtyp_max.X2Used(KPOS, i) = t;
    for (int32_t j = 1; j <= t; ++j) {
      // Returns a plain false because ReadAT has reported the error itself; Fail would add a
      // second message.
      if (!ReadAT(r.atomtypen(KPOS, i, j), in)) return false;
      int16_t& lo = r.atomtyp_min(KPOS, i, j);
      if (!ReadInto(in, 0, lo)) return Fail({"Couldn't\tread atomtyp_min(", i, ",", j, ") !\n"});
      long long hi = 0;
      if (!ReadNumber(in, kFormulaInt16Min, kFormulaInt16Max, hi))
        return Fail({"Couldn't read atomtyp_max(", i, ",", j, ")\t!\n"});
      r.atomtyp_max(KPOS, i, j) = static_cast<int16_t>(hi);
      // Unlike a name, a type may have the range 0 0, so there is no test for a zero maximum.
      if (hi < lo) return Fail({"atomtyp_max(", i, ",", j, ") < atomtyp_min(", i, ",", j, ") isn't\tallowed\t!\n"});
    }
  }
  return true;
}

bool Lese_TYPE_LOGIC(std::istream& in, INPUTFILE40& r) {
  const int on = ReadSwitch(in, "WITH_TYPE_LOGIC", "Couldn't read the keyword 'WITH_TYPE_LOGIC' !\n",
                            "Couldn't read WITH_TYPE_LOGIC !\n", r.with_type_logic);
  if (on <= 0) return on == 0;
  if (!ReadKeyword(in, "TYPE_LOGIC")) return Fail({"Couldn't read the keyword 'TYPE_LOGIC' !\n"});
  int32_t g = 0;
  if (!ReadCount(in, 1, g)) return Fail({"Couldn't read typ_logo.X1Used() !\n"});
  r.typ_logo.ReAlloc(KPOS, g);
  r.typ_logo_min.ReAlloc(KPOS, g);
  r.typ_logo_max.ReAlloc(KPOS, g);
  r.typ_logo.X1Used() = g;
  r.typ_logo_min.x1_used = g;
  r.typ_logo_max.x1_used = g;
  for (int32_t i = 1; i <= g; ++i) {
    int32_t k = 0;
    // The count is in pairs, so twice as many numbers follow before the range: "2 1 1 2 3 0 4"
    // holds the pairs (1,1) and (2,3) with the range 0..4.
    if (!ReadCount(in, 2, k)) return Fail({"Couldn't read typ_logo.X2Used(", i, ")\t!\n"});
    r.typ_logo.ReAlloc(KPOS, i, k);
    r.typ_logo.X2Used(KPOS, i) = k;
    for (int32_t j = 1; j <= k; ++j) {
      INT_PAIR& pair = r.typ_logo(KPOS, i, j);
      if (!ReadInto(in, 0, pair.x)) return Fail({"Couldn't read typ_logo(", i, ",", j, ").x\t!\n"});
      if (!ReadInto(in, 0, pair.y)) return Fail({"Couldn't read typ_logo(", i, ",", j, ").y\t!\n"});
    }
    int16_t& lo = r.typ_logo_min(KPOS, i);
    int16_t& hi = r.typ_logo_max(KPOS, i);
    if (!ReadInto(in, 0, lo)) return Fail({"Couldn't read typ_logo_min(", i, ") !\n"});
    if (!ReadInto(in, 0, hi)) return Fail({"Couldn't read typ_logo_max(", i, ") !\n"});
    if (hi < lo) return Fail({"typ_logo_max(", i, ") < typ_logo_min(", i, ") isn't\tallowed\t!\n"});
  }
  return true;
}

namespace kernel::input {

// Writes the four sections in the order in which their readers consume them. The widths of the
// gaps are free, as the reader splits at any white space, but a gap between two values must not
// vanish.
void WriteFormula(LineWriter& w, const INPUTFILE40& r) {
  const int32_t n = r.atomnamen.x1_used;
  w.Key("ATOMNAMES").Num(n).End();
  for (int32_t i = 1; i <= n; ++i) {
    w.Blanks(10).Text(r.atomnamen(KPOS, i)).Blanks(2).Num(r.atom_min_anz(KPOS, i));
    w.Blanks(2).Num(r.atom_max_anz(KPOS, i)).End();
  }

  w.Switch("WITH_NAME_LOGIC", r.with_name_logic);
  // A group switched off is written as its switch alone, which matches the reader's return right
  // after a 0.
  if (r.with_name_logic) {
    const int32_t g = r.na_logo.X1Used();
    w.Text("   NAME_LOGIC").Blanks(40).Num(g).End();
    for (int32_t i = 1; i <= g; ++i) {
      const int32_t k = r.na_logo.X2Used(KPOS, i);
      w.Text("\t  ").Num(k).Blanks(2);
      // The tab keeps neighbouring numbers apart; without it the names 1 and 3 would read back as
      // 13.
      for (int32_t j = 1; j <= k; ++j) w.Num(r.na_logo(KPOS, i, j)).Text("\t");
      w.Text("\t ").Num(r.na_logo_min(KPOS, i)).Blanks(2).Num(r.na_logo_max(KPOS, i)).End();
    }
  }

  w.Key("ATOMTYPES").End();
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = r.atomtypen.X2Used(KPOS, i);
    // The row length goes before its types because the reader sizes the row from it, and it has to
    // lie in 1..kMaxTypesPerName to be read back.
    w.Blanks(10).Num(k).End();
    for (int32_t j = 1; j <= k; ++j) {
      // Nothing is put between the type and its minimum here, so their separation rests on what
      // Type writes.
      w.Blanks(10).Type(r.atomtypen(KPOS, i, j)).Num(r.atomtyp_min(KPOS, i, j));
      w.Blanks(2).Num(r.atomtyp_max(KPOS, i, j)).End();
    }
  }

  w.Switch("WITH_TYPE_LOGIC", r.with_type_logic);
  if (r.with_type_logic) {
    const int32_t g = r.typ_logo.X1Used();
    w.Key("TYPE_LOGIC").Num(g).End();
    for (int32_t i = 1; i <= g; ++i) {
      const int32_t k = r.typ_logo.X2Used(KPOS, i);
      w.Blanks(5).Num(k).Blanks(2);
      for (int32_t j = 1; j <= k; ++j) {
        const INT_PAIR& pair = r.typ_logo(KPOS, i, j);
        // x goes before y, as Lese_TYPE_LOGIC reads them; swapped, the name number and the type
        // number would trade places without any read error.
        w.Num(pair.x).Blanks(1).Num(pair.y).Blanks(2);
      }
      w.Blanks(2).Num(r.typ_logo_min(KPOS, i)).Blanks(3).Num(r.typ_logo_max(KPOS, i)).End();
    }
  }
}

}  // namespace kernel::input
