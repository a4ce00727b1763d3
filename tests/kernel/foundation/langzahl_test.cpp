/*
 * Exercises a decimal number of any length that is zero or positive, keeps one digit per slot with
 * the lowest first, and carries an ok flag. The tests enter numbers as ints or as STRING_TG text,
 * apply arithmetic and compare the text written by operator<<; two fixtures supply products and
 * binomial coefficients computed elsewhere. A refused text or an overflowing ToInt only clears ok,
 * whereas an inexact division, a division by zero or a failed write ends the process with code 2
 * and a message in karven.err.
 */
#include "kernel/foundation/langzahl.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/foundation/fixture_lines.h"
#include "kernel/foundation/string_tg.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::TempDirTest;

constexpr const char* kDivisionText = "Division\tgeht nicht auf bei LANGZAHL\n";

// The number as operator<< writes it, without the line end.
std::string Text(const LANGZAHL& L) {
  std::ostringstream out;
  out << L;
  std::string s = out.str();
  // These checks do not stop the helper, so the line end is removed behind a test of its own;
  // pop_back on an empty string is undefined.
  EXPECT_FALSE(s.empty());
  EXPECT_EQ(s.back(), '\n');
  if (!s.empty()) s.pop_back();
  return s;
}

// A number from a decimal text that the parser accepts.
void Set(LANGZAHL& L, const std::string& decimal) {
  STRING_TG s(decimal.c_str());
  L = s;
  // A failed ASSERT leaves only this helper; the calling test carries on with the number as it is.
  ASSERT_TRUE(L.ok) << decimal;
}

// Every digit slot of the number: 0..dimension, the unused ones included.
std::vector<int> AllDigits(const LANGZAHL& L) {
  std::vector<int> d;
  // x1_dim is itself a valid slot index, so the loop includes it: 1000 has dimension 3 and four
  // slots.
  for (int i = 0; i <= L.digits.x1_dim; ++i) d.push_back(L.Digit(i));
  return d;
}

class LangzahlTest : public TempDirTest {};

TEST_F(LangzahlTest, NewNumberIsZero) {
  LANGZAHL L;
  EXPECT_TRUE(L.ok);
  EXPECT_TRUE(L == 0);
  EXPECT_FALSE(L == 1);
  EXPECT_TRUE(L < 1);
  EXPECT_FALSE(L < 0);
  // Zero has no leading digit, hence -1; for 1000 the top index is 3.
  EXPECT_EQ(L.TopIndex(), -1);
  EXPECT_EQ(L.ToInt(), 0);
  std::ostringstream out;
  out << L;
  EXPECT_EQ(out.str(), "0\n");
}

