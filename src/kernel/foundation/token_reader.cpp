#include "kernel/foundation/token_reader.h"

#include <istream>
#include <limits>

namespace kernel {

namespace {

using Traits = std::char_traits<char>;

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The first character after white space, not consumed; eof at the end.
int SkipBlanks(std::streambuf& sb) {
  int c = sb.sgetc();
  while (c != Traits::eof() && IsBlank(c)) c = sb.snextc();
  return c;
}

// Adds one decimal digit to a magnitude of at most `limit`; false when it
// would pass the limit.
bool AddDigit(unsigned long long& magnitude, int digit, unsigned long long limit) {
  if (magnitude > (limit - static_cast<unsigned>(digit)) / 10) return false;
  magnitude = magnitude * 10 + static_cast<unsigned>(digit);
  return true;
}

constexpr unsigned long long kLargest = std::numeric_limits<long long>::max();

// The value of a sign and magnitude, when it fits lo..hi.
bool Store(bool negative, unsigned long long magnitude, long long lo, long long hi, long long& value) {
  const long long v = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

// A whole word of an optional sign and digits only.
bool ParseWord(const char* p, long long lo, long long hi, long long& value) {
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p == '\0') return false;
  unsigned long long magnitude = 0;
  for (; *p != '\0'; ++p)
    if (!IsDigit(*p) || !AddDigit(magnitude, *p - '0', kLargest + (negative ? 1 : 0))) return false;
  return Store(negative, magnitude, lo, hi, value);
}

bool ReadDigits(std::istream& in, long long lo, long long hi, long long& value) {
  const std::istream::sentry ready(in, true);
  if (!ready) return false;
  std::streambuf& sb = *in.rdbuf();
  bool negative = false;
  bool digits = false;
  bool fits = true;
  unsigned long long magnitude = 0;
  try {
    int c = SkipBlanks(sb);
    if (c == '+' || c == '-') {
      negative = c == '-';
      c = sb.snextc();
    }
    for (; IsDigit(c); c = sb.snextc()) {
      digits = true;
      // every digit is consumed, also those past the largest value
      if (fits) fits = AddDigit(magnitude, c - '0', kLargest + (negative ? 1 : 0));
    }
    if (c == Traits::eof()) in.setstate(std::ios_base::eofbit);
  } catch (...) {
    in.setstate(std::ios_base::badbit);
    return false;
  }
  if (!digits || !fits) {
    in.setstate(std::ios_base::failbit);
    return false;
  }
  return Store(negative, magnitude, lo, hi, value);
}

}  // namespace

bool ReadWord(std::istream& in, STRING_TG& word) {
  const std::istream::sentry ready(in, true);
  if (!ready) return false;
  std::streambuf& sb = *in.rdbuf();
  char text[STRING_TG::kMaxReadLength + 1];
  int held = 0;
  bool nul = false;
  try {
    for (int c = SkipBlanks(sb);; c = sb.snextc()) {
      if (c == Traits::eof()) {
        in.setstate(std::ios_base::eofbit);
        break;
      }
      if (IsBlank(c)) {
        // A refused word keeps its delimiter, so that the stream stops on the word's line.
        if (!nul) sb.sbumpc();
        break;
      }
      if (held == STRING_TG::kMaxReadLength) {
        sb.sbumpc();
        in.setstate(std::ios_base::failbit);
        return false;
      }
      nul = nul || c == '\0';
      text[held++] = static_cast<char>(c);
    }
  } catch (...) {
    in.setstate(std::ios_base::badbit);
    return false;
  }
  if (held == 0 || nul) {
    in.setstate(std::ios_base::failbit);
    return false;
  }
  text[held] = '\0';
  word.ok = true;
  word = text;
  return word.ok;
}

bool ReadKeyword(std::istream& in, const char* keyword) {
  STRING_TG word;
  return ReadWord(in, word) && word == keyword;
}

bool ReadYesNo(std::istream& in, bool& yes) {
  STRING_TG word;
  if (!ReadWord(in, word) || (word != "YES" && word != "NO")) return false;
  yes = word == "YES";
  return true;
}

bool ReadInteger(std::istream& in, long long lo, long long hi, long long& value, IntegerEnd end) {
  if (end == IntegerEnd::kDigits) return ReadDigits(in, lo, hi, value);
  STRING_TG word;
  return ReadWord(in, word) && ParseWord(word.Text(), lo, hi, value);
}

}  // namespace kernel
