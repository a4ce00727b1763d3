// Hydrogen restrictions of the generator input file: H_PRO_NAME,
// H_DISTRIBUTION_NAMES, H_PRO_TYPE, H_DISTRIBUTION_TYPES. They carry no counts
// of their own: their sizes follow from ATOMNAMES and ATOMTYPES.
#include <istream>
#include <limits>

#include "kernel/input/inputfile40.h"
#include "kernel/input/inputfile_io.h"
#include "kernel/input/inputfile_sections.h"

using namespace kernel::input;

namespace {

// The bounds are long long because ReadNumber checks the value in that type before it is narrowed.
// They span the whole int16_t range, negatives included, so a maximum such as -1 is still read as
// a number and then refused by the comparison with its minimum, which has a message of its own.
constexpr long long kHydrogenInt16Min = std::numeric_limits<int16_t>::min();
constexpr long long kHydrogenInt16Max = std::numeric_limits<int16_t>::max();

// n entries, used count n.
void SizeList(VEK_1D<int16_t>& v, int32_t n) {
  // ReAlloc sizes the list and x1_used says how many entries count; the two are set together so
  // that loops up to the used count stay inside the list.
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
}

// n rows, used count n; row i with the number of types of name i.
void SizePerType(VEK_2D<int16_t>& v, const INPUTFILE40& r, int32_t n) {
  // The row lengths come from r.atomtypen, so ATOMTYPES must have been read before this runs. The
  // outer size is set first because the loop then sizes row i inside it.
  v.ReAlloc(KPOS, n);
  v.X1Used() = n;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = r.atomtypen.X2Used(KPOS, i);
    v.ReAlloc(KPOS, i, k);
    v.X2Used(KPOS, i) = k;
  }
}

// n planes, used count n; plane i with one cell per type of name i.
void SizeCells(VEK_3D<int16_t>& v, const INPUTFILE40& r, int32_t n) {
  // This sizes two of the three levels. The length of the third belongs to a single type of a name
  // and is known only once its count has been read from the file, so Lese_H_DISTRIBUTION_TYPES
  // sets it there.
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = r.atomtypen.X2Used(KPOS, i);
    v.ReAlloc(KPOS, i, k);
    v.X2Used(KPOS, i) = k;
  }
}

}  // namespace

// Reads one minimum and one maximum per atom name. The file gives all minima first and then all
// maxima, not pairs: with three names, "0 0 1 4 3 2" yields the ranges 0..4, 0..3 and 1..2. Both
// lists are sized before the switch is looked at, so after NO they still have n entries, but no
// values are read into them.
bool Lese_H_PRO_NAME(std::istream& in, INPUTFILE40& r) {
  const int on = ReadSwitch(in, "WITH_H_PRO_NAME", "Couldn't\tread the keyword 'WITH_H_PRO_NAME' !\n",
                            "Couldn't\tread WITH_H_PRO_NAME !\n", r.with_h_pro_name);
  // ReadSwitch has already written the message for -1, so a second one here would report the same
  // failure twice.
  if (on < 0) return false;
  const int32_t n = r.atomnamen.x1_used;
  SizeList(r.H_pro_Name_min, n);
  SizeList(r.H_pro_Name_max, n);
  if (on == 0) return true;
  if (!ReadKeyword(in, "H_PRO_NAME")) return Fail({"Couldn't read the keyword 'H_PRO_NAME' !\n"});
  for (int32_t i = 1; i <= n; ++i) {
    if (!ReadInto(in, 0, r.H_pro_Name_min(KPOS, i))) return Fail({"Couldn't\tread H_pro_Name_min(", i, ") !\n"});
  }
  for (int32_t i = 1; i <= n; ++i) {
    if (!ReadInto(in, 0, r.H_pro_Name_max(KPOS, i))) return Fail({"Couldn't\tread H_pro_Name_max(", i, ") !\n"});
  }
  return true;
}

