// The C library switched to de_DE.UTF-8 (decimal comma) for a test, so text
// writers and readers can be shown to keep the C number form anyway. When the
// system has no such locale installed it is compiled with localedef, once per
// machine, into a shared folder under the temp directory.
#pragma once

#include <locale>
#include <string>

namespace testing_support {

// True when LC_ALL is now de_DE.UTF-8; `why` (may be null) tells what failed otherwise.
bool EnterGermanCLocale(std::string* why);
// Back to the C locale.
void LeaveGermanCLocale();

// German number punctuation for C++ streams: decimal comma, '.' grouping by thousands.
class GermanNumbers : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// The classic locale with German number punctuation.
std::locale GermanStreamLocale();

// For the scope of a test: the C library in de_DE.UTF-8 and the C++ global
// locale with German number punctuation, so that every printf and every stream
// the code makes would format numbers the German way unless it says otherwise.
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

}  // namespace testing_support

// Skips the test, with the reason, when de_DE.UTF-8 can be neither found nor made.
#define REQUIRE_GERMAN_LOCALE(guard) \
  if (!(guard).active()) GTEST_SKIP() << "de_DE.UTF-8 locale unavailable: " << (guard).why()
