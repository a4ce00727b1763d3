// Restriction sections of the generator input file: HYBRID, RING_ANZ,
// CYCLE_ANZ and BOND_ANZ.
#include <istream>
#include <limits>

#include "kernel/input/inputfile40.h"
#include "kernel/input/inputfile_io.h"
#include "kernel/input/inputfile_sections.h"

using namespace kernel::input;

namespace {

// A ring or cycle count bound of this value means "no bound".
constexpr int32_t kInfinity = 10000000;

// A template because the lists differ in element type: size limits are int16_t, counts are
// int32_t.
template <class T>
void SizeRingList(VEK_1D<T>& v, int32_t n) {
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
}

// RING_ANZ and CYCLE_ANZ differ only in their members, words and messages.
struct SizeCountSection {
  // Pointers to members, so one constant can name the fields of a section without being tied to a
  // particular INPUTFILE40; ReadSizeCounts applies them with r.*s.limits_min and the like.
  bool INPUTFILE40::*on;
  VEK_1D<int16_t> INPUTFILE40::*limits_min;
  VEK_1D<int16_t> INPUTFILE40::*limits_max;
  VEK_1D<int32_t> INPUTFILE40::*anz_min;
  VEK_1D<int32_t> INPUTFILE40::*anz_max;
  const char* switch_word;
  const char* keyword;
  const char* switch_keyword_message;
  const char* switch_value_message;
  const char* keyword_message;
  const char* count_message;
  const char* limits_min_message;  // each followed by i and ") !\n"
  const char* limits_max_message;
  const char* anz_min_message;
  const char* anz_max_message;
  // The two texts are joined around the index i. For i = 2 the ring message begins
  // "ring_anz_min(2)==0 AND ring_anz_max(2)==infinity".
  const char* infinity_min;  // "..._anz_min("
  const char* infinity_max;  // ")==0 AND ..._anz_max("
};

// The values are matched to the fields by position. Most neighbours have the same type, so
// swapping two of them would still compile and would fill the wrong list or print the wrong
// message.
constexpr SizeCountSection kRingSection{
    &INPUTFILE40::with_ring_anz,
    &INPUTFILE40::ring_limits_min,
    &INPUTFILE40::ring_limits_max,
    &INPUTFILE40::ring_anz_min,
    &INPUTFILE40::ring_anz_max,
    "WITH_RING_ANZ",
    "RING_ANZ",
    "Couldn't\tread the keyword 'WITH_RING_ANZ' !\n",
    "Couldn't\tread WITH_RING_ANZ !\n",
    "Couldn't read the keyword 'RING_ANZ'\t!\n",
    "Couldn't read ring_limits_min.X1Used() !\n",
    "Couldn't\tread ring_limits_min(",
    "Couldn't\tread ring_limits_max(",
    "Couldn't\tread ring_anz_min(",
    "Couldn't\tread ring_anz_max(",
    "ring_anz_min(",
    ")==0 AND ring_anz_max(",
};

// Follows the field order of SizeCountSection exactly as kRingSection does.
constexpr SizeCountSection kCycleSection{
    &INPUTFILE40::with_cycle_anz,
    &INPUTFILE40::cycle_limits_min,
    &INPUTFILE40::cycle_limits_max,
    &INPUTFILE40::cycle_anz_min,
    &INPUTFILE40::cycle_anz_max,
    "WITH_CYCLE_ANZ",
    "CYCLE_ANZ",
    "Couldn't\tread the keyword 'WITH_CYCLE_ANZ' !\n",
    "Couldn't\tread WITH_CYCLE_ANZ !\n",
    "Couldn't read the keyword 'CYCLE_ANZ' !\n",
    "Couldn't read cycle_limits_min.X1Used() !\n",
    "Couldn't\tread cycle_limits_min(",
    "Couldn't\tread cycle_limits_max(",
    "Couldn't\tread cycle_anz_min(",
    "Couldn't\tread cycle_anz_max(",
    "cycle_anz_min(",
    ")==0 AND cycle_anz_max(",
};

// Reads a section as a count n of at least 1 and then n rows of four numbers: smallest size,
// largest size, lowest count, highest count. The row "5 6 0 2" allows zero to two rings, or
// cycles, of sizes 5 to 6. The four lists are kept at the same length, so index i addresses one
// row.
bool ReadSizeCounts(std::istream& in, INPUTFILE40& r, const SizeCountSection& s) {
  VEK_1D<int16_t>& lmin = r.*s.limits_min;
  VEK_1D<int16_t>& lmax = r.*s.limits_max;
  VEK_1D<int32_t>& amin = r.*s.anz_min;
  VEK_1D<int32_t>& amax = r.*s.anz_max;
  if (!ReadKeyword(in, s.switch_word)) return Fail({s.switch_keyword_message});
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({s.switch_value_message});
  // The lists are emptied before the switch is acted on, so after NO no entries of an earlier read
  // still count. This happens once YES or NO has been read; a bad word leaves the lists as they
  // were.
  lmin.x1_used = 0;
  lmax.x1_used = 0;
  amin.x1_used = 0;
  amax.x1_used = 0;
  r.*s.on = yes == 1;
  if (yes == 0) return true;
  if (!ReadKeyword(in, s.keyword)) return Fail({s.keyword_message});
  int32_t n = 0;
  if (!ReadCount(in, 1, n)) return Fail({s.count_message});
  SizeRingList(lmin, n);
  SizeRingList(lmax, n);
  SizeRingList(amin, n);
  SizeRingList(amax, n);
  for (int32_t i = 1; i <= n; ++i) {
    // The stored lower value serves as the lower bound for the number after it, which keeps each
    // range in order without a separate comparison. After a smallest size of 5, a largest size of
    // 4 is refused as unreadable. Sizes below 3 are refused as well.
    int16_t& smallest = lmin(KPOS, i);
    if (!ReadInto(in, 3, smallest)) return Fail({s.limits_min_message, i, ") !\n"});
    if (!ReadInto(in, smallest, lmax(KPOS, i))) return Fail({s.limits_max_message, i, ") !\n"});
    int32_t& lowest = amin(KPOS, i);
    if (!ReadInto(in, 0, lowest)) return Fail({s.anz_min_message, i, ") !\n"});
    int32_t& highest = amax(KPOS, i);
    if (!ReadInto(in, lowest, highest)) return Fail({s.anz_max_message, i, ") !\n"});
    // A range from 0 to kInfinity would restrict nothing, so such a row is refused. One open end
    // is fine: 1 to 10000000 and 0 to 5 both pass.
    if (lowest == 0 && highest == kInfinity)
      return Fail({s.infinity_min, i, s.infinity_max, i, ")==infinity", "\n\t  isn't\tallowed"});
  }
  return true;
}

// k atom types into row i of `sets`.
bool ReadTypeSet(std::istream& in, MATRIX<ATOMTYP>& sets, int32_t i, const char* size_message) {
  int32_t k = 0;
  if (!ReadCount(in, 1, k)) return Fail({size_message, i, ") !\n"});
  // The caller must already have given `sets` at least i rows; only the length of row i is set
  // here.
  sets.ReAlloc(KPOS, i, k);
  sets.X2Used(KPOS, i) = k;
  for (int32_t j = 1; j <= k; ++j) {
    if (!ReadAT(sets(KPOS, i, j), in)) return false;
  }
  return true;
}

// Writes the layout that ReadTypeSet reads back: the keyword with the number of sets, then for
// each set a line with its size followed by one line per atom type.
void WriteTypeSets(LineWriter& w, const char* keyword, const MATRIX<ATOMTYP>& sets) {
  const int32_t n = sets.X1Used();
  w.Key(keyword).Num(n).End();
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = sets.X2Used(KPOS, i);
    w.Text("\t").Blanks(2).Num(k).End();
    for (int32_t j = 1; j <= k; ++j) w.Text("\t").Blanks(4).Type(sets(KPOS, i, j)).End();
  }
}

}  // namespace

