/*
 * Exercises a family of singly linked lists: plain ones that insert at the head, sorted ones, a
 * sorted list of bounded length and a sorted set that counts its values. The tests build lists,
 * change them, and compare the returned flags and the values read from head to tail. Tagged, Rated
 * and CountedItem replace ints where ties, ordering or lifetimes matter. The lists report to an
 * error log reached through ms_paths, so the fixture sets that up first, and the log text is part
 * of what is checked.
 */
#include "kernel/foundation/lists.h"

#include <string>
#include <vector>

#include "kernel/foundation/paths_fixture.h"
#include "kernel/foundation/string_tg.h"

namespace {

using paths_testing::PathsTest;

// Lists report into the program's error log; the main program has the continue flag set.
class ListsTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), nullptr));
    // Without the flag the first message would end the program, as the last test shows.
    ms_paths.continue_fl = true;
  }
  void TearDown() override {
    // The counter is global: a value left by a test that stopped early would make an insert of the
    // next test fail.
    kernel::list_testing::failing_allocations = 0;
    PathsTest::TearDown();
  }
};

// Reads the nodes through next without using the cursor and copies the values out, so T must be
// copyable; for CountedItem, which is not, there is Size.
template <class T>
std::vector<T> ListValues(const BaseList<T>& list) {
  std::vector<T> out;
  for (const ListElem<T>* e = list.getHead(); e != nullptr; e = e->next) out.push_back(e->value);
  return out;
}

// Inserts in the given order and ignores the results. A BaseList therefore ends up reversed, an
// OrdList sorted, and an OrdSet without the duplicates.
template <class L>
L Filled(const std::vector<int>& values) {
  L list;
  for (int v : values) list.insert(v);
  return list;
}

// Equal by key alone, so equal values can still be told apart by their tag.
struct Tagged {
  int key = 0;
  char tag = '?';
  // Counts only == and <, the two operators whose number of calls is checked; != and <= leave it
  // alone. It is shared by all objects, so a test sets it to 0 before measuring.
  static inline int comparisons = 0;
  bool operator==(const Tagged& o) const { return ++comparisons, key == o.key; }
  bool operator!=(const Tagged& o) const { return key != o.key; }
  bool operator<(const Tagged& o) const { return ++comparisons, key < o.key; }
  bool operator<=(const Tagged& o) const { return key <= o.key; }
};

// Compares like a molecular formula: equal when the ratings are equal, ordered by rating and then by
// its further content (here an id).
struct Rated {
  int rating = 0;
  int id = 0;
  // Equality ignores id while < uses it, so {2, 3} and {2, 5} are equal and yet ordered.
  bool operator==(const Rated& o) const { return rating == o.rating; }
  bool operator!=(const Rated& o) const { return !(*this == o); }
  bool operator<(const Rated& o) const { return rating < o.rating || (rating == o.rating && id < o.id); }
  bool operator<=(const Rated& o) const { return rating < o.rating || (rating == o.rating && id <= o.id); }
};

// Counts live values; has no copy constructor, as lists create values by default construction and
// assignment only.
struct CountedItem {
  int v = 0;
  // Both constructors add one and the destructor takes one away, so 0 after the lists are gone
  // means that no value leaked and none was destroyed twice.
  static inline int live = 0;
  CountedItem() { ++live; }
  explicit CountedItem(int x) : v(x) { ++live; }
  CountedItem(const CountedItem&) = delete;
  CountedItem& operator=(const CountedItem& o) = default;
  ~CountedItem() { --live; }
  bool operator==(const CountedItem& o) const { return v == o.v; }
  bool operator!=(const CountedItem& o) const { return v != o.v; }
  bool operator<(const CountedItem& o) const { return v < o.v; }
  bool operator<=(const CountedItem& o) const { return v <= o.v; }
};

template <class T>
std::size_t Size(const BaseList<T>& list) {
  std::size_t n = 0;
  for (const ListElem<T>* e = list.getHead(); e != nullptr; e = e->next) ++n;
  return n;
}

