// The passes around fixed substructures, level by level: every assignment of
// the formula's typed atoms to the fixed atoms, the placements that are new
// up to isomorphism, the atom states and blocks of a pass, and its check
// positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/generator/gen_driver.h"
#include "kernel/generator/run_support.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;

// Benzene in one Kekule form, and a hydroxyl (its hydrogen an atom of the
// pattern, so it fixes a hydrogen count only).
constexpr const char* kBenzene =
    "benzene\nATOMANZ 6\nATOMLIST\n1 C no NO 4\n1 C no NO 4\n1 C no NO 4\n1 C no NO 4\n1 C no NO 4\n1 C no NO 4\n"
    "ADJLIST\n1 2\n1 0\n1 0\n1 0\n1 1\n1 1\n1 0\n1 0\n1 0\n1 2\n1 0\n1 0\n1 1\n1 0\n1 2\n"
    "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n";
constexpr const char* kHydroxyl =
    "hydroxyl\nATOMANZ 2\nATOMLIST\n1 O no NO 2\n1 H no NO 1\nADJLIST\n1 1\n"
    "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n";
constexpr const char* kDihydrogen =
    "dihydrogen\nATOMANZ 2\nATOMLIST\n1 H no NO 1\n1 H no NO 1\nADJLIST\n1 1\n"
    "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n";

class FixedPassesTest : public testing_support::TempDirTest {
 protected:
  static std::unique_ptr<SUBSTR> Load(const char* name, const char* text) {
    std::ofstream(name) << text;
    auto s = std::make_unique<SUBSTR>();
    int8_t kind = kSubstrFileSubstr;
    EXPECT_TRUE(Lese_SUBSTR(*s, STRING_TG(name), kind, 1, -1));
    s->substr_min = 1;
    s->substr_max = SUBSTR::kUnbounded;
    s->possible = true;
    return s;
  }

  // A canonical-labelling run of `formula` with `fixed` as its fixed list,
  // stopped before its first formula.
  static std::unique_ptr<GEN_DRIVER> Driver(const std::string& formula,
                                            std::vector<std::unique_ptr<SUBSTR>> fixed,
                                            const std::vector<int16_t>& isopoints = {}) {
    auto record = Record(formula);
    record->gen_method = 2;
    record->isopoints.ReAlloc(KPOS, std::max<int>(static_cast<int>(isopoints.size()), 1));
    record->isopoints.x1_used = static_cast<int>(isopoints.size());
    for (std::size_t k = 0; k < isopoints.size(); ++k) record->isopoints(KPOS, static_cast<int>(k) + 1) = isopoints[k];
    auto d = std::make_unique<GEN_DRIVER>();
    EXPECT_TRUE(d->Init(*record, true, nullptr));
    d->restr.fixedOn = !fixed.empty();
    d->restr.fixedInputs.ReAlloc(KPOS, static_cast<int>(fixed.size()) + 1);
    d->restr.fixedInputs.x1_used = 0;
    for (const auto& s : fixed) d->restr.fixedInputs(KPOS, ++d->restr.fixedInputs.x1_used) = *s;
    return d;
  }

  // Every assignment of every concrete formula: `each` sees the driver with
  // the pass's atom states filled and tells whether it is new.
  static void ForEachAssignment(GEN_DRIVER& d, const std::function<void(GEN_DRIVER&)>& formula,
                                const std::function<void(GEN_DRIVER&)>& each) {
    while (d.brutto.Next()) {
      d.new_fixed_store = true;
      if (formula) formula(d);
      d.first_variant = true;
      while (d.NextFixedVariant()) {
        d.first_assign = true;
        while (d.NextAtomAssignment()) each(d);
      }
      ASSERT_TRUE(d.ok);
    }
  }
};

// The typed atoms of the current formula as (capacity, hydrogens) with counts.
struct Typed {
  std::string name;
  int capacity, hydrogens, count;
};

std::vector<Typed> TypedAtoms(const GEN_DRIVER& d) {
  std::vector<Typed> t;
  for (int k = 1; k <= d.brutto.atomtypen_h.x1_used; ++k) {
    const ATOMTYP_H& a = d.brutto.atomtypen_h(KPOS, k);
    t.push_back({a.name.Text(), a.valence, static_cast<int>(a.h_count), d.brutto.atomtypen_h_anz(KPOS, k)});
  }
  return t;
}

