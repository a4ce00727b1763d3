// The store of tree codes against isomorphism decided by trying every
// renumbering: random labelled trees with bond multiplicities, each also
// entered again in a random numbering.
#include "kernel/generator/tree_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Bond k occupies index k in the three bond arrays, so each holds n entries with index 0 unused,
// while labels holds n + 1. A tree with n atoms has exactly n - 1 bonds, which is why no separate
// bond count is kept.
struct Tree {
  int n = 0;
  std::vector<int16_t> labels;  // 1-based
  std::vector<int16_t> first;   // bonds 1..n-1
  std::vector<int16_t> second;
  std::vector<uint8_t> multiplicity;

  // Scans the bond list and accepts either direction. Since a listed bond has multiplicity 1 or
  // more, the result 0 can only mean "not bonded", and comparing two results compares adjacency
  // and multiplicity together.
  int Bond(int a, int b) const {
    for (int k = 1; k < n; ++k)
      if ((first[k] == a && second[k] == b) || (first[k] == b && second[k] == a)) return multiplicity[k];
    return 0;
  }
};

// Each atom from 2 on is tied to one atom with a smaller number, which makes the graph connected
// and free of cycles without a check. Atom 2 has only atom 1 to choose, as rng() % 1 is 0.
// labelCount must be positive because it is a divisor.
Tree RandomTree(std::mt19937& rng, int n, int labelCount) {
  Tree t;
  t.n = n;
  t.labels.assign(static_cast<std::size_t>(n) + 1, 0);
  t.first.assign(static_cast<std::size_t>(n), 0);
  t.second.assign(static_cast<std::size_t>(n), 0);
  t.multiplicity.assign(static_cast<std::size_t>(n), 0);
  for (int a = 1; a <= n; ++a) t.labels[static_cast<std::size_t>(a)] = static_cast<int16_t>(rng() % labelCount);
  for (int a = 2; a <= n; ++a) {
    const std::size_t k = static_cast<std::size_t>(a - 1);
    t.first[k] = static_cast<int16_t>(1 + rng() % (a - 1));
    t.second[k] = static_cast<int16_t>(a);
    t.multiplicity[k] = static_cast<uint8_t>(1 + rng() % 2);
  }
  return t;
}

// The same tree with atoms renumbered by a random permutation and the
// bonds listed in a random order and direction.
Tree Renumbered(const Tree& t, std::mt19937& rng) {
  // to[old] is the new number. The shuffle starts at index 1, so that 0 stays in place and no atom
  // is given the unused number 0.
  std::vector<int> to(static_cast<std::size_t>(t.n) + 1);
  std::iota(to.begin(), to.end(), 0);
  std::shuffle(to.begin() + 1, to.end(), rng);
  // The copy supplies n and the array sizes; all entries from index 1 on are overwritten below.
  Tree r = t;
  for (int a = 1; a <= t.n; ++a) r.labels[static_cast<std::size_t>(to[static_cast<std::size_t>(a)])] = t.labels[static_cast<std::size_t>(a)];
  // Holds the bond numbers 1..n-1 in the order they will be listed. The guard keeps n = 0 from
  // turning -1 into a huge size.
  std::vector<int> order(static_cast<std::size_t>(t.n > 0 ? t.n - 1 : 0));
  std::iota(order.begin(), order.end(), 1);
  std::shuffle(order.begin(), order.end(), rng);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t from = static_cast<std::size_t>(order[k]);
    int16_t a = static_cast<int16_t>(to[static_cast<std::size_t>(t.first[from])]);
    int16_t b = static_cast<int16_t>(to[static_cast<std::size_t>(t.second[from])]);
    if (rng() % 2 == 0) std::swap(a, b);
    r.first[k + 1] = a;
    r.second[k + 1] = b;
    r.multiplicity[k + 1] = t.multiplicity[from];
  }
  return r;
}

// Tries up to n! assignments, at most 720 for the 6 atoms used here, so it suits small trees only.
// p[a - 1] is the atom of y that atom a of x is mapped to. p has to start sorted, because
// next_permutation stops after the last ordering and would skip those before the start.
bool Isomorphic(const Tree& x, const Tree& y) {
  if (x.n != y.n) return false;
  std::vector<int> p(static_cast<std::size_t>(x.n));
  std::iota(p.begin(), p.end(), 1);
  do {
    bool same = true;
    for (int a = 1; a <= x.n && same; ++a)
      same = x.labels[static_cast<std::size_t>(a)] == y.labels[static_cast<std::size_t>(p[static_cast<std::size_t>(a - 1)])];
    for (int a = 1; a <= x.n && same; ++a)
      for (int b = a + 1; b <= x.n && same; ++b)
        same = x.Bond(a, b) == y.Bond(p[static_cast<std::size_t>(a - 1)], p[static_cast<std::size_t>(b - 1)]);
    if (same) return true;
  } while (std::next_permutation(p.begin(), p.end()));
  return false;
}

