/*
 * Runs the ARRAY and ARRAY_BASE templates through one shared set of typed tests, then checks what
 * only ARRAY offers. Most tests store Counted elements, whose static counters show how many
 * objects a call makes, assigns and destroys, so the counters have to be reset after the setup of
 * a test and before the call it measures. Positions start at 1, x1_dim is the capacity, and
 * x1_used is a number the tests set themselves. Failed allocations are provoked through
 * kernel::alloc_fail_countdown, and errors are checked by the exact text left in the error file.
 */
#include "kernel/foundation/array.h"

#include <algorithm>
#include <concepts>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/foundation/counted_element.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::Counted;
using testing_support::TempDirTest;

// The two templates differ only in texts, lines and member sets; the shared
// behaviour is tested on both through this switch.
template <bool kBase>
struct Flavor {
  // A member template, which is why the tests have to spell it typename TypeParam::template
  // Array<...>.
  template <class T>
  using Array = std::conditional_t<kBase, ARRAY_BASE<T>, ARRAY<T>>;
  static constexpr bool base = kBase;
  // The expected texts are compared byte for byte, and the two templates differ in tabs and blanks
  // as well as in the name. An access to index 4 at capacity 3 ends in "x1_dim=3", a tab and
  // "i=4".
  static std::string Access(int dim, int i) {
    return std::string(kBase ? "Fehler bei ARRAY_BASE-Zugriff mit x1_dim=" : "Fehler bei ARRAY-Zugriff\tmit x1_dim=") +
           std::to_string(dim) + "\ti=" + std::to_string(i) + "\n";
  }
  static std::string NegativeSize(int i) {
    return std::string(kBase ? "ARRAY_BASE::ReAlloc mit i=" : "ARRAY::ReAlloc\tmit i=") + std::to_string(i) + " !!\n";
  }
  // Expected when an array without storage gets none. Growth() is the text for an array that
  // already has storage, and carries no size.
  static std::string FirstStorage(int dim) {
    return std::string(kBase ? "Kein Speicher\tbei ARRAY_BASE-ReAlloc mit x1_dim=" : "Kein Speicher\tbei ARRAY-ReAlloc mit x1_dim=") +
           std::to_string(dim) + " !!\n";
  }
  static std::string Growth() {
    return kBase ? "Kein Speicher bei ARRAY_BASE::ReAlloc !!\n" : "Kein Speicher bei ARRAY::ReAlloc !!\n";
  }
  static std::string Destructor() {
    return kBase ? "Fehler bei ARRAY_BASE-Destruktor !!\n" : "Fehler bei ARRAY-Destruktor !!\n";
  }
  // Line numbers reported when a checked call inside the template itself fails. They are compared
  // as text, so a template that reports other numbers needs these changed too.
  static constexpr int kAssignCopyLine = kBase ? 33 : 354;
  static constexpr int kSortFetchLine = kBase ? 187 : 436;
  static constexpr int kSortFrontLine = kBase ? 183 : 432;
};

// The position that ends an error text. KPOS supplies a file and a line as the first two
// arguments; tests that check the text pass their own instead, such as "f.cpp", 7.
std::string Loc(const std::string& file, int line) { return "FILE = " + file + ", LINE = " + std::to_string(line) + "\n"; }

template <class F>
class ArrayTest : public TempDirTest {
 protected:
  // The counters are static and would otherwise carry over from the test before.
  void SetUp() override {
    TempDirTest::SetUp();
    Counted::Reset();
  }
  void TearDown() override {
    // Disarms the allocation failure, so that a test which ended early cannot make an allocation
    // in a later test fail.
    kernel::alloc_fail_countdown = -1;
    TempDirTest::TearDown();
  }
};

using Flavors = ::testing::Types<Flavor<false>, Flavor<true>>;
// Every TYPED_TEST below runs twice, first with ARRAY and then with ARRAY_BASE.
TYPED_TEST_SUITE(ArrayTest, Flavors);

// Reads the whole capacity and not only the used part, so elements that were merely
// default-constructed show up as well.
template <class A>
std::vector<int> ArrayValues(const A& a) {
  std::vector<int> out;
  for (int i = 1; i <= a.x1_dim; ++i) out.push_back(a(KPOS, i).value);
  return out;
}

