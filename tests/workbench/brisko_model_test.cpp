#include "workbench/brisko_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "workbench/elements_model.h"
#include "workbench/module_opener.h"
#include "brisko_fixture.h"
#include "platform/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/aes.h"

namespace {

using brisko_testing::BriskoTest;
using brisko_testing::kLearnFile;

std::vector<std::string> Formulas(const std::vector<EmpForm>& list) {
  std::vector<std::string> out;
  for (const EmpForm& f : list) out.push_back(f.ToString());
  return out;
}

TEST_F(BriskoTest, LearnFileIsReadOrRefused) {
  BriskoModel model(program_atoms);
  EXPECT_FALSE(model.LoadLearnFile(root() + "lrn/none.lrn"));
  { std::ofstream(root() + "empty.lrn") << "   \n"; }
  EXPECT_FALSE(model.LoadLearnFile(root() + "empty.lrn"));
  EXPECT_TRUE(model.LoadLearnFile(kLearnFile));
}

// The statistic offers base mass + d for every distance d whose frequency reaches 0.1 %, 2 % and 10 % of
// the 4000 spectra: at least 4, 80 and 400 of them.
TEST_F(BriskoTest, StatisticMassesFollowTheFrequencyLimit) {
  BriskoModel model(program_atoms);
  ASSERT_TRUE(model.LoadLearnFile(kLearnFile));
  model.Init(Benzene());
  ASSERT_EQ(model.base_mass, 78u);
  const aes table;
  ASSERT_EQ(table.freqTotal, 4000);
  for (const auto& [position, least] : {std::pair{999, 4}, {980, 80}, {900, 400}}) {
    model.StepStatistic(position, 0);
    std::vector<unsigned> expected;
    for (unsigned d = 0; d < table.freq.size(); ++d)
      if (table.freq[d] >= least) expected.push_back(78 + d);
    EXPECT_EQ(model.StatisticMasses(), expected) << position;
    EXPECT_FALSE(expected.empty());
  }
  model.StepStatistic(999, 1);
  EXPECT_EQ(model.StatisticTenths(), 999);
  EXPECT_FLOAT_EQ(model.StatisticPrecision(), 99.9f);
  model.StepStatistic(900, -1);
  EXPECT_EQ(model.StatisticTenths(), 900);
  EXPECT_FLOAT_EQ(model.StatisticPrecision(), 90.0f);
}

TEST_F(BriskoTest, SolutionDataNeedsAStoredMass) {
  BriskoModel model(program_atoms);
  model.Init(Benzene());
  EXPECT_EQ(model.solution_mass, 0u);
  EXPECT_FALSE(model.ChooseSource(BriskoModel::kSolutionData));
  EXPECT_EQ(model.Source(), BriskoModel::kStatistic);
  TranSpec stored = Benzene();
  stored.molWeight = 78;
  model.Init(stored);
  EXPECT_TRUE(model.ChooseSource(BriskoModel::kSolutionData));
}

// Written by hand from the format "%s%-2s  [%3d;%3d]\n": symbol left in two columns, two blanks, bounds
// right in three.
TEST_F(BriskoTest, BoundsTextNamesNarrowedElementsAndRulesInForce) {
  BriskoModel model(program_atoms);
  ASSERT_TRUE(model.Init(Benzene()));
  EXPECT_EQ(model.BoundsText(), "");
  program_atoms.upper[program_atoms.get_nu_by_sym("C")] = 10;
  program_atoms.lower[program_atoms.get_nu_by_sym("H")] = 2;
  program_atoms.upper[program_atoms.get_nu_by_sym("Cl")] = 0;
  program_restrictions.activate("#O+#N+#S>=#Si");
  program_atoms.restrictOn = true;
  ASSERT_TRUE(model.Reinit());
  EXPECT_EQ(model.BoundsText(),
            "Elements:\n"
            "C   [  0; 10]\n"
            "H   [  2;255]\n"
            "Cl  [  0;  0]\n"
            "\nRestrictions:\n"
            "#O+#N+#S>=#Si\n");
  program_atoms.lower[program_atoms.get_nu_by_sym("C")] = 12;
  EXPECT_FALSE(model.Reinit());
}

// Benzene's isotope patterns (RDKit) at mass 78 over C, H, N and O: C6H6 explains every group and comes first.
TEST_F(BriskoTest, BenzeneIsSuggestedFirst) {
  OnlyElements({"C", "H", "N", "O"});
  BriskoModel model(program_atoms);
  ASSERT_TRUE(model.LoadLearnFile(kLearnFile));
  model.Init(Benzene());
  model.user_mass = 78;
  ASSERT_TRUE(model.ChooseSource(BriskoModel::kUserInput));
  model.min_prec_on = false;
  model.max_cand_on = true;
  model.max_cand = 3;
  model.PrepareRun();
  uint32_t lastDone = 0, lastTotal = 0;
  EXPECT_EQ(model.Run(nullptr, [&](uint32_t done, uint32_t total) { lastDone = done, lastTotal = total; }),
            BriskoModel::End::kFound);
  EXPECT_GT(model.CandidateCount(), 3u);
  EXPECT_EQ(lastDone, model.CandidateCount());
  EXPECT_EQ(lastTotal, model.CandidateCount());
  ASSERT_EQ(model.Suggested().size(), 3u);
  EXPECT_EQ(model.Suggested()[0].ToString(), "C6H6");
  EXPECT_EQ(model.result_candidates, 3u);
  const std::vector<std::string> row = model.Row(0);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[0], "1");
  EXPECT_EQ(row[1], "C6H6");
  EXPECT_EQ(row[2], "78");
  // The list shows 100 minus the rating: the best match shows the largest number.
  EXPECT_GT(std::stod(row[3]), std::stod(model.Row(1)[3]));