TEST_F(LangzahlTest, AssignIntTable) {
  struct Case {
    int a;
    const char* text;
    int top;
  };
  // Negative ints become 0. INT_MIN is among them because its magnitude does not fit an int, so it
  // could not simply be negated.
  const Case cases[] = {{0, "0", -1},          {-5, "0", -1},         {INT_MIN, "0", -1},
                        {7, "7", 0},           {10, "10", 1},         {1000, "1000", 3},
                        {999999999, "999999999", 8}, {1000000000, "1000000000", 9},
                        {INT_MAX, "2147483647", 9}};
  for (const Case& c : cases) {
    LANGZAHL L;
    L = c.a;
    EXPECT_EQ(Text(L), c.text) << c.a;
    EXPECT_EQ(L.TopIndex(), c.top) << c.a;
    EXPECT_TRUE(L == (c.a < 0 ? 0 : c.a)) << c.a;
    EXPECT_EQ(L.ToInt(), c.a < 0 ? 0 : c.a);
  }
  LANGZAHL L;
  L = 1000;
  EXPECT_EQ(AllDigits(L), (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(LangzahlTest, CompareWithInt) {
  LANGZAHL L;
  L = 12345;
  EXPECT_TRUE(L == 12345);
  EXPECT_FALSE(L == 12346);
  EXPECT_FALSE(L == 1234);
  EXPECT_FALSE(L == 0);
  EXPECT_TRUE(L < 12346);
  // 100000 has more digits than 12345 although its digits are smaller, and 999 below is the
  // reverse: the digit count has to outweigh the digits.
  EXPECT_TRUE(L < 100000);
  EXPECT_FALSE(L < 12345);
  EXPECT_FALSE(L < 12344);
  EXPECT_FALSE(L < 999);
  EXPECT_FALSE(L < -3);
  LANGZAHL big;
  // Eleven digits do not fit an int, so these two comparisons must not go through a conversion to
  // int.
  Set(big, "99999999999");
  EXPECT_FALSE(big < INT_MAX);
  EXPECT_FALSE(big == INT_MAX);
}

TEST_F(LangzahlTest, CompareNumbers) {
  LANGZAHL a, b;
  // The two numbers exceed 64 bits and differ only in the lowest digit, so a comparison has to
  // look at all 21 digits.
  Set(a, "100000000000000000000");
  Set(b, "100000000000000000001");
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(b > a);
  EXPECT_FALSE(b < a);
  LANGZAHL c(a);
  EXPECT_FALSE(a < c);
  EXPECT_FALSE(a > c);
  LANGZAHL nines, small;
  Set(nines, std::string(25, '9'));
  Set(small, "123");
  EXPECT_TRUE(small < nines);
  EXPECT_TRUE(nines > small);
  LANGZAHL zero;
  EXPECT_TRUE(zero < small);
  EXPECT_FALSE(zero > small);
}

TEST_F(LangzahlTest, ParseTable) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // Accepted are digits alone with a first digit other than 0. That refuses "0" as well, although
  // zero is a value the number can hold.
  const Case cases[] = {{"123", true},  {std::string(25, '9'), true}, {"1", true}, {"1000", true},
                        {"0", false},   {"007", false},               {"12a", false},
                        {"-5", false},  {"", false},                  {" 12", false},
                        {"12 ", false}, {"+3", false}};
  for (const Case& c : cases) {
    STRING_TG s(c.text.c_str());
    LANGZAHL L;
    // The number already holds a value, so an accepted text also has to replace old digits. After
    // a refusal only ok is checked.
    L = 42;
    L = s;
    EXPECT_EQ(L.ok, c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
      EXPECT_EQ(Text(L), c.text);
    }
  }
}

TEST_F(LangzahlTest, ParserAcceptsAgainAfterRefusal) {
  LANGZAHL L;
  STRING_TG bad("x");
  L = bad;
  EXPECT_FALSE(L.ok);
  STRING_TG good("77");
  // Parsing sets ok both ways, so an accepted text clears an earlier refusal; assigning another
  // number does not do that.
  L = good;
  EXPECT_TRUE(L.ok);
  EXPECT_TRUE(L == 77);
}

// Mended: the parser once read the string's capacity, so a text held in a
// larger buffer was refused at its terminator.
TEST_F(LangzahlTest, ParserReadsTheTextNotTheCapacity) {
  STRING_TG s("42");
  s.ReAlloc(KPOS, 20);
  // The test means something only if the buffer is larger than the text.
  ASSERT_GT(s.Capacity(), s.Length());
  LANGZAHL L;
  L = s;
  EXPECT_TRUE(L.ok);
  EXPECT_TRUE(L == 42);
}

// Mended: an assignment once left the old high digits above the new top, and
// the division's borrow then found them again (1000, then 12, then / 3).
TEST_F(LangzahlTest, AssignmentsLeaveNoStaleHighDigits) {
  {
    LANGZAHL L;
    L = 1000;
    L = 12;
    // The four slots from 1000 remain, and the two above the new top digit have to be zero.
    EXPECT_EQ(AllDigits(L), (std::vector<int>{2, 1, 0, 0}));
    L /= 3;
    EXPECT_EQ(Text(L), "4");
  }
  {
    LANGZAHL L, small;
    L = 1000;
    small = 12;
    // The same sequence through assignment from another number.
    L = small;
    L /= 3;
    EXPECT_EQ(Text(L), "4");
  }
  {
    LANGZAHL L, three;
    Set(L, "5000000");
    // The same sequence through the parser, this time divided by a number instead of an int.
    Set(L, "12");
    three = 3;
    L /= three;
    EXPECT_EQ(Text(L), "4");
  }
  {
    LANGZAHL L;
    L = 1000;
    L = 0;
    EXPECT_EQ(AllDigits(L), (std::vector<int>{0, 0, 0, 0}));
  }
}

// Mended: ToInt once overflowed silently.
TEST_F(LangzahlTest, ToIntClearsOkOnOverflow) {
  struct Case {
    const char* text;
    int value;
    bool ok;
  };
  const Case cases[] = {{"12345", 12345, true},
                        {"2147483647", INT_MAX, true},
                        {"2147483648", INT_MAX, false},
                        {"9999999999", INT_MAX, false},
                        {"9999999999999999999999999", INT_MAX, false}};
  for (const Case& c : cases) {
    LANGZAHL L;
    Set(L, c.text);
    // ToInt has to run before ok is read, since the call itself clears the flag. 2147483647 is the
    // last value that fits; one more gives INT_MAX with ok false.
    EXPECT_EQ(L.ToInt(), c.value) << c.text;
    EXPECT_EQ(L.ok, c.ok) << c.text;
  }
}

TEST_F(LangzahlTest, MultiplyEdgeCases) {
  LANGZAHL L;
  L = 99;
  L *= 99;
  EXPECT_EQ(Text(L), "9801");
  LANGZAHL M, N;
  M = 99;
  N = 99;
  M *= N;  // the top carry grows both vectors
  EXPECT_EQ(Text(M), "9801");
  // The digit vector and the scratch vector must keep the same dimension when a product grows
  // them, here from two digits to four.
  EXPECT_EQ(M.digits.x1_dim, M.scratch.x1_dim);
  LANGZAHL zero;
  M *= zero;
  EXPECT_TRUE(M == 0);
  L *= 0;
  EXPECT_TRUE(L == 0);
  LANGZAHL one;
  one = 1;
  // Two factors of 2^31 - 1 give a product of 19 digits, far beyond 32 bits.
  one *= INT_MAX;
  one *= INT_MAX;
  EXPECT_EQ(Text(one), "4611686014132420609");
  LANGZAHL self;
  Set(self, "123456789012345678901234567890");
  // Both operands are the same object, so digits of the product must not overwrite digits that are
  // still to be read.
  self *= self;
  EXPECT_EQ(Text(self), "15241578753238836750495351562536198787501905199875019052100");
}

TEST_F(LangzahlTest, DivideEdgeCases) {
  LANGZAHL L;
  L = 120;
  L /= 6;
  EXPECT_EQ(Text(L), "20");
  LANGZAHL one;
  one = 1;
  L /= one;
  EXPECT_EQ(Text(L), "20");
  L /= 1;
  EXPECT_EQ(Text(L), "20");
  LANGZAHL zero, d;
  d = 7;
  zero /= d;
  EXPECT_TRUE(zero == 0);
  zero /= 7;
  EXPECT_TRUE(zero == 0);
  LANGZAHL big;
  Set(big, "123456789012345678901234567890");
  // The reference names big itself, so dividend and divisor share their digits throughout the
  // division.
  const LANGZAHL& divisor = big;
  big /= divisor;  // the divisor must not shrink with the dividend
  EXPECT_TRUE(big == 1);
  LANGZAHL p, q;
  // 10^21 / 10^9 is 10^12: after the leading 1 each quotient digit is 0 and still has to be
  // written.
  Set(p, "1000000000000000000000");
  Set(q, "1000000000");
  p /= q;
  EXPECT_EQ(Text(p), "1000000000000");
}

// Products and quotients of long numbers against Python's integers.
TEST_F(LangzahlTest, ProductsAndQuotientsMatchFixture) {
  const auto lines = fixture_lines::DataLines("bigmul.txt");
  // A shortened fixture would otherwise pass with few or no comparisons.
  ASSERT_GE(lines.size(), 200u);
  for (const auto& line : lines) {
    const auto w = fixture_lines::Words(line);
    ASSERT_EQ(w.size(), 3u);
    LANGZAHL a, b, product;
    Set(a, w[0]);
    Set(b, w[1]);
    product = a;
    product *= b;
    ASSERT_EQ(Text(product), w[2]) << line;
    // Dividing the product by either factor leaves no remainder, so both quotients must give the
    // other factor exactly and never reach the fatal stop.
    LANGZAHL back(product);
    back /= b;
    ASSERT_EQ(Text(back), w[0]) << line;
    back = product;
    back /= a;
    ASSERT_EQ(Text(back), w[1]) << line;
    // The factors cannot be zero, because Set refuses "0"; the product therefore exceeds a unless
    // b is 1.
    EXPECT_TRUE(product > a || b == 1) << line;
  }
}

TEST_F(LangzahlTest, BinomialExamples) {
  struct Case {
    int k, n;
    const char* value;
  };
  // The arguments are k, then n: {2, 5} is C(5, 2) = 10. A k below 0 or above n gives 0, and C(0,
  // 0) is 1.
  const Case cases[] = {{2, 5, "10"}, {5, 5, "1"}, {6, 5, "0"},  {1, 7, "7"},
                        {0, 7, "1"},  {3, 40, "9880"}, {0, 0, "1"}, {-1, 4, "0"}};
  for (const Case& c : cases) {
    LANGZAHL L;
    // The old value has to be replaced, not multiplied into the result.
    L = 12345;
    L.Binomial(c.k, c.n);
    EXPECT_EQ(Text(L), c.value) << c.k << " " << c.n;
  }
}

// C(n, k) for every 0 <= k <= n <= 150 against math.comb, one number reused
// throughout so that the storage only grows and shrinks in value.
TEST_F(LangzahlTest, BinomialMatchesMathCombUpTo150) {
  const auto lines = fixture_lines::DataLines("binomial_0_150.txt");
  // For each n there are n + 1 values of k, so 0 to 150 gives 151 * 152 / 2 = 11476 lines.
  ASSERT_EQ(lines.size(), 151u * 152u / 2u);
  LANGZAHL L;
  for (const auto& line : lines) {
    const auto w = fixture_lines::Words(line);
    ASSERT_EQ(w.size(), 3u);
    const int k = std::stoi(w[0]);
    const int n = std::stoi(w[1]);
    L.Binomial(k, n);
    ASSERT_EQ(Text(L), w[2]) << "C(" << n << ", " << k << ")";
    ASSERT_TRUE(L.ok);
  }
}

// A division that leaves a remainder (by an int or by a number), a dividend
// below its divisor, a division by zero and a stream that cannot be written
// are fatal stops with their message in karven.err.
TEST_F(LangzahlTest, BrokenOperationsStopWithTheirMessage) {
  struct Case {
    const char* what;
    // Each operation is wrapped in a function so that it runs only inside EXPECT_EXIT, which
    // catches the end of the process.
    std::function<void()> call;
    const char* err;
  };
  const Case cases[] = {
      {"7 / 2",
       [] {
         LANGZAHL L;
         L = 7;
         L /= 2;
       },
       kDivisionText},
      {"7 / number 2",
       [] {
         LANGZAHL L;
         LANGZAHL d;
         L = 7;
         d = 2;
         L /= d;
       },
       kDivisionText},
      {"3 / number 40",
       [] {
         LANGZAHL L;
         LANGZAHL d;
         L = 3;
         d = 40;
         L /= d;
       },
       kDivisionText},
      {"3 / number 0",
       [] {
         LANGZAHL L;
         LANGZAHL zero;
         L = 3;
         L /= zero;
       },
       kDivisionText},
      {"write to a failed stream",
       [] {
         LANGZAHL L;
         L = 5;
         std::ostringstream out;
         // The stream is already broken before the number is written, so operator<< finds the
         // failure at once.
         out.setstate(std::ios::badbit);
         out << L;
       },
       "Schreibfehler bei operator<<(ostream& out,LANGZAHL &L)\n"},
  };
  for (const Case& c : cases) {
    // The message file of the case before must go, or its text could be taken for this one's.
    std::filesystem::remove("karven.err");
    // The call runs in a child process; the message reaches the parent only through the file in
    // the shared working folder.
    EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(2), "") << c.what;
    EXPECT_EQ(ErrFile(), c.err) << c.what;
  }
}

TEST_F(LangzahlTest, AssignmentCopiesValueNotOk) {
  LANGZAHL refused;
  STRING_TG bad("0");
  refused = bad;
  ASSERT_FALSE(refused.ok);
  LANGZAHL src;
  Set(src, "31415926535897932384626");
  // Only the digits come over: ok stays false from the refused text, although the source is ok.
  // Whoever reuses a refused number has to allow for that.
  refused = src;
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(Text(refused), "31415926535897932384626");
  LANGZAHL fresh;
  fresh = src;
  EXPECT_TRUE(fresh.ok);
  const LANGZAHL& self = fresh;
  // Assignment from itself must not clear the digits before they are copied.
  fresh = self;
  EXPECT_EQ(Text(fresh), "31415926535897932384626");
}

}  // namespace
