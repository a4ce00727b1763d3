#include "classify/elem_comp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "classify/class_info.h"
#include "composition/nlpql.h"
#include "kernel/foundation/default_atoms_tab.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/peak_spectrum.h"
#include "spectra/reliability_table.h"
#include "support/temp_dir_test.h"

namespace {

class ElemCompTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    saved_ = ms_paths;
    ms_paths.error_log = (dir() / "error.log").string();
    ms_paths.warning_log = (dir() / "warning.log").string();
    ms_paths.continue_fl = true;
    { std::ofstream("atoms2.tab") << DefaultAtomsTabText(); }
    ASSERT_TRUE(atoms.read("atoms2.tab", "limits.tab"));
    for (unsigned j = 1; j <= atoms.count; ++j) atoms.upper[j] = 40;
  }
  void TearDown() override {
    ms_paths = saved_;
    TempDirTest::TearDown();
  }
  static std::vector<ClassInfo> Infos(const std::string& text) {
    std::istringstream in(text);
    std::vector<ClassInfo> list;
    ReadClassInfoStream(in, list);
    return list;
  }
  unsigned Index(const char* sym) const { return atoms.get_nu_by_sym(sym); }
  // Chemists' notation with explicit counts ("C6H6").
  EmpForm Formula(const char* text) { return EmpForm(atoms, text); }

  atomtab atoms;
  spectrum spec;
  ReliabilityTable rel;
  std::ostringstream trace;
  MS_PATHS saved_;
};

TEST_F(ElemCompTest, BordersFromSwitchedOnRecords) {
  auto infos = Infos(
      "/C_NAME 1 0 a\n/C_SUM1 3 0 C 2 20 Cl 1 3 E 0 0\n/C_DBE1 1 0 1 8\n/C_END 0 0\n"
      "/C_NAME 1 0 b\n/C_SUM1 1 0 Nxy 2 5\n/C_SUM2 1 0 O 0 0\n/C_END 0 0\n"
      "/C_NAME 1 0 c\n/C_SUM2 1 0 H 5 9\n/C_DBE2 1 0 0 6\n/C_END 0 0\n");
  ASSERT_EQ(infos.size(), 3u);
  infos[0].use_sum1 = true;
  infos[1].use_sum1 = infos[1].use_sum2 = true;  // contradicting answers cancel
  infos[2].use_sum2 = true;
  ElemComp e;
  spec.formula = Formula("C6H6");
  ASSERT_TRUE(e.Init(atoms, spec, rel, infos, 120, 60, trace));
  EXPECT_TRUE(e.narrowed);
  EXPECT_EQ(e.lower[Index("C")], 2u);
  EXPECT_EQ(e.upper[Index("C")], 20u);
  EXPECT_EQ(e.lower[Index("Cl")], 1u);
  EXPECT_EQ(e.upper[Index("Cl")], 3u);
  // "E 0 0": every element the list does not name has upper bound 0, lower bounds stay.
  EXPECT_EQ(e.upper[Index("N")], 0u);
  EXPECT_EQ(e.upper[Index("O")], 0u);
  EXPECT_EQ(e.lower[Index("N")], 0u);
  // The H range of the no answer narrows what "E" left: lower 5 above upper 0, no formula fits.
  EXPECT_EQ(e.lower[Index("H")], 5u);
  EXPECT_EQ(e.upper[Index("H")], 0u);
  EXPECT_EQ(e.dbemin, 1u);
  EXPECT_EQ(e.dbemax, 6u);
  EXPECT_EQ(e.masses, (std::vector<uint32_t>{78}));
  EXPECT_EQ(trace.str().rfind("CalcBorders\nlower bound:", 0), 0u);
  EXPECT_NE(trace.str().find("\ndbemin:1\ndbemax:6\n"), std::string::npos);

  // A three-letter symbol is looked up by its first letter.
  auto b = Infos("/C_NAME 1 0 b\n/C_SUM1 1 0 Nxy 2 5\n/C_END 0 0\n");
  b[0].use_sum1 = true;
  ElemComp e2;
  ASSERT_TRUE(e2.Init(atoms, spec, rel, b, 50, 0, trace));
  EXPECT_EQ(e2.lower[Index("N")], 2u);
  EXPECT_EQ(e2.upper[Index("N")], 5u);
}

TEST_F(ElemCompTest, MassFromWeightOrLastGroup) {
  ElemComp e;
  spec.molWeight = 120;
  ASSERT_TRUE(e.Init(atoms, spec, rel, {}, 50, 0, trace));
  EXPECT_EQ(e.masses, (std::vector<uint32_t>{120}));
  EXPECT_FALSE(e.narrowed);
  EXPECT_EQ(e.upper[Index("C")], 40u);
}

