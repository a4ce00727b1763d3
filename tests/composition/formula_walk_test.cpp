/*
 * Compares the formula walk, and the candidate search for a peak group, with reference lists built
 * from the plain enumerator `formgen`. The walk and its reference read the same `lower` and
 * `upper` vectors, so a case sets its limits before either one runs. Both sides must agree in
 * content and in order, and patterns and ratings are compared by their bits, not within a
 * tolerance. The last test repeats the comparison on groups from measured spectra and needs the
 * shared data for it.
 */
#include "composition/formula_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "composition/candidates.h"
#include "composition/composition_fixture.h"
#include "spectra/formgen.h"
#include "spectra/specin.h"
#include "support/shared_data.h"

namespace {

using composition_testing::CompositionTest;

// One formula met. Comparing two vectors of these also compares their order, which the walk has to
// keep.
struct Found {
  std::vector<unsigned> counts;
  int mass;
  bool operator==(const Found& o) const { return counts == o.counts && mass == o.mass; }
};

// Bit-for-bit equality of a buffered pattern and a cluster.
::testing::AssertionResult SamePattern(const PatternBuffer& p, const cluster& c) {
  if (p.first != c.first || p.last != c.last)
    return ::testing::AssertionFailure() << "range [" << p.first << "," << p.last << "] vs [" << c.first << ","
                                         << c.last << "]";
  // The ranges are known to be equal here. An empty cluster has no values to read, so its range
  // alone decides.
  for (unsigned m = c.first; !c.empty() && m <= c.last; ++m) {
    const float a = p.value(m), b = c.value(m);
    if (std::memcmp(&a, &b, sizeof a) != 0)
      return ::testing::AssertionFailure() << "mass " << m << ": " << a << " vs " << b;
  }
  return ::testing::AssertionSuccess();
}

class FormulaWalkTest : public CompositionTest {
 public:
  // Public because the limit functions in the case table reach these through a `FormulaWalkTest&`,
  // which protected access would refuse.
  unsigned& Lo(const char* s) { return lower[atoms.get_nu_by_sym(s)]; }
  unsigned& Up(const char* s) { return upper[atoms.get_nu_by_sym(s)]; }

 protected:
  void SetUp() override {
    CompositionTest::SetUp();
    lower.assign(atoms.count + 1, 0u);
    upper.assign(atoms.count + 1, 255u);
  }
  // The enumerator over the window, then the tests the candidate search applies.
  std::vector<Found> Reference(int lo, int hi, unsigned dmin, unsigned dmax, int ion) {
    std::vector<Found> out;
    formgen gen;
    EXPECT_TRUE(gen.init(atoms, lower.data(), upper.data(), lo, hi));
    EmpForm f(atoms);
    for (bool more = gen.first(); more; more = gen.next()) {
      gen.get(f);
      // `f` is reused, so the type left by the previous formula is cleared first. The ion test
      // reads the type after `DbeInRange` has run; swapping the two conditions would compare an
      // unset type.
      f.ionType = EmpForm::kUnset;
      if (!f.DbeInRange(dmin, dmax) || (ion != 0 && f.ionType != ion)) continue;
      out.push_back({f.counts, f.mass});
    }
    return out;
  }

