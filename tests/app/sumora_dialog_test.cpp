/*
 * Drives the formula search window from code and compares its rows, counters, messages and calls
 * to other tools with what the spectrum and the element limits allow. A run begins with Start and
 * ends inside the event loop, so the tests turn that loop until Busy is false before they read
 * results. Message boxes and the tools opened from the window are replaced by recorders, whose
 * entries show what the user would have met. The element limits sit in the shared table
 * program_atoms, which the tests set before a run and the elements window changes. Expected totals
 * come from a separate count by nested loops.
 */
#include "app/sumora_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "app/dialog_factory.h"
#include "app/elements_dialog.h"
#include "gui/file_picker.h"
#include "gui/user_messages.h"
#include "spectra/atomtab.h"
#include "spectra/program_tables.h"
#include "tools_fixture.h"

namespace {

using app_testing::ToolsTest;

// The recorders are members, so each test starts with empty ones, and they outlive the dialogs,
// which are locals of the test bodies and hold pointers to them.
class SumoraDialogTest : public ToolsTest {
 protected:
  // Sleeps until an event arrives instead of spinning, then asks Busy again. There is no time
  // limit: it returns only when the run has ended.
  static void WaitForEnd(SumoraDialog& d) {
    while (d.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  std::string LastMessage() const { return messages.entries.empty() ? "" : messages.entries.back().text; }
  // Only the given elements, each within its limits; every other one 0..0.
  static void Limits(std::initializer_list<std::tuple<const char*, unsigned, unsigned>> limits) {
    // Elements are numbered from 1 up to and including count. Clearing all of them first matters,
    // because an element left with older limits would add formulas that the expected counts do not
    // know.
    for (unsigned i = 1; i <= program_atoms.count; ++i) program_atoms.lower[i] = program_atoms.upper[i] = 0;
    for (const auto& [symbol, lo, hi] : limits) {
      program_atoms.lower[program_atoms.get_nu_by_sym(symbol)] = lo;
      program_atoms.upper[program_atoms.get_nu_by_sym(symbol)] = hi;
    }
  }
  // Reads the rows in the order shown, so the outcome follows the current sorting. Column 0 holds
  // the rank counted from 1, column 1 the formula and column 2 the nominal mass.
  static std::vector<std::string> Column(QTreeWidget* table, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < table->topLevelItemCount(); ++r) out.push_back(table->topLevelItem(r)->text(column).toStdString());
    return out;
  }
  // Runs `edit` on the window that Edit... opens modally, then closes it.
  static void WithElementsWindow(SumoraDialog& d, const std::function<void(ElementsDialog&)>& edit) {
    bool seen = false;
    // Has to be queued before EditElements, which does not return while the window is open; the
    // timer then fires inside the modal loop. The assertion leaves only this lambda, so with a
    // wrong window `seen` stays false and the check at the end fails as well.
    QTimer::singleShot(0, &d, [&] {
      auto* window = dynamic_cast<ElementsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      seen = true;
      edit(*window);
      window->close();
    });
    // Returns once the lambda has closed the window. The lambda refers to locals of this function,
    // so it must run during this call.
    d.EditElements();
    EXPECT_TRUE(seen);
  }
  // A failed assertion ends only this helper, not the calling test, which then goes on with
  // whatever results the dialog already holds.
  void RunToEnd(SumoraDialog& d) {
    ASSERT_TRUE(d.Start());
    WaitForEnd(d);
  }

  RecordingUserMessages messages;
  RecordingDialogFactory dialogs;
};

// Formulas of nominal mass m over C, H, N, O within the limits, counted by nested loops.
long FormulasOfMass(int m, unsigned c_max, unsigned h_max, unsigned n_max, unsigned o_max) {
  // Uses the whole-number masses 12, 1, 14 and 16 and asks nothing about valence, so H12O2 counts
  // for mass 44. Within C 0..6, H 0..14, N 0..2 and O 0..3 that mass gives 9 formulas; with no
  // oxygen allowed 3 remain.
  long n = 0;
  for (unsigned c = 0; c <= c_max; ++c)
    for (unsigned h = 0; h <= h_max; ++h)
      for (unsigned nn = 0; nn <= n_max; ++nn)
        for (unsigned o = 0; o <= o_max; ++o) n += static_cast<int>(12 * c + h + 14 * nn + 16 * o) == m;
  return n;
}

TEST_F(SumoraDialogTest, OpensOnTheLastPeakGroupAndCountsTheNominalWindow) {
  // The peaks fall into groups of neighbouring masses, the last being 77 to 80. Its four peaks
  // fill the peak list, and both mass limits start at 78, its strongest peak.
  const TranSpecWin t = app_testing::Spectrum(3, {{39, 12.0f}, {51, 20.0f}, {52, 18.0f}, {77, 15.0f},
                                                   {78, 100.0f}, {79, 6.6f}, {80, 0.2f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  d.show();
  EXPECT_EQ(d.lowerEdit()->value(), 78.0);
  EXPECT_EQ(d.upperEdit()->value(), 78.0);
  ASSERT_EQ(d.peakList()->count(), 4);
  EXPECT_EQ(d.peakList()->item(1)->text(), QStringLiteral(" 78:100.000"));
  EXPECT_EQ(d.kindGroup()->checkedId(), SumoraModel::kOEI);
  EXPECT_FALSE(d.viewBox()->isChecked());
  EXPECT_FALSE(d.rankMassEdit()->isEnabled());  // View off
  ASSERT_TRUE(d.Start());
  // The run cannot have reported its end yet, since no event has been handled since Start; the
  // buttons therefore show the running state.
  EXPECT_FALSE(d.startButton()->isEnabled());
  EXPECT_TRUE(d.abortButton()->isEnabled());
  WaitForEnd(d);
  EXPECT_EQ(LastMessage(), "Computation finished successfully !");
  // The counters are filled even with View off; label 0 shows the total and label 2 the OEI count.
  EXPECT_EQ(d.countLabel(0)->text().toLong(), d.model().counts().total);
  EXPECT_EQ(d.countLabel(2)->text().toLong(), d.model().counts().oei);
  EXPECT_GT(d.model().counts().total, 0);
  EXPECT_EQ(d.results()->topLevelItemCount(), 0);  // View off: no rows
  EXPECT_TRUE(d.startButton()->isEnabled());

  d.viewBox()->setChecked(true);
  EXPECT_TRUE(d.rankMassEdit()->isEnabled());
  ASSERT_TRUE(d.Start());
  WaitForEnd(d);
  const int rows = d.results()->topLevelItemCount();
  // The list shows at most 100 rows, and only those of the chosen kind, which is still OEI from
  // the opening state.
  EXPECT_EQ(rows, static_cast<int>(std::min<long>(100, d.model().counts().oei)));
  ASSERT_GT(rows, 0);
  EXPECT_EQ(d.results()->topLevelItem(0)->text(2), QStringLiteral("78"));
  Shot(d, "sumora_c6h6.png");
}

TEST_F(SumoraDialogTest, RefusesABadIntervalAndAnEleventhPeak) {
  const TranSpecWin t = app_testing::Spectrum(3, {{78, 100.0f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  // A lower limit of 0 is refused before any run begins, so there is nothing to wait for.
  d.lowerEdit()->setValue(0.0);
  EXPECT_FALSE(d.Start());
  EXPECT_EQ(LastMessage(), "Bad mass interval");
  d.viewBox()->setChecked(true);
  d.rankingGroup()->button(SumoraModel::kSimilarity)->setChecked(true);
  for (int mass = 70; mass < 80; ++mass) {  // 78 is there already: replaced
    d.peakMassEdit()->setValue(mass);
    d.intensityEdit()->setValue(5.0);
    d.AddPeak();
  }
  // The list began with 78 alone; nine new masses and one replacement make ten, the most it takes.
  EXPECT_EQ(d.peakList()->count(), 10);
  // Cleared so that the message checked next can only come from the eleventh peak.
  messages.entries.clear();
  // Mass 90 is within the range and the intensity field still holds 5, so the number of peaks is
  // the only rule broken.
  d.peakMassEdit()->setValue(90);
  d.AddPeak();
  EXPECT_EQ(LastMessage(), "Mass range: 1-999\nIntensity range: 0.0001-100\nNumber of peaks: 1-10");
  EXPECT_EQ(d.peakList()->count(), 10);
}

TEST_F(SumoraDialogTest, TheGeneratorGetsTheWholeListOrTheSelectedRows) {
  const TranSpecWin t = app_testing::Spectrum(3, {{44, 100.0f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  // Before a run there is no formula to hand over: the generator is not opened and the user gets a
  // message instead.
  d.Generator();
  EXPECT_EQ(LastMessage(), "Molecular formula needed");
  EXPECT_TRUE(dialogs.generator_calls.empty());
  d.viewBox()->setChecked(true);
  ASSERT_TRUE(d.Start());
  WaitForEnd(d);
  const int rows = d.results()->topLevelItemCount();
  // Row 1 is selected further down, so two rows are the least this test can work with.
  ASSERT_GE(rows, 2);
  d.Generator();
  ASSERT_EQ(dialogs.generator_calls.size(), 1u);
  // With no row selected the whole list goes over.
  EXPECT_EQ(dialogs.generator_calls[0].formulas.size(), static_cast<std::size_t>(rows));
  d.results()->topLevelItem(1)->setSelected(true);
  d.Generator();
  ASSERT_EQ(dialogs.generator_calls.size(), 2u);
  ASSERT_EQ(dialogs.generator_calls[1].formulas.size(), 1u);
  EXPECT_EQ(dialogs.generator_calls[1].formulas[0], d.results()->topLevelItem(1)->text(1).toStdString());
  // The number given to the spectrum travels along with the formulas.
  EXPECT_EQ(dialogs.generator_calls[1].ident, 3u);
}

TEST_F(SumoraDialogTest, OnTheSharedSpectrum) {
  const auto shared = SharedSpectrum(1001);  // MCPB methyl ester, C12H15ClO3, M 242
  if (!shared) GTEST_SKIP() << "shared EI spectra not found";
  SumoraDialog d(*shared, {&messages, nullptr, &dialogs});
  d.show();
  d.viewBox()->setChecked(true);
  d.rankingGroup()->button(SumoraModel::kCombined)->setChecked(true);
  // Narrows the interval to a single nominal mass.
  d.upperEdit()->setValue(d.lowerEdit()->value());
  ASSERT_TRUE(d.Start());
  WaitForEnd(d);
  EXPECT_GT(d.results()->topLevelItemCount(), 0);
  Shot(d, "sumora.png");
  d.results()->topLevelItem(0)->setSelected(true);
  // The caller owns the menu, which goes away with the pointer.
  std::unique_ptr<QMenu> menu = d.ContextMenu();
  ASSERT_NE(menu, nullptr);
  ShotWithMenu(d, *menu, *d.results(), "sumora_shared_menu.png");
}

TEST_F(SumoraDialogTest, EditShowsTheLimitsInForceAndTheNextRunCountsWithinTheNewOnes) {
  Limits({{"C", 0, 6}, {"H", 0, 14}, {"N", 0, 2}, {"O", 0, 3}});
  const TranSpecWin t = app_testing::Spectrum(3, {{44, 100.0f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  d.show();
  // The bounds text pads the symbol to four characters and each limit to three, so the blanks in
  // the searched text count. indexOf gives -1 when it is not found.
  EXPECT_NE(d.boundsText()->text().indexOf(QStringLiteral("O   [  0;  3]")), -1);
  RunToEnd(d);
  EXPECT_EQ(d.model().counts().total, FormulasOfMass(44, 6, 14, 2, 3));

  // Element numbers start at 1, while the rows and the model of the elements window start at 0.
  const int c = static_cast<int>(program_atoms.get_nu_by_sym("C")) - 1;
  const int o = static_cast<int>(program_atoms.get_nu_by_sym("O")) - 1;
  WithElementsWindow(d, [&](ElementsDialog& window) {
    EXPECT_EQ(window.model().Lower(static_cast<unsigned>(c)), 0u);
    EXPECT_EQ(window.model().Upper(static_cast<unsigned>(c)), 6u);
    EXPECT_EQ(window.model().Upper(static_cast<unsigned>(o)), 3u);
    EXPECT_EQ(window.elementList()->topLevelItem(o)->text(0), QStringLiteral("O"));
    // The row is selected and both fields are filled before LimitsEdited is called, which takes
    // the new limits over for that row.
    window.elementList()->topLevelItem(o)->setSelected(true);
    window.minEdit()->setValue(0);
    window.maxEdit()->setValue(0);
    window.LimitsEdited();
    Shot(window, "sumora_edit_elements.png");
  });
  // The text follows the changed table as soon as the window has closed, without a new run.
  EXPECT_NE(d.boundsText()->text().indexOf(QStringLiteral("O   [  0;  0]")), -1);
  EXPECT_TRUE(d.editButton()->isEnabled());
  RunToEnd(d);
  // Without oxygen the count falls from 9 to 3: C3H8, C2H6N and CH4N2.
  EXPECT_EQ(d.model().counts().total, FormulasOfMass(44, 6, 14, 2, 0));
  EXPECT_LT(d.model().counts().total, FormulasOfMass(44, 6, 14, 2, 3));

  // Limits that contradict each other are said after the window closes.
  program_atoms.lower[program_atoms.get_nu_by_sym("C")] = 7;
  messages.entries.clear();
  // Nothing is edited here: the lower limit 7 for carbon, above its upper limit 6, was written
  // straight into the table, and closing the window is enough to bring the message.
  WithElementsWindow(d, [](ElementsDialog&) {});
  EXPECT_EQ(LastMessage(), "Invalid Atom Intervall!");
}

TEST_F(SumoraDialogTest, VedraGetsTheSelectedFormulasOrAllOfThem) {
  Limits({{"C", 0, 6}, {"H", 0, 14}, {"N", 0, 2}, {"O", 0, 3}});
  const TranSpecWin t = app_testing::Spectrum(5, {{43, 30.0f}, {44, 100.0f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  d.Vedra();  // nothing found yet: Vedra opens with an empty formula list
  ASSERT_EQ(dialogs.vedra_calls.size(), 1u);
  EXPECT_TRUE(dialogs.vedra_calls[0].formulas.empty());
  EXPECT_EQ(dialogs.vedra_calls[0].ident, 5u);
  EXPECT_EQ(dialogs.vedra_calls[0].peaks, 2);

  d.viewBox()->setChecked(true);
  RunToEnd(d);
  const std::vector<std::string> all = Column(d.results(), 1);
  ASSERT_GE(all.size(), 3u);
  // Goes through the button, so its connection to the command is tested too.
  d.vedraButton()->click();
  ASSERT_EQ(dialogs.vedra_calls.size(), 2u);
  EXPECT_EQ(dialogs.vedra_calls[1].formulas, all);

  // Sorted by formula, then rows 2 and 0 of the list chosen: they go in rating order.
  d.results()->sortByColumn(1, Qt::DescendingOrder);
  // After sorting, a row's position no longer tells its rank, but column 0 still does.
  d.results()->topLevelItem(2)->setSelected(true);
  d.results()->topLevelItem(0)->setSelected(true);
  std::vector<std::size_t> ranks;
  for (int r : {0, 2}) ranks.push_back(d.results()->topLevelItem(r)->text(0).toULong());
  std::sort(ranks.begin(), ranks.end());
  d.Vedra();
  ASSERT_EQ(dialogs.vedra_calls.size(), 3u);
  // `all` was read before the sorting and is in rating order from index 0, while ranks start at 1.
  // Ranks 5 and 2, for example, would be sorted to 2 and 5 and pick all[1] and all[4].
  EXPECT_EQ(dialogs.vedra_calls[2].formulas, (std::vector<std::string>{all[ranks[0] - 1], all[ranks[1] - 1]}));

  const TranSpecWin empty = app_testing::Spectrum(6, {});
  SumoraDialog without(empty, {&messages, nullptr, &dialogs});
  // Without peaks Vedra is refused; both dialogs share one recorder, so its count must stay at 3.
  without.Vedra();
  EXPECT_EQ(LastMessage(), "Invalid spectrum !");
  EXPECT_EQ(dialogs.vedra_calls.size(), 3u);
}

TEST_F(SumoraDialogTest, TheContextMenuRunsTheCommandsOfTheResultList) {
  Limits({{"C", 0, 6}, {"H", 0, 14}, {"N", 0, 2}, {"O", 0, 3}});
  const TranSpecWin t = app_testing::Spectrum(7, {{44, 100.0f}});
  RecordingFilePicker picker;
  std::filesystem::create_directories(root() + "tmp");
  // The answer has to be waiting before Save asks the picker for a path.
  picker.answers.push_back(root() + "tmp/sumora-menu.txt");
  SumoraDialog d(t, {&messages, &picker, &dialogs});
  EXPECT_EQ(d.ContextMenu(), nullptr);  // no results
  d.viewBox()->setChecked(true);
  RunToEnd(d);
  const std::vector<std::string> all = Column(d.results(), 1);
  ASSERT_FALSE(all.empty());
  std::unique_ptr<QMenu> menu = d.ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Texts(menu.get()), (std::vector<std::string>{"Save", "Vedra", "KARVEN"}));
  ShotWithMenu(d, *menu, *d.results(), "sumora_menu.png");

  Trigger(menu.get(), "Vedra");
  ASSERT_EQ(dialogs.vedra_calls.size(), 1u);
  EXPECT_EQ(dialogs.vedra_calls[0].formulas, all);
  // The helper expects exactly one generator call and one picker request, so neither command may
  // be used earlier in this test.
  ExpectKarvenAndSave(menu.get(), dialogs, picker, root() + "tmp/sumora-menu.txt", all);
}

// The derivatisation TBS with the loss of butyl: Undo turns the [M - C4H9]+ ions at 103 into the
// formulas less C2H6Si (mass 45), Redo gives the rows back.
TEST_F(SumoraDialogTest, TheContextMenuTurnsTheDerivatisationBackAndForth) {
  // Silicon 1..1 forces exactly one silicon atom into every formula, as the derivative group needs
  // it.
  Limits({{"C", 2, 8}, {"H", 6, 30}, {"N", 0, 1}, {"O", 0, 2}, {"Si", 1, 1}});
  program_atoms.derivIndex = 2;
  program_atoms.derivCount = 1;
  program_atoms.lossIndex = 2;
  const TranSpecWin t = app_testing::Spectrum(8, {{103, 100.0f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  d.show();
  d.viewBox()->setChecked(true);
  // The expected C4H11O1Si1 has 5 - 11/2 + 1 = 0.5 rings and double bonds, which makes it an
  // even-electron ion; the preset kind OEI would leave it out.
  d.kindGroup()->button(SumoraModel::kTotal)->setChecked(true);
  RunToEnd(d);
  const std::vector<std::string> derivative = Column(d.results(), 1);
  ASSERT_FALSE(derivative.empty());
  EXPECT_NE(std::find(derivative.begin(), derivative.end(), "C4H11O1Si1"), derivative.end());
  std::unique_ptr<QMenu> menu = d.ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Texts(menu.get()), (std::vector<std::string>{"Save", "Vedra", "KARVEN", "Undo Manipulation"}));
  ShotWithMenu(d, *menu, *d.results(), "sumora_menu_undo.png");
  Trigger(menu.get(), "Undo Manipulation");
  const std::vector<std::string> turned = Column(d.results(), 1);
  ASSERT_EQ(turned.size(), derivative.size());
  // C4H11O1Si1 has the mass 48 + 11 + 16 + 28 = 103. Taking off C2H6Si, 24 + 6 + 28 = 58, leaves
  // C2H5O1 with 45.
  EXPECT_NE(std::find(turned.begin(), turned.end(), "C2H5O1"), turned.end());
  for (const std::string& mass : Column(d.results(), 2)) EXPECT_EQ(mass, "45");

  // The menu is built anew after each change, because its last entry depends on whether the rows
  // are turned at that moment.
  menu = d.ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Texts(menu.get()), (std::vector<std::string>{"Save", "Vedra", "KARVEN", "Redo Manipulation"}));
  Trigger(menu.get(), "Vedra");  // Vedra gets the formulas as they are shown
  ASSERT_EQ(dialogs.vedra_calls.size(), 1u);
  EXPECT_EQ(dialogs.vedra_calls[0].formulas, turned);
  Trigger(menu.get(), "Redo Manipulation");
  // Redo must bring back the same formulas in the same order, not just the same set.
  EXPECT_EQ(Column(d.results(), 1), derivative);
  for (const std::string& mass : Column(d.results(), 2)) EXPECT_EQ(mass, "103");
  menu = d.ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Undo Manipulation"));
}

}  // namespace
