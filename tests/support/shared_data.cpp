/*
 * Reads the CI environment variable; unset or any other value gives false.
 */
#include "support/shared_data.h"

#include <cstdlib>
#include <cstring>

namespace testing_support {

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

}  // namespace testing_support
