// The classes of interchangeable atoms, level by level, against the rule
// they follow, rebuilt from nothing for every level: the refinement keeps
// tables from earlier refinements of a level and passes over levels without
// classes, so a level refined again after the search went back must come
// out as if it had never been refined before.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core_pass.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

using Classes = std::vector<std::vector<int>>;  // the classes of a level, each its members in order

class GenCoreClasses : public testing_support::TempDirTest {};

// Level 1: every atom not yet in a class opens one with the later atoms of
// its state, when the atom after it has that state.
Classes LevelOne(const std::vector<AtomState>& states) {
  const int n = static_cast<int>(states.size());
  std::vector<int> placed(static_cast<std::size_t>(n + 1), 0);
  Classes out;
  for (int a = 1; a < n; ++a) {
    const AtomState& s = states[static_cast<std::size_t>(a - 1)];
    if (placed[static_cast<std::size_t>(a)] != 0 || !(states[static_cast<std::size_t>(a)] == s)) continue;
    std::vector<int> members;
    for (int b = a; b <= n; ++b) {
      if (placed[static_cast<std::size_t>(b)] == 0 && states[static_cast<std::size_t>(b - 1)] == s) {
        members.push_back(b);
        placed[static_cast<std::size_t>(b)] = 1;
      }
    }
    out.push_back(members);
  }
  return out;
}

// The next level after `x` is saturated: each class cut in member order into
// maximal runs that bond to x like the run's first member, x dropped, the
// runs that keep two members at least.
Classes Refined(const Classes& before, const Structure& s, int x) {
  Classes out;
  for (const std::vector<int>& members : before) {
    std::size_t t = 0;
    while (t < members.size()) {
      const int m = s(members[t], x);
      std::vector<int> run;
      std::size_t u = t;
      for (; u < members.size() && s(members[u], x) == m; ++u)
        if (members[u] != x) run.push_back(members[u]);
      if (run.size() >= 2) out.push_back(run);
      t = u;
    }
  }
  return out;
}

std::string Show(const Classes& classes) {
  std::ostringstream out;
  for (const std::vector<int>& members : classes) {
    if (&members != &classes.front()) out << " ";
    out << "{";
    for (int a : members) out << " " << a;
    out << " }";
  }
  return out.str();
}

// The core's classes of `level`, after checking that the atom tables agree
// with the member lists: class number and position for every member, no
// class for every other atom.
Classes CoreLevel(GEN_CORE& core, int level, int n) {
  Classes out;
  std::vector<int> classAt(static_cast<std::size_t>(n + 1), 0);
  for (int c = 1; c <= core.classCount(KPOS, level); ++c) {
    std::vector<int> members;
    for (int k = 1; k <= core.classSize(KPOS, level, c); ++k) {
      const int a = core.classMembers(KPOS, level, core.classStart(KPOS, level, c) + k);
      members.push_back(a);
      classAt[static_cast<std::size_t>(a)] = c;
      EXPECT_EQ(core.classPosition(KPOS, level, a), k) << "level " << level << " atom " << a;
    }
    out.push_back(members);
  }
  for (int a = 1; a <= n; ++a)
    EXPECT_EQ(core.classOf(KPOS, level, a), classAt[static_cast<std::size_t>(a)]) << "level " << level << " atom " << a;
  return out;
}

// A random multigraph within the capacities.
Structure PlaceRandom(CorePass& pass, const std::vector<AtomState>& states, int maxBond, std::mt19937& rng) {
  const int n = static_cast<int>(states.size());
  while (pass.partial.bondCount > 0) {
    const int k = pass.partial.bondCount;
    pass.partial.RemoveBond(pass.partial.stackFirst(KPOS, k), pass.partial.stackSecond(KPOS, k));
  }
  Structure s;
  s.n = n;
  s.a.assign(static_cast<std::size_t>(n * n), 0);
  std::vector<int> free(static_cast<std::size_t>(n + 1), 0);
  for (int a = 1; a <= n; ++a) free[static_cast<std::size_t>(a)] = states[static_cast<std::size_t>(a - 1)].capacity;
  std::uniform_int_distribution<int> atom(1, n);
  for (int tries = 0; tries < 3 * n; ++tries) {
    const int i = atom(rng);
    const int j = atom(rng);
    if (i == j || s(i, j) != 0) continue;
    const int most = std::min({maxBond, free[static_cast<std::size_t>(i)], free[static_cast<std::size_t>(j)]});
    if (most == 0) continue;
    const int m = std::uniform_int_distribution<int>(1, most)(rng);
    pass.partial.PushBond(std::min(i, j), std::max(i, j), m, 1, 0);
    s.a[static_cast<std::size_t>((i - 1) * n + (j - 1))] = static_cast<uint8_t>(m);
    s.a[static_cast<std::size_t>((j - 1) * n + (i - 1))] = static_cast<uint8_t>(m);
    free[static_cast<std::size_t>(i)] -= m;
    free[static_cast<std::size_t>(j)] -= m;
  }
  return s;
}

