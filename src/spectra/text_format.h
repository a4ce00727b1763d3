// Number fields of the spectra text files, written and read in the C number form whatever the locale.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <locale>
#include <string>
#include <string_view>

namespace spectra_text {

// Appends `text` right-aligned in `width` columns. A text that fills its columns would join the token
// before it, so it gets one separating blank instead of padding; `first` marks a field that opens its line
// and needs no separation.
void AppendRight(std::string& out, std::string_view text, int width, bool first = false);

std::string Decimal(long long value);
// Fixed-point with `decimals` digits after the point, as "%.*f" writes it in the C locale.
std::string Fixed(double value, int decimals);
// Fixed, except that a positive value the decimals would round to zero is written in the shortest fixed-point
// form that reads back exactly, so that it does not come back as 0.
std::string FixedPositive(double value, int decimals);

// Reads a decimal integer that fits the type (the kernel's token reader: the digits up to the first other
// character, in the C form). A negative or too large number, or no number, sets the stream's failbit and
// gives false.
bool ReadU32(std::istream& in, uint32_t& value);
bool ReadI32(std::istream& in, int32_t& value);

// Longest token or line the readers take.
inline constexpr std::size_t kMaxReadLength = 1000;

// Reads the characters of the rest of the line into `text`, up to a NUL byte; the line feed is consumed,
// carriage returns before the text's end dropped. False when the stream ended before any character was taken or the line is longer
// than kMaxReadLength.
bool ReadRestOfLine(std::istream& in, std::string& text);

// Skips white space and reads one token up to the next white-space character, which is consumed. At the
// end of the stream the eofbit is set (and the failbit when no character was read). A token longer than
// kMaxReadLength fails the stream.
bool ReadToken(std::istream& in, std::string& token);

// Reads characters up to and including the next blank; false when the stream ends first.
bool SkipToBlank(std::istream& in);

// Imbues the classic locale into a stream for the guard's lifetime.
class ClassicLocale {
 public:
  explicit ClassicLocale(std::ios_base& stream);
  ~ClassicLocale();
  ClassicLocale(const ClassicLocale&) = delete;
  ClassicLocale& operator=(const ClassicLocale&) = delete;

 private:
  std::ios_base& stream_;
  std::locale saved_;
};

// "<text>\n" appended to the program error log; never ends the process (bad input is no fatal stop).
void ErrorLine(std::string_view text);

}  // namespace spectra_text
