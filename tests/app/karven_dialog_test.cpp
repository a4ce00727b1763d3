#include "app/karven_dialog.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "workbench/generator_run_token.h"
#include "app/generator_worker.h"
#include "app_fixture.h"
#include "gui/file_picker.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "handover/handover_fixture.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_file.h"
#include "kernel/foundation/run_folder.h"

namespace {

using app_testing::AppTest;

class KarvenDialogTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    run_folder_ = (dir() / "run").string();
    std::filesystem::create_directories(run_folder_);
    scope_ = std::make_unique<kernel::RunFolderScope>(run_folder_);
    flags_ = {ms_paths.write_input_fl, ms_paths.orderly_fl, ms_paths.no_store_fl};
    services_.messages = &messages_;
    services_.files = &files_;
    services_.launcher = &launcher_;
    services_.edit_formula = [this](const std::string&) -> std::optional<std::string> {
      if (typed_.empty()) return std::nullopt;
      std::string next = typed_.front();
      typed_.erase(typed_.begin());
      return next;
    };
    dialog_ = std::make_unique<KarvenDialog>(services_);
    dialog_->show();
  }
  void TearDown() override {
    dialog_.reset();
    scope_.reset();
    ms_paths.write_input_fl = flags_[0];
    ms_paths.orderly_fl = flags_[1];
    ms_paths.no_store_fl = flags_[2];
    AppTest::TearDown();
  }

  void AddFormulas(const std::vector<std::string>& formulas) {
    for (const std::string& f : formulas) {
      typed_.push_back(f);
      dialog_->AddFormula();
    }
  }
  // Waits on the GUI thread's events until the run's end message has been handled.
  void WaitForEnd() {
    while (dialog_->Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Starts the run and waits for its end; the messages said.
  std::vector<std::string> Run() {
    messages_.entries.clear();
    dialog_->Start();
    WaitForEnd();
    std::vector<std::string> said;
    for (const auto& e : messages_.entries) said.push_back(e.text);
    return said;
  }
  bool Enabled(const std::string& name) const { return dialog_->button(name)->isEnabled(); }

  std::string run_folder_;
  std::unique_ptr<kernel::RunFolderScope> scope_;
  std::vector<bool> flags_;
  RecordingUserMessages messages_;
  RecordingFilePicker files_;
  RecordingLauncher launcher_;
  KarvenServices services_;
  std::vector<std::string> typed_;
  std::unique_ptr<KarvenDialog> dialog_;
};

// Two formulas give the sum of their isomers: hexanes (5) and heptanes (9), as the OEIS sequence A000602
// counts the alkanes.
TEST_F(KarvenDialogTest, TwoFormulasSumTheirIsomers) {
  AddFormulas({"C6H14", "C7H16"});
  ASSERT_EQ(dialog_->formulaList()->count(), 2);
  EXPECT_EQ(Run(), std::vector<std::string>{generator_job::kFinished});
  EXPECT_EQ(dialog_->CountText(), "14");
  EXPECT_EQ(dialog_->session().ResultCount(), 14u);
  EXPECT_EQ(dialog_->StatusText(), "Computation finished");
  EXPECT_TRUE(Enabled("Start"));
  EXPECT_FALSE(Enabled("Abort"));
  EXPECT_FALSE(GeneratorRunToken::Busy());
}

// Single runs against known isomer counts: the alkanes (OEIS A000602), the C4 alcohols and ethers, and
// ethanol with dimethyl ether.
TEST_F(KarvenDialogTest, SingleFormulasGiveTheKnownIsomerCounts) {
  const std::vector<std::pair<std::string, int>> cases = {{"C5H12", 3},   {"C8H18", 18}, {"C10H22", 75},
                                                          {"C12H26", 355}, {"C4H10O", 7}, {"C2H6O", 2}};
  for (const auto& [formula, isomers] : cases) {
    typed_ = {formula};
    dialog_->AddFormula();
    EXPECT_EQ(Run(), std::vector<std::string>{generator_job::kFinished}) << formula;
    EXPECT_EQ(dialog_->CountText(), std::to_string(isomers)) << formula;
    EXPECT_EQ(dialog_->session().ResultCount(), static_cast<std::size_t>(isomers)) << formula;
    dialog_->formulaList()->setCurrentRow(0);
    dialog_->DeleteFormula();
    ASSERT_EQ(dialog_->formulaList()->count(), 0);
  }
}

TEST_F(KarvenDialogTest, DisabledStoringCountsButKeepsNothing) {
  ms_paths.no_store_fl = true;
  AddFormulas({"C6H14"});
  EXPECT_EQ(Run(), std::vector<std::string>{generator_job::kFinished});
  EXPECT_EQ(dialog_->CountText(), "5");
  EXPECT_EQ(dialog_->session().ResultCount(), 0u);
  messages_.entries.clear();
  dialog_->View();
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, "No Molecules !");
  EXPECT_TRUE(launcher_.calls.empty());
}

