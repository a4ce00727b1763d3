#include "kernel/foundation/vek_3d.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/foundation/vek_test_support.h"

namespace {

using C32 = VEK_3D<int32_t>;
using Cell = std::vector<int32_t>;

// Elements 1..to of cell (x1, x2).
template <class T>
std::vector<T> Elements(const VEK_3D<T>& a, int x1, int x2, int to) {
  std::vector<T> out;
  for (int k = 1; k <= to; ++k) out.push_back(a("elements", 1, x1, x2, k));
  return out;
}

// Cell (x1, x2) of an array that has the plane and the cell: capacity
// max(cap, values), the values from 1 on, used count = number of values.
void SetCell(C32& a, int x1, int x2, const Cell& values, int cap = 0) {
  a.ReAlloc("set", 1, x1, x2, std::max<int>(cap, static_cast<int>(values.size())));
  for (std::size_t k = 0; k < values.size(); ++k) a("set", 2, x1, x2, static_cast<int>(k) + 1) = values[k];
  a.X3Used("set", 3, x1, x2) = static_cast<int32_t>(values.size());
}

class Vek3DTest : public vek_test::VekTest {};

// Two planes: plane 1 with one cell, plane 2 with three cells; cell (2, 1) has capacity 4; plane 3 exists without cells.
void Shape(C32& a) {
  a.ReAlloc("shape", 1, 3);
  a.ReAlloc("shape", 2, 1, 1);
  a.ReAlloc("shape", 3, 2, 3);
  a.ReAlloc("shape", 4, 2, 1, 4);
}

// ---------------------------------------------------------------- access

TEST_F(Vek3DTest, AccessOutsideACellStopsNamingTheExceededDimension) {
  struct Case {
    const char* name;
    int x1, x2, x3;
    const char* text;
  };
  const Case cases[] = {
      {"element beyond the cell", 2, 1, 7, "Fehler bei\tVEK_3D::operator()(2,1,7)\nx3_dim[x1][x2]\t= 4\n"},
      {"element 0", 2, 1, 0, "Fehler bei\tVEK_3D::operator()(2,1,0)\nx3_dim[x1][x2]\t= 4\n"},
      {"cell without storage", 2, 2, 1, "Fehler bei\tVEK_3D::operator()(2,2,1)\nx3_dim[x1][x2]\t= 0\n"},
      {"cell beyond the plane", 2, 4, 1, "Fehler bei\tVEK_3D::operator()(2,4,1)\nx2_dim[x1] = 3\n"},
      {"plane without cells", 3, 1, 1, "Fehler bei\tVEK_3D::operator()(3,1,1)\nx2_dim[x1] = 0\n"},
      {"plane beyond the planes", 4, 1, 1, "Fehler bei\tVEK_3D::operator()(4,1,1)\nx1_dim\t= 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = StopText([&] {
      C32 a;
      Shape(a);
      a("user.cpp", 310, c.x1, c.x2, c.x3) = 1;
    });
    EXPECT_EQ(text, std::string(c.text) + "FILE = user.cpp, LINE = 310\n");
  }
  EXPECT_EQ(StopText([] {
              C32 fresh;
              fresh("user.cpp", 5, 1, 1, 1);
            }),
            "Fehler bei\tVEK_3D::operator()(1,1,1)\nx1_dim\t= 0\nFILE = user.cpp, LINE = 5\n");
}