// Ordered choices of typed atoms (by index) for six ring carbons, each a
// carbon of valence 4 with at most one hydrogen, within the counts.
std::vector<std::array<int, 6>> RingChoices(const std::vector<Typed>& typed) {
  std::vector<std::array<int, 6>> out;
  std::array<int, 6> pick{};
  std::vector<int> left;
  for (const Typed& t : typed) left.push_back(t.count);
  std::function<void(int)> go = [&](int pos) {
    if (pos == 6) {
      out.push_back(pick);
      return;
    }
    for (std::size_t k = 0; k < typed.size(); ++k) {
      const Typed& t = typed[k];
      if (left[k] == 0 || t.name != "C" || t.capacity + t.hydrogens != 4 || t.hydrogens > 1) continue;
      --left[k];
      pick[static_cast<std::size_t>(pos)] = static_cast<int>(k);
      go(pos + 1);
      ++left[k];
    }
  };
  go(0);
  return out;
}

// The symmetries of the Kekule hexagon 1=2-3=4-5=6-1: the rotations by an
// even step and the reflections that keep the double bonds.
std::vector<std::array<int, 6>> KekuleSymmetries() {
  const auto mult = [](int a, int b) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (hi - lo == 5) return 1;
    return lo % 2 == 0 ? 2 : 1;  // 0-based: (0,1), (2,3), (4,5) double
  };
  std::vector<std::array<int, 6>> g;
  for (int k = 0; k < 6; ++k)
    for (int flip = 0; flip < 2; ++flip) {
      std::array<int, 6> p{};
      for (int i = 0; i < 6; ++i) p[static_cast<std::size_t>(i)] = flip ? (k - i + 6) % 6 : (i + k) % 6;
      bool keeps = true;
      for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        keeps &= mult(i, j) == mult(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(j)]);
      }
      if (keeps) g.push_back(p);
    }
  return g;
}

// Every assignment of a fixed benzene ring is met once, in the atom states of
// its pass; the placements kept are one per class of the ring's symmetries.
TEST_F(FixedPassesTest, BenzeneAssignmentsAndTheirClassesInEveryFormulaOfC9H12) {
  std::vector<std::unique_ptr<SUBSTR>> fixed;
  fixed.push_back(Load("benzene.sub", kBenzene));
  auto d = Driver("C9H12", std::move(fixed));
  const auto symmetries = KekuleSymmetries();
  ASSERT_EQ(symmetries.size(), 6u);
  int formulas = 0;
  std::vector<Typed> typed;
  std::set<std::array<int, 6>> met;
  int kept = 0;
  const auto check_formula = [&]() {
    const auto expected = RingChoices(typed);
    const std::set<std::array<int, 6>> all(expected.begin(), expected.end());
    EXPECT_TRUE(met == all) << met.size() << " assignments met, " << all.size() << " expected";
    EXPECT_EQ(met.size(), expected.size());
    std::set<std::array<int, 6>> classes;
    for (const auto& c : expected) {
      std::array<int, 6> least = c;
      for (const auto& p : symmetries) {
        std::array<int, 6> image{};
        for (int i = 0; i < 6; ++i) image[static_cast<std::size_t>(p[static_cast<std::size_t>(i)])] = c[static_cast<std::size_t>(i)];
        least = std::min(least, image);
      }
      classes.insert(least);
    }
    EXPECT_EQ(kept, static_cast<int>(classes.size()));
  };
  int assignments = 0;
  ForEachAssignment(
      *d,
      [&](GEN_DRIVER& g) {
        if (formulas > 0) check_formula();
        ++formulas;
        typed = TypedAtoms(g);
        met.clear();
        kept = 0;
      },
      [&](GEN_DRIVER& g) {
        ++assignments;
        std::array<int, 6> pick{};
        int hydrogens = 0;
        const Z_BESCHR& z = g.z_beschr;
        ASSERT_EQ(z.atomCount, 9);
        for (int a = 1; a <= 9; ++a) hydrogens += z.hydrogens(KPOS, a);
        EXPECT_EQ(hydrogens, 12);
        for (int e = 0; e < 6; ++e) {
          pick[static_cast<std::size_t>(e)] = g.entry_typed[static_cast<std::size_t>(e)] - 1;
          const Typed& t = typed[static_cast<std::size_t>(pick[static_cast<std::size_t>(e)])];
          EXPECT_EQ(z.names(KPOS, e + 1), t.name.c_str());
          EXPECT_EQ(z.capacities(KPOS, e + 1), t.capacity);
          EXPECT_EQ(z.hydrogens(KPOS, e + 1), t.hydrogens);
          EXPECT_EQ(g.restr.fixedConcrete[0]->fix.map(KPOS, e + 1), e + 1);
        }
        EXPECT_TRUE(met.insert(pick).second) << "an assignment met twice";
        if (g.IsNewFixedPlacement()) ++kept;
        g.SetIsoPoints();
        g.SetUpCore();
        ASSERT_TRUE(g.ok);
        ASSERT_EQ(g.core.blockSizes.x1_used, 1);
        EXPECT_EQ(g.core.blockSizes(KPOS, 1), 6);
      });
  check_formula();
  EXPECT_GT(formulas, 1);
  EXPECT_GT(assignments, 0);
  EXPECT_GT(d->fixed_placements_skipped, 0);
}

