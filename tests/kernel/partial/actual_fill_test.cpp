/*
 * Tests a structure that grows and shrinks like a stack of bonds. Placing a bond fills the next
 * stack entry, appends to the neighbour rows of both atoms and updates a symmetric multiplicity
 * matrix, the bond-order sums and two totals; removal must undo this in reverse order. The random
 * test replays the checked, unchecked and lean forms against a plain vector model, while the
 * fatal-stop tests run a misuse in a child process and then read the error file. Init has to come
 * first, since it sizes the tables.
 */
#include "kernel/partial/actual_fill.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/foundation/raw_memory.h"
#include "support/temp_dir_test.h"

namespace {

// Keeps the order of the stored row, so comparing the result also checks the sequence in which
// neighbours were attached.
std::vector<int> Neighbours(const ACTUAL_FILL& f, int i) {
  std::vector<int> row;
  for (int k = 1; k <= f.Neighbours().X2Used(KPOS, i); ++k) row.push_back(f.Neighbours()(KPOS, i, k));
  return row;
}

// The multiplicity rows must stay fully used at atomCount entries even without bonds, because they
// form a matrix and not lists. Stack entries are not examined, since removal leaves their old
// contents behind.
void ExpectEmpty(const ACTUAL_FILL& f) {
  EXPECT_EQ(f.bondCount, 0);
  EXPECT_EQ(f.multiplicitySum, 0);
  for (int i = 1; i <= f.atomCount; ++i) {
    EXPECT_EQ(f.bondOrderSum(KPOS, i), 0) << i;
    EXPECT_TRUE(Neighbours(f, i).empty()) << i;
    EXPECT_EQ(f.multiplicity.X2Used(KPOS, i), f.atomCount);
    for (int j = 1; j <= f.atomCount; ++j) EXPECT_EQ(f.multiplicity(KPOS, i, j), 0) << i << "," << j;
  }
}

TEST(ActualFill, AddTwoBondsAndRemoveThemInReverseOrder) {
  ACTUAL_FILL f;
  f.Init(3, 4);
  ASSERT_TRUE(f.ok);
  ExpectEmpty(f);
  f.AddBond(1, 2, 2);
  f.AddBond(1, 3, 1);
  // Atom 1 carries a double and a single bond, 2 + 1 = 3. The total multiplicitySum is also 3,
  // since it takes each bond once and not once per end.
  EXPECT_EQ(f.bondOrderSum(KPOS, 1), 3);
  EXPECT_EQ(f.bondOrderSum(KPOS, 2), 2);
  EXPECT_EQ(f.bondOrderSum(KPOS, 3), 1);
  EXPECT_EQ(f.multiplicitySum, 3);
  EXPECT_EQ(f.bondCount, 2);
  EXPECT_EQ(Neighbours(f, 1), (std::vector<int>{2, 3}));
  EXPECT_EQ(Neighbours(f, 2), (std::vector<int>{1}));
  EXPECT_EQ(f.multiplicity(KPOS, 2, 1), 2);
  EXPECT_EQ(f.multiplicity(KPOS, 1, 3), 1);
  EXPECT_EQ(f.stackFirst(KPOS, 2), 1);
  EXPECT_EQ(f.stackSecond(KPOS, 2), 3);
  EXPECT_EQ(f.stackMultiplicity(KPOS, 1), 2);

  EXPECT_EQ(f.RemoveBond(1, 3), 1);
  EXPECT_EQ(f.RemoveBond(1, 2), 0);
  ExpectEmpty(f);
  // The stack entries stay as they were.
  EXPECT_EQ(f.stackSecond(KPOS, 2), 3);
}

TEST(ActualFill, PushBondRecordsLevelAndPositionAddBondLeavesThem) {
  ACTUAL_FILL f;
  f.Init(4, 3);
  f.PushBond(1, 2, 1, 5, 7);
  EXPECT_EQ(f.stackLevel(KPOS, 1), 5);
  EXPECT_EQ(f.stackPosition(KPOS, 1), 7);
  f.RemoveBond(1, 2);
  // The new bond reuses entry 1, which still holds level 5 and position 7 from the bond just
  // removed; only the atoms and the multiplicity are rewritten.
  f.AddBond(3, 4, 2);
  EXPECT_EQ(f.stackLevel(KPOS, 1), 5);  // whatever the entry held
  EXPECT_EQ(f.stackPosition(KPOS, 1), 7);
  EXPECT_EQ(f.stackFirst(KPOS, 1), 3);
}

// A model of the structure: the stack of placed bonds.
struct Bond {
  int i, j, m, level, position;
};

// Rebuilds rows, matrix and sums from the bond stack and compares them with the incrementally kept
// tables. last_pushed is indexed by stack entry and outlives the bonds, as levels and positions
// do. A failed ASSERT leaves only this helper, so the caller has to test HasFatalFailure.
void ExpectMatchesModel(const ACTUAL_FILL& f, const std::vector<Bond>& stack, const std::vector<Bond>& last_pushed) {
  const int n = f.atomCount;
  ASSERT_EQ(f.bondCount, static_cast<int>(stack.size()));
  int sum = 0;
  std::vector<std::vector<int>> rows(static_cast<size_t>(n) + 1);
  std::vector<std::vector<int>> mult(static_cast<size_t>(n) + 1, std::vector<int>(static_cast<size_t>(n) + 1, 0));
  for (size_t k = 0; k < stack.size(); ++k) {
    const Bond& b = stack[k];
    const int at = static_cast<int>(k) + 1;
    ASSERT_EQ(f.stackFirst(KPOS, at), b.i);
    ASSERT_EQ(f.stackSecond(KPOS, at), b.j);
    ASSERT_EQ(f.stackMultiplicity(KPOS, at), b.m);
    ASSERT_EQ(f.stackLevel(KPOS, at), last_pushed[k].level);
    ASSERT_EQ(f.stackPosition(KPOS, at), last_pushed[k].position);
    sum += b.m;
    rows[static_cast<size_t>(b.i)].push_back(b.j);
    rows[static_cast<size_t>(b.j)].push_back(b.i);
    mult[static_cast<size_t>(b.i)][static_cast<size_t>(b.j)] = mult[static_cast<size_t>(b.j)][static_cast<size_t>(b.i)] = b.m;
  }
  ASSERT_EQ(f.multiplicitySum, sum);
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(Neighbours(f, i), rows[static_cast<size_t>(i)]) << "atom " << i;
    int row_sum = 0;
    for (int j = 1; j <= n; ++j) {
      ASSERT_EQ(f.multiplicity(KPOS, i, j), f.multiplicity(KPOS, j, i));
      ASSERT_EQ(f.multiplicity(KPOS, i, j), mult[static_cast<size_t>(i)][static_cast<size_t>(j)]);
      row_sum += f.multiplicity(KPOS, i, j);
    }
    ASSERT_EQ(f.bondOrderSum(KPOS, i), row_sum);
  }
}

