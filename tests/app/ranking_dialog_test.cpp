// The two ranking windows with their workers: a full run, abort and close while the worker rates, the
// column sort, View of selected rows and the mechanism window. KARVEN_SHOT_DIR, when set, receives pictures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <future>
#include <memory>

#include "app/fragment_rank_dialog.h"
#include "app/karven_dialog.h"
#include "app/molecule_window.h"
#include "workbench/structure_rating.h"
#include "app/substructure_rank_dialog.h"
#include "app_fixture.h"
#include "gui/launcher.h"
#include "gui/screenshot.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "kernel/convert/kbf_convert.h"
#include "workbench/ranking_fixture.h"
#include "support/gui_harness.h"

namespace {

using ranking_testing::RankingTest;

class RankingDialogTest : public RankingTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    isomers = Isomers("C5H10O1");
    for (const MOLECULE& m : isomers) results.push_back(&m);
    spectrum = PatternSpectrum({{"C1O1", 100.0f}, {"C2H5", 70.0f}, {"C2H3O1", 80.0f}, {"C3H7", 30.0f}});
  }
  // The substructure window (false) or Valdox (true).
  std::unique_ptr<RankingDialog> Make(bool valdox) {
    const RankingDialog::Services services{&messages, nullptr, nullptr};
    if (valdox) return std::make_unique<FragmentRankDialog>(results, spectrum, services);
    return std::make_unique<SubstructureRankDialog>(results, spectrum, services);
  }
  static void WaitForEnd(RankingDialog& dialog) {
    while (dialog.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  static void Shot(QWidget* w, const std::string& name) {
    if (const char* dir = std::getenv("KARVEN_SHOT_DIR")) Screenshot(w, QString::fromStdString(std::string(dir) + "/" + name));
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.text);
    return out;
  }

  std::vector<MOLECULE> isomers;
  std::vector<const MOLECULE*> results;
  TranSpec spectrum;
  RecordingUserMessages messages;
};

// Shown, the window ranks at once; every structure gets a row; a Matchvalue click orders the rows by rating.
TEST_P(RankingDialogTest, RanksOnShowAndSortsByAHeaderClick) {
  std::unique_ptr<RankingDialog> dialog = Make(GetParam());
  dialog->show();
  EXPECT_FALSE(dialog->startButton()->isEnabled());
  WaitForEnd(*dialog);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Computation finished successfully !"}));
  ASSERT_EQ(dialog->table()->topLevelItemCount(), static_cast<int>(isomers.size()));
  EXPECT_TRUE(dialog->startButton()->isEnabled());
  EXPECT_FALSE(dialog->abortButton()->isEnabled());
  dialog->table()->header()->sectionClicked(StructureRanking::kMatchvalue);
  const std::vector<std::size_t> rows = dialog->DisplayRows();
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const std::string before = dialog->table()->topLevelItem(static_cast<int>(k - 1))->text(3).toStdString();
    const std::string after = dialog->table()->topLevelItem(static_cast<int>(k))->text(3).toStdString();
    EXPECT_GE(std::stod(before), std::stod(after)) << k;
  }
  Shot(dialog.get(), GetParam() ? "rank-valdox.png" : "rank-substructures.png");
  dialog->close();
}

// Abort while the worker rates: "Computation aborted !", the rows sent so far stay, Start is back.
TEST_P(RankingDialogTest, AbortEndsWithTheMessageAndKeepsTheRows) {
  std::unique_ptr<RankingDialog> dialog = Make(GetParam());
  RankingDialog* d = dialog.get();
  dialog->SetRowHook([d](std::size_t) {
    static thread_local int n = 0;
    if (++n == 3) d->Abort();
  });
  dialog->show();
  WaitForEnd(*dialog);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Computation aborted !"}));
  EXPECT_EQ(dialog->table()->topLevelItemCount(), 3);
  EXPECT_TRUE(dialog->startButton()->isEnabled());
  // A second run goes to the end and replaces the rows.
  dialog->SetRowHook({});
  ASSERT_TRUE(dialog->Start());
  WaitForEnd(*dialog);
  EXPECT_EQ(dialog->table()->topLevelItemCount(), static_cast<int>(isomers.size()));
}

// Closing while the worker rates ends the worker without a message before the window goes.
TEST_P(RankingDialogTest, CloseDuringARunEndsTheWorkerSilently) {
  std::unique_ptr<RankingDialog> dialog = Make(GetParam());
  std::promise<void> reached;
  RankingDialog* d = dialog.get();
  dialog->SetRowHook([d, &reached](std::size_t) {
    static thread_local int n = 0;
    if (++n != 2) return;
    reached.set_value();
    while (!d->CloseRequested()) {
    }
  });
  dialog->show();
  reached.get_future().wait();
  dialog->close();
  EXPECT_FALSE(dialog->Busy());
  QCoreApplication::processEvents();
  EXPECT_TRUE(Messages().empty());
  EXPECT_LE(dialog->table()->topLevelItemCount(), 2);
  dialog.reset();
}

