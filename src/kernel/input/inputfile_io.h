// Word and number reading, message building and line writing shared by the
// section readers and writers of the generator input file. Words and numbers
// come from the kernel's token reader (kernel/foundation/token_reader.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ios>
#include <limits>
#include <locale>

#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/token_reader.h"
#include "kernel/molecule/atomtyp.h"

namespace kernel::input {

// Largest number of entries, rows or groups a section may announce. Every
// table of the input is numbered with 16-bit values (atoms, names, types), so
// a larger count is a damaged file, refused before anything is allocated.
inline constexpr int32_t kMaxCount = std::numeric_limits<int16_t>::max();

// Words and keywords as the token reader takes them.
using kernel::ReadKeyword;
using kernel::ReadWord;
// 1 for "YES", 0 for "NO", -1 for any other word or none.
int ReadYesNo(std::istream& in);
// A switch: the keyword, then YES or NO stored into `member`. 1 for YES, 0
// for NO, -1 after the keyword's or the value's message.
int ReadSwitch(std::istream& in, const char* keyword, const char* keyword_message, const char* value_message,
               bool& member);
// A decimal integer that lies in lo..hi. It ends at the first character
// that is no digit, as the stream's integer input reads.
inline bool ReadNumber(std::istream& in, long long lo, long long hi, long long& value) {
  return kernel::ReadInteger(in, lo, hi, value, kernel::IntegerEnd::kDigits);
}

// A number of at least `lo` that fits the member type T, stored into `out`
// only when good.
template <class T>
bool ReadInto(std::istream& in, long long lo, T& out) {
  long long v = 0;
  if (!ReadNumber(in, lo, std::numeric_limits<T>::max(), v)) return false;
  out = static_cast<T>(v);
  return true;
}

// A count of 1 (or `lo`) up to kMaxCount.
inline bool ReadCount(std::istream& in, long long lo, int32_t& n) {
  long long v = 0;
  if (!ReadNumber(in, lo, kMaxCount, v)) return false;
  n = static_cast<int32_t>(v);
  return true;
}

// One piece of a message: a text or a number written in decimal.
struct Piece {
  Piece(const char* t) : text(t) {}  // NOLINT(google-explicit-constructor)
  Piece(const STRING_TG& s) : text(s.Text()) {}  // NOLINT(google-explicit-constructor)
  Piece(int v) : number(v), is_number(true) {}  // NOLINT(google-explicit-constructor)
  Piece(long v) : number(v), is_number(true) {}  // NOLINT(google-explicit-constructor)
  Piece(long long v) : number(v), is_number(true) {}  // NOLINT(google-explicit-constructor)
  const char* text = "";
  long long number = 0;
  bool is_number = false;
};

// Appends the concatenated pieces to "karven.wrn" of the run folder and returns false, so a
// reader can `return Fail({...});`.
[[gnu::cold, gnu::noinline]] bool Fail(std::initializer_list<Piece> pieces);

// Keeps the C locale, decimal integers and white-space skipping on a stream
// for the lifetime of the guard, whatever the caller had set.
class ClassicNumbers {
 public:
  explicit ClassicNumbers(std::ios_base& s);
  ~ClassicNumbers();
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;

 private:
  std::ios_base& s_;
  std::locale old_locale_;
  std::ios_base::fmtflags old_flags_;
  std::streamsize old_width_;
};

// Line writer: every piece goes straight into the stream buffer, independent
// of the stream's locale, flags and width; every line feed flushes.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}

  LineWriter& Text(const char* text);
  LineWriter& Text(const STRING_TG& text) { return Text(text.Text()); }
  LineWriter& Num(long long v);
  LineWriter& Blanks(int n);
  LineWriter& Type(const ATOMTYP& t);
  // The real number in %g form with 6 significant digits ("0.5", "1").
  LineWriter& Real(float v);
  // keyword, then blanks up to column 50 (values start in column 51)
  LineWriter& Key(const char* keyword);
  LineWriter& YesNo(bool yes) { return Text(yes ? "YES" : "NO"); }
  // A switch line: the keyword padded to 50 columns, YES or NO, line feed.
  LineWriter& Switch(const char* keyword, bool on) { return Key(keyword).YesNo(on).End(); }
  // Line feed and flush.
  LineWriter& End();

  std::ostream& stream() { return out_; }

 private:
  std::ostream& out_;
};

}  // namespace kernel::input
