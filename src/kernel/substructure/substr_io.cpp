// The extended sections of a substructure file, the nested substructure files
// named in SUB_RES, and the branch sub-formulae.
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>
#include <system_error>
#include <type_traits>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/token_reader.h"
#include "kernel/substructure/lese_util.h"
#include "kernel/substructure/substr_inp_base.h"

namespace {

// The bound and count lists of one condition kind all hold one entry per item.
template <class... V>
void SizeRows(int s, V&... rows) {
  ((rows.ReAlloc(KPOS, s), rows.x1_used = s), ...);
}

using kernel::ReadInteger;
using kernel::ReadKeyword;
using kernel::ReadWord;
using kernel::substr::Warn;
using kernel::substr::kMaxListCount;

// Range ends handed to the integer reads for values stored as int16_t. The check comes before the
// cast, so the narrowing cannot change an accepted value: 32767 fits, 32768 has to be refused
// while it is still a long long.
constexpr long long kInt16Max = 32767;
constexpr long long kInt16Min = -32768;

std::string N(long long v) { return std::to_string(v); }

// The error_code overload reports a missing or unreachable path as false instead of throwing.
// Symbolic links are followed, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Reads one substructure from a stream, section by section, straight into the caller's object. The
// methods share the stream position, so they must run in the order of the sections in the file,
// and Run fixes that order. Values are stored as soon as they are read and nothing is undone, so
// after a failure the target holds the sections read so far. Rows and entries are counted from 1.
class ExtendedReader {
 public:
  ExtendedReader(SUBSTR_DATA& d, SUBSTR_INP_BASE* object, std::istream& in, const STRING_TG* folder)
      : d_(d), object_(object), in_(in), folder_(folder) {}

  bool Run(bool nested);

 private:
  // Puts the substructure's name in front of the text and hands back the result of Warn, so a
  // reader can report and give up in one return statement. The name comes from d_, which Run fills
  // first through Lese_SUBSTR_INP_BASE.
  bool Fail(const std::string& text) const {
    return Warn(std::string("Lese_SUBSTR_INP(") + d_.name.Text() + "):\n" + text);
  }
  // Values are read as long long and narrowed by the caller. For a min/max pair, the minimum just
  // read is passed as lo for the maximum, which is how most pairs here are kept in order.
  bool Int(long long lo, long long hi, long long& v) { return ReadInteger(in_, lo, hi, v); }
  // A row of atom numbers: count in 1..max_count, entries 1..n.
  bool AtomRow(VEK_2D<int16_t>& rows, int k, long long max_count, const std::string& count_text,
               const std::string& entry_text, const char* entry_tail);

  bool Distances();
  bool AromaticRings();
  bool Rings();
  bool AtomSets();
  bool Hybridisations();
  bool OutsideNeighbours();
  bool BondConditions();
  bool NestedSubstructures();
  bool Branches();
  bool SetValues(VEK_1D<int32_t>& anz_min, VEK_1D<int32_t>& anz_max, VEK_1D<int16_t>& dist_min,
                 VEK_1D<int16_t>& dist_max, ARRAY<BITVEK>& bonds, VEK_1D<int16_t>& ov_min, VEK_1D<int16_t>& ov_max,
                 int i, const char* const texts[6]);
  bool OpenNested(STRING_TG& file_name, DIR_ENTRY_TG& entry, std::ifstream& stream);
  bool Coordinates();
  bool ClosedAndSymmetry();

