/*
 * Fixes the exact behaviour of the small value types for formulas, intervals and partitions. The
 * tests compare display texts literally, send values through the stream operators and back, and
 * feed in malformed text. A failed read has to leave its target as it was, so targets are filled
 * beforehand with a value that no input contains. The partition tests build on one rule, that
 * parts do not increase, and show what happens when a part would break it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "molgraph/bond_partition.h"
#include "molgraph/brutto_formula.h"
#include "molgraph/integer_partition.h"
#include "molgraph/interval.h"
#include "molgraph/karven_err.h"

namespace karven4 {
namespace {

// Appends the entries as listed, without sorting, so that a test can start from any element order.
BruttoFormula Formula(std::initializer_list<std::pair<const char*, int>> entries) {
  BruttoFormula f;
  for (const auto& [symbol, count] : entries) f.Append(symbol, count);
  return f;
}

TEST(BruttoFormula, AddRemoveAndCounts) {
  BruttoFormula f;
  f.Add("C");
  EXPECT_EQ(f.Size(), 1);
  EXPECT_EQ(f.Count(0), 1);
  // Taking away the last atom of an element removes its entry, so no element stays with count 0.
  f.Remove("C");
  EXPECT_EQ(f.Size(), 0);
  for (const char* s : {"H", "C", "H", "O", "C", "H"}) f.Add(s);
  EXPECT_EQ(f.Element(0), "H");
  EXPECT_EQ(f.Count(0), 3);
  f.Remove("H");
  // Removing an absent element changes nothing: H3C2O loses one hydrogen above and keeps 2 + 2 + 1
  // = 5 atoms.
  f.Remove("N");
  EXPECT_EQ(f.HydrogenCount(), 2);
  EXPECT_EQ(f.HeavyAtomCount(), 3);
  EXPECT_EQ(f.AtomCount(), 5);
  f.Remove("O");
  EXPECT_EQ(f.IndexOf("O"), -1);
  EXPECT_EQ(f.Size(), 2);
}

TEST(BruttoFormula, HillOrderAndDisplay) {
  const struct {
    BruttoFormula formula;
    // Carbon comes first, then hydrogen, then the rest by letter. Hydrogen also leads when there
    // is no carbon, as in HBrCl2, and a count of 1 is not written.
    const char* text;
  } cases[] = {{Formula({{"H", 6}, {"C", 2}}), "C2H6"},
               {Formula({{"O", 1}, {"H", 6}, {"C", 6}}), "C6H6O"},
               {Formula({{"Cl", 2}, {"Br", 1}, {"H", 1}}), "HBrCl2"},
               {Formula({{"S", 1}, {"N", 2}, {"Cl", 1}, {"C", 1}}), "CClN2S"},
               {Formula({}), ""}};
  for (const auto& c : cases) EXPECT_EQ(c.formula.ToString(), c.text);
  BruttoFormula f = Formula({{"O", 1}, {"H", 4}, {"C", 1}});
  // The display order and the stored order are separate matters; this moves the stored entry, and
  // SortHill brings it back behind carbon.
  f.MoveHydrogenLast();
  EXPECT_EQ(f.Element(2), "H");
  EXPECT_EQ(f.Count(2), 4);
  f.SortHill();
  EXPECT_EQ(f.Element(0), "C");
  EXPECT_EQ(f.Element(1), "H");
  EXPECT_EQ(f.Element(2), "O");
}

TEST(BruttoFormula, EqualityIgnoresOrder) {
  EXPECT_EQ(Formula({{"C", 6}, {"H", 6}}), Formula({{"H", 6}, {"C", 6}}));
  EXPECT_NE(Formula({{"C", 6}, {"H", 6}}), Formula({{"C", 6}, {"H", 5}}));
  EXPECT_NE(Formula({{"C", 6}, {"H", 6}}), Formula({{"C", 6}}));
}

TEST(BruttoFormula, TextRoundTrip) {
  const BruttoFormula cases[] = {Formula({{"C", 6}, {"H", 6}, {"O", 1}}), Formula({{"H", 6}, {"C", 2}}),
                                 Formula({{"Cl", 1}}), Formula({})};
  for (const BruttoFormula& f : cases) {
    std::ostringstream out;
    out << f;
    // The old content has to vanish on reading; with an empty target, a read that merely appends
    // would go unnoticed.
    BruttoFormula read = Formula({{"Xe", 9}});
    std::istringstream in(out.str());
    in >> read;
    EXPECT_FALSE(in.fail()) << out.str();
    EXPECT_EQ(read, f) << out.str();
    EXPECT_EQ(read.Size(), f.Size());
  }
  std::ostringstream out;
  out << Formula({{"C", 6}, {"H", 6}, {"O", 1}});
  EXPECT_EQ(out.str(), "BF  3\nC 6    H 6    O 1    \nBF_END\n");
  std::ostringstream empty;
  empty << BruttoFormula();
  EXPECT_EQ(empty.str(), "BF  0\n\nBF_END\n");
}

TEST(BruttoFormula, TextsThatFail) {
  // Covers a wrong or lower-case tag, counts that are negative or not numbers, input that ends
  // early and an end tag with an extra letter. Each sets the fail state without an exception.
  const char* bad[] = {"BX 1 C 1 BF_END", "BF -1 BF_END", "BF x", "BF 2 C 1 H", "BF 1 C 1 BF_ENDE",
                       "BF 1 C x BF_END", "BF 1 C -2 BF_END", "bf 1 C 1 BF_END", ""};
  for (const char* text : bad) {
    BruttoFormula f = Formula({{"N", 2}});
    std::istringstream in(text);
    in >> f;
    EXPECT_TRUE(in.fail()) << text;
    EXPECT_EQ(f, Formula({{"N", 2}})) << text;
  }
  BruttoFormula f = Formula({{"N", 2}});
  // Well-formed text with a repeated element is a different case: it throws instead of setting the
  // fail state, and the target still keeps its value.
  std::istringstream dup("BF 2\nC 1    C 2    \nBF_END\n");
  try {
    dup >> f;
    ADD_FAILURE() << "no throw";
  } catch (const karven4_exception::KarvenErr& e) {
    EXPECT_EQ(e.message, "No doublettes in BruttoFormula allowed !\n");
  }
  EXPECT_EQ(f, Formula({{"N", 2}}));
}

TEST(Interval, Words) {
  const int inf = Interval::kInfinity;
  const int open = Interval::kSignedOpenMin;
  const struct {
    int min, max;
    bool signedValues;
    // The flag changes how equal bounds read: 0 to 0 is "no" for counts but "exactly 0" for signed
    // values. A lower bound of 0 counts as open only when unsigned; signed intervals need
    // kSignedOpenMin for that.
    const char* text;
  } cases[] = {{0, 0, false, "no"},          {inf, inf, false, "infinite"}, {3, 3, false, "exactly 3"},
               {0, 4, false, "at most 4"},   {2, inf, false, "at least 2"}, {0, inf, false, "any"},
               {1, 4, false, "1-4"},         {-2, -2, true, "exactly -2"},  {open, 5, true, "at most 5"},
               {-3, inf, true, "at least -3"}, {open, inf, true, "any"},    {-3, 4, true, "-3-4"},
               {0, 0, true, "exactly 0"}};
  for (const auto& c : cases) EXPECT_EQ(Interval(c.min, c.max).ToString(c.signedValues), c.text);
  // Holding a single value is not the criterion: 0 to 1 and 1 to infinity are singular, while 2 to
  // 2 is not.
  EXPECT_TRUE(Interval(1, 1).IsSingular());
  EXPECT_TRUE(Interval(0, 1).IsSingular());
  EXPECT_TRUE(Interval(1, inf).IsSingular());
  EXPECT_FALSE(Interval(2, 2).IsSingular());
}

TEST(Interval, IntersectKeepsBoundsWhenEmpty) {
  Interval a(0, 3);
  // The two do not overlap, so the call leaves the bounds alone. The next one gives max(0, 2) = 2
  // and min(3, 10) = 3.
  a.Intersect(Interval(5, Interval::kInfinity));
  EXPECT_EQ(a, Interval(0, 3));
  a.Intersect(Interval(2, 10));
  EXPECT_EQ(a, Interval(2, 3));
  // Reversed bounds can be constructed and are reported as invalid, not swapped.
  EXPECT_FALSE(Interval(3, 2).IsValid());
}

TEST(Interval, TextRoundTripAndFailures) {
  const Interval cases[] = {Interval(2, Interval::kInfinity), Interval(0, 0), Interval(1, 4),
                            Interval(Interval::kSignedOpenMin, -5), Interval(-7, 2147483646)};
  for (const Interval& i : cases) {
    std::ostringstream out;
    out << i;
    Interval read(9, 9);
    std::istringstream in(out.str());
    in >> read;
    EXPECT_FALSE(in.fail()) << out.str();
    EXPECT_EQ(read, i) << out.str();
  }
  std::ostringstream out;
  out << Interval(2, Interval::kInfinity);
  EXPECT_EQ(out.str(), "[2;INFTY]");
  // Among the rejected forms are reversed bounds, blanks around the semicolon, a shortened INFTY
  // and a number too large for int.
  const char* bad[] = {"[5;3]", "[1; 3]", "[1 ;3]", "(1;3]", "[1;3", "[1;3x]", "[1;]", "[x;3]", "[1;INF]",
                       "[1;99999999999]", "[1;3-]"};
  for (const char* text : bad) {
    Interval i(9, 9);
    std::istringstream in(text);
    in >> i;
    EXPECT_TRUE(in.fail()) << text;
    EXPECT_EQ(i, Interval(9, 9)) << text;
  }
  Interval spaced;
  // Blanks are accepted before the bracket and directly after it, unlike those around the
  // semicolon above.
  std::istringstream in("  [ 2;7]");
  in >> spaced;
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(spaced, Interval(2, 7));
}

TEST(BondPartition, OrderAndTexts) {
  BondPartition p;
  EXPECT_TRUE(p.Append(2));
  EXPECT_TRUE(p.Append(1));
  // A part may not exceed the one before it, so 2 after 1 is refused and the partition stays at
  // 2,1.
  EXPECT_FALSE(p.Append(2));
  EXPECT_TRUE(p.Append(1));
  EXPECT_EQ(p.Size(), 3);
  EXPECT_EQ(p.ToText(), "2 single, 1 double bond");
  std::ostringstream out;
  out << p;
  EXPECT_EQ(out.str(), "2,1,1");
  // Replacing a part must keep the order 2,?,1: 3 is above its left neighbour and 0 below its
  // right one, while 2 fits and gives 2,2,1.
  EXPECT_FALSE(p.SetPart(1, 3));
  EXPECT_FALSE(p.SetPart(1, 0));
  EXPECT_TRUE(p.SetPart(1, 2));
  EXPECT_EQ(p.Count(2), 2);
  EXPECT_EQ(p.Back(), 1);
  const struct {
    std::vector<int> parts;
    // The text lists the smallest multiplicity first, and the last count decides between bond and
    // bonds. Parts above 3 have no word and give an empty text.
    const char* text;
  } cases[] = {{{3}, "1 triple bond"},
               {{1, 1, 1, 1}, "4 single bonds"},
               {{3, 3, 2, 2, 1}, "1 single, 2 double, 2 triple bonds"},
               {{2, 2}, "2 double bonds"},
               {{3, 1}, "1 single, 1 triple bond"},
               {{}, ""},
               {{5, 4}, ""}};
  for (const auto& c : cases) {
    BondPartition q;
    for (int m : c.parts) q.Append(m);
    EXPECT_EQ(q.ToText(), c.text);
  }
}

TEST(IntegerPartition, PartsAndCopy) {
  IntegerPartition none(0);
  EXPECT_TRUE(none.IsValid());
  // Without parts the two queries return extreme values and no real part, so a caller has to know
  // that there are parts.
  EXPECT_EQ(none.SmallestPart(), INT_MAX);
  EXPECT_EQ(none.LargestPart(), INT_MIN + 1);
  BondPartition out;
  out.Append(3);
  // The 3 put in before must be gone afterwards: copying replaces the parts of the target.
  EXPECT_TRUE(none.CopyPartsTo(out));
  EXPECT_EQ(out.Size(), 0);

  IntegerPartition p(7);
  for (int part : {3, 2, 1}) p.Append(part);
  // Valid means that the parts add up to the number: 3 + 2 + 1 = 6 falls short of 7, another 1
  // reaches it, the 0 does no harm, and one more 1 goes beyond.
  EXPECT_FALSE(p.IsValid());
  p.Append(1);
  EXPECT_TRUE(p.IsValid());
  p.Append(0);
  EXPECT_TRUE(p.IsValid());
  p.Append(1);
  EXPECT_FALSE(p.IsValid());
  IntegerPartition q(7);
  for (int part : {3, 2, 1, 1}) q.Append(part);
  EXPECT_TRUE(q.IsValid());
  EXPECT_EQ(q.SmallestPart(), 1);
  EXPECT_EQ(q.LargestPart(), 3);
  EXPECT_EQ(q.DistinctParts(), 3);
  EXPECT_EQ(q.Multiplicity(1), 2);
  EXPECT_TRUE(q.CopyPartsTo(out));
  EXPECT_EQ(out.ToText(), "2 single, 1 double, 1 triple bond");
  IntegerPartition unordered(4);
  unordered.Append(1);
  unordered.Append(3);
  // The parts 1,3 add up to 4 but rise, which a BondPartition does not take. The copy reports
  // failure and the target keeps its four earlier parts.
  EXPECT_FALSE(unordered.CopyPartsTo(out));
  EXPECT_EQ(out.Size(), 4);
}

}  // namespace
}  // namespace karven4
