// The branch search against brute force: every connected set of heavy atoms
// with exactly the entry list's composition, weighted by the number of ways
// to pick the hydrogens, found by enumerating all atom subsets.
#include "kernel/restrictions/branch_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/access/access_fixtures.h"
#include "kernel/molecule/molecule_builder.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;

// Atoms are numbered from 1 by their place in `atoms`; bonds, masks and atom sets all use these
// numbers.
struct Mol {
  std::string name;
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
};

Mol Hexane() {
  return {"hexane",
          {{"C", 3}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}},
          {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}}};
}
Mol Neopentane() {
  return {
      "neopentane", {{"C", 3}, {"C", 0}, {"C", 3}, {"C", 3}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}}};
}
Mol Isobutane() { return {"isobutane", {{"C", 1}, {"C", 3}, {"C", 3}, {"C", 3}}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}}; }
Mol Cyclopropane() { return {"cyclopropane", {{"C", 2}, {"C", 2}, {"C", 2}}, {{1, 2, 1}, {2, 3, 1}, {1, 3, 1}}}; }
Mol Ethane() { return {"ethane", {{"C", 3}, {"C", 3}}, {{1, 2, 1}}}; }
// A ring of C, N and C with hydroxy, methyl and methoxy arms: C, O and N mixed.
Mol Mixed() {
  return {"mixed",
          {{"C", 3}, {"C", 1}, {"O", 1}, {"C", 1}, {"N", 1}, {"C", 1}, {"O", 0}, {"C", 3}},
          {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {7, 8, 1}, {4, 6, 1}}};
}

struct Entry {
  std::string name;
  int count;
};

using Found = std::map<std::set<int>, int>;  // atom set -> weight

// Multiplying before dividing keeps each division exact, since after step i the value is C(n - k +
// i, i): Comb(6, 5) runs through 2, 3, 4, 5, 6. A k above n gives 0.
long Comb(int n, int k) {
  if (k < 0 || k > n) return 0;
  long r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// The oracle: all connected atom subsets with the exact composition.
Found BruteForce(const Mol& m, const std::vector<Entry>& entries, int h_anz) {
  const int n = static_cast<int>(m.atoms.size());
  std::vector<std::vector<int>> adj(static_cast<std::size_t>(n) + 1);
  for (const BondSpec& b : m.bonds) {
    adj[b.a].push_back(b.b);
    adj[b.b].push_back(b.a);
  }
  Found out;
  // Bit a - 1 stands for atom a. The count starts at 1 because the empty set has no first atom for
  // the walk below to start from.
  for (unsigned mask = 1; mask < (1u << n); ++mask) {
    std::vector<int> counts(entries.size(), 0);
    bool fits = true;
    int hydrogens = 0;
    std::set<int> atoms;
    for (int a = 1; a <= n && fits; ++a) {
      if (!(mask & (1u << (a - 1)))) continue;
      atoms.insert(a);
      hydrogens += m.atoms[a - 1].hydrogens;
      // Finds the first entry of that name, so the entries need distinct names. An atom whose
      // element has no entry rejects the whole set.
      auto it =
          std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == m.atoms[a - 1].name; });
      if (it == entries.end())
        fits = false;
      else
        ++counts[it - entries.begin()];
    }
    for (std::size_t e = 0; e < entries.size() && fits; ++e) fits = counts[e] == entries[e].count;
    if (!fits) continue;
    // Walks the bonds from the lowest atom without leaving the set. `insert` reports only a first
    // visit, so the walk also ends on the ring 4-5-6 of `Mixed`; the set is connected when all of
    // it was reached.
    std::set<int> seen{*atoms.begin()};
    std::vector<int> stack{*atoms.begin()};
    while (!stack.empty()) {
      const int a = stack.back();
      stack.pop_back();
      for (int b : adj[a])
        if (atoms.count(b) && seen.insert(b).second) stack.push_back(b);
    }
    if (seen != atoms) continue;
    // Ethane has six hydrogens, so asking for 7 gives C(6, 7) = 0 and the set is dropped, as the
    // search must not return it either.
    const long ways = h_anz == 0 ? 1 : Comb(hydrogens, h_anz);
    if (ways > 0) out[atoms] = static_cast<int>(ways);
  }
  return out;
}