TEST(ActualFill, InvariantsHoldOverTenThousandRandomOperations) {
  std::mt19937 rng(606);
  // Nine atoms form 36 pairs, more than the 20 stack entries, so an add always has an unbonded
  // pair to find: at most 19 are taken at that point, and the retry loop below can end.
  const int n = 9, capacity = 20;
  ACTUAL_FILL f;
  f.Init(n, capacity);
  // Each pair takes one bond, so an atom has n - 1 at most: the unchecked
  // forms fit exactly while the stack holds every bond.
  ASSERT_TRUE(f.FitsUnchecked(capacity, n - 1));
  EXPECT_FALSE(f.FitsUnchecked(capacity + 1, n - 1));
  EXPECT_FALSE(f.FitsUnchecked(capacity, n));
  std::vector<Bond> stack;
  // What stackLevel/stackPosition hold per entry: written by PushBond only.
  std::vector<Bond> pushed(capacity, Bond{0, 0, 0, 0, 0});
  int adds = 0, removes = 0, deepest = 0;
  for (int op = 0; op < 10000; ++op) {
    // An empty stack forces an add and a full one a removal; in between, 55 percent adds pull the
    // depth towards the capacity.
    const bool add = stack.empty() || (static_cast<int>(stack.size()) < capacity && rng() % 100 < 55);
    if (add) {
      int i, j;
      do {
        i = static_cast<int>(rng() % n) + 1;
        j = static_cast<int>(rng() % n) + 1;
      } while (i == j || f.multiplicity(KPOS, i, j) != 0);
      const int m = static_cast<int>(rng() % 3) + 1;
      const unsigned form = rng() % 4;
      if (form != 2) {
        // The checked, the unchecked and the lean form keep the same tables.
        const int level = static_cast<int>(rng() % (n + 1)) + 1, position = static_cast<int>(rng() % n) + 1;
        if (form == 0)
          f.PushBond(i, j, m, level, position);
        else if (form == 1)
          f.PushTop(i, j, m, level, position);
        else
          f.PushLean(i, j, m, level, position);
        // Before the push_back, stack.size() is the zero-based index of the entry being written.
        // The AddBond branch skips this record, so older values stay expected.
        pushed[stack.size()] = {i, j, m, level, position};
      } else {
        f.AddBond(i, j, m);
      }
      stack.push_back({i, j, m, 0, 0});
      ++adds;
    } else {
      const Bond b = stack.back();
      stack.pop_back();
      // Either atom order names the same bond.
      const unsigned form = rng() % 4;
      if (form == 2) {
        f.PopTop();
      } else if (form == 3) {
        f.PopLean();
      } else {
        const int left = form == 0 ? f.RemoveBond(b.i, b.j) : f.RemoveBond(b.j, b.i);
        ASSERT_EQ(left, static_cast<int>(stack.size()));
      }
      ASSERT_EQ(f.bondCount, static_cast<int>(stack.size()));
      ++removes;
    }
    deepest = std::max(deepest, static_cast<int>(stack.size()));
    // Checked after some operations only, so that every form also meets
    // neighbour lists the lean forms have left behind.
    if (rng() % 3 == 0) {
      ExpectMatchesModel(f, stack, pushed);
      if (HasFatalFailure()) return;
    }
  }
  while (!stack.empty()) {
    f.RemoveBond(stack.back().i, stack.back().j);
    stack.pop_back();
  }
  ExpectEmpty(f);
  // Adds and removals sum to 10000 and differ by at most the capacity of 20, so each lies near
  // 5000.
  EXPECT_GT(adds, 4000);
  EXPECT_GT(removes, 4000);
  EXPECT_GE(deepest, 15);
}

