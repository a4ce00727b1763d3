// Numbers keep the C form in a program started under a decimal-comma locale.
#include <QLocale>
#include <QSpinBox>
#include <QDoubleSpinBox>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/gui_start.h"
#include "support/german_locale.h"

namespace {

std::string Format(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// For the test's length: the environment names de_DE.UTF-8 as a user's session would.
class GermanEnvironment {
 public:
  GermanEnvironment() {
    const char* old = std::getenv("LC_ALL");
    had_ = old != nullptr;
    if (had_) old_ = old;
    active_ = testing_support::EnterGermanCLocale(&why_);
    if (active_) ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  ~GermanEnvironment() {
    if (had_) {
      ::setenv("LC_ALL", old_.c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
    std::setlocale(LC_ALL, "");
    StartGuiKit();
  }
  bool active() const { return active_; }
  const std::string& why() const { return why_; }

 private:
  bool had_ = false;
  std::string old_;
  bool active_ = false;
  std::string why_;
};

TEST(GuiStart, NumbersKeepTheCFormUnderAGermanLocale) {
  GermanEnvironment german;
  REQUIRE_GERMAN_LOCALE(german);
  // What QApplication does at its start: the locale of the environment.
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  ASSERT_EQ(Format(1.25), "1,25") << "the German locale is active";

  StartGuiKit();
  EXPECT_EQ(Format(1.25), "1.25");
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  QDoubleSpinBox field;
  field.setDecimals(2);
  field.setRange(0, 1e6);
  field.setValue(1234.5);
  EXPECT_EQ(field.text().toStdString(), "1234.50");
  EXPECT_EQ(QLocale().toString(2.5), "2.5");
}

// In every run of this binary, German or not, the main has started the kit.
TEST(GuiStart, TheTestMainLeavesNumbersInTheCForm) {
  EXPECT_EQ(Format(1.25), "1.25");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  const char* german = std::getenv("KARVEN_TEST_GERMAN");
  if (german != nullptr && *german != '\0') {
    // The rest of the C library's locale follows the environment.
    EXPECT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)).find("de_DE"), std::string::npos);
  }
}

}  // namespace