// Ratings 1..5 against a table whose limits admit 1 formula from 50, 3 at 60 and 4 from 61 on.
TEST_F(ElemCompTest, SuggestionLevels) {
  for (unsigned r = 50; r <= 99; ++r) rel.Value(r) = r < 60 ? 1.5f : r == 60 ? 3.5f : 4.5f;
  ElemComp e;
  ASSERT_TRUE(e.Init(atoms, spec, rel, {}, 50, 3, trace));
  for (int v = 1; v <= 5; ++v) {
    EmpForm f = Formula("C6H6");
    f.value = static_cast<float>(v);
    e.rated.push_back(f);
  }
  ASSERT_TRUE(e.SelectSuggested(trace));
  EXPECT_EQ(e.reliability_used, 60u);
  EXPECT_EQ(e.n_suggested, 3u);
  ASSERT_EQ(e.suggested.size(), 3u);
  EXPECT_EQ(e.suggested[2].value, 3.0f);
  EXPECT_NE(trace.str().find("\n3 Buttoformula suggested"), std::string::npos);
  EXPECT_NE(trace.str().find("\nreliability:60%\n"), std::string::npos);

  // No limit: the set of the first level that holds any formula, at the highest level that keeps it.
  e.max_count = 60;
  ASSERT_TRUE(e.SelectSuggested(trace));
  EXPECT_EQ(e.reliability_used, 59u);
  EXPECT_EQ(e.n_suggested, 1u);

  // Limit 2, but 3 formulas at the first non-empty level.
  e.reliability = 60;
  e.max_count = 2;
  trace.str("");
  ASSERT_TRUE(e.SelectSuggested(trace));
  EXPECT_EQ(e.n_suggested, 0u);
  EXPECT_EQ(e.reliability_used, 0u);
  EXPECT_EQ(trace.str(), "\nno Bruttoformula suggested\n");

  // Reliability 100: the best by count alone, no trace.
  e.reliability = 100;
  e.max_count = 0;
  trace.str("");
  ASSERT_TRUE(e.SelectSuggested(trace));
  EXPECT_EQ(e.n_suggested, 5u);
  EXPECT_EQ(e.reliability_used, 0u);
  EXPECT_EQ(trace.str(), "");
  e.max_count = 2;
  ASSERT_TRUE(e.SelectSuggested(trace));
  EXPECT_EQ(e.suggested.size(), 2u);
  EXPECT_EQ(e.suggested[0].value, 1.0f);
}

// The isotope pattern of C6H6 as a clean spectrum, with two fragments: C6H6 is suggested first.
TEST_F(ElemCompTest, CleanBenzeneSpectrumSuggestsBenzeneFirst) {
  std::vector<peak> peaks;
  auto add = [&](const char* formula, float scale) {
    const cluster c(Formula(formula));
    for (unsigned m = c.first; m <= c.last; ++m)
      if (c.value(m) * scale >= 0.5f) peaks.push_back(peak{static_cast<int32_t>(m), c.value(m) * scale});
  };
  add("C4H3", 20);
  add("C6H5", 15);
  add("C6H6", 100);
  ASSERT_TRUE(spec.SetPeaks(peaks, "out of memory (test)"));
  spec.molWeight = 78;
  ElemComp e;
  ASSERT_TRUE(e.Init(atoms, spec, rel, {}, 100, 5, trace));
  ASSERT_TRUE(e.GenerateCandidates(trace));
  ASSERT_TRUE(e.FirstCandidate());
  EXPECT_GT(e.n_candidates, 1u);
  while (!e.CandidatesDone()) e.RateNextCandidate();
  ASSERT_EQ(e.rated.size(), e.candidates.size());
  for (std::size_t i = 1; i < e.rated.size(); ++i) EXPECT_LE(e.rated[i - 1].value, e.rated[i].value);
  ASSERT_TRUE(e.SelectSuggested(trace));
  ASSERT_FALSE(e.suggested.empty());
  EXPECT_EQ(e.suggested[0].ToString(), "C6H6");

  // Match values computed elsewhere, in any order (as by one process per candidate), rate the same.
  ElemComp apart;
  ASSERT_TRUE(apart.Init(atoms, spec, rel, {}, 100, 5, trace));
  ASSERT_TRUE(apart.GenerateCandidates(trace));
  std::vector<EmpForm> values = apart.candidates;
  for (auto f = values.rbegin(); f != values.rend(); ++f) matchvalue_clusters(spec, *f);
  ASSERT_TRUE(apart.FirstCandidate());
  for (const EmpForm& f : values) apart.RateNextCandidate(f.value);
  EXPECT_TRUE(apart.CandidatesDone());
  ASSERT_EQ(apart.rated.size(), e.rated.size());
  for (std::size_t i = 0; i < e.rated.size(); ++i) {
    EXPECT_EQ(apart.rated[i].ToString(), e.rated[i].ToString()) << i;
    EXPECT_EQ(apart.rated[i].value, e.rated[i].value) << i;
  }
}