TEST_F(ListsTest, BaseListPutsNewValuesInFront) {
  for (int kind = 0; kind < 2; ++kind) {
    LinList<int> lin;
    BaseList<int> base;
    // The same steps run on a plain BaseList and on a LinList seen through its base type.
    BaseList<int>& list = kind == 0 ? base : lin;
    for (int v : {1, 2, 3, 2}) EXPECT_TRUE(list.insert(v));
    // The head holds the newest value, so 1, 2, 3, 2 reads back in reverse.
    EXPECT_EQ(ListValues(list), (std::vector<int>{2, 3, 2, 1}));
    EXPECT_TRUE(list.remove(2));  // the first from the head
    EXPECT_EQ(ListValues(list), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(list.remove(9));
    EXPECT_TRUE(list.contains(1));
    EXPECT_FALSE(list.contains(9));
    EXPECT_TRUE(list.clear());
    EXPECT_TRUE(ListValues(list).empty());
  }
  EXPECT_EQ(ErrorLog(), "");
}

// One row per scenario: the values inserted into an OrdList<int>, then operations with their results,
// then the values left.
TEST_F(ListsTest, OrdListTable) {
  struct Step {
    char op;  // i insert, r remove, c contains, f removeFrom, x clear
    int value;
    bool result;
  };
  struct Case {
    const char* name;
    std::vector<int> start;
    std::vector<Step> steps;
    std::vector<int> end;
  };
  // The removeFrom rows show its rule: it deletes the first value that is not below the argument
  // and all that follow. On 1, 3, 5, 7 the argument 4 leaves 1, 3, and the argument 3 leaves only
  // 1. It returns false when nothing was deleted. The 0 in the clear step is not used.
  const std::vector<Case> cases = {
      {"ascending", {3, 1, 2}, {}, {1, 2, 3}},
      {"duplicates kept", {2, 1, 2}, {}, {1, 2, 2}},
      {"contains", {1, 3, 5}, {{'c', 4, false}, {'c', 5, true}, {'c', 1, true}, {'c', 6, false}}, {1, 3, 5}},
      {"remove", {1, 3, 5}, {{'r', 4, false}, {'r', 3, true}, {'r', 3, false}}, {1, 5}},
      {"remove head and tail", {1, 3, 5}, {{'r', 1, true}, {'r', 5, true}}, {3}},
      {"removeFrom between", {1, 3, 5, 7}, {{'f', 4, true}}, {1, 3}},
      {"removeFrom equal", {1, 3, 5, 7}, {{'f', 3, true}}, {1}},
      {"removeFrom below all", {1, 3, 5, 7}, {{'f', 0, true}}, {}},
      {"removeFrom above all", {1, 3, 5, 7}, {{'f', 9, false}}, {1, 3, 5, 7}},
      {"removeFrom empty", {}, {{'f', 0, false}}, {}},
      {"insert after removeFrom", {1, 3, 5, 7}, {{'f', 4, true}, {'i', 2, true}, {'i', 9, true}}, {1, 2, 3, 9}},
      {"clear", {4, 2}, {{'x', 0, true}, {'c', 2, false}, {'i', 1, true}}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is built anew for each row, so no row depends on the one before.
    OrdList<int> list = Filled<OrdList<int>>(c.start);
    for (const Step& s : c.steps) {
      bool got = false;
      switch (s.op) {
        case 'i': got = list.insert(s.value); break;
        case 'r': got = list.remove(s.value); break;
        case 'c': got = list.contains(s.value); break;
        case 'f': got = list.removeFrom(s.value); break;
        case 'x': got = list.clear(); break;
      }
      EXPECT_EQ(got, s.result) << s.op << s.value;
    }
    EXPECT_EQ(ListValues(list), c.end);
  }
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ListsTest, OrdListPutsTheNewestEqualValueFirstAndStopsEarly) {
  OrdList<Tagged> list;
  for (Tagged t : {Tagged{1, 'a'}, Tagged{2, 'b'}, Tagged{3, 'c'}, Tagged{2, 'd'}}) list.insert(t);
  std::string tags;
  for (const Tagged& t : ListValues(list)) tags += t.tag;
  // Tag d has the same key 2 as b but came later, so it stands in front of it: 1a, 2d, 2b, 3c.
  EXPECT_EQ(tags, "adbc");
  EXPECT_TRUE(list.remove(Tagged{2, '?'}));  // the front one of the equal pair
  tags.clear();
  for (const Tagged& t : ListValues(list)) tags += t.tag;
  EXPECT_EQ(tags, "abc");

  // On 1, 2, 3, 5, 6 the walk for 4 stops at 5: four == and four < comparisons, none with 6.
  for (int k : {5, 6}) list.insert(Tagged{k, 'z'});
  Tagged::comparisons = 0;
  EXPECT_FALSE(list.contains(Tagged{4, '?'}));
  EXPECT_EQ(Tagged::comparisons, 8);
  Tagged::comparisons = 0;
  // A removal that finds nothing stops at the same place as the search and costs the same eight
  // comparisons.
  EXPECT_FALSE(list.remove(Tagged{4, '?'}));
  EXPECT_EQ(Tagged::comparisons, 8);
}

TEST_F(ListsTest, LinListCursorWalksAndLogsPastTheEnd) {
  LinList<int> list;
  // On an empty list first has no node to stand on, returns false and leaves the cursor at the
  // end.
  EXPECT_FALSE(list.first());
  EXPECT_TRUE(list.atEnd());
  for (int v : {1, 2, 3}) list.insert(v);  // 3, 2, 1
  EXPECT_TRUE(list.atEnd()) << "insert does not move the cursor";

  ASSERT_TRUE(list.first());
  EXPECT_EQ(*list.that(), 3);
  std::vector<int> walked;
  while (!list.atEnd()) walked.push_back(*list.next());
  // next hands out the value under the cursor and then moves on, so the walk starts with the head
  // value and skips none.
  EXPECT_EQ(walked, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(ErrorLog(), "");

  // Past the end next gives a null pointer and a log line instead of a value, so callers have to
  // ask atEnd first.
  EXPECT_EQ(list.next(), nullptr);
  EXPECT_EQ(ErrorLog(), "next no listelem\n");
  EXPECT_TRUE(list.atEnd());
  EXPECT_EQ(list.that(), nullptr);
  // The log accumulates, so the expected text repeats the earlier message.
  EXPECT_EQ(ErrorLog(), "next no listelem\nthat no listelem\n");

  // The pointers handed out point into the nodes.
  list.first();
  *list.that() = 30;
  EXPECT_EQ(ListValues(list), (std::vector<int>{30, 2, 1}));
}

TEST_F(ListsTest, CursorStaysThroughChangesAndLeavesDeletedNodes) {
  OrdList<int> list = Filled<OrdList<int>>({1, 2, 3, 4});
  list.first();
  // The cursor started on 1, so one call puts it on 2.
  list.next();  // cursor on 2
  list.insert(0);
  list.remove(4);
  EXPECT_EQ(*list.that(), 2) << "changes elsewhere leave the cursor where it is";

  list.remove(2);  // the node under the cursor: the cursor moves on
  // Staying on the deleted node would leave the cursor pointing at freed memory; it goes to the
  // successor 3 instead.
  EXPECT_EQ(*list.that(), 3);
  list.removeFrom(3);  // deletes the cursor's node and the rest
  EXPECT_TRUE(list.atEnd());

  list.insert(7);
  list.first();
  list.clear();
  EXPECT_TRUE(list.atEnd());
  list.insert(8);
  list.first();
  list = Filled<OrdList<int>>({5});
  // Assignment replaces the nodes, so the cursor, which stood on 8, cannot stay and goes to the
  // end.
  EXPECT_TRUE(list.atEnd());
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ListsTest, FixOrdListKeepsTheSmallestValues) {
  FixOrdList<int> list(3);
  struct Offer {
    int value;
    bool taken;
    std::vector<int> after;
  };
  // The bound is 3. After 1, 4, 5 the list is full, and from then on a smaller value pushes out
  // the largest: 1 displaces 5, then 2 displaces 4, and at the end 0 displaces 2.
  const std::vector<Offer> offers = {
      {5, true, {5}},
      {1, true, {1, 5}},
      {4, true, {1, 4, 5}},
      {1, true, {1, 1, 4}},
      {2, true, {1, 1, 2}},
      {2, false, {1, 1, 2}},  // equal to the largest kept value: refused
      {9, false, {1, 1, 2}},
      {0, true, {0, 1, 1}},
  };
  for (const Offer& o : offers) {
    SCOPED_TRACE(o.value);
    EXPECT_EQ(list.insert(o.value), o.taken);
    EXPECT_EQ(ListValues(list), o.after);
    // The count and the pointer to the last node are kept apart from the chain, so both are
    // compared with it after each offer.
    EXPECT_EQ(list.getCard(), o.after.size());
    ASSERT_NE(list.getLast(), nullptr);
    EXPECT_EQ(list.getLast()->value, o.after.back());
    EXPECT_EQ(list.getLast()->next, nullptr);
  }
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ListsTest, FixOrdListDropsTheOldLargestNotAnEqualRatedNewcomer) {
  FixOrdList<Rated> list(2);
  list.insert(Rated{1, 1});
  list.insert(Rated{2, 5});
  // Same rating as the largest kept value, but ordered before it: the newcomer stays, the old one goes.
  EXPECT_TRUE(list.insert(Rated{2, 3}));
  // Removing the largest value by == would hit the newcomer, since it stands in front and == sees
  // only the rating. The node to drop therefore has to be found by its position.
  const std::vector<Rated> kept = ListValues(list);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, 1);
  EXPECT_EQ(kept[1].id, 3);
  EXPECT_EQ(list.getLast()->value.id, 3);
  EXPECT_EQ(list.getCard(), 2u);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ListsTest, FixOrdListBoundsAndMessages) {
  // A list made without a length has the bound 0, so it refuses each insert and logs the refusal.
  FixOrdList<int> none;
  EXPECT_FALSE(none.insert(1));
  EXPECT_EQ(ErrorLog(), "can't insert in\tlist of\tlength 0 (FixOrdList::insert)\n");
  EXPECT_TRUE(ListValues(none).empty());

  FixOrdList<int> list(3);
  for (int v : {3, 1, 2}) list.insert(v);
  // A bound below the number of values held is ignored, so nothing is cut off: with three values
  // the bound stays 3.
  list.setLen(2);
  EXPECT_EQ(list.getLen(), 3u) << "holds more than 2";
  list.setLen(5);
  EXPECT_EQ(list.getLen(), 5u);
  list.setLen(3);

  // Assigned more values than its bound, it says so and takes nothing more.
  const OrdList<int> big = Filled<OrdList<int>>({1, 2, 3, 4, 5});
  // Assignment copies all five values and keeps the target's own bound, so the count 5 now exceeds
  // the length 3.
  list = big;
  EXPECT_EQ(list.getCard(), 5u);
  EXPECT_EQ(list.getLen(), 3u);
  EXPECT_EQ(list.getLast()->value, 5);
  // Even 0, smaller than all the values held, is refused while the count exceeds the bound.
  EXPECT_FALSE(list.insert(0));
  EXPECT_EQ(ListValues(list), (std::vector<int>{1, 2, 3, 4, 5}));
  // The first line comes from the empty-bound list above. The assignment logged nothing; only the
  // insert after it did.
  EXPECT_EQ(ErrorLog(),
            "can't insert in\tlist of\tlength 0 (FixOrdList::insert)\n"
            "internal mserror (card>len\tinFixOrdList::insert)\n");
}

TEST_F(ListsTest, FixOrdListCountersStayRight) {
  FixOrdList<int> list(3);
  for (int v : {1, 2, 3}) list.insert(v);
  // The list is linked one way only, so the pointer to the last node has to be moved back to the
  // node before it.
  EXPECT_TRUE(list.remove(3));  // the last node
  EXPECT_EQ(list.getCard(), 2u);
  EXPECT_EQ(list.getLast()->value, 2);
  EXPECT_FALSE(list.remove(7));
  EXPECT_TRUE(list.insert(9));
  EXPECT_TRUE(list.insert(4));  // full again: 9 goes
  EXPECT_EQ(ListValues(list), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(list.getLast()->value, 4);

  // Deletes 2 and 4, so the count falls by two and the last node becomes 1.
  EXPECT_TRUE(list.removeFrom(2));
  EXPECT_EQ(list.getCard(), 1u);
  EXPECT_EQ(list.getLast()->value, 1);
  EXPECT_TRUE(list.remove(1));  // the only node: no last any more
  EXPECT_EQ(list.getLast(), nullptr);
  EXPECT_EQ(list.getCard(), 0u);

  for (int v : {6, 5}) list.insert(v);
  list.clear();
  EXPECT_EQ(list.getCard(), 0u);
  EXPECT_EQ(list.getLast(), nullptr);
  // After clear the list must fill up like a new one: 7, 8, 9 reach the bound, and 6 then pushes
  // out 9.
  for (int v : {8, 7, 9, 6}) list.insert(v);
  EXPECT_EQ(ListValues(list), (std::vector<int>{6, 7, 8}));

  // The copy constructor takes over the bound as well, whereas the assignment below does not.
  FixOrdList<int> copy(list);
  EXPECT_EQ(copy.getLen(), 3u);
  EXPECT_EQ(copy.getCard(), 3u);
  EXPECT_EQ(copy.getLast()->value, 8);
  EXPECT_NE(copy.getLast(), list.getLast()) << "a copy has nodes of its own";
  FixOrdList<int> assigned(4);
  assigned = list;
  EXPECT_EQ(assigned.getLen(), 4u) << "assignment keeps the bound";
  EXPECT_EQ(assigned.getCard(), 3u);
  // The bound 4 of the target still holds, so 10 fits as a fourth value and nothing is dropped.
  EXPECT_TRUE(assigned.insert(10));
  EXPECT_EQ(assigned.getLast()->value, 10);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ListsTest, OrdSetCountsEachValueOnce) {
  OrdSet<int> set;
  for (int v : {1, 2, 3}) EXPECT_TRUE(set.insert(v));
  // A value already present is refused and not counted, which differs from OrdList, where
  // duplicates stay.
  EXPECT_FALSE(set.insert(2));
  EXPECT_EQ(set.getCount(), 3);
  EXPECT_EQ(ListValues(set), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(set.remove(2));
  EXPECT_FALSE(set.remove(2));
  EXPECT_EQ(set.getCount(), 2);
  EXPECT_TRUE(set.insertOrd(3));  // no duplicate test, no counting
  EXPECT_EQ(set.getCount(), 2);
  // The list now has three nodes and a count of 2, because insertOrd bypasses the counter.
  EXPECT_EQ(ListValues(set), (std::vector<int>{1, 3, 3}));

  set.removeFrom(3);
  // Both nodes with 3 are gone and the count equals the one node left. Subtracting two removed
  // nodes from the earlier count of 2 would have given 0.
  EXPECT_EQ(set.getCount(), 1);
  const OrdSet<int> other = Filled<OrdSet<int>>({4, 5, 4, 6});
  // The second 4 is refused, so four inserts give a count of 3.
  EXPECT_EQ(other.getCount(), 3);
  set = other;
  // Assignment has to bring the count along with the nodes.
  EXPECT_EQ(set.getCount(), 3);
  OrdSet<int> copy(other);
  EXPECT_EQ(copy.getCount(), 3);
  set.clear();
  EXPECT_EQ(set.getCount(), 0);
  EXPECT_TRUE(set.insert(4));
  EXPECT_EQ(set.getCount(), 1);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ListsTest, EqualityTable) {
  struct Case {
    std::vector<int> a, b;
    bool equal;
  };
  // Equality needs the same values in the same order and the same length; the first two rows make
  // each side in turn the shorter one, so a walk that stops at the end of one list would be
  // caught.
  const std::vector<Case> cases = {
      {{1, 2}, {1, 2, 3}, false}, {{1, 2, 3}, {1, 2}, false}, {{}, {}, true},   {{1, 2}, {1, 2}, true},
      {{1, 2}, {2, 1}, false},    {{1}, {}, false},           {{}, {1}, false}, {{2, 2}, {2, 2}, true},
  };
  for (const Case& c : cases) {
    // BaseList inserts at the front: insert reversed to get the order of the row.
    BaseList<int> a, b;
    for (auto it = c.a.rbegin(); it != c.a.rend(); ++it) a.insert(*it);
    for (auto it = c.b.rbegin(); it != c.b.rend(); ++it) b.insert(*it);
    const LinList<int> lin = [&] {
      LinList<int> l;
      l = b;
      return l;
    }();
    // Comparing through the base type has to give the same answer when the two lists are of
    // different classes.
    const BaseList<int>& via_base = lin;
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(a != b, !c.equal);
    EXPECT_EQ(a == via_base, c.equal);
    EXPECT_EQ(via_base != a, !c.equal);
  }
}

TEST_F(ListsTest, AssignmentCopiesValuesInOrder) {
  {
    // The inner block ends the life of all these lists before the count of live values is read.
    BaseList<CountedItem> source;
    for (int v : {3, 2, 1}) source.insert(CountedItem(v));  // 1, 2, 3
    LinList<CountedItem> target;
    target.insert(CountedItem(9));
    target = source;
    ASSERT_EQ(Size(target), 3u);
    EXPECT_TRUE(target == source);
    target.first();
    target.that()->v = 7;
    EXPECT_EQ(source.getHead()->value.v, 1) << "the copy has values of its own";

    // Self-assignment is tried through a reference of the list's own type and then through a base
    // reference. Clearing the target before copying would lose its values.
    LinList<CountedItem>& alias = target;
    target = alias;
    EXPECT_EQ(Size(target), 3u);
    BaseList<CountedItem>& self = target;
    target = self;
    EXPECT_EQ(target.getHead()->value.v, 7);

    OrdList<CountedItem> ord;
    // The target reads 7, 2, 3 at this point. The comparison with copy below shows that assigning
    // to a sorted list keeps the source's order and does not sort.
    ord = target;
    OrdList<CountedItem> copy(ord);
    EXPECT_TRUE(copy == target);
    EXPECT_NE(copy.getHead(), ord.getHead());
    source.clear();
    // No value is below 0, so this deletes the whole copy. Values thus go by clear, by removeFrom
    // and by destructors before the count is checked.
    copy.removeFrom(CountedItem(0));
  }
  EXPECT_EQ(CountedItem::live, 0) << "every value is destroyed with its list";
}

TEST_F(ListsTest, FailedAllocationLeavesTheListUnchanged) {
  using kernel::list_testing::failing_allocations;
  BaseList<int> base = Filled<BaseList<int>>({1});
  OrdList<int> ord = Filled<OrdList<int>>({1, 3});
  FixOrdList<int> fix(2);
  fix.insert(5);
  OrdSet<int> set = Filled<OrdSet<int>>({1});

  // A value of 1 makes the next node allocation fail and is used up by it, so it has to be set
  // again before each attempt.
  failing_allocations = 1;
  EXPECT_FALSE(base.insert(2));
  failing_allocations = 1;
  EXPECT_FALSE(ord.insert(2));
  failing_allocations = 1;
  EXPECT_FALSE(fix.insert(4));  // not full
  failing_allocations = 1;
  EXPECT_FALSE(set.insert(2));
  EXPECT_EQ(ListValues(base), (std::vector<int>{1}));
  EXPECT_EQ(ListValues(ord), (std::vector<int>{1, 3}));
  EXPECT_EQ(ListValues(fix), (std::vector<int>{5}));
  EXPECT_EQ(fix.getCard(), 1u);
  EXPECT_EQ(set.getCount(), 1);

  // Fills the list to its bound of 2, so the next insert has to make room.
  fix.insert(6);
  failing_allocations = 1;
  EXPECT_FALSE(fix.insert(1));  // full: the largest value must stay when the newcomer cannot be held
  EXPECT_EQ(ListValues(fix), (std::vector<int>{5, 6}));
  EXPECT_EQ(fix.getLast()->value, 6);

  const OrdList<int> other = Filled<OrdList<int>>({7, 8});
  failing_allocations = 1;
  ord = other;  // the first copied node cannot be had
  // The old values survive, so they may be given up only once the first copied node has been
  // obtained.
  EXPECT_EQ(ListValues(ord), (std::vector<int>{1, 3}));
  EXPECT_EQ(failing_allocations, 0);

  std::string want;
  // Six allocations failed, one for each of the four inserts, one for the full list and one for
  // the assignment, and each left one line.
  for (int i = 0; i < 6; ++i) want += "out of memory (insert)\n";
  EXPECT_EQ(ErrorLog(), want);
}

// Kernel strings, one of the element types the lists are kept for, in byte order.
TEST_F(ListsTest, OrdListOfKernelStrings) {
  OrdList<STRING_TG> names;
  for (const char* n : {"b.mol", "a.mol", "B.mol", "a.mol"}) names.insert(STRING_TG(n));
  std::string joined;
  // The loop has no step of its own, because next moves the cursor while it hands out the value.
  for (names.first(); !names.atEnd();) joined += std::string(names.next()->c_str()) + " ";
  // In byte order the capital B comes before the small letters, and the second a.mol is kept.
  EXPECT_EQ(joined, "B.mol a.mol a.mol b.mol ");
  EXPECT_TRUE(names.contains(STRING_TG("b.mol")));
  EXPECT_FALSE(names.contains(STRING_TG("A.mol")));
  LinList<STRING_TG> copy;
  copy = names;
  EXPECT_TRUE(copy == names);
  // "a" itself is not in the list but sorts before a.mol, so both a.mol and b.mol go and only
  // B.mol stays.
  EXPECT_TRUE(names.removeFrom(STRING_TG("a")));
  EXPECT_TRUE(copy != names);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ListsTest, MessagesEndTheProgramWithoutContinueFlag) {
  // Undoes the fixture's setting for this test, so a message becomes fatal.
  ms_paths.continue_fl = false;
  LinList<int> list;
  EXPECT_EXIT(list.next(), ::testing::ExitedWithCode(2), "");
  // The child process wrote the line before it ended with code 2, and the parent reads it from the
  // log.
  EXPECT_EQ(ErrorLog(), "next no listelem\n");
}

}  // namespace
