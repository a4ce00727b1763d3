/*
 * Checks how aes turns the last peak group of a spectrum and its reported element ratios into
 * rated formulas. Apart from the look at the distance table, the tests build a spectrum in the
 * fixture, hand it to init with the atom table def, and then call calc_formulas or Score. Results
 * are read from the text listing, the candidates list and the error log. init must succeed first,
 * because the later calls work from what it took from the spectrum.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "spectra/aes.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"

namespace {

using formula_testing::FormulaTest;

class AesTest : public FormulaTest {
 protected:
  // A spectrum whose last peak group has its strongest peak at `top`, with the AES entries given.
  spectrum Spectrum(int top, const std::vector<std::tuple<const char*, float, float>>& entries) {
    spectrum s;
    // The gap after 57 sets the last group apart. For top 120 it holds 119, 120 and 121, and
    // lastPeak must be 120, the strongest, not the heaviest.
    EXPECT_TRUE(s.SetPeaks({{43, 100.0f}, {57, 60.0f}, {top - 1, 5.0f}, {top, 30.0f}, {top + 1, 3.0f}}, "oom"));
    // Slot 0 is a filler, as entries count from 1: two entries give arrays of three, while
    // aesCount is 2.
    s.aesElements.assign(1, 0);
    s.aesFirst.assign(1, 0.0f);
    s.aesSecond.assign(1, 0.0f);
    for (const auto& [sym, avg, dev] : entries) {
      s.aesElements.push_back(static_cast<int32_t>(def.get_nu_by_sym(sym)));
      s.aesFirst.push_back(avg);
      s.aesSecond.push_back(dev);
    }
    s.aesCount = static_cast<uint32_t>(entries.size());
    return s;
  }

  static std::vector<unsigned> PossibleMasses(const std::string& listing) {
    const std::string key = "Moegliche Molekuelmassen: ";
    const size_t at = listing.find(key);
    EXPECT_NE(at, std::string::npos);
    std::istringstream in(listing.substr(at + key.size()));
    std::vector<unsigned> out;
    unsigned m = 0;
    while (in >> m) out.push_back(m);
    return out;
  }

  // Copies the list in its own order, which the ranking tests rely on; the walk moves the list's
  // cursor.
  static std::vector<EmpForm> Kept(aes& a) {
    std::vector<EmpForm> out;
    for (a.candidates.first(); !a.candidates.atEnd();) out.push_back(*a.candidates.next());
    return out;
  }
};

// The distances whose share of the 4000 counted spectra reaches the limit: 1 % keeps those counted at
// least 40 times (3019, 266, 116, 70, 43), 10 % only the distance 0.
TEST_F(AesTest, PossibleMassesFollowTheReliability) {
  const spectrum s = Spectrum(120, {{"N", 0.1f, 0.1f}});
  struct Case {
    float reliability;
    std::vector<unsigned> distances;
  };
  for (const Case& c : {Case{99.0f, {0, 1, 15, 18, 31}}, Case{90.0f, {0}}, Case{99.9f, {}}}) {
    aes a;
    a.verbose = false;
    ASSERT_TRUE(a.init(s, def, 60));
    EXPECT_EQ(a.lastPeak, 120u);
    std::ostringstream out;
    EXPECT_EQ(a.calc_formulas(20.0f, 10, c.reliability, out), 0);
    std::vector<unsigned> expected;
    if (c.reliability == 99.9f) {
      // 0.1 % keeps every distance counted at least 4 times.
      for (unsigned d = 0; d <= 60; ++d)
        if (a.freq[d] >= 4) expected.push_back(120 + d);
    } else {
      for (unsigned d : c.distances) expected.push_back(120 + d);
    }
    EXPECT_EQ(PossibleMasses(out.str()), expected) << c.reliability;
  }
}

TEST_F(AesTest, DistanceTableCountsOutOf4000) {
  aes a;
  int sum = 0;
  for (int f : a.freq) sum += f;
  // 153 of the 4000 spectra fall in no entry, so the shares must be taken of freqTotal and not of
  // this sum.
  EXPECT_EQ(sum, 3847);
  EXPECT_EQ(a.freqTotal, 4000);
  EXPECT_FLOAT_EQ(a.RelativeFrequency(0), 3019.0f / 4000.0f);
  EXPECT_FLOAT_EQ(a.RelativeFrequency(61), 0.0f);
}

// valid follows the latest init: the same object is refused at 61, accepted at 60 and refused
// again for a spectrum without peaks.
TEST_F(AesTest, ToleranceAbove60AndSpectraWithoutGroupsFail) {
  const spectrum s = Spectrum(120, {});
  aes a;
  EXPECT_FALSE(a.init(s, def, 61));
  EXPECT_FALSE(a.valid);
  EXPECT_NE(ErrorLog().find("Toleranz fuer Molekuelmasse zu hoch"), std::string::npos);
  EXPECT_TRUE(a.init(s, def, 60));
  EXPECT_TRUE(a.valid);

  spectrum empty;
  EXPECT_FALSE(a.init(empty, def, 10));
  EXPECT_FALSE(a.valid);
  std::ostringstream out;
  a.calc_formulas(20.0f, 10, 99.0f, out);
  EXPECT_EQ(a.candidates.getCard(), 0u);
}

// H reported at 1.4 +- 0.2 and N at 0.2 +- 0.1: C10H14N2 matches both ratios, C10H14N4 lies two
// deviations off in N.
TEST_F(AesTest, ScoreIsTheLargestRatioDeviation) {
  const spectrum s = Spectrum(162, {{"H", 1.4f, 0.2f}, {"N", 0.2f, 0.1f}});
  aes a;
  // Ratios are taken to carbon: C10H14N2 gives 14 / 10 = 1.4 and 2 / 10 = 0.2, so both deviations
  // are 0.
  ASSERT_TRUE(a.init(s, def, 60));
  EXPECT_FLOAT_EQ(a.Score(EmpForm(def, "C10H14N2")), 0.0f);
  EXPECT_NEAR(a.Score(EmpForm(def, "C10H14N4")), 2.0f, 1e-5f);
  EXPECT_NEAR(a.Score(EmpForm(def, "C10H16N2")), 1.0f, 1e-5f);  // H: |1.6 - 1.4| / 0.2
  // No carbon, so there is nothing to form a ratio with.
  EXPECT_EQ(a.Score(EmpForm(def, "H4N2")), aes::kNoScore);

  // A deviation of 0 cannot be divided by, so even the matching ratio 0.2 gets no score.
  const spectrum z = Spectrum(162, {{"N", 0.2f, 0.0f}});
  ASSERT_TRUE(a.init(z, def, 60));
  EXPECT_EQ(a.Score(EmpForm(def, "C10H14N2")), aes::kNoScore);
}

TEST_F(AesTest, CandidatesAreRatedWithinTheReportedElements) {
  const spectrum s = Spectrum(162, {{"H", 1.4f, 0.2f}, {"N", 0.2f, 0.1f}});
  aes a;
  ASSERT_TRUE(a.init(s, def, 60));
  std::ostringstream out;
  a.calc_formulas(20.0f, 10, 99.0f, out);
  const std::vector<EmpForm> kept = Kept(a);
  ASSERT_FALSE(kept.empty());
  EXPECT_LE(kept.size(), 10u);
  EXPECT_EQ(kept.front().ToString(), "C10H14N2");
  EXPECT_FLOAT_EQ(kept.front().value, 0.0f);

  // 162 plus the distances 0, 1, 15, 18 and 31 that pass the 1 % limit.
  const std::set<int> possible = {162, 163, 177, 180, 193};
  const unsigned c = def.get_nu_by_sym("C"), h = def.get_nu_by_sym("H"), n = def.get_nu_by_sym("N");
  // Lies below any score, so the first formula passes the check for ascending order.
  float previous = -1.0f;
  for (const EmpForm& f : kept) {
    EXPECT_TRUE(possible.count(f.mass)) << f.ToString();
    EXPECT_GE(f.value, previous);
    EXPECT_LE(f.value, 20.0f);
    previous = f.value;
    for (unsigned i = 1; i <= def.count; ++i) {
      // Elements count from 1 but counts from 0. Carbon and the reported elements must all occur,
      // and nothing else.
      if (i == c || i == h || i == n) EXPECT_GT(f.counts[i - 1], 0u) << f.ToString();
      else EXPECT_EQ(f.counts[i - 1], 0u) << f.ToString();
    }
    EmpForm check = f;
    EXPECT_EQ(check.DoubleDbe() % 2, 0) << f.ToString();
    EXPECT_FLOAT_EQ(a.Score(check), f.value);
  }
  // Every formula rated is listed, kept or not; the best one among them.
  EXPECT_NE(out.str().find("hoechster Peak in letzter Gruppe:162"), std::string::npos);
  EXPECT_NE(out.str().find("C10H14N2"), std::string::npos);
}

// The mass 164 lies 2 above the last peak: counted 37 times of 4000, below the 1 % limit, so a formula
// of that mass is never rated even when its ratios fit exactly.
TEST_F(AesTest, FormulasAtImprobableDistancesAreNotRated) {
  const spectrum s = Spectrum(162, {{"H", 1.6f, 0.2f}, {"N", 0.2f, 0.1f}});
  aes a;
  ASSERT_TRUE(a.init(s, def, 60));
  std::ostringstream out;
  a.calc_formulas(20.0f, 50, 99.0f, out);
  for (const EmpForm& f : Kept(a)) EXPECT_NE(f.ToString(), "C10H16N2");
  // Absent from the listing too, which shows it was never rated rather than rated and dropped.
  EXPECT_EQ(out.str().find("C10H16N2"), std::string::npos);

  aes b;
  ASSERT_TRUE(b.init(s, def, 60));
  std::ostringstream loose;
  b.calc_formulas(20.0f, 50, 99.5f, loose);  // 0.5 %: 37 / 4000 passes
  EXPECT_EQ(Kept(b).front().ToString(), "C10H16N2");
}

TEST_F(AesTest, OnlyTheBestMaxCountAreKeptAndZeroKeepsNone) {
  const spectrum s = Spectrum(162, {{"H", 1.4f, 0.2f}, {"N", 0.2f, 0.1f}});
  aes all, few, none;
  for (aes* a : {&all, &few, &none}) ASSERT_TRUE(a->init(s, def, 60));
  std::ostringstream out;
  // The huge score limit leaves only the count to cut the lists.
  all.calc_formulas(1e6f, 1000, 99.0f, out);
  few.calc_formulas(1e6f, 3, 99.0f, out);
  none.calc_formulas(1e6f, 0, 99.0f, out);
  const std::vector<EmpForm> a = Kept(all), f = Kept(few);
  ASSERT_GT(a.size(), 3u);
  ASSERT_EQ(f.size(), 3u);
  // Only the values are compared, as formulas of equal score may change places.
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(f[i].value, a[i].value);
  EXPECT_EQ(none.candidates.getCard(), 0u);
  EXPECT_TRUE(ErrorLog().empty()) << ErrorLog();
}

}  // namespace
