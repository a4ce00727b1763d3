// Numbers for the text records, written as the C locale writes them whatever
// locale the program or the user has set ("%3d", "%9.3f").
#pragma once

#include <charconv>
#include <string>

namespace kernel::number_text {

// printf("%*d", width, value): right-aligned, wider numbers are not cut.
inline void AppendInt(std::string& out, long long value, int width) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  const int n = static_cast<int>(r.ptr - digits);
  if (n < width) out.append(static_cast<std::size_t>(width - n), ' ');
  out.append(digits, r.ptr);
}

// printf("%*.*f", width, decimals, value), correctly rounded like glibc.
inline void AppendFixed(std::string& out, double value, int width, int decimals) {
  char digits[400];  // room for every finite double in fixed notation
  const auto r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  const int n = static_cast<int>(r.ptr - digits);
  if (n < width) out.append(static_cast<std::size_t>(width - n), ' ');
  out.append(digits, r.ptr);
}

}  // namespace kernel::number_text