class BranchSearchTest : public testing_support::TempDirTest {
 protected:
  // Runs one pass; fails the test when an atom set comes twice.
  Found RunPass(BRANCH_SEARCH& search) {
    Found found;
    // Raising `restart` begins a pass. Each call to Next then yields the weight of one branch,
    // whose atoms are read from `branch_atoms` before the next call, and 0 ends the pass.
    search.restart = true;
    bool open = false;
    for (int w = search.Next(open); w > 0; w = search.Next(open)) {
      std::set<int> atoms;
      for (int k = 1; k <= search.branch_atoms.x1_used; ++k) atoms.insert(search.branch_atoms(KPOS, k));
      EXPECT_EQ(atoms.size(), static_cast<std::size_t>(search.branch_atoms.x1_used)) << "an atom twice in a branch";
      EXPECT_TRUE(found.emplace(atoms, w).second) << "a branch returned twice";
    }
    bool again = false;
    EXPECT_EQ(search.Next(again), 0) << "Next after the end of a pass";
    return found;
  }

  // The structure comes either from `mol` or from `fill` with `atoms`; callers leave the other
  // source null. The lists are members, so the address of `names_` given to Init stays valid while
  // the test calls Next.
  void InitNames(BRANCH_SEARCH& search, MOLECULE* mol, ACTUAL_FILL* fill, Z_BESCHR* atoms,
                 const std::vector<Entry>& entries, int h_anz, const BITVEK* required = nullptr,
                 const BITVEK* excluded = nullptr, const BITVEK* limited = nullptr, int lim_lo = 0, int lim_hi = 0,
                 int* start_entry = nullptr) {
    names_.FREE();
    counts_.FREE();
    names_.ReAlloc(KPOS, static_cast<int>(entries.size()));
    counts_.ReAlloc(KPOS, static_cast<int>(entries.size()));
    names_.x1_used = counts_.x1_used = static_cast<int>(entries.size());
    for (std::size_t e = 0; e < entries.size(); ++e) {
      names_(KPOS, static_cast<int>(e) + 1) = entries[e].name.c_str();
      counts_(KPOS, static_cast<int>(e) + 1) = static_cast<int16_t>(entries[e].count);
    }
    search.Init(fill, nullptr, atoms, mol, &names_, nullptr, counts_, h_anz, nullptr, nullptr, start_entry, required,
                excluded, limited, lim_lo, lim_hi);
  }

  ARRAY<STRING_TG> names_;
  VEK_1D<int16_t> counts_;
};

struct Case {
  Mol (*mol)();
  std::vector<Entry> entries;
  int h_anz;
  int expected;  // branches, or -1 when only the oracle speaks
};

const std::vector<Case>& Cases() {
  // Some counts can be checked by hand. Three carbons of neopentane are the centre and two of its
  // four methyls, C(4, 2) = 6; hexane has 5 bonds and 4 chains of three; cyclopropane has one set
  // of three, though it can be grown from each atom.
  static const std::vector<Case> cases = {
      {Hexane, {{"C", 2}}, 0, 5},           {Hexane, {{"C", 3}}, 0, 4},
      {Neopentane, {{"C", 3}}, 0, 6},       {Neopentane, {{"C", 2}}, 0, 4},
      {Isobutane, {{"C", 3}}, 0, 3},        {Cyclopropane, {{"C", 3}}, 0, 1},
      {Ethane, {{"C", 2}}, 5, 1},           {Ethane, {{"C", 2}}, 7, 0},
      {Hexane, {{"C", 1}}, 0, 6},           {Hexane, {{"C", 4}}, 3, -1},
      {Neopentane, {{"C", 4}}, 9, -1},      {Mixed, {{"C", 2}, {"O", 1}}, 0, -1},
      {Mixed, {{"C", 3}, {"N", 1}}, 2, -1}, {Mixed, {{"O", 2}, {"C", 2}}, 0, -1},
      {Mixed, {{"C", 2}}, 4, -1},           {Mixed, {{"C", 5}, {"N", 1}, {"O", 2}}, 0, -1},
      {Cyclopropane, {{"C", 2}}, 3, -1},
  };
  return cases;
}