// A fixed part of hydrogens alone has no atom of its own: one assignment,
// the atom states in the formula's order.
TEST_F(FixedPassesTest, HydrogenOnlyPartGivesOneAssignment) {
  std::vector<std::unique_ptr<SUBSTR>> fixed;
  fixed.push_back(Load("h2.sub", kDihydrogen));
  auto d = Driver("C2H6O", std::move(fixed));
  int per_formula = 0, formulas = 0;
  ForEachAssignment(
      *d,
      [&](GEN_DRIVER&) {
        if (formulas > 0) {
          EXPECT_EQ(per_formula, 1);
        }
        ++formulas;
        per_formula = 0;
      },
      [&](GEN_DRIVER& g) {
        ++per_formula;
        EXPECT_TRUE(g.entry_substr.empty());
        EXPECT_EQ(g.z_beschr.atomCount, 3);
        g.SetUpCore();
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.core.blockSizes(KPOS, 1), 0);
      });
  EXPECT_EQ(per_formula, 1);
  EXPECT_GT(formulas, 0);
}

// The hydroxyl's hydrogen is a count: its oxygen only takes a typed oxygen
// with at least one hydrogen, and formulas without one give no pass.
TEST_F(FixedPassesTest, PatternHydrogenBoundsTheAssignedHydrogens) {
  std::vector<std::unique_ptr<SUBSTR>> fixed;
  fixed.push_back(Load("hydroxyl.sub", kHydroxyl));
  auto d = Driver("C3H8O", std::move(fixed));
  int passes = 0, formulas = 0, formulas_without_oh = 0;
  ForEachAssignment(
      *d,
      [&](GEN_DRIVER& g) {
        ++formulas;
        bool has = false;
        for (const Typed& t : TypedAtoms(g)) has |= t.name == "O" && t.hydrogens >= 1;
        if (!has) ++formulas_without_oh;
      },
      [&](GEN_DRIVER& g) {
        ++passes;
        EXPECT_EQ(g.z_beschr.names(KPOS, 1), "O");
        EXPECT_EQ(g.z_beschr.hydrogens(KPOS, 1), 1);
        EXPECT_EQ(g.entry_hmin[0], 1);
        EXPECT_EQ(g.entry_hmax[0], 2);
      });
  EXPECT_GT(formulas_without_oh, 0);
  EXPECT_EQ(passes, formulas - formulas_without_oh);
}

// An atom of any type is fitted to the formula's types: every formula with a
// bare oxygen of two bonds has a pass that puts a carbon at the other end.
TEST_F(FixedPassesTest, AnyAtomTakesTheFormulasTypes) {
  constexpr const char* kAnyToOxygen =
      "anyoxo\nATOMANZ 2\nATOMLIST\n1 A no NO 4\n1 O no NO 2\nADJLIST\n1 2\n"
      "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n";
  std::vector<std::unique_ptr<SUBSTR>> fixed;
  fixed.push_back(Load("anyoxo.sub", kAnyToOxygen));
  auto d = Driver("C4H8O", std::move(fixed));
  // Per formula: has it a bare oxygen, and has some pass a carbon on it.
  std::vector<std::pair<bool, bool>> seen;
  ForEachAssignment(
      *d,
      [&](GEN_DRIVER& g) {
        bool oxo = false;
        for (const Typed& t : TypedAtoms(g)) oxo |= t.name == "O" && t.capacity == 2 && t.hydrogens == 0;
        seen.emplace_back(oxo, false);
      },
      [&](GEN_DRIVER& g) {
        if (g.z_beschr.names(KPOS, 1) == "C" && g.z_beschr.names(KPOS, 2) == "O" &&
            g.z_beschr.capacities(KPOS, 2) == 2 && g.z_beschr.capacities(KPOS, 1) >= 2)
          seen.back().second = true;
      });
  int with_oxo = 0;
  for (const auto& [oxo, carbon_on_it] : seen) {
    with_oxo += oxo ? 1 : 0;
    EXPECT_EQ(carbon_on_it, oxo);
  }
  EXPECT_GT(with_oxo, 0);
}

