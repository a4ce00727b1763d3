// The Expert Mode pipeline without its window, on a light spectrum made of the isotope patterns of
// butan-2-one's ions, with the classifiers, class information, learn file and substructures of the test
// data and its reaction files.
#include "workbench/expert_mode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "workbench/structure_rating.h"
#include "handover/substructure_ops.h"
#include "kernel/foundation/ms_paths.h"
#include "ranking_fixture.h"
#include "spectra/aes.h"

namespace {

using ranking_testing::RankingTest;

class ExpertModeTest : public RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    const std::string data = KARVEN_TEST_DATA "/expert/";
    ms_paths.classifier_file = data + "mcl/160-9609.mcb";
    ms_paths.classinfo_file = data + "mci/160-9809.mci";
    ms_paths.learn_file = data + "lrn/m1.lrn";
    ms_paths.vedra_sub_dir = data + "sub/vedra/";
    ms_paths.brisko_max_cand = 2;
    // The element intervals allow carbon, hydrogen and oxygen only, as a user sets them for such a compound.
    for (unsigned i = 1; i <= program_atoms.count; ++i) {
      const std::string& symbol = program_atoms.symbol[i];
      if (symbol != "C" && symbol != "H" && symbol != "O") program_atoms.upper[i] = 0;
    }
    // Butan-2-one: the acetyl ion 43, the molecular ion 72, the ethyl ion 29 and the loss of methyl, 57.
    spectrum = PatternSpectrum({{"C2H3O1", 100.0f}, {"C4H8O1", 22.0f}, {"C2H5", 18.0f}, {"C3H5O1", 6.0f}});
  }
  // The two best candidates whatever their reliability, and no class forbidden: on a synthetic spectrum
  // the classifiers say no to so much (carbonyl, hydroxyl, ether among them) that no C3 or C4 structure
  // is left.
  static ExpertMode::Settings AllCandidates() {
    ExpertMode::Settings s = ExpertMode::Settings::FromPaths();
    s.briskoMinPrecision = 0;
    s.noPrecision = 100;
    return s;
  }
  ExpertMode::Outcome Run(ExpertMode& e, const ExpertMode::Settings& s, const StructureRanking::Stop& stop = {}) {
    texts.clear();
    return e.Run(s, stop, [this](int field, const std::string& text) { texts[field] = text; });
  }
  TranSpec spectrum;
  std::map<int, std::string> texts;
};

TEST_F(ExpertModeTest, StartTextsAtTheStartValuesOfTheSettings) {
  const std::map<int, std::string> t = ExpertMode::ParameterTexts(ExpertMode::Settings::FromPaths());
  EXPECT_EQ(t.at(ExpertMode::kPrecisionYes), "95");
  EXPECT_EQ(t.at(ExpertMode::kPrecisionNo), "95");
  EXPECT_EQ(t.at(ExpertMode::kPrecisionMasses), "98.0");
  EXPECT_EQ(t.at(ExpertMode::kPrecisionBrisko), "95");
  EXPECT_EQ(t.count(ExpertMode::kPrecisionAdd), 0u);
  EXPECT_EQ(t.count(ExpertMode::kNumberAdd), 0u);
  // The test set a candidate limit; at its start value 0 the field stays empty too.
  EXPECT_EQ(t.at(ExpertMode::kCandidatesBrisko), "2");
  ms_paths.brisko_max_cand = 0;
  EXPECT_EQ(ExpertMode::ParameterTexts(ExpertMode::Settings::FromPaths()).count(ExpertMode::kCandidatesBrisko), 0u);
  for (int f : ExpertMode::ResultFields()) EXPECT_EQ(t.at(f), "") << f;
}

// At 98 % the masses keep every distance whose frequency reaches 2 % of 4000, that is 80.
TEST_F(ExpertModeTest, CandidateMassesAreTheDistancesOfAtLeastTwoPercent) {
  const aes table;
  std::vector<uint32_t> expected;
  for (unsigned d = 0; d <= aes::kMaxTolerance; ++d)
    if (table.freq[d] >= 80) expected.push_back(100 + d);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected.front(), 100u);
  EXPECT_EQ(ExpertMode::CandidateMasses(100, 98.0f), expected);
}

