// The test whether two substructures can share atoms: its cases, and a
// brute-force search for a molecule holding both with shared atoms on random
// pairs ("cannot overlap" must never be answered when such a molecule exists).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/generator/gen_driver.h"
#include "kernel/substructure/pattern_builder.h"

namespace {

using substr_test::BuildPattern;
using substr_test::PatternBond;

using Types = std::vector<std::vector<std::string>>;

std::unique_ptr<SUBSTR> Make(const Types& types, const std::vector<PatternBond>& bonds) {
  auto s = std::make_unique<SUBSTR>();
  BuildPattern(*s, types, bonds);
  return s;
}

class SubstrOverlapTest : public testing::Test {
 protected:
  std::unique_ptr<GEN_DRIVER> driver = std::make_unique<GEN_DRIVER>();
};

TEST_F(SubstrOverlapTest, ASubstructureOverlapsItself) {
  const auto benzene = Make({{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
                            {{1, 2, {2}}, {2, 3, {1}}, {3, 4, {2}}, {4, 5, {1}}, {5, 6, {2}}, {6, 1, {1}}});
  const auto ester = Make({{"C"}, {"O"}, {"O"}, {"C"}}, {{1, 2, {2}}, {1, 3, {1}}, {3, 4, {1}}});
  const auto co2 = Make({{"O"}, {"C"}, {"O"}}, {{1, 2, {2}}, {2, 3, {2}}});
  for (const SUBSTR* s : {benzene.get(), ester.get(), co2.get()}) EXPECT_TRUE(driver->SubstrOverlap(*s, *s));
}

TEST_F(SubstrOverlapTest, NoCommonTypeOrOnlyHydrogensNeverOverlap) {
  const auto n = Make({{"N"}}, {});
  const auto o = Make({{"O"}}, {});
  EXPECT_EQ(driver->CommonValence(*n, 1, *o, 1), 0);
  EXPECT_FALSE(driver->SubstrOverlap(*n, *o));
  EXPECT_TRUE(driver->SubstrOverlap(*n, *n));
  const auto h2 = Make({{"H"}, {"H"}}, {{1, 2, {1}}});
  EXPECT_FALSE(driver->SubstrOverlap(*h2, *h2));
  // An "A" atom may be any element, so it meets either.
  const auto any = Make({{"A"}}, {});
  EXPECT_TRUE(driver->SubstrOverlap(*any, *o));
  EXPECT_TRUE(driver->SubstrOverlap(*n, *any));
}

TEST_F(SubstrOverlapTest, NeighbourGroupsAreTestedOneAtATime) {
  // a: single bonds to C, C, O; b: single bonds to C, N, N. Each group of a
  // lacks one partner at b and needs 1 of b's free valence of 1.
  const auto a = Make({{"C"}, {"C"}, {"C"}, {"O"}}, {{1, 2, {1}}, {1, 3, {1}}, {1, 4, {1}}});
  const auto b = Make({{"C"}, {"C"}, {"N"}, {"N"}}, {{1, 2, {1}}, {1, 3, {1}}, {1, 4, {1}}});
  EXPECT_TRUE(driver->AtomFitsInto(*a, 1, *b, 1));
  EXPECT_TRUE(driver->SubstrOverlap(*a, *b));
  // With b saturated (a fourth single bond, to N) nothing is left for them.
  const auto full = Make({{"C"}, {"C"}, {"N"}, {"N"}, {"N"}}, {{1, 2, {1}}, {1, 3, {1}}, {1, 4, {1}}, {1, 5, {1}}});
  EXPECT_FALSE(driver->AtomFitsInto(*a, 1, *full, 1));
}

TEST_F(SubstrOverlapTest, SaturatedAtomsMustMatchTheirNeighbours) {
  const auto co2 = Make({{"O"}, {"C"}, {"O"}}, {{1, 2, {2}}, {2, 3, {2}}});
  const auto acid = Make({{"O"}, {"C"}, {"O"}}, {{1, 2, {2}}, {2, 3, {1}}});
  EXPECT_FALSE(driver->SubstrOverlap(*co2, *acid));
  EXPECT_FALSE(driver->SubstrOverlap(*acid, *co2));
  // Multiplicities {2} and {1} between atoms bonded on both sides share none.
  const auto double_co = Make({{"C"}, {"O"}}, {{1, 2, {2}}});
  const auto single_oo = Make({{"O"}, {"O"}}, {{1, 2, {1}}});
  EXPECT_TRUE(driver->SubstrOverlap(*double_co, *acid));
  EXPECT_FALSE(driver->SubstrOverlap(*co2, *single_oo));
  // Chlorine is saturated by its one bond: Cl-C and Cl-N cannot share it,
  // nor can the carbon of Cl-C be a nitrogen.
  const auto clc = Make({{"Cl"}, {"C"}}, {{1, 2, {1}}});
  const auto cln = Make({{"Cl"}, {"N"}}, {{1, 2, {1}}});
  EXPECT_FALSE(driver->SubstrOverlap(*clc, *cln));
  // A start atom with free valence is enough.
  const auto cc = Make({{"C"}, {"C"}}, {{1, 2, {1}}});
  EXPECT_TRUE(driver->SubstrOverlap(*clc, *cc));
}

TEST_F(SubstrOverlapTest, AnAnyAtomIsNotHeldToTheValenceItWasGiven) {
  // "A"-Cl and N-C-N meet in Cl-C(-N)-N with the "A" atom as the carbon,
  // whatever valence the "A" type itself carries.
  const auto any_cl = Make({{"A"}, {"Cl"}}, {{1, 2, {1}}});
  any_cl->atoms(KPOS, 1, 1).valence = 1;
  const auto ncn = Make({{"N"}, {"C"}, {"N"}}, {{1, 2, {1}}, {2, 3, {1}}});
  EXPECT_EQ(driver->CommonValence(*any_cl, 1, *ncn, 2), 4);
  EXPECT_TRUE(driver->SubstrOverlap(*any_cl, *ncn));
  EXPECT_TRUE(driver->SubstrOverlap(*ncn, *any_cl));
  // Two "A" atoms may stand for any element: no valence limits them.
  EXPECT_GE(driver->CommonValence(*any_cl, 1, *any_cl, 1), 8);
}

TEST_F(SubstrOverlapTest, AtomSpheresHoldTheDistanceRows) {
  // 1-2-3-4-5 and a branch 2-6: from atom 1, rows {1}, {2}, {3, 6}, {4}.
  const auto s = Make({{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
                      {{1, 2, {1}}, {2, 3, {1}}, {3, 4, {1}}, {4, 5, {1}}, {2, 6, {1}}});
  VEK_2D<int16_t> rows;
  driver->AtomSpheres(*s, 1, rows);
  auto row = [&](int r) {
    std::vector<int> v;
    for (int k = 1; k <= rows.X2Used(KPOS, r); ++k) v.push_back(rows(KPOS, r, k));
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(row(1), std::vector<int>{1});
  EXPECT_EQ(row(2), std::vector<int>{2});
  EXPECT_EQ(row(3), (std::vector<int>{3, 6}));
  EXPECT_EQ(row(4), std::vector<int>{4});
  // Fewer atoms than distances: the missing rows are empty, every call anew.
  const auto pair = Make({{"C"}, {"O"}}, {{1, 2, {1}}});
  driver->AtomSpheres(*pair, 2, rows);
  EXPECT_EQ(row(1), std::vector<int>{2});
  EXPECT_EQ(row(2), std::vector<int>{1});
  EXPECT_TRUE(row(3).empty());
  EXPECT_TRUE(row(4).empty());
}

// ---- brute force ----

const std::map<std::string, int> kValence = {{"C", 4}, {"N", 3}, {"O", 2}, {"Cl", 1}};

struct OverlapPattern {
  Types types;
  std::vector<PatternBond> bonds;
};

OverlapPattern RandomPattern(std::mt19937& rng) {
  static const std::vector<std::string> names = {"C", "C", "N", "O", "Cl"};
  OverlapPattern p;
  const int n = std::uniform_int_distribution<int>(1, 5)(rng);
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> alts = {names[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 4)(rng))]};
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
      const std::string second = names[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 4)(rng))];
      if (second != alts[0]) alts.push_back(second);
    }
    p.types.push_back(alts);
  }
  auto random_mults = [&] {
    std::vector<int> m = {std::uniform_int_distribution<int>(1, 3)(rng)};
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
      const int extra = std::uniform_int_distribution<int>(1, 3)(rng);
      if (extra != m[0]) m.push_back(extra);
    }
    std::sort(m.begin(), m.end());
    return m;
  };
  // A random tree, sometimes with one ring bond.
  for (int i = 2; i <= n; ++i) p.bonds.push_back({std::uniform_int_distribution<int>(1, i - 1)(rng), i, random_mults()});
  if (n >= 3 && std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
    const int a = std::uniform_int_distribution<int>(1, n)(rng);
    const int b = std::uniform_int_distribution<int>(1, n)(rng);
    bool present = a == b;
    for (const PatternBond& pb : p.bonds) present = present || (pb.a == std::min(a, b) && pb.b == std::max(a, b));
    if (!present) p.bonds.push_back({std::min(a, b), std::max(a, b), random_mults()});
  }
  return p;
}