std::string Describe(const Case& c) {
  std::string s = c.mol().name;
  for (const Entry& e : c.entries) s += " " + e.name + std::to_string(e.count);
  return s + " H" + std::to_string(c.h_anz);
}

// Comparing whole maps catches a missing branch, an extra one and a wrong weight alike. Where a
// count is given, it checks the oracle as well.
TEST_F(BranchSearchTest, FindsExactlyTheConnectedSetsOfTheComposition) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(Describe(c));
    const Mol m = c.mol();
    MOLECULE mol;
    molecule_test::Build(mol, m.name, m.atoms, m.bonds);
    BRANCH_SEARCH search;
    InitNames(search, &mol, nullptr, nullptr, c.entries, c.h_anz);
    const Found found = RunPass(search);
    const Found oracle = BruteForce(m, c.entries, c.h_anz);
    EXPECT_EQ(found, oracle);
    if (c.expected >= 0) {
      EXPECT_EQ(static_cast<int>(found.size()), c.expected);
    }
    // A second pass after a restart gives the same branches.
    EXPECT_EQ(RunPass(search), found);
  }
}

TEST_F(BranchSearchTest, EthaneWeightIsTheWaysToPickTheHydrogens) {
  const Mol m = Ethane();
  MOLECULE mol;
  molecule_test::Build(mol, m.name, m.atoms, m.bonds);
  BRANCH_SEARCH search;
  InitNames(search, &mol, nullptr, nullptr, {{"C", 2}}, 5);
  const Found found = RunPass(search);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.begin()->second, 6);  // C(6, 5)
}

// Runs the same cases from the other source: `mol` is null and `fill` with `atoms` holds the
// structure. No bond is missing, so the oracle on the full molecule still applies.
TEST_F(BranchSearchTest, PartialStructureHoldingAllBondsGivesTheSameBranches) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(Describe(c));
    const Mol m = c.mol();
    MOLECULE mol;
    molecule_test::Build(mol, m.name, m.atoms, m.bonds);
    Z_BESCHR atoms;
    ACTUAL_FILL fill;
    access_test::PartialFromMolecule(atoms, fill, mol);
    BRANCH_SEARCH search;
    InitNames(search, nullptr, &fill, &atoms, c.entries, c.h_anz);
    EXPECT_EQ(RunPass(search), BruteForce(m, c.entries, c.h_anz));
  }
}

// Bit b stands for atom b, counted from 1. Clear comes before the Set calls so that atoms not
// named read as 0.
BITVEK Mask(int n, const std::set<int>& bits) {
  BITVEK v;
  v.ReAlloc(KPOS, n);
  v.Clear();
  for (int b : bits) v.Set(KPOS, b);
  return v;
}