// A full run: every step reports, the structures are ranked best first, View names them by their match.
TEST_F(ExpertModeTest, FullRunRanksTheGeneratedStructures) {
  ExpertMode e(program_atoms);
  ASSERT_TRUE(e.SetSpectrum(spectrum));
  const ExpertMode::Outcome o = Run(e, AllCandidates());
  ASSERT_EQ(o.messages, (std::vector<std::string>{"Computation finished successfully !"}));
  EXPECT_TRUE(e.Ranked());
  const std::vector<EmpForm> formulas = e.Formulas();
  ASSERT_FALSE(formulas.empty());
  EXPECT_LE(formulas.size(), 2u);
  EXPECT_EQ(texts.at(ExpertMode::kCandidatesResult), std::to_string(formulas.size()));
  const std::vector<MOLECULE> results = e.Results();
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(texts.at(ExpertMode::kMolecules), std::to_string(results.size()));
  EXPECT_EQ(texts.at(ExpertMode::kAnalyzed), std::to_string(results.size()));
  const std::vector<float> ratings = e.RankedRatings();
  ASSERT_EQ(ratings.size(), results.size());
  EXPECT_TRUE(std::is_sorted(ratings.begin(), ratings.end()));
  EXPECT_EQ(texts.at(ExpertMode::kBestMatch), MatchText(ratings.front()));
  const auto view = e.ViewList();
  ASSERT_EQ(view.size(), results.size());
  for (std::size_t k = 0; k < view.size(); ++k) EXPECT_EQ(view[k].second, MatchText(ratings[k]));
  // The lists hold records, not molecules: well under 200 bytes a structure for both of them together.
  EXPECT_LT(e.ResultBytes(), 200 * results.size()) << e.ResultBytes() / results.size() << " bytes a structure";
  // The ranked structures are the generated ones.
  for (const auto& entry : view) {
    const MOLECULE& m = entry.first;
    EXPECT_TRUE(std::any_of(results.begin(), results.end(), [&m](const MOLECULE& r) { return r == m; }));
  }
  // Every structure has one of the suggested formulas.
  for (const auto& [m, name] : view) {
    EmpForm f(program_atoms);
    ASSERT_TRUE(molecule_formula(m, f));
    EXPECT_TRUE(std::any_of(formulas.begin(), formulas.end(), [&](const EmpForm& g) { return g.counts == f.counts; }))
        << f.ToString();
  }
}

// While it generates, the run reports the structures made so far at its interim points: the count rises
// through values short of the total, never falls, and the time is shown with it.
TEST_F(ExpertModeTest, GenerationReportsTheRunningCount) {
  ExpertMode e(program_atoms);
  ASSERT_TRUE(e.SetSpectrum(spectrum));
  std::vector<long> counts;
  int times = 0;
  const ExpertMode::Outcome o = e.Run(AllCandidates(), {}, [&](int field, const std::string& text) {
    if (field == ExpertMode::kMolecules && !text.empty()) counts.push_back(std::stol(text));
    if (field == ExpertMode::kTime && !text.empty()) ++times;
  });
  ASSERT_EQ(o.messages, (std::vector<std::string>{"Computation finished successfully !"}));
  ASSERT_FALSE(counts.empty());
  const long total = counts.back();
  EXPECT_EQ(total, static_cast<long>(e.Results().size()));
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [total](long c) { return c < total; }));
  EXPECT_GT(counts.size(), 3u);
  EXPECT_GE(times, static_cast<int>(counts.size()));
}

// Formulas given in the settings stand in place of the element composition's: even where the element
// intervals admit no candidate at all, the run generates exactly the generator's isomers of the given formula
// (no class is forbidden).
TEST_F(ExpertModeTest, GivenFormulasReplaceTheSuggestions) {
  for (unsigned i = 1; i <= program_atoms.count; ++i) program_atoms.upper[i] = 0;
  ExpertMode e(program_atoms);
  ASSERT_TRUE(e.SetSpectrum(spectrum));
  ExpertMode::Settings s = AllCandidates();
  s.formulas = {EmpForm(program_atoms, "C4H8O1")};
  const ExpertMode::Outcome o = Run(e, s);
  ASSERT_EQ(o.messages, (std::vector<std::string>{"Computation finished successfully !"}));
  ASSERT_EQ(e.Formulas().size(), 1u);
  EXPECT_EQ(e.Formulas().front().ToString(), EmpForm(program_atoms, "C4H8O1").ToString());
  EXPECT_EQ(texts.at(ExpertMode::kCandidatesResult), "1");
  const std::vector<MOLECULE> results = e.Results();
  EXPECT_EQ(results.size(), Isomers("C4H8O1").size());
  for (const MOLECULE& m : results) {
    EmpForm f(program_atoms);
    ASSERT_TRUE(molecule_formula(m, f));
    EXPECT_EQ(f.ToString(), EmpForm(program_atoms, "C4H8O1").ToString());
  }
}

