/*
 * Exercises MATRIX, a table of 1-based rows that each have their own capacity, through sizing,
 * access, copying, freeing and failed allocation. Counted elements tally constructions,
 * assignments and destructions in one shared record, so the tests check how elements move as well
 * as their final values. Error texts are read back from the report file in the temporary folder,
 * after a child process has exited or an injected allocation failure has been reported. The
 * counters and the failure countdown outlive a single test, so the fixture clears the first before
 * it and disarms the second after it.
 */
#include "kernel/foundation/matrix.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/counted_element.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::Counted;
using testing_support::TempDirTest;

// The location line that ends a report: MatrixLoc("f.cpp", 1) gives "FILE = f.cpp, LINE = 1" and a
// line end.
std::string MatrixLoc(const std::string& file, int line) { return "FILE = " + file + ", LINE = " + std::to_string(line) + "\n"; }

class MatrixTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Counted::Reset();
  }
  void TearDown() override {
    // An assertion can leave a test with the countdown still armed; without this, an allocation in
    // the next test could fail.
    kernel::alloc_fail_countdown = -1;
    TempDirTest::TearDown();
  }
};

// Reads up to the capacity of row z, not its used length, so default-constructed elements past the
// used part show up too. A row without elements gives an empty vector.
std::vector<int> MatrixRow(const MATRIX<Counted>& m, int z) {
  std::vector<int> out;
  for (int s = 1; s <= m.Dim(KPOS, z); ++s) out.push_back(m(KPOS, z, s).value);
  return out;
}

TEST_F(MatrixTest, RowGrowthFromTwoToFiveCountsAndBalances) {
  const auto& c = Counted::counts;
  {
    MATRIX<Counted> m;
    m.ReAlloc(KPOS, 3);
    EXPECT_EQ(c.constructed, 0) << "new rows are empty";
    m.ReAlloc(KPOS, 1, 1);
    m(KPOS, 1, 1).value = 7;
    const Counted* other_row = &m(KPOS, 1, 1);
    // Row 2 made with 2 elements: 2 default constructions (1 + 2 = 3 so far).
    m.ReAlloc(KPOS, 2, 2);
    EXPECT_EQ(c.constructed, 3);
    m(KPOS, 2, 1).value = 10;
    m(KPOS, 2, 2).value = 20;
    m.X2Used(KPOS, 2) = 2;
    // Row 2 grown to 5 (construct-assign-destroy): a new row of 5
    // default-constructed elements (+5 = 8), old elements 1..2 assigned over
    // (+2 assignments), the old row of 2 destroyed (+2 destructions).
    m.ReAlloc(KPOS, 2, 5);
    EXPECT_EQ(c.constructed, 8);
    EXPECT_EQ(c.assigned, 2);
    EXPECT_EQ(c.destroyed, 2);
    EXPECT_EQ(c.copy_constructed, 0);
    EXPECT_EQ(MatrixRow(m, 2), (std::vector<int>{10, 20, 0, 0, 0}));
    EXPECT_EQ(m.X2Used(KPOS, 2), 2) << "the used length is the users'";
    EXPECT_EQ(&m(KPOS, 1, 1), other_row) << "other rows are untouched";
    EXPECT_EQ(m(KPOS, 1, 1).value, 7);
    // Never shrinks; 0 asks for nothing and makes no row.
    m.ReAlloc(KPOS, 2, 3);
    m.ReAlloc(KPOS, 3, 0);
    EXPECT_EQ(m.Dim(KPOS, 2), 5);
    EXPECT_EQ(m.Dim(KPOS, 3), 0);
    EXPECT_EQ(c.constructed, 8);
  }
  // Scope end destroys the 1 + 5 live elements: 8 constructed, 8 destroyed.
  EXPECT_EQ(c.destroyed, 8);
  EXPECT_EQ(c.Alive(), 0);
  EXPECT_EQ(ErrFile(), "");
}