// Reads n rows, each made of an atom name, a count k, k numbers from 1 to 3, then hybrid_h_anz and
// a range hybrid_min to hybrid_max. The row "C 2 2 3 -1 0 4" has k = 2, the values 2 and 3,
// hybrid_h_anz = -1 and the range 0 to 4.
bool Lese_HYBRID(std::istream& in, INPUTFILE40& r) {
  const int on = ReadSwitch(in, "WITH_HYBRID", "Couldn't\tread the keyword 'WITH_HYBRID' !\n",
                            "Couldn't\tread WITH_HYBRID !\n", r.with_hybrid);
  // NO is a success with nothing more to read, while -1 is a failure whose message is already
  // written; on == 0 tells the two apart.
  if (on <= 0) return on == 0;
  if (!ReadKeyword(in, "HYBRID")) return Fail({"Couldn't read the keyword 'HYBRID' !\n"});
  int32_t n = 0;
  if (!ReadCount(in, 1, n)) return Fail({"Couldn't read hybrid_namen.X1Used() !\n"});
  r.hybrid_namen.ReAlloc(KPOS, n);
  r.hybrid_namen.x1_used = n;
  r.hybrid.ReAlloc(KPOS, n);
  r.hybrid.X1Used() = n;
  SizeRingList(r.hybrid_h_anz, n);
  SizeRingList(r.hybrid_min, n);
  SizeRingList(r.hybrid_max, n);
  for (int32_t i = 1; i <= n; ++i) {
    STRING_TG name;
    if (!ReadNameToken(in, name)) return Fail({"Couldn't\tread hybrid_namen(", i, ") !\n"});
    // The name is normalised before it is stored, so hybrid_namen holds names in that form and not
    // as they were typed.
    NormaliseAtomName(name);
    r.hybrid_namen(KPOS, i) = name;
    int32_t k = 0;
    if (!ReadCount(in, 1, k)) return Fail({"Couldn't\tread hybrid.X2Used(", i, ") !\n"});
    r.hybrid.ReAlloc(KPOS, i, k);
    r.hybrid.X2Used(KPOS, i) = k;
    for (int32_t j = 1; j <= k; ++j) {
      long long m = 0;
      // The bounds 1 and 3 also make the cast to int8_t below lossless.
      if (!ReadNumber(in, 1, 3, m)) return Fail({"Couldn't read hybrid(", i, ",", j, ") !\n"});
      r.hybrid(KPOS, i, j) = static_cast<int8_t>(m);
    }
    // The one number of this section that may be negative: -1 is accepted, -2 is refused.
    if (!ReadInto(in, -1, r.hybrid_h_anz(KPOS, i))) return Fail({"Couldn't\tread hybrid_h_anz(", i, ") !\n"});
    // The minimum just stored is the lower bound for the maximum, so a range such as 4 to 2 is
    // refused.
    int32_t& lowest = r.hybrid_min(KPOS, i);
    if (!ReadInto(in, 0, lowest)) return Fail({"Couldn't\tread hybrid_min(", i, ") !\n"});
    if (!ReadInto(in, lowest, r.hybrid_max(KPOS, i))) return Fail({"Couldn't\tread hybrid_max(", i, ") !\n"});
  }
  return true;
}