  model.SortByColumn(1);
  for (std::size_t r = 1; r < model.RowCount(); ++r)
    EXPECT_FALSE(model.Suggested()[model.FormulaAt(r)].LexLess(model.Suggested()[model.FormulaAt(r - 1)]));
  model.SortByColumn(3);
  EXPECT_EQ(model.Row(0)[1], "C6H6");
  EXPECT_EQ(model.Row(0)[0], "1");

  // Save writes every suggested formula with 100 minus its rating.
  const std::string path = root() + "tmp/Brisko.txt";
  std::string error;
  ASSERT_TRUE(model.Save(path, &error)) << error;
  std::ifstream saved(path);
  std::stringstream text;
  text << saved.rdbuf();
  EmpForm first = model.Suggested()[0];
  first.value = 100.0f - first.value;
  std::ostringstream expected;
  expected << first;
  EXPECT_EQ(text.str().substr(0, expected.str().size()), expected.str());
  EXPECT_FALSE(model.Save(root() + "no/such/folder/Brisko.txt", &error));
  EXPECT_FALSE(error.empty());

  // The generator takes the selected rows' formulas in formula order, or all of them.
  EXPECT_EQ(model.GeneratorFormulas({}).size(), 3u);
  const std::vector<EmpForm> chosen = model.GeneratorFormulas({2, 0});
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_TRUE(chosen[0] <= chosen[1]);

  // The generator opens with the record of the first suggestion, benzene: six carbons and six hydrogens;
  // and with the formulas chosen, on the spectrum.
  RecordingModuleOpener opener;
  EXPECT_EQ(model.Generate({2, 0}, Benzene(), &opener), "");
  ASSERT_EQ(opener.generator_calls.size(), 1u);
  const std::string& record = opener.generator_calls[0].input;
  EXPECT_NE(record.find("\n          C  6  6\n"), std::string::npos) << record;
  EXPECT_NE(record.find("\n          H  6  6\n"), std::string::npos) << record;
  EXPECT_EQ(opener.generator_calls[0].formulas, (std::vector<std::string>{chosen[0].ToString(), chosen[1].ToString()}));
  EXPECT_EQ(opener.generator_calls[0].ident, Benzene().ident);
}

// A stop raised while the run rates ends it at once: the candidate whose fit saw it keeps no rating.
TEST_F(BriskoTest, StopDuringRatingKeepsNothingOfTheStoppedCandidate) {
  OnlyElements({"C", "H", "N", "O"});
  BriskoModel model(program_atoms);
  ASSERT_TRUE(model.LoadLearnFile(kLearnFile));
  model.Init(Benzene());
  model.user_mass = 78;
  model.ChooseSource(BriskoModel::kUserInput);
  model.PrepareRun();
  std::atomic<int> stop{0};
  model.SetRatingHook([&](uint32_t done) {
    if (done == 2) stop = 1;
  });
  EXPECT_EQ(model.Run(&stop, nullptr), BriskoModel::End::kStopped);
  EXPECT_EQ(model.RatedCount(), 2u);
  EXPECT_TRUE(model.Suggested().empty());
  EXPECT_EQ(model.RowCount(), 0u);
  // Nothing suggested: no generator.
  RecordingModuleOpener opener;
  EXPECT_EQ(model.Generate({}, Benzene(), &opener), BriskoModel::kNoFormula);
  EXPECT_TRUE(opener.generator_calls.empty());
}

