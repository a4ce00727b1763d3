// Element info files: keyed blocks per element, written in a fixed layout and read word by word.
#include <istream>
#include <ostream>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/chem_elem.h"
#include "spectra/text_format.h"

using spectra_text::AppendRight;
using spectra_text::Decimal;

namespace {

// Keys come in with seven characters, so "/E_STAT" has no blank of its own; the five-wide count
// behind it supplies the gap that the word-wise reader needs, as long as the count has at most
// four digits.
void Header(std::string& out, const char* key, long long first, long long second) {
  out += key;
  AppendRight(out, Decimal(first), 5);
  AppendRight(out, Decimal(second), 5);
  out.push_back('\n');
}

// " <value w3>" for each value.
void W3Line(std::string& out, std::initializer_list<long long> values) {
  for (long long v : values) {
    out.push_back(' ');
    AppendRight(out, Decimal(v), 3, true);
  }
  out.push_back('\n');
}

}  // namespace

// The record is collected in one string and sent in a single insertion. The block order here is
// free for the reader, which finds each block by its key.
std::ostream& operator<<(std::ostream& out, ChElemInfo& e) {
  if (!e.valid) ms_paths.LogError(KPOS, "Bad ChElemInfo Info");
  std::string text;
  // An empty symbol or name still announces a length of 1. ESym and ENam read past these counts
  // without comparing them with the text.
  const auto atLeast1 = [](int n) { return n < 1 ? 1 : n; };
  Header(text, "/E_SYM ", 1, atLeast1(e.symbol.Length()));
  text += ' ' + std::string(e.symbol.Text()) + '\n';
  Header(text, "/E_NAM ", 1, atLeast1(e.name.Length()));
  text += ' ' + std::string(e.name.Text()) + '\n';
  Header(text, "/E_NUM ", 1, 1);
  W3Line(text, {e.number});
  Header(text, "/E_COL ", 1, 3);
  W3Line(text, {e.red, e.green, e.blue});
  const int n = e.IsotopeCount();
  // The second count is the number of values in the block: three isotopes give 3 and 6, and EIso
  // refuses a block where it is not twice the first.
  Header(text, "/E_ISO ", n, 2LL * n);
  for (int i = 1; i <= n; ++i) {
    text.push_back(' ');
    AppendRight(text, spectra_text::FixedPositive(e.isoMass(KPOS, i), 6), 10, true);
    text.push_back(' ');
    AppendRight(text, spectra_text::FixedPositive(e.isoAbund(KPOS, i), 3), 7, true);
    text.push_back('\n');
  }
  // Group 0 is the reset value the reader refuses; without the block the record reads back with it.
  if (e.group != 0) {
    Header(text, "/E_GRP ", 1, 1);
    W3Line(text, {e.group});
  }
  Header(text, "/E_VAL ", 1, 1);
  W3Line(text, {e.valence});
  const int k = e.StateCount();
  Header(text, "/E_STAT", k, 4LL * k);
  for (int i = 1; i <= k; ++i)
    W3Line(text, {e.stateBonds(KPOS, i), e.stateLonePairs(KPOS, i), e.stateUnpaired(KPOS, i), e.stateCharge(KPOS, i)});
  // Limits of 0 and 255 are what ResetRecord restores, so leaving them out loses nothing. With
  // writeLimits off, other limits are left out too and read back as 0 and 255.
  if ((e.minCount != 0 || e.maxCount != 255) && e.writeLimits) {
    Header(text, "/E_LIM ", 1, 2);
    W3Line(text, {e.minCount, e.maxCount});
  }
  Header(text, "/E_END ", 0, 0);
  out << text;
  return out;
}