bool Lese_RING_ANZ(std::istream& in, INPUTFILE40& r) { return ReadSizeCounts(in, r, kRingSection); }

bool Lese_CYCLE_ANZ(std::istream& in, INPUTFILE40& r) { return ReadSizeCounts(in, r, kCycleSection); }

// Reads the two test values, then n atom type sets X, the same number of sets Y, and finally n
// rows of b_min, b_max, b_mult and a word. Row i belongs to the pair of X set i and Y set i, so
// the order of the sets in the file carries meaning.
bool Lese_BOND_ANZ(std::istream& in, INPUTFILE40& r) {
  const int on = ReadSwitch(in, "WITH_BOND_ANZ", "Couldn't\tread the keyword 'WITH_BOND_ANZ' !\n",
                            "Couldn't\tread WITH_BOND_ANZ !\n", r.with_bond_anz);
  if (on <= 0) return on == 0;
  if (!ReadKeyword(in, "BONDTEST_ABST")) return Fail({"Couldn't read the keyword 'BONDTEST_ABST' !\n"});
  if (!ReadInto(in, 1, r.bondtest_abst)) return Fail({"Couldn't read BONDTEST_ABST !\n"});
  if (!ReadKeyword(in, "BONDTEST_FAKTOR")) return Fail({"Couldn't read the keyword 'BONDTEST_FAKTOR' !\n"});
  // This number goes through the stream's own extraction, unlike the integers, so it depends on
  // the stream's locale. "0.5" needs the C locale, which a ClassicNumbers guard sets.
  float factor = 0.0f;
  in >> factor;
  // The range test is written as a negated "inside", because a NaN makes both comparisons false
  // and is then refused too. The ends 0 and 1 are accepted.
  if (in.fail() || !(factor >= 0.0f && factor <= 1.0f)) return Fail({"Couldn't read BONDTEST_FAKTOR !\n"});
  r.bondtest_faktor = factor;

  if (!ReadKeyword(in, "BOND_SETS_X")) return Fail({"Couldn't read\tthe keyword 'BOND_SETS_X' !\n"});
  int32_t n = 0;
  if (!ReadCount(in, 1, n)) return Fail({"Couldn't read\tbond_sets_x.X1Used() !\n"});
  r.bond_sets_x.ReAlloc(KPOS, n);
  r.bond_sets_y.ReAlloc(KPOS, n);
  // Only the X table gets its used count here. That of the Y table is set once the file has
  // confirmed that it has the same number of sets.
  r.bond_sets_x.X1Used() = n;
  // The count of the X sets also sizes the four b_ lists, as no count of its own precedes their
  // rows.
  SizeRingList(r.b_min, n);
  SizeRingList(r.b_max, n);
  SizeRingList(r.b_mult, n);
  SizeRingList(r.b_type, n);
  for (int32_t i = 1; i <= n; ++i) {
    if (!ReadTypeSet(in, r.bond_sets_x, i, "Couldn't read bond_sets_x.X2Used(")) return false;
  }
  if (!ReadKeyword(in, "BOND_SETS_Y")) return Fail({"Couldn't read\tthe keyword 'BOND_SETS_Y' !\n"});
  // One y set per x set: another count would pair the sets wrongly.
  long long ny = 0;
  if (!ReadNumber(in, n, n, ny)) return Fail({"Couldn't read\tbond_sets_y.X1Used() !\n"});
  r.bond_sets_y.X1Used() = n;
  for (int32_t i = 1; i <= n; ++i) {
    if (!ReadTypeSet(in, r.bond_sets_y, i, "Couldn't read bond_sets_y.X2Used(")) return false;
  }
  for (int32_t i = 1; i <= n; ++i) {
    int32_t& lowest = r.b_min(KPOS, i);
    if (!ReadInto(in, 0, lowest)) return Fail({"Couldn't read  b_min(", i, ") !\n"});
    if (!ReadInto(in, lowest, r.b_max(KPOS, i))) return Fail({"Couldn't read  b_max(", i, ") !\n"});
    long long mult = 0;
    if (!ReadNumber(in, 0, 4, mult)) return Fail({"Couldn't read  b_mult(", i, ") !\n"});
    r.b_mult(KPOS, i) = static_cast<int8_t>(mult);
    STRING_TG word;
    // 0 means that no known word was found, so the word "0" has to be stored as 3. A missing word
    // and an unknown one both leave 0 and end in the same message.
    int8_t type = 0;
    if (ReadWord(in, word)) {
      if (word == "cyclic") type = 1;
      if (word == "acyclic") type = 2;
      if (word == "0") type = 3;
    }
    if (type == 0) return Fail({"Couldn't read  b_type(", i, ") !\n"});
    r.b_type(KPOS, i) = type;
  }
  return true;
}

