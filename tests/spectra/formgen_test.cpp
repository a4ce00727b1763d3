/*
 * Checks the enumeration of formulas whose mass lies in a window, with lower and upper counts
 * given per element. A formgen is set up with init or init_exact, started with first or
 * first_exact and advanced until next or next_exact returns false; get or get_exact fetches the
 * current formula in between. Nominal and Exact run that protocol and check each form on the way.
 * Their lists are compared with hand-written results and with BruteForce, which walks all count
 * vectors in the same order, so the sequence is tested along with the content.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "spectra/empform.h"
#include "spectra/formgen.h"

namespace {

using formula_testing::FormulaTest;
using FormGenTest = FormulaTest;
using CountList = std::vector<unsigned>;

struct Bounds {
  std::vector<unsigned> lower, upper;  // 1-based, index 0 unused
};

// Elements that are not named keep the limits 0 to 0 and so cannot occur. A symbol must exist in
// the table, since its slot number is used as an index at once.
Bounds Limits(const atomtab& t, const std::vector<std::pair<const char*, std::pair<unsigned, unsigned>>>& given) {
  Bounds b{std::vector<unsigned>(t.count + 1, 0u), std::vector<unsigned>(t.count + 1, 0u)};
  for (const auto& [sym, range] : given) {
    const unsigned i = t.get_nu_by_sym(sym);
    b.lower[i] = range.first;
    b.upper[i] = range.second;
  }
  return b;
}

std::vector<CountList> Nominal(atomtab& t, const Bounds& b, int lo, int hi) {
  std::vector<CountList> out;
  formgen g;
  EXPECT_TRUE(g.init(t, b.lower.data(), b.upper.data(), lo, hi));
  for (bool ok = g.first(); ok; ok = g.next()) {
    EmpForm f;
    g.get(f);
    EXPECT_EQ(f.value, EmpForm::kNoValue);
    EmpForm check = f;
    // The mass that get delivers is compared with one recalculated from the counts of a copy, so a
    // running total that drifted from the counts would show up here.
    check.CalcMass();
    EXPECT_EQ(f.mass, check.mass);
    EXPECT_EQ(f.ionType, check.DoubleDbe() % 2 == 0 ? EmpForm::kOEI : EmpForm::kEEI);
    out.push_back(f.counts);
  }
  EXPECT_TRUE(g.done);
  return out;
}

std::vector<CountList> Exact(atomtab& t, const Bounds& b, double lo, double hi) {
  std::vector<CountList> out;
  formgen g;
  EXPECT_TRUE(g.init_exact(t, b.lower.data(), b.upper.data(), lo, hi));
  for (bool ok = g.first_exact(); ok; ok = g.next_exact()) {
    EmpForm f;
    g.get_exact(f);
    // In exact mode the value field carries the exact mass, while mass still holds the nominal
    // one.
    EXPECT_NEAR(f.value, f.ExactMass(), 1e-3);
    EmpForm check = f;
    check.CalcMass();
    EXPECT_EQ(f.mass, check.mass);
    out.push_back(f.counts);
  }
  EXPECT_TRUE(g.done);
  return out;
}

// Every count vector within the limits, the first element turning fastest, kept when `inside` says so.
template <class Inside>
std::vector<CountList> BruteForce(const atomtab& t, const Bounds& b, Inside inside) {
  std::vector<CountList> out;
  // With crossed limits a count would start above its upper bound, and the equality test that
  // triggers the carry would not match there, so such bounds return an empty list first.
  for (unsigned i = 1; i <= t.count; ++i)
    if (b.lower[i] > b.upper[i]) return out;
  CountList c(t.count);
  for (unsigned i = 0; i < t.count; ++i) c[i] = b.lower[i + 1];
  while (true) {
    if (inside(c)) out.push_back(c);
    unsigned i = 0;
    // This is the carry of an odometer: full positions fall back to their lower bound and the next
    // one goes up. With limits 0 to 2 for two elements, {2, 0} is followed by {0, 1}. When all
    // positions are full the walk is over.
    while (i < t.count && c[i] == b.upper[i + 1]) {
      c[i] = b.lower[i + 1];
      ++i;
    }
    if (i == t.count) return out;
    ++c[i];
  }
}

// Count vectors start at index 0 but the table's slots at 1, hence the shift by one.
int NominalOf(const atomtab& t, const CountList& c) {
  int m = 0;
  for (unsigned i = 0; i < c.size(); ++i) m += static_cast<int>(c[i] * t.nominalMass[i + 1]);
  return m;
}

double ExactOf(const atomtab& t, const CountList& c) {
  double m = 0;
  for (unsigned i = 0; i < c.size(); ++i) m += c[i] * t.exactMass[i + 1];
  return m;
}

TEST_F(FormGenTest, OdometerOrderAndWindow) {
  const Bounds b = Limits(def, {{"C", {0, 2}}, {"H", {0, 2}}});
  const unsigned h = def.hIndex - 1;
  auto pairs = [&](const std::vector<CountList>& v) {
    std::vector<std::pair<unsigned, unsigned>> out;
    for (const auto& c : v) out.emplace_back(c[0], c[h]);
    return out;
  };
  using P = std::vector<std::pair<unsigned, unsigned>>;
  EXPECT_EQ(pairs(Nominal(def, b, 0, 30)), (P{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
  // Only C1H1 = 13 and C1H2 = 14 fit; carbon alone gives 12 or 24, and two hydrogens give 2.
  EXPECT_EQ(pairs(Nominal(def, b, 13, 14)), (P{{1, 1}, {1, 2}}));
  EXPECT_TRUE(Nominal(def, b, 100, 200).empty());  // no vector reaches the window
  const Bounds crossed = Limits(def, {{"C", {3, 2}}, {"H", {0, 2}}});
  EXPECT_TRUE(Nominal(def, crossed, 0, 1000).empty());
  EXPECT_TRUE(Exact(def, crossed, 0, 1000).empty());
  const Bounds none = Limits(def, {});
  // With all limits at zero there is still one vector, the empty formula of mass 0. It is found
  // when the window includes 0 and not when it starts at 1.
  const auto empty = Nominal(def, none, 0, 5);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0], CountList(def.count, 0u));
  EXPECT_TRUE(Nominal(def, none, 1, 5).empty());

  formgen one(13, def, b.lower.data(), b.upper.data());
  ASSERT_TRUE(one.first());
  EmpForm f;
  EXPECT_EQ(one.get(f).ToString(), "C1H1");
  EXPECT_FALSE(one.next());
  EXPECT_FALSE(ms_paths.HasErrorLog());
  // Fetching after the enumeration has ended logs an error. The check just before shows that
  // reaching the end does not.
  one.get(f);
  EXPECT_EQ(ErrorLog(), "no more bruttoformula of desired mass\n");
}

TEST_F(FormGenTest, ExactWindowFindsAcetylene) {
  const Bounds b = Limits(rd, {{"C", {0, 2}}, {"H", {0, 4}}});
  // C2H2 weighs about 24 + 2*1.0078 = 26.016; one hydrogen less or more falls outside the window.
  const auto found = Exact(rd, b, 26.0, 26.1);
  ASSERT_EQ(found.size(), 1u);
  EmpForm f(rd);
  f.counts = found[0];
  EXPECT_EQ(f.ToString(), "C2H2");
}

TEST_F(FormGenTest, MatchesBruteForceOnRandomBounds) {
  // The fixed seed gives the same bounds on each run, so a failing round can be repeated.
  std::mt19937 rng(26);
  const char* symbols[] = {"C", "H", "N", "O", "S", "Cl", "Si", "F"};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<const char*, std::pair<unsigned, unsigned>>> given;
    for (const char* s : symbols) {
      if (rng() % 3 == 0) continue;
      const unsigned lo = rng() % 3;
      const unsigned hi = lo + rng() % (std::string(s) == "H" ? 12 : 5);
      given.push_back({s, {lo, hi}});
    }
    for (atomtab* t : {&def, &rd}) {
      // The limits are built anew for each table because the same symbol may have a different slot
      // in each.
      const Bounds b = Limits(*t, given);
      const int lo = static_cast<int>(rng() % 150);
      const int hi = lo + static_cast<int>(rng() % 40);
      EXPECT_EQ(Nominal(*t, b, lo, hi),
                BruteForce(*t, b, [&](const CountList& c) { return NominalOf(*t, c) >= lo && NominalOf(*t, c) <= hi; }));
      const double elo = lo + 0.3;
      const double ehi = elo + (rng() % 400) / 100.0;
      const auto got = Exact(*t, b, elo, ehi);
      EXPECT_EQ(got, BruteForce(*t, b, [&](const CountList& c) { return ExactOf(*t, c) >= elo && ExactOf(*t, c) <= ehi; }));
    }
  }
}

TEST_F(FormGenTest, RestartsAfterInit) {
  const Bounds b = Limits(def, {{"C", {0, 3}}, {"H", {0, 10}}, {"O", {0, 1}}});
  formgen g;
  ASSERT_TRUE(g.init(def, b.lower.data(), b.upper.data(), 46, 46));
  std::vector<std::string> seen;
  EmpForm f;
  for (bool ok = g.first(); ok; ok = g.next()) seen.push_back(g.get(f).ToString());
  // Both weigh 46: 36+10 and 24+6+16. Oxygen turns slower than carbon and hydrogen, so the formula
  // without it comes first.
  EXPECT_EQ(seen, (std::vector<std::string>{"C3H10", "C2H6O1"}));
  for (bool ok = g.first(); ok; ok = g.next()) seen.push_back(g.get(f).ToString());
  // Calling first again restarts from the beginning without another init, adding the same two
  // formulas.
  EXPECT_EQ(seen.size(), 4u);
  // The same object switches to exact mode. C3H10, at about 46.078, now lies outside the window
  // and only C2H6O1 remains.
  ASSERT_TRUE(g.init_exact(def, b.lower.data(), b.upper.data(), 46.04, 46.05));
  ASSERT_TRUE(g.first_exact());
  EXPECT_EQ(g.get_exact(f).ToString(), "C2H6O1");
  EXPECT_EQ(f.mass, 46);
  EXPECT_FALSE(g.next_exact());
}

}  // namespace