// Adding rows replaces only the tables that describe the rows; the element storage of row 3 must
// stay where it is, with its value and used length.
TEST_F(MatrixTest, AddingRowsKeepsElementsInPlace) {
  MATRIX<Counted> m;
  m.ReAlloc(KPOS, 3);
  m.ReAlloc(KPOS, 3, 2);
  m(KPOS, 3, 2).value = 5;
  m.X2Used(KPOS, 3) = 1;
  m.X1Used() = 3;
  const Counted* element = &m(KPOS, 3, 2);
  Counted::Reset();
  m.ReAlloc(KPOS, 5);
  // With 5 rows present, requests for 0 and 4 rows are smaller than the current count and change
  // nothing.
  m.ReAlloc(KPOS, 0);
  m.ReAlloc(KPOS, 4);
  EXPECT_EQ(m.X1Dim(), 5);
  EXPECT_EQ(m.X1Used(), 3);
  EXPECT_EQ(&m(KPOS, 3, 2), element);
  EXPECT_EQ(m(KPOS, 3, 2).value, 5);
  EXPECT_EQ(m.X2Used(KPOS, 3), 1);
  EXPECT_EQ(m.Dim(KPOS, 4), 0);
  EXPECT_EQ(m.Dim(KPOS, 5), 0);
  EXPECT_EQ(m.X2Used(KPOS, 5), 0);
  EXPECT_EQ(Counted::counts.constructed + Counted::counts.assigned, 0) << "only the tables move";
}