  std::vector<unsigned> lower, upper;
};

TEST_F(FormulaWalkTest, MeetsTheSameFormulasInTheEnumeratorsOrderWithTheirPatterns) {
  struct Case {
    const char* what;
    int lo, hi;
    unsigned dmin, dmax;
    int ion;
    // Null keeps the default limits of 0 to 255. The heaviest window is 180, so even hydrogen
    // alone stays below 255 and the default upper limit cuts nothing.
    void (*limits)(FormulaWalkTest&);
  } cases[] = {
      {"exact mass, odd-electron", 150, 150, 0, 10000000, EmpForm::kOEI, nullptr},
      {"exact mass, even-electron", 121, 121, 0, 10000000, EmpForm::kEEI, nullptr},
      {"window wider than carbon", 100, 130, 0, 10000000, 0, nullptr},
      {"window narrower than carbon", 95, 100, 0, 10000000, 0, nullptr},
      {"DBE range and limits", 180, 180, 2, 6, EmpForm::kOEI,
       [](FormulaWalkTest& t) {
         // Five carbons and one nitrogen fix 5 * 12 + 14 = 74 of the 180, leaving 106 to
         // distribute.
         t.Lo("C") = 5;
         t.Lo("N") = 1;
         t.Up("H") = 20;
         t.Up("Br") = 0;
       }},
      {"upper DBE bound only", 160, 160, 0, 1, 0, nullptr},
      {"window holding the empty formula", 0, 14, 0, 10000000, 0, nullptr},
      {"carbon and hydrogen held", 140, 140, 0, 10000000, EmpForm::kOEI,
       [](FormulaWalkTest& t) {
         // Carbon gives 72 and hydrogen 2 to 9, so the other elements must supply 59 to 66 of the
         // 140.
         t.Lo("C") = 6;
         t.Up("C") = 6;
         t.Lo("H") = 2;
         t.Up("H") = 9;
       }},
      {"a lower limit above its upper limit", 100, 100, 0, 10000000, 0,
       [](FormulaWalkTest& t) {
         t.Lo("O") = 3;
         t.Up("O") = 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lower.assign(atoms.count + 1, 0u);
    upper.assign(atoms.count + 1, 255u);
    if (c.limits != nullptr) c.limits(*this);
    const std::vector<Found> expected = Reference(c.lo, c.hi, c.dmin, c.dmax, c.ion);
    // The walk takes doubled DBE bounds, which keeps half-integer values whole; the range 2 to 6
    // is passed as 4 to 12. `Reference` gets the plain bounds.
    FormulaWalk walk(atoms, lower.data(), upper.data(), c.lo, c.hi, 2LL * c.dmin, 2LL * c.dmax, c.ion);
    ASSERT_TRUE(walk.usable());
    std::vector<Found> got;
    size_t patternsChecked = 0;
    walk.Run([&] {
      got.push_back({walk.counts(), walk.mass()});
      // Patterns are asked for at irregular steps, as the search asks only for formulas it keeps.
      if (got.size() % 3 != 1) return;
      // Reached at sizes 1, 4, 7 and so on, so a single formula found is enough for the
      // `patternsChecked` test below.
      EmpForm f(atoms);
      f.counts = walk.counts();
      EXPECT_TRUE(SamePattern(walk.Pattern(), cluster(f))) << f.ToString();
      ++patternsChecked;
    });
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    if (std::string(c.what) == "a lower limit above its upper limit") EXPECT_TRUE(got.empty());
    else EXPECT_GT(patternsChecked, 0u);
  }
}

TEST_F(FormulaWalkTest, AnElementOfMassZeroLeavesTheWorkToTheEnumerator) {
  // Adding an element of mass zero leaves the sum unchanged, so the mass window cannot bound its
  // count.
  atoms.nominalMass[atoms.get_nu_by_sym("F")] = 0;
  FormulaWalk walk(atoms, lower.data(), upper.data(), 50, 50, 0, 20000000, 0);
  EXPECT_FALSE(walk.usable());
}

// The candidates of a group, found the plain way: enumerator, tests, the pattern of each formula from
// `cluster`, `GroupCandidates::Rate`, the capped list.
std::vector<EmpForm> PlainCandidates(GroupCandidates& gc, atomtab& atoms) {
  FixOrdList<EmpForm> ref;
  ref.setLen(gc.mol_ion ? GroupCandidates::kMolIonKept : GroupCandidates::kFragmentKept);
  const uint32_t dmin = gc.mol_ion ? gc.dbemin : 0u;
  const uint32_t dmax = gc.mol_ion ? gc.dbemax : GroupCandidates::kNoBound;
  const unsigned* lowerBounds = gc.mol_ion ? gc.lower : atoms.lower.data();
  // Only the last mass tried is held to the lower limits. With three masses, the first two run
  // with `zero_lower` and the third with `lowerBounds`.
  for (uint32_t t = 0; t < gc.try_count; ++t) {
    formgen gen(static_cast<int>(gc.try_masses[t]), atoms, t + 1 == gc.try_count ? lowerBounds : gc.zero_lower.data(),
                gc.upper);
    EmpForm f(atoms);
    for (bool more = gen.first(); more; more = gen.next()) {
      gen.get(f);
      if (!f.TestRestrictions()) continue;
      f.ionType = EmpForm::kUnset;
      if (!f.DbeInRange(dmin, dmax) || (gc.mol_ion && f.ionType != gc.ion_type)) continue;
      // The rating is set before the insert, so the list receives the formula with its value.
      gc.Rate(f);
      ref.insert(f);
    }
  }
  std::vector<EmpForm> out;
  for (const ListElem<EmpForm>* e = ref.getHead(); e != nullptr; e = e->next) out.push_back(e->value);
  return out;
}

// Real groups, as molecular ions (their strongest mass) and as fragments: the search keeps the very
// formulas, values and order of the plain way.
TEST_F(FormulaWalkTest, CandidatesOfRealPeakGroupsEqualThePlainSearch) {
  if (!std::filesystem::exists(KARVEN_EI_SPECTRA)) KARVEN_SKIP_WITHOUT_SHARED_DATA("no EI spectra here");
  specin reader(atoms, KARVEN_EI_SPECTRA);
  size_t groupsChecked = 0, spectraRead = 0;
  for (spectrum s; spectraRead < 6 && reader.read(s); ++spectraRead) {
    for (uint32_t i = 1; i <= s.groupCount; ++i) {
      const cluster& g = s.group(i);
      if (g.last > 150 || g.last <= 10) continue;
      const unsigned strongest = g.max_mass();
      for (const bool asIon : {true, false}) {
        // A mass 20 above the end of the group makes it a fragment: a group ending at 91 is
        // searched with 111. The assertion on `mol_ion` confirms the role.
        const uint32_t m = asIon ? strongest : g.last + 20;
        GroupCandidates gc(s, i, atoms, m, atoms.lower.data(), atoms.upper.data(), asIon ? 1u : 0u, asIon ? 30u : GroupCandidates::kNoBound);
        ASSERT_EQ(gc.mol_ion, asIon);
        if (gc.no_pattern) continue;
        const std::vector<EmpForm> plain = PlainCandidates(gc, atoms);
        gc.Generate();
        std::vector<EmpForm> fast;
        for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr; e = e->next) fast.push_back(e->value);
        // Fatal on a mismatch, because the loop below indexes both lists by the same place.
        ASSERT_EQ(fast.size(), plain.size()) << "spectrum " << s.ident << " group " << i;
        for (size_t k = 0; k < fast.size(); ++k) {
          EXPECT_EQ(fast[k].counts, plain[k].counts) << "spectrum " << s.ident << " group " << i << " place " << k;
          EXPECT_EQ(std::memcmp(&fast[k].value, &plain[k].value, sizeof(float)), 0)
              << fast[k].value << " vs " << plain[k].value;
          EXPECT_EQ(fast[k].ionType, plain[k].ionType);
          EXPECT_EQ(fast[k].mass, plain[k].mass);
        }
        ++groupsChecked;
      }
    }
  }
  // Keeps the test from passing when nearly every group was skipped. A group can count twice, once
  // in each role.
  EXPECT_GT(groupsChecked, 10u);
}

}  // namespace
