/*
 * Pins down how VEK_1D behaves at its edges: index checks, growth, assignment, comparison, sorting
 * and failed allocations. Elements count from 1, and slot 0 is reachable only while ab0 opens it;
 * x1_dim is the stored size, and x1_used is a count that element writes do not touch. Misuse ends
 * in a stop whose text StopText collects from a callable. A failed allocation instead reports,
 * clears ok and lets the code go on, which TakeErr and ErrFile check. Fill and Slots write and
 * read the elements through the checked access.
 */
#include "kernel/foundation/vek_1d.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/foundation/vek_1d_int16.h"
#include "kernel/foundation/vek_test_support.h"

namespace {

using V16 = VEK_1D<int16_t>;

// Sizes v to max(dim, values) and stores the values from index 1 on; the used count is the number of values.
void Fill(V16& v, const std::vector<int16_t>& values, int dim = 0) {
  // Fill(v, {1, 2, 3, 4}, 7) gives x1_dim 7 with slots 5 to 7 zero and a used count of 4. ReAlloc
  // does not shrink, so a vector that is already larger keeps its size.
  v.ReAlloc("fill", 1, std::max<int>(dim, static_cast<int>(values.size())));
  for (std::size_t k = 0; k < values.size(); ++k) v("fill", 2, static_cast<int>(k) + 1) = values[k];
  // Storing elements does not move the used count, so it is set here; the comparisons look at
  // nothing beyond it.
  v.x1_used = static_cast<int32_t>(values.size());
}

// Both ends are included. The reads are index-checked, so from = 0 needs ab0 = 1 and some storage.
std::vector<int16_t> Slots(const V16& v, int from, int to) {
  std::vector<int16_t> out;
  for (int i = from; i <= to; ++i) out.push_back(v("slots", 1, i));
  return out;
}

class Vek1DTest : public vek_test::VekTest {};

// ---------------------------------------------------------------- access

TEST_F(Vek1DTest, AccessOutsideTheValidIndicesStopsWithTheExactText) {
  struct Case {
    const char* name;
    int dim;
    int8_t ab0;
    int index;
    const char* text;
  };
  // An index is valid from 1, or from 0 with ab0 set, up to x1_dim; with x1_dim 0 nothing is
  // valid, not even an open slot 0. INT_MIN is among the rows because arithmetic on it inside a
  // check could overflow.
  const Case cases[] = {
      {"new vector", 0, 0, 1, "Fehler bei VEK_1D-Zugriff mit x1_dim=0\ti=1 ab0=0\n"},
      {"one past the end", 5, 0, 6, "Fehler bei VEK_1D-Zugriff mit x1_dim=5\ti=6 ab0=0\n"},
      {"index 0 closed", 5, 0, 0, "Fehler bei VEK_1D-Zugriff mit x1_dim=5\ti=0 ab0=0\n"},
      {"below an open 0", 5, 1, -1, "Fehler bei VEK_1D-Zugriff mit x1_dim=5\ti=-1 ab0=1\n"},
      {"open 0 without storage", 0, 1, 0, "Fehler bei VEK_1D-Zugriff mit x1_dim=0\ti=0 ab0=1\n"},
      {"most negative index", 5, 0, INT_MIN, "Fehler bei VEK_1D-Zugriff mit x1_dim=5\ti=-2147483648 ab0=0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = StopText([&] {
      V16 v;
      v.ReAlloc("setup.cpp", 1, c.dim);
      v.ab0 = c.ab0;
      v("caller.cpp", 77, c.index) = 1;
    });
    // The stop names the position passed with the access, not a place in the header.
    EXPECT_EQ(text, std::string(c.text) + "FILE = caller.cpp, LINE = 77\n");
  }
}

TEST_F(Vek1DTest, LowerBoundFollowsAb0) {
  V16 v;
  v.ReAlloc(KPOS, 5);
  v(KPOS, 1) = 11;
  v(KPOS, 5) = 55;
  // Slot 0 is allocated along with the others even while closed, so opening it later needs no
  // ReAlloc.
  v.ab0 = 1;
  v(KPOS, 0) = 7;
  EXPECT_EQ(Slots(v, 0, 5), (std::vector<int16_t>{7, 11, 0, 0, 0, 55}));
  // ab0 outside 0 and 1 never opens storage below slot 0
  v.ab0 = 3;
  EXPECT_EQ(v(KPOS, 0), 7);
  // With ab0 = 3 the lowest index is still 0; a bound computed as 1 - ab0 would be -2 and admit
  // -1.
  EXPECT_EQ(StopText([&] { v("c.cpp", 3, -1); }), "Fehler bei VEK_1D-Zugriff mit x1_dim=5\ti=-1 ab0=3\nFILE = c.cpp, LINE = 3\n");
}

