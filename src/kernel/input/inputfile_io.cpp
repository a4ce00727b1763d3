/*
 * Turns yes/no words into small integer results, joins message pieces into one warning text, and
 * writes texts, numbers and padding to an output stream. ReadSwitch builds on ReadKeyword,
 * ReadYesNo and Fail, so its callers only have to test the sign of the result. The LineWriter
 * methods return the writer itself, which lets a line be chained together and closed with End.
 */
#include "kernel/input/inputfile_io.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/input/inputfile40.h"

namespace kernel::input {

int ReadYesNo(std::istream& in) {
  bool yes = false;
  // The qualified name is needed: unqualified lookup would stop at the one-argument function of
  // this namespace.
  if (!kernel::ReadYesNo(in, yes)) return -1;
  return yes ? 1 : 0;
}

int ReadSwitch(std::istream& in, const char* keyword, const char* keyword_message, const char* value_message,
               bool& member) {
  // Fail returns false, so this yields -1 once the message is written, and member keeps its old
  // value.
  if (!ReadKeyword(in, keyword)) return Fail({keyword_message}) ? 0 : -1;
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({value_message}) ? 0 : -1;
  member = yes == 1;
  return yes;
}

bool Fail(std::initializer_list<Piece> pieces) {
  std::string text;
  for (const Piece& p : pieces) {
    if (p.is_number) {
      text += std::to_string(p.number);
    } else {
      text += p.text;
    }
  }
  AppendWarningFile(text.c_str());
  return false;
}

// The initialisers save and replace in one step: imbue and width return the previous setting. The
// flags are saved before the body overwrites them.
ClassicNumbers::ClassicNumbers(std::ios_base& s)
    : s_(s), old_locale_(s.imbue(std::locale::classic())), old_flags_(s.flags()), old_width_(s.width(0)) {
  s.flags(std::ios_base::skipws | std::ios_base::dec);
}

ClassicNumbers::~ClassicNumbers() {
  s_.flags(old_flags_);
  s_.width(old_width_);
  s_.imbue(old_locale_);
}

LineWriter& LineWriter::Text(const char* text) {
  out_.write(text, static_cast<std::streamsize>(std::char_traits<char>::length(text)));
  return *this;
}

LineWriter& LineWriter::Num(long long v) {
  // The longest long long takes 20 characters with its sign, so to_chars can't run out of room. It
  // adds no terminator, hence the length from r.ptr.
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  out_.write(digits, r.ptr - digits);
  return *this;
}

LineWriter& LineWriter::Blanks(int n) {
  ::WriteBlanks(out_, n);
  return *this;
}

LineWriter& LineWriter::Type(const ATOMTYP& t) {
  out_ << t;
  return *this;
}

LineWriter& LineWriter::Real(float v) {
  char digits[32];
  const auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 6);
  out_.write(digits, r.ptr - digits);
  return *this;
}

LineWriter& LineWriter::Key(const char* keyword) {
  Text(keyword);
  // A keyword of 9 characters gets 41 blanks; one of 50 or more gets none.
  return Blanks(50 - static_cast<int>(std::char_traits<char>::length(keyword)));
}

LineWriter& LineWriter::End() {
  out_.put('\n');
  out_.flush();
  return *this;
}

}  // namespace kernel::input

void WriteBlanks(std::ostream& out, int n) {
  static constexpr char kBlanks[] = "                                                  ";  // 50
  constexpr int kChunk = static_cast<int>(sizeof kBlanks) - 1;
  // 120 blanks go out as 50, 50 and 20; zero or a negative n writes nothing.
  while (n > 0) {
    const int k = n < kChunk ? n : kChunk;
    out.write(kBlanks, k);
    n -= k;
  }
}