namespace kernel::input {

// Writes the four sections in file order, with the values of each row in the order in which the
// readers take them. Sections that are switched off consist of the switch line alone.
void WriteRings(LineWriter& w, const INPUTFILE40& r) {
  w.Switch("WITH_HYBRID", r.with_hybrid);
  if (r.with_hybrid) {
    const int32_t n = r.hybrid_namen.x1_used;
    w.Key("HYBRID").Num(n).End();
    for (int32_t i = 1; i <= n; ++i) {
      // The count k stands before its values, because the reader needs it to know where they end
      // and hybrid_h_anz begins.
      const int32_t k = r.hybrid.X2Used(KPOS, i);
      w.Blanks(5).Text(r.hybrid_namen(KPOS, i)).Blanks(2).Num(k).Blanks(1);
      for (int32_t j = 1; j <= k; ++j) w.Num(r.hybrid(KPOS, i, j)).Text("\t");
      w.Num(r.hybrid_h_anz(KPOS, i)).Blanks(1).Num(r.hybrid_min(KPOS, i)).Blanks(1);
      w.Num(r.hybrid_max(KPOS, i)).End();
    }
  }

  w.Switch("WITH_RING_ANZ", r.with_ring_anz);
  if (r.with_ring_anz) {
    // Any of the four lists could supply n, since ReadSizeCounts gives them the same length.
    const int32_t n = r.ring_limits_min.x1_used;
    w.Key("RING_ANZ").Num(n).End();
    for (int32_t i = 1; i <= n; ++i) {
      w.Blanks(5).Num(r.ring_limits_min(KPOS, i)).Blanks(1).Num(r.ring_limits_max(KPOS, i)).Blanks(4);
      w.Num(r.ring_anz_min(KPOS, i)).Blanks(1).Num(r.ring_anz_max(KPOS, i)).End();
    }
  }

  w.Switch("WITH_CYCLE_ANZ", r.with_cycle_anz);
  if (r.with_cycle_anz) {
    const int32_t n = r.cycle_limits_min.x1_used;
    w.Key("CYCLE_ANZ").Num(n).End();
    for (int32_t i = 1; i <= n; ++i) {
      w.Blanks(5).Num(r.cycle_limits_min(KPOS, i)).Text("\t").Num(r.cycle_limits_max(KPOS, i)).Blanks(3);
      w.Num(r.cycle_anz_min(KPOS, i)).Blanks(1).Num(r.cycle_anz_max(KPOS, i)).End();
    }
  }

  w.Switch("WITH_BOND_ANZ", r.with_bond_anz);
  if (r.with_bond_anz) {
    w.Key("BONDTEST_ABST").Num(r.bondtest_abst).End();
    // Six significant digits are kept, so 0.1234567 is written as 0.123457 and reads back slightly
    // changed.
    w.Key("BONDTEST_FAKTOR").Real(r.bondtest_faktor).End();
    WriteTypeSets(w, "BOND_SETS_X", r.bond_sets_x);
    WriteTypeSets(w, "BOND_SETS_Y", r.bond_sets_y);
    // The X count also covers the Y sets and the b_ lists, as Lese_BOND_ANZ insists on equal
    // numbers.
    const int32_t n = r.bond_sets_x.X1Used();
    for (int32_t i = 1; i <= n; ++i) {
      const int8_t type = r.b_type(KPOS, i);
      w.Blanks(3).Num(r.b_min(KPOS, i)).Blanks(2).Num(r.b_max(KPOS, i)).Blanks(2).Num(r.b_mult(KPOS, i)).Blanks(2);
      // Reverses the word mapping of Lese_BOND_ANZ: 1 and 2 get their words back, and 3 becomes
      // "0" again.
      w.Text(type == 1 ? "cyclic" : type == 2 ? "acyclic" : "0").End();
    }
  }
}

}  // namespace kernel::input