// A formula that cannot hold the fixed part yields no variant at all.
TEST_F(FixedPassesTest, FormulaWithoutRoomForTheRingHasNoPass) {
  std::vector<std::unique_ptr<SUBSTR>> fixed;
  fixed.push_back(Load("benzene.sub", kBenzene));
  auto d = Driver("C5H6", std::move(fixed));
  int variants = 0;
  while (d->brutto.Next()) {
    d->first_variant = true;
    while (d->NextFixedVariant()) ++variants;
  }
  EXPECT_EQ(variants, 0);
  EXPECT_TRUE(d->ok);
}

// Check positions start after the fixed bonds and stop at 60 % of the rest;
// positions given in the input replace them.
TEST_F(FixedPassesTest, CheckPositionsFollowTheFixedBonds) {
  struct Case {
    std::string formula;
    std::vector<int16_t> input;
    std::vector<int16_t> expected;
  };
  // Bond orders B = (4 C - H) / 2 in every formula of CnHn; the six ring
  // bonds come first, then every sixth bond up to (B - 6) * 0.6 + 6.
  const std::vector<Case> cases = {
      {"C12H12", {}, {12}},          // B = 18, up to 13.2
      {"C16H16", {}, {12}},          // B = 24, up to 16.8
      {"C20H20", {}, {12, 18}},      // B = 30, up to 20.4
      {"C30H30", {}, {12, 18, 24}},  // B = 45, up to 29.4
      {"C12H12", {3, 30}, {3, 30}},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<SUBSTR>> fixed;
    fixed.push_back(Load("benzene.sub", kBenzene));
    auto d = Driver(c.formula, std::move(fixed), c.input);
    ASSERT_TRUE(d->brutto.Next()) << c.formula;
    d->first_variant = true;
    ASSERT_TRUE(d->NextFixedVariant()) << c.formula;
    d->first_assign = true;
    ASSERT_TRUE(d->NextAtomAssignment()) << c.formula;
    d->SetIsoPoints();
    std::vector<int16_t> got;
    for (int k = 1; k <= d->isopoints.x1_used; ++k) got.push_back(d->isopoints(KPOS, k));
    EXPECT_EQ(got, c.expected) << c.formula;
  }
}

// A substructure file of atoms (element, valence) and bonds (i, j, m).
std::string Pattern(const std::string& name, const std::vector<std::pair<std::string, int>>& atoms,
                    const std::vector<std::array<int, 3>>& bonds) {
  const int n = static_cast<int>(atoms.size());
  std::map<std::pair<int, int>, int> mult;
  for (const auto& b : bonds) mult[{std::min(b[0], b[1]), std::max(b[0], b[1])}] = b[2];
  std::ostringstream out;
  out << name << "\nATOMANZ " << n << "\nATOMLIST\n";
  for (const auto& [element, valence] : atoms) out << "1 " << element << " no NO " << valence << "\n";
  out << "ADJLIST\n";
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) out << "1 " << (mult.count({i, j}) ? mult[{i, j}] : 0) << "\n";
  out << "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\n"
         "CLOSED NO\n";
  return out.str();
}

std::string Ring(const std::string& name, int size) {
  std::vector<std::array<int, 3>> bonds;
  for (int i = 1; i <= size; ++i) bonds.push_back({i, i % size + 1, 1});
  return Pattern(name, std::vector<std::pair<std::string, int>>(static_cast<std::size_t>(size), {"C", 4}), bonds);
}

