#include "kernel/foundation/format_fraction.h"

#include <charconv>
#include <cmath>
#include <cstring>

char* FormatFractionE(char* out, float value) {
  if (std::isnan(value)) {
    std::memcpy(out, "        NaN", 12);
    return out;
  }
  if (std::isinf(value)) {
    std::memcpy(out, value < 0 ? "  -Infinity" : "   Infinity", 12);
    return out;
  }
  // Ten times a float is exact in double. to_chars rounds the exact value to nearest (ties to even) and,
  // unlike printf, knows no locale; the exponent is laid out by hand because its width is ours to fix.
  char buf[32];
  const double scaled = 10.0 * static_cast<double>(value);
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::scientific, 3);
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  // p: "d.ddde<sign><digits>"
  const char lead = p[0];
  const char* frac = p + 2;
  const char exp_sign = p[6];
  int exponent = 0;
  for (const char* q = p + 7; q < r.ptr; ++q) exponent = exponent * 10 + (*q - '0');

  out[0] = negative ? '-' : ' ';
  out[1] = '0';
  out[2] = '.';
  out[3] = lead;
  out[4] = frac[0];
  out[5] = frac[1];
  out[6] = frac[2];
  if (exponent <= 99) {
    out[7] = 'E';
    out[8] = exp_sign;
  } else {
    // Never for a float; a three-digit exponent takes the place of the 'E', as the Fortran form does.
    out[7] = exp_sign;
    out[8] = static_cast<char>('0' + exponent / 100 % 10);
  }
  out[9] = static_cast<char>('0' + exponent / 10 % 10);
  out[10] = static_cast<char>('0' + exponent % 10);
  out[11] = '\0';
  return out;
}

std::string FormatFractionE(float value) {
  char buf[12];
  return std::string(FormatFractionE(buf, value), 11);
}