TEST_F(Vek3DTest, MendedAccessTextBelowIndexOneReadsOnlyCheckedEntries) {
  // An index below 1 names its own level; no table is read at that index.
  struct Case {
    int x1, x2, x3;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, 1, "Fehler bei\tVEK_3D::operator()(0,1,1)\nx1_dim\t= 3\n"},
      {-1, 1, 1, "Fehler bei\tVEK_3D::operator()(-1,1,1)\nx1_dim\t= 3\n"},
      {INT_MIN, 0, 0, "Fehler bei\tVEK_3D::operator()(-2147483648,0,0)\nx1_dim\t= 3\n"},
      {2, 0, 1, "Fehler bei\tVEK_3D::operator()(2,0,1)\nx2_dim[x1] = 3\n"},
      {2, -5, 1, "Fehler bei\tVEK_3D::operator()(2,-5,1)\nx2_dim[x1] = 3\n"},
      {3, 0, 1, "Fehler bei\tVEK_3D::operator()(3,0,1)\nx2_dim[x1] = 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StopText([&] {
                C32 a;
                Shape(a);
                a("u.cpp", 9, c.x1, c.x2, c.x3);
              }),
              std::string(c.text) + "FILE = u.cpp, LINE = 9\n");
  }
}

TEST_F(Vek3DTest, CountAccessorsCheckTheirLevels) {
  C32 a;
  Shape(a);
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  const Case cases[] = {
      {[&] { a.X2Used("x.cpp", 2, 0); }, "VEK_3D<T>::X2Used(x1) mit x1 < 1\n"},
      {[&] { a.X2Used("x.cpp", 2, 4); }, "VEK_3D<T>::X2Used(x1) mit x1 > x1_dim\n"},
      {[&] { a.X2Dim("x.cpp", 2, 0); }, "VEK_3D<T>::X2Dim(x1) mit x1\t< 1\n"},
      {[&] { a.X2Dim("x.cpp", 2, 4); }, "VEK_3D<T>::X2Dim(x1) mit x1\t> x1_dim\n"},
      {[&] { a.X3Used("x.cpp", 2, 0, 1); }, "VEK_3D<T>::X3Used(x1,x2) mit x1 <\t1\n"},
      {[&] { a.X3Used("x.cpp", 2, 4, 1); }, "VEK_3D<T>::X3Used(x1,x2) mit x1 >\tx1_dim\n"},
      {[&] { a.X3Used("x.cpp", 2, 2, 0); }, "VEK_3D<T>::X3Used(x1,x2) mit x2 <\t1\n"},
      {[&] { a.X3Used("x.cpp", 2, 2, 4); }, "VEK_3D<T>::X3Used(x1,x2) mit x2 >\tx2_dim[x1]\n"},
      {[&] { a.X3Dim("x.cpp", 2, 0, 1); }, "VEK_3D<T>::X3Dim(x1,x2) mit\tx1 < 1\n"},
      {[&] { a.X3Dim("x.cpp", 2, 4, 1); }, "VEK_3D<T>::X3Dim(x1,x2) mit\tx1 > x1_dim\n"},
      {[&] { a.X3Dim("x.cpp", 2, 2, 0); }, "VEK_3D<T>::X3Dim(x1,x2) mit\tx2 < 1\n"},
      {[&] { a.X3Dim("x.cpp", 2, 3, 1); }, "VEK_3D<T>::X3Dim(x1,x2) mit\tx2 > x2_dim[x1]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(StopText(c.call), std::string(c.text) + "FILE = x.cpp, LINE = 2\n");
  EXPECT_EQ(a.X2Dim(KPOS, 2), 3);
  EXPECT_EQ(a.X3Dim(KPOS, 2, 1), 4);
  EXPECT_EQ(a.X3Dim(KPOS, 2, 2), 0);
  a.X2Used(KPOS, 2) = 2;
  a.X3Used(KPOS, 2, 1) = 3;
  EXPECT_EQ(a.X2Used(KPOS, 2), 2);
  EXPECT_EQ(a.X3Used(KPOS, 2, 1), 3);
}

TEST_F(Vek3DTest, ResizingMembersCheckTheirArguments) {
  C32 a;
  Shape(a);
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  const Case cases[] = {
      {[&] { a.ReAlloc("r.cpp", 3, -1); }, "\tVEK_3D<T>::ReAlloc(x1) mit x1 <\t0\n"},
      {[&] { a.ReAlloc("r.cpp", 3, 0, 1); }, "\tVEK_3D<T>::ReAlloc(x1,x2) mit x1 < 1\n"},
      {[&] { a.ReAlloc("r.cpp", 3, 4, 1); }, "\tVEK_3D<T>::ReAlloc(x1,x2) mit x1 > x1_dim\n"},
      {[&] { a.ReAlloc("r.cpp", 3, 1, -1); }, "\tVEK_3D<T>::ReAlloc(x1,x2) mit x2 < 0\n"},
      {[&] { a.ReAlloc("r.cpp", 3, 0, 1, 1); }, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x1 < 1\n"},
      {[&] { a.ReAlloc("r.cpp", 3, 4, 1, 1); }, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x1 > x1_dim\n"},
      {[&] { a.ReAlloc("r.cpp", 3, 2, 0, 1); }, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x2 < 1\n"},
      {[&] { a.ReAlloc("r.cpp", 3, 3, 1, 1); }, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x2 > x2_dim[x1]\n"},
      {[&] { a.ReAlloc("r.cpp", 3, 2, 1, -1); }, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x3 < 0\n"},
      {[&] { a.REALLOC_x1("r.cpp", 3, 0, 1, 1); }, "VEK_3D<T>::REALLOC_x1 mit x1 < 1\n"},
      {[&] { a.REALLOC_x1("r.cpp", 3, 4, 1, 1); }, "VEK_3D<T>::REALLOC_x1 mit x1 > x1_dim\n"},
      {[&] { a.REALLOC_x1("r.cpp", 3, 1, -1, 1); }, "VEK_3D<T>::REALLOC_x1 (x2 < 0)||(x3 < 0)\n"},
      {[&] { a.REALLOC_x1("r.cpp", 3, 1, 1, -1); }, "VEK_3D<T>::REALLOC_x1 (x2 < 0)||(x3 < 0)\n"},
      {[&] { a.REALLOC("r.cpp", 3, -1, 0, 0); }, "VEK_3D<T>::REALLOC (x1 <\t0)||(x2\t< 0)||(x3 < 0)\n"},
      {[&] { a.REALLOC("r.cpp", 3, 0, -1, 0); }, "VEK_3D<T>::REALLOC (x1 <\t0)||(x2\t< 0)||(x3 < 0)\n"},
      {[&] { a.REALLOC("r.cpp", 3, 0, 0, -1); }, "VEK_3D<T>::REALLOC (x1 <\t0)||(x2\t< 0)||(x3 < 0)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(StopText(c.call), std::string(c.text) + "FILE = r.cpp, LINE = 3\n");
  EXPECT_EQ(StopText([] {
              C32 fresh;
              fresh.ReAlloc("r.cpp", 4, 1, 1);
            }),
            "\tVEK_3D<T>::ReAlloc(x1,x2) mit x1 > x1_dim\nFILE = r.cpp, LINE = 4\n");
}

// ---------------------------------------------------------------- growth

TEST_F(Vek3DTest, EveryLevelGrowsExactlyKeepsItsContentsAndZeroesWhatItAdds) {
  C32 a;
  a.ReAlloc(KPOS, 0);
  EXPECT_EQ(a.X1Dim(), 0);
  a.x1_used = 9;
  a.ReAlloc(KPOS, 2);  // the first planes reset the used plane count
  EXPECT_EQ(a.x1_used, 0);
  a.ReAlloc(KPOS, 1, 2);
  SetCell(a, 1, 2, {7, 8, 9});
  a.X3Used(KPOS, 1, 2) = 2;
  a.x1_used = 1;
  a.ReAlloc(KPOS, 1, 2, 5);
  EXPECT_EQ(Elements(a, 1, 2, 5), (Cell{7, 8, 9, 0, 0}));
  EXPECT_EQ(a.X3Used(KPOS, 1, 2), 2);
  a.ReAlloc(KPOS, 1, 2, 2);  // fewer elements: nothing
  EXPECT_EQ(a.X3Dim(KPOS, 1, 2), 5);
  a.ReAlloc(KPOS, 1, 4);
  EXPECT_EQ(a.X2Dim(KPOS, 1), 4);
  EXPECT_EQ(a.X3Dim(KPOS, 1, 4), 0);
  EXPECT_EQ(a.X3Used(KPOS, 1, 4), 0);
  a.ReAlloc(KPOS, 1, 1);  // fewer cells: nothing
  EXPECT_EQ(a.X2Dim(KPOS, 1), 4);
  a.ReAlloc(KPOS, 6);
  EXPECT_EQ(a.X1Dim(), 6);
  EXPECT_EQ(a.x1_used, 1);
  EXPECT_EQ(a.X2Dim(KPOS, 6), 0);
  EXPECT_EQ(a.X2Used(KPOS, 6), 0);
  a.ReAlloc(KPOS, 3);  // fewer planes: nothing
  EXPECT_EQ(a.X1Dim(), 6);
  EXPECT_EQ(Elements(a, 1, 2, 5), (Cell{7, 8, 9, 0, 0}));
  // a cell's first storage sets its used count to 0
  a.X3Used(KPOS, 1, 3) = 4;
  a.ReAlloc(KPOS, 1, 3, 2);
  EXPECT_EQ(a.X3Used(KPOS, 1, 3), 0);
  EXPECT_EQ(Elements(a, 1, 3, 2), (Cell{0, 0}));
}

TEST_F(Vek3DTest, REALLOCShapesAnEmptyArrayAndOnlyGrowsAFullOne) {
  C32 a;
  a.REALLOC(KPOS, 2, 3, 4);
  EXPECT_EQ(a.X1Dim(), 2);
  EXPECT_EQ(a.x1_used, 0);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(a.X2Dim(KPOS, i), 3);
    EXPECT_EQ(a.X2Used(KPOS, i), 0);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(a.X3Dim(KPOS, i, j), 4);
      EXPECT_EQ(a.X3Used(KPOS, i, j), 0);
      EXPECT_EQ(Elements(a, i, j, 4), Cell(4, 0));
    }
  }
  SetCell(a, 1, 1, {1, 2, 3, 4, 5, 6});
  a.ReAlloc(KPOS, 3);
  a.REALLOC_x1(KPOS, 3, 4, 1);
  a.REALLOC(KPOS, 1, 2, 2);
  EXPECT_EQ(a.X3Dim(KPOS, 1, 1), 6);  // larger capacity stays
  EXPECT_EQ(Elements(a, 1, 1, 6), (Cell{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(a.X2Dim(KPOS, 1), 3);
  EXPECT_EQ(a.X2Dim(KPOS, 3), 4);
  EXPECT_EQ(a.X3Dim(KPOS, 3, 4), 1);
  C32 none;
  none.REALLOC(KPOS, 0, 5, 5);
  EXPECT_EQ(none.X1Dim(), 0);
  none.REALLOC(KPOS, 2, 0, 5);
  EXPECT_EQ(none.X2Dim(KPOS, 2), 0);
}

// ---------------------------------------------------------------- copies and exchanges

TEST_F(Vek3DTest, CellCopyTakesTheSourceCapacity) {
  struct Case {
    const char* name;
    int source_cap, target_cap;
  };
  const Case cases[] = {{"smaller source", 2, 5}, {"larger source", 5, 2}, {"equal", 3, 3}, {"source without storage", 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C32 src, dst;
    src.REALLOC(KPOS, 1, 2, 0);
    src.ReAlloc(KPOS, 1, 2, c.source_cap);
    for (int k = 1; k <= c.source_cap; ++k) src(KPOS, 1, 2, k) = 10 * k;
    src.X3Used(KPOS, 1, 2) = 1;
    dst.REALLOC(KPOS, 2, 1, c.target_cap);
    for (int k = 1; k <= c.target_cap; ++k) dst(KPOS, 2, 1, k) = -1;
    dst.ISGLEICH(KPOS, 2, 1, src, 1, 2);
    EXPECT_EQ(dst.X3Dim(KPOS, 2, 1), c.source_cap);
    EXPECT_EQ(dst.X3Used(KPOS, 2, 1), 1);
    EXPECT_EQ(Elements(dst, 2, 1, c.source_cap), Elements(src, 1, 2, c.source_cap));
  }
}

TEST_F(Vek3DTest, CellCopyWithinOneArrayAndItsChecks) {
  C32 a;
  a.REALLOC(KPOS, 1, 2, 0);
  SetCell(a, 1, 1, {4, 5});
  a.ISGLEICH(KPOS, 1, 1, a, 1, 1);  // the same cell: nothing
  EXPECT_EQ(Elements(a, 1, 1, 2), (Cell{4, 5}));
  a.ISGLEICH(KPOS, 1, 2, a, 1, 1);
  EXPECT_EQ(Elements(a, 1, 2, 2), (Cell{4, 5}));
  EXPECT_EQ(a.X3Used(KPOS, 1, 2), 2);
  EXPECT_EQ(StopText([&] { a.ISGLEICH("i.cpp", 6, 2, 1, a, 1, 1); }),
            "VEK_3D<T>::ISGLEICH(znr1,znr2,VEK_3D<T> &V,qnr1,qnr2) mit falscher znr1\nFILE = i.cpp, LINE = 6\n");
  EXPECT_EQ(StopText([&] { a.ISGLEICH("i.cpp", 6, 1, 3, a, 1, 1); }),
            "VEK_3D<T>::ISGLEICH(znr1,znr2,VEK_3D<T> &V,qnr1,qnr2) mit falscher znr2\nFILE = i.cpp, LINE = 6\n");
  // a bad source cell ends in the capacity check of the step
  EXPECT_EQ(StopText([&] { a.ISGLEICH("i.cpp", 6, 1, 1, a, 1, 3); }),
            "VEK_3D<T>::X3Dim(x1,x2) mit\tx2 > x2_dim[x1]\nFILE = cdaty, LINE = 1200\n");
}

TEST_F(Vek3DTest, SwapWithARowTwiceRestoresBoth) {
  C32 a;
  a.REALLOC(KPOS, 2, 2, 0);
  SetCell(a, 2, 1, {1, 2, 3}, 5);
  VEK_2D<int32_t> rows;
  rows.REALLOC(KPOS, 3, 2);
  rows(KPOS, 3, 1) = 7;
  rows(KPOS, 3, 2) = 8;
  rows.X2Used(KPOS, 3) = 1;
  a.SWAP(KPOS, 2, 1, rows, 3);
  EXPECT_EQ(a.X3Dim(KPOS, 2, 1), 2);
  EXPECT_EQ(a.X3Used(KPOS, 2, 1), 1);
  EXPECT_EQ(Elements(a, 2, 1, 2), (Cell{7, 8}));
  EXPECT_EQ(rows.X2Dim(KPOS, 3), 5);
  EXPECT_EQ(rows.X2Used(KPOS, 3), 3);
  EXPECT_EQ(rows(KPOS, 3, 3), 3);
  a.SWAP(KPOS, 2, 1, rows, 3);
  EXPECT_EQ(a.X3Dim(KPOS, 2, 1), 5);
  EXPECT_EQ(a.X3Used(KPOS, 2, 1), 3);
  EXPECT_EQ(Elements(a, 2, 1, 5), (Cell{1, 2, 3, 0, 0}));
  EXPECT_EQ(rows.X2Dim(KPOS, 3), 2);
  EXPECT_EQ(rows.X2Used(KPOS, 3), 1);
  // an empty cell and a row hand over their storage as well
  a.SWAP(KPOS, 1, 1, rows, 3);
  EXPECT_EQ(rows.X2Dim(KPOS, 3), 0);
  EXPECT_EQ(Elements(a, 1, 1, 2), (Cell{7, 8}));

  struct Case {
    int x1, x2, vnr;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, 1, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>&\tV,vnr) mit x1 <\t1\n"},
      {3, 1, 1, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>&\tV,vnr) mit x1 >\tx1_dim\n"},
      {1, 0, 1, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>&\tV,vnr) mit x2 <\t1\n"},
      {1, 3, 1, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>&\tV,vnr) mit x2 >\tx2_dim[x1]\n"},
      {1, 1, 0, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>& V,vnr) mit vnr < 1\n"},
      {1, 1, 4, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>& V,vnr) mit vnr > V.X1Dim()\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StopText([&] { a.SWAP("w.cpp", 8, c.x1, c.x2, rows, c.vnr); }), std::string(c.text) + "FILE = w.cpp, LINE = 8\n");
}

TEST_F(Vek3DTest, AssignmentCopiesEveryLevel) {
  C32 src;
  src.REALLOC(KPOS, 2, 2, 1);
  src.ReAlloc(KPOS, 3);
  src.ReAlloc(KPOS, 2, 3);
  SetCell(src, 2, 3, {5, 6, 7}, 4);
  src.X2Used(KPOS, 2) = 3;
  src.x1_used = 2;
  C32 dst;
  dst.REALLOC(KPOS, 4, 4, 4);
  dst = src;
  EXPECT_EQ(dst.X1Dim(), 3);
  EXPECT_EQ(dst.x1_used, 2);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(dst.X2Dim(KPOS, i), src.X2Dim(KPOS, i));
    EXPECT_EQ(dst.X2Used(KPOS, i), src.X2Used(KPOS, i));
    for (int j = 1; j <= dst.X2Dim(KPOS, i); ++j) {
      ASSERT_EQ(dst.X3Dim(KPOS, i, j), src.X3Dim(KPOS, i, j));
      EXPECT_EQ(dst.X3Used(KPOS, i, j), src.X3Used(KPOS, i, j));
      EXPECT_EQ(Elements(dst, i, j, dst.X3Dim(KPOS, i, j)), Elements(src, i, j, src.X3Dim(KPOS, i, j)));
    }
  }
  EXPECT_EQ(Elements(dst, 2, 3, 4), (Cell{5, 6, 7, 0}));
  src(KPOS, 2, 3, 1) = 50;
  EXPECT_EQ(dst(KPOS, 2, 3, 1), 5);

  C32 empty;
  empty.x1_used = 6;
  dst = empty;
  EXPECT_EQ(dst.X1Dim(), 0);
  EXPECT_EQ(dst.x1_used, 6);
}

// ---------------------------------------------------------------- mended faults

TEST_F(Vek3DTest, MendedSelfAssignmentLeavesTheArrayUnchanged) {
  struct Case {
    int planes, cells, elements;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 4}};
  for (const Case& c : cases) {
    C32 a;
    a.REALLOC(KPOS, c.planes, c.cells, c.elements);
    if (c.planes > 0 && c.cells > 0 && c.elements > 0) a(KPOS, c.planes, c.cells, c.elements) = 42;
    a.x1_used = c.planes;
    C32& alias = a;
    a = alias;
    EXPECT_EQ(a.X1Dim(), c.planes);
    EXPECT_EQ(a.x1_used, c.planes);
    if (c.planes > 0 && c.cells > 0 && c.elements > 0) {
      EXPECT_EQ(a(KPOS, c.planes, c.cells, c.elements), 42);
    }
  }
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(Vek3DTest, MendedFailedFirstAllocationLeavesAnEmptyDestroyableArray) {
  // The planes take five tables; each may be the one that fails.
  for (int nth = 1; nth <= 5; ++nth) {
    SCOPED_TRACE(nth);
    {
      C32 a;
      kernel::testing_hooks::FailAllocation(nth);
      a.REALLOC("m.cpp", 70, 2, 2, 2);
      EXPECT_FALSE(a.ok);
      EXPECT_EQ(a.X1Dim(), 0);
      EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_3D:::ReAlloc(x1) !!\nFILE = cdaty, LINE = 1546\n");
      EXPECT_EQ(StopText([&] { a("m.cpp", 71, 1, 1, 1); }),
                "Fehler bei\tVEK_3D::operator()(1,1,1)\nx1_dim\t= 0\nFILE = m.cpp, LINE = 71\n");
    }
    EXPECT_EQ(ErrFile(), "");
  }
  // the three tables of a plane's cells
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    C32 a;
    a.ReAlloc(KPOS, 2);
    kernel::testing_hooks::FailAllocation(nth);
    a.ReAlloc("m.cpp", 72, 2, 3);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.X2Dim(KPOS, 2), 0);
    EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_3D<T>::ReAlloc(x1,x2)\nFILE = m.cpp, LINE = 72\n");
  }
}

TEST_F(Vek3DTest, FailedGrowthKeepsContentsAndStopsTheCompositeMembers) {
  C32 a;
  a.REALLOC(KPOS, 1, 2, 2);
  SetCell(a, 1, 1, {1, 2});
  kernel::testing_hooks::FailAllocation(1);
  a.ReAlloc("g.cpp", 80, 1, 1, 10);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(TakeErr(), "Kein Speicher in VEK_3D<T>::ReAlloc(x1,x2,x3)\nFILE = g.cpp, LINE = 80\n");
  EXPECT_EQ(a.X3Dim(KPOS, 1, 1), 2);
  EXPECT_EQ(Elements(a, 1, 1, 2), (Cell{1, 2}));

  for (int nth = 1; nth <= 5; ++nth) {  // any of the five plane tables
    SCOPED_TRACE(nth);
    C32 b;
    b.REALLOC(KPOS, 1, 1, 1);
    b(KPOS, 1, 1, 1) = 3;
    kernel::testing_hooks::FailAllocation(nth);
    b.ReAlloc("g.cpp", 81, 9);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.X1Dim(), 1);
    EXPECT_EQ(b(KPOS, 1, 1, 1), 3);
    EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_3D:::ReAlloc(x1) !!\nFILE = g.cpp, LINE = 81\n");
  }

  C32 c;
  kernel::testing_hooks::FailAllocation(7);  // 5 plane tables, 1 cell table of plane 1, then the second cell table
  c.REALLOC(KPOS, 2, 2, 2);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.X2Dim(KPOS, 1), 0);
  EXPECT_EQ(c.X2Dim(KPOS, 2), 0);  // not reached
  EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_3D<T>::ReAlloc(x1,x2)\nFILE = cdaty, LINE = 1574\n");

  C32 d;
  kernel::testing_hooks::FailAllocation(9);  // 5 plane tables, 3 cell tables, then the first cell of the copy
  d = a;
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.X3Dim(KPOS, 1, 1), 0);
  EXPECT_EQ(TakeErr(), "Kein Speicher in VEK_3D<T>::ReAlloc(x1,x2,x3)\nFILE = cdaty, LINE = 1118\n");
}

// ---------------------------------------------------------------- element types

template <class T>
class Vek3DTypes : public vek_test::VekTest {};
using Vek3ElementTypes = ::testing::Types<int8_t, int16_t, int32_t>;
TYPED_TEST_SUITE(Vek3DTypes, Vek3ElementTypes);

TYPED_TEST(Vek3DTypes, ShapeCopyAndExchange) {
  using T = TypeParam;
  VEK_3D<T> a;
  a.REALLOC(KPOS, 2, 2, 3);
  a(KPOS, 2, 2, 3) = T(-7);
  a.X3Used(KPOS, 2, 2) = 3;
  VEK_3D<T> b;
  b = a;
  EXPECT_EQ(b(KPOS, 2, 2, 3), T(-7));
  b.ISGLEICH(KPOS, 1, 1, a, 2, 2);
  EXPECT_EQ(b(KPOS, 1, 1, 3), T(-7));
  VEK_2D<T> rows;
  rows.ReAlloc(KPOS, 1);
  b.SWAP(KPOS, 1, 1, rows, 1);
  EXPECT_EQ(rows(KPOS, 1, 3), T(-7));
  EXPECT_EQ(b.X3Dim(KPOS, 1, 1), 0);
}

}  // namespace
