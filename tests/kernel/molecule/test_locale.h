// Switches the program to a German locale (decimal comma) for a test, so that
// text records can be shown to come out and read back in the C form anyway.
#pragma once

#include <string>

#include "support/german_locale.h"

namespace molecule_test {

using testing_support::EnterGermanCLocale;
using testing_support::LeaveGermanCLocale;

class GermanLocale {
 public:
  GermanLocale() { active_ = EnterGermanCLocale(&why_); }
  ~GermanLocale() {
    if (active_) LeaveGermanCLocale();
  }
  bool active() const { return active_; }
  const std::string& why() const { return why_; }

 private:
  bool active_ = false;
  std::string why_;
};

}  // namespace molecule_test

// Skips the test with the reason when the German locale cannot be had.
#define REQUIRE_GERMAN_LOCALE(guard)                                                      \
  if (!(guard).active()) GTEST_SKIP() << "de_DE.UTF-8 locale unavailable: " << (guard).why()
