#include "composition/candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "composition/composition_fixture.h"
#include "support/limited_child.h"

namespace {

using composition_testing::CompositionTest;

class CandidatesTest : public CompositionTest {
 protected:
  void SetUp() override {
    CompositionTest::SetUp();
    lower.assign(atoms.count + 1, 0u);
    upper.assign(atoms.count + 1, 0u);
  }
  void Bound(const char* symbol, unsigned hi) { upper[atoms.get_nu_by_sym(symbol)] = hi; }

  EmpForm Valued(const char* text, float value) {
    EmpForm f = Formula(text);
    f.value = value;
    return f;
  }

  static std::vector<float> Values(const OrdList<EmpForm>& list) {
    std::vector<float> v;
    for (const ListElem<EmpForm>* e = list.getHead(); e != nullptr; e = e->next) v.push_back(e->value.value);
    return v;
  }

  std::vector<unsigned> lower, upper;
};

TEST_F(CandidatesTest, PruneKeepsTheRunOfValuesCloseToTheBestAndToTheirPredecessor) {
  const spectrum s = Spectrum({{41, 30.0f}, {42, 60.0f}, {43, 100.0f}, {44, 3.0f}});
  struct Case {
    std::vector<float> values, kept;
  } cases[] = {
      {{1.0f, 1.4f, 1.9f, 2.5f}, {1.0f, 1.4f, 1.9f}},  // 2.5 is not below 2 x 1.0
      {{1.0f, 1.6f}, {1.0f}},                          // 1.6 is not below 1.5 x 1.0
      {{0.5f, 0.7f, 0.99f, 1.2f}, {0.5f, 0.7f, 0.99f}},  // 1.2 is not below 2 x 0.5
      {{3.0f}, {3.0f}},
      {{1.0f, 1.2f, 1.7f, 1.9f}, {1.0f, 1.2f, 1.7f, 1.9f}},
  };
  const char* names[] = {"C3H7", "C2H3O", "C3H5", "C2H5N"};
  for (const Case& c : cases) {
    GroupCandidates gc(s, 1, atoms, 100, lower.data(), upper.data(), 0, 10);
    ASSERT_FALSE(gc.mol_ion);
    for (size_t i = 0; i < c.values.size(); ++i) gc.kept.insert(Valued(names[i], c.values[i]));
    gc.Prune(2.0f, 1.5f);
    EXPECT_EQ(Values(gc.kept), c.kept);
    EXPECT_EQ(gc.kept.getCard(), c.kept.size());
  }
}

TEST_F(CandidatesTest, SecondMassIsTriedWhenItReachesHalfOfTheStrongest) {
  struct Case {
    float second;
    std::vector<uint32_t> masses;
  } cases[] = {{50.0f, {43, 42}}, {49.99f, {43}}, {100.0f, {42, 43}}, {0.0f, {43}}};
  for (const Case& c : cases) {
    const spectrum s = Spectrum({{41, 10.0f}, {42, c.second}, {43, 100.0f}, {44, 30.0f}});
    ASSERT_EQ(s.groupCount, 1u);
    GroupCandidates gc(s, 1, atoms, 120, lower.data(), upper.data(), 0, 10);
    EXPECT_EQ(std::vector<uint32_t>(gc.try_masses, gc.try_masses + gc.try_count), c.masses) << c.second;
  }
}

TEST_F(CandidatesTest, LightGroupsAndGroupsWithoutPatternContributeNothing) {
  Bound("C", 4);
  Bound("H", 10);
  const spectrum s = Spectrum({{8, 5.0f}, {9, 3.0f}, {10, 50.0f}, {26, 0.4f}, {27, 1.0f}, {58, 80.0f}, {59, 3.0f}});
  ASSERT_EQ(s.groupCount, 3u);
  GroupCandidates light(s, 1, atoms, 58, lower.data(), upper.data(), 0, 10);
  EXPECT_TRUE(light.too_light);
  light.Generate();
  EXPECT_EQ(light.kept.getCard(), 0u);
  GroupCandidates weak(s, 2, atoms, 58, lower.data(), upper.data(), 0, 10);
  EXPECT_TRUE(weak.no_pattern);  // its largest intensity is 1.0
  EXPECT_FALSE(weak.mol_ion);
  weak.Generate();
  EXPECT_EQ(weak.Result().getHead(), nullptr);
  GroupCandidates ion(s, 3, atoms, 58, lower.data(), upper.data(), 0, 10);
  EXPECT_TRUE(ion.mol_ion);
  EXPECT_FALSE(ion.no_pattern);
  EXPECT_EQ(ion.kept.getLen(), GroupCandidates::kMolIonKept);
}

// Hand-computed: Cl2 has the pattern 1 : 0.64 : 0.1024 at 70, 72, 74; the group 1 : 0.5 leaves
// -0.14 at 72 and -0.1024 at 74.
TEST_F(CandidatesTest, RatingIsWhatThePatternLeavesOfTheScaledGroup) {
  const spectrum s = Spectrum({{70, 200.0f}, {72, 100.0f}});
  GroupCandidates gc(s, 1, atoms, 70, lower.data(), upper.data(), 0, 10);
  EmpForm cl2 = Formula("Cl2");
  EXPECT_NEAR(gc.Rate(cl2), std::sqrt(0.14 * 0.14 + 0.1024 * 0.1024), 1e-4);
  EXPECT_FLOAT_EQ(cl2.value, gc.Rate(cl2));
}

TEST_F(CandidatesTest, HydrogenLossesAreExplainedByShiftedCopiesOfThePattern) {
  // Benzene with 40 % of its ions one hydrogen lighter and 10 % two lighter.
  const cluster p(Formula("C6H6"));
  std::vector<std::pair<int, float>> peaks;
  for (unsigned m = 76; m <= p.last; ++m) {
    const float v = 100.0f * p.value(m) + 40.0f * p.value(m + 1) + 10.0f * p.value(m + 2);
    peaks.emplace_back(static_cast<int>(m), v);
  }
  std::vector<peak> list;
  for (const auto& [m, v] : peaks) list.push_back(peak{m, v});
  spectrum s;
  ASSERT_TRUE(s.SetPeaks(list, "out of memory (test)"));
  ASSERT_EQ(s.groupCount, 1u);
  GroupCandidates gc(s, 1, atoms, 78, lower.data(), upper.data(), 0, 10);
  EmpForm benzene = Formula("C6H6"), wrong = Formula("C5H2N");
  EXPECT_LT(gc.Rate(benzene), 1e-3f);
  // Without the hydrogens of benzene nothing explains the lighter masses.
  EmpForm c6 = Formula("C6O");  // no hydrogen: only the unshifted pattern
  EXPECT_GT(gc.Rate(c6), 0.3f);
  EXPECT_GT(gc.Rate(wrong), gc.Rate(benzene));
}

// A molecular mass far beyond the spectrum (800 for peaks up to 44) over the whole atom table has more
// formulas than memory holds: the list stops at its bound, in a child whose room to grow is limited.
TEST_F(CandidatesTest, UnratedFormulasOfAMassFarBeyondThePeaksStopAtTheirBound) {
  const spectrum s = Spectrum({{29, 100.0f}, {30, 4.0f}, {43, 60.0f}, {44, 2.0f}});
  const std::vector<unsigned> lo(atoms.lower.begin(), atoms.lower.end());
  const std::vector<unsigned> up(atoms.upper.begin(), atoms.upper.end());
  struct Case {
    uint32_t mass;
    bool cut;
  } cases[] = {{58, false}, {800, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mass);
    const int status = limited_child::Run(
        [&] {
          GroupCandidates gc(s, s.groupCount + 1, atoms, c.mass, lo.data(), up.data(), 0, GroupCandidates::kNoBound);
          gc.Generate();
          if (gc.unrated_cut != c.cut) return 1;
          std::size_t n = 0;
          for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr; e = e->next) {
            EmpForm f = e->value;
            f.CalcMass();
            if (f.mass != static_cast<int>(c.mass)) return 2;
            ++n;
          }
          if (c.cut ? n != GroupCandidates::kUnratedKept : (n == 0 || n >= GroupCandidates::kUnratedKept)) return 3;
          return 0;
        },
        3ULL << 30);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(CandidatesTest, MolecularIonBeyondTheLastGroupGivesUnratedFormulasOfItsMass) {
  Bound("C", 4);
  Bound("H", 12);
  Bound("N", 2);
  Bound("O", 3);
  const spectrum s = Spectrum({{29, 100.0f}, {30, 4.0f}, {43, 60.0f}, {44, 2.0f}});
  const uint32_t k = s.groupCount;
  ASSERT_EQ(k, 2u);
  GroupCandidates gc(s, k + 1, atoms, 58, lower.data(), upper.data(), 0, 3);
  EXPECT_TRUE(gc.mol_ion);
  EXPECT_TRUE(gc.no_pattern);
  gc.Generate();
  // Brute force over the bounds: mass 58, doubled DBE even and within 0..6.
  std::set<std::string> expected;
  for (unsigned c = 0; c <= 4; ++c)
    for (unsigned h = 0; h <= 12; ++h)
      for (unsigned n = 0; n <= 2; ++n)
        for (unsigned o = 0; o <= 3; ++o) {
          const int dbe2 = 2 + 2 * static_cast<int>(c) - static_cast<int>(h) + static_cast<int>(n);
          if (12 * c + h + 14 * n + 16 * o != 58 || dbe2 < 0 || dbe2 > 6 || dbe2 % 2 != 0) continue;
          EmpForm f(atoms);
          f.CountOf("C") = c;
          f.CountOf("H") = h;
          f.CountOf("N") = n;
          f.CountOf("O") = o;
          expected.insert(f.ToString());
        }
  std::set<std::string> got;
  const EmpForm* before = nullptr;
  for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr; e = e->next) {
    EXPECT_EQ(e->value.value, 0.0f);
    got.insert(e->value.ToString());
    if (before != nullptr) {
      EXPECT_TRUE(before->LexLess(e->value)) << before->ToString() << " " << e->value.ToString();
    }
    before = &e->value;
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(gc.kept.getCard(), 0u);

  // Merged, their value is the fragment score alone.
  EmpFormLists lists(k + 1, atoms);
  for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr; e = e->next) lists.Insert(k + 1, e->value);
  lists.Insert(2, Valued("C2H3O", 0.25f));
  lists.Merge();
  for (const ListElem<EmpForm>* e = lists.merged.getHead(); e != nullptr; e = e->next) {
    const bool explains = e->value.ContainsProperly(Formula("C2H3O"));
    EXPECT_FLOAT_EQ(e->value.value, explains ? 3.0f - 0.75f : 3.0f) << e->value.ToString();
  }
}

TEST_F(CandidatesTest, FragmentScoreCountsTheFirstProperSubFormulaOfEveryMiddleList) {
  EmpFormLists two(2, atoms);
  two.Insert(1, Valued("C2H3", 0.1f));
  EXPECT_FLOAT_EQ(two.FragmentScore(Formula("C4H8O")), 2.0f);
  EXPECT_FLOAT_EQ(two.FragmentScore(Formula("C9H20")), 2.0f);

  EmpFormLists four(4, atoms);
  four.Insert(1, Valued("C1H3", 0.0f));      // the first list never counts
  four.Insert(2, Valued("C2H5O", 0.9f));     // not in C4H8O: first match below is C2H3O
  four.Insert(2, Valued("C2H3O", 0.2f));
  four.Insert(2, Valued("C2H4O", 0.3f));
  four.Insert(3, Valued("C4H8O", 0.05f));    // equal, not properly contained
  four.Insert(4, Valued("C4H8O", 0.5f));     // the molecular-ion list never counts
  EXPECT_FLOAT_EQ(four.FragmentScore(Formula("C4H8O")), 4.0f - (1.0f - 0.2f));
  EXPECT_FLOAT_EQ(four.FragmentScore(Formula("C5H10O")), 4.0f - (1.0f - 0.2f) - (1.0f - 0.05f));
  EXPECT_FLOAT_EQ(four.FragmentScore(Formula("C6H6")), 4.0f);
  EXPECT_FALSE(four.Insert(5, Formula("C6H6")));
  EXPECT_FALSE(four.Insert(0, Formula("C6H6")));
}

TEST_F(CandidatesTest, MergeRanksByFragmentScorePlusHundredTimesTheIonRatingAndKeepsFifty) {
  EmpFormLists lists(3, atoms);
  lists.Insert(2, Valued("C2H3O", 0.0f));
  // Sixty molecular formulas: C_i H_j with ratings rising in steps of 0.001.
  int made = 0;
  for (unsigned c = 1; c <= 6; ++c)
    for (unsigned h = 0; h < 10; ++h, ++made) {
      EmpForm f(atoms);
      f.CountOf("C") = c;
      f.CountOf("H") = h;
      f.CountOf("O") = made % 2;
      f.value = 0.001f * static_cast<float>(made);
      lists.Insert(3, f);
    }
  // The expected values, computed apart: 2 for a formula that properly holds C2H3O, else 3, plus 100 x
  // its own rating; the fifty lowest.
  std::vector<float> expected;
  for (const ListElem<EmpForm>* e = lists.lists[2].getHead(); e != nullptr; e = e->next) {
    const float score = e->value.ContainsProperly(Formula("C2H3O")) ? 2.0f : 3.0f;
    expected.push_back(static_cast<float>(score + 100.0L * e->value.value));
  }
  std::sort(expected.begin(), expected.end());
  expected.resize(50);
  lists.Merge();
  EXPECT_EQ(lists.merged.getLen(), EmpFormLists::kMergedKept);
  EXPECT_EQ(lists.merged.getCard(), 50u);
  EXPECT_EQ(Values(lists.merged), expected);
}


// The merge scores the molecular-ion formulas without FragmentScore's walk along the lists; it must give
// FragmentScore's very values. Formulas over every element of the table, sub-formulas in several middle
// lists, a formula equal to a fragment (not properly contained) and counts above 255 (tested the long way);
// fewer than fifty, so that every score shows in the merged list.
TEST_F(CandidatesTest, MergeScoresEveryFormulaAsFragmentScoreDoes) {
  const char* symbols[] = {"C", "H", "Br", "Cl", "F", "I", "N", "O", "P", "S", "Si"};
  uint32_t seed = 12345;
  auto next = [&](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  auto randomFormula = [&](unsigned scale) {
    EmpForm f(atoms);
    for (const char* sym : symbols) f.CountOf(sym) = next(3) == 0 ? next(scale) : 0;
    f.CountOf("C") += 1 + next(scale);
    f.CountOf("H") += next(2 * scale);
    return f;
  };
  const uint32_t n = 7;
  EmpFormLists lists(n, atoms);
  std::vector<EmpForm> fragments;
  for (uint32_t j = 1; j < n; ++j)
    for (int i = 0; i < 6; ++i) {
      EmpForm f = randomFormula(3);
      f.value = 0.01f * static_cast<float>(next(100));
      fragments.push_back(f);
      lists.Insert(j, f);
    }
  std::vector<EmpForm> ions;
  for (int i = 0; i < 45; ++i) ions.push_back(randomFormula(8));
  ions.push_back(fragments[10]);
  EmpForm heavy = fragments[20];
  heavy.CountOf("H") = 300;
  ions.push_back(heavy);
  EmpForm heavier = randomFormula(8);
  heavier.CountOf("C") = 256;
  ions.push_back(heavier);
  for (EmpForm& f : ions) {
    f.value = 0.0001f * static_cast<float>(next(50));
    lists.Insert(n, f);
  }
  std::vector<float> expected;
  int explained = 0;
  for (const ListElem<EmpForm>* e = lists.lists[n - 1].getHead(); e != nullptr; e = e->next) {
    const float score = lists.FragmentScore(e->value);
    explained += score < static_cast<float>(n);
    expected.push_back(static_cast<float>(score + 100.0L * e->value.value));
  }
  ASSERT_GT(explained, 20);  // the fixture exercises the containment, not only the empty case
  ASSERT_LT(expected.size(), EmpFormLists::kMergedKept);
  std::sort(expected.begin(), expected.end());
  lists.Merge();
  EXPECT_EQ(Values(lists.merged), expected);
  // The formulas tested the long way are scored as any other.
  EmpFormLists alone(n, atoms);
  for (uint32_t j = 1; j < n; ++j)
    for (const ListElem<EmpForm>* e = lists.lists[j - 1].getHead(); e != nullptr; e = e->next) alone.Insert(j, e->value);
  heavy.value = 0.0f;
  alone.Insert(n, heavy);
  alone.Merge();
  ASSERT_NE(alone.merged.getHead(), nullptr);
  EXPECT_EQ(alone.merged.getHead()->value.value, lists.FragmentScore(heavy));
  EXPECT_LT(alone.merged.getHead()->value.value, static_cast<float>(n));
}

}  // namespace
