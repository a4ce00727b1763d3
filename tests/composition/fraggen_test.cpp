#include "composition/fraggen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "composition/composition_fixture.h"
#include "kernel/foundation/lists.h"

namespace {

using composition_testing::CompositionTest;

std::vector<std::string> Texts(const fraggen& f) {
  std::vector<std::string> out;
  for (const EmpForm& e : f.fragments) out.push_back(e.ToString());
  return out;
}

class FraggenTest : public CompositionTest {
 protected:
  // Every count vector up to the candidate's, by brute force: an oracle that shares nothing with the
  // formula enumerator. Calls visit(sub-formula) for each.
  void EachSubFormula(const EmpForm& candidate, const std::function<void(EmpForm&)>& visit) {
    EmpForm sub(atoms);
    std::function<void(unsigned)> rec = [&](unsigned e) {
      if (e == atoms.count) {
        sub.CalcMass();
        visit(sub);
        return;
      }
      for (unsigned k = 0; k <= candidate.counts[e]; ++k) {
        sub.counts[e] = k;
        rec(e + 1);
      }
      sub.counts[e] = 0;
    };
    rec(0);
  }
};

TEST_F(FraggenTest, EthanolGroupListsTheSubFormulasAtTheMassesWithIntensityInMassOrder) {
  const cluster g = Group(45, {30.0f, 20.0f, 0.0f});
  const fraggen f(g, Formula("C2H6O"));
  // CHO2 has mass 45 too but is no sub-formula of C2H6O.
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"C2H5O1", "C2H6O1"}));
  EXPECT_EQ(f.count, 2u);
  EXPECT_EQ(f.firstMass, 45u);
  // The patterns reach beyond the group: 18O of C2H6O at 48.
  EXPECT_EQ(f.lastMass, cluster(Formula("C2H6O")).last);
  EXPECT_GE(f.lastMass, 48u);
  EXPECT_DOUBLE_EQ(f.intensity(45), 30.0);
  EXPECT_DOUBLE_EQ(f.intensity(47), 0.0);
  EXPECT_DOUBLE_EQ(f.intensity(50), 0.0);
}

TEST_F(FraggenTest, WaterIsListedButNotCH6WithItsNegativeDoubleBondEquivalent) {
  const fraggen f(Group(18, {5.0f}), Formula("C2H6O"));
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"H2O1"}));
}

TEST_F(FraggenTest, GroupBelowMassTenHasNoFragmentsAndKeepsItsRange) {
  const cluster g = Group(7, {3.0f, 9.0f, 2.0f});
  const fraggen f(g, Formula("C2H6O"));
  EXPECT_EQ(f.count, 0u);
  EXPECT_TRUE(f.fragments.empty());
  EXPECT_EQ(f.firstMass, 7u);
  EXPECT_EQ(f.lastMass, 9u);
  for (unsigned m = 7; m <= 9; ++m) EXPECT_EQ(f.intensity(m), 0.0) << m;
}

TEST_F(FraggenTest, ReportOfAGroupWithoutFragments) {
  EmpForm ethanol = Formula("C2H6O");
  const fraggen f(Group(11, {4.0f}), ethanol);
  std::ostringstream parent, out;
  parent << ethanol;
  out << f;
  EXPECT_EQ(out.str(), "\n0 possible fragments of " + parent.str() + "\n<>\n");
}

TEST_F(FraggenTest, ReportListsTheFragmentsSeparatedByCommas) {
  EmpForm ethanol = Formula("C2H6O");
  const fraggen f(Group(45, {30.0f, 20.0f}), ethanol);
  std::ostringstream parent, a, b, out;
  parent << ethanol;
  a << f.fragments[0];
  b << f.fragments[1];
  out << f;
  EXPECT_EQ(out.str(), "\n2 possible fragments of " + parent.str() + "\n<" + a.str() + "," + b.str() + ">\n");
}

// Random candidates and groups: the fragment list equals the brute-force set of sub-formulas at the
// masses with intensity, each once, in ascending mass; the range is the union of the group and the
// patterns of every sub-formula met there, negative double-bond equivalents included.
TEST_F(FraggenTest, FragmentsAndRangeAgreeWithBruteForceOnRandomGroups) {
  const char* candidates[] = {"C6H5Cl", "C4H9NO2", "C3H7BrO", "C5H12OSi", "C2H3Cl3", "C6H6O2S", "C7H5ClO",
                              "C3H9N", "C4F3H3O", "C8H10"};
  unsigned seed = 12345;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (const char* text : candidates) {
    EmpForm cand = Formula(text);
    cand.CalcMass();
    for (int round = 0; round < 4; ++round) {
      const unsigned first = 10 + rnd(static_cast<unsigned>(cand.mass) - 8);
      std::vector<float> values(1 + rnd(6));
      for (float& v : values) v = rnd(3) == 0 ? 0.0f : 1.0f + static_cast<float>(rnd(500));
      const cluster g(first, first + static_cast<unsigned>(values.size()) - 1, values.data());
      const fraggen f(g, cand);

      std::multiset<std::string> expected;
      unsigned lo = g.first, hi = g.last;
      EachSubFormula(cand, [&](EmpForm& sub) {
        if (sub.mass < 10 || g.value(static_cast<unsigned>(sub.mass)) == 0.0f) return;
        if (sub.DoubleDbe() >= 0) expected.insert(sub.ToString());
        const cluster pat(sub);
        lo = std::min(lo, pat.first);
        hi = std::max(hi, pat.last);
      });
      const std::vector<std::string> got = Texts(f);
      EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()), expected) << text << " at " << first;
      EXPECT_EQ(f.count, expected.size());
      EXPECT_EQ(f.firstMass, lo) << text;
      EXPECT_EQ(f.lastMass, hi) << text;
      for (size_t i = 1; i < f.fragments.size(); ++i) {
        EmpForm a = f.fragments[i - 1], b = f.fragments[i];
        a.CalcMass();
        b.CalcMass();
        EXPECT_LE(a.mass, b.mass) << text;
      }
    }
  }
}

TEST_F(FraggenTest, StructureVariantKeepsFormulasWhoseMassCarriesIntensityAboveItsThreshold) {
  const spectrum s = Spectrum({{15, 40.0f}, {29, 100.0f}, {31, 0.04f}, {45, 60.0f}, {46, 20.0f}});
  OrdList<EmpForm> list;
  const char* texts[] = {"C1H3", "C2H5", "C1H3O1", "C2H5O1", "C2H6O1", "C3H8O1"};
  float value = 1.0f;
  for (const char* t : texts) {
    EmpForm e = Formula(t);
    e.mass = 0;  // the list caches masses itself
    e.value = value++;
    list.insert(e);
  }
  const fraggen f(s, list, atoms);
  // CH3O (31) lies below its threshold, C3H8O (60) above the highest mass.
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"C1H3", "C2H5", "C2H5O1", "C2H6O1"}));
  EXPECT_EQ(f.firstMass, 1u);
  EXPECT_EQ(f.lastMass, 46u);
  EXPECT_EQ(f.parent.NumAtoms(), 0u);
  EXPECT_FLOAT_EQ(f.parent.value, EmpForm::kNoValue);
  // The masses are cached in the structure's own list.
  list.first();
  EXPECT_EQ(list.that()->mass, 15);
  EXPECT_DOUBLE_EQ(f.intensity(9), 0.0);
  EXPECT_DOUBLE_EQ(f.intensity(45), 60.0);
  EXPECT_DOUBLE_EQ(f.intensity(31), 0.0);
}

}  // namespace