// Reads, for each atom name, a count k and then k triples of value, minimum and maximum. The row
// "2  0 1 2  3 0 4" gives k = 2, name_H = 0, 3, name_H_min = 1, 0 and name_H_max = 2, 4. Row i of
// the three tables has the same length, so one j addresses a whole triple.
bool Lese_H_DISTRIBUTION_NAMES(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "WITH_H_DISTRIBUTION_NAMES"))
    return Fail({"Couldn't\tread the keyword 'WITH_H_DISTRIBUTION_NAMES' !\n"});
  const int32_t n = r.atomnamen.x1_used;
  // The rows are set up between the keyword and its YES or NO, so the tables have n rows even when
  // the answer is NO or can't be read. That is why the switch is read here in two steps and not
  // through ReadSwitch.
  for (VEK_2D<int16_t>* v : {&r.name_H, &r.name_H_min, &r.name_H_max}) {
    v->ReAlloc(KPOS, n);
    v->X1Used() = n;
  }
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({"Couldn't\tread WITH_H_DISTRIBUTION_NAMES !\n"});
  r.with_h_distribution_names = yes == 1;
  if (yes == 0) return true;
  if (!ReadKeyword(in, "H_DISTRIBUTION_NAMES")) return Fail({"Couldn't read the keyword 'H_DISTRIBUTION_NAMES' !\n"});
  for (int32_t i = 1; i <= n; ++i) {
    int32_t k = 0;
    // A count of 0 is accepted: the name then has empty rows and the loop over j doesn't run.
    if (!ReadCount(in, 0, k)) return Fail({"Couldn't\tread name_H.X2Used(", i, ") !\n"});
    for (VEK_2D<int16_t>* v : {&r.name_H, &r.name_H_min, &r.name_H_max}) {
      v->ReAlloc(KPOS, i, k);
      v->X2Used(KPOS, i) = k;
    }
    for (int32_t j = 1; j <= k; ++j) {
      if (!ReadInto(in, 0, r.name_H(KPOS, i, j))) return Fail({"Couldn't read name_H(", i, ",", j, ") !\n"});
      // A reference to the stored minimum, so the comparison below uses the value that was just
      // read into the table.
      int16_t& lo = r.name_H_min(KPOS, i, j);
      if (!ReadInto(in, 0, lo)) return Fail({"Couldn't read name_H_min(", i, ",", j, ") !\n"});
      long long hi = 0;
      // The lower bound isn't lo, so that a maximum below its minimum gets the more exact message
      // further down. With lo = 3, a 2 passes here and fails at hi < lo, while 40000 doesn't fit
      // int16_t and fails here.
      if (!ReadNumber(in, kHydrogenInt16Min, kHydrogenInt16Max, hi))
        return Fail({"Couldn't\tread name_H_max(", i, ",", j, ") !\n"});
      r.name_H_max(KPOS, i, j) = static_cast<int16_t>(hi);
      if (hi < lo) return Fail({"name_H_max(", i, ",", j, ") < name_H_min(", i, ",", j, ") isn't allowed !\n"});
    }
  }
  return true;
}

// Reads a minimum and a maximum for each type of each atom name, this time as pairs: for a name
// with two types, "0 1 2 3" gives the ranges 0..1 and 2..3. No counts stand in the file, so the
// numbers are assigned purely by the row lengths of atomtypen; a different ATOMTYPES section would
// shift them.
bool Lese_H_PRO_TYPE(std::istream& in, INPUTFILE40& r) {
  const int on = ReadSwitch(in, "WITH_H_PRO_TYPE", "Couldn't\tread the keyword 'WITH_H_PRO_TYPE' !\n",
                            "Couldn't\tread WITH_H_PRO_TYPE !\n", r.with_h_pro_type);
  if (on < 0) return false;
  const int32_t n = r.atomnamen.x1_used;
  SizePerType(r.H_pro_Typ_min, r, n);
  SizePerType(r.H_pro_Typ_max, r, n);
  if (on == 0) return true;
  if (!ReadKeyword(in, "H_PRO_TYPE")) return Fail({"Couldn't read the keyword 'H_PRO_TYPE' !\n"});
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = r.atomtypen.X2Used(KPOS, i);
    for (int32_t j = 1; j <= k; ++j) {
      if (!ReadInto(in, 0, r.H_pro_Typ_min(KPOS, i, j)))
        return Fail({"Couldn't read H_pro_Typ_min(", i, ",", j, ") !\n"});
      if (!ReadInto(in, 0, r.H_pro_Typ_max(KPOS, i, j)))
        return Fail({"Couldn't read H_pro_Typ_max(", i, ",", j, ") !\n"});
    }
  }
  return true;
}

