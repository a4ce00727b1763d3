/*
 * Checks the restriction on how many atoms of an element show a given pattern of bond orders.
 * Records are appended by a helper, checked against a formula by TesteInput, which also sorts
 * their patterns, and then prepared for counting by Init. In the counting tests a bond goes into
 * the structure bed first and is reported to the HYBRID object afterwards, which refers to the
 * same bed through SetRefs. Expected numbers come from butadiene and propene, and a random run
 * checks that removing a bond undoes adding it.
 */
#include "kernel/restrictions/hybrid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/input/default_record.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/molecule_builder.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::BondSpec;
using testing_support::StructureBed;

// Appends one record across parallel arrays, which must all grow to the same length. Each digit of
// `pattern` is a bond order and hydrogens count as single bonds, so =CH2 is 211; `hydrogens` of -1
// leaves their number open.
void AddRecord(HYBRID& h, const char* name, const std::string& pattern, int hydrogens, int min, int max) {
  const int i = h.hybrid_namen.x1_used + 1;
  h.hybrid_namen.ReAlloc(KPOS, i);
  h.hybrid_namen.x1_used = i;
  h.hybrid_namen(KPOS, i) = name;
  h.hybrid.ReAlloc(KPOS, i);
  h.hybrid.X1Used() = i;
  // An empty pattern still gets a row of width 1, while its used length stays 0 for TesteInput to
  // refuse.
  h.hybrid.ReAlloc(KPOS, i, std::max<int>(1, static_cast<int>(pattern.size())));
  h.hybrid.X2Used(KPOS, i) = static_cast<int>(pattern.size());
  for (std::size_t k = 0; k < pattern.size(); ++k) h.hybrid(KPOS, i, static_cast<int>(k) + 1) = static_cast<int8_t>(pattern[k] - '0');
  h.hybrid_h_anz.ReAlloc(KPOS, i);
  h.hybrid_h_anz.x1_used = i;
  h.hybrid_h_anz(KPOS, i) = static_cast<int8_t>(hydrogens);
  h.hybrid_min.ReAlloc(KPOS, i);
  h.hybrid_max.ReAlloc(KPOS, i);
  h.hybrid_min.x1_used = h.hybrid_max.x1_used = i;
  h.hybrid_min(KPOS, i) = min;
  h.hybrid_max(KPOS, i) = max;
}

class HybridInputTest : public testing_support::TempDirTest {
 protected:
  std::string Check(HYBRID& h, const std::string& formula = "C4H8O") {
    INPUTFILE40 record;
    std::string error;
    EXPECT_TRUE(DefaultRecord(formula, record, error)) << error;
    TransferFormula(record, brutto);
    h.SetRefs(nullptr, &brutto, nullptr);
    return testing_support::WarningsOf([&] { result = h.TesteInput(); });
  }
  BRUTTO_WEICH brutto;
  bool result = false;
};

TEST_F(HybridInputTest, MessagesOfEachCheck) {
  struct Case {
    std::vector<std::tuple<const char*, std::string, int, int, int>> records;
    const char* message;
  };
  // `121` and `211` are equal once sorted, so they clash when their hydrogens agree too. The
  // prescribed 10 + 4 = 14 atoms exceed the 13 of the formula, and `211` has only two single bonds
  // to hold 3 hydrogens.
  const Case cases[] = {
      {{{"C", "211", -1, 1, 2}, {"O", "2", -1, 0, 1}}, ""},
      {{{"H", "1", -1, 0, 1}}, "Hybridizations for hydrogens can not be prescribed !\n"},
      {{{"C", "121", 1, 0, 1}, {"C", "211", 1, 0, 2}}, "One hybridization-record must not\toccur twice !\n"},
      {{{"C", "121", 1, 0, 1}, {"C", "211", 2, 0, 2}}, ""},  // differ in hydrogens
      {{{"C", "1", -1, 0, 1}}, "Invalid sum of hybridization !\n"},
      {{{"C", "11111111111", -1, 0, 1}}, "Invalid sum of hybridization !\n"},
      {{{"C", "", -1, 0, 1}}, "Invalid sum of hybridization !\n"},  // empty: refused, no fatal stop
      // Hydrogens count among the atoms: C4H8O has 13.
      {{{"C", "1111", -1, 10, 10}, {"O", "11", -1, 4, 4}}, "Too\tmany hybridizations prescribed !\n"},
      {{{"C", "211", 3, 0, 1}}, "Hybridization with invalid number\tof hydrogens !\n"},
  };
  for (const Case& c : cases) {
    HYBRID h;
    for (const auto& [name, pattern, hyd, lo, hi] : c.records) AddRecord(h, name, pattern, hyd, lo, hi);
    EXPECT_EQ(Check(h), c.message);
    EXPECT_EQ(result, std::string(c.message).empty()) << c.message;
  }
}

TEST_F(HybridInputTest, PatternsAreSortedAscending) {
  HYBRID h;
  // TesteInput rewrites the pattern in place, here to 1123; the test looks at both ends.
  AddRecord(h, "C", "2311", -1, 0, 1);
  Check(h, "C4H4");
  ASSERT_TRUE(result) << WrnFile();
  EXPECT_EQ(h.hybrid(KPOS, 1, 1), 1);
  EXPECT_EQ(h.hybrid(KPOS, 1, 4), 3);
}

