// The header and base sections of a substructure file.
#include <istream>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/token_reader.h"
#include "kernel/substructure/lese_util.h"
#include "kernel/substructure/substr_inp_base.h"

namespace {

using kernel::ReadInteger;
using kernel::ReadKeyword;
using kernel::ReadWord;
using kernel::substr::kMaxAtoms;
using kernel::substr::kMaxListCount;

// Upper limit for counts that end up in int16_t fields; checking against it before the cast means
// the narrowing never changes a value.
constexpr long long kBaseInt16Max = 32767;

std::string BaseNum(long long v) { return std::to_string(v); }

// Fills the caller's SUBSTR_DATA in place from the stream. The sections follow each other in one
// pass without rewinding, and n_, set by Atoms, sizes the bond table and limits every atom number
// read later. A failure stops the pass and leaves the data filled up to that point.
class BaseReader {
 public:
  BaseReader(SUBSTR_DATA& d, std::istream& in) : d_(d), in_(in) {}

  bool Run(int& version);

 private:
  // Returns what Warn returns, so a caller can report and leave in one statement. The name in the
  // message comes from d_, so until Header has assigned it the text carries whatever name the
  // target held before.
  bool Fail(const std::string& text) const {
    return kernel::substr::Warn(std::string("Lese_SUBSTR_INP_BASE(") + d_.name.Text() + "):\n" + text);
  }
  bool Int(long long lo, long long hi, long long& v) { return ReadInteger(in_, lo, hi, v); }

  bool Header(int& version);
  bool Atoms();
  bool Bonds();
  bool TypeRestrictions();
  bool EdgeRestrictions();
  bool EdgeBounds(int k);

