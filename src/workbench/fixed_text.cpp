/*
 * Numbers are formatted with std::to_chars, which takes no notice of the locale, and then padded
 * with blanks on the left; a text wider than the field is kept whole.
 */
#include "workbench/fixed_text.h"

#include <charconv>
#include <cmath>

namespace app_text {

std::string Fixed(double value, int decimals, int width) {
  std::string out;
  if (std::isnan(value)) {
    out = "nan";
  } else if (std::isinf(value)) {
    out = value < 0 ? "-inf" : "inf";
  } else {
    // The largest double has 309 digits before the point, which leaves room for some 80 decimals.
    // A result that does not fit becomes an empty text, still padded.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.assign(buffer, r.ec == std::errc() ? r.ptr : buffer);
  }
  return Right(out, width);
}

std::string Right(std::string_view text, int width) {
  std::string out;
  if (static_cast<int>(text.size()) < width) out.assign(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
  return out;
}

}  // namespace app_text
