/*
 * Checks LABRA_TG, which holds a permutation group as a forest over the positions of a base, with
 * a group element as the label on each edge. Tests build a group either by setting edges directly
 * or through EnterAutomorphism, close it with Vervollstaendige and then read order, orbits and
 * stabiliser generators. Basiswechsel moves a point to an earlier base position and must leave the
 * group itself unchanged. Small groups are compared with complete element lists from a brute-force
 * oracle. Permutations here count from 1, with an unused 0 in front; positions and base points are
 * different things once the base is not the identity.
 */
#include "kernel/symmetry/labra.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/symmetry/perm_oracle.h"
#include "support/temp_dir_test.h"

namespace {

using perm_oracle::Perm;
using testing_support::TempDirTest;

class LabraTest : public TempDirTest {};

// The order is read as text because it may exceed 64 bits, as the symmetric group on 22 points
// below does.
std::string LabraOrderText(LABRA_TG& g) {
  std::ostringstream out;
  out << g.Ordnung(KPOS);
  std::string s = out.str();
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Copies a permutation with its unused element 0 into the library's vector, which is indexed from
// 1. The used length is set by hand, since writing the elements is no substitute for it.
VEK_1D<int> Vek(const Perm& p) {
  VEK_1D<int> v;
  const int n = static_cast<int>(p.size()) - 1;
  v.ReAlloc(KPOS, n);
  for (int k = 1; k <= n; ++k) v(KPOS, k) = p[static_cast<size_t>(k)];
  v.x1_used = n;
  return v;
}

// For the tables Sigma and Tau the row is a base point, not a position. Callers holding a position
// must translate it with Basis or LabelIndex first.
Perm FromRow(const VEK_2D<int>& t, int row, int n) {
  Perm p(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) p[static_cast<size_t>(k)] = t(KPOS, row, k);
  return p;
}

Perm FromVek(const VEK_1D<int>& v, int n) {
  Perm p(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) p[static_cast<size_t>(k)] = v(KPOS, k);
  return p;
}

// Sets an edge by hand: position `child` gets parent `parent` and label g.
void SetEdge(LABRA_TG& tg, int parent, int child, const Perm& g) {
  // The label goes into the row of the child's base point, so the base has to be settled before an
  // edge is set. g must carry the parent's point to the child's; nothing here checks it.
  // Vervollstaendige has to follow before the group is read.
  tg.Vater(child) = parent;
  const int point = tg.Basis(child);
  for (int k = 1; k <= tg.Dim(); ++k) tg.Sigma(KPOS, point, k) = g[static_cast<size_t>(k)];
}

std::vector<int> Successors(LABRA_TG& g, int i) {
  std::vector<int> out;
  g.Nachfolger_start(KPOS, i);
  // The body runs before the flag is tested because a position always delivers at least its own
  // point. NachfolgerEnde is raised together with the last point, not one call later.
  do {
    out.push_back(g.Nachfolger(KPOS, i));
  } while (!g.NachfolgerEnde);
  return out;
}

std::vector<std::pair<int, Perm>> StabGenerators(LABRA_TG& g, int k) {
  std::vector<std::pair<int, Perm>> out;
  VEK_1D<int> perm;
  g.StabErz_start(KPOS, k);
  // Here the flag is tested first: a stabiliser may have no generators, and StabErz_start then
  // raises StabErzEnde at once.
  while (!g.StabErzEnde) {
    int point = 0;
    g.StabErz(KPOS, k, point, perm);
    out.emplace_back(point, FromVek(perm, g.Dim()));
  }
  return out;
}

// ---------------------------------------------------------------------------

TEST_F(LabraTest, IdentityGroupHasOnlyRootsOrderOneAndSingletonOrbits) {
  LABRA_TG g;
  // After Init each position is its own root. Such a forest stands for the identity group: no
  // generators, no sons, and orbits of a single point.
  g.Init(5);
  g.Vervollstaendige();
  EXPECT_TRUE(g.ok);
  EXPECT_EQ(g.Dim(), 5);
  EXPECT_EQ(LabraOrderText(g), "1");
  g.StabErz_start(KPOS, 0);
  EXPECT_TRUE(g.StabErzEnde);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(g.Vater(i), i);
    EXPECT_EQ(Successors(g, i), std::vector<int>{i});
    g.Sohn_start(KPOS, i);
    EXPECT_TRUE(g.SohnEnde);
  }
}

TEST_F(LabraTest, DegreeOneIsAcceptedAndDegreeBelowOneStops) {
  LABRA_TG one;
  // The order can be read straight after Init, as a forest without edges needs no completion.
  one.Init(1);
  EXPECT_EQ(LabraOrderText(one), "1");
  EXPECT_EQ(Successors(one, 1), std::vector<int>{1});

  for (int n : {0, -4}) {
    LABRA_TG g;
    EXPECT_EXIT(g.Init(n), ::testing::ExitedWithCode(2), "");
    // the group's own call of the base part's Init is located in "labra"
    EXPECT_THAT(ErrFile(), ::testing::MatchesRegex("LABRA_BASE::Init\tmit n <\t1\nFILE = labra, LINE = [0-9]+\n"));
    std::filesystem::remove(dir() / "karven.err");
    LABRA_BASE b;
    // A direct call passes the caller's file and line through to the message, so here the text can
    // be compared exactly instead of by pattern.
    EXPECT_EXIT(b.Init("caller.cpp", 9, n), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(ErrFile(), "LABRA_BASE::Init\tmit n <\t1\nFILE = caller.cpp, LINE = 9\n");
    std::filesystem::remove(dir() / "karven.err");
  }
}

// The symmetric group on three points with the identity base: edge 1->2
// labelled (1 2), edge 2->3 labelled (2 3).
void EnterS3(LABRA_TG& g) {
  g.Init(3);
  // The list {0, 2, 1, 3} reads as 1 to 2, 2 to 1, 3 to 3, after the unused first element. It
  // takes the parent's point 1 to the child's point 2, as an edge label must.
  SetEdge(g, 1, 2, {0, 2, 1, 3});
  SetEdge(g, 2, 3, {0, 1, 3, 2});
  g.Vervollstaendige();
}

TEST_F(LabraTest, SymmetricGroupOnThreePoints) {
  LABRA_TG g;
  EnterS3(g);
  // The order is the product of the subtree sizes: 3 below position 1, 2 below position 2 and 1
  // below position 3 make 6.
  EXPECT_EQ(LabraOrderText(g), "6");

  // StabErz from 1 delivers only the second label, from 0 both.
  const auto from1 = StabGenerators(g, 1);
  // A label whose parent is position v fixes the base points before v. The edge from 2 to 3
  // therefore belongs to the stabiliser of position 1, while the edge from 1 to 2 moves that point
  // and is left out.
  ASSERT_EQ(from1.size(), 1u);
  EXPECT_EQ(from1[0].first, 3);
  EXPECT_EQ(from1[0].second, (Perm{0, 1, 3, 2}));
  const auto from0 = StabGenerators(g, 0);
  ASSERT_EQ(from0.size(), 2u);
  EXPECT_EQ(from0[0].second, (Perm{0, 2, 1, 3}));
  EXPECT_EQ(from0[1].second, (Perm{0, 1, 3, 2}));
  EXPECT_TRUE(StabGenerators(g, 2).empty());

  // Nachfolger: orbits 1,2,3 from position 1; 2,3 from 2; 3 from 3.
  EXPECT_EQ(Successors(g, 1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Successors(g, 2), (std::vector<int>{2, 3}));
  EXPECT_EQ(Successors(g, 3), (std::vector<int>{3}));

  // Sohn: the only child of 1 is 2, of 2 is 3.
  VEK_1D<int> perm;
  g.Sohn_start(KPOS, 1);
  ASSERT_FALSE(g.SohnEnde);
  g.Sohn(KPOS, 1, perm);
  EXPECT_TRUE(g.SohnEnde);
  EXPECT_EQ(FromVek(perm, 3), (Perm{0, 2, 1, 3}));

  // The path product of position 3 maps the root's point 1 to 3:
  // (2 3) after (1 2).
  EXPECT_EQ(FromRow(g.Tau, 3, 3), (Perm{0, 3, 1, 2}));
}

TEST_F(LabraTest, SecondInitOfSameDegreeResetsTheForest) {
  LABRA_TG g;
  EnterS3(g);
  // The base becomes 3, 1, 2. Without this step the test could not tell whether a second Init also
  // restores Basis and BasisInv or merely cuts the edges.
  g.Basiswechsel(1, 3);
  g.Init(3);
  EXPECT_EQ(LabraOrderText(g), "1");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(g.Vater(i), i);
    EXPECT_EQ(g.Basis(i), i);
    EXPECT_EQ(g.BasisInv(i), i);
  }
}

TEST_F(LabraTest, InitWithAnotherDegreeResizesEverything) {
  LABRA_TG g;
  EnterS3(g);
  // Goes up from 3 to 7 and then down to 2. The tables must follow both ways, and the edges of the
  // earlier group must not show in the new order.
  g.Init(7);
  EXPECT_EQ(g.Dim(), 7);
  EXPECT_EQ(g.Sigma.X1Dim(), 7);
  EXPECT_EQ(g.Sigma.X2Dim(KPOS, 7), 7);
  EXPECT_EQ(LabraOrderText(g), "1");
  g.Init(2);
  EXPECT_EQ(g.Sigma.X1Dim(), 2);
  EXPECT_EQ(g.Sigma.X2Dim(KPOS, 1), 2);
  SetEdge(g, 1, 2, {0, 2, 1});
  g.Vervollstaendige();
  EXPECT_EQ(LabraOrderText(g), "2");
}

TEST_F(LabraTest, OrderIsExactBeyondMachineIntegers) {
  // The symmetric group on 22 points: the transposition (j i) fixes the points
  // before j and moves j to i. Entered from the deepest level up (the order in
  // which a search meets automorphisms), every orbit point gets its edge; the
  // subtree sizes are 22, 21, ..., 1.
  const int n = 22;
  LABRA_TG g;
  g.Init(n);
  // Only the first edge to a target is kept, so the direction of this loop matters. Going down, 22
  // is linked below 21, then 21 below 20, and so on to a chain: 231 entries are tried and 21 take
  // hold. Starting with j = 1 would hang all points directly below 1 and leave an order of only
  // 22.
  for (int j = n; j >= 1; --j) {
    for (int i = j + 1; i <= n; ++i) {
      Perm t = perm_oracle::Identity(n);
      std::swap(t[static_cast<size_t>(j)], t[static_cast<size_t>(i)]);
      (void)g.EnterAutomorphism(KPOS, j, Vek(t));
    }
  }
  g.Vervollstaendige();
  EXPECT_EQ(LabraOrderText(g), "1124000727777607680000");  // 22!
  EXPECT_TRUE(g.ok);
}

TEST_F(LabraTest, CopyTakesTheGroupAndSelfAssignmentChangesNothing) {
  LABRA_TG g;
  EnterS3(g);
  // Changing the base first makes Basis differ from the identity that h has after Init, so a copy
  // that forgot the base would be found out.
  g.Basiswechsel(1, 3);
  LABRA_TG h;
  h.Init(3);
  h = g;
  EXPECT_EQ(LabraOrderText(h), "6");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(h.Basis(i), g.Basis(i));
    EXPECT_EQ(h.Vater(i), g.Vater(i));
    EXPECT_EQ(Successors(h, i), Successors(g, i));
  }
  const LABRA_TG& self = h;
  h = self;  // the mended no-op
  EXPECT_EQ(LabraOrderText(h), "6");
  // The base 3, 1, 2 survives the self-assignment, and the enumeration from position 1 begins with
  // that position's own point, 3.
  EXPECT_EQ(Successors(h, 1), (std::vector<int>{3, 1, 2}));
}

TEST_F(LabraTest, CopyIntoUninitialisedOrOtherDegreeStops) {
  LABRA_TG g;
  EnterS3(g);
  LABRA_TG fresh;
  // Assignment does not set up its target: it must have been given the same degree by Init
  // beforehand. The failing assignment runs in a child process, so g can be used again for the
  // second case.
  EXPECT_EXIT(fresh = g, ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "LABRA_TG::operator=(LABRA_TG& quelle) mit IS_INIT==0\n");
  std::filesystem::remove(dir() / "karven.err");
  LABRA_TG other;
  other.Init(5);
  EXPECT_EXIT(other = g, ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile(), "LABRA_TG::operator= mit unterschiedlichem Grad\ngrad=5 quelle.Dim()=3\n");
}

TEST_F(LabraTest, EnumerationsWithBadIndexStop) {
  // Pairs the expected message with the call that triggers it. The lambdas capture nothing, so
  // they convert to plain function pointers.
  struct Case {
    const char* text;
    void (*op)(LABRA_TG&);
  };
  const Case cases[] = {
      {"LABRA_BASE::StabErz_start mit falschem i\n", [](LABRA_TG& g) { g.StabErz_start("c", 5, -1); }},
      {"LABRA_BASE::StabErz_start mit falschem i\n", [](LABRA_TG& g) { g.StabErz_start("c", 5, 4); }},
      {"LABRA_BASE::StabErz mit falschem\ti\n",
       [](LABRA_TG& g) {
         int p = 0;
         VEK_1D<int> v;
         g.StabErz("c", 5, 4, p, v);
       }},
      {"LABRA_TG::Sohn_start mit\tfalschem i\n", [](LABRA_TG& g) { g.Sohn_start("c", 5, 0); }},
      {"LABRA_TG::Sohn mit falschem i\n",
       [](LABRA_TG& g) {
         VEK_1D<int> v;
         g.Sohn("c", 5, 4, v);
       }},
      {"LABRA_TG::Nachfolger_start mit falschem i\n", [](LABRA_TG& g) { g.Nachfolger_start("c", 5, 4); }},
      {"LABRA_TG::Nachfolger mit\tfalschem i\n", [](LABRA_TG& g) { (void)g.Nachfolger("c", 5, 0); }},
  };
  // The indices lie just outside the valid range for three points. StabErz_start accepts 0 to 3,
  // where 0 means the whole group, so -1 and 4 are bad; the enumerations by position start at 1,
  // so for them 0 is bad too. The arguments "c" and 5 come back as file and line.
  for (const Case& c : cases) {
    LABRA_TG g;
    EnterS3(g);
    EXPECT_EXIT(c.op(g), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(ErrFile(), std::string(c.text) + "FILE = c, LINE = 5\n");
    std::filesystem::remove(dir() / "karven.err");
  }
}

TEST_F(LabraTest, EnteringAutomorphismsKeepsTheFirstPerTargetAndOrbitsNeedNoCompletion) {
  // Cyclic group of order 3 on points 1..3 plus a swap of 4 and 5.
  LABRA_TG g;
  g.Init(5);
  const Perm c{0, 2, 3, 1, 4, 5};
  const Perm c2{0, 3, 1, 2, 4, 5};
  const Perm s{0, 1, 2, 3, 5, 4};
  // The element c takes point 1 to 2 and c2 takes it to 3, so they provide edges to two different
  // targets. The second attempt with c meets the edge already there and is refused.
  EXPECT_TRUE(g.EnterAutomorphism(KPOS, 1, Vek(c)));
  EXPECT_TRUE(g.EnterAutomorphism(KPOS, 1, Vek(c2)));
  EXPECT_FALSE(g.EnterAutomorphism(KPOS, 1, Vek(c)));  // target 2 has its edge
  EXPECT_TRUE(g.EnterAutomorphism(KPOS, 4, Vek(s)));
  // a generator whose image position does not lie beyond the moved one is dropped
  EXPECT_FALSE(g.EnterAutomorphism(KPOS, 5, Vek(s)));
  EXPECT_EQ(g.Vater(2), 1);
  EXPECT_EQ(g.Vater(3), 1);
  EXPECT_EQ(g.Vater(5), 4);
  EXPECT_EQ(g.LabelIndex(KPOS, 3), 3);
  EXPECT_EQ(FromRow(g.Sigma, g.LabelIndex(KPOS, 3), 5), c2);

  VEK_1D<int> orbit;
  g.Orbits(KPOS, orbit);
  // Each point shows the smallest point of its orbit: 1, 2, 3 give 1, and 4, 5 give 4. This holds
  // before Vervollstaendige, while the order below is read after it: 3 x 2 = 6.
  EXPECT_EQ(FromVek(orbit, 5), (Perm{0, 1, 1, 1, 4, 4}));
  g.Vervollstaendige();
  EXPECT_EQ(LabraOrderText(g), "6");

  // The rows of a 16-bit table enter the same way (the canonicity test keeps
  // its automorphisms so).
  LABRA_TG h;
  h.Init(5);
  // Swaps the base points 1 and 4 by hand. Basis and BasisInv must be written together, as each
  // has to remain the inverse of the other.
  h.Basis(1) = 4;
  h.Basis(4) = 1;
  h.BasisInv(4) = 1;
  h.BasisInv(1) = 4;
  VEK_2D<int16_t> rows;
  rows.REALLOC(KPOS, 1, 5);
  for (int k = 1; k <= 5; ++k) rows(KPOS, 1, k) = static_cast<int16_t>(s[static_cast<size_t>(k)]);
  EXPECT_TRUE(h.EnterAutomorphism(KPOS, 1, rows, 1));  // moves point 4 (position 1) to 5
  EXPECT_EQ(h.Vater(5), 1);
  // ResetForest cuts the edges and keeps the base, whereas Init puts the base back to the identity
  // as well.
  h.ResetForest();
  EXPECT_EQ(h.Vater(5), 5);
  EXPECT_EQ(h.Basis(1), 4);
}

// ---------------------------------------------------------------------------
// Property test against brute force.

struct Expect {
  int n;
  // Holds all elements, the identity included, since its size is compared directly with the group
  // order.
  std::vector<Perm> group;
};

// Checks every statement the branching makes about its group.
void Verify(LABRA_TG& g, const Expect& e, const std::string& where) {
  SCOPED_TRACE(where);
  const int n = e.n;
  ASSERT_TRUE(g.ok);
  std::set<uint64_t> members;
  for (const Perm& p : e.group) members.insert(perm_oracle::Key(p));
  std::vector<int> base(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    base[static_cast<size_t>(i)] = g.Basis(i);
    ASSERT_EQ(g.BasisInv(g.Basis(i)), i);
  }
  EXPECT_EQ(LabraOrderText(g), std::to_string(e.group.size()));

  // Holds the base points before position i. The point itself is appended only at the end of the
  // round, because it must still be free to move when its own orbit is computed.
  std::vector<int> prefix;
  for (int i = 1; i <= n; ++i) {
    const int point = base[static_cast<size_t>(i)];
    // orbit of the point at i under the stabiliser of positions 1..i-1
    const auto stab = perm_oracle::Stabiliser(e.group, prefix);
    const std::set<int> orbit = perm_oracle::Orbit(stab, point);
    const std::vector<int> got = Successors(g, i);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), point);
    EXPECT_EQ(std::set<int>(got.begin(), got.end()), orbit) << "position " << i;
    // The comparison as sets hides repeated points, so the number delivered is checked separately.
    EXPECT_EQ(got.size(), orbit.size()) << "a point delivered twice at position " << i;

    const int v = g.Vater(i);
    if (v != i) {
      // Parents lie at smaller positions. This is also what makes the walk up to the root below
      // come to an end.
      ASSERT_LT(v, i);
      const Perm label = FromRow(g.Sigma, point, n);
      EXPECT_TRUE(members.count(perm_oracle::Key(label))) << "label of " << i << " is no group element";
      EXPECT_EQ(label[static_cast<size_t>(base[static_cast<size_t>(v)])], point);
      // The label must fix the base points before its parent, or it would not belong to the
      // stabiliser of that level and products along the forest would leave the level.
      for (int j = 1; j < v; ++j)
        EXPECT_EQ(label[static_cast<size_t>(base[static_cast<size_t>(j)])], base[static_cast<size_t>(j)]);
      int root = v;
      while (g.Vater(root) != root) root = g.Vater(root);
      // Tau holds the product of the labels on the path from the root, so it must take the root's
      // point straight to this one and be a group element itself.
      const Perm tau = FromRow(g.Tau, point, n);
      EXPECT_EQ(tau[static_cast<size_t>(base[static_cast<size_t>(root)])], point);
      EXPECT_TRUE(members.count(perm_oracle::Key(tau)));
    }
    prefix.push_back(point);
  }