TEST_F(BranchSearchTest, MasksNarrowTheBranchesAsTheOracleFiltersThem) {
  const Mol m = Mixed();
  const int n = static_cast<int>(m.atoms.size());
  MOLECULE mol;
  molecule_test::Build(mol, m.name, m.atoms, m.bonds);
  const std::vector<Entry> entries = {{"C", 2}, {"O", 1}};
  const Found all = BruteForce(m, entries, 0);
  ASSERT_GT(all.size(), 2u);

  // A branch needs at least one `required` atom, may not have an `excluded` atom as its lowest
  // start atom, and must hold lo to hi atoms of `limited`. With `limited` {2, 4} and 1..1, {1, 2,
  // 3} and {4, 6, 7} stay, while {2, 3, 4} holds both and {6, 7, 8} none.
  struct MaskCase {
    std::set<int> required, excluded, limited;
    int lo, hi;
  };
  const std::vector<MaskCase> masks = {
      {{8}, {}, {}, 0, 0}, {{3, 5}, {}, {}, 0, 0}, {{}, {1}, {}, 0, 0},       {{}, {1, 4}, {}, 0, 0},
      {{}, {}, {2}, 0, 0}, {{}, {}, {2, 4}, 1, 1}, {{}, {}, {1, 2, 4}, 2, 2}, {{6}, {4}, {3, 7}, 1, 1},
  };
  for (const MaskCase& mc : masks) {
    SCOPED_TRACE(testing::Message() << "required " << mc.required.size() << " excluded " << mc.excluded.size()
                                    << " limited " << mc.limited.size() << " " << mc.lo << ".." << mc.hi);
    // A mask without bits would reject every branch, so an empty `required` becomes all eight
    // atoms, which every branch satisfies.
    const BITVEK required = Mask(n, mc.required.empty() ? std::set<int>{1, 2, 3, 4, 5, 6, 7, 8} : mc.required);
    const BITVEK excluded = Mask(n, mc.excluded);
    const BITVEK limited = Mask(n, mc.limited);
    BRANCH_SEARCH search;
    int start_entry = 0;
    InitNames(search, &mol, nullptr, nullptr, entries, 0, &required, &excluded, mc.limited.empty() ? nullptr : &limited,
              mc.lo, mc.hi, &start_entry);
    // Init writes out the entry the search starts from, counted from 1. The filter below indexes
    // `entries` with it, so a 0 must stop here.
    ASSERT_GE(start_entry, 1);
    Found expected;
    for (const auto& [atoms, w] : all) {
      bool has_required = false;
      int lowest_start = 0;
      int limited_in = 0;
      for (int a : atoms) {
        has_required = has_required || required(KPOS, a);
        // The set runs in ascending order, so the first match is the lowest. If the start entry is
        // carbon, excluding 1 and 4 drops {1, 2, 3} and {4, 6, 7} but keeps {2, 3, 4}, whose
        // lowest carbon is 2.
        if (lowest_start == 0 && m.atoms[a - 1].name == entries[start_entry - 1].name) lowest_start = a;
        if (mc.limited.count(a)) ++limited_in;
      }
      if (!has_required || excluded(KPOS, lowest_start)) continue;
      if (!mc.limited.empty() && (limited_in < mc.lo || limited_in > mc.hi)) continue;
      expected[atoms] = w;
    }
    EXPECT_EQ(RunPass(search), expected);
  }
}

// Every carbon of `Mixed` has valence 4 and every oxygen valence 2, hydrogens included, so
// matching by type must give the same sets as the oracle's matching by name.
TEST_F(BranchSearchTest, TypeEntriesMatchAtomTypes) {
  const Mol m = Mixed();
  MOLECULE mol;
  molecule_test::Build(mol, m.name, m.atoms, m.bonds);
  ARRAY<ATOMTYP> types;
  types.ReAlloc(KPOS, 2);
  types.x1_used = 2;
  types(KPOS, 1).name = "C";
  types(KPOS, 1).valence = 4;
  types(KPOS, 2).name = "O";
  types(KPOS, 2).valence = 2;
  VEK_1D<int16_t> counts;
  counts.ReAlloc(KPOS, 2);
  counts.x1_used = 2;
  counts(KPOS, 1) = 2;
  counts(KPOS, 2) = 1;
  BRANCH_SEARCH search;
  search.Init(nullptr, nullptr, nullptr, &mol, nullptr, &types, counts, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, 0, 0);
  EXPECT_EQ(RunPass(search), BruteForce(m, {{"C", 2}, {"O", 1}}, 0));
}

