/*
 * Drives the Brisko window and the elements window against the program's own atom table. A run
 * goes from the model's settings through Start to a worker thread, and its result comes back to
 * the window once the event loop has been pumped, so the tests wait for Busy to clear before they
 * read rows, messages and buttons. Two tests hold the worker inside the rating hook, so that an
 * abort or a close meets it after exactly one rated candidate. Messages and further dialogs go to
 * recorders owned by the fixture, which have to outlive the window that points to them.
 */
#include "app/brisko_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/dialog_factory.h"
#include "app/elements_dialog.h"
#include "workbench/brisko_fixture.h"
#include "gui/user_messages.h"
#include "handover/msgeninp.h"
#include "kernel/foundation/ms_paths.h"

namespace {

using brisko_testing::BriskoTest;
using brisko_testing::kLearnFile;

class BriskoDialogTest : public BriskoTest {
 protected:
  // The services hold pointers into the fixture, so the returned window must be gone before the
  // fixture is; a local in the test body is. The learn file is checked with EXPECT because an
  // ASSERT cannot leave a function that returns a value.
  std::unique_ptr<BriskoDialog> Open(const TranSpec& spectrum) {
    auto model = std::make_unique<BriskoModel>(program_atoms);
    EXPECT_TRUE(model->LoadLearnFile(kLearnFile));
    BriskoDialog::Services services{&messages, nullptr, &dialogs};
    return std::make_unique<BriskoDialog>(std::move(model), spectrum, services, nullptr);
  }
  // Sleeps until an event arrives instead of spinning, and looks at Busy again after each batch.
  static void WaitForEnd(BriskoDialog& dialog) {
    while (dialog.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Saves the window's picture when KARVEN_SHOTS names a folder (for looking at it, not for the test).
  static void Shot(QWidget& w, const char* name) {
    const char* folder = std::getenv("KARVEN_SHOTS");
    if (folder == nullptr) return;
    // The widget is shown and its pending events are run first, so that the picture is taken after
    // the layout.
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(QString::fromStdString(std::string(folder) + "/" + name));
  }
  // Abort has to be disabled while the other four are enabled, so a window caught in the middle of
  // a run does not count as idle.
  bool Idle(BriskoDialog& d) {
    return d.startButton()->isEnabled() && d.editButton()->isEnabled() && d.generatorButton()->isEnabled() &&
           d.exitButton()->isEnabled() && !d.abortButton()->isEnabled();
  }
  // An empty record gives an empty text, because back() on an empty vector is undefined.
  std::string LastMessage() const { return messages.entries.empty() ? "" : messages.entries.back().text; }

  RecordingUserMessages messages;
  RecordingDialogFactory dialogs;
};

TEST_F(BriskoDialogTest, MissingLearnFileOpensNothing) {
  // The path lies in the temporary installation, and the assertion below makes sure that nothing
  // exists there before the call relies on it.
  ms_paths.learn_file = root() + "lrn/m1.lrn";
  ASSERT_FALSE(std::filesystem::exists(ms_paths.learn_file));
  EXPECT_FALSE(RunBriskoDialog(Benzene(), {}, {&messages, nullptr, &dialogs}, nullptr));
  EXPECT_EQ(LastMessage(), ".lrn file not found !");
  EXPECT_EQ(messages.entries.size(), 1u);
}

TEST_F(BriskoDialogTest, RunListsTheSuggestionsAndHandsThemToTheGenerator) {
  OnlyElements({"C", "H", "N", "O"});
  auto dialog = Open(Benzene());
  EXPECT_TRUE(Idle(*dialog));
  EXPECT_GT(dialog->massList()->count(), 0);
  EXPECT_EQ(dialog->massList()->item(0)->text(), "78");
  // 78 is the nominal mass of benzene, 6 * 12 + 6 * 1, and also the first entry of the mass list.
  // With the precision limit off, the cap of 4 decides how many rows are expected.
  dialog->model().user_mass = 78;
  ASSERT_TRUE(dialog->model().ChooseSource(BriskoModel::kUserInput));
  dialog->model().max_cand_on = true;
  dialog->model().max_cand = 4;
  dialog->model().min_prec_on = false;
  ASSERT_TRUE(dialog->Start());
  // Checked before WaitForEnd pumps the event loop that brings the window back to idle.
  EXPECT_FALSE(dialog->startButton()->isEnabled());
  WaitForEnd(*dialog);
  EXPECT_EQ(LastMessage(), "Computation finished successfully !");
  EXPECT_TRUE(Idle(*dialog));
  EXPECT_EQ(dialog->progress()->value(), 0);
  ASSERT_EQ(dialog->table()->topLevelItemCount(), 4);
  EXPECT_EQ(dialog->table()->topLevelItem(0)->text(1), "C6H6");
  EXPECT_EQ(dialog->ContextEntries(), (std::vector<std::string>{"Save", "KARVEN"}));
  Shot(*dialog, "fit-stop-brisko.png");

  // The generator opens through the shell's factory with the spectrum and the suggestions, or the rows
  // selected.
  dialog->generatorButton()->click();
  ASSERT_EQ(dialogs.generator_calls.size(), 1u) << LastMessage();
  EXPECT_EQ(dialogs.generator_calls[0].formulas.size(), 4u);
  EXPECT_EQ(dialogs.generator_calls[0].ident, 78u);
  // With no row selected the first click handed over all four formulas; with row 2 selected only
  // that one may follow.
  dialog->table()->topLevelItem(2)->setSelected(true);
  dialog->generatorButton()->click();
  ASSERT_EQ(dialogs.generator_calls.size(), 2u);
  EXPECT_EQ(dialogs.generator_calls[1].formulas,
            (std::vector<std::string>{dialog->table()->topLevelItem(2)->text(1).toStdString()}));
}

// Abort while a candidate is being rated: the fit sees the stop, the worker ends with "Computation aborted
// !", the buttons are idle again and nothing of the stopped candidate was kept.
TEST_F(BriskoDialogTest, AbortDuringRatingStopsTheFit) {
  OnlyElements({"C", "H", "N", "O"});
  auto dialog = Open(Benzene());
  dialog->model().user_mass = 78;
  dialog->model().ChooseSource(BriskoModel::kUserInput);
  std::mutex mutex;
  std::condition_variable cv;
  bool reached = false, release = false;
  // Runs on the worker thread. After the first candidate it reports that it got there and blocks
  // until the test releases it; other counts pass straight through.
  dialog->model().SetRatingHook([&](uint32_t done) {
    if (done != 1) return;
    std::unique_lock<std::mutex> lock(mutex);
    reached = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  ASSERT_TRUE(dialog->Start());
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a hook that signalled before this wait began, and also spurious
    // wake-ups.
    cv.wait(lock, [&] { return reached; });
  }
  // While the worker reads the atom table nothing that edits it can be reached.
  EXPECT_FALSE(dialog->editButton()->isEnabled());
  EXPECT_FALSE(dialog->exitButton()->isEnabled());
  EXPECT_TRUE(dialog->abortButton()->isEnabled());
  // The abort comes before the release. In the other order the worker could rate more candidates
  // before it saw the stop, and the count of 1 below would depend on timing.
  dialog->abortButton()->click();
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
    cv.notify_all();
  }
  WaitForEnd(*dialog);
  EXPECT_EQ(LastMessage(), "Computation aborted !");
  EXPECT_TRUE(Idle(*dialog));
  EXPECT_EQ(dialog->model().RatedCount(), 1u);
  EXPECT_EQ(dialog->table()->topLevelItemCount(), 0);
  EXPECT_EQ(dialog->progress()->value(), 0);
}

// Closing the window while the worker rates stops the fit and waits for it; the settings are stored.
TEST_F(BriskoDialogTest, ClosingDuringRatingStopsAndStoresTheSettings) {
  OnlyElements({"C", "H", "N", "O"});
  // Starts from a value other than 9, so that the 9 read at the end must have been stored by this
  // window.
  ms_paths.brisko_max_cand = 0;
  auto dialog = Open(Benzene());
  dialog->model().user_mass = 78;
  dialog->model().ChooseSource(BriskoModel::kUserInput);
  dialog->model().max_cand_on = true;
  dialog->model().max_cand = 9;
  std::mutex mutex;
  std::condition_variable cv;
  bool reached = false;
  // The hook needs the flag itself: close() keeps the test thread occupied, so nobody could
  // release a condition variable meanwhile.
  const std::atomic<int>& stop = dialog->StopRequest();
  dialog->model().SetRatingHook([&](uint32_t done) {
    if (done != 1) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      reached = true;
      cv.notify_all();
    }
    // Held until closing raises the stop: the close meets a run that still has candidates to rate.
    while (stop.load() == 0) std::this_thread::yield();
  });
  ASSERT_TRUE(dialog->Start());
  {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return reached; });
  }
  dialog->close();
  EXPECT_FALSE(dialog->Busy());
  EXPECT_EQ(dialog->model().RatedCount(), 1u);
  // More than one candidate shows that work was left, so the single rated one is due to the stop
  // and not to a finished list.
  EXPECT_GT(dialog->model().CandidateCount(), 1u);
  dialog.reset();
  EXPECT_EQ(ms_paths.brisko_max_cand, 9);
}