namespace {

bool Fail(const char* message) {
  ms_paths.LogError(KPOS, message);
  return false;
}

// Reads the two counts that follow each key. The order is fixed, and a failure on the first leaves
// the second untouched.
bool ReadCounts(std::istream& in, uint32_t& first, uint32_t& second) {
  return spectra_text::ReadU32(in, first) && spectra_text::ReadU32(in, second);
}

template <class T>
bool Resize(VEK_1D<T>& v, int n) {
  // Storage left from a larger record is released first, so a reused record does not carry it
  // along. The old contents are not meant to survive; callers fill entries 1 to n afresh.
  if (v.x1_dim > n) v.FREE();
  v.ReAlloc(KPOS, n);
  if (!v.ok) return false;
  // The used count is set before values are read, so a reader that fails halfway leaves entries it
  // never filled. ReadRecord marks such a record invalid.
  v.x1_used = n;
  return true;
}

bool ESym(std::istream& in, ChElemInfo& e) {
  uint32_t a = 0, b = 0;
  std::string word;
  // c_str() below would cut the symbol at an embedded NUL and could turn it into another element's
  // symbol, so such a word is refused.
  if (!ReadCounts(in, a, b) || !spectra_text::ReadToken(in, word) || word.find('\0') != std::string::npos)
    return Fail("read error in e_sym");
  e.symbol = word.c_str();
  return e.symbol.ok;
}

// Takes the rest of the line instead of one word, so a name may contain blanks.
bool ENam(std::istream& in, ChElemInfo& e) {
  uint32_t a = 0, b = 0;
  std::string line;
  if (!ReadCounts(in, a, b) || !spectra_text::SkipToBlank(in) || !spectra_text::ReadRestOfLine(in, line))
    return Fail("read error in e_nam");
  e.name = line.c_str();
  return e.name.ok;
}

bool ENum(std::istream& in, ChElemInfo& e) {
  uint32_t a = 0, b = 0;
  if (!ReadCounts(in, a, b) || !spectra_text::ReadU32(in, e.number)) return Fail("read error in e_num");
  return true;
}

bool ECol(std::istream& in, ChElemInfo& e) {
  uint32_t a = 0, b = 0, r = 0, g = 0, bl = 0;
  if (!ReadCounts(in, a, b) || !spectra_text::ReadU32(in, r) || !spectra_text::ReadU32(in, g) ||
      !spectra_text::ReadU32(in, bl))
    return Fail("read error in e_col");
  // The range is tested on the 32-bit values, before the casts: 256 would otherwise become 0
  // unnoticed.
  if (r > 255 || g > 255 || bl > 255) return Fail("format error in e_col");
  e.red = static_cast<uint8_t>(r);
  e.green = static_cast<uint8_t>(g);
  e.blue = static_cast<uint8_t>(bl);
  return true;
}

bool EIso(std::istream& in, ChElemInfo& e) {
  uint32_t n = 0, values = 0;
  if (!ReadCounts(in, n, values)) return Fail("read error in e_iso");
  // The limit on n is tested before the product, so 2 * n is at most 2000 here and cannot wrap.
  if (n == 0 || n > ChElemInfo::kMaxEntries || values != 2 * n) return Fail("format error in e_iso");
  const int count = static_cast<int>(n);
  if (!Resize(e.isoMass, count) || !Resize(e.isoAbund, count)) return false;
  for (int i = 1; i <= count; ++i) {
    double mass = 0.0, abund = 0.0;
    if (!(in >> mass) || !(in >> abund)) return Fail("read error in e_iso");
    // The negated comparisons also refuse a NaN, which `mass <= 0.0` would let through.
    if (!(mass > 0.0) || !(abund > 0.0)) return Fail("format error in e_iso");
    e.isoMass(KPOS, i) = mass;
    e.isoAbund(KPOS, i) = abund;
  }
  return true;
}

bool EGrp(std::istream& in, ChElemInfo& e) {
  uint32_t a = 0, b = 0;
  if (!ReadCounts(in, a, b) || !spectra_text::ReadU32(in, e.group)) return Fail("read error in e_grp");
  if (e.group == 0) return Fail("format error in e_grp");
  return true;
}

bool EVal(std::istream& in, ChElemInfo& e) {
  uint32_t a = 0, b = 0;
  if (!ReadCounts(in, a, b) || !spectra_text::ReadU32(in, e.valence)) return Fail("read error in e_val");
  // 0 doubles as the "not given" value from ResetRecord, so a file may not state it.
  if (e.valence == 0) return Fail("format error in e_val");
  return true;
}

bool EStat(std::istream& in, ChElemInfo& e) {
  uint32_t k = 0, values = 0;
  if (!ReadCounts(in, k, values)) return Fail("read error in e_stat");
  if (k == 0 || k > ChElemInfo::kMaxEntries || values != 4 * k) return Fail("format error in e_stat");
  const int count = static_cast<int>(k);
  // The four vectors must keep one common length, because StateCount() looks at stateBonds alone
  // and the writer indexes the others by it.
  if (!Resize(e.stateBonds, count) || !Resize(e.stateLonePairs, count) || !Resize(e.stateUnpaired, count) ||
      !Resize(e.stateCharge, count))
    return false;
  for (int i = 1; i <= count; ++i) {
    if (!spectra_text::ReadU32(in, e.stateBonds(KPOS, i)) || !spectra_text::ReadU32(in, e.stateLonePairs(KPOS, i)) ||
        !spectra_text::ReadU32(in, e.stateUnpaired(KPOS, i)) || !spectra_text::ReadI32(in, e.stateCharge(KPOS, i)))
      return Fail("read error in e_stat");
  }
  return true;
}

bool ELim(std::istream& in, ChElemInfo& e) {
  uint32_t a = 0, b = 0;
  if (!ReadCounts(in, a, b) || !spectra_text::ReadU32(in, e.minCount) || !spectra_text::ReadU32(in, e.maxCount))
    return Fail("read error in e_lim");
  // Both counts must match here, unlike in the blocks for symbol, name, number, color, group and
  // valence. Equal limits such as 2 and 2 pass.
  if (a != 1 || b != 2 || e.maxCount < e.minCount) return Fail("format error in e_lim");
  e.writeLimits = true;
  return true;
}

// Ties a key to its reader. The reader starts right behind the key, takes the counts and values
// itself, and returns false on failure.
struct Key {
  const char* word;
  bool (*reader)(std::istream&, ChElemInfo&);
};

// "/E_END" is absent because ReadRecord handles it itself. A new block needs a row here, a default
// in ResetRecord and a block in the writer.
constexpr Key kKeys[] = {
    {"/E_SYM", ESym}, {"/E_NAM", ENam}, {"/E_NUM", ENum}, {"/E_COL", ECol},  {"/E_ISO", EIso},
    {"/E_GRP", EGrp}, {"/E_VAL", EVal}, {"/E_STAT", EStat}, {"/E_LIM", ELim},
};

// ReadElementRecords uses one object for many records, so a field missed here would pass from one
// element to the next when its block is absent. The vectors lose their used count but keep their
// storage.
void ResetRecord(ChElemInfo& e) {
  e.valid = true;
  e.number = 0;
  e.symbol = "";
  e.name = "";
  e.red = e.green = e.blue = 0;
  e.isoMass.x1_used = 0;
  e.isoAbund.x1_used = 0;
  e.stateBonds.x1_used = 0;
  e.stateLonePairs.x1_used = 0;
  e.stateUnpaired.x1_used = 0;
  e.stateCharge.x1_used = 0;
  e.group = 0;
  e.valence = 0;
  e.minCount = 0;
  e.maxCount = 255;
  e.writeLimits = true;
}

// Reads words until "/E_END" and hands each known key to its reader. Unknown words are passed over
// one at a time, so an unknown block is skipped along with its numbers. A repeated key overwrites
// the earlier values.
void ReadRecord(std::istream& in, ChElemInfo& e) {
  ResetRecord(e);
  // A stream already at its end gives an invalid record without a message. After a final line feed
  // peek still finds a character, and the end shows up in ReadToken below.
  if (in.peek() == std::char_traits<char>::eof()) {
    e.valid = false;
    return;
  }
  std::string word;
  for (;;) {
    if (!spectra_text::ReadToken(in, word)) {
      // The end of the stream gives an empty word; anything else is a broken stream or an overlong word.
      if (!in.eof()) ms_paths.LogError(KPOS, "Read error:" + word);
      e.valid = false;
      return;
    }
    if (word == "/E_END") {
      uint32_t a = 0, b = 0;
      if (!ReadCounts(in, a, b) || a != 0 || b != 0) Fail("format error in e_end");
      e.CheckValid();
      return;
    }
    for (const Key& key : kKeys) {
      if (word == key.word) {
        if (!key.reader(in, e)) {
          e.valid = false;
          return;
        }
        break;
      }
    }
  }
}

}  // namespace