TYPED_TEST(ArrayTest, GrowthFromTwoToFiveCountsAndBalances) {
  using A = typename TypeParam::template Array<Counted>;
  // A reference to the static counters: it follows every later call and can still be read after
  // the array is gone.
  const auto& c = Counted::counts;
  {
    A a;
    EXPECT_EQ(c.constructed, 0) << "construction allocates nothing";
    // First storage of 2: exactly 2 default constructions, nothing else.
    a.ReAlloc(KPOS, 2);
    EXPECT_EQ(c.constructed, 2);
    EXPECT_EQ(c.assigned, 0);
    EXPECT_EQ(c.destroyed, 0);
    a(KPOS, 1).value = 10;
    a(KPOS, 2).value = 20;
    a.x1_used = 2;
    const Counted* first_new = nullptr;
    // Growth to 5 (construct-assign-destroy): the new storage is made with all
    // 5 default-constructed (+5 = 7), old elements 1..2 are assigned over in
    // order (+2 assignments, into new positions 1 and 2), then the old storage
    // of 2 is destroyed (+2 destructions).
    a.ReAlloc(KPOS, 5);
    // Taken after the growth, because the elements now live in new storage and the earlier
    // addresses no longer hold.
    first_new = &a(KPOS, 1);
    EXPECT_EQ(c.constructed, 7);
    EXPECT_EQ(c.assigned, 2);
    EXPECT_EQ(c.destroyed, 2);
    EXPECT_EQ(c.copy_constructed, 0);
    // Stops here if the number is wrong, as the next two lines index the list.
    ASSERT_EQ(Counted::assignment_targets.size(), 2u);
    EXPECT_EQ(Counted::assignment_targets[0], first_new);
    EXPECT_EQ(Counted::assignment_targets[1], first_new + 1);
    EXPECT_EQ(ArrayValues(a), (std::vector<int>{10, 20, 0, 0, 0}));
    EXPECT_EQ(a.x1_dim, 5);
    EXPECT_EQ(a.x1_used, 2) << "ReAlloc never changes x1_used";
    // Never shrinks; 0 is no request.
    a.ReAlloc(KPOS, 3);
    a.ReAlloc(KPOS, 0);
    a.ReAlloc(KPOS, 5);
    EXPECT_EQ(a.x1_dim, 5);
    EXPECT_EQ(c.constructed, 7);
    EXPECT_EQ(c.assigned, 2);
  }
  // Scope end destroys the 5 live elements: 7 constructed, 7 destroyed.
  EXPECT_EQ(c.destroyed, 7);
  EXPECT_EQ(c.Alive(), 0);
  EXPECT_EQ(this->ErrFile(), "");
}

TYPED_TEST(ArrayTest, QuickSortOfThreeOneTwoSwapsOneTwoThenTwoThree) {
  using A = typename TypeParam::template Array<Counted>;
  A a;
  a.ReAlloc(KPOS, 3);
  a(KPOS, 1).value = 3;
  a(KPOS, 2).value = 1;
  a(KPOS, 3).value = 2;
  // Leaves the work of filling the array out of the counts, so only the sort is measured.
  Counted::Reset();
  // Swapping 1 and 2 turns 3 1 2 into 1 3 2, and swapping 2 and 3 then gives 1 2 3.
  a.QuickSort(1, 3);
  EXPECT_EQ(ArrayValues(a), (std::vector<int>{1, 2, 3}));
  // Every swap(i, j) writes temp, then position i, then position j; the
  // temporary is the only target outside the array (reported as 0).
  std::vector<int> targets;
  for (const Counted* p : Counted::assignment_targets) {
    const std::ptrdiff_t pos = p - &a(KPOS, 1) + 1;
    targets.push_back(pos >= 1 && pos <= 3 ? static_cast<int>(pos) : 0);
  }
  EXPECT_EQ(targets, (std::vector<int>{0, 1, 2, 0, 2, 3}));
  // The temporary is default-constructed and then assigned to, which is why it appears among the
  // assignment targets.
  EXPECT_EQ(Counted::counts.constructed, 2) << "one temporary per swap";
  EXPECT_EQ(Counted::counts.destroyed, 2);
}

