// The choice of the substructures a run fixes: which groups qualify, their
// order, macros without the overlap test, the groups the fixed ones satisfy,
// and the variant count that keeps a substructure out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/generator/gen_driver.h"
#include "kernel/substructure/pattern_builder.h"

namespace {

using substr_test::BuildPattern;
using substr_test::PatternBond;

struct Member {
  std::string name;
  std::vector<std::vector<std::string>> types;
  std::vector<PatternBond> bonds;
  int min = 1;
  int max = SUBSTR::kUnbounded;
  bool macro = false;
};

struct Group {
  std::vector<Member> members;
  int min = 1;
  int max = 1;
};

// A chain of `n` atoms of element `e`, single bonds.
Member Chain(const std::string& name, const std::string& e, int n) {
  Member m;
  m.name = name;
  for (int i = 1; i <= n; ++i) m.types.push_back({e});
  for (int i = 2; i <= n; ++i) m.bonds.push_back({i - 1, i, {1}});
  return m;
}

// Types named X1, X2, ... of valence 4: no other member shares them.
void OwnTypes(SUBSTR& s, int atom, int count) {
  s.atoms.ReAlloc(KPOS, atom, count);
  s.atoms.X2Used(KPOS, atom) = count;
  for (int k = 1; k <= count; ++k) {
    ATOMTYP& t = s.atoms(KPOS, atom, k);
    t.name = ("X" + std::to_string(k)).c_str();
    t.valence = 4;
  }
}

class FixedSelectionTest : public testing::Test {
 protected:
  std::unique_ptr<GEN_DRIVER> driver = std::make_unique<GEN_DRIVER>();
  SUBSTR_LIST& list() { return driver->restr.substructures.list; }

  void Load(const std::vector<Group>& groups, int method = 2) {
    driver->gen_method = static_cast<uint8_t>(method);
    driver->restr.substrListOn = true;
    driver->restr.fixedOn = false;
    list().Resize(static_cast<int>(groups.size()));
    for (std::size_t g = 0; g < groups.size(); ++g) {
      for (const Member& m : groups[g].members) {
        auto s = std::make_unique<SUBSTR>();
        BuildPattern(*s, m.types, m.bonds);
        s->name = m.name.c_str();
        s->substr_min = m.min;
        s->substr_max = m.max;
        s->is_makro = m.macro ? 1 : 0;
        list().members[g].push_back(std::move(s));
      }
      list().group_min(KPOS, static_cast<int>(g) + 1) = static_cast<int16_t>(groups[g].min);
      list().group_max(KPOS, static_cast<int>(g) + 1) = static_cast<int16_t>(groups[g].max);
    }
  }

  std::vector<std::string> Fixed() const {
    std::vector<std::string> names;
    const ARRAY_BASE<SUBSTR>& f = driver->restr.fixedInputs;
    for (int k = 1; k <= f.x1_used; ++k) names.push_back(f(KPOS, k).name.c_str());
    std::vector<std::string> base;
    for (int k = 1; k <= driver->fixed_base.x1_used; ++k) base.push_back(driver->fixed_base(KPOS, k).name.c_str());
    EXPECT_EQ(base, names) << "the base list is a copy of the fixed list";
    return names;
  }

