/*
 * Checks the conversion of a float to eleven characters: a sign place, a leading 0., four digits
 * and a two-digit exponent. A table runs rounding, ties, extremes, infinities and NaN through both
 * the buffer form and the string form. A fixture of random bit patterns then compares the string
 * form with Fortran output, and a last test repeats two values under a locale with a decimal
 * comma.
 */
#include "kernel/foundation/format_fraction.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "support/german_locale.h"
#include "support/temp_dir_test.h"

namespace {

struct Example {
  float value;
  const char* text;
};

TEST(FormatFractionE, ExamplesAndEdges) {
  const float inf = std::numeric_limits<float>::infinity();
  // The digits start right behind the point, so 12345 is 0.12345E+05; it lies halfway between
  // 0.1234 and 0.1235 and the even 4 wins. For -0.099999 the digits 0.99999E-01 round up to 1,
  // which becomes 0.1000E+00.
  const Example cases[] = {
      {2.5f, " 0.2500E+01"},
      {-0.5f, "-0.5000E+00"},
      {0.0f, " 0.0000E+00"},
      {-0.0f, "-0.0000E+00"},
      {1000.0f, " 0.1000E+04"},
      {0.00123f, " 0.1230E-02"},
      {-123.456f, "-0.1235E+03"},
      {9.99995f, " 0.1000E+02"},   // rounding carries into the exponent
      {-0.099999f, "-0.1000E+00"},  // ... also towards a smaller magnitude
      {1.0f, " 0.1000E+01"},
      {std::numeric_limits<float>::max(), " 0.3403E+39"},
      {std::numeric_limits<float>::min(), " 0.1175E-37"},
      {std::numeric_limits<float>::denorm_min(), " 0.1401E-44"},
      {-std::numeric_limits<float>::denorm_min(), "-0.1401E-44"},
      {inf, "   Infinity"},
      {-inf, "  -Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "        NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), "        NaN"},
      // Exact ties of the fourth digit go to the even digit.
      {12345.0f, " 0.1234E+05"},
      {12355.0f, " 0.1236E+05"},
      {-12365.0f, "-0.1236E+05"},
      {1.0625f, " 0.1062E+01"},
      {1.1875f, " 0.1188E+01"},
  };
  for (const Example& c : cases) {
    char buf[16];
    // Eleven characters and the terminator fill buf[0] to buf[11], so the filler in buf[12] shows
    // whether anything was written past them.
    std::memset(buf, '#', sizeof buf);
    // Compares addresses, not text: the function returns the start of the buffer it was given.
    EXPECT_EQ(FormatFractionE(buf, c.value), buf);
    EXPECT_EQ(std::string(buf), c.text) << "value " << c.value;
    EXPECT_EQ(buf[12], '#') << "wrote beyond the 12 bytes";
    EXPECT_EQ(FormatFractionE(c.value), c.text);
  }
}

// The fixture holds 10^4 random floats (bit patterns) with their E11.4 text written by gfortran; see
// tools/fixtures/README.md.
TEST(FormatFractionE, EqualsFortranE114OnRandomFloats) {
  std::ifstream in(KARVEN_TEST_DATA "/format_fraction_e.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int count = 0, wrong = 0;
  while (std::getline(in, line)) {
    // Eight hex digits, one separator and eleven characters of text make 20; the substr calls
    // below rely on these positions.
    ASSERT_EQ(line.size(), 20u) << line;
    const uint32_t bits = static_cast<uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16));
    // Copying the bits gives exactly the float of the fixture, with no rounding through a decimal
    // text.
    const float value = std::bit_cast<float>(bits);
    const std::string expected = line.substr(9);
    const std::string got = FormatFractionE(value);
    // The counter rises only on a mismatch, because && skips it otherwise. Every mismatch is
    // counted, but only the first ten are printed.
    if (got != expected && ++wrong <= 10) ADD_FAILURE() << line.substr(0, 8) << ": got '" << got << "' want '" << expected << "'";
    ++count;
  }
  // A truncated fixture would pass without this count.
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(wrong, 0);
}

// A user locale with a decimal comma must not reach the text.
class FormatFractionLocaleTest : public testing_support::TempDirTest {
 protected:
  void TearDown() override {
    // The C locale belongs to the whole process, so it is restored here, where it also happens
    // after a skipped or failed test.
    testing_support::LeaveGermanCLocale();
    TempDirTest::TearDown();
  }
};

TEST_F(FormatFractionLocaleTest, IgnoresTheUserLocale) {
  std::string why;
  if (!testing_support::EnterGermanCLocale(&why)) GTEST_SKIP() << "no locale with a decimal comma: " << why;
  // Without this probe the test could pass under a locale with a decimal point and prove nothing.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5") << "the locale in force does not use a decimal comma";
  EXPECT_EQ(FormatFractionE(-123.456f), "-0.1235E+03");
  EXPECT_EQ(FormatFractionE(0.00123f), " 0.1230E-02");
}

}  // namespace
