// Reading the force-field tables: the header, the rows, CRLF, the C locale,
// and which row a lookup takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "moldriver3d/force_tables.h"
#include "placement_fixtures.h"
#include "support/temp_dir_test.h"

namespace {

using moldriver3d::ForceTables;
using moldriver3d::ReadForceTables;

// Works on a temporary folder of small tables. WriteAll puts down four good ones, and a later
// Write of the same name replaces the whole file.
class TableFolder : public testing_support::TempDirTest {
 protected:
  // Binary mode keeps "\r\n" and "\n" as given on every platform. The stream is a temporary, so
  // the file is closed before the next statement reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir() / name, std::ios::binary) << text; }
  // Rows that fit the same lookup carry different numbers, so the number returned tells which row
  // was taken.
  void WriteAll() {
    Write("bd.tab", "# bonds\nkarven-forcefield bd 1\nC FV 1 1.53 4.5\n* FV 1 1.50 4.5\nFV C 1 1.99 4.5\n");
    Write("nb.tab", "karven-forcefield nb 1\r\nFV 1.2 0.02\r\n* 1.7 0.07\r\n");
    Write("an.tab", "karven-forcefield an 1\n* sp3 109.47 0.6\n* * 100 0.5\nX sp2 121 0.6\n");
    Write("to.tab", "karven-forcefield to 1\nsp2 sp3 1 0 0 0.1\n* * 1 0 0 0.2\nsp2 sp2 2 0 12 0\n");
  }
  int Read(ForceTables& t, std::string& error) { return ReadForceTables(dir().string(), t, error); }
};

TEST_F(TableFolder, TheBestRowWinsTheFirstOfEqualOnes) {
  WriteAll();
  ForceTables t;
  std::string error;
  ASSERT_EQ(Read(t, error), 0) << error;
  ASSERT_NE(t.Bond("C", "FV", 1), nullptr);
  EXPECT_DOUBLE_EQ(t.Bond("C", "FV", 1)->length, 1.53);  // before the reversed row of the same pair
  EXPECT_DOUBLE_EQ(t.Bond("FV", "C", 1)->length, 1.53);
  EXPECT_DOUBLE_EQ(t.Bond("N", "FV", 1)->length, 1.50);
  // The wildcard stands for the atom name only: no row has order 2, and no row names X, so both
  // lookups give null.
  EXPECT_EQ(t.Bond("C", "FV", 2), nullptr);
  EXPECT_EQ(t.Bond("C", "X", 1), nullptr);
  EXPECT_DOUBLE_EQ(t.NonBond("FV")->radius, 1.2);  // CRLF read
  EXPECT_DOUBLE_EQ(t.NonBond("Cl")->radius, 1.7);
  EXPECT_DOUBLE_EQ(t.Angle("C", "sp3")->angle, 109.47);
  EXPECT_DOUBLE_EQ(t.Angle("X", "sp2")->angle, 121.0);
  // The sp3 row and the X row do not fit, which leaves the row with two wildcards.
  EXPECT_DOUBLE_EQ(t.Angle("C", "sp2")->angle, 100.0);
  // The row is written sp2 sp3, so it is found from either end, and it wins over the wildcard row.
  EXPECT_DOUBLE_EQ(t.Torsion("sp3", "sp2", 1)->v3, 0.1);
  EXPECT_DOUBLE_EQ(t.Torsion("sp3", "sp3", 1)->v3, 0.2);
  EXPECT_DOUBLE_EQ(t.Torsion("sp2", "sp2", 2)->v2, 12.0);
  // The wildcard row has order 1 and does not stand in for order 3.
  EXPECT_EQ(t.Torsion("sp2", "sp2", 3), nullptr);
}

struct BadTable {
  const char* name;
  const char* text;
  int code;
};

// In each case one table is faulty and the other three are good. The faults are, in turn, an empty
// file, the header of another kind, another version number, a missing field, a bond order of 4, a
// negative length, a decimal comma, an angle above 180 and a word in place of a number.
TEST_F(TableFolder, AFaultyTableGivesItsCodeAndSaysWhy) {
  const BadTable cases[] = {
      {"bd.tab", "", moldriver3d::kNoBondTable},
      {"bd.tab", "karven-forcefield nb 1\n", moldriver3d::kNoBondTable},
      {"bd.tab", "karven-forcefield bd 2\n", moldriver3d::kNoBondTable},
      {"bd.tab", "karven-forcefield bd 1\nC FV 1 1.53\n", moldriver3d::kNoBondTable},
      {"bd.tab", "karven-forcefield bd 1\nC FV 4 1.53 4.5\n", moldriver3d::kNoBondTable},
      {"bd.tab", "karven-forcefield bd 1\nC FV 1 -1.53 4.5\n", moldriver3d::kNoBondTable},
      {"nb.tab", "karven-forcefield nb 1\nFV 1,2 0.02\n", moldriver3d::kNoNonBondTable},
      {"an.tab", "karven-forcefield an 1\n* sp3 190 0.6\n", moldriver3d::kNoAngleTable},
      {"to.tab", "karven-forcefield to 1\nsp3 sp3 1 0 0 x\n", moldriver3d::kNoTorsionTable},
  };
  for (const BadTable& c : cases) {
    // Puts back the table that the case before spoiled, so that its code cannot hide this one's.
    WriteAll();
    Write(c.name, c.text);
    ForceTables t;
    std::string error;
    EXPECT_EQ(Read(t, error), c.code) << c.text;
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
  }
}

// Read passes the folder with no separator at its end, so the three forms are covered between the
// tests.
TEST_F(TableFolder, AFolderWithABackslashAtItsEndIsRead) {
  WriteAll();
  ForceTables t;
  std::string error;
  EXPECT_EQ(ReadForceTables(dir().string() + "\\", t, error), 0) << error;
  EXPECT_EQ(ReadForceTables(dir().string() + "/", t, error), 0) << error;
}

TEST(InstalledTables, AreReadAndHaveAWildcardRowForEveryUntypedKind) {
  ForceTables t;
  std::string error;
  ASSERT_EQ(ReadForceTables(moldriver3d_test::InstalledTables(), t, error), 0) << error;
  for (const char* kind : {"FV", "X", "R"}) {
    EXPECT_NE(t.Bond("Zr", kind, 1), nullptr) << kind;
    EXPECT_NE(t.NonBond(kind), nullptr) << kind;
  }
  for (const char* hyb : {"sp", "sp2", "sp3", "*"}) EXPECT_NE(t.Angle("FV", hyb), nullptr) << hyb;
}

}  // namespace