struct Case {
  const char* name;
  std::vector<AtomState> states;
  int maxBond;
};

std::vector<Case> Cases() {
  AtomState c4;
  c4.capacity = 4;
  AtomState c3 = c4;
  c3.capacity = 3;
  c3.hydrogens = 1;
  AtomState o;
  o.name = "O";
  o.capacity = 2;
  AtomState n;
  n.name = "N";
  n.capacity = 3;
  return {
      {"equal atoms", EqualAtoms(9, 3), 2},
      {"two kinds", {c4, c4, c4, c4, c4, o, o, o}, 3},
      {"kinds with single atoms", {c4, c4, c4, c3, n, n, n, o, o}, 2},
      {"chain atoms", EqualAtoms(8, 2), 1},
  };
}

// Refines as the search does, going down the levels and back up, each time
// on a new structure, so that every level is refined again over the tables
// of earlier refinements, and levels lose and regain their classes.
TEST_F(GenCoreClasses, EveryLevelFollowsTheRuleWhenRefinedAgain) {
  std::mt19937 rng(16);
  for (const Case& test : Cases()) {
    SCOPED_TRACE(test.name);
    CorePass pass;
    PassOptions options;
    options.maxBond = test.maxBond;
    ASSERT_TRUE(pass.SetUp(test.states, options));
    GEN_CORE& core = pass.core;
    const int n = static_cast<int>(test.states.size());
    core.InitClasses();
    std::vector<Classes> expected(static_cast<std::size_t>(n + 2));
    expected[1] = LevelOne(test.states);
    ASSERT_EQ(Show(CoreLevel(core, 1, n)), Show(expected[1]));
    int level = 1;
    int refinements = 0;
    int emptied = 0;
    for (int step = 0; step < 400; ++step) {
      // Back up to a random level, or on down.
      if (level > 1 && std::uniform_int_distribution<int>(0, 2)(rng) == 0)
        level = std::uniform_int_distribution<int>(1, level)(rng);
      if (level > n) level = 1;
      const Structure s = PlaceRandom(pass, test.states, test.maxBond, rng);
      const int x = std::uniform_int_distribution<int>(1, n)(rng);
      core.RefineClasses(level + 1, x);
      core.levelLimit = static_cast<int16_t>(level + 1);
      ++refinements;
      const std::size_t l = static_cast<std::size_t>(level);
      expected[l + 1] = Refined(expected[l], s, x);
      if (expected[l + 1].empty() && !expected[l].empty()) ++emptied;
      ASSERT_EQ(Show(CoreLevel(core, level + 1, n)), Show(expected[l + 1]))
          << "level " << level + 1 << " after atom " << x << " on " << Describe(s) << " from "
          << Show(expected[l]);
      ++level;
    }
    EXPECT_EQ(refinements, 400);
    // The walk met levels whose classes all vanished, and refined them again.
    EXPECT_GT(emptied, 0);
  }
}

// Runs cut where the multiplicity towards the saturated atom changes; the
// atom leaves its own run, and a run left with one member is no class.
TEST_F(GenCoreClasses, RunsOfOneAndTheSaturatedAtomAreNoClasses) {
  CorePass pass;
  PassOptions options;
  options.maxBond = 2;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(7, 4), options));
  GEN_CORE& core = pass.core;
  core.InitClasses();
  // Towards atom 1: 2 -> 2, 3 -> 1, 4 -> 1, 5 -> 0, 6 -> 0, 7 -> 2; atom 1 bonds 0 to itself.
  pass.partial.PushBond(1, 2, 2, 1, 0);
  pass.partial.PushBond(1, 3, 1, 1, 0);
  pass.partial.PushBond(1, 4, 1, 1, 0);
  pass.partial.PushBond(1, 7, 2, 1, 0);
  core.RefineClasses(2, 1);
  EXPECT_EQ(Show(CoreLevel(core, 2, 7)), "{ 3 4 } { 5 6 }");
  // Towards atom 3, among the members of level 2: 4 -> 0, 5 -> 0, 6 -> 0.
  core.RefineClasses(3, 3);
  EXPECT_EQ(Show(CoreLevel(core, 3, 7)), "{ 5 6 }");
  // Atom 5 leaves { 5 6 }: nothing is left at level 4.
  core.RefineClasses(4, 5);
  EXPECT_EQ(Show(CoreLevel(core, 4, 7)), "");
  EXPECT_EQ(core.classCount(KPOS, 4), 0);
  // Level 3 again, after atom 4 (bonded to 1 only): { 5 6 } stays.
  core.RefineClasses(3, 4);
  EXPECT_EQ(Show(CoreLevel(core, 3, 7)), "{ 5 6 }");
}

}  // namespace
}  // namespace core_test