// A molecular ion of one peak gives no pattern to rate by: every candidate of the merge holds its fragment
// score alone, so many share a value. Candidates and ratings keep the formula order (value, then counts)
// among equal values, whatever the order they arrive in.
TEST_F(ElemCompTest, EqualValuesKeepFormulaOrder) {
  std::vector<peak> peaks;
  const cluster fragment(Formula("C4H3"));
  for (unsigned m = fragment.first; m <= fragment.last; ++m)
    if (fragment.value(m) * 40 >= 0.5f) peaks.push_back(peak{static_cast<int32_t>(m), fragment.value(m) * 40});
  peaks.push_back(peak{78, 100});
  ASSERT_TRUE(spec.SetPeaks(peaks, "out of memory (test)"));
  spec.molWeight = 78;
  ElemComp e;
  ASSERT_TRUE(e.Init(atoms, spec, rel, {}, 100, 0, trace));
  ASSERT_TRUE(e.GenerateCandidates(trace));
  ASSERT_GT(e.candidates.size(), 2u);
  std::size_t ties = 0;
  for (std::size_t i = 1; i < e.candidates.size(); ++i) {
    EXPECT_FALSE(e.candidates[i] < e.candidates[i - 1]) << i << ": " << e.candidates[i].ToString();
    ties += e.candidates[i].value == e.candidates[i - 1].value;
  }
  EXPECT_GT(ties, 0u);
  ASSERT_TRUE(e.FirstCandidate());
  while (!e.CandidatesDone()) e.RateNextCandidate();
  ASSERT_EQ(e.rated.size(), e.candidates.size());
  for (std::size_t i = 1; i < e.rated.size(); ++i)
    EXPECT_FALSE(e.rated[i] < e.rated[i - 1]) << i << ": " << e.rated[i].ToString();
}

// A rating whose fit is stopped stores nothing and keeps the cursor: the same candidate is rated next,
// and to the same value as without any stop.
TEST_F(ElemCompTest, StoppedRatingStoresNothing) {
  std::vector<peak> peaks;
  for (const char* formula : {"C4H3", "C6H5", "C6H6"}) {
    const cluster c(Formula(formula));
    for (unsigned m = c.first; m <= c.last; ++m)
      if (c.value(m) * 50 >= 0.5f) peaks.push_back(peak{static_cast<int32_t>(m), c.value(m) * 50});
  }
  ASSERT_TRUE(spec.SetPeaks(peaks, "out of memory (test)"));
  spec.molWeight = 78;
  ElemComp e, plain;
  for (ElemComp* x : {&e, &plain}) {
    ASSERT_TRUE(x->Init(atoms, spec, rel, {}, 100, 5, trace));
    ASSERT_TRUE(x->GenerateCandidates(trace));
    ASSERT_TRUE(x->FirstCandidate());
  }
  std::atomic<int> stop{1};
  EmpForm out;
  EXPECT_FALSE(e.RateNextCandidate(&stop, out));
  EXPECT_TRUE(e.rated.empty());
  EXPECT_TRUE(e.RateNextCandidate(kFitStopped).ToString().empty());
  EXPECT_TRUE(e.rated.empty());
  stop = 0;
  ASSERT_TRUE(e.RateNextCandidate(&stop, out));
  const EmpForm expected = plain.RateNextCandidate();
  EXPECT_EQ(out.ToString(), expected.ToString());
  EXPECT_EQ(out.value, expected.value);
  ASSERT_EQ(e.rated.size(), 1u);
}

TEST_F(ElemCompTest, NoCandidatesNoSuggestion) {
  ElemComp e;
  auto none = Infos("/C_NAME 1 0 a\n/C_SUM1 1 0 C 50 60\n/C_END 0 0\n");
  none[0].use_sum1 = true;
  ASSERT_TRUE(spec.SetPeaks({peak{77, 50}, peak{78, 100}}, "out of memory (test)"));
  spec.molWeight = 78;
  ASSERT_TRUE(e.Init(atoms, spec, rel, none, 50, 0, trace));
  ASSERT_TRUE(e.GenerateCandidates(trace));
  EXPECT_EQ(e.n_candidates, 0u);
  EXPECT_FALSE(e.FirstCandidate());
  trace.str("");
  ASSERT_TRUE(e.SelectSuggested(trace));
  EXPECT_EQ(e.n_suggested, 0u);
  EXPECT_EQ(trace.str(), "\nno Bruttoformula suggested\n");
}

}  // namespace
