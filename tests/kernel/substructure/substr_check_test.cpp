// The consistency check of a substructure's pattern, with its exact warnings.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/substructure/substr_inp.h"
#include "support/temp_dir_test.h"

namespace {

// The ADJLIST body: the given cells for the first pairs, then `zeros` cells {0}.
std::string Cells(const std::vector<std::string>& first, int zeros) {
  // A cell is written as its number of values followed by the values, so "2 1 2" allows the bond 1
  // or 2. Cells({"1 1", "2 1 2"}, 1) gives "1 1 2 1 2 1 0 ".
  std::string out;
  for (const std::string& c : first) out += c + " ";
  // The cells run through the pairs row by row and have to cover every pair once: six atoms have
  // 15 pairs, so five given cells (1-2 to 1-6) need 10 zeros.
  for (int k = 0; k < zeros; ++k) out += "1 0 ";
  return out;
}

class SubstrCheckTest : public testing_support::TempDirTest {};

// A base part of version 400; `atoms` is the ATOMLIST body, `adj` the ADJLIST body.
std::string Base(int n, const std::string& atoms, const std::string& adj, const std::string& types = "0",
                 const std::string& edges = "0") {
  return "t ATOMANZ " + std::to_string(n) + " ATOMLIST " + atoms + " ADJLIST " + adj + " TYPE_RESTR " + types +
         " EDGE_RESTR " + edges;
}

TEST_F(SubstrCheckTest, TableOfFaultsAndPasses) {
  const std::string C = "1 C no NO 4 ";
  const std::string P1 = "SUBSTR_INP_BASE(t).TesteInput(): ";
  const std::string P2 = "SUBSTR(t): ";
  const std::string on_OandN = "2 O no NO 2 N no NO 3 ";
  struct Case {
    const char* label;
    std::string text;
    std::string warning;  // empty: passes
  };
  // A type set lists its atoms, its types, then minimum and maximum. In "1 3 1 2 3 1 O no NO 2 3
  // 3" atoms 1 to 3 need three O, but atom 3 can only be C, so 3 is too big; where atom 1 can only
  // be O, a maximum of 0 is too small. An edge set ends with minimum and maximum for bonds 1, 2
  // and 3. The valency case adds the smallest values: 1+1+1+1+1 = 5 exceeds 4, while 1+1+1+1+0 = 4
  // fits.
  const std::vector<Case> cases = {
      {"A alone passes", Base(2, "1 A no NO 4 " + C, "1 1"), ""},
      {"A with another alternative", Base(2, "2 A no NO 4 C no NO 4 " + C, "1 1"),
       P1 + "atoms(1,1).name == 'A' and atoms.X2Used(1) > 1\t!!"},
      {"duplicate alternative", Base(2, C + "2 N no NO 3 N no NO 3", "1 1"), P1 + "atoms(2,1)==atoms(2,2) !\n"},
      {"same name other charge passes", Base(2, C + "2 N no NO 3 N + NO 3", "1 1"), ""},
      {"cell 1 1", Base(2, C + C, "2 1 1"), P2 + "error in adjacency-matrix !\n"},
      {"cell 0 1: invalid bond type", Base(2, C + C, "2 0 1"), P2 + "invalid bondtype\tused !\n"},
      {"cell 1 2 3 passes", Base(2, "1 C no NO 6 1 C no NO 6", "3 1 2 3"), ""},
      {"C of valency 4 with five single cells",
       Base(6, C + C + C + C + C + C, Cells({"1 1", "1 1", "1 1", "1 1", "1 1"}, 10)),
       P2 + "invalid atomtype(s) for atom 1 !\n"},
      {"smallest value of each cell counts",
       Base(6, C + C + C + C + C + C, Cells({"1 1", "1 1", "1 1", "2 1 2", "1 0"}, 10)), ""},
      {"type O fits no atom", Base(2, "2 C no NO 4 N no NO 3 " + C, "1 1", "1 2 1 2 1 O no NO 2 0 2"),
       P1 + "typ_types(1,1) ist mit keinem Atom kompatibel !\n"},
      {"typ_min too big", Base(3, on_OandN + on_OandN + C, "1 0 1 0 1 0", "1 3 1 2 3 1 O no NO 2 3 3"),
       P1 + "typ_min(1) ist zu gross !\n"},
      {"typ 0..0 passes", Base(3, on_OandN + on_OandN + C, "1 0 1 0 1 0", "1 3 1 2 3 1 O no NO 2 0 0"), ""},
      {"typ_max too small", Base(3, "1 O no NO 2 " + on_OandN + C, "1 0 1 0 1 0", "1 3 1 2 3 1 O no NO 2 0 0"),
       P1 + "typ_max(1) ist zu klein !\n"},
      {"duplicate atom in type set", Base(2, C + C, "1 1", "1 2 1 1 1 C no NO 4 0 2"),
       P1 + "typ_sets(1) enthaelt doppelte Eintraege !\n"},
      {"duplicate type", Base(2, C + C, "1 1", "1 1 1 2 C no NO 4 C no NO 4 0 1"),
       P1 + "typ_types(1) enthaelt doppelte Eintraege !\n"},
      {"pair listed twice", Base(3, C + C + C, "1 1 1 0 1 0", "0", "1 2 1 2 1 2 0 2 0 0 0 0"),
       P1 + "edge_sets(1,1)==edge_sets(1,2) !\n"},
      {"pairs 1 2 and 2 1 differ", Base(3, C + C + C, "1 1 1 0 1 0", "0", "1 2 1 2 2 1 0 2 0 0 0 0"), ""},
      {"fixed double bond over edge2_max", Base(2, C + C, "1 2", "0", "1 1 1 2 0 0 0 0 0 0"),
       P1 + "Widerspruch mit edgex_max(1) !\n"},
      {"double bond never single", Base(2, C + C, "1 2", "0", "1 1 1 2 1 1 0 1 0 0"),
       P1 + "Widerspruch mit edgex_min(1) !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The comparison below is with the whole warning file, so a message left by the previous case
    // would fail the next one, above all a case that expects no text.
    std::filesystem::remove("karven.wrn");
    SUBSTR_DATA d;
    std::istringstream in(c.text);
    int version = 0;
    // Every text here is well formed, faulty patterns included: reading has to succeed so that the
    // warning can only come from TesteInput. A failed read ends the test, and the remaining cases
    // do not run.
    ASSERT_TRUE(Lese_SUBSTR_INP_BASE(d, in, version)) << WrnFile();
    EXPECT_EQ(d.TesteInput(), c.warning.empty());
    EXPECT_EQ(WrnFile(), c.warning);
  }
}

TEST_F(SubstrCheckTest, AllZeroCellsGiveEmptyNeighbourRows) {
  SUBSTR_DATA d;
  std::istringstream in(Base(3, "1 C no NO 4 1 C no NO 4 1 C no NO 4", "1 0 1 0 1 0"));
  int version = 0;
  ASSERT_TRUE(Lese_SUBSTR_INP_BASE(d, in, version));
  ASSERT_TRUE(d.TesteInput());
  // Atoms without partners still get a row: three rows are in use, each with zero entries. The row
  // count is asserted first because the loop indexes rows 1 to 3.
  ASSERT_EQ(d.neighbours.X1Used(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(d.neighbours.X2Used(KPOS, i), 0);
}

}  // namespace
