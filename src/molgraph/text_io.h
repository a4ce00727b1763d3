// Helpers shared by the text and binary forms of the graph classes.
#pragma once

#include <charconv>
#include <cstdint>
#include <istream>
#include <locale>
#include <ostream>
#include <string>

namespace karven4 {

// Numbers in the library's text forms are always in the C form, whatever
// locale the caller's stream carries; the guard restores the caller's locale.
class ClassicLocaleGuard {
 public:
  explicit ClassicLocaleGuard(std::ios_base& stream)
      : stream_(stream), saved_(stream.imbue(std::locale::classic())) {}
  ~ClassicLocaleGuard() { stream_.imbue(saved_); }
  ClassicLocaleGuard(const ClassicLocaleGuard&) = delete;
  ClassicLocaleGuard& operator=(const ClassicLocaleGuard&) = delete;

 private:
  std::ios_base& stream_;
  std::locale saved_;
};

inline void WriteDecimal(std::ostream& os, long long value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  os.write(buf, res.ptr - buf);
}

inline std::string DecimalText(long long value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// Right-aligned in `width` columns, as setw would do in the C locale.
inline void WriteDecimalRight(std::ostream& os, long long value, int width) {
  std::string text = DecimalText(value);
  for (int k = static_cast<int>(text.size()); k < width; ++k) os.put(' ');
  os << text;
}

inline void WriteByte(std::ostream& os, int value) { os.put(static_cast<char>(static_cast<uint8_t>(value))); }

inline void WriteInt32LE(std::ostream& os, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) WriteByte(os, static_cast<int>((u >> shift) & 0xffu));
}

inline void WriteUInt16LE(std::ostream& os, uint32_t value) {
  WriteByte(os, static_cast<int>(value & 0xffu));
  WriteByte(os, static_cast<int>((value >> 8) & 0xffu));
}

// Formatted extraction of an int in the C form (leading white space skipped).
inline bool ReadIntC(std::istream& is, int& value) {
  ClassicLocaleGuard guard(is);
  is >> value;
  return !is.fail();
}

// "true" or "false" (leading white space skipped); the stream keeps boolalpha
// switched on afterwards, as every bool writer of the library leaves it.
inline bool ReadBoolWord(std::istream& is, bool& value) {
  ClassicLocaleGuard guard(is);
  is >> std::boolalpha >> value;
  return !is.fail();
}

inline void SetFail(std::istream& is) { is.setstate(std::ios_base::failbit); }

}  // namespace karven4