// Which group of alternatives a run lays down member by member: at least two
// members that must each occur, more than four atoms in each, fewer than ten
// members; a later group as large in both respects replaces an earlier one;
// none that could share atoms with a substructure fixed already.
TEST_F(FixedPassesTest, GroupOfAlternativesChosenToBeLaidDownMemberByMember) {
  const std::map<std::string, std::string> files = {
      {"r5", Ring("r5", 5)},
      {"r6", Ring("r6", 6)},
      {"r7", Ring("r7", 7)},
      {"co", Pattern("co", {{"C", 4}, {"O", 2}}, {{1, 2, 2}})},
      {"nn", Pattern("nn", {{"N", 3}, {"N", 3}}, {{1, 2, 1}})},
  };
  struct Member {
    std::string file;
    int lo;
  };
  struct Group {
    std::vector<Member> members;
    int lo, hi;
  };
  struct Case {
    const char* what;
    std::vector<Group> groups;
    std::vector<std::string> fixed;  // already in the fixed list
    int chosen;                      // 0: none
  };
  const std::vector<Case> cases = {
      {"two rings", {{{{"r5", 1}, {"r6", 1}}, 1, 2}}, {}, 1},
      {"a member of two atoms", {{{{"co", 1}, {"r6", 1}}, 1, 2}}, {}, 0},
      {"group bounds from 0", {{{{"r5", 1}, {"r6", 1}}, 0, 2}}, {}, 0},
      {"a member that may be missing", {{{{"r5", 0}, {"r6", 1}}, 1, 2}}, {}, 0},
      {"one member", {{{{"r6", 1}}, 1, 1}}, {}, 0},
      {"a later larger group", {{{{"r5", 1}, {"r6", 1}}, 1, 2}, {{{"r6", 1}, {"r7", 1}, {"r5", 1}}, 1, 3}}, {}, 2},
      {"a later group with fewer members",
       {{{{"r5", 1}, {"r6", 1}, {"r7", 1}}, 1, 3}, {{{"r6", 1}, {"r7", 1}}, 1, 2}}, {}, 1},
      {"beside a fixed carbonyl", {{{{"r5", 1}, {"r6", 1}}, 1, 2}}, {"co"}, 0},
      {"beside a fixed N-N bond", {{{{"r5", 1}, {"r6", 1}}, 1, 2}}, {"nn"}, 1},
  };
  for (const auto& [name, text] : files) std::ofstream(name + ".sub") << text;
  for (const Case& c : cases) {
    auto d = Driver("C12H20N2O", {});
    SUBSTR_LIST& list = d->restr.substructures.list;
    list.Resize(static_cast<int>(c.groups.size()));
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
      list.group_min(KPOS, static_cast<int>(g) + 1) = static_cast<int16_t>(c.groups[g].lo);
      list.group_max(KPOS, static_cast<int>(g) + 1) = static_cast<int16_t>(c.groups[g].hi);
      for (const Member& m : c.groups[g].members) {
        list.members[g].push_back(Load((m.file + ".sub").c_str(), files.at(m.file).c_str()));
        list.members[g].back()->substr_min = m.lo;
      }
    }
    d->restr.substrListOn = true;
    d->fixed_base.ReAlloc(KPOS, static_cast<int>(c.fixed.size()) + 1);
    d->fixed_base.x1_used = 0;
    for (const std::string& f : c.fixed)
      d->fixed_base(KPOS, ++d->fixed_base.x1_used) = *Load((f + ".sub").c_str(), files.at(f).c_str());
    d->restr.fixedOn = !c.fixed.empty();
    d->first_member = true;
    int pass_sets = 0;
    std::vector<int> sizes;
    while (d->NextFixedGroupMember()) {
      ++pass_sets;
      sizes.push_back(d->restr.fixedInputs.x1_used);
    }
    ASSERT_TRUE(d->ok) << c.what;
    EXPECT_EQ(d->chosen_group, c.chosen) << c.what;
    const int members = c.chosen == 0 ? 1 : static_cast<int>(c.groups[static_cast<std::size_t>(c.chosen - 1)].members.size());
    EXPECT_EQ(pass_sets, members) << c.what;
    // Each pass set holds the fixed substructures and one member.
    for (int s : sizes) EXPECT_EQ(s, static_cast<int>(c.fixed.size()) + (c.chosen == 0 ? 0 : 1)) << c.what;
    EXPECT_EQ(d->restr.fixedOn, c.chosen != 0 || !c.fixed.empty()) << c.what;
    for (int g = 1; g <= list.Groups(); ++g)
      for (int k = 1; k <= list.GroupSize(g); ++k)
        EXPECT_EQ(list.Member(g, k).partial_test, g != c.chosen) << c.what << ": group " << g;
    if (c.chosen != 0) {
      for (int k = 1; k <= static_cast<int>(d->group_members.size()); ++k) {
        EXPECT_EQ(d->group_members[static_cast<std::size_t>(k - 1)]->AtomCount(),
                  list.Member(c.chosen, k).AtomCount()) << c.what;
      }
    }
  }
}

}  // namespace
