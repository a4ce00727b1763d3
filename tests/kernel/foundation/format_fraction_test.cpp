#include "kernel/foundation/format_fraction.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

namespace {

struct Example {
  float value;
  const char* text;
};

TEST(FormatFractionE, ExamplesAndEdges) {
  const float inf = std::numeric_limits<float>::infinity();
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
    std::memset(buf, '#', sizeof buf);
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
    ASSERT_EQ(line.size(), 20u) << line;
    const uint32_t bits = static_cast<uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16));
    const float value = std::bit_cast<float>(bits);
    const std::string expected = line.substr(9);
    const std::string got = FormatFractionE(value);
    if (got != expected && ++wrong <= 10) ADD_FAILURE() << line.substr(0, 8) << ": got '" << got << "' want '" << expected << "'";
    ++count;
  }
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(wrong, 0);
}

TEST(FormatFractionE, IgnoresTheUserLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
  const char* set = nullptr;
  for (const char* n : names)
    if ((set = std::setlocale(LC_ALL, n)) != nullptr) break;
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  const std::string text = FormatFractionE(-123.456f);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text, "-0.1235E+03");
}

}  // namespace