  // In nested mode this is the caller's plain SUBSTR_DATA, otherwise the base part of *object_.
  // Writes through either member then reach the same object.
  SUBSTR_DATA& d_;
  // Null in nested mode. The methods that dereference it are reached only after Run has returned
  // for the nested case.
  SUBSTR_INP_BASE* object_;
  std::istream& in_;
  // Folder of the including file, used by OpenNested alone. It may be null or empty, and then
  // relative names are tried from the working folder only.
  const STRING_TG* folder_;
  // Atom count, taken from d_ after the base part has been read. It is the upper limit for atom
  // numbers in AtomRow, so no section with atom rows may be read before it is set.
  int n_ = 0;
  // Format version, handed to Lese_SUBSTR_INP_BASE before it is tested. Values above 400 bring the
  // AROMATIC_RING_RESTR section and an extra word in each ring entry.
  int version_ = 400;
  // Number of atom sets, set by AtomSets. The later per-set sections do not repeat it in the file:
  // they size their rows from it and rely on the same set order.
  int s_ = 0;
};

bool ExtendedReader::AtomRow(VEK_2D<int16_t>& rows, int k, long long max_count, const std::string& count_text,
                             const std::string& entry_text, const char* entry_tail) {
  // An empty row is refused because the count starts at 1. Repeated atom numbers are not looked
  // for. With n_ = 6, the input "3 1 4 6" gives a row of three entries, while "2 1 7" fails at its
  // second entry, after the row has been sized and the 1 stored.
  long long c = 0;
  if (!Int(1, max_count, c)) return Fail(count_text + N(k) + ") !\n");
  rows.ReAlloc(KPOS, k, static_cast<int>(c));
  rows.X2Used(KPOS, k) = static_cast<int>(c);
  for (int l = 1; l <= c; ++l) {
    long long a = 0;
    if (!Int(1, n_, a)) return Fail(entry_text + N(k) + "," + N(l) + entry_tail);
    rows(KPOS, k, l) = static_cast<int16_t>(a);
  }
  return true;
}

bool ExtendedReader::Distances() {
  if (!ReadKeyword(in_, "INTERN_DISTANCES")) return Fail("Couldn't read the keyword 'INTERN_DISTANCES' !\n");
  long long d = 0;
  if (!Int(0, kMaxListCount, d)) return Fail("Couldn't read dist_sets_x.X1Used() !\n");
  const int count = static_cast<int>(d);
  // With a count of 0 the allocation is skipped, but the used counts below are still set to 0, so
  // the four members agree on their length.
  if (count > 0) {
    d_.dist_sets_x.ReAlloc(KPOS, count);
    d_.dist_sets_y.ReAlloc(KPOS, count);
    d_.dist_min.ReAlloc(KPOS, count);
    d_.dist_max.ReAlloc(KPOS, count);
  }
  d_.dist_sets_x.X1Used() = count;
  d_.dist_sets_y.X1Used() = count;
  d_.dist_min.x1_used = count;
  d_.dist_max.x1_used = count;
  for (int k = 1; k <= count; ++k) {
    // One entry is a complete record: the x row, the y row, then the minimum and maximum. Neither
    // row can be longer than the number of atoms.
    if (!AtomRow(d_.dist_sets_x, k, n_, "Couldn't read\tdist_sets_x.X2Used(", "Couldn't read dist_sets_x(", ")\t!\n"))
      return false;
    if (!AtomRow(d_.dist_sets_y, k, n_, "Couldn't read\tdist_sets_y.X2Used(", "Couldn't read dist_sets_y(", ") !\n"))
      return false;
    long long lo = 0;
    if (!Int(1, n_, lo)) return Fail("Couldn't read\tdist_min(" + N(k) + ") !\n");
    d_.dist_min(KPOS, k) = static_cast<int16_t>(lo);
    long long hi = 0;
    // The lower limit is the minimum just read. With n_ = 10 and a minimum of 3, a maximum of 3 to
    // 10 is accepted and 2 is refused.
    if (!Int(lo, n_, hi)) return Fail("Couldn't read\tdist_max(" + N(k) + ") !\n");
    d_.dist_max(KPOS, k) = static_cast<int16_t>(hi);
  }
  return true;
}

bool ExtendedReader::AromaticRings() {
  // Up to version 400 the section does not exist, so no keyword may be consumed here: the next
  // word belongs to RING_RESTR. The used count is set to 0 so that the member reads as empty.
  if (version_ <= 400) {
    d_.aromatic_ring_sets.X1Used() = 0;
    return true;
  }
  if (!ReadKeyword(in_, "AROMATIC_RING_RESTR")) return Fail("Couldn't read\tthe keyword 'AROMATIC_RING_RESTR' !\n");
  long long a = 0;
  if (!Int(0, kMaxListCount, a)) return Fail("Couldn't read\taromatic_ring_sets.X1Used() !\n");
  const int count = static_cast<int>(a);
  if (count > 0) d_.aromatic_ring_sets.ReAlloc(KPOS, count);
  d_.aromatic_ring_sets.X1Used() = count;
  for (int k = 1; k <= count; ++k)
    if (!AtomRow(d_.aromatic_ring_sets, k, kMaxListCount, "Couldn't read aromatic_ring_sets.X2Used(",
                 "Couldn't read\taromatic_ring_sets(", ") !\n"))
      return false;
  return true;
}

bool ExtendedReader::Rings() {
  if (!ReadKeyword(in_, "RING_RESTR")) return Fail("Couldn't read the keyword 'RING_RESTR' !\n");
  long long r = 0;
  if (!Int(0, kMaxListCount, r)) return Fail("Couldn't read ring_sets.X1Used() !\n");
  const int count = static_cast<int>(r);
  if (count > 0) {
    d_.ring_sets.ReAlloc(KPOS, count);
    d_.on_ring.ReAlloc(KPOS, count);
    d_.on_ring_arom_flag.ReAlloc(KPOS, count);
    d_.ring_l_min.ReAlloc(KPOS, count);
    d_.ring_l_max.ReAlloc(KPOS, count);
  }
  d_.ring_sets.X1Used() = count;
  d_.on_ring.x1_used = count;
  d_.on_ring_arom_flag.x1_used = count;
  d_.ring_l_min.x1_used = count;
  d_.ring_l_max.x1_used = count;
  for (int k = 1; k <= count; ++k) {
    // The row length is limited by kMaxListCount and not by n_ as in Distances, though each atom
    // number must still lie in 1..n_.
    if (!AtomRow(d_.ring_sets, k, kMaxListCount, "Couldn't read\tring_sets.X2Used(", "Couldn't read ring_sets(",
                 ") !\n"))
      return false;
    STRING_TG word;
    if (!ReadWord(in_, word) || (word != "YES" && word != "NO")) return Fail("Couldn't read on_ring(" + N(k) + ") !\n");
    d_.on_ring(KPOS, k) = word == "YES" ? 1 : 0;
    // Older files have no word here, and reading one would swallow the minimum ring length. They
    // get 2, the same value that ANY gives in newer files, so the rest of the program sees one
    // coding: 1 AROMATIC, 0 NON_AROMATIC, 2 ANY.
    if (version_ < 401) {
      d_.on_ring_arom_flag(KPOS, k) = 2;
    } else {
      if (!ReadWord(in_, word)) return Fail("Couldn't\tread on_ring_arom_flag(" + N(k) + ") !\n");
      if (word == "AROMATIC")
        d_.on_ring_arom_flag(KPOS, k) = 1;
      else if (word == "NON_AROMATIC")
        d_.on_ring_arom_flag(KPOS, k) = 0;
      else if (word == "ANY")
        d_.on_ring_arom_flag(KPOS, k) = 2;
      else
        return Fail("Couldn't\tread on_ring_arom_flag(" + N(k) + ") !\n");
    }
    long long lo = 0;
    // No ring has fewer than three members, so lengths start at 3, and the maximum starts at the
    // minimum just read.
    if (!Int(3, kInt16Max, lo)) return Fail("Couldn't read ring_l_min(" + N(k) + ") !\n");
    d_.ring_l_min(KPOS, k) = static_cast<int16_t>(lo);
    long long hi = 0;
    if (!Int(lo, kInt16Max, hi)) return Fail("Couldn't read ring_l_max(" + N(k) + ") !\n");
    d_.ring_l_max(KPOS, k) = static_cast<int16_t>(hi);
  }
  return true;
}

bool ExtendedReader::AtomSets() {
  if (!ReadKeyword(in_, "SUB_SETS")) return Fail("Couldn't read the keyword 'SUB_SETS' !\n");
  long long s = 0;
  if (!Int(0, kMaxListCount, s)) return Fail("Couldn't read sub_sets.X1Used() !\n");
  // Kept in the member because the sections from HYBR to BRANCHES have one row per set and take
  // their number of rows from here. At 0, Run skips those sections altogether.
  s_ = static_cast<int>(s);
  if (s_ > 0) d_.sub_sets.ReAlloc(KPOS, s_);
  d_.sub_sets.X1Used() = s_;
  for (int i = 1; i <= s_; ++i)
    if (!AtomRow(d_.sub_sets, i, kMaxListCount, "Couldn't read\tsub_sets.X2Used(", "Couldn't read sub_sets(", ") !\n"))
      return false;
  return true;
}

bool ExtendedReader::Hybridisations() {
  if (!ReadKeyword(in_, "HYBR")) return Fail("Couldn't read\tthe keyword 'HYBR' !\n");
  // The three tables get their outer size together, but the row lengths come from HYBR alone:
  // HYBR_MIN and HYBR_MAX list values without counts of their own.
  d_.hybr.ReAlloc(KPOS, s_);
  d_.hybr_min.ReAlloc(KPOS, s_);
  d_.hybr_max.ReAlloc(KPOS, s_);
  d_.hybr.X1Used() = s_;
  d_.hybr_min.X1Used() = s_;
  d_.hybr_max.X1Used() = s_;
  bool any = false;
  for (int i = 1; i <= s_; ++i) {
    long long h = 0;
    if (!Int(0, kMaxListCount, h)) return Fail("Couldn't read hybr.X2Used(" + N(i) + ") !\n");
    const int count = static_cast<int>(h);
    if (count > 0) d_.hybr.ReAlloc(KPOS, i, count);
    d_.hybr.X2Used(KPOS, i) = count;
    // Remembers whether some set has an entry, which decides if the two bound sections follow in
    // the file.
    any = any || count > 0;
    for (int j = 1; j <= count; ++j)
      if (!ReadHYBS(d_.hybr(KPOS, i, j), in_)) return false;
  }
  // When every set has a count of 0, the file goes on with EXT_TYPES directly. Asking for HYBR_MIN
  // here would take that keyword and fail.
  if (!any) return true;
  if (!ReadKeyword(in_, "HYBR_MIN")) return Fail("Couldn't read the\tkeyword\t'HYBR_MIN' !\n");
  for (int i = 1; i <= s_; ++i) {
    const int count = d_.hybr.X2Used(KPOS, i);
    d_.hybr_min.ReAlloc(KPOS, i, count);
    d_.hybr_min.X2Used(KPOS, i) = count;
    for (int j = 1; j <= count; ++j) {
      long long v = 0;
      if (!Int(0, INT32_MAX, v)) return Fail("Couldn't read hybr_min(" + N(i) + "," + N(j) + ") !\n");
      d_.hybr_min(KPOS, i, j) = static_cast<int32_t>(v);
    }
  }
  if (!ReadKeyword(in_, "HYBR_MAX")) return Fail("Couldn't read the\tkeyword\t'HYBR_MAX' !\n");
  for (int i = 1; i <= s_; ++i) {
    const int count = d_.hybr.X2Used(KPOS, i);
    d_.hybr_max.ReAlloc(KPOS, i, count);
    d_.hybr_max.X2Used(KPOS, i) = count;
    for (int j = 1; j <= count; ++j) {
      long long v = 0;
      // This one message has no prefix; the bound is not compared with hybr_min.
      if (!Int(0, INT32_MAX, v)) return Warn("Couldn't read hybr_max(" + N(i) + "," + N(j) + ") !\n");
      d_.hybr_max(KPOS, i, j) = static_cast<int32_t>(v);
    }
  }
  return true;
}

// Gives a table the same number of rows and the same row lengths as shape, ready to be filled cell
// by cell. The file states the counts once, under EXT_TYPES, so a table that did not copy them
// would have no length to go by.
template <class M>
void ShapeLike(M& member, const MATRIX<ARRAY<ATOMTYP_H>>& shape, int s) {
  member.ReAlloc(KPOS, s);
  member.X1Used() = s;
  for (int i = 1; i <= s; ++i) {
    const int e = shape.X2Used(KPOS, i);
    member.ReAlloc(KPOS, i, e);
    member.X2Used(KPOS, i) = e;
  }
}

// EXT_TYPES fixes how many outside neighbours each set has. The eight sections after it hold one
// value per neighbour in the same (i, j) order, with no counts, so a wrong count there shifts
// everything read later.
bool ExtendedReader::OutsideNeighbours() {
  if (!ReadKeyword(in_, "EXT_TYPES")) return Fail("Couldn't read\tthe keyword 'EXT_TYPES'\t!\n");
  d_.ext_types.ReAlloc(KPOS, s_);
  d_.ext_types.X1Used() = s_;
  bool any = false;
  for (int i = 1; i <= s_; ++i) {
    long long e = 0;
    if (!Int(0, kMaxListCount, e)) return Fail("Couldn't read ext_types.X2Used(" + N(i) + ") !\n");
    const int count = static_cast<int>(e);
    d_.ext_types.ReAlloc(KPOS, i, count);
    d_.ext_types.X2Used(KPOS, i) = count;
    any = any || count > 0;
    for (int j = 1; j <= count; ++j)
      if (!ReadTYPS(d_.ext_types(KPOS, i, j), in_))
        return Fail("Couldn't read\text_types(" + N(i) + "," + N(j) + ") !\n");
  }
  // With no neighbour in any set the eight dependent sections are absent, and the next keyword is
  // BOND_VIELF. Their tables are not touched in that case.
  if (!any) return true;
  const MATRIX<ARRAY<ATOMTYP_H>>& shape = d_.ext_types;

  if (!ReadKeyword(in_, "EXT_HYBR")) return Fail("Couldn't read the\tkeyword\t'EXT_HYBR' !\n");
  ShapeLike(d_.ext_hybr, shape, s_);
  for (int i = 1; i <= s_; ++i)
    for (int j = 1; j <= shape.X2Used(KPOS, i); ++j)
      if (!ReadHYBS(d_.ext_hybr(KPOS, i, j), in_)) return false;

  if (!ReadKeyword(in_, "DOCK_TYPES")) return Fail("Couldn't read the\tkeyword\t'DOCK_TYPES' !\n");
  ShapeLike(d_.dock_types, shape, s_);
  for (int i = 1; i <= s_; ++i)
    for (int j = 1; j <= shape.X2Used(KPOS, i); ++j)
      if (!ReadTYPS(d_.dock_types(KPOS, i, j), in_))
        return Fail("Couldn't read dock_types(" + N(i) + "," + N(j) + ")\t!\n");

  if (!ReadKeyword(in_, "DOCK_HYBR")) return Fail("Couldn't read the\tkeyword\t'DOCK_HYBR' !\n");
  ShapeLike(d_.dock_hybr, shape, s_);
  for (int i = 1; i <= s_; ++i)
    for (int j = 1; j <= shape.X2Used(KPOS, i); ++j)
      if (!ReadHYBS(d_.dock_hybr(KPOS, i, j), in_)) return false;

  if (!ReadKeyword(in_, "EXT_BONDS")) return Fail("Couldn't read the\tkeyword\t'EXT_BONDS' !\n");
  ShapeLike(d_.ext_bonds, shape, s_);
  for (int i = 1; i <= s_; ++i)
    for (int j = 1; j <= shape.X2Used(KPOS, i); ++j)
      if (!ReadBitvec(d_.ext_bonds(KPOS, i, j), 3, in_)) return false;

  // The keyword and message parts of one numeric table, so that one loop can serve four sections.
  // The value text and tail enclose the indices: for set 2, neighbour 1 the first table reports
  // "Couldn't read ext_dist_min(2,1) !".
  struct Section {
    const char* keyword;
    const char* keyword_text;
    const char* value_text;
    const char* tail;
  };
  const Section dist_min{"EXT_DIST_MIN", "Couldn't read the\tkeyword\t'EXT_DIST_MIN' !\n",
                         "Couldn't read ext_dist_min(", ") !\n"};
  const Section dist_max{"EXT_DIST_MAX", "Couldn't read the\tkeyword\t'EXT_DIST_MAX' !\n",
                         "Couldn't read ext_dist_max(", ")\t!\n"};
  const Section anz_min{"EXT_ANZ_MIN", "Couldn't read the\tkeyword\t'EXT_ANZ_MIN' !\n", "Couldn't read ext_anz_min(",
                        ") !\n"};
  const Section anz_max{"EXT_ANZ_MAX", "Couldn't read the\tkeyword\t'EXT_ANZ_MAX' !\n", "Couldn't read ext_anz_max(",
                        ") !\n"};

  // Reads one numeric table of the ext_types shape. The lower limit is asked for per cell, which
  // lets a maximum table use the matching cell of its minimum table. The upper limit hi must fit
  // the table's cell type, because the value is cast to that type after the check.
  auto read_table = [&](const Section& sec, auto& table, auto lower_of, long long hi) {
    if (!ReadKeyword(in_, sec.keyword)) return Fail(sec.keyword_text);
    table.ReAlloc(KPOS, s_);
    table.X1Used() = s_;
    for (int i = 1; i <= s_; ++i) {
      const int e = shape.X2Used(KPOS, i);
      table.ReAlloc(KPOS, i, e);
      table.X2Used(KPOS, i) = e;
      for (int j = 1; j <= e; ++j) {
        long long v = 0;
        if (!Int(lower_of(i, j), hi, v)) return Fail(std::string(sec.value_text) + N(i) + "," + N(j) + sec.tail);
        table(KPOS, i, j) = static_cast<std::remove_reference_t<decltype(table(KPOS, i, j))>>(v);
      }
    }
    return true;
  };
  if (!read_table(
          dist_min, d_.ext_dist_min, [](int, int) { return 1LL; }, kInt16Max))
    return false;
  // The lambda looks into ext_dist_min, so that table must be complete before this call. If cell
  // (1,2) has the minimum 4, the same cell here accepts 4 to 32767. The EXT_ANZ pair below depends
  // on its order in the same way.
  if (!read_table(
          dist_max, d_.ext_dist_max, [&](int i, int j) { return static_cast<long long>(d_.ext_dist_min(KPOS, i, j)); },
          kInt16Max))
    return false;
  if (!read_table(
          anz_min, d_.ext_anz_min, [](int, int) { return 0LL; }, INT32_MAX))
    return false;
  return read_table(
      anz_max, d_.ext_anz_max, [&](int i, int j) { return static_cast<long long>(d_.ext_anz_min(KPOS, i, j)); },
      INT32_MAX);
}

// BOND_VIELF gives the row lengths, and BOND_MIN and BOND_MAX follow with one value per entry.
// Unlike the bounds in Hybridisations, both keywords are required even when every row is empty.
bool ExtendedReader::BondConditions() {
  if (!ReadKeyword(in_, "BOND_VIELF")) return Fail("Couldn't read\tthe keyword 'BOND_VIELF' !\n");
  d_.bond_vielf.ReAlloc(KPOS, s_);
  d_.bond_vielf.X1Used() = s_;
  for (int i = 1; i <= s_; ++i) {
    long long b = 0;
    if (!Int(0, kMaxListCount, b)) return Fail("Couldn't read bond_vielf.X2Used(" + N(i) + ") !\n");
    const int count = static_cast<int>(b);
    d_.bond_vielf.ReAlloc(KPOS, i, count);
    d_.bond_vielf.X2Used(KPOS, i) = count;
    for (int j = 1; j <= count; ++j)
      if (!ReadBitvec(d_.bond_vielf(KPOS, i, j), 3, in_)) return false;
  }
  if (!ReadKeyword(in_, "BOND_MIN")) return Fail("Couldn't read\tthe keyword 'BOND_MIN' !\n");
  d_.bond_min.ReAlloc(KPOS, s_);
  d_.bond_min.X1Used() = s_;
  for (int i = 1; i <= s_; ++i) {
    const int count = d_.bond_vielf.X2Used(KPOS, i);
    d_.bond_min.ReAlloc(KPOS, i, count);
    d_.bond_min.X2Used(KPOS, i) = count;
    for (int j = 1; j <= count; ++j) {
      long long v = 0;
      if (!Int(0, INT32_MAX, v)) return Fail("Couldn't read\tbond_min(" + N(i) + "," + N(j) + ") !\n");
      d_.bond_min(KPOS, i, j) = static_cast<int32_t>(v);
    }
  }
  if (!ReadKeyword(in_, "BOND_MAX")) return Fail("Couldn't read\tthe keyword 'BOND_MAX' !\n");
  d_.bond_max.ReAlloc(KPOS, s_);
  d_.bond_max.X1Used() = s_;
  for (int i = 1; i <= s_; ++i) {
    const int count = d_.bond_vielf.X2Used(KPOS, i);
    d_.bond_max.ReAlloc(KPOS, i, count);
    d_.bond_max.X2Used(KPOS, i) = count;
    for (int j = 1; j <= count; ++j) {
      long long v = 0;
      // The matching minimum is the lower limit, so the whole BOND_MIN section has to be stored
      // before this one is read.
      if (!Int(d_.bond_min(KPOS, i, j), INT32_MAX, v))
        return Fail("Couldn't read\tbond_max(" + N(i) + "," + N(j) + ") !\n");
      d_.bond_max(KPOS, i, j) = static_cast<int32_t>(v);
    }
  }
  return true;
}

// Reads the values that close the entry of set i, in the same layout for nested files and
// branches: count range, distance range, bond bits, overlap range. The caller must have sized the
// seven lists to s_ first. Each of the six texts ends in an open bracket, and the set number and
// the closing part are added here. The bond bits have no text of their own, so the numbering in
// texts passes over them.
bool ExtendedReader::SetValues(VEK_1D<int32_t>& anz_min, VEK_1D<int32_t>& anz_max, VEK_1D<int16_t>& dist_min,
                               VEK_1D<int16_t>& dist_max, ARRAY<BITVEK>& bonds, VEK_1D<int16_t>& ov_min,
                               VEK_1D<int16_t>& ov_max, int i, const char* const texts[6]) {
  long long v = 0;
  if (!Int(0, INT32_MAX, v)) return Fail(texts[0] + N(i) + ") !\n");
  anz_min(KPOS, i) = static_cast<int32_t>(v);
  if (!Int(anz_min(KPOS, i), INT32_MAX, v)) return Fail(texts[1] + N(i) + ") !\n");
  anz_max(KPOS, i) = static_cast<int32_t>(v);
  if (!Int(0, kInt16Max, v)) return Fail(texts[2] + N(i) + ") !\n");
  dist_min(KPOS, i) = static_cast<int16_t>(v);
  if (!Int(dist_min(KPOS, i), kInt16Max, v)) return Fail(texts[3] + N(i) + ") !\n");
  dist_max(KPOS, i) = static_cast<int16_t>(v);
  if (!ReadBitvec(bonds(KPOS, i), 3, in_)) return false;
  if (!Int(0, kInt16Max, v)) return Fail(texts[4] + N(i) + ") !\n");
  ov_min(KPOS, i) = static_cast<int16_t>(v);
  if (!Int(ov_min(KPOS, i), kInt16Max, v)) return Fail(texts[5] + N(i) + ") !\n");
  ov_max(KPOS, i) = static_cast<int16_t>(v);
  return true;
}

// Only regular files are opened, so that a FIFO or a device named in a file
// cannot block a run. A relative name not found from the working folder is
// looked for in the folder of the including file.
bool ExtendedReader::OpenNested(STRING_TG& file_name, DIR_ENTRY_TG& entry, std::ifstream& stream) {
  // Changes the caller's string too, so the message for a file that cannot be opened shows the
  // name with forward slashes.
  file_name.Replace('\\', '/');
  std::string path = file_name.Text();
  // The working folder wins when the name exists in both places, and an absolute name is never
  // looked for beside the including file. With folder "lib", the name "sub\a.inp" is tried as
  // "sub/a.inp" and then as "lib/sub/a.inp".
  if (!IsRegularFile(path) && !path.empty() && path[0] != '/' && folder_ != nullptr && folder_->Length() > 0) {
    std::string beside = std::string(folder_->Text());
    if (beside.back() != '/') beside += '/';
    beside += path;
    if (IsRegularFile(beside)) path = beside;
  }
  STRING_TG chosen(path.c_str());
  // The check is repeated on the final path, which may be the original name that was not found in
  // either place. The entry is set up with the path that is opened, not with the name as written
  // in the file.
  if (!IsRegularFile(path) || !entry.Init(chosen)) return false;
  stream.open(path);
  return stream.is_open();
}

// Each set has a count, that many file names, and one group of bounds shared by these files. File
// (i, j) is opened and read completely before the next word of this stream is taken; its data go
// to sub_res_data(i, j) and its path to sub_res_files(i, j).
bool ExtendedReader::NestedSubstructures() {
  SUBSTR_INP_BASE& o = *object_;
  if (!ReadKeyword(in_, "SUB_RES")) return Fail("Couldn't read the keyword 'SUB_RES'\t!\n");
  o.sub_res_files.ReAlloc(KPOS, s_);
  o.sub_res_data.ReAlloc(KPOS, s_);
  o.sub_res_files.X1Used() = s_;
  o.sub_res_data.X1Used() = s_;
  SizeRows(s_, o.sub_anz_min, o.sub_anz_max, o.sub_dist_min, o.sub_dist_max, o.sub_bonds, o.sub_overlap_min,
           o.sub_overlap_max);
  static const char* const kTexts[6] = {"Couldn't read sub_anz_min(",     "Couldn't read sub_anz_max(",
                                        "Couldn't read sub_dist_min(",    "Couldn't read sub_dist_max(",
                                        "Couldn't read sub_overlap_min(", "Couldn't read sub_overlap_max("};
  for (int i = 1; i <= s_; ++i) {
    long long r = 0;
    if (!Int(0, kMaxListCount, r)) return Fail("Couldn't\tread sub_res_data.X2Used(" + N(i) + ") !\n");
    const int count = static_cast<int>(r);
    o.sub_res_files.ReAlloc(KPOS, i, count);
    o.sub_res_data.ReAlloc(KPOS, i, count);
    o.sub_res_files.X2Used(KPOS, i) = count;
    o.sub_res_data.X2Used(KPOS, i) = count;
    for (int j = 1; j <= count; ++j) {
      STRING_TG file_name;
      if (!ReadWord(in_, file_name))
        return Fail("Couldn't read\tthe filename of\tsub_res_data(" + N(i) + "," + N(j) + ") !\n");
      std::ifstream nested;
      if (!OpenNested(file_name, o.sub_res_files(KPOS, i, j), nested))
        return Fail(std::string("Couldn't open\t") + file_name.Text() + "\t!\n");
      // The nested file is read in the nested mode, which ends before SUB_RES:
      // nesting stays one level deep.
      if (!Lese_SUBSTR_INP(&o.sub_res_data(KPOS, i, j), nullptr, nested, true)) return false;
    }
    // A set without files has no bounds in the file, so reading them would eat the count of the
    // next set. Its slots in the seven lists are sized but not written here.
    if (count >= 1 && !SetValues(o.sub_anz_min, o.sub_anz_max, o.sub_dist_min, o.sub_dist_max, o.sub_bonds,
                                 o.sub_overlap_min, o.sub_overlap_max, i, kTexts))
      return false;
  }
  return true;
}

// Built like SUB_RES, but the alternatives of a set stand in the stream itself as sub-formulae,
// and the bounds again follow only when there is at least one.
bool ExtendedReader::Branches() {
  SUBSTR_INP_BASE& o = *object_;
  if (!ReadKeyword(in_, "BRANCHES")) return Fail("Couldn't read the keyword 'BRANCHES'\t!\n");
  o.branches.ReAlloc(KPOS, s_);
  o.branches.X1Used() = s_;
  SizeRows(s_, o.branch_anz_min, o.branch_anz_max, o.branch_dist_min, o.branch_dist_max, o.branch_bonds,
           o.branch_ovlap_min, o.branch_ovlap_max);
  static const char* const kTexts[6] = {"Couldn't read branch_anz_min(",   "Couldn't read branch_anz_max(",
                                        "Couldn't read branch_dist_min(",  "Couldn't read branch_dist_max(",
                                        "Couldn't read branch_ovlap_min(", "Couldn't read branch_ovlap_max("};
  for (int i = 1; i <= s_; ++i) {
    long long c = 0;
    if (!Int(0, kMaxListCount, c)) return Fail("Couldn't read branches.X2Used(" + N(i) + ") !\n");
    const int count = static_cast<int>(c);
    o.branches.ReAlloc(KPOS, i, count);
    o.branches.X2Used(KPOS, i) = count;
    for (int j = 1; j <= count; ++j)
      if (!ReadSUBFORMULA(o.branches(KPOS, i, j), in_)) return false;
    if (count >= 1 && !SetValues(o.branch_anz_min, o.branch_anz_max, o.branch_dist_min, o.branch_dist_max,
                                 o.branch_bonds, o.branch_ovlap_min, o.branch_ovlap_max, i, kTexts))
      return false;
  }
  return true;
}

bool ExtendedReader::Coordinates() {
  SUBSTR_INP_BASE& o = *object_;
  if (!ReadKeyword(in_, "WITH_2D_COORDINATES")) return Fail("Couldn't read\tthe keyword 'WITH_2D_COORDINATES' !\n");
  STRING_TG word;
  if (!ReadWord(in_, word) || (word != "YES" && word != "NO")) return Warn("Couldn't read\t WITH_2D_COORDINATES!\n");
  // NO ends the section at once, without coordinates in the file and without touching coords_2D.
  // YES must be followed by two integers for each of the n_ atoms, in atom order.
  if (word == "NO") {
    o.with_2d_coords = 0;
    return true;
  }
  o.with_2d_coords = 1;
  o.coords_2D.REALLOC(KPOS, n_, 2);
  o.coords_2D.X1Used() = n_;
  for (int i = 1; i <= n_; ++i) {
    o.coords_2D.X2Used(KPOS, i) = 2;
    long long v = 0;
    // Coordinates may be negative, so both columns use the full int16_t range.
    if (!Int(kInt16Min, kInt16Max, v)) return Fail("Couldn't read\tcoords_2D(" + N(i) + ",1) !\n");
    o.coords_2D(KPOS, i, 1) = static_cast<int16_t>(v);
    if (!Int(kInt16Min, kInt16Max, v)) return Fail("Couldn't read\tcoords_2D(" + N(i) + ",2) !\n");
    o.coords_2D(KPOS, i, 2) = static_cast<int16_t>(v);
  }
  return true;
}

// The word after the closed flag is taken only when it is SYMMETRY_GROUP, so
// that a further substructure in the same stream starts at its own first word.
bool ExtendedReader::ClosedAndSymmetry() {
  SUBSTR_INP_BASE& o = *object_;
  if (!ReadKeyword(in_, "CLOSED")) return Fail("Couldn't read\tthe keyword 'CLOSED' !\n");
  STRING_TG word;
  if (!ReadWord(in_, word) || (word != "YES" && word != "NO")) return Fail("Couldn't read\t CLOSED!\n");
  o.closed = word == "YES" ? 1 : 0;
  o.symmetry_group = "";
  // Must be taken before the next word is read, since it is the place to return to if that word
  // turns out to belong to something else.
  const std::istream::pos_type before = in_.tellg();
  if (ReadWord(in_, word) && word == "SYMMETRY_GROUP") {
    if (ReadWord(in_, word)) o.symmetry_group = word;
    return true;
  }
  // tellg gives -1 when the stream has already failed or cannot seek, and then the position stays
  // where it is. Otherwise clear has to come before seekg: looking for a word at the end of the
  // input sets the fail bit, and seekg does nothing on a failed stream. The symmetry section is
  // optional, so the result is true either way.
  if (before != std::istream::pos_type(-1)) {
    in_.clear();
    in_.seekg(before);
  }
  return true;
}

// Base part first, because n_ and the version test depend on it, then the sections common to every
// file. The per-set sections follow only for s_ > 0. A nested read ends after BOND_MAX, or after
// SUB_SETS when there are no sets, and leaves the rest of its stream unread. A full read with s_ =
// 0 goes from SUB_SETS straight to WITH_2D_COORDINATES.
bool ExtendedReader::Run(bool nested) {
  if (!Lese_SUBSTR_INP_BASE(d_, in_, version_)) return false;
  n_ = d_.AtomCount();
  if (!Distances() || !AromaticRings() || !Rings() || !AtomSets()) return false;
  if (s_ > 0) {
    if (!Hybridisations() || !OutsideNeighbours() || !BondConditions()) return false;
    if (nested) return true;
    // Gives the flag a defined value before the reads that may fail. On a complete read
    // ClosedAndSymmetry replaces it.
    object_->closed = 0;
    if (!NestedSubstructures() || !Branches()) return false;
  } else if (nested) {
    return true;
  }
  return Coordinates() && ClosedAndSymmetry();
}

}  // namespace

