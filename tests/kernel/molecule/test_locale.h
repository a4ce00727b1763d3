// Switches the program to a German locale (decimal comma) for a test, so that
// text records can be shown to come out and read back in the C form anyway.
// The locale is generated into a private folder with localedef when the
// system has none installed.
#pragma once

#include <clocale>
#include <string>

namespace molecule_test {

// True when the C library's LC_ALL is now de_DE.UTF-8; `why` tells what
// failed otherwise.
bool EnterGermanLocale(std::string* why);
// Back to the C locale.
void LeaveGermanLocale();

class GermanLocale {
 public:
  GermanLocale() { active_ = EnterGermanLocale(&why_); }
  ~GermanLocale() {
    if (active_) LeaveGermanLocale();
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