// Buta-1,3-diene C=C-C=C with its hydrogens: records for CH2= and =CH-.
class HybridCountersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.Build("butadiene", {{"C", 2}, {"C", 1}, {"C", 1}, {"C", 2}}, {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}});
    AddRecord(h, "C", "211", -1, 0, 4);
    AddRecord(h, "C", "211", 2, 0, 2);
    AddRecord(h, "C", "211", 1, 0, 2);  // with the one before: a group
    AddRecord(h, "C", "1111", -1, 0, 4);
    INPUTFILE40 record;
    std::string error;
    ASSERT_TRUE(DefaultRecord("C4H6", record, error));
    TransferFormula(record, brutto);
    h.SetRefs(&bed.fill, &brutto, &bed.atoms);
    ASSERT_TRUE(h.TesteInput());
    h.Init(4, true);
  }
  StructureBed bed;
  BRUTTO_WEICH brutto;
  HYBRID h;
};

// Bonds come off in the reverse order of their adding. Each stack item keeps the counters from
// before its bond was added, so every removal must lead back to exactly those numbers.
TEST_F(HybridCountersTest, RandomAddAndRemoveRestoreEveryCounter) {
  const auto snapshot = [&] {
    std::vector<int> s;
    for (int r = 1; r <= 4; ++r) {
      s.push_back(h.Realised(r));
      s.push_back(h.Capacity(r));
    }
    for (int a = 1; a <= 4; ++a)
      for (int k = 1; k <= 3; ++k) s.push_back(h.BondCount(a, k));
    return s;
  };
  // The bonds a pass may try: each pair with each multiplicity.
  std::vector<BondSpec> tries;
  for (int a = 1; a <= 4; ++a)
    for (int b = a + 1; b <= 4; ++b)
      for (int m = 1; m <= 2; ++m) tries.push_back({a, b, m});
  // The fixed seed makes each run try the same sequence, so a failing step can be repeated.
  std::mt19937 rng(3);
  std::vector<std::pair<BondSpec, std::vector<int>>> stack;
  for (int step = 0; step < 500; ++step) {
    const BondSpec b = tries[rng() % tries.size()];
    // A bond fits when the pair is still unbonded and neither atom would exceed its capacity, so
    // the bed never holds an impossible structure.
    const bool fits = bed.fill.multiplicity(KPOS, b.a, b.b) == 0 &&
                      bed.fill.bondOrderSum(KPOS, b.a) + b.mult <= bed.atoms.capacities(KPOS, b.a) &&
                      bed.fill.bondOrderSum(KPOS, b.b) + b.mult <= bed.atoms.capacities(KPOS, b.b);
    // A fitting bond is added two times in three, or whenever the stack is empty; otherwise the
    // last bond is taken back, if there is one.
    if (fits && (stack.empty() || rng() % 3 != 0)) {
      const std::vector<int> before = snapshot();
      bed.fill.AddBond(b.a, b.b, b.mult);
      h.TestPartial(b.a, b.b, b.mult);  // undoes its own update
      ASSERT_EQ(snapshot(), before) << step;
      h.AddBond(b.a, b.b, b.mult);
      stack.push_back({b, before});
    } else if (!stack.empty()) {
      const auto [last, before] = stack.back();
      stack.pop_back();
      // The bed loses the bond before the counters are told, so the multiplicity has to be passed
      // along from the stack.
      bed.fill.RemoveBond(last.a, last.b);
      h.RemoveBond(last.a, last.b, last.mult);
      ASSERT_EQ(snapshot(), before) << step;
    }
  }
}

TEST_F(HybridCountersTest, RealisedAndCapacityFollowTheBonds) {
  bed.EnterAll();
  // Entered directly: count as the manager does, bond by bond.
  HYBRID fresh;
  AddRecord(fresh, "C", "211", -1, 0, 4);
  AddRecord(fresh, "C", "1111", -1, 0, 4);
  fresh.SetRefs(&bed.fill, &brutto, &bed.atoms);
  ASSERT_TRUE(fresh.TesteInput());
  // Empties the bed before Init, so that counting starts without bonds and all four carbons can
  // still reach either pattern.
  bed.EnterPrefix(0);
  fresh.Init(4, true);
  EXPECT_EQ(fresh.Capacity(1), 4);
  EXPECT_EQ(fresh.Capacity(2), 4);
  for (int k = 1; k <= 3; ++k) {
    bed.EnterPrefix(k);
    const BondSpec& b = bed.bonds[static_cast<std::size_t>(k - 1)];
    fresh.AddBond(b.a, b.b, b.mult);
  }
  EXPECT_EQ(fresh.Realised(1), 4);  // every carbon: one double, two single
  EXPECT_EQ(fresh.Realised(2), 0);
  EXPECT_EQ(fresh.Capacity(2), 0);  // a double bond ends every sp3 chance
}

TEST(HybridRangeTest, AMaximumOfZeroRejectsTheCompletingBond) {
  StructureBed bed;
  bed.Build("propene", {{"C", 2}, {"C", 1}, {"C", 3}}, {{1, 2, 2}, {2, 3, 1}});
  HYBRID h;
  AddRecord(h, "C", "1111", 3, 0, 0);
  INPUTFILE40 record;
  std::string error;
  ASSERT_TRUE(DefaultRecord("C3H6", record, error));
  BRUTTO_WEICH brutto;
  TransferFormula(record, brutto);
  h.SetRefs(&bed.fill, &brutto, &bed.atoms);
  ASSERT_TRUE(h.TesteInput());
  h.Init(3, true);
  ASSERT_TRUE(h.NextDistribution());
  EXPECT_FALSE(h.NextDistribution());  // range mode: one pass
  bed.EnterPrefix(1);
  h.AddBond(1, 2, 2);
  // The bond is in the bed but not yet reported by AddBond, which is the state TestPartial
  // expects. Atom 3 would then have one single bond and 3 hydrogens, the pattern 1111, making 1
  // against a maximum of 0.
  bed.fill.AddBond(2, 3, 1);
  EXPECT_FALSE(h.TestPartial(2, 3, 1));  // the methyl would realise the record
}

}  // namespace
