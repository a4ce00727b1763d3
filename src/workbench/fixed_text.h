// printf-like number fields for the texts of the windows, always with a decimal point whatever the
// locale of the process.
#pragma once

#include <string>
#include <string_view>

namespace app_text {

// "%*.*f": `decimals` digits after the point, right-aligned in at least `width` characters.
std::string Fixed(double value, int decimals, int width = 0);
// "%*s": the text right-aligned in at least `width` characters.
std::string Right(std::string_view text, int width);

}  // namespace app_text