  // StabErz(k) generates the stabiliser of positions 1..k.
  std::vector<int> fixed;
  // With k = 0 nothing is fixed and the generators must give the whole group; with k = n only the
  // identity is left and the expected size is 1.
  for (int k = 0; k <= n; ++k) {
    if (k > 0) fixed.push_back(base[static_cast<size_t>(k)]);
    std::vector<Perm> gens;
    for (auto& [point, perm] : StabGenerators(g, k)) gens.push_back(perm);
    EXPECT_EQ(perm_oracle::Closure(n, gens).size(), perm_oracle::Stabiliser(e.group, fixed).size()) << "k " << k;
  }

  // Orbits of the whole group.
  VEK_1D<int> orbit;
  g.Orbits(KPOS, orbit);
  for (int p = 1; p <= n; ++p) {
    const std::set<int> o = perm_oracle::Orbit(e.group, p);
    EXPECT_EQ(orbit(KPOS, p), *o.begin()) << "point " << p;
  }
}

// Enters every element of the group over a random base, deepest level first
// (an element enters at the first position whose point it moves) and in random
// order within a level. Only the first element per target is kept, so a
// shallower element must not take a target before the deeper levels have
// linked it.
void EnterGroup(LABRA_TG& g, const Expect& e, std::mt19937& rng) {
  const int n = e.n;
  // Init has to come first, because it resets the base to the identity and would undo the random
  // base written below.
  g.Init(n);
  const Perm base = perm_oracle::RandomPerm(n, rng);
  for (int i = 1; i <= n; ++i) {
    g.Basis(i) = base[static_cast<size_t>(i)];
    g.BasisInv(base[static_cast<size_t>(i)]) = i;
  }
  std::vector<std::pair<int, Perm>> order;
  for (const Perm& h : e.group) {
    // Searches for the first base position whose point h moves. With the base 3, 1, 2 and h
    // swapping 1 and 2, point 3 stays and m becomes 2. The identity moves nothing, ends at n + 1
    // and is dropped.
    int m = 1;
    while (m <= n && h[static_cast<size_t>(base[static_cast<size_t>(m)])] == base[static_cast<size_t>(m)]) ++m;
    if (m <= n) order.emplace_back(m, h);
  }
  std::shuffle(order.begin(), order.end(), rng);
  // The stable sort orders by level only and keeps the shuffled order among elements of the same
  // level.
  std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  for (const auto& [m, h] : order) (void)g.EnterAutomorphism(KPOS, m, Vek(h));
  g.Vervollstaendige();
}

