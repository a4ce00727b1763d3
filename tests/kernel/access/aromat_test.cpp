#include "kernel/access/aromat_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/access/access_fixtures.h"
#include "support/temp_dir_test.h"

namespace {

using access_test::AromaticRecord;
using molecule_test::AtomSpec;
using molecule_test::BondSpec;

struct Marks {
  bool result = false;
  std::vector<int> bond;  // mark of each fixture bond after MarkiereAromaten
  bool several_rings = false;
  bool has_hetero = false;
  int ring_count = 0;
};

Marks Mark(const std::string& name, const std::vector<AtomSpec>& atoms, const std::vector<BondSpec>& bonds) {
  MOLECULE m;
  molecule_test::Build(m, name, atoms, bonds);
  AROMAT_BASE a;
  a.Init(&m);
  VEK_2D<int8_t> table = m.mult;
  Marks out;
  out.result = a.MarkiereAromaten(table, m.nb);
  // Each bond is read back where the molecule stores it: in the row of its lower atom.
  for (const BondSpec& b : bonds) {
    const int lo = std::min(b.a, b.b), hi = std::max(b.a, b.b);
    int mark = -1;
    for (int k = 1; k <= m.nb.X2Used(KPOS, lo); ++k)
      if (m.nb(KPOS, lo, k) == hi) mark = table(KPOS, lo, k);
    out.bond.push_back(mark);
  }
  out.several_rings = a.several_rings;
  out.has_hetero = a.has_hetero;
  out.ring_count = a.ring_count;
  return out;
}

Marks Mark(const AromaticRecord& r) { return Mark(r.name, r.atoms, r.bonds); }

class AromatTest : public testing_support::TempDirTest {};

// What the marks must be, measured against RDKit's aromaticity model.
struct Expect {
  const char* name;  // fixture record; "#" names stand for every Kekule form
  bool like_rdkit;   // marks equal RDKit's aromatic flags bond by bond
  std::vector<std::pair<int, int>> rdkit_only;  // bonds RDKit calls aromatic and the growth model leaves out
  bool several_rings;
};

const std::vector<Expect> kTable = {
    {"benzene#", true, {}, false},
    {"toluene", true, {}, false},
    {"naphthalene#", true, {}, true},
    {"anthracene#", true, {}, true},  // all sixteen bonds of the three rings
    {"pyridine", true, {}, false},
    {"pyrrole", true, {}, false},
    {"furan", true, {}, false},
    {"thiophene", true, {}, false},
    {"indole", true, {}, true},
    {"quinoline", true, {}, true},
    {"imidazole", true, {}, false},
    {"cyclopentadienide", true, {}, false},
    {"cyclopentadiene", true, {}, false},    // CH2: no lone pair, no double bond
    {"cyclobutadiene", true, {}, false},     // 4 electrons
    {"cyclooctatetraene", true, {}, false},  // 8 electrons
    // The two ring systems of biphenyl are both marked whichever comes first.
    {"biphenyl", true, {}, false},
    {"biphenyl_renumbered", true, {}, false},
    // RDKit counts one electron per ring carbon and calls the middle ring
    // aromatic. The growth model counts the Kekule double bonds inside the
    // grown system: outer ring 1-6 plus the middle ring holds four double
    // bonds (8 electrons), so the middle ring never joins; ring 9-14 is then
    // marked as a system of its own, and the four middle-ring bonds outside
    // both outer rings keep their orders.
    {"phenanthrene", true, {{5, 7}, {7, 8}, {8, 9}, {4, 14}}, false},
    // RDKit: aromatic (the exocyclic C=O carbon counts as contributing no
    // electron). Growth model: the carbonyl carbon has neither a ring double
    // bond nor a lone pair, so its two ring single bonds break the alternation.
    {"pyridone", false, {{2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 2}}, false},
    // RDKit: aromatic (the cation's empty p orbital). Growth model: the cation
    // carbon has no lone pair and no double bond, so the alternation fails.
    {"tropylium", false, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 1}}, false},
};

bool Matches(const std::string& pattern, const std::string& name) {
  if (!pattern.empty() && pattern.back() == '#') return name.rfind(pattern, 0) == 0;
  return pattern == name;
}

