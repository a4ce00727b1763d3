// Sub-formula records: hydrogen split, refusals with their exact warnings,
// normal form and equality.
#include "kernel/restrictions/subf_inp.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir_test.h"

namespace {

// Names and Types turn literal lists into SUBF_INP records; each raises the flag of its own list
// and sizes entries and counts alike. The tests pass such records to TesteInput, which returns the
// verdict, moves hydrogen into h_anz and leaves its refusals in the warning file read back by
// WrnFile, and also to operator== and assignment. TesteInput and operator== rewrite the lists they
// work on, so positions checked afterwards are those of the rewritten lists, not of the literals.
struct TypeSpec {
  const char* name;
  int valence;
  int charge;
};

// Positions are 1-based, hence i + 1. namen and na_anz are parallel: entry k of one belongs to
// entry k of the other, so both x1_used values must stay equal.
SUBF_INP Names(const std::vector<std::pair<const char*, int>>& entries) {
  SUBF_INP f;
  f.name_flag = true;
  f.namen.ReAlloc(KPOS, static_cast<int>(entries.size()));
  f.na_anz.ReAlloc(KPOS, static_cast<int>(entries.size()));
  f.namen.x1_used = f.na_anz.x1_used = static_cast<int>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    f.namen(KPOS, static_cast<int>(i) + 1) = entries[i].first;
    f.na_anz(KPOS, static_cast<int>(i) + 1) = static_cast<int16_t>(entries[i].second);
  }
  return f;
}

SUBF_INP Types(const std::vector<std::pair<TypeSpec, int>>& entries) {
  SUBF_INP f;
  f.typ_flag = true;
  f.typen.ReAlloc(KPOS, static_cast<int>(entries.size()));
  f.typ_anz.ReAlloc(KPOS, static_cast<int>(entries.size()));
  f.typen.x1_used = f.typ_anz.x1_used = static_cast<int>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ATOMTYP& t = f.typen(KPOS, static_cast<int>(i) + 1);
    t.name = entries[i].first.name;
    t.valence = static_cast<int8_t>(entries[i].first.valence);
    t.charge = static_cast<int8_t>(entries[i].first.charge);
    f.typ_anz(KPOS, static_cast<int>(i) + 1) = static_cast<int16_t>(entries[i].second);
  }
  return f;
}

class SubfInpTest : public testing_support::TempDirTest {};

TEST_F(SubfInpTest, InputCheckSplitsHydrogenAndRefusesBadLists) {
  struct Case {
    const char* label;
    SUBF_INP record;
    bool ok;
    int h_anz;
    const char* warning;
  };
  std::vector<Case> cases;
  cases.push_back({"C2 H5 O1", Names({{"C", 2}, {"H", 5}, {"O", 1}}), true, 5, ""});
  // Hydrogen is split off before the refusal, so h_anz is 3 although nothing else remains in the
  // list.
  cases.push_back({"only H", Names({{"H", 3}}), false, 3, "Each\tbranch must contain at least one heteroatom !\n"});
  cases.push_back({"C O C", Names({{"C", 1}, {"O", 1}, {"C", 2}}), false, 0, "Invalid branch\tused !\n"});
  // The charge does not tell two types apart: same name and valence 4 is a duplicate even with
  // charges 0 and 1. The next row differs in valence and passes.
  cases.push_back({"C4 and C4+", Types({{{"C", 4, 0}, 1}, {{"C", 4, 1}, 1}}), false, 0,
                   "SUBF_INP::TesteInput(): der 1-te und der 2-te Atomtyp stimmen in\tName und Valenz\tueberein !\n"});
  cases.push_back({"C4 and C3", Types({{{"C", 4, 0}, 1}, {{"C", 3, 0}, 1}}), true, 0, ""});
  // h_anz is expected to be 2, the count of the first entry, not the sum 3 of both hydrogen types.
  cases.push_back({"H types only", Types({{{"H", 1, 0}, 2}, {{"H", 2, 0}, 1}}), false, 2,
                   "SUBF_INP::TesteInput(): Es wurde kein Heteroatom eingegeben !\n"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without the removal, the exact comparison below could meet a warning left by an earlier
    // case. Removing a file that does not exist is no error.
    std::filesystem::remove("karven.wrn");
    EXPECT_EQ(c.record.TesteInput(), c.ok);
    EXPECT_EQ(c.record.h_anz, c.h_anz);
    EXPECT_EQ(WrnFile(), c.warning);
  }
}

TEST_F(SubfInpTest, HydrogenIsReplacedByTheLastEntry) {
  SUBF_INP f = Names({{"C", 2}, {"H", 5}, {"O", 1}});
  ASSERT_TRUE(f.TesteInput());
  // The list C, H, O shrinks to C, O: the last entry takes slot 2 together with its count 1, so
  // nothing else is shifted.
  ASSERT_EQ(f.namen.x1_used, 2);
  EXPECT_EQ(f.namen(KPOS, 1), "C");
  EXPECT_EQ(f.namen(KPOS, 2), "O");
  EXPECT_EQ(f.na_anz(KPOS, 2), 1);
  EXPECT_EQ(f.na_anz.x1_used, 2);
}

TEST_F(SubfInpTest, EqualityIgnoresOrderAndHydrogenAndSortsBoth) {
  SUBF_INP a = Names({{"O", 1}, {"N", 3}, {"C", 2}});
  SUBF_INP b = Names({{"C", 2}, {"O", 1}, {"N", 3}});
  a.h_anz = 4;
  EXPECT_TRUE(a == b);
  const char* sorted[3] = {"C", "N", "O"};
  const int counts[3] = {2, 3, 1};
  // The comparison has sorted both operands in place by name, and each count moved with its name:
  // N keeps 3 although it stood second in a and third in b.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(a.namen(KPOS, i), sorted[i - 1]);
    EXPECT_EQ(b.namen(KPOS, i), sorted[i - 1]);
    EXPECT_EQ(a.na_anz(KPOS, i), counts[i - 1]);
  }
  // Same names as a, but O counts 2 instead of 1, which is enough to make the records differ.
  SUBF_INP c = Names({{"C", 2}, {"O", 2}, {"N", 3}});
  EXPECT_FALSE(a == c);
  SUBF_INP t = Types({{{"C", 4, 0}, 2}});
  SUBF_INP n = Names({{"C", 2}});
  EXPECT_FALSE(t == n);
  SUBF_INP t2 = Types({{{"O", 2, 0}, 1}, {{"C", 4, 0}, 2}});
  SUBF_INP t3 = Types({{{"C", 4, 0}, 2}, {{"O", 2, 0}, 1}});
  EXPECT_TRUE(t2 == t3);
}

TEST_F(SubfInpTest, AssignmentCopiesTheActiveListOnly) {
  SUBF_INP source = Names({{"C", 2}});
  source.h_anz = 3;
  SUBF_INP target = Types({{{"N", 3, 0}, 1}});
  target = source;
  EXPECT_TRUE(target.name_flag);
  EXPECT_FALSE(target.typ_flag);
  EXPECT_EQ(target.h_anz, 3);
  EXPECT_EQ(target.namen(KPOS, 1), "C");
  EXPECT_EQ(target.typen.x1_used, 1);  // the list the source does not use stays
  const SUBF_INP& self = target;
  // Source and destination are one object here; an assignment that cleared its list before copying
  // would lose the C.
  target = self;
  EXPECT_EQ(target.namen(KPOS, 1), "C");
}

}  // namespace
