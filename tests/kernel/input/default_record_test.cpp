/*
 * Checks that DefaultRecord turns a plain formula text into an input record with fixed atom counts
 * and one type per element, and that it refuses other text with a reason. Accepted records are
 * flattened by AtomsOf into name, count and valence and compared in the order of the text. Refused
 * ones must leave the list of atom names empty.
 */
#include "kernel/input/default_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/input/inputfile40.h"

namespace {

struct Atom {
  std::string name;
  int count;
  int valence;
};

// Also checks while reading that each count range is a single value (C6 gives 6..6) and that each
// name has exactly one type, since only type 1 is read.
std::vector<Atom> AtomsOf(const INPUTFILE40& record) {
  std::vector<Atom> atoms;
  for (int i = 1; i <= record.atomnamen.x1_used; ++i) {
    EXPECT_EQ(record.atom_min_anz(KPOS, i), record.atom_max_anz(KPOS, i));
    EXPECT_EQ(record.atomtypen.X2Used(KPOS, i), 1);
    atoms.push_back({std::string(record.atomnamen(KPOS, i).c_str()), record.atom_min_anz(KPOS, i),
                     record.atomtypen(KPOS, i, 1).valence});
  }
  return atoms;
}

TEST(DefaultRecord, FormulasGiveTheirElementsWithNeutralValences) {
  const struct {
    const char* formula;
    std::vector<Atom> atoms;
  } cases[] = {
      {"C6H6", {{"C", 6, 4}, {"H", 6, 1}}},
      {"CH4O", {{"C", 1, 4}, {"H", 4, 1}, {"O", 1, 2}}},
      {"C2H2Cl2", {{"C", 2, 4}, {"H", 2, 1}, {"Cl", 2, 1}}},
      {"C3H9NSiPSBrFI", {{"C", 3, 4}, {"H", 9, 1}, {"N", 1, 3}, {"Si", 1, 4}, {"P", 1, 3},
                         {"S", 1, 2}, {"Br", 1, 1}, {"F", 1, 1}, {"I", 1, 1}}},
  };
  for (const auto& c : cases) {
    INPUTFILE40 record;
    std::string error;
    ASSERT_TRUE(DefaultRecord(c.formula, record, error)) << c.formula << ": " << error;
    const std::vector<Atom> got = AtomsOf(record);
    // Fatal, because the loop below indexes both lists with the size of the first.
    ASSERT_EQ(got.size(), c.atoms.size()) << c.formula;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.atoms[i].name) << c.formula;
      EXPECT_EQ(got[i].count, c.atoms[i].count) << c.formula << ' ' << got[i].name;
      EXPECT_EQ(got[i].valence, c.atoms[i].valence) << c.formula << ' ' << got[i].name;
    }
  }
}

TEST(DefaultRecord, TextThatIsNoUsableFormulaIsRefusedWithItsReason) {
  const struct {
    const char* formula;
    const char* reason;
  } cases[] = {
      {"", "empty formula"},
      {"c6h6", "no molecular formula"},
      {"C6 H6", "no molecular formula"},
      {"C0H4", "atom count out of range"},
      {"C10001", "atom count out of range"},
      {"CHC", "element C given twice"},
      {"NaCl", "no standard valence for element Na"},
      {"CX4", "no standard valence for element X"},
  };
  for (const auto& c : cases) {
    INPUTFILE40 record;
    std::string error;
    EXPECT_FALSE(DefaultRecord(c.formula, record, error)) << c.formula;
    // Searches for a part of the message, so the wording around the reason may vary.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.formula << ": " << error;
    // Relies on the record being freshly constructed for each case.
    EXPECT_EQ(record.atomnamen.x1_used, 0) << c.formula;
  }
}

}  // namespace