TEST_F(LabraTest, RandomGroupsAgreeWithBruteForceBeforeAndAfterEveryBaseChange) {
  std::mt19937 rng(20240611);
  int checked = 0, nontrivial = 0;
  for (int round = 0; round < 120; ++round) {
    const int n = std::uniform_int_distribution<int>(2, 9)(rng);
    const perm_oracle::Graph graph = perm_oracle::RandomSymmetricGraph(n, rng);
    // The cap is one above the largest group that is kept, so a list of 5040 = 7! elements is
    // known to be complete and a list of 5041 is thrown away.
    const std::vector<Perm> aut = perm_oracle::Automorphisms(graph, 5041);
    if (aut.size() > 5040) continue;  // keeps the brute force quick
    // a subgroup generated by one to three random automorphisms
    std::vector<Perm> gens;
    const int count = std::uniform_int_distribution<int>(1, 3)(rng);
    // The same element or the identity may be drawn, so the subgroup can be trivial. The counter
    // nontrivial makes sure that enough real groups remain.
    for (int k = 0; k < count; ++k) gens.push_back(aut[std::uniform_int_distribution<size_t>(0, aut.size() - 1)(rng)]);
    Expect e{n, perm_oracle::Closure(n, gens)};
    if (e.group.size() > 1000) continue;
    ++checked;
    if (e.group.size() > 1) ++nontrivial;

    LABRA_TG g;
    EnterGroup(g, e, rng);
    Verify(g, e, "entered, round " + std::to_string(round));
    for (int a = 1; a <= n; ++a) {
      for (int b = a + 1; b <= n; ++b) {
        // Each change starts from a new copy of g, so an error in one pair cannot spoil the next.
        // The copy needs Init first, because assignment demands an equal degree.
        LABRA_TG h;
        h.Init(n);
        h = g;
        std::vector<int> expected_base;
        for (int i = 1; i <= n; ++i) expected_base.push_back(g.Basis(i));
        // Builds the expected base by taking the point at b out and putting it in at a; the points
        // from a to b - 1 move back by one. The base 1, 2, 3 with a = 1 and b = 3 becomes 3, 1, 2.
        const int x = expected_base[static_cast<size_t>(b - 1)];
        expected_base.erase(expected_base.begin() + (b - 1));
        expected_base.insert(expected_base.begin() + (a - 1), x);
        h.Basiswechsel(a, b);
        for (int i = 1; i <= n; ++i) ASSERT_EQ(h.Basis(i), expected_base[static_cast<size_t>(i - 1)]);
        EXPECT_EQ(h.LastChangeTarget(), a);
        EXPECT_EQ(h.LastChangeSource(), b);
        Verify(h, e, "round " + std::to_string(round) + " change " + std::to_string(a) + "<-" + std::to_string(b));
        // a changed branching is a sound start for a further change
        if (n >= 3) {
          // Draws a2 below n and b2 above a2, so the second change always has its arguments in the
          // valid order.
          const int a2 = std::uniform_int_distribution<int>(1, n - 1)(rng);
          const int b2 = std::uniform_int_distribution<int>(a2 + 1, n)(rng);
          h.Basiswechsel(a2, b2);
          Verify(h, e, "round " + std::to_string(round) + " second change");
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  EXPECT_GT(checked, 60);
  EXPECT_GT(nontrivial, 40);
}

TEST_F(LabraTest, FirstBaseChangeDeliversTheOrbitOfTheMovedPoint) {
  // Dihedral group of the square 1-2-3-4 plus fixed point 5.
  perm_oracle::Graph sq(5);
  sq.Edge(1, 2);
  sq.Edge(2, 3);
  sq.Edge(3, 4);
  sq.Edge(4, 1);
  Expect e{5, perm_oracle::Automorphisms(sq)};
  // The square has 4 rotations and 4 reflections. Point 5 has no edge and is fixed by all of them,
  // so its orbit has one point and the orbits of the corners have four.
  ASSERT_EQ(e.group.size(), 8u);
  std::mt19937 rng(7);
  LABRA_TG g;
  EnterGroup(g, e, rng);
  for (int x = 1; x <= 5; ++x) {
    LABRA_TG h;
    h.Init(5);
    h = g;
    // A point that already stands first needs no change, and Basiswechsel(1, 1) would do nothing
    // anyway.
    if (h.BasisInv(x) != 1) h.Basiswechsel(1, h.BasisInv(x));
    const std::vector<int> orbit = Successors(h, 1);
    EXPECT_EQ(orbit.front(), x);
    EXPECT_EQ(std::set<int>(orbit.begin(), orbit.end()), perm_oracle::Orbit(e.group, x));
    EXPECT_EQ(orbit.size(), x == 5 ? 1u : 4u);
    EXPECT_EQ(LabraOrderText(h), "8");
  }
}

TEST_F(LabraTest, BaseChangeWithArgumentsOutOfOrderChangesNothing) {
  LABRA_TG g;
  EnterS3(g);
  // Covers equal arguments, a reversed pair, a position below 1 and one beyond the degree. These
  // calls return silently instead of ending the process, so one group serves all four.
  for (auto [a, b] : {std::pair{2, 2}, {3, 1}, {0, 2}, {1, 4}}) {
    g.Basiswechsel(a, b);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(g.Basis(i), i);
  }
  EXPECT_EQ(LabraOrderText(g), "6");
}

}  // namespace