// Neither copying nor assigning carries over what Init prepared, so Next gives 0 even after
// `restart` is raised. The original must still find the 5 bonds of hexane, and nothing may reach
// the error file.
TEST_F(BranchSearchTest, CopiesAreUnpreparedAndNeverStop) {
  const Mol m = Hexane();
  MOLECULE mol;
  molecule_test::Build(mol, m.name, m.atoms, m.bonds);
  BRANCH_SEARCH search;
  InitNames(search, &mol, nullptr, nullptr, {{"C", 2}}, 0);
  BRANCH_SEARCH copy(search);
  BRANCH_SEARCH assigned;
  assigned = search;
  bool open = false;
  copy.restart = true;
  assigned.restart = true;
  EXPECT_EQ(copy.Next(open), 0);
  EXPECT_EQ(assigned.Next(open), 0);
  EXPECT_EQ(RunPass(search).size(), 5u);
  EXPECT_TRUE(ErrFile().empty());
}

}  // namespace

namespace {

TEST_F(BranchSearchTest, OutputsTellWhichAtomsCanCarryTheHydrogens) {
  const Mol m = Ethane();
  MOLECULE mol;
  molecule_test::Build(mol, m.name, m.atoms, m.bonds);
  struct Case {
    int h_anz;
    int deficit;  // 7 - 3: the other carbon gives at most 3
    bool candidates;
  };
  // The deficit is what one carbon must supply when the other gives all 3: 5 - 3 = 2, 6 - 3 = 3,
  // and 0 when no hydrogens are wanted. A carbon is marked when its own 3 hydrogens reach the
  // deficit, so 7 - 3 = 4 rules both out.
  for (const Case& c : {Case{5, 2, true}, Case{6, 3, true}, Case{7, 4, false}, Case{0, 0, true}}) {
    SCOPED_TRACE(c.h_anz);
    ARRAY<STRING_TG> names;
    names.ReAlloc(KPOS, 1);
    names.x1_used = 1;
    names(KPOS, 1) = "C";
    VEK_1D<int16_t> counts;
    counts.ReAlloc(KPOS, 1);
    counts.x1_used = 1;
    counts(KPOS, 1) = 2;
    BITVEK candidates;
    VEK_1D<int16_t> deficits;
    int start_entry = 0;
    BRANCH_SEARCH search;
    search.Init(nullptr, nullptr, nullptr, &mol, &names, nullptr, counts, c.h_anz, &candidates, &deficits, &start_entry,
                nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(start_entry, 1);
    ASSERT_EQ(deficits.x1_used, 1);
    EXPECT_EQ(deficits(KPOS, 1), c.deficit);
    EXPECT_EQ(candidates(KPOS, 1), c.candidates);
    EXPECT_EQ(candidates(KPOS, 2), c.candidates);
  }
}

TEST_F(BranchSearchTest, OpenWhenAPartialBranchEndsInAnAtomThatCanStillBond) {
  // Propane's carbons with only the bond 1-2 placed: the branches of two
  // carbons grow over atoms that still take bonds.
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
  // Atom 2 has used one of its two bonds, so the branch 1-2 cannot reach three carbons now but may
  // do so later. Next returns 0 and `open` tells that this 0 is not final.
  access_test::BuildPartial(atoms, fill, {{"C", 1, 3}, {"C", 2, 2}, {"C", 1, 3}}, {{1, 2, 1}});
  BRANCH_SEARCH search;
  InitNames(search, nullptr, &fill, &atoms, {{"C", 3}}, 0);
  search.restart = true;
  bool open = false;
  EXPECT_EQ(search.Next(open), 0);  // the third carbon is not bonded yet
  EXPECT_TRUE(open);

  fill.AddBond(2, 3, 1);
  InitNames(search, nullptr, &fill, &atoms, {{"C", 3}}, 0);
  search.restart = true;
  // Cleared by hand so that the last check judges this search alone and not the true left by the
  // first one.
  open = false;
  EXPECT_EQ(search.Next(open), 1);
  EXPECT_EQ(search.Next(open), 0);
  EXPECT_FALSE(open);  // every atom is saturated
}

}  // namespace
