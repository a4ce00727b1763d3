/*
 * Pins the element data to fixed values and to a mass fixture, and checks the bond pair values and
 * the exception class as well. Element codes count from zero, so a code is the atomic number minus
 * one, and symbols, records and masses are cross-checked through it. The element tests read one
 * shared elementTable and do not change it, so they can run in any order.
 */
#include "molgraph/element_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "molgraph/karven_err.h"

namespace karven4 {
namespace {

TEST(ElementTable, CodesOfSymbols) {
  const struct {
    const char* symbol;
    // Carbon, number 6, has code 5. The match is exact: wrong case, a trailing blank, an empty
    // symbol and unknown elements give -1.
    int code;
  } cases[] = {{"H", 0}, {"C", 5}, {"N", 6}, {"Cl", 16}, {"Br", 34}, {"I", 52}, {"Rn", 85},
               {"c", -1}, {"", -1}, {"CL", -1}, {"Xx", -1}, {"C ", -1}, {"Uue", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(elementTable.Code(c.symbol), c.code) << c.symbol;
    EXPECT_EQ(elementTable.Code(std::string(c.symbol)), c.code) << c.symbol;
  }
}

TEST(ElementTable, DefaultValences) {
  const struct {
    const char* symbol;
    // The unknown symbol Q gets 1, so a result of 1 does not show that the element exists.
    int valence;
  } cases[] = {{"H", 1}, {"C", 4}, {"N", 3}, {"O", 2}, {"S", 2}, {"P", 3}, {"Si", 4}, {"Fe", 1}, {"B", 1}, {"Q", 1}};
  for (const auto& c : cases) EXPECT_EQ(elementTable.DefaultValence(c.symbol), c.valence) << c.symbol;
}

TEST(ElementTable, RecordsNumberedByCodeAndSymbolsRoundTrip) {
  // Fatal on purpose, since the loop and the checks past the end rest on codes running from 0 to
  // 85.
  ASSERT_EQ(elementTable.Count(), 86);
  for (int code = 0; code < elementTable.Count(); ++code) {
    const ElementRecord& record = elementTable.Record(code);
    EXPECT_EQ(record.number, code + 1);
    EXPECT_EQ(record.symbol, ElementTable::Symbol(code));
    EXPECT_EQ(elementTable.Code(record.symbol), code);
  }
  // The first code past the end and a negative code both give a placeholder text.
  EXPECT_STREQ(ElementTable::Symbol(86), "?");
  EXPECT_STREQ(ElementTable::Symbol(-1), "?");
}

// Masses and symbols against RDKit's periodic table (fixture from
// tools/fixtures/gen_molgraph_numbers.py).
TEST(ElementTable, MassesAndSymbolsMatchRdkit) {
  std::ifstream in(KARVEN_TEST_DATA "/element_masses.txt");
  ASSERT_TRUE(in) << "missing fixture";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int code = 0;
    std::string symbol;
    double mass = 0;
    ASSERT_TRUE(fields >> code >> symbol >> mass) << line;
    EXPECT_EQ(elementTable.Record(code).symbol, symbol);
    EXPECT_NEAR(elementTable.Record(code).mass, mass, 1e-4) << symbol;
    ++rows;
  }
  // Without the row count, a fixture that is cut short or holds only comments would pass.
  EXPECT_EQ(rows, 86);
}

TEST(ElementTable, ValenceStatesInStoredOrder) {
  const ElementRecord& carbon = elementTable.Record(5);
  // The state lists run in parallel, and index k describes one state across them. Carbon's state 1
  // has valence 3, one radical and charge 0. The order is part of the check, so sorting the data
  // would fail.
  EXPECT_EQ(carbon.stateValences, (std::vector<int>{4, 3, 3, 2}));
  EXPECT_EQ(carbon.stateRadicals, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(carbon.stateCharges, (std::vector<int>{0, 0, 1, 1}));
  const ElementRecord& sulfur = elementTable.Record(15);
  EXPECT_EQ(sulfur.stateValences, (std::vector<int>{4, 4, 3, 2, 2, 3, 1, 6, 5, 5}));
  EXPECT_EQ(sulfur.stateLonePairs, (std::vector<int>{1, 0, 1, 2, 1, 1, 2, 0, 0, 0}));
  const ElementRecord& boron = elementTable.Record(4);
  // An element may have no states at all; its four lists are then empty together.
  EXPECT_TRUE(boron.stateValences.empty());
  EXPECT_TRUE(boron.stateLonePairs.empty());
  EXPECT_TRUE(boron.stateRadicals.empty());
  EXPECT_TRUE(boron.stateCharges.empty());
  int total = 0;
  for (int code = 0; code < 86; ++code) {
    const ElementRecord& r = elementTable.Record(code);
    EXPECT_EQ(r.stateLonePairs.size(), r.stateValences.size());
    EXPECT_EQ(r.stateRadicals.size(), r.stateValences.size());
    EXPECT_EQ(r.stateCharges.size(), r.stateValences.size());
    total += r.StateCount();
  }
  // The sum over the 86 elements catches states lost or added in elements that are not spelled out
  // above.
  EXPECT_EQ(total, 45);
  EXPECT_EQ(elementTable.Record(7).colour, (std::array<uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(elementTable.Record(25).colour, (std::array<uint8_t, 3>{192, 192, 192}));
}

TEST(ElementTable, RecordTextOfChlorineAndOfAnElementWithoutStates) {
  std::ostringstream chlorine;
  chlorine << elementTable.Record(16);
  // The two numbers after a tag give the size of what follows: Cl has 2 characters, and 3 states
  // of four numbers make 12. Boron, without states, writes 0 0 and no rows.
  EXPECT_EQ(chlorine.str(),
            "/E_SYM     1    2\n Cl\n/E_NUM     1    1\n  17\n/E_VAL     1    1\n   1\n/E_STAT    3   12\n"
            "   1   3   0   0\n   1   2   1   1\n   2   2   0   1\n");
  std::ostringstream boron;
  boron << elementTable.Record(4);
  EXPECT_EQ(boron.str(), "/E_SYM     1    1\n B\n/E_NUM     1    1\n   5\n/E_VAL     1    1\n   1\n/E_STAT    0    0\n");
  std::istringstream in("anything");
  ElementRecord record;
  in >> record;
  // Reading a record takes nothing from the stream and does not fail; the position stays at 0.
  EXPECT_TRUE(in.good());
  EXPECT_EQ(in.tellg(), 0);
}

TEST(BondPairValueTable, AntisymmetricLookUp) {
  BondPairValueTable table;
  const struct {
    int a, b, m;
    // Swapping the first two arguments flips the sign. Combinations without an entry, such as code
    // 99, give 0 and no error.
    double value;
  } cases[] = {{0, 5, 1, 0.07}, {5, 0, 1, -0.07}, {16, 32, 1, -0.67}, {32, 16, 1, 0.67}, {16, 50, 1, -1.3},
               {5, 7, 2, 0.83}, {7, 5, 2, -0.83}, {5, 7, 3, 0.0},     {99, 5, 1, 0.0},   {16, 52, 1, 0.47}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(table.Value(c.a, c.b, c.m), c.value) << c.a << "," << c.b;
}

TEST(KarvenErr, OneHandlerCatchesBothClassesAndReadsTheMessage) {
  try {
    // Thrown under the short name and caught under the one in karven4_exception. If the two were
    // unrelated classes, the exception would leave the test uncaught.
    throw KarvenErr("error in LongInt::minus !\n");
  } catch (const karven4_exception::KarvenErr& e) {
    EXPECT_EQ(e.message, "error in LongInt::minus !\n");
    EXPECT_EQ(e.Message(), e.message);
    EXPECT_STREQ(e.what(), "error in LongInt::minus !\n");
  }
  karven4_exception::KarvenErr original("x");
  karven4_exception::KarvenErr copy(original);
  EXPECT_EQ(copy.message, "x");
}

}  // namespace
}  // namespace karven4
