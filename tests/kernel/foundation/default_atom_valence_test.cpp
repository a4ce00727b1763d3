#include <gtest/gtest.h>

#include <string>

#include "kernel/foundation/default_atoms_tab.h"

namespace {

// Valences of the neutral elements as chemistry knows them, not as the table
// spells them.
TEST(DefaultAtomValence, EveryElementOfTheTableHasItsNeutralValence) {
  const struct {
    const char* symbol;
    int valence;
  } cases[] = {{"C", 4}, {"H", 1}, {"Br", 1}, {"Cl", 1}, {"F", 1}, {"I", 1},
               {"N", 3}, {"O", 2}, {"P", 3},  {"S", 2},  {"Si", 4}};
  for (const auto& c : cases) EXPECT_EQ(DefaultAtomValence(c.symbol), c.valence) << c.symbol;
}

// Only a whole symbol of the table matches: no prefix, no other case, no
// text of the table's other columns.
TEST(DefaultAtomValence, ElementsTheTableLacksHaveNone) {
  for (const std::string symbol : {"", "X", "B", "c", "CL", "Cll", "S ", "11", "(4", "100.0", "Na"})
    EXPECT_EQ(DefaultAtomValence(symbol), 0) << '"' << symbol << '"';
}

}  // namespace