TEST_F(AromatTest, MarksFollowRdkitWhereTheModelsAgree) {
  const std::vector<AromaticRecord> all = access_test::LoadAromatic();
  std::set<std::string> covered;
  for (const Expect& e : kTable) {
    int records = 0;
    for (const AromaticRecord& r : all) {
      if (!Matches(e.name, r.name)) continue;
      ++records;
      covered.insert(r.name);
      const Marks got = Mark(r);
      bool any = false;
      for (std::size_t k = 0; k < r.bonds.size(); ++k) {
        const BondSpec& b = r.bonds[k];
        const bool rdkit_only =
            std::find_if(e.rdkit_only.begin(), e.rdkit_only.end(), [&](const std::pair<int, int>& p) {
              return (p.first == b.a && p.second == b.b) || (p.first == b.b && p.second == b.a);
            }) != e.rdkit_only.end();
        if (rdkit_only) {
          EXPECT_TRUE(r.rdkit_aromatic[k]) << r.name << " fixture " << b.a << "-" << b.b;
        }
        const bool want = r.rdkit_aromatic[k] && !rdkit_only;
        // A bond outside every marked system keeps its multiplicity.
        EXPECT_EQ(got.bond[k], want ? 7 : b.mult) << r.name << " bond " << b.a << "-" << b.b;
        any = any || want;
      }
      EXPECT_EQ(got.result, any) << r.name;
      EXPECT_EQ(got.several_rings, e.several_rings) << r.name;
    }
    EXPECT_GT(records, 0) << e.name;
  }
  for (const AromaticRecord& r : all)
    if (r.name != "coronene") {
      EXPECT_TRUE(covered.count(r.name)) << r.name << " has no row";
    }
}

TEST_F(AromatTest, GrowthStepsAndHeteroFlag) {
  const std::vector<AromaticRecord> all = access_test::LoadAromatic();
  const std::map<std::string, std::pair<int, bool>> cases = {
      {"benzene#1", {1, false}},   {"naphthalene#2", {2, false}}, {"anthracene#3", {3, false}},
      {"pyridine", {1, true}},     {"thiophene", {1, true}},      {"biphenyl", {2, false}},
      {"cyclobutadiene", {0, false}},
  };
  for (const auto& [name, want] : cases) {
    const Marks got = Mark(access_test::FindAromatic(all, name));
    EXPECT_EQ(got.ring_count, want.first) << name;
    EXPECT_EQ(got.has_hetero, want.second) << name;
  }
}

// All of coronene holds 24 electrons (4n), so the grown system stops one
// outer ring short at 22 atoms and 11 double bonds; that ring's three bonds
// outside the system (the middle one double) stay unmarked.
TEST_F(AromatTest, CoroneneStopsOneRingShortOfTheWholeSystem) {
  const std::vector<AromaticRecord> all = access_test::LoadAromatic();
  const AromaticRecord& r = access_test::FindAromatic(all, "coronene");
  const Marks got = Mark(r);
  EXPECT_TRUE(got.result);
  std::vector<BondSpec> unmarked;
  std::map<int, int> degree;
  for (std::size_t k = 0; k < r.bonds.size(); ++k) {
    ++degree[r.bonds[k].a];
    ++degree[r.bonds[k].b];
    if (got.bond[k] != 7) {
      EXPECT_EQ(got.bond[k], r.bonds[k].mult);
      unmarked.push_back(r.bonds[k]);
    }
  }
  ASSERT_EQ(unmarked.size(), 3u);
  EXPECT_EQ(std::count_if(unmarked.begin(), unmarked.end(), [](const BondSpec& b) { return b.mult == 2; }), 1);
  std::map<int, int> ends;
  for (const BondSpec& b : unmarked) {
    ++ends[b.a];
    ++ends[b.b];
  }
  int inner = 0;
  for (const auto& [atom, count] : ends)
    if (count == 2) {
      ++inner;
      EXPECT_EQ(degree[atom], 2) << "an outer CH carbon";
    }
  EXPECT_EQ(inner, 2);
}

// The Kekule form must not matter: benzene, naphthalene and anthracene in
// every form mark the same bonds (checked against RDKit above); here the
// same benzene numbered from the other end of its double bonds.
TEST_F(AromatTest, BenzeneInBothAlternationsFromEveryStart) {
  for (int shift = 0; shift < 6; ++shift) {
    std::vector<BondSpec> bonds;
    for (int k = 0; k < 6; ++k) bonds.push_back({k + 1, (k + 1) % 6 + 1, (k + shift) % 2 == 0 ? 2 : 1});
    const Marks got = Mark("benzene", std::vector<AtomSpec>(6, {"C", 1}), bonds);
    EXPECT_TRUE(got.result);
    for (int mark : got.bond) EXPECT_EQ(mark, 7) << shift;
  }
}

