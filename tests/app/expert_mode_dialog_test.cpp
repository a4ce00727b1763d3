// The Expert Mode window over its pipeline: the start texts, a full run with View named by match, View
// after "Disable Storing" and after an abort, the running count during a generation, closing during a run, and
// the rankings opened from it.
// KARVEN_SHOT_DIR, when set, receives pictures of the window during and after a run.
#include "app/expert_mode_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <atomic>
#include <cstdlib>
#include <future>

#include "app/fragment_rank_dialog.h"
#include "app/spectra_document.h"
#include "workbench/structure_rating.h"
#include "gui/launcher.h"
#include "gui/screenshot.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "workbench/ranking_fixture.h"

namespace {

using ranking_testing::RankingTest;

class ExpertModeDialogTest : public RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    const std::string data = KARVEN_WORKBENCH_TEST_DATA "/expert/";
    ms_paths.classifier_file = data + "mcl/160-9609.mcb";
    ms_paths.classinfo_file = data + "mci/160-9809.mci";
    ms_paths.learn_file = data + "lrn/m1.lrn";
    ms_paths.vedra_sub_dir = data + "sub/vedra/";
    // As the user sets them in Vedra and Brisko: nothing forbidden, the two best candidates whatever their
    // reliability; the element intervals carbon, hydrogen and oxygen.
    ms_paths.vedra_prec_no = 100;
    ms_paths.brisko_min_prec = 0;
    ms_paths.brisko_max_cand = 2;
    for (unsigned i = 1; i <= program_atoms.count; ++i) {
      const std::string& symbol = program_atoms.symbol[i];
      if (symbol != "C" && symbol != "H" && symbol != "O") program_atoms.upper[i] = 0;
    }
    spectrum = PatternSpectrum({{"C2H3O1", 100.0f}, {"C4H8O1", 22.0f}, {"C2H5", 18.0f}, {"C3H5O1", 6.0f}});
  }
  std::unique_ptr<ExpertModeDialog> Make() {
    auto d = std::make_unique<ExpertModeDialog>(RankingDialog::Services{&messages, nullptr, &launcher});
    EXPECT_TRUE(d->SetSpectrum(spectrum));
    return d;
  }
  static void WaitForEnd(ExpertModeDialog& d) {
    while (d.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.text);
    return out;
  }
  // The names of the molecules of the temporary KBF file the viewer got.
  static std::vector<std::string> ViewedNames() {
    KBF store;
    store.open(ms_paths.tmp_kbf_file, KBF::kRead);
    std::vector<std::string> out;
    for (unsigned long k = 0; store.fail() == 0 && k < store.molC(); ++k) {
      Molecule record;
      store.getMolecule(k, record);
      out.emplace_back(record.molName());
    }
    return out;
  }
  TranSpec spectrum;
  RecordingUserMessages messages;
  RecordingLauncher launcher;
};

TEST_F(ExpertModeDialogTest, OpensWithTheSettingsAndEmptyResults) {
  ms_paths.vedra_prec_no = 95;
  ms_paths.brisko_min_prec = 95;
  ms_paths.brisko_max_cand = 0;
  auto d = Make();
  EXPECT_EQ(d->Text(ExpertMode::kPrecisionYes), "95");
  EXPECT_EQ(d->Text(ExpertMode::kPrecisionNo), "95");
  EXPECT_EQ(d->Text(ExpertMode::kPrecisionMasses), "98.0");
  EXPECT_EQ(d->Text(ExpertMode::kPrecisionBrisko), "95");
  for (int f : {int(ExpertMode::kPrecisionAdd), int(ExpertMode::kNumberAdd), int(ExpertMode::kCandidatesBrisko)})
    EXPECT_EQ(d->Text(f), "") << f;
  for (int f : ExpertMode::ResultFields()) EXPECT_EQ(d->Text(f), "") << f;
  EXPECT_FALSE(d->button("Abort")->isEnabled());
  // Nothing generated yet: the popup offers nothing, View has nothing.
  std::unique_ptr<QMenu> menu(d->MakeStructuresMenu());
  for (QAction* a : menu->actions()) EXPECT_FALSE(a->isEnabled() && !a->menu()) << a->text().toStdString();
  d->View();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"No Molecules !"}));
}

