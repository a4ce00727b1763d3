// The C library switched to de_DE.UTF-8 (decimal comma) for a test, so text
// writers and readers can be shown to keep the C number form anyway. When the
// system has no such locale installed it is compiled with localedef, once per
// machine, into a shared folder under the temp directory.
#pragma once

#include <string>

namespace testing_support {

// True when LC_ALL is now de_DE.UTF-8; `why` (may be null) tells what failed otherwise.
bool EnterGermanCLocale(std::string* why);
// Back to the C locale.
void LeaveGermanCLocale();

}  // namespace testing_support