TEST_F(MatrixTest, BadArgumentsStopWithTheirTexts) {
  struct Case {
    const char* what;
    bool sized;  // 3 rows, row 1 with capacity 2
    std::function<void(MATRIX<Counted>&)> act;
    std::string text;
  };
  using M = MATRIX<Counted>;
  const std::vector<Case> cases = {
      {"negative row count", true, [](M& m) { m.ReAlloc("f.cpp", 1, -1); }, "MATRIX-ReAlloc mit z < 0\n" + MatrixLoc("f.cpp", 1)},
      {"row of an empty matrix", false, [](M& m) { m.ReAlloc("f.cpp", 2, 1, 4); },
       "MATRIX-ReAlloc(1,4) mit x1_dim=0\n" + MatrixLoc("f.cpp", 2)},
      {"row above the count", true, [](M& m) { m.ReAlloc("f.cpp", 3, 4, 1); },
       "MATRIX-ReAlloc(4,1) mit x1_dim=3\n" + MatrixLoc("f.cpp", 3)},
      {"row 0", true, [](M& m) { m.ReAlloc("f.cpp", 3, 0, 1); }, "MATRIX-ReAlloc(0,1) mit x1_dim=3\n" + MatrixLoc("f.cpp", 3)},
      {"negative row size", true, [](M& m) { m.ReAlloc("f.cpp", 4, 2, -1); },
       "MATRIX-ReAlloc(2,-1) mit x1_dim=3\n" + MatrixLoc("f.cpp", 4)},
      {"access to a row without elements", true, [](M& m) { m("f.cpp", 5, 2, 1); },
       "Fehler bei MATRIX-Zugriff\tmit x1_dim=3 z=2 s=1\n" + MatrixLoc("f.cpp", 5)},
      {"access past the row capacity", true, [](M& m) { m("f.cpp", 6, 1, 3); },
       "Fehler bei MATRIX-Zugriff\tmit x1_dim=3 z=1 s=3\n" + MatrixLoc("f.cpp", 6)},
      {"access at position 0", true, [](M& m) { m("f.cpp", 6, 1, 0); },
       "Fehler bei MATRIX-Zugriff\tmit x1_dim=3 z=1 s=0\n" + MatrixLoc("f.cpp", 6)},
      {"access past the rows", true, [](M& m) { m("f.cpp", 7, 4, 1); },
       "Fehler bei MATRIX-Zugriff\tmit x1_dim=3 z=4 s=1\n" + MatrixLoc("f.cpp", 7)},
      {"access to an empty matrix", false, [](M& m) { m("f.cpp", 7, 1, 1); },
       "Fehler bei MATRIX-Zugriff\tmit x1_dim=0 z=1 s=1\n" + MatrixLoc("f.cpp", 7)},
      {"used length of row 0", true, [](M& m) { m.X2Used("f.cpp", 8, 0); },
       "MATRIX<T>::X2Used mit\tfalschem Argument\nz=0 x1_dim=3\n" + MatrixLoc("f.cpp", 8)},
      {"used length of an empty matrix", false, [](M& m) { m.X2Used("f.cpp", 8, 1); },
       "MATRIX<T>::X2Used mit\tfalschem Argument\nz=1 x1_dim=0\n" + MatrixLoc("f.cpp", 8)},
      {"capacity past the rows", true, [](M& m) { m.Dim("f.cpp", 9, 4); },
       "MATRIX<T>::Dim mit falschem\tArgument\n" + MatrixLoc("f.cpp", 9)},
      {"capacity of an empty matrix", false, [](M& m) { m.Dim("f.cpp", 9, 1); },
       "MATRIX<T>::Dim mit falschem\tArgument\n" + MatrixLoc("f.cpp", 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir() / "karven.err");
    M m;
    if (c.sized) {
      m.ReAlloc(KPOS, 3);
      m.ReAlloc(KPOS, 1, 2);
    }
    // The call runs in a child process that exits with code 2; m in this process stays as it was,
    // and the report reaches the check below through the file.
    EXPECT_EXIT(c.act(m), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(ErrFile(), c.text);
  }
}

TEST_F(MatrixTest, AssignmentCopiesCapacitiesElementsAndUsedCounts) {
  MATRIX<Counted> v;
  v.ReAlloc(KPOS, 3);
  v.ReAlloc(KPOS, 1, 4);
  v.ReAlloc(KPOS, 3, 1);
  for (int s = 1; s <= 4; ++s) v(KPOS, 1, s).value = s;
  v(KPOS, 3, 1).value = 9;
  // Row 1 uses only 2 of its 4 elements, which separates copying by capacity from copying by used
  // length.
  v.X2Used(KPOS, 1) = 2;
  v.X2Used(KPOS, 3) = 1;
  v.X1Used() = 2;
  MATRIX<Counted> w;
  w.ReAlloc(KPOS, 1);
  w.ReAlloc(KPOS, 1, 2);
  Counted::Reset();
  w = v;
  // w's 2 elements destroyed; 4 + 1 made and assigned (used or not).
  EXPECT_EQ(Counted::counts.destroyed, 2);
  EXPECT_EQ(Counted::counts.constructed, 5);
  EXPECT_EQ(Counted::counts.assigned, 5);
  EXPECT_EQ(w.X1Dim(), 3);
  EXPECT_EQ(w.X1Used(), 2);
  EXPECT_EQ(MatrixRow(w, 1), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(w.Dim(KPOS, 2), 0);
  EXPECT_EQ(MatrixRow(w, 3), (std::vector<int>{9}));
  EXPECT_EQ(w.X2Used(KPOS, 1), 2);
  EXPECT_EQ(w.X2Used(KPOS, 3), 1);
  w(KPOS, 1, 1).value = 100;
  EXPECT_EQ(v(KPOS, 1, 1).value, 1) << "deep copy";

  const MATRIX<Counted> copy(v);
  EXPECT_EQ(MatrixRow(copy, 1), MatrixRow(v, 1));
  EXPECT_EQ(copy.X1Used(), 2);

  // An empty source with a used count of 4 shows that the two are copied independently: w loses
  // its rows yet takes over the 4.
  MATRIX<Counted> empty;
  empty.X1Used() = 4;
  w = empty;
  EXPECT_EQ(w.X1Dim(), 0);
  EXPECT_EQ(w.X1Used(), 4);
}

TEST_F(MatrixTest, SelfAssignmentChangesNothing) {
  MATRIX<Counted> m;
  m.ReAlloc(KPOS, 2);
  m.ReAlloc(KPOS, 2, 2);
  m(KPOS, 2, 2).value = 3;
  m.X1Used() = 2;
  Counted::Reset();
  // An assignment that freed its target first would lose the data here, since source and target
  // are one object; the zero sum below shows that no element is touched.
  MATRIX<Counted>& alias = m;
  m = alias;
  EXPECT_EQ(m.X1Dim(), 2);
  EXPECT_EQ(m(KPOS, 2, 2).value, 3);
  EXPECT_EQ(Counted::counts.constructed + Counted::counts.assigned + Counted::counts.destroyed, 0);
}

TEST_F(MatrixTest, FreeReleasesEverythingButKeepsUsedCountAndOk) {
  MATRIX<Counted> m;
  m.FREE();
  EXPECT_EQ(m.X1Dim(), 0);
  m.ReAlloc(KPOS, 2);
  m.ReAlloc(KPOS, 1, 3);
  m.X1Used() = 1;
  m.FREE();
  EXPECT_EQ(Counted::counts.destroyed, 3);
  EXPECT_EQ(m.X1Dim(), 0);
  EXPECT_EQ(m.X1Used(), 1);
  EXPECT_TRUE(m.ok);
  // The freed matrix can be sized again, and its new row 1 starts at capacity 0 rather than the
  // earlier 3.
  m.ReAlloc(KPOS, 1);
  EXPECT_EQ(m.Dim(KPOS, 1), 0);
}

TEST_F(MatrixTest, FailedFirstTablesLeaveAnEmptyUsableMatrix) {
  for (int failing = 0; failing < 3; ++failing) {  // each of the three tables in turn
    SCOPED_TRACE(failing);
    std::filesystem::remove(dir() / "karven.err");
    MATRIX<Counted> m;
    // The countdown is the number of allocations that still succeed: 0 fails the first table, 2
    // lets two through and fails the third.
    kernel::alloc_fail_countdown = failing;
    m.ReAlloc("f.cpp", 30, 3);
    kernel::alloc_fail_countdown = -1;
    EXPECT_EQ(ErrFile(), "Kein Speicher bei MATRIX-ReAlloc !!\n" + MatrixLoc("f.cpp", 30));
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.X1Dim(), 0);
    m.FREE();
    m.ReAlloc(KPOS, 2);  // sizing again works; ok stays cleared
    EXPECT_EQ(m.X1Dim(), 2);
    EXPECT_FALSE(m.ok);
  }  // the sanitizer's leak check covers the tables obtained before the failure
}

// Whichever of the three new tables fails, the 2 old rows must survive with element address and
// used length, so the old tables cannot be given up before all new ones are there.
TEST_F(MatrixTest, FailedTableGrowthKeepsTheOldSize) {
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    std::filesystem::remove(dir() / "karven.err");
    MATRIX<Counted> m;
    m.ReAlloc(KPOS, 2);
    m.ReAlloc(KPOS, 2, 1);
    m(KPOS, 2, 1).value = 4;
    m.X2Used(KPOS, 2) = 1;
    const Counted* element = &m(KPOS, 2, 1);
    kernel::alloc_fail_countdown = failing;
    m.ReAlloc("f.cpp", 31, 5);
    kernel::alloc_fail_countdown = -1;
    EXPECT_EQ(ErrFile(), "Kein Speicher bei MATRIX-ReAlloc !!\n" + MatrixLoc("f.cpp", 31));
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.X1Dim(), 2);
    EXPECT_EQ(&m(KPOS, 2, 1), element);
    EXPECT_EQ(m.X2Used(KPOS, 2), 1);
  }
}