TEST_F(KarvenDialogTest, StartWithoutFormulaSaysSo) {
  EXPECT_EQ(Run(), std::vector<std::string>{"No molecular formula !"});
  EXPECT_FALSE(GeneratorRunToken::Busy());
}

// Abort as soon as the worker has reported its first figures: the run ends with the message, a count of at
// most all dodecanes, the structures stored so far, and the controls enabled again.
TEST_F(KarvenDialogTest, AbortEndsTheRunWithTheFiguresSoFar) {
  AddFormulas({"C12H26"});
  std::atomic<bool> aborted{false};
  dialog_->on_worker_progress = [this, &aborted](const WorkerContext&) {
    if (!aborted.exchange(true)) dialog_->Abort();
  };
  bool checked = false;
  dialog_->on_text = [this, &checked](int, const std::string&) {
    if (checked) return;
    checked = true;
    EXPECT_FALSE(Enabled("Start"));
    EXPECT_FALSE(Enabled("Exit"));
    EXPECT_TRUE(Enabled("Abort"));
    EXPECT_TRUE(Enabled("View"));
  };
  EXPECT_EQ(Run(), std::vector<std::string>{generator_job::kAborted});
  ASSERT_TRUE(aborted);
  EXPECT_TRUE(checked);
  const int count = std::stoi(dialog_->CountText());
  EXPECT_LT(count, 355);
  EXPECT_LE(dialog_->session().ResultCount(), static_cast<std::size_t>(count));
  EXPECT_EQ(dialog_->StatusText(), "Computation aborted");
  EXPECT_TRUE(Enabled("Start"));
  EXPECT_TRUE(Enabled("Exit"));
  EXPECT_FALSE(Enabled("Abort"));
  EXPECT_FALSE(GeneratorRunToken::Busy());
}

// Closing during a run returns only once the worker has ended: its generator has let go of the run folder
// and the program's run token is free. The worker holds at its first report until the close is asked for.
TEST_F(KarvenDialogTest, ClosingDuringARunWaitsForTheWorker) {
  AddFormulas({"C12H26"});
  std::promise<void> reported;
  std::atomic<bool> first{true};
  dialog_->on_worker_progress = [&reported, &first](const WorkerContext& context) {
    if (!first.exchange(false)) return;
    reported.set_value();
    while (!context.CloseRequested()) std::this_thread::yield();
  };
  dialog_->Start();
  reported.get_future().wait();
  EXPECT_TRUE(dialog_->Running());
  dialog_->reject();
  EXPECT_FALSE(dialog_->Running());
  EXPECT_FALSE(GeneratorRunToken::Busy());
  kernel::RunFolderLock lock;
  std::string why;
  EXPECT_TRUE(lock.Take(run_folder_, why)) << why;
  lock.Release();
  EXPECT_LT(dialog_->session().ResultCount(), 355u);
  dialog_.reset();
}

// A second run anywhere in the program is refused while one goes on.
TEST_F(KarvenDialogTest, StartIsRefusedWhileAnotherRunHoldsTheToken) {
  AddFormulas({"C5H12"});
  {
    GeneratorRunToken other;
    ASSERT_TRUE(other.Held());
    EXPECT_EQ(Run(), std::vector<std::string>{GeneratorRunToken::kRunRefused});
    EXPECT_TRUE(Enabled("Start"));
  }
  EXPECT_EQ(Run(), std::vector<std::string>{generator_job::kFinished});
  EXPECT_EQ(dialog_->session().ResultCount(), 3u);
}

// A formula the generator refuses beside one it takes: the structures of the other, a message that names
// the program error log, and the refused formula's reasons in that log.
TEST_F(KarvenDialogTest, RefusedFormulaGoesToTheProgramErrorLog) {
  // Every structure must hold a chain of three carbons, which ethane cannot.
  std::filesystem::create_directories(ms_paths.vedra_sub_dir);
  handover_testing::WriteCarbonChain(ms_paths.vedra_sub_dir + "chain3", 3);
  files_.answers.push_back(ms_paths.vedra_sub_dir + "chain3");
  dialog_->AddGood();
  ASSERT_EQ(dialog_->goodList()->count(), 1);
  AddFormulas({"C5H12", "C2H6"});
  const std::vector<std::string> said = Run();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0], generator_job::kFinished);
  EXPECT_NE(said[0].find("1 of 2"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find(ms_paths.error_log), std::string::npos) << said[0];
  EXPECT_EQ(dialog_->session().ResultCount(), 3u);
  const std::string log = ErrorLog();
  const std::size_t at = log.find("C2H6");
  ASSERT_NE(at, std::string::npos) << log;
  // The kernel's reasons follow the formula.
  EXPECT_NE(log.find("chain3", at), std::string::npos) << log;
  EXPECT_EQ(log.find("C5H12"), std::string::npos) << log;
}

}  // namespace