// Hands over the arrays with their unused entry 0 included, so the store reads them with the same
// 1-based numbering.
bool Insert(TREE_FORMS& store, const Tree& t) {
  return store.InsertIfNew(t.n, t.labels.data(), t.first.data(), t.second.data(), t.multiplicity.data());
}

// The code as the store describes it, built another way: the centre from the
// atoms' eccentricities, every subtree written recursively with its children's
// codes sorted as strings.
std::string SubtreeCode(const Tree& t, const std::vector<std::vector<int>>& adjacent, int v, int from, int bond) {
  // Leaving out `from` makes the recursion run away from the root, so it ends at the leaves. A
  // root without a parent passes 0, which equals no atom number.
  std::vector<std::string> parts;
  for (const int b : adjacent[static_cast<std::size_t>(v)])
    if (b != from) parts.push_back(SubtreeCode(t, adjacent, b, v, t.Bond(v, b)));
  // Sorting removes the influence of the atom numbering, which otherwise decides the order of the
  // neighbours.
  std::sort(parts.begin(), parts.end());
  std::string code;
  code += static_cast<char>(t.labels[static_cast<std::size_t>(v)]);
  // The bond to the parent goes into the upper four bits and the number of children into the lower
  // four: a double bond above three children gives 2 * 16 + 3 = 35.
  code += static_cast<char>(bond * 16 + static_cast<int>(parts.size()));
  for (const std::string& part : parts) code += part;
  return code;
}

std::string ReferenceCode(const Tree& t) {
  std::vector<std::vector<int>> adjacent(static_cast<std::size_t>(t.n) + 1);
  for (int k = 1; k < t.n; ++k) {
    adjacent[static_cast<std::size_t>(t.first[static_cast<std::size_t>(k)])].push_back(t.second[static_cast<std::size_t>(k)]);
    adjacent[static_cast<std::size_t>(t.second[static_cast<std::size_t>(k)])].push_back(t.first[static_cast<std::size_t>(k)]);
  }
  std::vector<int> eccentricity(static_cast<std::size_t>(t.n) + 1, 0);
  // A breadth-first search from each atom. A distance of -1 marks an atom not reached yet, and the
  // queue is walked by index because it grows during the loop.
  for (int a = 1; a <= t.n; ++a) {
    std::vector<int> distance(static_cast<std::size_t>(t.n) + 1, -1);
    std::vector<int> queue{a};
    distance[static_cast<std::size_t>(a)] = 0;
    for (std::size_t q = 0; q < queue.size(); ++q)
      for (const int b : adjacent[static_cast<std::size_t>(queue[q])])
        if (distance[static_cast<std::size_t>(b)] < 0) {
          distance[static_cast<std::size_t>(b)] = distance[static_cast<std::size_t>(queue[q])] + 1;
          queue.push_back(b);
        }
    eccentricity[static_cast<std::size_t>(a)] = *std::max_element(distance.begin() + 1, distance.end());
  }
  // Entry 0 must be skipped: it keeps its initial 0 and would win as the minimum for every tree of
  // two or more atoms.
  const int radius = *std::min_element(eccentricity.begin() + 1, eccentricity.end());
  // A tree has one centre or two adjacent ones. A path of 4 atoms has eccentricities 3, 2, 2, 3
  // and so two centres; one of 5 has 4, 3, 2, 3, 4 and so one.
  std::vector<int> centre;
  for (int a = 1; a <= t.n; ++a)
    if (eccentricity[static_cast<std::size_t>(a)] == radius) centre.push_back(a);
  if (centre.size() == 1) return "\xFE" + SubtreeCode(t, adjacent, centre[0], 0, 0);
  // Each half is written as if the other centre were its parent, but with bond 0, since the bond
  // between the centres is written once in front of both halves. Putting the smaller half first
  // makes the code independent of which centre has the lower number.
  std::string x = SubtreeCode(t, adjacent, centre[0], centre[1], 0);
  std::string y = SubtreeCode(t, adjacent, centre[1], centre[0], 0);
  if (y < x) std::swap(x, y);
  return std::string("\xFF") + static_cast<char>(t.Bond(centre[0], centre[1])) + x + y;
}

// Trees of up to 40 atoms are far beyond trying all renumberings, so the code itself is compared.
// One store serves all rounds, and LastCode must describe the tree just entered whether it was new
// or a repeat.
TEST(TreeForms, CodeIsTheCentredSortedSubtreeCode) {
  std::mt19937 rng(42);
  TREE_FORMS store;
  for (int round = 0; round < 600; ++round) {
    const int n = 1 + static_cast<int>(rng() % 40);
    Tree t = RandomTree(rng, n, 1 + static_cast<int>(rng() % 3));
    // Replaces the multiplicities 1 and 2 from RandomTree by 1 to 3, so triple bonds are covered
    // as well.
    for (int k = 1; k < n; ++k) t.multiplicity[static_cast<std::size_t>(k)] = static_cast<uint8_t>(1 + rng() % 3);
    const std::string expected = ReferenceCode(t);
    Insert(store, t);
    ASSERT_EQ(store.LastCode(), expected) << "round " << round << " n " << n;
    Insert(store, Renumbered(t, rng));
    ASSERT_EQ(store.LastCode(), expected) << "renumbered, round " << round;
  }
}