// "Disable Storing": nothing is kept, nothing analysed, View has nothing to show.
TEST_F(ExpertModeTest, DisableStoringLeavesAnalyzedEmpty) {
  ms_paths.no_store_fl = true;
  ExpertMode e(program_atoms);
  ASSERT_TRUE(e.SetSpectrum(spectrum));
  const ExpertMode::Outcome o = Run(e, AllCandidates());
  EXPECT_EQ(o.messages, (std::vector<std::string>{"Computation finished successfully !"}));
  EXPECT_EQ(texts.at(ExpertMode::kAnalyzed), "");
  EXPECT_NE(texts.at(ExpertMode::kMolecules), "0");
  EXPECT_TRUE(e.Results().empty());
  EXPECT_TRUE(e.ViewList().empty());
}

// An abort during the ranking: "Computation aborted !", the structures stay, View shows them unnamed.
TEST_F(ExpertModeTest, AbortLeavesTheStructuresUnranked) {
  ExpertMode e(program_atoms);
  ASSERT_TRUE(e.SetSpectrum(spectrum));
  std::atomic<int> abort{0};
  texts.clear();
  const ExpertMode::Outcome o =
      e.Run(AllCandidates(), {&abort, nullptr}, [&](int field, const std::string& text) {
        texts[field] = text;
        if (field == ExpertMode::kAnalyzed && text == "1") abort = 1;
      });
  EXPECT_EQ(o.end, ExpertMode::End::kAborted);
  EXPECT_EQ(o.messages, (std::vector<std::string>{"Computation aborted !"}));
  EXPECT_FALSE(e.Ranked());
  const auto view = e.ViewList();
  ASSERT_FALSE(view.empty());
  for (const auto& [m, name] : view) EXPECT_EQ(name, "");
}

// Element intervals that admit no element leave no candidate formula.
TEST_F(ExpertModeTest, NoCandidateFormulaStopsTheRun) {
  for (unsigned i = 1; i <= program_atoms.count; ++i) program_atoms.upper[i] = 0;
  ExpertMode e(program_atoms);
  ASSERT_TRUE(e.SetSpectrum(spectrum));
  const ExpertMode::Outcome o = Run(e, ExpertMode::Settings::FromPaths());
  EXPECT_EQ(o.messages, (std::vector<std::string>{"No molecular formula !"}));
  EXPECT_EQ(texts.at(ExpertMode::kCandidatesResult), "0");
  EXPECT_TRUE(e.Results().empty());
}

// Missing files stop the run at their step with the step's message.
TEST_F(ExpertModeTest, MissingLearnFileStopsWithItsMessages) {
  ms_paths.learn_file = root() + "none.lrn";
  ExpertMode e(program_atoms);
  ASSERT_TRUE(e.SetSpectrum(spectrum));
  const ExpertMode::Outcome o = Run(e, ExpertMode::Settings::FromPaths());
  EXPECT_EQ(o.messages, (std::vector<std::string>{".lrn file not found !", "An error occured while initializing statistics"}));
  EXPECT_EQ(o.end, ExpertMode::End::kStopped);
}

// A FIFO or a device as classifier, class-information or learn file is refused at once: the run stops at the
// learn file with its message instead of blocking its worker (and the window that waits for it) for good.
TEST_F(ExpertModeTest, FifosAndDevicesAsDataFilesStopTheRunAtOnce) {
  const std::string fifo = root() + "data.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string classifier, classinfo, learn;
  };
  const std::string zero = "/dev/zero", random = "/dev/urandom";
  for (const Case& c : {Case{fifo, ms_paths.classinfo_file, fifo}, Case{ms_paths.classifier_file, fifo, zero},
                        Case{zero, random, random}}) {
    SCOPED_TRACE(c.classifier + " " + c.classinfo + " " + c.learn);
    ms_paths.classifier_file = c.classifier;
    ms_paths.classinfo_file = c.classinfo;
    ms_paths.learn_file = c.learn;
    ExpertMode e(program_atoms);
    ASSERT_TRUE(e.SetSpectrum(spectrum));
    const ExpertMode::Outcome o = Run(e, ExpertMode::Settings::FromPaths());
    EXPECT_EQ(o.messages,
              (std::vector<std::string>{".lrn file not found !", "An error occured while initializing statistics"}));
    EXPECT_EQ(o.end, ExpertMode::End::kStopped);
  }
}

}  // namespace