// Making a first row and growing an existing one fail with different texts: the second has a tab
// where the first has a space after "Speicher".
TEST_F(MatrixTest, FailedRowAllocationsUseTheirTwoTexts) {
  MATRIX<Counted> m;
  m.ReAlloc(KPOS, 2);
  kernel::alloc_fail_countdown = 0;
  m.ReAlloc("f.cpp", 40, 1, 3);
  EXPECT_EQ(ErrFile(), "Kein Speicher bei MATRIX-ReAlloc !!\n" + MatrixLoc("f.cpp", 40));
  EXPECT_EQ(m.Dim(KPOS, 1), 0) << "the row stays absent";
  EXPECT_FALSE(m.ok);

  std::filesystem::remove(dir() / "karven.err");
  // The injected failure fires once, so this allocation succeeds although the countdown was not
  // set back; the cleared ok flag does not prevent it either.
  m.ReAlloc(KPOS, 2, 2);
  m(KPOS, 2, 1).value = 6;
  kernel::alloc_fail_countdown = 0;
  m.ReAlloc("f.cpp", 41, 2, 9);
  EXPECT_EQ(ErrFile(), "Kein Speicher\tbei MATRIX-ReAlloc !!\n" + MatrixLoc("f.cpp", 41));
  EXPECT_EQ(m.Dim(KPOS, 2), 2) << "the row keeps its elements";
  EXPECT_EQ(m(KPOS, 2, 1).value, 6);
}