TYPED_TEST(ArrayTest, QuickSortMatchesStdSortOnRandomRanges) {
  using A = typename TypeParam::template Array<Counted>;
  // A fixed seed gives the same arrays in every run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    const int n = static_cast<int>(rng() % 40) + 1;
    const int spread = round % 3 == 0 ? 3 : 1000;  // many duplicates in every third round
    std::vector<int> v(n);
    for (int& x : v) x = static_cast<int>(rng() % spread);
    const int lo = static_cast<int>(rng() % n) + 1;
    // Gives lo <= hi <= n: with n = 10 and lo = 4 the remainder is taken by 7, so hi lies in
    // 4..10. The divisor is at least 1 because lo never exceeds n.
    const int hi = lo + static_cast<int>(rng() % (n - lo + 1));
    A a;
    a.ReAlloc(KPOS, n);
    for (int i = 1; i <= n; ++i) a(KPOS, i).value = v[i - 1];
    a.QuickSort(lo, hi);
    // QuickSort includes both ends and counts from 1, std::sort takes a half-open range from 0,
    // hence lo - 1 and hi. The whole array is compared afterwards, so elements outside the range
    // must not have moved.
    std::sort(v.begin() + (lo - 1), v.begin() + hi);
    ASSERT_EQ(ArrayValues(a), v) << "round " << round << " lo " << lo << " hi " << hi;
  }
}

TYPED_TEST(ArrayTest, QuickSortOnEmptyRangesAccessesNothing) {
  using A = typename TypeParam::template Array<Counted>;
  A empty;  // any access to it would stop the program
  // A range of one element returns as early as an inverted one; neither may read even the first
  // position.
  empty.QuickSort(1, 1);
  empty.QuickSort(2, 1);
  EXPECT_EQ(this->ErrFile(), "");
}

TYPED_TEST(ArrayTest, QuickSortSortsStringsByteWise) {
  using A = typename TypeParam::template Array<std::string>;
  A a;
  a.ReAlloc(KPOS, 4);
  a(KPOS, 1) = "c";
  a(KPOS, 2) = "a";
  a(KPOS, 3) = "b";
  a(KPOS, 4) = "B";
  a.QuickSort(1, 3);
  EXPECT_EQ(a(KPOS, 1), "a");
  EXPECT_EQ(a(KPOS, 2), "b");
  EXPECT_EQ(a(KPOS, 3), "c");
  EXPECT_EQ(a(KPOS, 4), "B") << "outside the range";
  a.QuickSort(1, 4);
  // In byte order capitals come before small letters: B is 0x42 and a is 0x61.
  EXPECT_EQ(a(KPOS, 1), "B");
}

TYPED_TEST(ArrayTest, SwapExchangesAndSwapWithItselfKeepsTheElement) {
  using A = typename TypeParam::template Array<Counted>;
  A a;
  a.ReAlloc(KPOS, 3);
  for (int i = 1; i <= 3; ++i) a(KPOS, i).value = i * 10;
  a.swap(KPOS, 1, 3);
  EXPECT_EQ(ArrayValues(a), (std::vector<int>{30, 20, 10}));
  // The element goes through the temporary and is written back to its own place, so equal indices
  // need no special case from the caller.
  a.swap(KPOS, 2, 2);
  EXPECT_EQ(ArrayValues(a), (std::vector<int>{30, 20, 10}));
}

TYPED_TEST(ArrayTest, AssignmentCopiesTheWholeCapacityAndTheUsedCount) {
  using A = typename TypeParam::template Array<Counted>;
  A v;
  v.ReAlloc(KPOS, 4);
  for (int i = 1; i <= 4; ++i) v(KPOS, i).value = i;
  v.x1_used = 2;
  A w;
  // Larger than the source on purpose: assignment takes over the capacity of the source, even a
  // smaller one, whereas ReAlloc never shrinks.
  w.ReAlloc(KPOS, 6);
  Counted::Reset();
  w = v;
  // The old 6 are destroyed, 4 made and all 4 assigned (used or not).
  EXPECT_EQ(Counted::counts.destroyed, 6);
  EXPECT_EQ(Counted::counts.constructed, 4);
  EXPECT_EQ(Counted::counts.assigned, 4);
  EXPECT_EQ(w.x1_dim, 4);
  EXPECT_EQ(w.x1_used, 2);
  EXPECT_EQ(ArrayValues(w), (std::vector<int>{1, 2, 3, 4}));
  // Writing to one side and reading the other shows that the two share no storage.
  w(KPOS, 1).value = 99;
  EXPECT_EQ(v(KPOS, 1).value, 1) << "deep copy";

  A copy(v);
  EXPECT_EQ(ArrayValues(copy), ArrayValues(v));
  // The copy constructor has to allocate too; equal addresses would mean two arrays destroying the
  // same storage.
  EXPECT_NE(&copy(KPOS, 1), &v(KPOS, 1));
  EXPECT_EQ(copy.x1_used, 2);
}

