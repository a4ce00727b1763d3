/*
 * Turns numbers into right-aligned text columns and reads numbers, words and line remainders back
 * from a stream. Writing goes through std::to_chars into the caller's string, so no locale touches
 * it; callers format with Decimal or Fixed and pass the result to AppendRight. The readers report
 * trouble both by returning false and through the stream state, and the integer readers share
 * ReadRanged for this. ClassicLocale serves reads made with the stream's own operators, which do
 * follow the imbued locale.
 */
#include "spectra/text_format.h"

#include <charconv>
#include <istream>
#include <limits>
#include <locale>

#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/token_reader.h"

namespace spectra_text {

// With width 5, "123" gets two blanks in front and "12345" gets one. A zero or negative width,
// which callers reach by subtracting the length of a long symbol, also ends in the single blank.
void AppendRight(std::string& out, std::string_view text, int width, bool first) {
  const auto len = static_cast<int>(text.size());
  if (len < width) out.append(static_cast<std::size_t>(width - len), ' ');
  else if (!first) out.push_back(' ');
  out.append(text);
}

std::string Decimal(long long value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string Fixed(double value, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::string FixedPositive(double value, int decimals) {
  std::string text = Fixed(value, decimals);
  // With 3 decimals 0.0004 first gives "0.000", which holds nothing but zeros and the point, so it
  // is written again as "0.0004".
  if (value > 0.0 && text.find_first_not_of("0.") == std::string::npos) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    text.assign(buf, r.ptr);
  }
  return text;
}

namespace {

// A range failure fails the stream too: the record readers stop at the stream's state.
bool ReadRanged(std::istream& in, long long lo, long long hi, long long& value) {
  if (kernel::ReadInteger(in, lo, hi, value, kernel::IntegerEnd::kDigits)) return true;
  in.setstate(std::ios::failbit);
  return false;
}

}  // namespace

bool ReadU32(std::istream& in, uint32_t& value) {
  long long v = 0;
  if (!ReadRanged(in, 0, std::numeric_limits<uint32_t>::max(), v)) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

bool ReadI32(std::istream& in, int32_t& value) {
  long long v = 0;
  if (!ReadRanged(in, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ReadRestOfLine(std::istream& in, std::string& text) {
  text.clear();
  bool took = false;
  for (;;) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) {
      // The last line of a file may lack its line feed; the stream is left good for the caller's test.
      if (took) in.clear(in.rdstate() & ~std::ios::failbit);
      break;
    }
    took = true;
    if (c == '\n') break;
    // The limit counts raw characters, carriage returns included, before the trimming below: 1000
    // are accepted if a line feed or the end of the stream follows.
    if (text.size() >= kMaxReadLength) {
      in.setstate(std::ios::failbit);
      return false;
    }
    text.push_back(static_cast<char>(c));
  }
  // A text ends at a NUL byte; carriage returns before its end never belong to it, however many a copy
  // added.
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  while (!text.empty() && text.back() == '\r') text.pop_back();
  return took;
}

bool ReadToken(std::istream& in, std::string& token) {
  token.clear();
  std::istream::sentry skip(in);  // skips leading white space; sets eof and fail at the end
  if (!skip) return false;
  std::streambuf* sb = in.rdbuf();
  for (;;) {
    const int c = sb->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      break;
    }
    if (std::isspace(static_cast<char>(c), std::locale::classic())) break;
    if (token.size() == kMaxReadLength) {
      in.setstate(std::ios::failbit);
      return false;
    }
    token.push_back(static_cast<char>(c));
  }
  if (token.empty()) in.setstate(std::ios::failbit);
  return !token.empty();
}

// Line feeds and tabs are passed over, which lets callers cross from the end of a header to the
// text of the indented line below it.
bool SkipToBlank(std::istream& in) {
  for (;;) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) return false;
    if (c == ' ') return true;
  }
}

ClassicLocale::ClassicLocale(std::ios_base& stream) : stream_(stream), saved_(stream.imbue(std::locale::classic())) {}

ClassicLocale::~ClassicLocale() { stream_.imbue(saved_); }

void ErrorLine(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  AppendToLog(ms_paths.error_log, line);
}

}  // namespace spectra_text