// With ok cleared in the target, w gets v's 2 rows but neither the elements nor the used count,
// which stays 7 instead of becoming 2.
TEST_F(MatrixTest, AssignmentIntoAFailedMatrixOnlySizesTheRowTables) {
  MATRIX<Counted> v;
  v.ReAlloc(KPOS, 2);
  v.ReAlloc(KPOS, 1, 2);
  v.X1Used() = 2;
  MATRIX<Counted> w;
  w.X1Used() = 7;
  kernel::alloc_fail_countdown = 0;
  w.ReAlloc(KPOS, 1);
  ASSERT_FALSE(w.ok);
  w = v;
  EXPECT_EQ(w.X1Dim(), 2);
  EXPECT_EQ(w.Dim(KPOS, 1), 0);
  EXPECT_EQ(w.X1Used(), 7);
}

// An element whose assignment is a broken invariant, like the searches that
// cannot be copied.
struct NotAssignable {
  // FatalStop exits or throws, so no return statement is reached or needed.
  NotAssignable& operator=(const NotAssignable&) { FatalStop("NotAssignable::operator = not yet implemented !\n"); }
};

TEST_F(MatrixTest, GrowthAndCopyGoThroughTheElementAssignment) {
  MATRIX<NotAssignable> m;
  m.ReAlloc(KPOS, 2);
  MATRIX<NotAssignable> no_elements;
  no_elements = m;  // rows without elements: nothing to assign
  m.ReAlloc(KPOS, 1, 2);  // a first row assigns nothing
  EXPECT_EQ(ErrFile(), "");
  // Growing from 2 to 3 assigns the old elements into the new row, which triggers the stop. That
  // happens in the child, so m still has 2 elements here for the copy below.
  EXPECT_EXIT(m.ReAlloc(KPOS, 1, 3), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "NotAssignable::operator = not yet implemented !\n");
  std::filesystem::remove(dir() / "karven.err");
  EXPECT_EXIT(
      {
        MATRIX<NotAssignable> copy;
        copy = m;
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "NotAssignable::operator = not yet implemented !\n");
}

TEST_F(MatrixTest, RowsOfArraysCopyDeeply) {
  MATRIX<ARRAY<Counted>> m;
  m.ReAlloc(KPOS, 1);
  m.ReAlloc(KPOS, 1, 1);
  m(KPOS, 1, 1).ReAlloc(KPOS, 2);
  m(KPOS, 1, 1)(KPOS, 2).value = 8;
  m(KPOS, 1, 1).x1_used = 2;
  // Growing from 1 to 3 assigns the array into a new row and destroys the old one; had only a
  // pointer been copied, the read of 8 below would touch released memory.
  m.ReAlloc(KPOS, 1, 3);  // the array is assigned over with its own assignment
  EXPECT_EQ(m(KPOS, 1, 1)(KPOS, 2).value, 8);
  MATRIX<ARRAY<Counted>> copy(m);
  copy(KPOS, 1, 1)(KPOS, 2).value = 0;
  EXPECT_EQ(m(KPOS, 1, 1)(KPOS, 2).value, 8);
  EXPECT_TRUE(m(KPOS, 1, 2) == copy(KPOS, 1, 2));
}

}  // namespace
