/*
 * Checks LongInt arithmetic, ordering, conversion and error behaviour. One test streams a fixture
 * whose lines hold an operator, two decimal operands and the expected result, and repeats each
 * operation on copies of the parsed operands. The other uses literals to pin down int operands,
 * negative input, zero divisors and malformed text. Both also require that a compound operation
 * that throws leaves its left operand unchanged.
 */
#include "molgraph/long_int.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "molgraph/karven_err.h"

namespace karven4 {
namespace {

// Every case of the fixture, with Python's integers as the oracle
// (tools/fixtures/gen_molgraph_numbers.py).
TEST(LongInt, AgreesWithPythonIntegers) {
  std::ifstream in(KARVEN_TEST_DATA "/long_int_cases.txt");
  ASSERT_TRUE(in) << "missing fixture";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string op, a, b, result;
    ASSERT_TRUE(fields >> op >> a >> b >> result) << line;
    const LongInt x = LongInt::FromDecimal(a);
    const LongInt y = LongInt::FromDecimal(b);
    ++cases;
    if (op == "add") {
      LongInt s = x;
      s += y;
      EXPECT_EQ(s.ToString(), result) << line;
    } else if (op == "sub") {
      LongInt d = x;
      d -= y;
      EXPECT_EQ(d.ToString(), result) << line;
    } else if (op == "subneg") {
      LongInt d = x;
      // The value of the fourth field goes unused here, but the line must still have one or the
      // read above fails.
      EXPECT_THROW(d -= y, KarvenErr) << line;
      EXPECT_EQ(d, x) << line;
    } else if (op == "mul") {
      LongInt p = x;
      p *= y;
      EXPECT_EQ(p.ToString(), result) << line;
    } else if (op == "div") {
      LongInt q = x;
      q /= y;
      EXPECT_EQ(q.ToString(), result) << line;
    } else if (op == "cmp") {
      const int expected = std::stoi(result);
      EXPECT_EQ(x > y, expected > 0) << line;
      EXPECT_EQ(x < y, expected < 0) << line;
      EXPECT_EQ(x == y, expected == 0) << line;
      EXPECT_EQ(x >= y, expected >= 0) << line;
      EXPECT_EQ(x <= y, expected <= 0) << line;
    } else if (op == "toint") {
      EXPECT_EQ(x.ToInt(), std::stoi(result)) << line;
    } else {
      ADD_FAILURE() << "unknown op " << line;
    }
  }
  // An empty or truncated fixture would pass the loop without a single comparison, so the count
  // itself is checked.
  EXPECT_GT(cases, 3000);
}

TEST(LongInt, SmallCasesAndIntOperands) {
  LongInt a(99);
  a += 1;
  EXPECT_EQ(a.ToString(), "100");
  // 100 has three digits and degree 2, the exponent of its leading power of ten.
  EXPECT_EQ(a.Degree(), 2);
  a /= 7;
  // Division drops the remainder: 100 = 7 * 14 + 2.
  EXPECT_EQ(a.ToString(), "14");
  LongInt five(5);
  EXPECT_THROW(five -= 7, KarvenErr);
  EXPECT_EQ(five.ToString(), "5");
  EXPECT_THROW(five /= 0, KarvenErr);
  EXPECT_EQ(five.ToString(), "5");
  EXPECT_THROW(LongInt(-1), KarvenErr);
  EXPECT_THROW(LongInt::FromDecimal("12a"), KarvenErr);
  EXPECT_EQ(LongInt::FromDecimal("000").ToString(), "0");
  EXPECT_TRUE(LongInt(0).IsZero());
  EXPECT_TRUE(LongInt(12) > 11);
  EXPECT_TRUE(LongInt(12) == 12);
  EXPECT_TRUE(LongInt(2147483647) >= 2147483647);
  LongInt big = LongInt::FromDecimal("1000000000000");
  big -= LongInt(1);
  // The borrow has to travel through all twelve zeros, and the leading digit must vanish from the
  // output.
  EXPECT_EQ(big.ToString(), "999999999999");
  big *= 0;
  EXPECT_EQ(big.ToString(), "0");
  std::ostringstream out;
  out << LongInt(4711);
  EXPECT_EQ(out.str(), "4711");
  try {
    LongInt(1) -= 2;
  } catch (const karven4_exception::KarvenErr& e) {
    EXPECT_EQ(e.message, "error in LongInt::minus !\n");
  }
}

}  // namespace
}  // namespace karven4
