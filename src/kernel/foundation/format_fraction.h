// Values in the mantissa-below-one exponent form of the classifier result lists.
#pragma once

#include <string>

// Writes 11 characters and a terminator into `out` (at least 12 bytes) and returns `out`: a blank or '-',
// "0.", four mantissa digits, 'E', the exponent's sign and two digits, so that value = 0.dddd x 10^exponent
// (2.5 gives " 0.2500E+01", -123.456 gives "-0.1235E+03"). The last digit is rounded to nearest, ties to
// even, from the float's exact value. NaN gives "        NaN", infinities "   Infinity" and "  -Infinity".
// The text is the same in every locale.
char* FormatFractionE(char* out, float value);
std::string FormatFractionE(float value);

// The name the classification code knows the same function by.
inline char* FormatFortranE(char* out, float value) { return FormatFractionE(out, value); }
inline std::string FormatFortranE(float value) { return FormatFractionE(value); }