TEST_F(BriskoDialogTest, ElementsWindowEditsTheTableInPlace) {
  ElementsDialog dialog(program_atoms, program_restrictions, &messages, false, nullptr);
  dialog.groupList()->setCurrentIndex(2);
  dialog.countList()->setCurrentIndex(1);
  dialog.lossList()->setCurrentIndex(2);
  dialog.ManipulationChosen();
  // get_nu_by_sym counts from 1 while the rows of the list count from 0. The table's lower limits
  // count from 1 again, hence c + 1 in the last check.
  const unsigned c = program_atoms.get_nu_by_sym("C") - 1, h = program_atoms.get_nu_by_sym("H") - 1;
  EXPECT_EQ(dialog.elementList()->topLevelItem(static_cast<int>(c))->text(1), "5");
  EXPECT_EQ(dialog.elementList()->topLevelItem(static_cast<int>(h))->text(1), "15");
  ASSERT_EQ(dialog.ruleList()->count(), 2);
  EXPECT_EQ(dialog.ruleList()->item(0)->checkState(), Qt::Checked);
  Shot(dialog, "fit-stop-elements.png");

  dialog.elementList()->topLevelItem(static_cast<int>(c))->setSelected(true);
  dialog.elementList()->topLevelItem(static_cast<int>(h))->setSelected(true);
  EXPECT_EQ(dialog.selectionText()->text(), "C,H");
  // For the two elements together the field shows 5, the limit of C, and not the 15 of H.
  EXPECT_EQ(dialog.minEdit()->value(), 5);
  EXPECT_EQ(dialog.maxEdit()->value(), 255);
  // A minimum of 20 above a maximum of 10 is refused as a pair: both fields return to 5 and 255,
  // and the table keeps its 5.
  dialog.minEdit()->setValue(20);
  dialog.maxEdit()->setValue(10);
  dialog.LimitsEdited();
  EXPECT_EQ(dialog.minEdit()->value(), 5);
  EXPECT_EQ(dialog.maxEdit()->value(), 255);
  EXPECT_EQ(program_atoms.lower[c + 1], 5u);
}

}  // namespace