// A molecule holding both exists exactly when some gluing of the two (a
// non-empty one-to-one map of atoms of the first onto atoms of the second)
// leaves every atom within the valence of a type both sides allow, with the
// smallest multiplicity each bond allows (both sides' for a bond they share).
// Its heavy atoms are the glued atoms, at most 9; hydrogens fill the rest.
class Glue {
 public:
  Glue(const OverlapPattern& a, const OverlapPattern& b) : a_(a), b_(b) {}

  bool Exists() {
    map_.assign(a_.types.size(), -1);
    used_.assign(b_.types.size(), false);
    return Assign(0, false);
  }

 private:
  static std::vector<int> Mults(const OverlapPattern& p, int i, int j) {
    for (const PatternBond& pb : p.bonds)
      if ((pb.a == i && pb.b == j) || (pb.a == j && pb.b == i)) return pb.mults;
    return {};
  }

  bool Assign(std::size_t i, bool shared) {
    if (i == a_.types.size()) return shared && Feasible();
    for (int j = -1; j < static_cast<int>(b_.types.size()); ++j) {
      if (j >= 0 && used_[static_cast<std::size_t>(j)]) continue;
      map_[i] = j;
      if (j >= 0) used_[static_cast<std::size_t>(j)] = true;
      const bool found = Assign(i + 1, shared || j >= 0);
      if (j >= 0) used_[static_cast<std::size_t>(j)] = false;
      if (found) return true;
    }
    map_[i] = -1;
    return false;
  }