// A full run: the counts are shown, View hands the ranked structures over named by their match, best first.
TEST_F(ExpertModeDialogTest, FullRunViewIsNamedByMatchAndRisesInRating) {
  auto d = Make();
  d->show();
  ASSERT_TRUE(d->Start());
  EXPECT_FALSE(d->button("Start")->isEnabled());
  WaitForEnd(*d);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Computation finished successfully !"}));
  EXPECT_TRUE(d->button("Start")->isEnabled());
  EXPECT_NE(d->Text(ExpertMode::kAnalyzed), "");
  EXPECT_EQ(d->Text(ExpertMode::kAnalyzed), d->Text(ExpertMode::kMolecules));
  if (const char* dir = std::getenv("KARVEN_SHOT_DIR")) Screenshot(d.get(), QString(dir) + "/rank-expert.png");
  d->View();
  const std::vector<std::string> names = ViewedNames();
  ASSERT_EQ(names.size(), static_cast<std::size_t>(std::stoi(d->Text(ExpertMode::kAnalyzed))));
  EXPECT_EQ(names.front(), d->Text(ExpertMode::kBestMatch));
  for (std::size_t k = 1; k < names.size(); ++k) EXPECT_GE(std::stod(names[k - 1]), std::stod(names[k])) << k;

  // Rank... opens Valdox on the structures.
  int rows = -1;
  d->SetRankingHook([&](RankingDialog& r) {
    r.show();
    while (r.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    rows = r.table()->topLevelItemCount();
    QMetaObject::invokeMethod(&r, [&r] { r.close(); }, Qt::QueuedConnection);
  });
  d->button("Rank...")->click();
  EXPECT_EQ(rows, std::stoi(d->Text(ExpertMode::kMolecules)));
}

// During the generation the window shows the structures made so far and the time, with Abort on, on
// 2,5-heptanedione of the installation's spectra, whose formulas give thousands of structures. The worker is
// held at an interim point once a running count of at least a thousand has reached the window; then the run
// is aborted. KARVEN_SHOT_DIR, when set, receives a picture of the window while it is held.
TEST_F(ExpertModeDialogTest, DuringTheGenerationTheRunningCountAndTimeAreShown) {
  SpectraDocument doc;
  ASSERT_TRUE(doc.Open(KARVEN_SOURCE_DATA "/tra/default.tra"));
  for (uint32_t i = 1; i <= doc.count(); ++i)
    if (doc.spectrum(i).ident == 1003) spectrum = doc.spectrum(i);
  ASSERT_EQ(spectrum.ident, 1003u);
  auto d = Make();
  ExpertModeDialog* p = d.get();
  std::atomic<bool> held{false};
  std::promise<void> resume;
  std::shared_future<void> resumed = resume.get_future().share();
  long shown = 0;  // the last count whose time has gone to the window too
  long last = 0;
  int reports = 0;  // the counts given up to the hold
  d->SetTextHook([&, p](int field, const std::string& text) {
    if (held || text.empty()) return;
    if (field == ExpertMode::kTime) shown = last;
    if (field != ExpertMode::kMolecules) return;
    last = std::stol(text);
    ++reports;
    if (shown < 1000) return;
    held = true;
    QMetaObject::invokeMethod(p, [] {}, Qt::QueuedConnection);  // wakes the GUI thread
    resumed.wait();
  });
  d->show();
  ASSERT_TRUE(d->Start());
  while (!held && d->Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
  const bool wasHeld = held;
  const std::string molecules = d->Text(ExpertMode::kMolecules), time = d->Text(ExpertMode::kTime);
  const std::string formulas = d->Text(ExpertMode::kCandidatesResult);
  const bool abortOn = d->button("Abort")->isEnabled(), startOn = d->button("Start")->isEnabled();
  if (const char* dir = std::getenv("KARVEN_SHOT_DIR"); dir != nullptr && wasHeld)
    EXPECT_TRUE(Screenshot(d.get(), QString(dir) + "/expert-mode-running.png"));
  d->Abort();
  resume.set_value();
  WaitForEnd(*d);
  ASSERT_TRUE(wasHeld) << "the run ended before a count of a thousand";
  EXPECT_EQ(molecules, std::to_string(shown));
  EXPECT_NE(time, "");
  // More counts than the ends of the formulas and of the step give: the interim points report too.
  EXPECT_GT(reports, std::stoi(formulas) + 1);
  EXPECT_TRUE(abortOn);
  EXPECT_FALSE(startOn);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Computation aborted !"}));
}

TEST_F(ExpertModeDialogTest, DisableStoringLeavesNothingToView) {
  ms_paths.no_store_fl = true;
  auto d = Make();
  ASSERT_TRUE(d->Start());
  WaitForEnd(*d);
  EXPECT_EQ(d->Text(ExpertMode::kAnalyzed), "");
  messages.entries.clear();
  d->View();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"No Molecules !"}));
}

// Abort while the structures are ranked: "Computation aborted !", View shows the structures unnamed.
TEST_F(ExpertModeDialogTest, AfterAnAbortViewIsUnnamed) {
  auto d = Make();
  ExpertModeDialog* p = d.get();
  d->SetTextHook([p](int field, const std::string& text) {
    if (field == ExpertMode::kAnalyzed && text == "1") p->Abort();
  });
  ASSERT_TRUE(d->Start());
  WaitForEnd(*d);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Computation aborted !"}));
  d->View();
  const std::vector<std::string> names = ViewedNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) EXPECT_EQ(n, "");
}

// Closing during a run stops the worker before the window goes, without a message.
TEST_F(ExpertModeDialogTest, CloseDuringARunEndsTheWorkerSilently) {
  auto d = Make();
  ExpertModeDialog* p = d.get();
  std::promise<void> reached;
  d->SetTextHook([p, &reached](int field, const std::string& text) {
    if (field != ExpertMode::kAnalyzed || text != "1") return;
    reached.set_value();
    while (!p->StopRequested()) {
    }
  });
  d->show();
  ASSERT_TRUE(d->Start());
  reached.get_future().wait();
  d->close();
  EXPECT_FALSE(d->Busy());
  QCoreApplication::processEvents();
  EXPECT_TRUE(Messages().empty());
  d.reset();
}

}  // namespace
