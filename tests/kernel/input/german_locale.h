// A German number locale for tests: the C library switched to de_DE.UTF-8
// (decimal comma), and the C++ global locale given German number punctuation
// (decimal comma, '.' grouping by thousands), so that every stream a test
// makes formats numbers the German way unless the code under test says
// otherwise.
#pragma once

#include <locale>
#include <string>

namespace input_testing {

class GermanNumbers : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// The classic locale with German number punctuation.
std::locale GermanStreamLocale();

class GermanLocale {
 public:
  GermanLocale();
  ~GermanLocale();
  GermanLocale(const GermanLocale&) = delete;
  GermanLocale& operator=(const GermanLocale&) = delete;
  bool active() const { return active_; }
  const std::string& why() const { return why_; }

 private:
  bool active_ = false;
  std::string why_;
  std::locale old_global_;
};

}  // namespace input_testing

// Skips the test, with the reason, when de_DE.UTF-8 can be neither found nor made.
#define REQUIRE_GERMAN_LOCALE(guard) \
  if (!(guard).active()) GTEST_SKIP() << "de_DE.UTF-8 locale unavailable: " << (guard).why()