  bool Feasible() const {
    const std::size_t na = a_.types.size();
    const std::size_t nb = b_.types.size();
    // Union atoms: 0..na-1 the atoms of a, then the atoms of b not glued.
    std::vector<int> index_b(nb, -1);
    for (std::size_t i = 0; i < na; ++i)
      if (map_[i] >= 0) index_b[static_cast<std::size_t>(map_[i])] = static_cast<int>(i);
    int next = static_cast<int>(na);
    for (std::size_t j = 0; j < nb; ++j)
      if (index_b[j] < 0) index_b[j] = next++;
    std::vector<int> cap(static_cast<std::size_t>(next), 0);
    for (std::size_t i = 0; i < na; ++i) {
      int best = -1;
      for (const std::string& t : a_.types[i]) {
        if (map_[i] >= 0) {
          const auto& other = b_.types[static_cast<std::size_t>(map_[i])];
          if (std::find(other.begin(), other.end(), t) == other.end()) continue;
        }
        best = std::max(best, kValence.at(t));
      }
      if (best < 0) return false;
      cap[i] = best;
    }
    for (std::size_t j = 0; j < nb; ++j) {
      const int u = index_b[j];
      if (u < static_cast<int>(na)) continue;
      for (const std::string& t : b_.types[j]) cap[static_cast<std::size_t>(u)] = std::max(cap[static_cast<std::size_t>(u)], kValence.at(t));
    }
    std::vector<int> sum(static_cast<std::size_t>(next), 0);
    for (const PatternBond& pb : a_.bonds) {
      int m = pb.mults.front();
      const int ja = map_[static_cast<std::size_t>(pb.a - 1)];
      const int jb = map_[static_cast<std::size_t>(pb.b - 1)];
      if (ja >= 0 && jb >= 0) {
        const std::vector<int> other = Mults(b_, ja + 1, jb + 1);
        if (!other.empty()) {
          m = -1;
          for (int x : pb.mults)
            if (std::find(other.begin(), other.end(), x) != other.end()) {
              m = x;
              break;
            }
          if (m < 0) return false;
        }
      }
      sum[static_cast<std::size_t>(pb.a - 1)] += m;
      sum[static_cast<std::size_t>(pb.b - 1)] += m;
    }
    for (const PatternBond& pb : b_.bonds) {
      const int u = index_b[static_cast<std::size_t>(pb.a - 1)];
      const int v = index_b[static_cast<std::size_t>(pb.b - 1)];
      // A bond both sides hold was counted with the first.
      if (u < static_cast<int>(na) && v < static_cast<int>(na) && !Mults(a_, u + 1, v + 1).empty()) continue;
      sum[static_cast<std::size_t>(u)] += pb.mults.front();
      sum[static_cast<std::size_t>(v)] += pb.mults.front();
    }
    for (std::size_t k = 0; k < cap.size(); ++k)
      if (sum[k] > cap[k]) return false;
    return true;
  }