// With TMS and loss of methyl set in the element limits (and its rules on), every candidate holds the group: Undo takes
// it off (and the methyl back), Redo gives exactly the formulas of the run again.
TEST_F(BriskoTest, UndoThenRedoGivesTheFormulasBack) {
  RecordingUserMessages messages;
  {
    ElementsModel elements(program_atoms, program_restrictions, &messages, false);
    elements.ChooseManipulation(2, 0, 2);  // TMS x 1, loss Methyl
    std::vector<unsigned> rows;
    for (const char* s : {"N", "P", "S"}) rows.push_back(program_atoms.get_nu_by_sym(s) - 1);
    elements.Select(rows);
    elements.Disable();
    elements.Close();
  }
  EXPECT_TRUE(messages.entries.empty());
  BriskoModel model(program_atoms);
  ASSERT_TRUE(model.LoadLearnFile(kLearnFile));
  // Methoxytrimethylsilane: the ion, its loss of methyl and the trimethylsilyl ion.
  model.Init(Patterns(104, {{"C4H12OSi", 30.0f}, {"C3H9OSi", 100.0f}, {"C3H9Si", 60.0f}}));
  model.user_mass = 104;
  model.ChooseSource(BriskoModel::kUserInput);
  model.min_prec_on = false;
  model.max_cand_on = true;
  model.max_cand = 4;
  EXPECT_EQ(model.ContextMenu(true), BriskoModel::Popup::kNone);
  model.PrepareRun();
  ASSERT_EQ(model.Run(nullptr, nullptr), BriskoModel::End::kFound);
  const std::vector<std::string> run = Formulas(model.Suggested());
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(model.ContextMenu(true), BriskoModel::Popup::kUndo);
  EXPECT_EQ(model.ContextMenu(false), BriskoModel::Popup::kNone);
  EXPECT_FALSE(model.Redo());

  ASSERT_TRUE(model.Undo());
  EXPECT_EQ(model.ContextMenu(true), BriskoModel::Popup::kRedo);
  const std::vector<std::string> underivatised = Formulas(model.Suggested());
  const auto tms = std::find(run.begin(), run.end(), "C4H12O1Si1");
  ASSERT_NE(tms, run.end()) << testing::PrintToString(run);
  EXPECT_EQ(underivatised[static_cast<std::size_t>(tms - run.begin())], "C2H6O1");  // C4H12OSi + CH3 - C3H9Si
  EXPECT_NE(underivatised, run);
  ASSERT_TRUE(model.Redo());
  EXPECT_EQ(Formulas(model.Suggested()), run);
  EXPECT_EQ(model.Row(0)[2], "104");
}

TEST_F(BriskoTest, NoManipulationNeverOffersUndo) {
  OnlyElements({"C", "H"});
  BriskoModel model(program_atoms);
  ASSERT_TRUE(model.LoadLearnFile(kLearnFile));
  model.Init(Benzene());
  model.user_mass = 78;
  model.ChooseSource(BriskoModel::kUserInput);
  model.PrepareRun();
  ASSERT_EQ(model.Run(nullptr, nullptr), BriskoModel::End::kFound);
  EXPECT_EQ(model.ContextMenu(true), BriskoModel::Popup::kPlain);
  EXPECT_FALSE(model.Undo());
  EXPECT_FALSE(model.Redo());
}

// The settings carry from one window to the next within a run and start at 98, 95 and off in a new one.
TEST_F(BriskoTest, SettingsCarryWithinARun) {
  const MS_PATHS fresh;
  EXPECT_EQ(fresh.mass_confidence, 98.0f);
  EXPECT_EQ(fresh.brisko_min_prec, 95.0f);
  EXPECT_EQ(fresh.brisko_max_cand, 0);
  ms_paths.mass_confidence = fresh.mass_confidence;
  ms_paths.brisko_min_prec = fresh.brisko_min_prec;
  ms_paths.brisko_max_cand = fresh.brisko_max_cand;
  {
    BriskoModel model(program_atoms);
    model.Init(Benzene());
    EXPECT_EQ(model.StatisticTenths(), 980);
    EXPECT_TRUE(model.min_prec_on);
    EXPECT_EQ(model.min_prec, 95);
    EXPECT_FALSE(model.max_cand_on);
    model.StepStatistic(990, 5);
    model.min_prec = 80;
    model.max_cand_on = true;
    model.max_cand = 7;
    model.StoreSettings();
  }
  BriskoModel again(program_atoms);
  again.Init(Benzene());
  EXPECT_EQ(again.StatisticTenths(), 995);
  EXPECT_EQ(again.min_prec, 80);
  EXPECT_TRUE(again.max_cand_on);
  EXPECT_EQ(again.max_cand, 7);
  // A window closed on another mass source leaves the statistic precision alone; min Prec off stores 0.
  again.ChooseSource(BriskoModel::kUserInput);
  again.StepStatistic(900, 0);
  again.min_prec_on = false;
  again.StoreSettings();
  EXPECT_FLOAT_EQ(ms_paths.mass_confidence, 99.5f);
  EXPECT_EQ(ms_paths.brisko_min_prec, 0.0f);
  BriskoModel third(program_atoms);
  third.Init(Benzene());
  EXPECT_FALSE(third.min_prec_on);
  EXPECT_EQ(third.min_prec, 50);
}

}  // namespace