// ---------------------------------------------------------------- growth

TEST_F(Vek1DTest, ReAllocGrowsExactlyAndNeverShrinks) {
  V16 v;
  // Set before there is storage, to show at the end that no ReAlloc touches it.
  v.x1_used = 2;
  v.ReAlloc(KPOS, 0);
  EXPECT_EQ(v.x1_dim, 0);
  v.ReAlloc(KPOS, 5);
  EXPECT_EQ(v.x1_dim, 5);
  v.ab0 = 1;
  EXPECT_EQ(Slots(v, 0, 5), std::vector<int16_t>(6, 0));
  // The values 10 to 15 mark slots 0 to 5, so the growth to 8 below shows slot 0 moving along with
  // the rest and only slots 6 to 8 coming up zero.
  for (int i = 0; i <= 5; ++i) v(KPOS, i) = static_cast<int16_t>(10 + i);
  // A smaller request is ignored; the dimension stays 5.
  v.ReAlloc(KPOS, 3);
  EXPECT_EQ(v.x1_dim, 5);
  v.ReAlloc(KPOS, 8);
  EXPECT_EQ(v.x1_dim, 8);
  EXPECT_EQ(Slots(v, 0, 8), (std::vector<int16_t>{10, 11, 12, 13, 14, 15, 0, 0, 0}));
  EXPECT_EQ(v.x1_used, 2);
  EXPECT_EQ(v.ab0, 1);
  EXPECT_TRUE(v.ok);
}

TEST_F(Vek1DTest, NegativeSizeStops) {
  EXPECT_EQ(StopText([] {
              V16 v;
              v.ReAlloc("r.cpp", 12, -1);
            }),
            "VEK_1D::ReAlloc mit i=-1 !!\nFILE = r.cpp, LINE = 12\n");
}

TEST_F(Vek1DTest, FreeReleasesStorageButKeepsUsedCount) {
  V16 v;
  Fill(v, {1, 2, 3, 4}, 7);
  // The used count stays at 4 over a dimension of 0. The comparisons stop when x1_used exceeds
  // x1_dim, so a caller has to reset it before comparing such a vector.
  v.FREE();
  EXPECT_EQ(v.x1_dim, 0);
  EXPECT_EQ(v.x1_used, 4);
  EXPECT_TRUE(v.ok);
  EXPECT_EQ(StopText([&] { v("f.cpp", 1, 1); }), "Fehler bei VEK_1D-Zugriff mit x1_dim=0\ti=1 ab0=0\nFILE = f.cpp, LINE = 1\n");
  v.FREE();  // nothing left to release
  EXPECT_EQ(v.x1_dim, 0);
  v.ReAlloc(KPOS, 2);  // usable again
  EXPECT_EQ(Slots(v, 1, 2), (std::vector<int16_t>{0, 0}));
}

TEST_F(Vek1DTest, ClearZeroesEveryStoredSlotAndKeepsUsedCount) {
  V16 v;
  Fill(v, {5, 6, 7});
  v.ab0 = 1;
  v(KPOS, 0) = 9;
  // Reaches the open slot 0 too; the used count stays 3 and now covers zeros.
  v.Clear();
  EXPECT_EQ(Slots(v, 0, 3), std::vector<int16_t>(4, 0));
  EXPECT_EQ(v.x1_used, 3);
  V16 empty;
  empty.Clear();
  EXPECT_EQ(empty.x1_dim, 0);
}

TEST_F(Vek1DTest, MissingStorageAtPositiveDimensionStopsTheDestructor) {
  // The destructor runs as the callable returns and finds a dimension of 3 with no storage. It has
  // no caller's position to report, so the text lacks FILE and LINE.
  EXPECT_EQ(StopText([] {
              V16 v;
              v.x1_dim = 3;  // a user wrote the field without storage behind it
            }),
            "Fehler bei VEK_1D-Destruktor !!\n");
}

// ---------------------------------------------------------------- assignment