  const OverlapPattern& a_;
  const OverlapPattern& b_;
  std::vector<int> map_;
  std::vector<bool> used_;
};

// A molecule holds the pattern on its own: each atom's smallest bond sum fits its largest valence.
bool Realisable(const OverlapPattern& p) {
  std::vector<int> sum(p.types.size(), 0);
  for (const PatternBond& pb : p.bonds) {
    sum[static_cast<std::size_t>(pb.a - 1)] += pb.mults.front();
    sum[static_cast<std::size_t>(pb.b - 1)] += pb.mults.front();
  }
  for (std::size_t i = 0; i < p.types.size(); ++i) {
    int cap = 0;
    for (const std::string& t : p.types[i]) cap = std::max(cap, kValence.at(t));
    if (sum[i] > cap) return false;
  }
  return true;
}

TEST_F(SubstrOverlapTest, NeverDeniesAnOverlapThatAMoleculeShows) {
  std::mt19937 rng(1217);
  int pairs = 0, glued = 0, apart = 0, denied = 0;
  while (pairs < 1000) {
    OverlapPattern pa = RandomPattern(rng);
    OverlapPattern pb = RandomPattern(rng);
    // Patterns that no molecule holds on their own tell nothing.
    if (!Realisable(pa) || !Realisable(pb)) continue;
    ++pairs;
    const auto a = Make(pa.types, pa.bonds);
    const auto b = Make(pb.types, pb.bonds);
    const bool exists = Glue(pa, pb).Exists();
    const bool answer = driver->SubstrOverlap(*a, *b);
    (exists ? glued : apart) += 1;
    if (!answer) ++denied;
    if (exists) {
      std::string text;
      for (const auto& t : pa.types) text += t[0] + (t.size() > 1 ? "/" + t[1] : "") + " ";
      text += "| ";
      for (const auto& t : pb.types) text += t[0] + (t.size() > 1 ? "/" + t[1] : "") + " ";
      EXPECT_TRUE(answer) << "pair " << pairs << ": " << text;
    }
  }
  // Both answers must occur for the comparison to mean anything.
  EXPECT_GT(glued, 100);
  EXPECT_GT(apart, 50);
  EXPECT_GT(denied, 50);
}

}  // namespace
