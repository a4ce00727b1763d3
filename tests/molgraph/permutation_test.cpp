/*
 * Checks permutations stored as image lists, the cell lists and partitions built from index sets,
 * and the group order computed from lists of permutations per level. Small hand-written values fix
 * the exact results and texts, while seeded random permutations check the algebraic laws over
 * several sizes. The tests share no state; each builds its own values, mostly by appending entries
 * one at a time.
 */
#include "molgraph/permutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

namespace karven4 {
namespace {

// Starts at degree 0 and grows by one per entry, so the caller must list a complete permutation of
// 0 to n-1.
Permutation Of(std::initializer_list<int> entries) {
  Permutation p(0);
  for (int e : entries) p.PushBack(e);
  return p;
}

TEST(Permutation, InvertAndCompose) {
  // Entry i is the image of i: 0->1, 1->2, 2->0. Reversing the arrows gives 0->2, 1->0, 2->1,
  // which is {2, 0, 1}.
  Permutation p = Of({1, 2, 0});
  p.Invert();
  EXPECT_EQ(p, Of({2, 0, 1}));
  Permutation id(5);
  id.Invert();
  EXPECT_EQ(id, Permutation(5));

  std::mt19937 rng(3);
  for (int n : {1, 2, 3, 7, 20, 64}) {
    for (int round = 0; round < 30; ++round) {
      Permutation q(n);
      q.Randomize(rng);
      Permutation inv = q;
      inv.Invert();
      for (int i = 0; i < n; ++i) ASSERT_EQ(inv[q[i]], i);
      Permutation twice = inv;
      twice.Invert();
      EXPECT_EQ(twice, q);
      Permutation c = q;
      c.Compose(inv);
      EXPECT_EQ(c, Permutation(n));
      Permutation d = q;
      d.Compose(Permutation(n));
      EXPECT_EQ(d, q);
      Permutation r(n);
      r.Randomize(rng);
      Permutation qr = q;
      qr.Compose(r);
      // Compose applies the receiver first and the argument second. With q = {1, 2, 0} and r = {0,
      // 2, 1}, qr[0] is r[1] = 2, while the opposite order would give q[0] = 1.
      for (int i = 0; i < n; ++i) ASSERT_EQ(qr[i], r[q[i]]);
    }
  }
}

TEST(Permutation, RandomizeIsUniformAndSeeded) {
  std::mt19937 rng(11);
  std::map<std::vector<int>, int> counts;
  for (int k = 0; k < 6000; ++k) {
    Permutation p(3);
    p.Randomize(rng);
    std::vector<int> e = p.Entries();
    std::vector<int> sorted = e;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2}));
    ++counts[e];
  }
  ASSERT_EQ(counts.size(), 6u);
  // Six arrangements share 6000 draws, so about 1000 each. The standard deviation is near 29,
  // which makes the margin of 150 about five deviations wide.
  for (const auto& [perm, count] : counts) {
    EXPECT_GT(count, 850);
    EXPECT_LT(count, 1150);
  }
  std::mt19937 a(5), b(5);
  Permutation pa(10), pb(10);
  pa.Randomize(a);
  pb.Randomize(b);
  EXPECT_EQ(pa, pb);
}

TEST(Permutation, Texts) {
  std::ostringstream p;
  p << Of({2, 0, 1});
  EXPECT_EQ(p.str(), "2 0 1 ");
  IndexSet cell;
  for (int e : {3, 1, 4}) cell.PushBack(e);
  std::ostringstream c;
  c << cell;
  EXPECT_EQ(c.str(), "{3,1,4}");
  CellList cells;
  cells.PushBack(cell);
  // An empty cell must still print its braces, or the number of cells would be lost in the text.
  cells.PushBack(IndexSet());
  std::ostringstream l;
  l << cells;
  EXPECT_EQ(l.str(), "{3,1,4}{}");
}

TEST(CellList, EraseAndSwap) {
  CellList cells;
  for (int k = 0; k < 3; ++k) {
    IndexSet s;
    s.PushBack(k);
    cells.PushBack(s);
  }
  cells.SwapCells(0, 2);
  EXPECT_EQ(cells[0][0], 2);
  // After the swap the cells are {2}, {1}, {0}; erasing the middle one moves {0} down to index 1.
  cells.Erase(1);
  ASSERT_EQ(cells.Size(), 2);
  EXPECT_EQ(cells[1][0], 0);
}

TEST(OrderedPartition, Validity) {
  auto make = [](int n, std::initializer_list<std::initializer_list<int>> cells) {
    OrderedPartition p(n);
    for (auto cell : cells) {
      IndexSet s;
      for (int v : cell) s.PushBack(v);
      p.Cells().PushBack(s);
    }
    return p;
  };
  // Valid means that the cells hold each of 0 to n-1 exactly once. The failing cases are a
  // duplicate, a missing point, a point equal to n and a negative point.
  EXPECT_TRUE(make(3, {{0, 2}, {1}}).IsValid());
  EXPECT_FALSE(make(3, {{0, 2}, {2}}).IsValid());
  EXPECT_FALSE(make(3, {{0, 2}}).IsValid());
  EXPECT_FALSE(make(3, {{0, 2}, {1, 3}}).IsValid());
  EXPECT_FALSE(make(3, {{0, -1}, {1, 2}}).IsValid());
  EXPECT_TRUE(make(0, {}).IsValid());
  OrderedPartition p = make(2, {{1, 0}});
  p.Reset(1);
  EXPECT_EQ(p.N(), 1);
  EXPECT_EQ(p.Cells().Size(), 0);
}

TEST(PermutationGroup, LevelsAndOrder) {
  PermutationGroup g(4);
  EXPECT_EQ(g.LevelCount(), 3);
  EXPECT_EQ(g.Degree(), 4);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(g.Level(i).Size(), 1);
    EXPECT_EQ(g.Level(i).At(0), Permutation(4));
  }
  EXPECT_EQ(g.Order().ToString(), "1");
  g.Level(0).PushBack(Of({1, 0, 2, 3}));
  EXPECT_EQ(g.Order().ToString(), "2");
  // The order is the product of the level sizes, duplicates included: 2 * 1 * 3 = 6, and 2 * 1 * 2
  // = 4 once one copy is erased.
  g.Level(2).PushBack(Of({0, 1, 3, 2}));
  g.Level(2).PushBack(Of({0, 1, 3, 2}));
  EXPECT_EQ(g.Order().ToString(), "6");
  // Find gives the first of equal entries, and the list size, here 3, when there is no match.
  EXPECT_EQ(g.Level(2).Find(Of({0, 1, 3, 2})), 1);
  EXPECT_EQ(g.Level(2).Find(Of({3, 1, 0, 2})), 3);
  g.Level(2).Erase(1);
  EXPECT_EQ(g.Order().ToString(), "4");
  g.Init(4);
  EXPECT_EQ(g.Order().ToString(), "1");
  g.Init(2);
  EXPECT_EQ(g.LevelCount(), 1);
  EXPECT_EQ(g.Level(0).Degree(), 2);
  // Degree n has n - 1 levels, so degree 1 has none and the empty product gives order 1.
  PermutationGroup one(1);
  EXPECT_EQ(one.LevelCount(), 0);
  EXPECT_EQ(one.Order().ToString(), "1");
  PermutationList list(3);
  list.PushBack(Of({1, 0, 2}));
  list.Reset(3);
  EXPECT_EQ(list.Size(), 1);
  list.Reset(4);
  EXPECT_EQ(list.Degree(), 4);
}

}  // namespace
}  // namespace karven4