class ActualFillStops : public testing_support::TempDirTest {};

TEST_F(ActualFillStops, AddRemoveAndPushAllocateNothing) {
  ACTUAL_FILL f;
  f.Init(6, 10);
  // Every container allocation from here on would fail and report.
  kernel::testing_hooks::FailAllocation(1);
  for (int round = 0; round < 100; ++round) {
    f.PushBond(1, 2, 1, 1, 1);
    f.AddBond(2, 3, 2);
    f.PushBond(3, 4, 3, 2, 1);
    f.RemoveBond(3, 4);
    f.RemoveBond(2, 3);
    f.RemoveBond(1, 2);
  }
  kernel::testing_hooks::FailAllocation(0);
  EXPECT_TRUE(f.Neighbours().ok && f.multiplicity.ok && f.bondOrderSum.ok && f.stackFirst.ok);
  EXPECT_EQ(ErrFile(), "");
  ExpectEmpty(f);
}

TEST_F(ActualFillStops, InitWithoutAtomsIsAFatalStop) {
  ACTUAL_FILL f;
  // EXPECT_EXIT runs the call in a child process, so f here is unchanged; the message is looked
  // for in the error file, and the empty pattern accepts any stderr output.
  EXPECT_EXIT(f.Init(0, 5), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile().rfind("ACTUAL_FILL::Init mit dimension < 1 !!FILE = ", 0), 0u) << ErrFile();
}