// Entry point for both modes. With only_neighbour_sub the data go into nested, and object and
// folder are not used; otherwise object receives everything, its SUBSTR_DATA base included.
// NestedSubstructures calls back into this function in the first mode, with a stream of its own.
// On false the target may be partly filled.
bool Lese_SUBSTR_INP(SUBSTR_DATA* nested, SUBSTR_INP_BASE* object, std::istream& in, bool only_neighbour_sub,
                     const STRING_TG* folder) {
  // The pointer needed depends on the mode, so each check names its mode, and both stand before
  // the dereference that picks the target.
  if (only_neighbour_sub && nested == nullptr)
    FatalStop("error\tin Lese_SUBSTR_INP: only_neighbour_sub=WAHR, SU=NULL\n");
  if (!only_neighbour_sub && object == nullptr)
    FatalStop("error\tin Lese_SUBSTR_INP: only_neighbour_sub=FALSCH, SU=NULL\n");
  SUBSTR_DATA& target = only_neighbour_sub ? *nested : static_cast<SUBSTR_DATA&>(*object);
  ExtendedReader reader(target, only_neighbour_sub ? nullptr : object, in, folder);
  return reader.Run(only_neighbour_sub);
}

// Reads a kind word, a number of entries of at least 1, and then pairs of an entry and its count.
// The kind decides which pair of lists is filled, typen with typ_anz or namen with na_anz. The
// other pair is left as it was, so users must go by the two flags, of which exactly one is set.
bool ReadSUBFORMULA(SUBF_INP& f, std::istream& in) {
  STRING_TG word;
  if (!ReadWord(in, word) || (word != "TYP" && word != "NAME")) return Warn("ReadSUBFORMULA: couldn't read flag !\n");
  long long k = 0;
  if (!ReadInteger(in, 1, kMaxListCount, k)) return Warn("ReadSUBFORMULA: couldn't read the\tnumber of entries !\n");
  const int count = static_cast<int>(k);
  if (word == "TYP") {
    f.name_flag = false;
    f.typ_flag = true;
    f.typen.ReAlloc(KPOS, count);
    f.typ_anz.ReAlloc(KPOS, count);
    f.typen.x1_used = count;
    f.typ_anz.x1_used = count;
    for (int l = 1; l <= count; ++l) {
      if (!ReadAT(f.typen(KPOS, l), in)) return false;
      long long c = 0;
      if (!ReadInteger(in, 0, kInt16Max, c)) return Warn("ReadSUBFORMULA: couldn't read typ_anz(" + N(l) + ")\t!\n");
      f.typ_anz(KPOS, l) = static_cast<int16_t>(c);
    }
    return true;
  }
  f.name_flag = true;
  f.typ_flag = false;
  f.namen.ReAlloc(KPOS, count);
  f.na_anz.ReAlloc(KPOS, count);
  f.namen.x1_used = count;
  f.na_anz.x1_used = count;
  for (int l = 1; l <= count; ++l) {
    STRING_TG name;
    if (!ReadWord(in, name)) return Warn("ReadSUBFORMULA: couldn't read namen(" + N(l) + ") !\n");
    const int length = name.Length();
    // Names of one or two characters are brought to the usual spelling of element symbols: "CL"
    // and "cl" become "Cl", and "c" becomes "C". Longer names are stored as written. For a single
    // character the second slot is the terminator, which the upper-case test leaves alone.
    if (length <= 2) {
      char normal[3] = {name.Text()[0], length == 2 ? name.Text()[1] : '\0', '\0'};
      if (normal[0] >= 'a' && normal[0] <= 'z') normal[0] = static_cast<char>(normal[0] - 'a' + 'A');
      if (normal[1] >= 'A' && normal[1] <= 'Z') normal[1] = static_cast<char>(normal[1] - 'A' + 'a');
      f.namen(KPOS, l) = normal;
    } else {
      f.namen(KPOS, l) = name;
    }
    long long c = 0;
    if (!ReadInteger(in, 0, kInt16Max, c)) return Warn("ReadSUBFORMULA: couldn't read na_anz(" + N(l) + ") !\n");
    f.na_anz(KPOS, l) = static_cast<int16_t>(c);
  }
  return true;
}