TYPED_TEST(ArrayTest, AssignmentFromEmptyGivesEmptyWithTheSourceUsedCount) {
  using A = typename TypeParam::template Array<Counted>;
  A v;
  // A used count without any storage. Assignment passes it on as it stands and does not compare it
  // with the capacity.
  v.x1_used = 2;
  A w;
  w.ReAlloc(KPOS, 3);
  w = v;
  EXPECT_EQ(w.x1_dim, 0);
  EXPECT_EQ(w.data, nullptr);
  EXPECT_EQ(w.x1_used, 2);
}

TYPED_TEST(ArrayTest, SelfAssignmentChangesNothing) {
  using A = typename TypeParam::template Array<Counted>;
  A a;
  a.ReAlloc(KPOS, 3);
  for (int i = 1; i <= 3; ++i) a(KPOS, i).value = i;
  a.x1_used = 3;
  Counted::Reset();
  // Assignment releases the target's storage before it copies, so without a test for the same
  // object it would destroy its own source. All counters staying at 0 shows that nothing was
  // released or rebuilt.
  A& alias = a;
  a = alias;
  EXPECT_EQ(ArrayValues(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.x1_used, 3);
  EXPECT_EQ(Counted::counts.assigned + Counted::counts.constructed + Counted::counts.destroyed, 0);
  EXPECT_EQ(this->ErrFile(), "");
}

TYPED_TEST(ArrayTest, AccessAndSizeErrorsStopWithTheirTexts) {
  using A = typename TypeParam::template Array<Counted>;
  using F = TypeParam;
  // One call that must stop the program, with the full error text it has to leave behind.
  struct Case {
    const char* what;
    std::function<void(A&)> act;
    std::string text;
  };
  // All cases start from a capacity of 3. Sorting 1..5 first fails at index 4, and sorting from 0
  // fails in swap, which reports both of its indices in its own text. Calls made by the test
  // report the position given here, calls made inside a member report the template's own.
  const std::vector<Case> cases = {
      {"index above capacity", [](A& a) { a("f.cpp", 7, 4); }, F::Access(3, 4) + Loc("f.cpp", 7)},
      {"index 0", [](A& a) { a("f.cpp", 8, 0); }, F::Access(3, 0) + Loc("f.cpp", 8)},
      {"negative size", [](A& a) { a.ReAlloc("f.cpp", 9, -1); }, F::NegativeSize(-1) + Loc("f.cpp", 9)},
      {"swap index 0", [](A& a) { a.swap("f.cpp", 10, 2, 0); }, "ARRAY<T>::swap(2,0)\n" + Loc("f.cpp", 10)},
      {"swap index above", [](A& a) { a.swap("f.cpp", 11, 4, 1); }, "ARRAY<T>::swap(4,1)\n" + Loc("f.cpp", 11)},
      // The members' own checked calls are located at the template's lines.
      {"sort range past capacity", [](A& a) { a.QuickSort(1, 5); },
       F::Access(3, 4) + Loc("cppdaty", F::kSortFetchLine)},
      {"sort range from 0", [](A& a) { a.QuickSort(0, 2); }, "ARRAY<T>::swap(0,1)\n" + Loc("cppdaty", F::kSortFrontLine)},
      {"copy from a source without storage",
       [](A& a) {
         A v;
         // The target is sized to 2 without trouble; reading element 1 of the source then fails,
         // which gives the text for dimension 2 and index 1.
         v.x1_dim = 2;  // storage absent at a positive capacity
         a = v;
       },
       F::Access(2, 1) + Loc("cppdaty", F::kAssignCopyLine)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case wrote, so the comparison sees the text of this case alone.
    std::filesystem::remove(this->dir() / "karven.err");
    A a;
    a.ReAlloc(KPOS, 3);
    // The call runs in a child process that must end with code 2. This process carries on and
    // reads the file the child left.
    EXPECT_EXIT(c.act(a), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(this->ErrFile(), c.text);
  }
}

TYPED_TEST(ArrayTest, DestroyingAnArrayWithCapacityButNoStorageStops) {
  using A = typename TypeParam::template Array<Counted>;
  // The inner braces end the life of the array inside the child process, so it is the destructor
  // that stops the program.
  EXPECT_EXIT(
      {
        A a;
        a.x1_dim = 3;
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(this->ErrFile(), TypeParam::Destructor());
}

TYPED_TEST(ArrayTest, FailedFirstAllocationLeavesAnEmptyDestroyableArray) {
  using A = typename TypeParam::template Array<Counted>;
  {
    A a;
    a.x1_used = 1;
    // With 0 the very next allocation fails. The failure happens once: the later ReAlloc succeeds
    // without the countdown being set again.
    kernel::alloc_fail_countdown = 0;
    a.ReAlloc("f.cpp", 21, 7);
    EXPECT_EQ(this->ErrFile(), TypeParam::FirstStorage(7) + Loc("f.cpp", 21));
    // The failure is reported and recorded in ok, but the program goes on. The capacity returns to
    // 0 instead of the requested 7, which keeps it in step with the missing storage and lets the
    // destructor pass.
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.x1_dim, 0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.x1_used, 1);
    // Sizing again tries a first allocation; ok stays cleared.
    a.ReAlloc(KPOS, 2);
    EXPECT_EQ(a.x1_dim, 2);
    // A later success does not clear the mark, so ok tells whether any allocation of this array
    // has ever failed.
    EXPECT_FALSE(a.ok);
  }
  {
    A never;
    kernel::alloc_fail_countdown = 0;
    never.ReAlloc(KPOS, 4);
  }  // destroying it writes nothing more and does not stop
  EXPECT_EQ(Counted::counts.Alive(), 0);
  // The file does hold the allocation errors from above, so only the word from the destructor's
  // text is searched for.
  EXPECT_EQ(this->ErrFile().find("Destruktor"), std::string::npos);
}

TYPED_TEST(ArrayTest, FailedGrowthKeepsTheOldStorageAndBlocksLaterCopies) {
  using A = typename TypeParam::template Array<Counted>;
  A a;
  a.ReAlloc(KPOS, 2);
  a(KPOS, 1).value = 1;
  a(KPOS, 2).value = 2;
  a.x1_used = 2;
  // Kept to show that a failed growth leaves the elements at the same address, not merely with the
  // same values.
  const Counted* storage = &a(KPOS, 1);
  kernel::alloc_fail_countdown = 0;
  a.ReAlloc("g.cpp", 5, 5);
  EXPECT_EQ(this->ErrFile(), TypeParam::Growth() + Loc("g.cpp", 5));
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.x1_dim, 2);
  EXPECT_EQ(&a(KPOS, 1), storage);
  EXPECT_EQ(ArrayValues(a), (std::vector<int>{1, 2}));

  // With ok cleared, an assignment releases, sizes to V's capacity with default
  // elements and copies neither elements nor x1_used.
  A v;
  v.ReAlloc(KPOS, 3);
  for (int i = 1; i <= 3; ++i) v(KPOS, i).value = 7;
  v.x1_used = 3;
  a = v;
  // Capacity comes from the source but the values are fresh zeros, not its sevens, and the used
  // count is still the old 2. A caller that needs a real copy has to look at ok first.
  EXPECT_EQ(a.x1_dim, 3);
  EXPECT_EQ(ArrayValues(a), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(a.x1_used, 2);
  EXPECT_FALSE(a.ok);
}

TYPED_TEST(ArrayTest, PlainElementsAreZeroedWhenMadeOrGrown) {
  using A = typename TypeParam::template Array<char>;
  using P = typename TypeParam::template Array<void (*)()>;
  A a;
  a.ReAlloc(KPOS, 2);
  EXPECT_EQ(a(KPOS, 1), 0);
  // Writing before the growth shows both halves of the rule: the old characters are carried over
  // and only the new tail is zero.
  a(KPOS, 1) = 'x';
  a(KPOS, 2) = 'y';
  a.ReAlloc(KPOS, 5);
  // The length is given on both sides because the text contains null characters; without it the
  // comparison would end after "xy".
  EXPECT_EQ(std::string(a.data, 5), std::string("xy\0\0\0", 5));
  P p;
  p.ReAlloc(KPOS, 3);
  // Function pointers have no constructor to set them, so null here comes from the array making
  // its elements value-initialized.
  EXPECT_EQ(p(KPOS, 3), nullptr);
}

// ARRAY_BASE offers neither an equality test nor a release its users could call.
template <class A>
concept Releasable = requires(A& a) { a.FREE(); };
static_assert(!std::equality_comparable<ARRAY_BASE<int>>);
static_assert(!Releasable<ARRAY_BASE<int>>);
// The same two questions must be answered yes for ARRAY, which proves that the checks can succeed
// and that the two refusals above mean something.
static_assert(std::equality_comparable<ARRAY<int>>);
static_assert(Releasable<ARRAY<int>>);

// ARRAY's own members.
class ArrayOnlyTest : public TempDirTest {};

// Capacity, used count and values are independent: values may be fewer than dim, leaving zeros
// behind them, but not more, or the checked access stops the program. The used count is stored as
// given, even above the capacity, which one test below relies on.
ARRAY<int> Make(int dim, int used, std::vector<int> values) {
  ARRAY<int> a;
  a.ReAlloc(KPOS, dim);
  for (int i = 1; i <= static_cast<int>(values.size()); ++i) a(KPOS, i) = values[i - 1];
  a.x1_used = used;
  return a;
}

TEST_F(ArrayOnlyTest, EqualityComparesUsedCountsAndUsedElementsOnly) {
  struct Case {
    const char* what;
    ARRAY<int> a, b;
    bool equal;
  };
  // The used part alone decides: 1 2 3 with two used equals 1 2 9 9 9 with two used, although
  // capacity and tail differ. With nothing used, even an array without storage equals one of
  // capacity 4.
  const std::vector<Case> cases = {
      {"different used counts", Make(3, 2, {1, 2, 3}), Make(3, 3, {1, 2, 3}), false},
      {"equal used parts, other capacity and tail", Make(3, 2, {1, 2, 3}), Make(5, 2, {1, 2, 9, 9, 9}), true},
      {"both unused", Make(0, 0, {}), Make(4, 0, {5, 6, 7, 8}), true},
      {"second element differs", Make(2, 2, {1, 2}), Make(2, 2, {1, 3}), false},
      {"first element differs", Make(2, 2, {0, 2}), Make(2, 2, {1, 2}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.equal);
    // Asked in both directions, as either side may be the one with the larger capacity.
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST_F(ArrayOnlyTest, EqualityWithUsedAboveCapacityIsACoreDumpStop) {
  // Five used of three. The used counts of the two arrays differ as well, so the comparison must
  // test for this state before it compares the counts, or it would simply answer false.
  const ARRAY<int> bad = Make(3, 5, {});
  const ARRAY<int> good = Make(3, 3, {});
  // This stop ends with code 1, while the access and size errors above end with 2. The text also
  // tells which side was at fault: the second message names V, the right-hand operand.
  EXPECT_EXIT((void)(bad == good), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ErrFile(), "ARRAY::operator== mit x1_used > x1_dim !\ncore dumped\t=> View\tstack !!\n");
  std::filesystem::remove(dir() / "karven.err");
  EXPECT_EXIT((void)(good == bad), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ErrFile(), "ARRAY::operator== mit V.x1_used > V.x1_dim !\ncore dumped\t=> View\tstack !!\n");
}

TEST_F(ArrayOnlyTest, FreeReleasesEverythingButKeepsUsedCountAndOk) {
  // Needed here because this fixture, unlike ArrayTest, does not reset the counters itself.
  Counted::Reset();
  ARRAY<Counted> a;
  a.FREE();  // never had storage
  EXPECT_EQ(a.x1_dim, 0);
  a.ReAlloc(KPOS, 3);
  a.x1_used = 2;
  a.FREE();
  // All three elements of the capacity are destroyed, not just the two in use.
  EXPECT_EQ(Counted::counts.destroyed, 3);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.x1_dim, 0);
  EXPECT_EQ(a.x1_used, 2);
  EXPECT_TRUE(a.ok);
  // The capacity of 0 makes this a first allocation again, so a released array can be filled anew.
  // The caller has to reset x1_used, which still says 2.
  a.ReAlloc(KPOS, 1);  // usable again
  EXPECT_EQ(a.x1_dim, 1);
}

TEST_F(ArrayOnlyTest, ArrayOfArraysCopiesDeeply) {
  ARRAY<ARRAY<int>> outer;
  outer.ReAlloc(KPOS, 2);
  outer(KPOS, 2) = Make(2, 2, {4, 5});
  outer.x1_used = 2;
  // Growth moves the elements by assignment, so each inner array is copied with its own storage
  // before the old ones are destroyed. Sharing pointers here would leave the new outer array with
  // released memory.
  outer.ReAlloc(KPOS, 4);  // inner arrays assigned over with their own assignment
  EXPECT_EQ(outer(KPOS, 2)(KPOS, 2), 5);
  ARRAY<ARRAY<int>> copy;
  copy = outer;
  // The comparison goes down through the inner arrays' own operator==, again over used elements
  // only.
  EXPECT_TRUE(copy == outer);
  // The changed element lies in the used part of the inner array, so it must break the equality;
  // if the copy shared inner storage, both sides would change and still be equal.
  copy(KPOS, 2)(KPOS, 1) = 0;
  EXPECT_FALSE(copy == outer);
}

}  // namespace