  SUBSTR_DATA& d_;
  std::istream& in_;
  // Stays 0 until Atoms has read a count from 1 to kMaxAtoms; the later sections rely on it.
  int n_ = 0;
};

// Accepts two forms. After KARVEN_SUBSTR_FILE come a version number and the name; any other first
// word is itself the name, and the version is then 400.
bool BaseReader::Header(int& version) {
  STRING_TG word;
  if (!ReadWord(in_, word)) return Fail("Couldn't\tread first keyword !\n");
  d_.possible = true;
  if (word == "KARVEN_SUBSTR_FILE") {
    long long v = 0;
    if (!Int(INT32_MIN, INT32_MAX, v)) return Fail("Couldn't version number !\n");
    version = static_cast<int>(v);
    if (!ReadWord(in_, word)) return Fail("Couldn't read name !\n");
  } else {
    version = 400;
  }
  d_.name = word;
  return true;
}

// Each atom has its own list of alternative types, so the outer dimension is allocated first and
// every row separately once its length is known.
bool BaseReader::Atoms() {
  if (!ReadKeyword(in_, "ATOMANZ")) return Fail("Couldn't read the keyword 'ATOMANZ'\t!\n");
  long long n = 0;
  if (!Int(1, kMaxAtoms, n)) return Fail("Couldn't read atoms.X1Used() !\n");
  n_ = static_cast<int>(n);
  d_.atoms.ReAlloc(KPOS, n_);
  d_.atoms.X1Used() = n_;
  if (!ReadKeyword(in_, "ATOMLIST")) return Fail("Couldn't read the keyword 'ATOMLIST' !\n");
  for (int i = 1; i <= n_; ++i) {
    long long c = 0;
    if (!Int(1, kMaxListCount, c)) return Fail("Couldn't read\tatoms.X2Used(" + BaseNum(i) + ") !\n");
    d_.atoms.ReAlloc(KPOS, i, static_cast<int>(c));
    d_.atoms.X2Used(KPOS, i) = static_cast<int>(c);
    // A type that ReadAT refuses ends the section without a message from this class.
    for (int l = 1; l <= c; ++l)
      if (!ReadAT(d_.atoms(KPOS, i, l), in_)) return false;
  }
  return true;
}

// The file holds only the pairs i < j: for three atoms (1,2), (1,3) and (2,3). Each pair is a list
// of one to four alternative values from 0 to 3. The other half of the table is filled by copying,
// so later code may index a pair in either order.
bool BaseReader::Bonds() {
  if (!ReadKeyword(in_, "ADJLIST")) return Fail("Couldn't read the keyword 'ADJLIST'\t!\n");
  VEK_3D<int8_t>& adj = d_.adj;
  adj.ReAlloc(KPOS, n_);
  adj.x1_used = n_;
  for (int i = 1; i <= n_; ++i) {
    adj.ReAlloc(KPOS, i, n_);
    adj.X2Used(KPOS, i) = n_;
  }
  for (int i = 1; i < n_; ++i) {
    for (int j = i + 1; j <= n_; ++j) {
      long long c = 0;
      if (!Int(1, 4, c)) return Fail("Couldn't read adj.X3Used(" + BaseNum(i) + "," + BaseNum(j) + ") !\n");
      adj.ReAlloc(KPOS, i, j, static_cast<int>(c));
      adj.X3Used(KPOS, i, j) = static_cast<int>(c);
      for (int l = 1; l <= c; ++l) {
        long long v = 0;
        if (!Int(0, 3, v))
          return Fail("Couldn't read\tadj(" + BaseNum(i) + "," + BaseNum(j) + "," + BaseNum(l) + ")\t!\n");
        adj(KPOS, i, j, l) = static_cast<int8_t>(v);
      }
    }
  }
  // An atom has no bond to itself: a used length of 0 lets code that tests X3Used first skip the
  // diagonal.
  for (int i = 1; i <= n_; ++i) adj.X3Used(KPOS, i, i) = 0;
  // Runs after the whole upper half is read, since row i copies from the rows before it: adj(3,1)
  // takes the length and values of adj(1,3).
  for (int i = 1; i <= n_; ++i) {
    for (int j = 1; j < i; ++j) {
      const int c = adj.X3Used(KPOS, j, i);
      adj.ReAlloc(KPOS, i, j, c);
      adj.X3Used(KPOS, i, j) = c;
      for (int l = 1; l <= c; ++l) adj(KPOS, i, j, l) = adj(KPOS, j, i, l);
    }
  }
  return true;
}

bool BaseReader::TypeRestrictions() {
  if (!ReadKeyword(in_, "TYPE_RESTR")) return Fail("Couldn't read the keyword 'TYPE_RESTR' !\n");
  long long m = 0;
  if (!Int(0, kMaxListCount, m)) return Fail("Couldn't read typ_sets.X1Used() !\n");
  const int count = static_cast<int>(m);
  if (count > 0) {
    d_.typ_sets.ReAlloc(KPOS, count);
    d_.typ_types.ReAlloc(KPOS, count);
    d_.typ_min.ReAlloc(KPOS, count);
    d_.typ_max.ReAlloc(KPOS, count);
  }
  // The used lengths are set even for a count of 0, where nothing is allocated, so that no length
  // from earlier contents survives.
  d_.typ_sets.X1Used() = count;
  d_.typ_types.X1Used() = count;
  d_.typ_min.x1_used = count;
  d_.typ_max.x1_used = count;
  for (int k = 1; k <= count; ++k) {
    long long c = 0;
    if (!Int(1, n_, c)) return Fail("Couldn't read\ttyp_sets.X2Used(" + BaseNum(k) + ") !\n");
    d_.typ_sets.ReAlloc(KPOS, k, static_cast<int>(c));
    d_.typ_sets.X2Used(KPOS, k) = static_cast<int>(c);
    for (int s = 1; s <= c; ++s) {
      long long a = 0;
      if (!Int(1, n_, a)) return Fail("Couldn't read typ_sets(" + BaseNum(k) + "," + BaseNum(s) + ")\t!\n");
      d_.typ_sets(KPOS, k, s) = static_cast<int16_t>(a);
    }
    long long t = 0;
    if (!Int(1, kMaxListCount, t)) return Fail("Couldn't read\ttyp_types.X2Used(" + BaseNum(k) + ") !\n");
    d_.typ_types.ReAlloc(KPOS, k, static_cast<int>(t));
    d_.typ_types.X2Used(KPOS, k) = static_cast<int>(t);
    for (int b = 1; b <= t; ++b)
      if (!ReadAT(d_.typ_types(KPOS, k, b), in_)) return false;
    long long lo = 0;
    if (!Int(0, kBaseInt16Max, lo)) return Fail("Couldn't read\ttyp_min(" + BaseNum(k) + ") !\n");
    d_.typ_min(KPOS, k) = static_cast<int16_t>(lo);
    long long hi = 0;
    // The minimum just read is the lower limit here, so a stored range is never reversed: after a
    // minimum of 2, a maximum of 1 is refused.
    if (!Int(lo, kBaseInt16Max, hi)) return Fail("Couldn't read\ttyp_max(" + BaseNum(k) + ") !\n");
    d_.typ_max(KPOS, k) = static_cast<int16_t>(hi);
  }
  return true;
}

// The table lists the six bounds in file order, each minimum directly before its maximum;
// reordering the entries would change the format that is read.
bool BaseReader::EdgeBounds(int k) {
  struct Bound {
    VEK_1D<int16_t>* vec;
    const char* text;
    bool is_max;
  };
  const Bound bounds[6] = {
      {&d_.edge1_min, "Couldn't read\tedge1_min(", false}, {&d_.edge1_max, "Couldn't read\tedge1_max(", true},
      {&d_.edge2_min, "Couldn't read\tedge2_min(", false}, {&d_.edge2_max, "Couldn't read\tedge2_max(", true},
      {&d_.edge3_min, "Couldn't read\tedge3_min(", false}, {&d_.edge3_max, "Couldn't read\tedge3_max(", true}};
  long long lo = 0;
  for (const Bound& b : bounds) {
    long long v = 0;
    // A maximum starts at the minimum before it, while a minimum starts at 0 again. With edge1_min
    // 2, edge1_max must be at least 2, but edge2_min may still be 0.
    if (!Int(b.is_max ? lo : 0, kBaseInt16Max, v)) return Fail(std::string(b.text) + BaseNum(k) + ") !\n");
    (*b.vec)(KPOS, k) = static_cast<int16_t>(v);
    lo = v;
  }
  return true;
}

bool BaseReader::EdgeRestrictions() {
  if (!ReadKeyword(in_, "EDGE_RESTR")) return Fail("Couldn't read the keyword 'EDGE_RESTR' !\n");
  long long e = 0;
  if (!Int(0, kMaxListCount, e)) return Fail("Couldn't read edge_sets.X1Used() !\n");
  const int count = static_cast<int>(e);
  VEK_1D<int16_t>* bounds[6] = {&d_.edge1_min, &d_.edge1_max, &d_.edge2_min,
                                &d_.edge2_max, &d_.edge3_min, &d_.edge3_max};
  if (count > 0) {
    d_.edge_sets.ReAlloc(KPOS, count);
    for (VEK_1D<int16_t>* b : bounds) b->ReAlloc(KPOS, count);
  }
  d_.edge_sets.X1Used() = count;
  for (VEK_1D<int16_t>* b : bounds) b->x1_used = count;
  // The number of distinct atom pairs limits the size of a set: 4 atoms give 6. One atom gives 0,
  // so the range 1..0 is empty and no restriction record can be accepted.
  const long long pairs = static_cast<long long>(n_) * (n_ - 1) / 2;
  for (int k = 1; k <= count; ++k) {
    long long c = 0;
    if (!Int(1, pairs, c)) return Fail("Couldn't read\tedge_sets.X2Used(" + BaseNum(k) + ") !\n");
    d_.edge_sets.ReAlloc(KPOS, k, static_cast<int>(c));
    d_.edge_sets.X2Used(KPOS, k) = static_cast<int>(c);
    for (int s = 1; s <= c; ++s) {
      long long x = 0;
      if (!Int(1, n_, x)) return Fail("Couldn't read edge_sets(" + BaseNum(k) + "," + BaseNum(s) + ").x !\n");
      d_.edge_sets(KPOS, k, s).x = static_cast<int32_t>(x);
      long long y = 0;
      // Both ends must be different atoms, as a pair of equal numbers names no bond.
      if (!Int(1, n_, y) || y == x) return Fail("Couldn't read edge_sets(" + BaseNum(k) + "," + BaseNum(s) + ").y !\n");
      d_.edge_sets(KPOS, k, s).y = static_cast<int32_t>(y);
    }
    if (!EdgeBounds(k)) return false;
  }
  return true;
}

// The && chain fixes the section order and stops at the first failure; the sections after Atoms
// need n_.
bool BaseReader::Run(int& version) {
  return Header(version) && Atoms() && Bonds() && TypeRestrictions() && EdgeRestrictions();
}

}  // namespace

// The version is preset to 400, so the caller has a defined value even when the header cannot be
// read.
bool Lese_SUBSTR_INP_BASE(SUBSTR_DATA& d, std::istream& in, int& version) {
  version = 400;
  BaseReader reader(d, in);
  return reader.Run(version);
}