  // Names of the groups left, each with its bounds.
  std::vector<std::string> Left() {
    std::vector<std::string> out;
    for (int g = 1; g <= list().Groups(); ++g) {
      std::string s = std::to_string(list().group_min(KPOS, g)) + ".." + std::to_string(list().group_max(KPOS, g));
      for (int j = 1; j <= list().GroupSize(g); ++j) s += std::string(" ") + list().Member(g, j).name.c_str();
      out.push_back(s);
    }
    return out;
  }
};

using Names = std::vector<std::string>;

TEST_F(FixedSelectionTest, OnlyCanonicalLabellingWithAListActs) {
  for (int variant = 0; variant < 2; ++variant) {
    Load({{{Chain("cl2", "Cl", 2)}}}, variant == 0 ? 1 : 2);
    if (variant == 1) driver->restr.substrListOn = false;
    // A leftover entry shows that the fixed list is not even emptied.
    driver->restr.fixedInputs.ReAlloc(KPOS, 1);
    driver->restr.fixedInputs.x1_used = 1;
    driver->restr.fixedInputs(KPOS, 1).name = "before";
    driver->SelectFixedSubstr();
    EXPECT_EQ(driver->restr.fixedInputs.x1_used, 1);
    EXPECT_FALSE(driver->restr.fixedOn);
    EXPECT_EQ(list().Groups(), 1);
  }
}

TEST_F(FixedSelectionTest, OnlyRequiredSingleMembersQualify) {
  Member optional = Chain("optional", "Cl", 2);
  optional.min = 0;
  Load({{{Chain("pair1", "Cl", 2), Chain("pair2", "N", 2)}, 1, 1},
        {{Chain("group0", "O", 2)}, 0, 1},
        {{optional}, 1, 1},
        {{Chain("kept", "N", 3)}, 1, 1}});
  driver->SelectFixedSubstr();
  EXPECT_EQ(Fixed(), Names{"kept"});
  EXPECT_TRUE(driver->restr.fixedOn);
  EXPECT_EQ(Left(), (Names{"1..1 pair1 pair2", "0..1 group0", "1..1 optional"}));
  EXPECT_TRUE(driver->restr.substrListOn);
}

TEST_F(FixedSelectionTest, LargestFirstEqualSizesInGroupOrder) {
  // Macros, so that the order alone decides; 6, 8, 8 atoms in group order.
  Member six = Chain("six", "C", 6), eight_a = Chain("eight_a", "C", 8), eight_b = Chain("eight_b", "C", 8);
  for (Member* m : {&six, &eight_a, &eight_b}) m->macro = true;
  Load({{{six}}, {{eight_a}}, {{eight_b}}});
  driver->SelectFixedSubstr();
  EXPECT_EQ(Fixed(), (Names{"eight_a", "eight_b", "six"}));
  // Every group removed: the list is off, the fixed substructures on.
  EXPECT_TRUE(Left().empty());
  EXPECT_FALSE(driver->restr.substrListOn);
  EXPECT_TRUE(driver->restr.fixedOn);
}

TEST_F(FixedSelectionTest, MacrosSkipTheOverlapTestOthersDoNot) {
  Member carbonyl{"carbonyl", {{"C"}, {"O"}}, {{1, 2, {2}}}};
  carbonyl.macro = true;
  Member same = carbonyl;
  same.name = "same";
  Member cc = Chain("cc", "C", 2);
  Member nn = Chain("nn", "N", 2);
  Load({{{cc}}, {{carbonyl}}, {{same}}, {{nn}}});
  driver->SelectFixedSubstr();
  // Both macros although they overlap; "cc" overlaps the carbonyl carbon and
  // stays in the list; "nn" shares no atom type with them.
  EXPECT_EQ(Fixed(), (Names{"carbonyl", "same", "nn"}));
  EXPECT_EQ(Left(), Names{"1..1 cc"});
  EXPECT_TRUE(driver->restr.substrListOn);
}

TEST_F(FixedSelectionTest, OverlapIsTestedAgainstMembersFixedInThisPass) {
  // Two non-macro members that can share atoms: the larger is fixed first, the
  // other stays in the list.
  Load({{{Chain("c2", "C", 2)}}, {{Chain("c3", "C", 3)}}});
  driver->SelectFixedSubstr();
  EXPECT_EQ(Fixed(), Names{"c3"});
  EXPECT_EQ(Left(), Names{"1..1 c2"});
}

TEST_F(FixedSelectionTest, OnlyBoundsOneToUnboundedRemoveTheGroup) {
  Member bounded = Chain("bounded", "Cl", 2);
  bounded.max = 2;
  Member twice = Chain("twice", "N", 2);
  twice.min = 2;
  Load({{{bounded}}, {{Chain("open", "O", 2)}}, {{twice}}});
  driver->SelectFixedSubstr();
  EXPECT_EQ(Fixed(), (Names{"bounded", "open", "twice"}));
  EXPECT_EQ(Left(), (Names{"1..1 bounded", "1..1 twice"}));
  EXPECT_TRUE(driver->restr.substrListOn);
}

TEST_F(FixedSelectionTest, AnyAtomsKeepNonMacrosOut) {
  Member any{"any", {{"A"}, {"Cl"}}, {{1, 2, {1}}}};
  Member any_macro = any;
  any_macro.name = "any_macro";
  any_macro.macro = true;
  Load({{{any}}, {{any_macro}}});
  driver->SelectFixedSubstr();
  EXPECT_EQ(Fixed(), Names{"any_macro"});
  EXPECT_EQ(Left(), Names{"1..1 any"});
}

TEST_F(FixedSelectionTest, FewVariantsCountsUpToTheLimit) {
  struct Case {
    int types;                // alternatives of atom 2
    std::vector<int> mults;   // of the bond 1-2
    int variants;
  };
  for (const Case& c : {Case{100, {1}, 100}, Case{101, {1}, 101}, Case{50, {1, 2}, 100}, Case{34, {1, 2, 3}, 102},
                        Case{1, {1, 2, 3}, 3}}) {
    SUBSTR s;
    BuildPattern(s, {{"C"}, {"C"}}, {{1, 2, c.mults}});
    OwnTypes(s, 2, c.types);
    EXPECT_EQ(driver->FewVariants(s, 100), c.variants <= 100) << c.types << " types";
    EXPECT_TRUE(driver->FewVariants(s, c.variants)) << c.types << " types";
    EXPECT_FALSE(driver->FewVariants(s, c.variants - 1)) << c.types << " types";
  }
  // An "A" listed first among alternatives is one choice before any formula is known.
  SUBSTR any;
  BuildPattern(any, {{"A", "C", "N"}, {"C"}}, {{1, 2, {1}}});
  OwnTypes(any, 2, 100);
  EXPECT_TRUE(driver->FewVariants(any, 100));
  EXPECT_FALSE(driver->FewVariants(any, 99));
  // No admissible variant at all counts as few.
  SUBSTR none;
  BuildPattern(none, {{"Cl"}, {"Cl"}}, {{1, 2, {2, 3}}});
  EXPECT_TRUE(driver->FewVariants(none, 0));
}

TEST_F(FixedSelectionTest, TooManyVariantsKeepAMemberOut) {
  for (int types : {100, 101}) {
    Load({{{Chain("many", "C", 2)}}});
    OwnTypes(list().Member(1, 1), 2, types);
    driver->SelectFixedSubstr();
    EXPECT_EQ(Fixed().size(), types == 100 ? 1u : 0u) << types;
    EXPECT_EQ(list().Groups(), types == 100 ? 0 : 1) << types;
  }
}

}  // namespace