// A spectrum without peaks: "Invalid spectrum !" and no worker.
TEST_P(RankingDialogTest, InvalidSpectrumStartsNothing) {
  spectrum = app_testing::Spectrum(3, {});
  std::unique_ptr<RankingDialog> dialog = Make(GetParam());
  dialog->show();
  EXPECT_FALSE(dialog->Busy());
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Invalid spectrum !"}));
  EXPECT_TRUE(dialog->startButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(BothRankings, RankingDialogTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Valdox") : std::string("Substructures"); });

// View of two selected rows hands exactly those two structures over in display order, named by their
// match; the file written for the viewer holds them so.
TEST_F(RankingDialogTest, ViewOfTwoSelectedRowsWritesThoseInDisplayOrder) {
  RecordingLauncher launcher;
  FragmentRankDialog dialog(results, spectrum, {&messages, nullptr, &launcher});
  dialog.show();
  WaitForEnd(dialog);
  dialog.SortByColumn(StructureRanking::kMatchvalue);
  QTreeWidget* table = dialog.table();
  table->topLevelItem(5)->setSelected(true);
  table->topLevelItem(1)->setSelected(true);
  messages.entries.clear();
  dialog.View();
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(launcher.calls.size(), 1u);
  const std::vector<std::size_t> rows = dialog.DisplayRows();
  const MOLECULE* expected[2] = {dialog.ranking().Structure(rows[1]).Molecule(), dialog.ranking().Structure(rows[5]).Molecule()};
  const std::string names[2] = {table->topLevelItem(1)->text(3).toStdString(), table->topLevelItem(5)->text(3).toStdString()};
  KBF store;
  store.open(ms_paths.tmp_kbf_file, KBF::kRead);
  ASSERT_EQ(store.fail(), 0);
  ASSERT_EQ(store.molC(), 2ul);
  for (unsigned long k = 0; k < 2; ++k) {
    Molecule record;
    store.getMolecule(k, record);
    EXPECT_EQ(std::string(record.molName()), names[k]);
    MOLECULE back;
    ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(record, back));
    EXPECT_EQ(ranking_testing::Canonical(back), ranking_testing::Canonical(*expected[k]));
  }
  dialog.close();
}

// A right click on a row opens the structure's properties: its text, and its molecule read back from the
// list's record and drawn with its hydrogens.
TEST_F(RankingDialogTest, RightClickShowsTheRowsStructureAndText) {
  FragmentRankDialog dialog(results, spectrum, {&messages, nullptr, nullptr});
  dialog.show();
  WaitForEnd(dialog);
  dialog.SortByColumn(StructureRanking::kMatchvalue);
  QTreeWidget* table = dialog.table();
  const std::size_t row = dialog.DisplayRows()[2];
  std::string text;
  int atoms = -1;
  testing_support::ModalAnswer answer([&](QDialog* shown) {
    auto* properties = dynamic_cast<MolPropDialog*>(shown);
    ASSERT_NE(properties, nullptr);
    if (auto* edit = properties->findChild<QPlainTextEdit*>()) text = edit->toPlainText().toStdString();
    atoms = properties->molWnd()->picture().structure.AtomCount();
    Shot(properties, "rank-properties.png");
    properties->accept();
  });
  table->customContextMenuRequested(table->visualItemRect(table->topLevelItem(2)).center());
  EXPECT_TRUE(answer.answered());
  const std::string head = "Structure " + dialog.ranking().Cells(row)[0] + "\nComposition: C5H10O1\n";
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  EXPECT_NE(text.find("Found Fragments:"), std::string::npos) << text;
  EXPECT_EQ(atoms, 16);  // C5H10O with its hydrogens
  dialog.close();
}

// A double click on a mechanism's line opens its window, titled by its name, showing its product.
TEST_F(RankingDialogTest, MechanismWindowShowsTheProductUnderItsName) {
  FragmentRankDialog dialog(results, spectrum, {&messages, nullptr, nullptr});
  ASSERT_EQ(dialog.ionisationList()->count(), 3);
  std::vector<std::string> titles;
  int atoms = -1;
  dialog.SetPropertiesHook([&](ReactionPropertiesDialog& window) {
    titles.push_back(window.windowTitle().toStdString());
    atoms = window.reactionWnd()->picture().structure.AtomCount();
    QTimer::singleShot(0, &window, [&window] {
      Shot(&window, "rank-reaction.png");
      window.accept();
    });
  });
  dialog.ShowMechanisms(false, "Fragmentation 1");
  EXPECT_EQ(titles, (std::vector<std::string>{"Fragmentation 1"}));
  EXPECT_EQ(atoms, 2);
}

// The generator window's Rank... opens Valdox on the structures it stored, newest first as rank 1; without
// structures it says "No Molecules !".
TEST_F(RankingDialogTest, GeneratorWindowRankOpensValdoxOnItsStructures) {
  KarvenDialog karven(KarvenServices{&messages, nullptr, nullptr, {}});
  karven.SetSpectrum(spectrum);
  karven.Rank();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"No Molecules !"}));
  for (auto m = isomers.rbegin(); m != isomers.rend(); ++m) karven.session().AddResult(*m);
  int rows = -1;
  std::string first;
  testing_support::ModalAnswer answer([&](QDialog* dialog) {
    auto* valdox = dynamic_cast<FragmentRankDialog*>(dialog);
    ASSERT_NE(valdox, nullptr);
    WaitForEnd(*valdox);
    rows = valdox->table()->topLevelItemCount();
    valdox->SortByColumn(StructureRanking::kStructure);
    first = ranking_testing::Canonical(*valdox->ranking().Structure(valdox->DisplayRows().front()).Molecule());
    valdox->close();
  });
  karven.Rank();
  EXPECT_TRUE(answer.answered());
  EXPECT_EQ(rows, static_cast<int>(isomers.size()));
  EXPECT_EQ(first, ranking_testing::Canonical(isomers.front()));
}

}  // namespace