TEST(TreeForms, NewExactlyWhenNoStoredTreeIsIsomorphic) {
  std::mt19937 rng(20261217);
  int repeats = 0;
  for (int n = 1; n <= 6; ++n) {
    for (int labelCount : {1, 2}) {
      TREE_FORMS store;
      std::vector<Tree> kept;
      for (int trial = 0; trial < 60; ++trial) {
        // Trial 0 always fills `kept`, so every third trial from trial 2 on is a sure repeat: 20
        // per store and 240 over the 12 stores, well above the 100 demanded at the end.
        const Tree t = trial % 3 == 2 && !kept.empty() ? Renumbered(kept[rng() % kept.size()], rng)
                                                       : RandomTree(rng, n, labelCount);
        bool seen = false;
        for (const Tree& k : kept) seen = seen || Isomorphic(t, k);
        ASSERT_EQ(Insert(store, t), !seen) << "n " << n << " trial " << trial;
        if (!seen) kept.push_back(t);
        repeats += seen ? 1 : 0;
      }
      EXPECT_EQ(store.Count(), static_cast<int>(kept.size()));
    }
  }
  EXPECT_GT(repeats, 100);
}

TEST(TreeForms, PathsWithOneOrTwoCentresAndClear) {
  // Paths of 4 and 5 atoms (two centres, one centre) with the double bond
  // at either end are the same tree; in the middle they are another.
  TREE_FORMS store;
  const auto path = [](int n, int doubleAt) {
    Tree t;
    t.n = n;
    t.labels.assign(static_cast<std::size_t>(n) + 1, 0);
    t.first.assign(static_cast<std::size_t>(n), 0);
    t.second.assign(static_cast<std::size_t>(n), 0);
    t.multiplicity.assign(static_cast<std::size_t>(n), 1);
    for (int k = 1; k < n; ++k) {
      t.first[static_cast<std::size_t>(k)] = static_cast<int16_t>(k);
      t.second[static_cast<std::size_t>(k)] = static_cast<int16_t>(k + 1);
    }
    t.multiplicity[static_cast<std::size_t>(doubleAt)] = 2;
    return t;
  };
  // Bond 1 and bond n - 1 are the two ends, so the second insertion is the first path read
  // backwards. Two new trees for each length make the count of 4.
  for (int n : {4, 5}) {
    EXPECT_TRUE(Insert(store, path(n, 1))) << n;
    EXPECT_FALSE(Insert(store, path(n, n - 1))) << n;
    EXPECT_TRUE(Insert(store, path(n, 2))) << n;
  }
  EXPECT_EQ(store.Count(), 4);
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_TRUE(Insert(store, path(4, 1)));
}

TEST(TreeForms, ManyTreesSurviveTheTableGrowing) {
  // Labelled paths of up to 40 atoms, a few thousand of them: each is new
  // once and a repeat in any numbering afterwards, across the table's growth.
  std::mt19937 rng(7);
  TREE_FORMS store;
  std::vector<Tree> all;
  for (int n = 2; n <= 40; ++n)
    for (int variant = 0; variant < 60; ++variant) {
      Tree t;
      t.n = n;
      t.labels.assign(static_cast<std::size_t>(n) + 1, 0);
      t.first.assign(static_cast<std::size_t>(n), 0);
      t.second.assign(static_cast<std::size_t>(n), 0);
      t.multiplicity.assign(static_cast<std::size_t>(n), 1);
      for (int k = 1; k < n; ++k) {
        t.first[static_cast<std::size_t>(k)] = static_cast<int16_t>(k);
        t.second[static_cast<std::size_t>(k)] = static_cast<int16_t>(k + 1);
      }
      // The variant is spelled by the labels of a path: distinct variants
      // differ as label sequences read from either end.
      t.labels[1] = static_cast<int16_t>(3);
      // Atoms 2 to 7 carry the six lowest bits of the variant. Shorter paths have room for fewer
      // bits, so variants coincide: 2, 4, 8, 16 and 32 different trees for n = 2 to 6, then all 60
      // for each n from 7 to 40, together 2102.
      for (int b = 0; b < 6 && b + 2 <= n; ++b) t.labels[static_cast<std::size_t>(b + 2)] = static_cast<int16_t>((variant >> b) & 1);
      all.push_back(t);
    }
  int fresh = 0;
  for (const Tree& t : all) fresh += Insert(store, t) ? 1 : 0;
  EXPECT_EQ(store.Count(), fresh);
  EXPECT_GT(fresh, 1000);
  for (const Tree& t : all) EXPECT_FALSE(Insert(store, Renumbered(t, rng)));
  EXPECT_EQ(store.Count(), fresh);
}

}  // namespace