TEST_F(AromatTest, LonePairsFromValenceChargeAndRadical) {
  struct Case {
    const char* element;
    int bonds, charge, radical, lone_pairs;
  };
  const Case cases[] = {
      {"C", 4, 0, 0, 0},  {"N", 3, 0, 0, 1},  {"O", 2, 0, 0, 2},  {"N", 4, 1, 0, 0},  {"C", 3, -1, 0, 1},
      {"S", 2, 0, 0, 2},  {"Se", 2, 0, 0, 2}, {"P", 3, 0, 0, 1},  {"Si", 4, 0, 0, 0}, {"C", 3, 0, 1, 0},
      {"B", 3, 0, 0, -1},  // an element outside the table counts its radical flag as electrons
      {"Cl", 1, 0, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AROMAT_BASE::FreieElektronenpaare(STRING_TG(c.element), c.bonds, c.charge, c.radical), c.lone_pairs)
        << c.element << " " << c.bonds;
  for (const char* e : {"C", "Si", "N", "P", "O", "S", "Se"}) EXPECT_TRUE(AROMAT_BASE::AromatElement(STRING_TG(e)));
  for (const char* e : {"B", "c", "CC", "Sel", "", "A"}) EXPECT_FALSE(AROMAT_BASE::AromatElement(STRING_TG(e))) << e;
}

VEK_1D<int16_t> List(std::initializer_list<int> atoms) {
  VEK_1D<int16_t> v;
  v.ReAlloc(KPOS, static_cast<int>(atoms.size()));
  v.x1_used = static_cast<int>(atoms.size());
  int k = 0;
  for (int a : atoms) v(KPOS, ++k) = static_cast<int16_t>(a);
  return v;
}

TEST_F(AromatTest, TesteRingOnSingleRings) {
  const std::vector<AromaticRecord> all = access_test::LoadAromatic();
  struct Case {
    const char* record;
    std::vector<int> ring;
    int result;
  };
  const std::vector<Case> cases = {
      {"benzene#1", {1, 2, 3, 4, 5, 6}, 1},
      {"toluene", {2, 3, 4, 5, 6, 7}, 1},
      {"pyrrole", {1, 2, 3, 4, 5}, 1},
      {"cyclopentadiene", {1, 2, 3, 4, 5}, 0},
      {"pyridone", {2, 3, 4, 5, 6, 7}, 0},
      {"naphthalene#1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},  // the whole system
      {"benzene#1", {1, 2}, 0},                               // fewer than three atoms
  };
  for (const Case& c : cases) {
    const AromaticRecord& r = access_test::FindAromatic(all, c.record);
    MOLECULE m;
    molecule_test::Build(m, r.name, r.atoms, r.bonds);
    AROMAT_BASE a;
    a.Init(&m);
    VEK_1D<int16_t> ring;
    ring.ReAlloc(KPOS, static_cast<int>(c.ring.size()));
    ring.x1_used = static_cast<int>(c.ring.size());
    for (std::size_t k = 0; k < c.ring.size(); ++k) ring(KPOS, static_cast<int>(k) + 1) = static_cast<int16_t>(c.ring[k]);
    VEK_1D<int32_t> prio;
    EXPECT_EQ(a.TesteRing(ring, prio), c.result) << c.record;
    if (c.ring.size() >= 3) {
      EXPECT_EQ(prio.x1_used, m.HeavyAtoms());
      for (int i = 1; i <= prio.x1_used; ++i) EXPECT_EQ(prio(KPOS, i), 0);
    }
  }
}

TEST_F(AromatTest, TesteRingRefusesANonAromaticFirstAtomAtOnce) {
  // A borabenzene-like ring: boron first, then five carbons in alternation.
  MOLECULE m;
  molecule_test::Build(m, "t", {{"B", 0}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}},
                       {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 1, 2}});
  AROMAT_BASE a;
  a.Init(&m);
  VEK_1D<int32_t> prio;
  EXPECT_EQ(a.TesteRing(List({1, 2, 3, 4, 5, 6}), prio), 0);
}

}  // namespace
