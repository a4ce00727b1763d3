/*
 * Tests the atom type record: its text form, its order, its two kinds of comparison, copying, and
 * reading it back with ReadAT. Type builds a value from plain numbers and Text gives its exact
 * output, and most tests are tables run through these two. Writer and reader are tied together by
 * round trips, on single records and on many in one stream. ReadAT reports a failure by returning
 * false and writing a warning file, so the reading tests run in a fixture that gives access to
 * that file.
 */
#include "kernel/molecule/atomtyp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir_test.h"
#include "support/german_locale.h"

namespace {

using testing_support::TempDirTest;

// Takes int so the tables can use plain literals. The fields are 8 bits wide and signed, so
// arguments must lie in -128..127 or the cast changes them.
ATOMTYP Type(const char* name, int charge, int radical, int valence) {
  ATOMTYP t;
  t.name = name;
  t.charge = static_cast<int8_t>(charge);
  t.radical = static_cast<int8_t>(radical);
  t.valence = static_cast<int8_t>(valence);
  return t;
}

std::string Text(const ATOMTYP& t) {
  std::ostringstream out;
  out << t;
  return out.str();
}

// ---------------------------------------------------------------- text form

TEST(AtomTypeText, EveryChargeByteExact) {
  struct Case {
    int charge;
    const char* expected;
  };
  // The spacing is part of the expected text: charges of +1 and -1 have no digit and no blank
  // after the tab, the others have both tab and blank. ReadAT accepts any white space between
  // fields, so a changed blank would be noticed here and not by the round trips.
  const Case cases[] = {
      {-3, "N  3-\t NO\t 3 "}, {-2, "N  2-\t NO\t 3 "}, {-1, "N  -\tNO\t 3 "}, {0, "N  no\t NO\t 3 "},
      {1, "N  +\tNO\t 3 "},    {2, "N  2+\t NO\t 3 "}, {3, "N  3+\t NO\t 3 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(Type("N", c.charge, 0, 3)), c.expected) << "charge " << c.charge;
}

TEST(AtomTypeText, RadicalDefaultAndWideFields) {
  EXPECT_EQ(Text(Type("C", 0, 0, 4)), "C  no\t NO\t 4 ");
  EXPECT_EQ(Text(Type("C", 0, 1, 3)), "C  no\t YES  3 ");
  EXPECT_EQ(Text(Type("Cl", -1, 0, 127)), "Cl  -\tNO\t 127 ");
  // A default type has an empty name, no charge, no radical and valence 1.
  EXPECT_EQ(Text(ATOMTYP()), "  no\t NO\t 1 ");
  // The member form writes the same text as the stream operator.
  std::ostringstream out;
  Type("O", 0, 0, 2).operator<<(out);
  EXPECT_EQ(out.str(), "O  no\t NO\t 2 ");
}

TEST(AtomTypeText, SameBytesUnderGermanLocale) {
  testing_support::GermanLocale german;
  REQUIRE_GERMAN_LOCALE(german);
  // Proves that the comma locale is really in force; otherwise the comparisons below would pass
  // without testing anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(Text(Type("Si", 2, 1, 120)), "Si  2+\t YES  120 ");
  std::istringstream in("Si  2+\t YES  120 ");
  ATOMTYP back;
  ASSERT_TRUE(ReadAT(back, in));
  EXPECT_TRUE(back == Type("Si", 2, 1, 120));
}

using AtomTypeTextDeath = TempDirTest;

TEST_F(AtomTypeTextDeath, ChargeOutsideTheTextFormStops) {
  // The text form covers charges -3 to 3, so these are the first values outside it on either side.
  for (int charge : {4, -4}) {
    EXPECT_EXIT(Text(Type("C", charge, 0, 4)), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(ErrFile(), "ATOMTYP::operator<<(ostream &out) mit falscher Ladung !\n");
    // The next pass compares the whole file, so the message of this pass must not still be there.
    std::remove("karven.err");
  }
}

// ---------------------------------------------------------------- order and equality

TEST(AtomTypeOrder, SortsByNameThenChargeRadicalValence) {
  // Listed in the order the sort must produce.
  const std::vector<ATOMTYP> sorted = {
      Type("A", 0, 0, 2),  Type("C", -1, 0, 3), Type("C", 0, 0, 4), Type("C", 0, 1, 2),
      Type("C", 0, 1, 3),  Type("C", 1, 0, 3),  Type("Cl", 0, 0, 1), Type("N", -3, 0, 2),
      Type("N", 0, 0, 3),  Type("O", 0, 0, 2),  Type("c", 0, 0, 4),
  };
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_TRUE(sorted[i] < sorted[i + 1]) << i;
    EXPECT_FALSE(sorted[i + 1] < sorted[i]) << i;
  }
  // std::sort needs a strict order, in which no element is less than itself.
  EXPECT_FALSE(sorted[2] < sorted[2]);

  std::vector<ATOMTYP> shuffled = sorted;
  // A fixed seed, so a failure can be repeated. No two entries are equal, so there is just one
  // correct sorted result.
  std::mt19937 rng(11);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  std::sort(shuffled.begin(), shuffled.end(), [](const ATOMTYP& a, const ATOMTYP& b) { return a < b; });
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_TRUE(shuffled[i] == sorted[i]) << i;
}

TEST(AtomTypeOrder, SignedCompareOfFields) {
  // Compared as unsigned bytes, -3 would be 253 and would sort after 3.
  EXPECT_TRUE(Type("C", -3, 0, 4) < Type("C", 3, 0, 4));
  EXPECT_TRUE(Type("C", 0, 0, 4) < Type("C", 0, 0, 100));
  EXPECT_TRUE(Type("C", 0, 0, -1) < Type("C", 0, 0, 1));
}

TEST(AtomTypeEquality, WildcardOnlyInMatches) {
  // The name "A" matches on either side of the call, while == treats it as an ordinary name.
  const ATOMTYP any2 = Type("A", 0, 0, 2), n3 = Type("N", 0, 0, 3);
  EXPECT_TRUE(any2.Matches(n3));
  EXPECT_TRUE(n3.Matches(any2));
  EXPECT_FALSE(any2 == n3);
  EXPECT_TRUE(any2 != n3);

  struct Case {
    ATOMTYP a, b;
    bool matches;
  };
  // The failing rows each differ from N 0 0 3 in a single field. The last row differs in all of
  // them and still matches, because "A" makes charge, radical and valence irrelevant too.
  const Case cases[] = {
      {Type("N", 0, 0, 3), Type("N", 0, 0, 3), true},  {Type("N", 0, 0, 3), Type("N", 0, 0, 4), false},
      {Type("N", 0, 0, 3), Type("N", 1, 0, 3), false}, {Type("N", 0, 0, 3), Type("N", 0, 1, 3), false},
      {Type("N", 0, 0, 3), Type("O", 0, 0, 3), false}, {Type("A", 1, 1, 9), Type("O", -2, 0, 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Matches(c.b), c.matches) << Text(c.a) << "|" << Text(c.b);
    // Derives the answer for == from the same table: the wildcard row is the one that matches
    // although the names differ.
    EXPECT_EQ(c.a == c.b, c.matches && c.a.name == c.b.name) << Text(c.a) << "|" << Text(c.b);
  }
}

TEST(AtomTypeCopy, AssignAndSelfAssignKeepEveryField) {
  const ATOMTYP source = Type("Br", -1, 1, 7);
  ATOMTYP a, b;
  a = source;
  b.Assign(source);
  EXPECT_TRUE(a == source);
  EXPECT_TRUE(b == source);
  // Source and target are now the same object. An assignment that released the target's text
  // before copying would lose the name here.
  ATOMTYP& alias = a;
  a = alias;
  EXPECT_TRUE(a == source);
  EXPECT_STREQ(a.name.Text(), "Br");
}

TEST(AtomTypeH, HydrogenCountTakesPartInEquality) {
  ATOMTYP_H a, b;
  // The cast assigns just the ATOMTYP part and leaves h_count alone.
  static_cast<ATOMTYP&>(a) = Type("C", 0, 0, 4);
  static_cast<ATOMTYP&>(b) = Type("C", 0, 0, 4);
  a.h_count = 2;
  b.h_count = 3;
  EXPECT_FALSE(a == b);
  // The same two objects are equal here, because the static type selects the comparison and the
  // base type knows no hydrogen count.
  EXPECT_TRUE(static_cast<const ATOMTYP&>(a) == static_cast<const ATOMTYP&>(b));
  b = a;
  EXPECT_TRUE(a == b);
  EXPECT_EQ(b.h_count, 2);
  EXPECT_EQ(ATOMTYP_H().h_count, 0);
  EXPECT_EQ(ATOMTYP_H().valence, 1);
}

// ---------------------------------------------------------------- ReadAT

TEST(AtomName, ExactlyTwoCharactersGetUpperThenLowerCase) {
  // Only the length decides: "CLX" and "c" stay as they are, and a digit in a two-character name
  // has no case to change.
  const struct {
    const char* read;
    const char* stored;
  } cases[] = {
      {"CL", "Cl"}, {"cl", "Cl"}, {"cL", "Cl"}, {"Cl", "Cl"}, {"SI", "Si"}, {"H2", "H2"}, {"2h", "2h"},
      {"C", "C"},   {"c", "c"},   {"", ""},     {"CLX", "CLX"}, {"xyz", "xyz"},
  };
  for (const auto& c : cases) {
    STRING_TG name;
    name = c.read;
    NormaliseAtomName(name);
    EXPECT_STREQ(name.Text(), c.stored) << '"' << c.read << '"';
  }
}

class ReadATTest : public TempDirTest {
 protected:
  // Reads `text` into a fresh type; the warning file tells what failed.
  bool Read(const std::string& text, ATOMTYP& t) {
    std::istringstream in(text);
    return ReadAT(t, in);
  }
};

TEST_F(ReadATTest, ShortAndLongForms) {
  struct Case {
    const char* text;
    const char* name;
    int charge, radical, valence;
  };
  // The token after the name selects the form, and case matters: "no" is a charge of zero in the
  // short form, while "NO" or "YES" opens the long one. The long form is name, flag, charge, flag,
  // radical, number, valence. Both flags and the number must be readable, but they do not show in
  // the stored fields: "C NO no YES NO 17 4" gives charge 0, radical 0, valence 4.
  const Case cases[] = {
      {"cl no NO 1", "Cl", 0, 0, 1},
      {"CL no NO 1", "Cl", 0, 0, 1},
      {"N 3+ YES 4", "N", 3, 1, 4},
      {"C YES 2- NO YES 0 4", "C", -2, 1, 4},
      {"C NO no YES NO 17 4", "C", 0, 0, 4},
      {"O  -\tNO\t 1 ", "O", -1, 0, 1},
      {"  S\n2+\n\nNO   6", "S", 2, 0, 6},
      {"A no NO 010", "A", 0, 0, 10},   // a whole decimal token: never octal
      {"A no NO 09", "A", 0, 0, 9},     // never 0 followed by 9
      {"A no NO +7", "A", 0, 0, 7},
      {"Xyz 3- NO 127", "Xyz", -3, 0, 127},  // longer names stay as written
      {"c 2- NO 2", "c", -2, 0, 2},
  };
  for (const Case& c : cases) {
    ATOMTYP t;
    ASSERT_TRUE(Read(c.text, t)) << c.text << " warned: " << WrnFile();
    EXPECT_STREQ(t.name.Text(), c.name) << c.text;
    EXPECT_EQ(t.charge, c.charge) << c.text;
    EXPECT_EQ(t.radical, c.radical) << c.text;
    EXPECT_EQ(t.valence, c.valence) << c.text;
  }
  EXPECT_EQ(WrnFile(), "");
}

TEST_F(ReadATTest, LeavesTheRestOfTheStream) {
  // Reading must stop right after the valence, or the name of the second type would be lost.
  std::istringstream in("C no NO 4 N 3+ YES 4");
  ATOMTYP a, b;
  ASSERT_TRUE(ReadAT(a, in));
  ASSERT_TRUE(ReadAT(b, in));
  EXPECT_TRUE(a == Type("C", 0, 0, 4));
  EXPECT_TRUE(b == Type("N", 3, 1, 4));
}

TEST_F(ReadATTest, EachFailureWritesItsOwnWarning) {
  struct Case {
    const char* text;
    const char* warning;
  };
  // The wording tells which form failed: "radikal" and "valenz" come from the short one, "radical"
  // and "valency" from the long one. Even the two blanks in "atomtype  !" count, as they separate
  // the second flag from the other atomtype failures. Valence must be 1 to 127; the number before
  // it may be 0 but not negative, and 3000000000 is too large.
  const Case cases[] = {
      {"", "ReadAT: couldn't read name !\n"},
      {"   \n\t", "ReadAT: couldn't read name !\n"},
      {"C 5", "ReadAT: couldn't read atomtype !\n"},
      {"C", "ReadAT: couldn't read atomtype !\n"},
      {"C yes no NO 4", "ReadAT: couldn't read atomtype !\n"},
      {"C no", "ReadAT: couldn't read radikal !\n"},
      {"C no yes 4", "ReadAT: couldn't read radikal !\n"},
      {"C no NO", "ReadAT: couldn't read valenz !\n"},
      {"C no NO 0", "ReadAT: couldn't read valenz !\n"},
      {"C no NO -4", "ReadAT: couldn't read valenz !\n"},
      {"C no NO 128", "ReadAT: couldn't read valenz !\n"},        // beyond the 8-bit field
      {"C no NO 99999999999999999999", "ReadAT: couldn't read valenz !\n"},
      {"C no NO 0x1A", "ReadAT: couldn't read valenz !\n"},
      {"C no NO 4abc", "ReadAT: couldn't read valenz !\n"},
      {"C no NO four", "ReadAT: couldn't read valenz !\n"},
      {"C YES 4+ NO NO 0 4", "ReadAT: couldn't read charge !\n"},
      {"C YES", "ReadAT: couldn't read charge !\n"},
      {"C YES no maybe NO 0 4", "ReadAT: couldn't read atomtype  !\n"},
      {"C YES no NO no 0 4", "ReadAT: couldn't read radical !\n"},
      {"C YES no NO NO -1 4", "ReadAT: couldn't read atomtype !\n"},
      {"C YES no NO NO 3000000000 4", "ReadAT: couldn't read atomtype !\n"},
      {"C YES no NO NO x 4", "ReadAT: couldn't read atomtype !\n"},
      {"C YES no NO NO 0 0", "ReadAT: couldn't read valency !\n"},
      {"C YES no NO NO 0 200", "ReadAT: couldn't read valency !\n"},
      {"C YES no NO NO 0", "ReadAT: couldn't read valency !\n"},
  };
  for (const Case& c : cases) {
    // The whole file is compared, so the warning of the previous case has to go first.
    std::remove("karven.wrn");
    ATOMTYP t;
    EXPECT_FALSE(Read(c.text, t)) << c.text;
    EXPECT_EQ(WrnFile(), c.warning) << "input: " << c.text;
  }
}

TEST_F(ReadATTest, FieldsReadBeforeAFailureStayStored) {
  // Filled beforehand to show what a failed read changes: name, charge and radical are
  // overwritten, while the valence, where reading failed, keeps its 9. A caller cannot count on
  // the old value after false.
  ATOMTYP t = Type("Q", 0, 0, 9);
  EXPECT_FALSE(Read("n 2- YES x", t));
  EXPECT_STREQ(t.name.Text(), "n");  // only two-character names are normalised
  EXPECT_EQ(t.charge, -2);
  EXPECT_EQ(t.radical, 1);
  EXPECT_EQ(t.valence, 9);
}

TEST_F(ReadATTest, KeepsTheHydrogenCount) {
  // ReadAT sees only the ATOMTYP part of this object, so the count must come through untouched.
  ATOMTYP_H t;
  t.h_count = 5;
  ASSERT_TRUE(Read("C no NO 4", t));
  EXPECT_EQ(t.h_count, 5);
}

TEST_F(ReadATTest, ReadsBackTheTextFormOfRandomTypes) {
  // Names in the form ReadAT stores them (two characters upper then lower).
  const char* names[] = {"A", "C", "N", "O", "Cl", "Br", "Si", "Xe", "Cx1", "Q", "Abc", "R2D2"};
  std::mt19937 rng(4711);
  // The ranges are the limits of what can be written and read back: charge -3..3 and valence
  // 1..127. The first one covers the twelve names.
  std::uniform_int_distribution<int> name(0, 11), charge(-3, 3), radical(0, 1), valence(1, 127);
  std::ostringstream all;
  std::vector<ATOMTYP> written;
  for (int k = 0; k < 50; ++k) {
    written.push_back(Type(names[name(rng)], charge(rng), radical(rng), valence(rng)));
    ATOMTYP back;
    ASSERT_TRUE(Read(Text(written.back()), back)) << Text(written.back());
    EXPECT_TRUE(back == written.back()) << Text(written.back()) << " read as " << Text(back);
    // Joining works because each text ends in a blank; without it a valence 3 followed by "N"
    // would read as the token "3N".
    all << written.back();
  }
  // The same types one after the other in one stream.
  std::istringstream in(all.str());
  for (const ATOMTYP& t : written) {
    ATOMTYP back;
    ASSERT_TRUE(ReadAT(back, in));
    EXPECT_TRUE(back == t);
  }
  EXPECT_EQ(WrnFile(), "");
}

}  // namespace