// EIso reads with the stream's own `>>`, which depends on the locale; the classic one makes
// "12.011" read with a decimal point.
std::istream& operator>>(std::istream& in, ChElemInfo& e) {
  spectra_text::ClassicLocale classic(in);
  ReadRecord(in, e);
  return in;
}

// Walks with the set's own cursor, so a caller in the middle of a walk loses its place.
std::ostream& operator<<(std::ostream& out, ChElemSet& s) {
  spectra_text::ClassicLocale classic(out);
  for (s.list.first(); !s.list.atEnd();) {
    ChElemInfo& e = *s.list.next();
    if (s.forceLimits) e.writeLimits = true;
    out << e;
  }
  return out;
}

void ChElemSet::ReadElementRecords(std::istream& in) {
  ChElemInfo scratch;
  // A last record without a line feed still counts: reaching the end of the stream ends the loop,
  // but only fail() bars the insertion.
  while (!in.eof() && !in.fail()) {
    in >> scratch;
    // A repeated symbol is dropped silently: a file keeps the first record of each element.
    if (scratch.valid && !in.fail() && !list.contains(scratch) && list.insert(scratch)) ++elemCount;
  }
}

// Reading runs until the stream is at its end or has failed, so callers should judge the outcome
// by IsValid(), not by the stream state.
std::istream& operator>>(std::istream& in, ChElemSet& s) {
  s.ReadElementRecords(in);
  s.valid = s.elemCount > 0;
  return in;
}