// The same triples as in H_DISTRIBUTION_NAMES, but one group per type of a name instead of one per
// name. Indices run over name i, type j and triple m.
bool Lese_H_DISTRIBUTION_TYPES(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "WITH_H_DISTRIBUTION_TYPES"))
    return Fail({"Couldn't\tread the keyword 'WITH_H_DISTRIBUTION_TYPES' !\n"});
  const int32_t n = r.atomnamen.x1_used;
  SizeCells(r.typ_H, r, n);
  SizeCells(r.typ_H_min, r, n);
  SizeCells(r.typ_H_max, r, n);
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({"Couldn't\tread WITH_H_DISTRIBUTION_TYPES !\n"});
  r.with_h_distribution_types = yes == 1;
  if (yes == 0) return true;
  if (!ReadKeyword(in, "H_DISTRIBUTION_TYPES")) return Fail({"Couldn't read the keyword 'H_DISTRIBUTION_TYPES' !\n"});
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t t = r.atomtypen.X2Used(KPOS, i);
    for (int32_t j = 1; j <= t; ++j) {
      int32_t k = 0;
      if (!ReadCount(in, 0, k)) return Fail({"Couldn't read typ_H.X3Used(", i, ",", j, ") !\n"});
      // The three tables get the same length k in cell (i, j) before the first triple is read,
      // because the loop below writes to all of them with the same m.
      for (VEK_3D<int16_t>* v : {&r.typ_H, &r.typ_H_min, &r.typ_H_max}) {
        v->ReAlloc(KPOS, i, j, k);
        v->X3Used(KPOS, i, j) = k;
      }
      for (int32_t m = 1; m <= k; ++m) {
        if (!ReadInto(in, 0, r.typ_H(KPOS, i, j, m)))
          return Fail({"Couldn't\tread typ_H(", i, ",", j, ",", m, ") !\n"});
        int16_t& lo = r.typ_H_min(KPOS, i, j, m);
        if (!ReadInto(in, 0, lo)) return Fail({"Couldn't\tread typ_H_min(", i, ",", j, ",", m, ") !\n"});
        long long hi = 0;
        if (!ReadNumber(in, kHydrogenInt16Min, kHydrogenInt16Max, hi))
          return Fail({"Couldn't read typ_H_max(", i, ",", j, ",", m, ")\t!\n"});
        // The cast loses nothing, as ReadNumber has already held hi to the int16_t range.
        r.typ_H_max(KPOS, i, j, m) = static_cast<int16_t>(hi);
        if (hi < lo)
          return Fail({"typ_H_max(", i, ",", j, ",", m, ") < typ_H_min(", i, ",", j, ",", m, ") isn't allowed !\n"});
      }
    }
  }
  return true;
}

namespace kernel::input {

// Writes the four sections in the form their Lese_ functions read. A section that is switched off
// leaves just its switch line, which matches the readers' return after NO. The blanks and tabs
// between numbers are needed: without them 1 and 2 would read back as 12.
void WriteHydrogen(LineWriter& w, const INPUTFILE40& r) {
  const int32_t n = r.atomnamen.x1_used;

  w.Switch("WITH_H_PRO_NAME", r.with_h_pro_name);
  if (r.with_h_pro_name) {
    w.Text("H_PRO_NAME").End();
    w.Text("\t  ");
    // Minima on one line and maxima on the next; Lese_H_PRO_NAME tells them apart by this order
    // alone.
    for (int32_t i = 1; i <= n; ++i) w.Num(r.H_pro_Name_min(KPOS, i)).Blanks(1);
    w.End();
    w.Text("\t  ");
    for (int32_t i = 1; i <= n; ++i) w.Num(r.H_pro_Name_max(KPOS, i)).Blanks(1);
    w.End();
  }

  w.Switch("WITH_H_DISTRIBUTION_NAMES", r.with_h_distribution_names);
  if (r.with_h_distribution_names) {
    w.Text("H_DISTRIBUTION_NAMES").End();
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t k = r.name_H.X2Used(KPOS, i);
      // The count goes in front because the reader sizes its row from it. Two triples come out as
      // "2", a tab, "0 1 2", a tab and a blank, "3 0 4".
      w.Blanks(5).Num(k).Text("\t");
      for (int32_t j = 1; j <= k; ++j) {
        w.Num(r.name_H(KPOS, i, j)).Blanks(1).Num(r.name_H_min(KPOS, i, j)).Blanks(1);
        w.Num(r.name_H_max(KPOS, i, j)).Text("\t ");
      }
      w.End();
    }
  }

  w.Switch("WITH_H_PRO_TYPE", r.with_h_pro_type);
  if (r.with_h_pro_type) {
    w.Text("H_PRO_TYPE").End();
    for (int32_t i = 1; i <= n; ++i) {
      w.Blanks(5);
      // No count is written here, since the reader takes it from ATOMTYPES.
      const int32_t k = r.atomtypen.X2Used(KPOS, i);
      for (int32_t j = 1; j <= k; ++j) {
        w.Num(r.H_pro_Typ_min(KPOS, i, j)).Blanks(1).Num(r.H_pro_Typ_max(KPOS, i, j)).Text("\t");
      }
      w.End();
    }
  }

  w.Switch("WITH_H_DISTRIBUTION_TYPES", r.with_h_distribution_types);
  if (r.with_h_distribution_types) {
    w.Text("H_DISTRIBUTION_TYPES").End();
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t t = r.atomtypen.X2Used(KPOS, i);
      for (int32_t j = 1; j <= t; ++j) {
        // The cells of one name share a line, and each begins with its own count, so an empty cell
        // still writes a 0 and the cells after it keep their place.
        const int32_t k = r.typ_H.X3Used(KPOS, i, j);
        w.Num(k).Blanks(3);
        for (int32_t m = 1; m <= k; ++m) {
          w.Num(r.typ_H(KPOS, i, j, m)).Blanks(1).Num(r.typ_H_min(KPOS, i, j, m)).Blanks(1);
          w.Num(r.typ_H_max(KPOS, i, j, m)).Blanks(3);
        }
      }
      w.End();
    }
  }
}

}  // namespace kernel::input