TEST_F(Vek1DTest, AssignmentTakesDimensionElementsAndUsedCount) {
  V16 src;
  Fill(src, {4, 5, 6}, 6);
  // Lies beyond the used count of 3, yet must arrive in the copy: the stored slots are copied, not
  // just the used ones.
  src(KPOS, 6) = 9;
  V16 dst;
  Fill(dst, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  dst = src;
  // Unlike ReAlloc, assignment can shrink the target, here from 10 to 6.
  EXPECT_EQ(dst.x1_dim, 6);
  EXPECT_EQ(dst.x1_used, 3);
  EXPECT_EQ(Slots(dst, 1, 6), (std::vector<int16_t>{4, 5, 6, 0, 0, 9}));
  EXPECT_EQ(dst.ab0, 0);
  // the copy is independent of its source
  src(KPOS, 1) = 40;
  EXPECT_EQ(dst(KPOS, 1), 4);
}

TEST_F(Vek1DTest, CopyConstructionKeepsTheIndexBase) {
  V16 src;
  Fill(src, {1, 2});
  src.ab0 = 1;
  src(KPOS, 0) = 8;
  V16 copy(src);
  // Copy construction takes ab0 over from the source, whereas assignment leaves the target its
  // own.
  EXPECT_EQ(copy.ab0, 1);
  EXPECT_EQ(Slots(copy, 0, 2), (std::vector<int16_t>{8, 1, 2}));
  EXPECT_EQ(copy.x1_used, 2);
}

// ---------------------------------------------------------------- comparisons

TEST_F(Vek1DTest, EqualityComparesUsedElementsOnly) {
  struct Case {
    const char* name;
    std::vector<int16_t> a;
    int a_dim;
    std::vector<int16_t> b;
    int b_dim;
    bool equal;
  };
  // In the first row the dimensions 3 and 9 do not matter. In the second the extra element is 0,
  // so only the used counts, 2 and 3, tell the vectors apart.
  const Case cases[] = {
      {"same used part, other dimensions", {1, 2, 3}, 3, {1, 2, 3}, 9, true},
      {"different used counts", {1, 2}, 5, {1, 2, 0}, 5, false},
      {"one element differs", {1, 2, 3}, 3, {1, 7, 3}, 3, false},
      {"both unused", {}, 4, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V16 a, b;
    Fill(a, c.a, c.a_dim);
    Fill(b, c.b, c.b_dim);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(b == a, c.equal);
  }
  // elements beyond the used count play no part
  V16 a, b;
  Fill(a, {1, 2, 3});
  Fill(b, {1, 2, 9});
  a.x1_used = b.x1_used = 2;
  EXPECT_TRUE(a == b);
}

TEST_F(Vek1DTest, FloatElementsCompareExactly) {
  VEK_1D<float> a, b;
  a.ReAlloc(KPOS, 1);
  b.ReAlloc(KPOS, 1);
  a(KPOS, 1) = 0.1f;
  // Floats near 0.1 lie 2^-27 apart, about 7.5e-9, so adding 1e-7 moves the value by some 13
  // steps: a tolerance might hide that, an exact comparison may not.
  b(KPOS, 1) = 0.1f + 1e-7f;
  a.x1_used = b.x1_used = 1;
  EXPECT_FALSE(a == b);
  b(KPOS, 1) = 0.1f;
  EXPECT_TRUE(a == b);
}

TEST_F(Vek1DTest, UsedCountAboveDimensionStopsTheComparisons) {
  struct Case {
    const char* name;
    bool left_bad;
    // Called as compare(bad, good); the "other" rows swap the operands inside, so the faulty
    // vector comes second and the operator has to check its argument too.
    std::function<void(const V16&, const V16&)> compare;
    // The exit code StopText is to expect: 1 from ==, 2 from < and >.
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"== own", true, [](const V16& a, const V16& b) { (void)(a == b); }, 1,
       "VEK_1D::operator== mit x1_used > x1_dim\nx1_used = 5, x1_dim = 4\ncore dumped\t=> View\tstack !!\n"},
      {"== other", false, [](const V16& a, const V16& b) { (void)(b == a); }, 1,
       "VEK_1D::operator== mit V.x1_used > V.x1_dim\nV.x1_used =\t5, V.x1_dim = 4\ncore dumped\t=> View\tstack !!\n"},
      {"< own", true, [](const V16& a, const V16& b) { (void)(a < b); }, 2, "VEK_1D::operator< mit x1_used > x1_dim\n"},
      {"< other", false, [](const V16& a, const V16& b) { (void)(b < a); }, 2,
       "VEK_1D::operator< mit V.x1_used > V.x1_dim\n"},
      {"> own", true, [](const V16& a, const V16& b) { (void)(a > b); }, 2, "VEK_1D::operator> mit x1_used > x1_dim\n"},
      {"> other", false, [](const V16& a, const V16& b) { (void)(b > a); }, 2,
       "VEK_1D::operator> mit V.x1_used > V.x1_dim\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V16 bad, good;
    Fill(bad, {1, 2, 3, 4});
    // One above the dimension of 4, the smallest count that must stop; comparing that many
    // elements would run past the storage.
    bad.x1_used = 5;
    Fill(good, {1, 2});
    EXPECT_EQ(StopText([&] { c.compare(bad, good); }, c.code), c.text);
  }
}

TEST_F(Vek1DTest, OrderIsLexicographicWithPrefixFirst) {
  struct Case {
    std::vector<int16_t> a, b;
    bool less, greater;
  };
  // The first differing element decides, so {2} is greater than {1, 9} though shorter. Length
  // counts only when one vector is a prefix of the other: {1, 2} comes before {1, 2, 0}.
  const Case cases[] = {
      {{1, 2}, {1, 3}, true, false},
      {{1, 2}, {1, 2, 0}, true, false},
      {{1, 2}, {1, 2}, false, false},
      {{2}, {1, 9}, false, true},
      {{}, {-1}, true, false},
      {{-5, 7}, {-5, -7}, false, true},
  };
  for (const Case& c : cases) {
    V16 a, b;
    Fill(a, c.a);
    Fill(b, c.b);
    SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
    EXPECT_EQ(a < b, c.less);
    EXPECT_EQ(a > b, c.greater);
    EXPECT_EQ(b > a, c.less);  // the mirror image
    EXPECT_EQ(b < a, c.greater);
  }
}

// ---------------------------------------------------------------- swap and sort

TEST_F(Vek1DTest, SwapExchangesAndChecksBothIndices) {
  V16 v;
  Fill(v, {1, 2, 3, 4, 5});
  v.swap(KPOS, 1, 5);
  // Equal indices are allowed and change nothing.
  v.swap(KPOS, 2, 2);
  EXPECT_EQ(Slots(v, 1, 5), (std::vector<int16_t>{5, 2, 3, 4, 1}));
  // swap checks both indices itself and names the pair, so the text differs from that of a plain
  // access.
  EXPECT_EQ(StopText([&] { v.swap("s.cpp", 9, 1, 6); }), "VEK_1D<T>::swap(1,6) mit ab0=0\nFILE = s.cpp, LINE = 9\n");
  EXPECT_EQ(StopText([&] { v.swap("s.cpp", 9, 0, 2); }), "VEK_1D<T>::swap(0,2) mit ab0=0\nFILE = s.cpp, LINE = 9\n");
  v.ab0 = 1;
  // Slot 0 has held 0 until now; it takes the 5 that the first swap put into slot 1.
  v.swap(KPOS, 0, 1);
  EXPECT_EQ(v(KPOS, 0), 5);
  EXPECT_EQ(StopText([&] { v.swap("s.cpp", 4, 2, -1); }), "VEK_1D<T>::swap(2,-1) mit ab0=1\nFILE = s.cpp, LINE = 4\n");
}

TEST_F(Vek1DTest, QuickSortSortsTheRangeDecreasing) {
  V16 v;
  Fill(v, {3, 1, 4, 1, 5});
  // Both bounds are inclusive, and the order runs from large to small.
  v.QuickSort(1, 5);
  EXPECT_EQ(Slots(v, 1, 5), (std::vector<int16_t>{5, 4, 3, 1, 1}));
  // l >= r: nothing happens
  V16 w;
  Fill(w, {2, 9, 1});
  w.QuickSort(2, 2);
  w.QuickSort(3, 1);
  EXPECT_EQ(Slots(w, 1, 3), (std::vector<int16_t>{2, 9, 1}));
}

TEST_F(Vek1DTest, QuickSortAgreesWithAReferenceSortOnRandomRanges) {
  // The fixed seed gives the same 300 ranges in each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<int16_t> values(n);
    for (auto& x : values) x = static_cast<int16_t>(static_cast<int>(rng() % 21) - 10);  // many duplicates
    const int l = 1 + static_cast<int>(rng() % n);
    // l lies in 1 to n and r in l to n, so the range holds at least one element and stays inside
    // the vector: n = 10 and l = 4 let r run from 4 to 10.
    const int r = l + static_cast<int>(rng() % (n - l + 1));
    V16 v;
    Fill(v, values);
    v.QuickSort(l, r);
    std::vector<int16_t> expected = values;
    // Turns the inclusive range counted from 1 into a half-open one counted from 0: l = 2 and r =
    // 4 sort the offsets 1 to 3.
    std::sort(expected.begin() + (l - 1), expected.begin() + r, std::greater<>());
    // Compares all n slots, so a sort that moved anything outside l to r fails too.
    ASSERT_EQ(Slots(v, 1, n), expected) << "n=" << n << " l=" << l << " r=" << r;
  }
}

TEST_F(Vek1DTest, QuickSortLongSortedRunsStayShallow) {
  // Descending and ascending inputs of 200000 elements: recursion follows the smaller part.
  V16 v;
  const int n = 200000;
  v.ReAlloc(KPOS, n);
  // The modulus keeps the values inside int16_t and makes repeated ascending runs: 1 to 29999,
  // then 0 to 29999 again and again, the last run ending at 20000.
  for (int i = 1; i <= n; ++i) v(KPOS, i) = static_cast<int16_t>(i % 30000);
  v.QuickSort(1, n);
  // ASSERT ends the test at the first pair out of order instead of reporting up to 199999 of them.
  for (int i = 2; i <= n; ++i) ASSERT_GE(v(KPOS, i - 1), v(KPOS, i)) << i;
}

TEST_F(Vek1DTest, QuickSortBeyondTheDimensionEndsInTheAccessStop) {
  // QuickSort takes no position from its caller, so the stop carries the fixed one that the sort
  // passes on. Its name and number are part of the expected text: changing them in the header
  // breaks this test.
  EXPECT_EQ(StopText([] {
              V16 v;
              Fill(v, {3, 1, 4, 1, 5});
              v.QuickSort(1, 6);
            }),
            "Fehler bei VEK_1D-Zugriff mit x1_dim=5\ti=6 ab0=0\nFILE = cdaty, LINE = 266\n");
  // Here swap is the first to refuse, as slot 0 is closed, so the text is that of swap and not of
  // an access.
  EXPECT_EQ(StopText([] {
              V16 v;
              Fill(v, {3, 1, 4});
              v.QuickSort(0, 3);
            }),
            "VEK_1D<T>::swap(0,1) mit ab0=0\nFILE = cdaty, LINE = 262\n");
}

// ---------------------------------------------------------------- mended faults

TEST_F(Vek1DTest, MendedSelfAssignmentLeavesTheVectorUnchanged) {
  struct Case {
    std::vector<int16_t> values;
    int dim;
    int8_t ab0;
  };
  // Covers no storage with slot 0 closed and open, a dimension above the used count, and a full
  // vector with slot 0 open.
  const Case cases[] = {{{}, 0, 0}, {{}, 0, 1}, {{4, 5}, 6, 0}, {{4, 5, 6}, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    V16 v;
    Fill(v, c.values, c.dim);
    v.ab0 = c.ab0;
    V16& alias = v;
    // Assignment gives up the target's storage before it has the new one, as the dimension 0 after
    // a failed allocation in assignment shows. Unless it notices that both sides are the same
    // object, the elements would be lost here.
    v = alias;
    EXPECT_EQ(v.x1_dim, c.dim);
    EXPECT_EQ(v.x1_used, static_cast<int>(c.values.size()));
    EXPECT_EQ(v.ab0, c.ab0);
    EXPECT_TRUE(v.ok);
    for (std::size_t k = 0; k < c.values.size(); ++k) EXPECT_EQ(v(KPOS, static_cast<int>(k) + 1), c.values[k]);
  }
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(Vek1DTest, MendedGrowthZeroFillsAndUsedCountStartsAtZero) {
  struct Case {
    int first, second;
  };
  const Case cases[] = {{1, 2}, {5, 8}, {3, 1000}, {1000, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " -> " + std::to_string(c.second));
    V16 v;
    EXPECT_EQ(v.x1_used, 0);
    v.ReAlloc(KPOS, c.first);
    // The value -1 marks the old slots, so that after the growth they can be told from the added
    // ones, which must read 0.
    for (int i = 1; i <= c.first; ++i) v(KPOS, i) = -1;
    v.ReAlloc(KPOS, c.second);
    for (int i = 1; i <= c.second; ++i) ASSERT_EQ(v(KPOS, i), i <= c.first ? -1 : 0) << i;
  }
}

TEST_F(Vek1DTest, MendedFailedFirstAllocationLeavesAnEmptyDestroyableVector) {
  struct Case {
    int8_t ab0;
    int size;
  };
  const Case cases[] = {{0, 5}, {1, 1}, {0, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    {
      // Lives in its own block so that the destructor runs before the last ErrFile check, which
      // thereby covers destruction as well.
      V16 v;
      v.ab0 = c.ab0;
      // Only the next allocation fails; the ReAlloc to 2 further down succeeds again.
      kernel::testing_hooks::FailAllocation(1);
      v.ReAlloc("m.cpp", 31, c.size);
      EXPECT_FALSE(v.ok);
      EXPECT_EQ(v.x1_dim, 0);
      // The text names the size asked for, although the dimension stays 0.
      EXPECT_EQ(TakeErr(), "Kein Speicher\tbei VEK_1D-ReAlloc mit x1_dim=" + std::to_string(c.size) +
                               " !!\nFILE = m.cpp, LINE = 31\n");
      // no storage: access stops, destruction does not
      EXPECT_EQ(StopText([&] { v("m.cpp", 32, 1); }),
                "Fehler bei VEK_1D-Zugriff mit x1_dim=0\ti=1 ab0=" + std::to_string(c.ab0) + "\nFILE = m.cpp, LINE = 32\n");
      // ok stays cleared even when a later allocation succeeds
      v.ReAlloc(KPOS, 2);
      EXPECT_EQ(v.x1_dim, 2);
      EXPECT_FALSE(v.ok);
    }
    EXPECT_EQ(ErrFile(), "");
  }
}

TEST_F(Vek1DTest, FailedGrowthKeepsTheOldStorage) {
  V16 v;
  Fill(v, {7, 8, 9});
  kernel::testing_hooks::FailAllocation(1);
  v.ReAlloc("g.cpp", 5, 50);
  EXPECT_FALSE(v.ok);
  // The vector stays at 3 elements though 50 were asked for. Code that goes on after a ReAlloc
  // must look at ok before it uses the larger range.
  EXPECT_EQ(v.x1_dim, 3);
  EXPECT_EQ(Slots(v, 1, 3), (std::vector<int16_t>{7, 8, 9}));
  EXPECT_EQ(TakeErr(), "Kein Speicher bei VEK_1D::ReAlloc !!\nFILE = g.cpp, LINE = 5\n");
}

TEST_F(Vek1DTest, FailedAllocationInAssignmentCopiesNothing) {
  V16 src;
  Fill(src, {1, 2, 3});
  V16 dst;
  Fill(dst, {9});
  dst.x1_used = 1;
  kernel::testing_hooks::FailAllocation(1);
  dst = src;
  EXPECT_FALSE(dst.ok);
  // The old element is gone and nothing replaces it, while the used count still says 1, above the
  // dimension of 0.
  EXPECT_EQ(dst.x1_dim, 0);
  EXPECT_EQ(dst.x1_used, 1);
  // Assignment has no position argument either, so the text carries a fixed one.
  EXPECT_EQ(TakeErr(), "Kein Speicher\tbei VEK_1D-ReAlloc mit x1_dim=3 !!\nFILE = cdaty, LINE = 143\n");
}

TEST_F(Vek1DTest, MendedCopyAcrossIndexBasesAndFromEmptyVectors) {
  struct Case {
    const char* name;
    int8_t target_ab0, source_ab0;
    std::vector<int16_t> source;  // indices 1..n
    int16_t source_slot0;
    std::vector<int16_t> expected;  // the target from its lowest index on
  };
  const Case cases[] = {
      {"open 0 from closed 0", 1, 0, {4, 5}, 0, {0, 4, 5}},
      {"empty into open 0", 1, 0, {}, 0, {}},
      {"empty open 0 into open 0", 1, 1, {}, 0, {}},
      {"open 0 from open 0", 1, 1, {4, 5}, 3, {3, 4, 5}},
      {"closed 0 from open 0 leaves slot 0 behind", 0, 1, {4, 5}, 3, {4, 5}},
      {"closed from closed", 0, 0, {4, 5}, 0, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V16 src;
    Fill(src, c.source);
    src.ab0 = c.source_ab0;
    // An empty source has no slot 0 even when ab0 opens it, and writing there would stop.
    if (c.source_ab0 == 1 && !c.source.empty()) src(KPOS, 0) = c.source_slot0;
    src.x1_used = 7;  // taken over whatever it says
    V16 dst;
    Fill(dst, {1, 1, 1, 1});
    dst.ab0 = c.target_ab0;
    dst = src;
    EXPECT_TRUE(dst.ok);
    EXPECT_EQ(dst.x1_dim, static_cast<int>(c.source.size()));
    EXPECT_EQ(dst.x1_used, 7);
    EXPECT_EQ(dst.ab0, c.target_ab0);
    if (!c.expected.empty()) {
      // Starts at the target's lowest index: 0 when its ab0 is 1, and 1 when it is 0. An open slot
      // 0 whose counterpart in the source is closed reads 0, as in the first row.
      EXPECT_EQ(Slots(dst, 1 - c.target_ab0, dst.x1_dim), c.expected);
    }
  }
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(Vek1DTest, MendedComparisonAcrossIndexBasesReadsOnlyOpenSlots) {
  struct Case {
    const char* name;
    int8_t a_ab0, b_ab0;
    std::vector<int16_t> a, b;
    bool equal, less;
  };
  // Slot 0 counts only when both sides open and store it. In the second and third rows one side
  // keeps it closed, so the comparison starts at 1; in the last the empty side has no slots at all
  // and, as a prefix, is the smaller.
  const Case cases[] = {
      {"both open 0, both empty", 1, 1, {}, {}, true, false},
      {"open 0 against closed 0", 1, 0, {1, 2}, {1, 2}, true, false},
      {"closed 0 against open 0", 0, 1, {1, 2}, {1, 3}, false, true},
      {"open 0 empty against open 0 stored", 1, 1, {}, {5}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V16 a, b;
    Fill(a, c.a);
    Fill(b, c.b);
    a.ab0 = c.a_ab0;
    b.ab0 = c.b_ab0;
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(a < b, c.less);
    EXPECT_EQ(b > a, c.less);
  }
  // with both slots 0 open and stored, slot 0 takes part
  V16 a, b;
  Fill(a, {1});
  Fill(b, {1});
  a.ab0 = b.ab0 = 1;
  // Slot 0 of `b` is still 0, so 2 against 0 decides before the equal slots 1 are reached.
  a(KPOS, 0) = 2;
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a > b);
}

// ---------------------------------------------------------------- element types

template <class T>
class Vek1DTypes : public vek_test::VekTest {};
using ElementTypes = ::testing::Types<int8_t, uint8_t, int16_t, int32_t, uint32_t, float, double>;
// Runs the test below once for each listed type.
TYPED_TEST_SUITE(Vek1DTypes, ElementTypes);

TYPED_TEST(Vek1DTypes, GrowCopyCompareAndSort) {
  using T = TypeParam;
  VEK_1D<T> v;
  EXPECT_EQ(v.x1_used, 0);
  v.ReAlloc(KPOS, 4);
  // Small non-negative values fit each type, int8_t and the unsigned ones included; the 7 comes
  // twice so that the sort meets a duplicate.
  const T in[] = {T(2), T(7), T(1), T(7)};
  for (int i = 1; i <= 4; ++i) v(KPOS, i) = in[i - 1];
  v.x1_used = 4;
  v.ReAlloc(KPOS, 6);
  EXPECT_EQ(v(KPOS, 6), T(0));
  VEK_1D<T> w;
  w = v;
  EXPECT_TRUE(w == v);
  // Sorts just the four used slots; 5 and 6 stay zero.
  w.QuickSort(1, 4);
  const T sorted[] = {T(7), T(7), T(2), T(1)};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(w(KPOS, i), sorted[i - 1]);
  // The first slots decide, 7 in w against 2 in v.
  EXPECT_TRUE(w > v);
  EXPECT_TRUE(v < w);
}

}  // namespace