#include "app/workbench_dialogs.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"
#include "support/gui_harness.h"

namespace {

// The workbench opens the generator dialog for its command and for the dialogs that hand over a record
// and formulas; the formulas stand in its list, in formula order.
TEST_F(KarvenDialogTest, TheFactoryOpensTheDialogWithTheHandedFormulas) {
  WorkbenchDialogs factory(&messages_, ms_paths);
  factory.SetFilePicker(&files_);
  factory.SetLauncher(&launcher_);
  std::vector<std::string> shown;
  {
    testing_support::ModalAnswer answer([&shown](QDialog* d) {
      auto* k = dynamic_cast<KarvenDialog*>(d);
      if (k != nullptr)
        for (int i = 0; i < k->formulaList()->count(); ++i) shown.push_back(k->formulaList()->item(i)->text().toStdString());
      d->reject();
    });
    KarvenSession opener;
    ASSERT_TRUE(opener.SetFormula(EmpForm(program_atoms, "C7H16"), nullptr));
    factory.RunGenerator(opener.input(), {EmpForm(program_atoms, "C7H16"), EmpForm(program_atoms, "C6H14")}, TranSpec());
    EXPECT_TRUE(answer.answered());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"C6H14", "C7H16"}));
  EXPECT_EQ(messages_.entries.size(), 0u);
  {
    bool opened = false;
    testing_support::ModalAnswer answer([&opened](QDialog* d) {
      opened = dynamic_cast<KarvenDialog*>(d) != nullptr;
      d->reject();
    });
    factory.Run(ModuleDialog::kKarven, nullptr);
    EXPECT_TRUE(opened);
  }
}

}  // namespace

namespace {

// The goodlist and badlist reach the generator: every alkane holds a chain of three or of four carbons,
// and none may hold a chain of six. Of the hexanes that leaves the four branched ones, of the heptanes the
// six whose longest chain has five carbons or fewer, of the octanes the seven (longest chain known from
// their names).
TEST_F(KarvenDialogTest, GoodlistAlternativesAndBadlistSteerTheRun) {
  std::filesystem::create_directories(ms_paths.vedra_sub_dir);
  for (int n : {3, 4, 6}) handover_testing::WriteCarbonChain(ms_paths.vedra_sub_dir + "chain" + std::to_string(n), n);
  files_.answers = {ms_paths.vedra_sub_dir + "chain3", ms_paths.vedra_sub_dir + "chain4",
                    ms_paths.vedra_sub_dir + "chain6"};
  dialog_->AddGood();
  dialog_->Alternative();
  dialog_->AddBad();
  ASSERT_EQ(dialog_->goodList()->item(0)->text().toStdString(), "chain3 | chain4");
  ASSERT_EQ(dialog_->badList()->count(), 1);
  for (const auto& [formula, count] : std::vector<std::pair<std::string, int>>{{"C6H14", 4}, {"C7H16", 6}, {"C8H18", 7}}) {
    typed_ = {formula};
    dialog_->AddFormula();
    EXPECT_EQ(Run(), std::vector<std::string>{generator_job::kFinished});
    EXPECT_EQ(dialog_->CountText(), std::to_string(count)) << formula;
    dialog_->formulaList()->setCurrentRow(0);
    dialog_->DeleteFormula();
  }
}

}  // namespace

#include "app/fragment_rank_dialog.h"

namespace {

// Rank... needs a spectrum with peaks; with one it opens the ranking by fragmentation on the results.
TEST_F(KarvenDialogTest, RankNeedsPeaksAndOpensTheFragmentRanking) {
  dialog_->Rank();
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, "Invalid spectrum !");
  dialog_->SetSpectrum(app_testing::Spectrum(7, {{43, 100.0f}, {57, 80.0f}, {72, 20.0f}}));
  AddFormulas({"C5H12"});
  ASSERT_EQ(Run(), std::vector<std::string>{generator_job::kFinished});
  bool opened = false;
  testing_support::ModalAnswer answer([&opened](QDialog* d) {
    opened = dynamic_cast<FragmentRankDialog*>(d) != nullptr;
    d->reject();
  });
  dialog_->Rank();
  EXPECT_TRUE(opened);
}

}  // namespace
