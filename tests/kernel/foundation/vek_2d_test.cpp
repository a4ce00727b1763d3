/*
 * Checks the two-dimensional array template VEK_2D through its public members: checked access,
 * growth, copies, swaps, sorting, comparison and the reaction to failed allocations. Tests usually
 * fill arrays with Build and read rows back with Elements, both of which go through the array's
 * own 1-based checked access. Capacity (X1Dim, X2Dim) and used counts (X1Used, X2Used) are
 * separate state, and much of the checking is about which of the two an operation obeys. Misuse is
 * run inside StopText, whose captured message must match character for character; failed
 * allocations are provoked by FailAllocation and read back through the ok flag and TakeErr.
 */
#include "kernel/foundation/vek_2d.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/foundation/vek_1d_int16.h"
#include "kernel/foundation/vek_test_support.h"

namespace {

using A16 = VEK_2D<int16_t>;
using Row = std::vector<int16_t>;

// One row per entry, capacity max(cap, its length), used length = its length; used row count = rows.
template <class T>
void Build(VEK_2D<T>& a, const std::vector<std::vector<T>>& rows, int cap = 0) {
  // The row table has to exist before any row can get storage, because the per-row ReAlloc stops
  // on a row number beyond x1_dim.
  a.ReAlloc("build", 1, static_cast<int>(rows.size()));
  for (std::size_t z = 0; z < rows.size(); ++z) {
    const int zi = static_cast<int>(z) + 1;
    // With cap 5 the row {3, 1, 2} gets capacity 5 and used length 3. With the default cap 0 an
    // empty row asks for 0 columns and stays without storage.
    a.ReAlloc("build", 2, zi, std::max<int>(cap, static_cast<int>(rows[z].size())));
    for (std::size_t s = 0; s < rows[z].size(); ++s) a("build", 3, zi, static_cast<int>(s) + 1) = rows[z][s];
    // Growing a row leaves its used length alone, so it is set by hand here, as the used row count
    // is after the loop.
    a.X2Used("build", 4, zi) = static_cast<int32_t>(rows[z].size());
  }
  a.X1Used() = static_cast<int32_t>(rows.size());
}

// Elements 1..to of row z.
template <class T>
std::vector<T> Elements(const VEK_2D<T>& a, int z, int to) {
  // The reads are bounded by capacity, not by used length, so a test may look past the used part.
  // A limit of 0 gives an empty vector without touching the row.
  std::vector<T> out;
  for (int s = 1; s <= to; ++s) out.push_back(a("elements", 1, z, s));
  return out;
}

class Vek2DTest : public vek_test::VekTest {};

// ---------------------------------------------------------------- access

TEST_F(Vek2DTest, AccessOutsideTheArrayStopsWithTheExactText) {
  // When the row number itself is out of range the expected text ends after s, since there is no
  // row whose capacity could be shown. Only column errors carry the x2_dim part.
  struct Case {
    const char* name;
    int z, s;
    const char* text;
  };
  // 3 rows; row 2 has capacity 4, row 3 no storage
  const Case cases[] = {
      {"column beyond the row's capacity", 2, 5, "Fehler bei VEK_2D-Zugriff\tmit x1_dim=3 z=2 s=5x2_dim[z]=4\n"},
      {"column 0", 2, 0, "Fehler bei VEK_2D-Zugriff\tmit x1_dim=3 z=2 s=0x2_dim[z]=4\n"},
      {"row without storage", 3, 1, "Fehler bei VEK_2D-Zugriff\tmit x1_dim=3 z=3 s=1x2_dim[z]=0\n"},
      {"row beyond the rows", 4, 1, "Fehler bei VEK_2D-Zugriff\tmit x1_dim=3 z=4 s=1\n"},
      {"row 0", 0, 1, "Fehler bei VEK_2D-Zugriff\tmit x1_dim=3 z=0 s=1\n"},
      {"negative row", -2, 3, "Fehler bei VEK_2D-Zugriff\tmit x1_dim=3 z=-2 s=3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The array is built anew inside the call, so each case starts from three rows with capacities
    // 2, 4 and 0.
    const std::string text = StopText([&] {
      A16 a;
      a.ReAlloc("setup", 1, 3);
      a.ReAlloc("setup", 2, 1, 2);
      a.ReAlloc("setup", 3, 2, 4);
      a("user.cpp", 250, c.z, c.s) = 1;
    });
    // The second line of the message repeats the file and line handed to the access operator,
    // which is how a stop points at the caller.
    EXPECT_EQ(text, std::string(c.text) + "FILE = user.cpp, LINE = 250\n");
  }
  // A newly constructed array has no rows, so even (1,1) fails on the row check.
  EXPECT_EQ(StopText([] {
              A16 fresh;
              fresh("user.cpp", 3, 1, 1);
            }),
            "Fehler bei VEK_2D-Zugriff\tmit x1_dim=0 z=1 s=1\nFILE = user.cpp, LINE = 3\n");
}

TEST_F(Vek2DTest, ReferenceIntoARowSurvivesGrowingTheRowTable) {
  A16 a;
  a.REALLOC(KPOS, 3, 2);
  // The reference is held across the growth below. It stays valid only if enlarging the row table
  // carries the existing row blocks over instead of copying their elements into new ones.
  int16_t& cell = a(KPOS, 2, 1);
  cell = 42;
  const int16_t* before = &cell;
  a.ReAlloc(KPOS, 1000);
  EXPECT_EQ(a.X1Dim(), 1000);
  EXPECT_EQ(&a(KPOS, 2, 1), before);
  cell = 43;  // still the live element (ASan would catch a moved block)
  EXPECT_EQ(a(KPOS, 2, 1), 43);
}

// ---------------------------------------------------------------- growth

TEST_F(Vek2DTest, RowTableGrowsAndKeepsItsRows) {
  A16 a;
  // Asking an empty array for zero rows is a legal request that changes nothing.
  a.ReAlloc(KPOS, 0);
  EXPECT_EQ(a.X1Dim(), 0);
  Build<int16_t>(a, {{1, 2}, {3}, {4, 5, 6}}, 0);
  // Growing from 3 to 5 rows must not count the new rows as used: X1Used stays 3, and rows 4 and 5
  // start with capacity 0 and used length 0.
  a.ReAlloc(KPOS, 5);
  EXPECT_EQ(a.X1Dim(), 5);
  EXPECT_EQ(a.X1Used(), 3);
  EXPECT_EQ(Elements(a, 1, 2), (Row{1, 2}));
  EXPECT_EQ(Elements(a, 3, 3), (Row{4, 5, 6}));
  EXPECT_EQ(a.X2Used(KPOS, 3), 3);
  for (int z = 4; z <= 5; ++z) {
    EXPECT_EQ(a.X2Dim(KPOS, z), 0);
    EXPECT_EQ(a.X2Used(KPOS, z), 0);
  }
  // A request below the present row count is ignored, so the table stays at 5 rows.
  a.ReAlloc(KPOS, 2);
  EXPECT_EQ(a.X1Dim(), 5);
  EXPECT_EQ(StopText([&] { a.ReAlloc("g.cpp", 8, -1); }), "VEK_2D-ReAlloc mit z < 0\nFILE = g.cpp, LINE = 8\n");
}

TEST_F(Vek2DTest, RowGrowsExactlyAndNeverShrinks) {
  A16 a;
  Build<int16_t>(a, {{7, 8, 9}, {1, 1, 1, 1, 1, 1}});
  // The used length is put below the capacity of 3 to show that growth copies the whole capacity:
  // the 9 in column 3 survives, columns 4 and 5 are zero, and the used length stays 2.
  a.X2Used(KPOS, 1) = 2;
  // Row 2 already has 6 columns, so asking for 3 leaves it as it is.
  a.ReAlloc(KPOS, 2, 3);
  EXPECT_EQ(a.X2Dim(KPOS, 2), 6);
  a.ReAlloc(KPOS, 1, 5);
  EXPECT_EQ(a.X2Dim(KPOS, 1), 5);
  EXPECT_EQ(Elements(a, 1, 5), (Row{7, 8, 9, 0, 0}));
  EXPECT_EQ(a.X2Used(KPOS, 1), 2);
  struct Case {
    int z, s;
    const char* text;
  };
  // The array has 2 rows, so rows 0 and 3 lie just outside the valid range; the last case has a
  // valid row but a negative column count.
  const Case bad[] = {{0, 3, "VEK_2D-ReAlloc(0,3) mit x1_dim=2\n"},
                      {3, 1, "VEK_2D-ReAlloc(3,1) mit x1_dim=2\n"},
                      {1, -1, "VEK_2D-ReAlloc(1,-1) mit x1_dim=2\n"}};
  for (const Case& c : bad)
    EXPECT_EQ(StopText([&] { a.ReAlloc("r.cpp", 5, c.z, c.s); }), std::string(c.text) + "FILE = r.cpp, LINE = 5\n");
}

TEST_F(Vek2DTest, REALLOCGivesAtLeastTheRequestedShape) {
  A16 empty;
  // Zero is accepted for both sizes; the negative sizes at the end of this test are the ones that
  // stop.
  empty.REALLOC(KPOS, 0, 0);
  EXPECT_EQ(empty.X1Dim(), 0);
  A16 bare;
  bare.REALLOC(KPOS, 4, 0);
  EXPECT_EQ(bare.X1Dim(), 4);
  EXPECT_EQ(bare.X2Dim(KPOS, 4), 0);

  A16 a;
  Build<int16_t>(a, {{1, 2, 3, 4, 5, 6}, {2}, {}, {9}, {}});
  // The capacities before are 6, 1, 0, 1, 0. Rows 1 to 3 are raised to at least 4, giving 6, 4, 4;
  // rows 4 and 5 lie outside the request and keep 1 and 0, and the row count stays 5.
  a.REALLOC(KPOS, 3, 4);
  EXPECT_EQ(a.X1Dim(), 5);
  EXPECT_EQ(a.X2Dim(KPOS, 1), 6);
  EXPECT_EQ(a.X2Dim(KPOS, 2), 4);
  EXPECT_EQ(a.X2Dim(KPOS, 3), 4);
  EXPECT_EQ(a.X2Dim(KPOS, 4), 1);
  EXPECT_EQ(a.X2Dim(KPOS, 5), 0);
  EXPECT_EQ(Elements(a, 2, 4), (Row{2, 0, 0, 0}));
  EXPECT_EQ(a.X2Used(KPOS, 2), 1);

  for (auto zs : {std::pair{-1, 0}, std::pair{0, -1}})
    EXPECT_EQ(StopText([&] { a.REALLOC("R.cpp", 2, zs.first, zs.second); }),
              "VEK_2D-REALLOC mit z <= 0\toder s <= 0 !!\nFILE = R.cpp, LINE = 2\n");
}

TEST_F(Vek2DTest, RowCountAndCapacityChecks) {
  A16 a;
  // With 2 rows the valid row numbers are 1 and 2, so 0 and 3 probe both edges of the row check.
  a.ReAlloc(KPOS, 2);
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  const Case cases[] = {
      {[&] { a.X2Used("x.cpp", 6, 3); }, "VEK_2D<T>::X2Used(3) mit x1_dim =\t2\n"},
      {[&] { a.X2Used("x.cpp", 6, 0); }, "VEK_2D<T>::X2Used(0) mit x1_dim =\t2\n"},
      {[&] { a.X2Dim("x.cpp", 6, 3); }, "VEK_2D<T>::X2Dim(3) mit x1_dim =\t2\n"},
      {[&] { a.Clear("x.cpp", 6, 3); }, "VEK_2D<T>::Clear(znr) mit falschem Argument\n"},
      {[&] { a.Id("x.cpp", 6, 0); }, "VEK_2D<T>::Id(znr) mit falscher znr\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(StopText(c.call), std::string(c.text) + "FILE = x.cpp, LINE = 6\n");
}

// ---------------------------------------------------------------- assignment and equality

TEST_F(Vek2DTest, AssignmentCopiesShapeElementsAndUsedCounts) {
  A16 src;
  Build<int16_t>(src, {{1, 2}, {}, {3, 4, 5}}, 0);
  // Row 1 now has capacity 4 but used length 2, and column 3 holds the zero from growth, hence the
  // {1, 2, 0, 8} expected further down.
  src.ReAlloc(KPOS, 1, 4);
  src(KPOS, 1, 4) = 8;  // beyond the used length, still copied
  // The used row count is set below the 3 existing rows; the assignment must still copy the third
  // row.
  src.X1Used() = 2;
  A16 dst;
  // The target starts larger than the source, with 6 rows and 7 columns in row 1, so the
  // assignment has to cut it down to the source's shape, unlike ReAlloc, which never shrinks.
  Build<int16_t>(dst, {{9, 9, 9, 9, 9, 9, 9}, {9}, {9}, {9}, {9}, {9}});
  dst = src;
  EXPECT_EQ(dst.X1Dim(), 3);
  EXPECT_EQ(dst.X1Used(), 2);
  for (int z = 1; z <= 3; ++z) {
    EXPECT_EQ(dst.X2Dim(KPOS, z), src.X2Dim(KPOS, z));
    EXPECT_EQ(dst.X2Used(KPOS, z), src.X2Used(KPOS, z));
    EXPECT_EQ(Elements(dst, z, dst.X2Dim(KPOS, z)), Elements(src, z, src.X2Dim(KPOS, z)));
  }
  EXPECT_EQ(Elements(dst, 1, 4), (Row{1, 2, 0, 8}));
  // The copy owns its elements: a later write to the source must not show in it.
  src(KPOS, 1, 1) = 77;
  EXPECT_EQ(dst(KPOS, 1, 1), 1);

  A16 none;
  // The used row count can be written without any rows behind it, and assignment takes it over
  // unchecked, so the emptied target has 0 rows and a used count of 4.
  none.X1Used() = 4;
  dst = none;
  EXPECT_EQ(dst.X1Dim(), 0);
  EXPECT_EQ(dst.X1Used(), 4);
  EXPECT_EQ(StopText([&] { dst("e.cpp", 1, 1, 1); }), "Fehler bei VEK_2D-Zugriff\tmit x1_dim=0 z=1 s=1\nFILE = e.cpp, LINE = 1\n");
  // emptied, it takes rows again
  dst.REALLOC(KPOS, 2, 2);
  dst(KPOS, 2, 2) = 6;
  EXPECT_EQ(Elements(dst, 2, 2), (Row{0, 6}));
}

TEST_F(Vek2DTest, EqualityLooksAtUsedRowsAndUsedElementsOnly) {
  struct Case {
    const char* name;
    std::vector<Row> a;
    int a_cap;
    std::vector<Row> b;
    int b_cap;
    bool equal;
  };
  const Case cases[] = {
      {"same, different capacities", {{1, 2}, {3}}, 2, {{1, 2}, {3}}, 7, true},
      {"row length differs", {{1, 2}, {3}}, 0, {{1, 2}, {3, 4}}, 0, false},
      {"element differs", {{1, 2}, {3}}, 0, {{1, 5}, {3}}, 0, false},
      {"row counts differ", {{1}}, 0, {{1}, {}}, 0, false},
      {"no rows", {}, 0, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    A16 a, b;
    Build(a, c.a, c.a_cap);
    Build(b, c.b, c.b_cap);
    EXPECT_EQ(a == b, c.equal);
    // Comparing in both directions catches a check that looks only at the left operand's counts or
    // lengths.
    EXPECT_EQ(b == a, c.equal);
  }
  // rows beyond the used row count and elements beyond the used lengths play no part
  A16 a, b;
  Build<int16_t>(a, {{1, 2}, {5}});
  Build<int16_t>(b, {{1, 3}, {6}});
  // With one used row of used length 1, just the two leading 1s are compared; the pairs 2 and 3,
  // and 5 and 6, are left out.
  a.X2Used(KPOS, 1) = b.X2Used(KPOS, 1) = 1;
  a.X1Used() = b.X1Used() = 1;
  EXPECT_TRUE(a == b);
  // only the used row counts differ
  b.X1Used() = 0;
  EXPECT_FALSE(a == b);

  // A used row count of 3 with only 2 rows stops before the counts are compared; otherwise 3
  // against 1 would simply be unequal. The text tells which operand is at fault, and there is no
  // position line because an operator takes no file and line.
  b.X1Used() = 3;
  EXPECT_EQ(StopText([&] { (void)(b == a); }), "VEK_2D::operator== mit x1_used > x1_dim\n");
  EXPECT_EQ(StopText([&] { (void)(a == b); }), "VEK_2D::operator== mit V.x1_used > V.x1_dim\n");
}

// ---------------------------------------------------------------- row copies

TEST_F(Vek2DTest, RowCopyTakesTheSourceCapacity) {
  struct Case {
    const char* name;
    int source_cap, target_cap;
  };
  const Case cases[] = {{"smaller source", 2, 5}, {"larger source", 5, 2}, {"equal", 3, 3}, {"source without storage", 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    A16 src, dst;
    src.REALLOC(KPOS, 2, 0);
    src.ReAlloc(KPOS, 2, c.source_cap);
    for (int s = 1; s <= c.source_cap; ++s) src(KPOS, 2, s) = static_cast<int16_t>(10 * s);
    // With storage, the used length of 1 shows that columns beyond it are copied too. Without
    // storage, the used length of 3 shows that the count is copied as it stands, even above the
    // capacity.
    src.X2Used(KPOS, 2) = c.source_cap > 0 ? 1 : 3;
    dst.REALLOC(KPOS, 1, c.target_cap);
    for (int s = 1; s <= c.target_cap; ++s) dst(KPOS, 1, s) = -1;
    dst.ISGLEICH(KPOS, 1, src, 2);
    // The target row takes exactly the source capacity, so a row of 5 shrinks to 2 here, and a
    // source without storage leaves the target without storage.
    EXPECT_EQ(dst.X2Dim(KPOS, 1), c.source_cap);
    EXPECT_EQ(dst.X2Used(KPOS, 1), src.X2Used(KPOS, 2));
    EXPECT_EQ(Elements(dst, 1, c.source_cap), Elements(src, 2, c.source_cap));
  }
}

TEST_F(Vek2DTest, RowCopyWithinOneArray) {
  A16 a;
  Build<int16_t>(a, {{1, 2, 3}, {4}});
  a.ISGLEICH(KPOS, 2, a, 1);
  EXPECT_EQ(Elements(a, 2, 3), (Row{1, 2, 3}));
  EXPECT_EQ(a.X2Used(KPOS, 2), 3);
  // Copying a row onto itself must keep its contents; releasing the target block before reading
  // the source would lose them.
  a.ISGLEICH(KPOS, 1, a, 1);
  EXPECT_EQ(Elements(a, 1, 3), (Row{1, 2, 3}));
  EXPECT_EQ(StopText([&] { a.ISGLEICH("i.cpp", 1, 3, a, 1); }),
            "VEK_2D::ISGLEICH(znr,VEK_2D<T> &V,int qnr) mit falscher znr\t!\nFILE = i.cpp, LINE = 1\n");
  EXPECT_EQ(StopText([&] { a.ISGLEICH("i.cpp", 1, 1, a, 0); }),
            "VEK_2D::ISGLEICH(znr,VEK_2D<T> &V,int qnr) mit falscher qnr\t!\nFILE = i.cpp, LINE = 1\n");
}

TEST_F(Vek2DTest, RowCopyFromAVector) {
  struct Case {
    const char* name;
    std::vector<int16_t> values;
    int used;
    int target_cap;
  };
  const Case cases[] = {{"vector of 3 into 5", {4, 5, 6}, 2, 5}, {"vector of 3 into 1", {4, 5, 6}, 3, 1}, {"empty vector", {}, 6, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VEK_1D<int16_t> v;
    v.ReAlloc(KPOS, static_cast<int>(c.values.size()));
    for (std::size_t k = 0; k < c.values.size(); ++k) v(KPOS, static_cast<int>(k) + 1) = c.values[k];
    // The used length is independent of the vector's size: 2 of 3 still copies all three values,
    // and 6 on an empty vector ends up on a row of capacity 0.
    v.x1_used = c.used;
    A16 a;
    a.REALLOC(KPOS, 2, c.target_cap);
    a.ISGLEICH(KPOS, 2, v);
    EXPECT_EQ(a.X2Dim(KPOS, 2), static_cast<int>(c.values.size()));
    EXPECT_EQ(a.X2Used(KPOS, 2), c.used);
    EXPECT_EQ(Elements(a, 2, a.X2Dim(KPOS, 2)), c.values);
  }
  A16 a;
  VEK_1D<int16_t> v;
  // The array has no rows, so the row number is rejected whatever the vector holds.
  EXPECT_EQ(StopText([&] { a.ISGLEICH("i.cpp", 2, 1, v); }),
            "VEK_2D::ISGLEICH(znr,VEK_1D<T> &V) mit falscher znr\t!\nFILE = i.cpp, LINE = 2\n");
}

TEST_F(Vek2DTest, ClearAndIdWorkOnTheWholeCapacity) {
  A16 a;
  Build<int16_t>(a, {{5, 6}, {}}, 4);
  // Column 4 lies beyond the used length of 2, so it shows whether clearing covers the whole
  // capacity.
  a(KPOS, 1, 4) = 9;
  a.Clear(KPOS, 1);
  EXPECT_EQ(Elements(a, 1, 4), (Row{0, 0, 0, 0}));
  EXPECT_EQ(a.X2Used(KPOS, 1), 2);
  a.Clear(KPOS, 2);  // row without storage: nothing to do
  // This adds row 3 with capacity 0. Clearing it must neither stop nor give it storage.
  a.REALLOC(KPOS, 3, 0);
  a.Clear(KPOS, 3);
  EXPECT_EQ(a.X2Dim(KPOS, 3), 0);
  // Id writes each column's own number up to the capacity, giving 1 to 4, and leaves the used
  // length at 2.
  a.Id(KPOS, 1);
  EXPECT_EQ(Elements(a, 1, 4), (Row{1, 2, 3, 4}));
  EXPECT_EQ(a.X2Used(KPOS, 1), 2);
}

// ---------------------------------------------------------------- exchanges

TEST_F(Vek2DTest, SwapTwiceRestoresBothArrays) {
  A16 a, b;
  Build<int16_t>(a, {{1, 2, 3}, {4}}, 0);
  Build<int16_t>(b, {{}, {}, {7, 8}}, 0);
  b.ReAlloc(KPOS, 3, 6);
  // Independent copies taken before the first swap serve as the reference for the state after the
  // second.
  const A16 a0 = a, b0 = b;
  // The rows trade capacity, used length and elements: row 1 of a goes from 3 columns to 6 with
  // used length 2, and row 3 of b goes from 6 to 3.
  a.SWAP(KPOS, 1, b, 3);
  EXPECT_EQ(a.X2Dim(KPOS, 1), 6);
  EXPECT_EQ(a.X2Used(KPOS, 1), 2);
  EXPECT_EQ(Elements(a, 1, 2), (Row{7, 8}));
  EXPECT_EQ(b.X2Dim(KPOS, 3), 3);
  EXPECT_EQ(Elements(b, 3, 3), (Row{1, 2, 3}));
  a.SWAP(KPOS, 1, b, 3);
  EXPECT_TRUE(a == a0);
  EXPECT_TRUE(b == b0);
  // Equality ignores capacities, so these are compared separately.
  for (int z = 1; z <= 3; ++z) EXPECT_EQ(b.X2Dim(KPOS, z), b0.X2Dim(KPOS, z));
  // within one array
  a.SWAP(KPOS, 1, a, 2);
  a.SWAP(KPOS, 1, a, 2);
  EXPECT_TRUE(a == a0);
  EXPECT_EQ(StopText([&] { a.SWAP("w.cpp", 3, 3, b, 1); }),
            "Fehler\tbei VEK_2D.SWAP(3,VEK_2D<T>& V,1): falsches z\nFILE = w.cpp, LINE = 3\n");
  EXPECT_EQ(StopText([&] { a.SWAP("w.cpp", 3, 1, b, 4); }),
            "Fehler\tbei VEK_2D.SWAP(1,VEK_2D<T>& V,4): falsche vnr\nFILE = w.cpp, LINE = 3\n");
}

TEST_F(Vek2DTest, ElementSwapChecksAgainstTheCapacity) {
  A16 a;
  Build<int16_t>(a, {{1, 2}}, 3);
  // Column 3 is beyond the used length of 2 but within the capacity of 3, so the swap is allowed
  // and {1, 2, 0} becomes {0, 2, 1}. Column 4 below exceeds the capacity and stops.
  a.swap(KPOS, 1, 1, 3);
  EXPECT_EQ(Elements(a, 1, 3), (Row{0, 2, 1}));
  EXPECT_EQ(StopText([&] { a.swap("w.cpp", 4, 2, 1, 2); }), "Fehler\tbei VEK_2D.swap(2,1,2): falsches z\nFILE = w.cpp, LINE = 4\n");
  EXPECT_EQ(StopText([&] { a.swap("w.cpp", 4, 1, 1, 4); }),
            "Fehler\tbei VEK_2D.swap(1,1,4): falsches s1\toder s2\nFILE = w.cpp, LINE = 4\n");
}

// ---------------------------------------------------------------- order

TEST_F(Vek2DTest, SortAndSortDescOrderTheUsedPart) {
  A16 a;
  Build<int16_t>(a, {{3, 1, 2}, {3, 1, 2}, {4, 1}}, 5);
  // The 9 and -9 sit behind the used length of 3. Sorting by capacity would pull them into the
  // order, so they must stay in columns 4 and 5.
  a(KPOS, 1, 4) = 9;
  a(KPOS, 1, 5) = -9;
  a.Sort(KPOS, 1);
  EXPECT_EQ(Elements(a, 1, 5), (Row{1, 2, 3, 9, -9}));
  a.SortDesc(KPOS, 2);
  EXPECT_EQ(Elements(a, 2, 3), (Row{3, 2, 1}));
  a.X2Used(KPOS, 3) = 1;
  a.SortDesc(KPOS, 3);
  EXPECT_EQ(Elements(a, 3, 2), (Row{4, 1}));
}

TEST_F(Vek2DTest, SortStops) {
  A16 a;
  Build<int16_t>(a, {{1}, {}}, 0);
  a.ReAlloc(KPOS, 2, 3);  // row 2: capacity 3, used 0
  a.ReAlloc(KPOS, 3);     // row 3: no storage
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  // The checks run in the order row number, capacity, used length. Row 3 has both capacity and
  // used length 0 and therefore reports x2_dim, while row 2 gets as far as x2_used.
  const Case cases[] = {
      {[&] { a.Sort("s.cpp", 5, 4); }, "Fehler bei VEK_2D<T>::Sort(4) mit x1_dim=3\n"},
      {[&] { a.Sort("s.cpp", 5, 3); }, "Fehler bei VEK_2D<T>::Sort(3)\tmit x2_dim[z]==0\n"},
      {[&] { a.Sort("s.cpp", 5, 2); }, "Fehler bei VEK_2D<T>::Sort(2)\tmit x2_used[z]==0\n"},
      {[&] { a.SortDesc("s.cpp", 5, 0); }, "Fehler bei\tVEK_2D<T>::SortDesc(0) mit x1_dim=3\n"},
      {[&] { a.SortDesc("s.cpp", 5, 3); }, "Fehler bei VEK_2D<T>::SortDesc(3) mit\tx2_dim[z]==0\n"},
      {[&] { a.SortDesc("s.cpp", 5, 2); }, "Fehler bei VEK_2D<T>::SortDesc(2) mit\tx2_used[z]==0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(StopText(c.call), std::string(c.text) + "FILE = s.cpp, LINE = 5\n");
}

TEST_F(Vek2DTest, SortsAgreeWithAReferenceSortOnRandomRows) {
  // A fixed seed makes a failing round repeatable.
  std::mt19937 rng(777);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(rng() % 50);
    Row values(n);
    // The values run from -7 to 7, so longer rows are bound to hold duplicates. The remainder is
    // turned into an int before 7 is taken off, because the generator's result is unsigned and 3 -
    // 7 would wrap around.
    for (auto& x : values) x = static_cast<int16_t>(static_cast<int>(rng() % 15) - 7);
    A16 a;
    Build<int16_t>(a, {values, values});
    a.Sort(KPOS, 1);
    a.SortDesc(KPOS, 2);
    Row up = values, down = values;
    std::sort(up.begin(), up.end());
    std::sort(down.begin(), down.end(), std::greater<>());
    ASSERT_EQ(Elements(a, 1, n), up);
    ASSERT_EQ(Elements(a, 2, n), down);
  }
}

TEST_F(Vek2DTest, SignedByteRowsOrderAsSignedNumbers) {
  VEK_2D<int8_t> a;
  const int8_t minus56 = static_cast<int8_t>(200);  // the byte 200 read as a signed number
  ASSERT_EQ(minus56, -56);
  // Compared as unsigned bytes, -56 would count as 200 and sort after 100; the expected orders and
  // both Vergl results hold only for signed comparison.
  Build<int8_t>(a, {{100, minus56, 3}, {100, minus56, 3}, {minus56}, {100}});
  a.Sort(KPOS, 1);
  EXPECT_EQ(Elements(a, 1, 3), (std::vector<int8_t>{-56, 3, 100}));
  a.SortDesc(KPOS, 2);
  EXPECT_EQ(Elements(a, 2, 3), (std::vector<int8_t>{100, 3, -56}));
  EXPECT_EQ(a.Vergl(KPOS, 3, a, 4), -1);
  EXPECT_EQ(a.Vergl(KPOS, 4, a, 3), 1);
}

TEST_F(Vek2DTest, VerglOrdersRowsLexicographically) {
  struct Case {
    Row a, b;
    int16_t result;
  };
  // The first differing element decides, so {3} is greater than {1, 5} although it is shorter. If
  // one row is the beginning of the other, the longer one is greater.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2}, 1},
      {{1, 2}, {1, 3}, -1},
      {{3}, {1, 5}, 1},
      {{1, 2}, {1, 2, 3}, -1},
      {{}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
    A16 a, b;
    Build<int16_t>(a, {c.a});
    // The compared row is number 2 here and number 1 in a, so mixing up the two row arguments
    // would show.
    Build<int16_t>(b, {{}, c.b});
    EXPECT_EQ(a.Vergl(KPOS, 1, b, 2), c.result);
  }
  A16 a;
  Build<int16_t>(a, {{4, 5, 6}});
  EXPECT_EQ(a.Vergl(KPOS, 1, a, 1), 0);
  EXPECT_EQ(StopText([&] { a.Vergl("v.cpp", 7, 2, a, 1); }),
            "VEK_2D<T>::Vergl(z,VEK_2D<T>& V,v_nr) mit falschem z\nFILE = v.cpp, LINE = 7\n");
  EXPECT_EQ(StopText([&] { a.Vergl("v.cpp", 7, 1, a, 2); }),
            "VEK_2D<T>::Vergl(z,VEK_2D<T>& V,v_nr) mit falscher v_nr\nFILE = v.cpp, LINE = 7\n");
}

TEST_F(Vek2DTest, UsedLengthBeyondCapacityEndsInTheAccessStopOfTheStep) {
  // Steps the template performs itself name cdaty and their own line.
  EXPECT_EQ(StopText([] {
              A16 a, b;
              Build<int16_t>(a, {{1, 2}});
              Build<int16_t>(b, {{1, 2}});
              // Both used lengths are 3 on rows of capacity 2. The lengths agree and the first two
              // elements are equal, so the comparison goes on to column 3, where the access check
              // stops it.
              a.X2Used(KPOS, 1) = b.X2Used(KPOS, 1) = 3;
              (void)(a == b);
            }),
            "Fehler bei VEK_2D-Zugriff\tmit x1_dim=1 z=1 s=3x2_dim[z]=2\nFILE = cdaty, LINE = 601\n");
  EXPECT_EQ(StopText([] {
              A16 a;
              Build<int16_t>(a, {{2, 1}});
              // Sort itself rejects only a used length of zero, so a length that is too large is
              // caught by the element access at column 3.
              a.X2Used(KPOS, 1) = 3;
              a.Sort(KPOS, 1);
            }),
            "Fehler bei VEK_2D-Zugriff\tmit x1_dim=1 z=1 s=3x2_dim[z]=2\nFILE = cdaty, LINE = 402\n");
}

// ---------------------------------------------------------------- mended faults

TEST_F(Vek2DTest, MendedSelfAssignmentLeavesTheArrayUnchanged) {
  const std::vector<std::vector<Row>> shapes = {{}, {{1}}, {{1, 2}, {}, {3, 4, 5}}};
  for (const auto& shape : shapes) {
    // The expected array is built separately, so it cannot be damaged along with the one assigned
    // to itself.
    A16 a, expected;
    Build(a, shape, 2);
    Build(expected, shape, 2);
    A16& alias = a;
    a = alias;
    EXPECT_TRUE(a == expected);
    EXPECT_EQ(a.X1Dim(), expected.X1Dim());
    for (int z = 1; z <= a.X1Dim(); ++z) EXPECT_EQ(a.X2Dim(KPOS, z), expected.X2Dim(KPOS, z));
  }
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(Vek2DTest, MendedGrowthZeroFillsAndUsedCountsStartAtZero) {
  struct Case {
    int first, second;
  };
  const Case cases[] = {{1, 2}, {3, 5}, {2, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " -> " + std::to_string(c.second));
    A16 a;
    EXPECT_EQ(a.X1Used(), 0);
    a.REALLOC(KPOS, 2, c.first);
    EXPECT_EQ(a.X2Used(KPOS, 1), 0);
    // Filling the old columns with -1 lets the check tell kept elements from new ones: for 3 -> 5,
    // columns 1 to 3 must still be -1 and columns 4 and 5 must be 0.
    for (int s = 1; s <= c.first; ++s) a(KPOS, 1, s) = -1;
    // Row 1 grows through ReAlloc and row 2 through the REALLOC after it, so both ways of growing
    // are checked for zero filling.
    a.ReAlloc(KPOS, 1, c.second);
    a.REALLOC(KPOS, 2, c.second);
    for (int s = 1; s <= c.second; ++s) {
      ASSERT_EQ(a(KPOS, 1, s), s <= c.first ? -1 : 0) << s;
      ASSERT_EQ(a(KPOS, 2, s), 0) << s;
    }
  }
}

TEST_F(Vek2DTest, MendedFailedFirstAllocationLeavesAnEmptyDestroyableArray) {
  // The row table takes three allocations; each may be the one that fails.
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    {
      // The inner block ends the array's life before the error file is looked at, so destroying it
      // after the failed allocation is part of the test.
      A16 a;
      kernel::testing_hooks::FailAllocation(nth);
      a.REALLOC("m.cpp", 40, 3, 2);
      // Running out of memory does not stop the program: ok turns false and the call returns. The
      // message names cdaty because REALLOC made the failing ReAlloc call itself.
      EXPECT_FALSE(a.ok);
      EXPECT_EQ(a.X1Dim(), 0);
      EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_2D-ReAlloc !!\nFILE = cdaty, LINE = 784\n");
      EXPECT_EQ(StopText([&] { a("m.cpp", 41, 1, 1); }),
                "Fehler bei VEK_2D-Zugriff\tmit x1_dim=0 z=1 s=1\nFILE = m.cpp, LINE = 41\n");
    }
    EXPECT_EQ(ErrFile(), "");
  }
}

TEST_F(Vek2DTest, FailedGrowthKeepsRowsAndStopsTheCompositeMembers) {
  A16 a;
  Build<int16_t>(a, {{1, 2}, {3}});
  // The table already has 2 rows, and these must survive a growth that fails halfway. ReAlloc is
  // called directly here, so the message carries the caller's f.cpp position.
  kernel::testing_hooks::FailAllocation(2);  // the second table of the row-table growth
  a.ReAlloc("f.cpp", 50, 10);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.X1Dim(), 2);
  EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_2D-ReAlloc !!\nFILE = f.cpp, LINE = 50\n");
  EXPECT_EQ(Elements(a, 1, 2), (Row{1, 2}));

  A16 b;
  Build<int16_t>(b, {{1, 2}, {3}, {4}});
  // The array already has 3 rows, so the row table needs no allocation and the first one belongs
  // to row 1, growing from 2 to 5. REALLOC gives up there, which leaves row 2 at capacity 1.
  kernel::testing_hooks::FailAllocation(1);  // row 1's growth
  b.REALLOC(KPOS, 3, 5);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_2D-ReAlloc !!\nFILE = cdaty, LINE = 786\n");
  EXPECT_EQ(b.X2Dim(KPOS, 1), 2);  // unchanged
  EXPECT_EQ(b.X2Dim(KPOS, 2), 1);  // not reached
  EXPECT_EQ(Elements(b, 1, 2), (Row{1, 2}));

  A16 c;
  // The copy first makes the three allocations of its row table, so the fourth is the storage of
  // row 1. The table then stands with 2 rows, but row 1 has capacity 0.
  kernel::testing_hooks::FailAllocation(4);  // the first row of the copy
  c = a;
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.X1Dim(), 2);
  EXPECT_EQ(c.X2Dim(KPOS, 1), 0);
  EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_2D-ReAlloc !!\nFILE = cdaty, LINE = 485\n");
}

// ---------------------------------------------------------------- element types

template <class T>
class Vek2DTypes : public vek_test::VekTest {};
using Vek2ElementTypes = ::testing::Types<int8_t, uint8_t, int16_t, int32_t, uint32_t, float, double>;
// Runs the test below once for each listed element type, so a failure names the type it belongs
// to.
TYPED_TEST_SUITE(Vek2DTypes, Vek2ElementTypes);

TYPED_TEST(Vek2DTypes, GrowCopyCompareSortAndSwap) {
  using T = TypeParam;
  VEK_2D<T> a;
  Build<T>(a, {{T(3), T(1), T(2)}, {T(5)}});
  a.ReAlloc(KPOS, 2, 3);
  EXPECT_EQ(a(KPOS, 2, 3), T(0));
  VEK_2D<T> b;
  b = a;
  EXPECT_TRUE(b == a);
  b.Sort(KPOS, 1);
  EXPECT_EQ(Elements(b, 1, 3), (std::vector<T>{T(1), T(2), T(3)}));
  // The first elements decide: the sorted row starts with 1 and the unsorted one in a with 3.
  EXPECT_EQ(b.Vergl(KPOS, 1, a, 1), -1);
  b.SWAP(KPOS, 1, a, 2);
  // The used lengths moved with the rows: b's row 1 now holds the single 5, and a's row 2 the
  // three sorted values.
  EXPECT_EQ(b.X2Used(KPOS, 1), 1);
  EXPECT_EQ(a.X2Used(KPOS, 2), 3);
  VEK_1D<T> v;
  v.ReAlloc(KPOS, 2);
  // Element 1 is never written; the 0 expected for it below comes from the zero filling of the
  // vector's own growth.
  v(KPOS, 2) = T(9);
  v.x1_used = 2;
  a.ISGLEICH(KPOS, 1, v);
  EXPECT_EQ(Elements(a, 1, 2), (std::vector<T>{T(0), T(9)}));
  a.Id(KPOS, 1);
  EXPECT_EQ(Elements(a, 1, 2), (std::vector<T>{T(1), T(2)}));
}

}  // namespace