TEST_F(ActualFillStops, RemovingABondOutOfOrderIsAFatalStop) {
  ACTUAL_FILL f;
  f.Init(4, 4);
  f.AddBond(1, 2, 1);
  f.AddBond(1, 3, 1);
  // The last neighbour of atom 1 is 3, so 1-2 cannot go first. The pair 2-4 further down was never
  // bonded and stops as well.
  EXPECT_EXIT(f.RemoveBond(1, 2), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile().rfind("ACTUAL_FILL::RemoveBond(1,2): not the last bond of both atoms !!\nFILE = ", 0), 0u)
      << ErrFile();
  EXPECT_EXIT(f.RemoveBond(2, 4), ::testing::ExitedWithCode(2), "");
}

TEST_F(ActualFillStops, MoreBondsThanTheStackHoldsIsAFatalStop) {
  ACTUAL_FILL f;
  f.Init(4, 1);
  f.AddBond(1, 2, 1);
  EXPECT_EXIT(f.AddBond(3, 4, 1), ::testing::ExitedWithCode(2), "");
  EXPECT_NE(ErrFile().find("Fehler bei VEK_1D-Zugriff"), std::string::npos) << ErrFile();
}

TEST_F(ActualFillStops, AtomsOutsideTheStructureAreAFatalStop) {
  ACTUAL_FILL f;
  f.Init(4, 4);
  f.AddBond(1, 2, 1);
  EXPECT_EXIT(f.AddBond(5, 1, 1), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile().rfind("VEK_2D<T>::X2Used(5) mit x1_dim =\t4\n", 0), 0u) << ErrFile();
  EXPECT_EXIT(f.PushBond(2, 0, 1, 1, 1), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(f.RemoveBond(2, -1), ::testing::ExitedWithCode(2), "");
  // The three failed calls ended in child processes, so bond 1-2 is still the only one here and
  // can be removed, with its atoms swapped.
  f.RemoveBond(2, 1);
  ExpectEmpty(f);
}

TEST(ActualFill, InitAgainGivesAnEmptyStructureOfTheNewSize) {
  ACTUAL_FILL f;
  f.Init(8, 12);
  f.AddBond(7, 8, 3);
  f.PushBond(1, 8, 2, 3, 4);
  // Called with both bonds still in place; atoms 7 and 8 lie outside the new size, and nothing of
  // them may show up.
  f.Init(5, 6);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.atomCount, 5);
  EXPECT_EQ(f.stackCapacity, 6);
  EXPECT_EQ(f.multiplicity.X1Dim(), 5);
  EXPECT_EQ(f.Neighbours().X1Dim(), 5);
  EXPECT_EQ(f.bondOrderSum.x1_dim, 5);
  EXPECT_EQ(f.openAtoms.X1Used(), 6);
  EXPECT_EQ(f.stackFirst.x1_dim, 6);
  EXPECT_EQ(f.stackPosition.x1_dim, 6);
  EXPECT_EQ(f.stackLevel.x1_dim, 12);  // keeps its larger storage
  ExpectEmpty(f);
  // Bonds go into the new tables, read back through the checked accessors.
  f.PushBond(4, 5, 2, 1, 1);
  f.AddBond(1, 4, 1);
  EXPECT_EQ(f.multiplicity(KPOS, 5, 4), 2);
  // Bonds 4-5 and 1-4 give atom 4 the sum 2 + 1 = 3, with atom 1 as its second neighbour.
  EXPECT_EQ(f.bondOrderSum(KPOS, 4), 3);
  EXPECT_EQ(f.Neighbours()(KPOS, 4, 2), 1);
  EXPECT_EQ(f.stackLevel(KPOS, 1), 1);
  f.RemoveBond(1, 4);
  f.RemoveBond(4, 5);
  ExpectEmpty(f);
  f.Init(9, 12);  // and growing again
  ExpectEmpty(f);
  f.AddBond(9, 8, 3);
  EXPECT_EQ(f.multiplicity(KPOS, 8, 9), 3);
  EXPECT_EQ(f.stackFirst(KPOS, 1), 9);
  f.RemoveBond(8, 9);
  ExpectEmpty(f);
}

}  // namespace
