// The real EI spectra lie beside the checkout (../shared/data), not in it. A
// test that needs them skips where they are absent, except in CI (CI=true),
// which always lays the folder there: a missing folder then fails the test.
#pragma once

#include <gtest/gtest.h>

namespace testing_support {

// CI is set to "true" (or "1").
bool InCi();

}  // namespace testing_support

// Ends the test: failed under CI, skipped elsewhere. `why` says what is missing.
#define KARVEN_SKIP_WITHOUT_SHARED_DATA(why)                                                        \
  do {                                                                                              \
    if (testing_support::InCi()) GTEST_FAIL() << (why) << " (CI=true: ../shared/data must be there)"; \
    GTEST_SKIP() << (why);                                                                          \
  } while (0)
