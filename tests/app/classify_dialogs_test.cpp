// The Sortavo and Vedra windows over their logic: what they show, their buttons, the picture popup, the
// settings kept when they close, and the workbench command that opens Sortavo on the current spectrum.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/karven_dialog.h"
#include "app/main_window.h"
#include "workbench/menu_commands.h"
#include "app/sortavo_dialog.h"
#include "app/spectra_document.h"
#include "app/tessel_dialog.h"
#include "app/vedra_dialog.h"
#include "app/workbench_dialogs.h"
#include "classify_fixture.h"
#include "gui/file_picker.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "spectra/program_tables.h"
#include "support/gui_harness.h"
#include "support/temp_dir_test.h"

namespace app_testing {
namespace {

using testing_support::ModalAnswer;

// Runs the windows on real models and classifier data, while the dialogs they open, the messages
// they give and the files they ask for end in recorders that the tests read afterwards.
class ClassifyDialogsTest : public ClassifyTest {
 protected:
  // The pointers lead to members of the fixture, so a window built with them must not outlive the
  // test.
  ModuleServices Services() { return {&dialogs_, &messages_, &files_, nullptr}; }

  // Reads the top-level rows in the order shown, so the result also checks the sorting. Padding
  // blanks are kept.
  static std::vector<QString> Column(const QTreeWidget* list, int column) {
    std::vector<QString> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(list->topLevelItem(i)->text(column));
    return out;
  }

  // A Vedra window shown with every answer of the fixture classifiers on the ketone spectrum.
  std::unique_ptr<VedraDialog> ShownVedra() {
    // Vedra gets its answers from a Sortavo model that has classified the spectrum. They are set
    // before Open, so that the window opens with them in place.
    SortavoModel sortavo(KetoneSpectrum(), ms_paths);
    sortavo.Open();
    auto d = std::make_unique<VedraDialog>(Services(), ms_paths, nullptr);
    d->model().SetClassResults(sortavo.results());
    d->Open();
    d->show();
    return d;
  }

  // Searches all descendants for the exact text, dots included, as in "Save...". A missing button
  // is recorded as a failure and gives null.
  static QPushButton* Button(const QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }

  // Keeps trailing blanks, so expected class names have to be written with their padding.
  static std::vector<std::string> Items(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  }

  RecordingDialogFactory dialogs_;
  RecordingUserMessages messages_;
  RecordingFilePicker files_;
};

TEST_F(ClassifyDialogsTest, SortavoListsWhatItsModelAnswers) {
  SortavoDialog d(KetoneSpectrum(), Services(), ms_paths, nullptr);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Sortavo");
  EXPECT_EQ(d.precision()->value(), 95);
  // Six answers in all, two of them listed at precision 95: one yes at 99 and one no at 96.
  EXPECT_EQ(d.Fields(), (QStringList{"sortavo.mcl", "6", "2", "1", "1"}));
  EXPECT_EQ(Column(d.list(), 0), (std::vector<QString>{"CH3-CO    ", "ph        "}));
  EXPECT_EQ(Column(d.list(), 1), (std::vector<QString>{"Y", "   N"}));
  EXPECT_EQ(Column(d.list(), 2), (std::vector<QString>{"99", "96"}));
  EXPECT_EQ(Column(d.list(), 5), (std::vector<QString>{"LDA", "LDA"}));
  EXPECT_TRUE(d.list()->isColumnHidden(3));
  // The hidden value column takes no room: the description follows the precision.
  const QHeaderView* header = d.list()->header();
  EXPECT_EQ(header->sectionPosition(4), header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2));
  EXPECT_LE(header->length(), d.list()->viewport()->width());

  // Precision 50 and Enter: five rows in result order (yes by description, then no).
  d.precision()->setValue(50);
  QTest::mouseClick(Button(&d, "Enter"), Qt::LeftButton);
  // At 50 the answers at 92, 75 and 65 join those at 99 and 96, which makes five rows, three yes
  // and two no. The six answers in all stay the same.
  EXPECT_EQ(d.Fields(), (QStringList{"sortavo.mcl", "6", "5", "3", "2"}));
  EXPECT_EQ(Column(d.list(), 0),
            (std::vector<QString>{"C5 H11", "C4 H9     ", "CH3-CO    ", "Cl        ", "ph        "}));
  // A click on the precision header puts the most precise first.
  d.SortBy(SortavoModel::kPrecision);
  EXPECT_EQ(Column(d.list(), 2), (std::vector<QString>{"99", "96", "92", "75", "65"}));

  // Save: the dialog starts in the temporary folder; a name without extension gets ".txt".
  files_.answers.push_back((dir() / "answers").string());
  QTest::mouseClick(Button(&d, "Save..."), Qt::LeftButton);
  ASSERT_EQ(files_.requests.size(), 1u);
  // The folder and the name are joined without a separator, so tmp_dir has to end with one.
  EXPECT_EQ(files_.requests[0].start, ms_paths.tmp_dir + "Sortavo.txt");
  EXPECT_EQ(testing_support::ReadFileBytes(dir() / "answers.txt"), d.model().SaveText());
  EXPECT_TRUE(messages_.entries.empty());
  // A file that cannot be written is reported.
  files_.answers.push_back((dir() / "no-such-folder" / "x.txt").string());
  QTest::mouseClick(Button(&d, "Save..."), Qt::LeftButton);
  ASSERT_EQ(messages_.entries.size(), 1u);
  // rfind with start 0 tests for a prefix only, which leaves the rest of the message open.
  EXPECT_EQ(messages_.entries[0].text.rfind("Cannot write " + (dir() / "no-such-folder" / "x.txt").string(), 0), 0u);
}

TEST_F(ClassifyDialogsTest, ARightClickShowsThePictureAndFocusClosesIt) {
  SortavoDialog d(KetoneSpectrum(), Services(), ms_paths, nullptr);
  d.show();
  const QPoint at(300, 200);
  d.ShowPicture(1, at);  // ph
  ASSERT_NE(d.popup(), nullptr);
  EXPECT_EQ(d.popup()->name(), "ph        ");
  EXPECT_EQ(d.popup()->pos(), at);
  EXPECT_TRUE(d.popup()->isVisible());
  d.ShowPicture(0, at);  // a second one replaces the first
  ASSERT_NE(d.popup(), nullptr);
  EXPECT_EQ(d.popup()->name(), "CH3-CO    ");
  // The focus event is made by hand and sent straight to the list, so the test does not depend on
  // a window system granting the focus.
  QFocusEvent focus(QEvent::FocusIn);
  QApplication::sendEvent(d.list(), &focus);
  QApplication::processEvents();
  EXPECT_EQ(d.popup(), nullptr);
  // A right click on a row (the list's context menu request) shows that row's picture there.
  const QRect row = d.list()->visualItemRect(d.list()->topLevelItem(1));
  // An item view takes this event on its viewport. The position is therefore given in viewport
  // coordinates, and once more in screen coordinates, which is where the popup is expected.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, row.center(), d.list()->viewport()->mapToGlobal(row.center()));
  QApplication::sendEvent(d.list()->viewport(), &menu);
  ASSERT_NE(d.popup(), nullptr);
  EXPECT_EQ(d.popup()->name(), "ph        ");
  EXPECT_EQ(d.popup()->pos(), d.list()->viewport()->mapToGlobal(row.center()));
  // A click into the popup closes it.
  d.ShowPicture(0, at);
  ASSERT_NE(d.popup(), nullptr);
  QTest::mouseClick(d.popup(), Qt::LeftButton);
  // An object given to deleteLater lives until its deferred delete is delivered. No event loop
  // runs between the steps of a test, so these events are flushed before popup() is read.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(d.popup(), nullptr);
}

TEST_F(ClassifyDialogsTest, EscapeClosesThePictureAndNotItsWindow) {
  SortavoDialog d(KetoneSpectrum(), Services(), ms_paths, nullptr);
  d.show();
  // Both key presses go to the same list, so only the presence of the picture decides what Escape
  // closes.
  d.list()->setFocus();
  d.ShowPicture(1, QPoint(300, 200));
  ASSERT_NE(d.popup(), nullptr);
  QTest::keyClick(d.list(), Qt::Key_Escape);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(d.popup(), nullptr);
  EXPECT_TRUE(d.isVisible());
  // Without a picture, Escape closes the window as before.
  QTest::keyClick(d.list(), Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

// Sumora and AES/MS open Vedra through the workbench with their formulas: the formula box offers them in
// the order handed over, and the classifiers have answered on the spectrum.
TEST_F(ClassifyDialogsTest, TheFormulaToolsHandTheirFormulasToVedra) {
  WorkbenchDialogs workbench(&messages_, ms_paths);
  std::vector<std::string> box;
  std::size_t answers = 0;
  bool seen = false;
  // Set up before the window is opened, because RunVedra returns only when the dialog has ended;
  // the callback reads the window and ends it from inside.
  ModalAnswer vedra([&](QDialog* dialog) {
    auto* d = dynamic_cast<VedraDialog*>(dialog);
    ASSERT_NE(d, nullptr);
    seen = true;
    for (int i = 0; i < d->formula()->count(); ++i) box.push_back(d->formula()->itemText(i).toStdString());
    answers = d->model().results().size();
    d->accept();
  });
  workbench.RunVedra({EmpForm(program_atoms, "C7H12O2"), EmpForm(program_atoms, "C8H16O1")}, KetoneSpectrum());
  // An assertion in the callback leaves only the callback, and a dialog that never opened would
  // run none of them. The flag makes the test fail in that case.
  ASSERT_TRUE(seen);
  EXPECT_EQ(box, (std::vector<std::string>{"C7H12O2", "C8H16O1"}));
  EXPECT_EQ(answers, 6u);
}

TEST_F(ClassifyDialogsTest, VedraFromSortavoWaitsForAFormulaEnteredWithReturn) {
  SortavoDialog sortavo(KetoneSpectrum(), Services(), ms_paths, nullptr);
  sortavo.show();
  bool seen = false;
  // Acts inside Vedra's modal loop, which the click on "Vedra..." further down starts; that click
  // returns only after the reject() here.
  ModalAnswer inspect([&](QDialog* dialog) {
    auto* d = dynamic_cast<VedraDialog*>(dialog);
    ASSERT_NE(d, nullptr);
    seen = true;
    EXPECT_EQ(d->windowTitle(), "Vedra");
    EXPECT_EQ(d->formula()->currentText(), "");
    EXPECT_FALSE(d->generator_button()->isEnabled());
    // Vedra starts from the answers Sortavo already has: the yes for CH3-CO makes it prescribed,
    // and three classes stay undecided.
    EXPECT_EQ(Items(d->list(VedraModel::kPrescribed)), std::vector<std::string>{"CH3-CO    "});
    EXPECT_EQ(d->counter(VedraModel::kNotSelected)->text(), "3");
    // The box is open for typing only with consistency checking on.
    EXPECT_FALSE(d->formula()->isEnabled());
    d->check_consistency()->setChecked(true);
    EXPECT_TRUE(d->formula()->isEnabled());
    d->formula()->lineEdit()->setFocus();
    // C2H5 can be read but is a radical and no molecule, so Return gives the one message expected
    // below and the generator stays disabled.
    QTest::keyClicks(d->formula()->lineEdit(), "C2H5");
    QTest::keyClick(d->formula()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(d->generator_button()->isEnabled());
    // Typed keys are inserted into the text already there, so the refused formula is removed
    // first.
    d->formula()->lineEdit()->clear();
    QTest::keyClicks(d->formula()->lineEdit(), "C7H12O2");
    QTest::keyClick(d->formula()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(d->generator_button()->isEnabled());
    QTest::mouseClick(d->generator_button(), Qt::LeftButton);
    d->reject();
  });
  QTest::mouseClick(Button(&sortavo, "Vedra..."), Qt::LeftButton);
  EXPECT_TRUE(seen);
  // Comparing the whole list shows that C2H5 was refused once and that C7H12O2 passed without a
  // word.
  std::vector<std::string> said;
  for (const auto& e : messages_.entries) said.push_back(e.text);
  EXPECT_EQ(said, std::vector<std::string>{"No valid molecular formula!"});
  ASSERT_EQ(dialogs_.generator_calls.size(), 1u);
  EXPECT_EQ(dialogs_.generator_calls[0].formulas, std::vector<std::string>{"C7H12O2"});
}

TEST_F(ClassifyDialogsTest, ADoubleClickInAVedraListShowsThePicture) {
  const std::unique_ptr<VedraDialog> vedra = ShownVedra();
  VedraDialog& d = *vedra;
  QListWidget* forbidden = d.list(VedraModel::kForbidden);
  const QRect item = forbidden->visualItemRect(forbidden->item(0));
  // The view takes a double click on the item it saw pressed.
  QTest::mousePress(forbidden->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  QTest::mouseDClick(forbidden->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  ASSERT_NE(d.popup(), nullptr);
  EXPECT_EQ(d.popup()->name(), "ph        ");
  EXPECT_FALSE(d.popup()->from_file());  // the test installation has no pictures
  QFocusEvent focus(QEvent::FocusIn);
  // The focus goes to a different list from the one that opened the picture: any of these two
  // closes it, not just the owner.
  QApplication::sendEvent(d.list(VedraModel::kNotSelected), &focus);
  QApplication::processEvents();
  EXPECT_EQ(d.popup(), nullptr);
}

TEST_F(ClassifyDialogsTest, VedraSpinsLockAndTheGoodlistSwitch) {
  {
    // The inner block ends the window's life before the settings are read; the checks after it see
    // what the closing window stored.
    const std::unique_ptr<VedraDialog> vedra = ShownVedra();
    VedraDialog& d = *vedra;
    // Moving by hand, then Enter, brings the selection back.
    d.list(VedraModel::kNotSelected)->item(0)->setSelected(true);
    // One class moves from the undecided to the prescribed: 1 becomes 2 and 3 becomes 2. Enter
    // then sorts the classes anew from the answers and drops the move.
    QTest::mouseClick(Button(&d, "Add -->"), Qt::LeftButton);
    EXPECT_EQ(d.counter(VedraModel::kPrescribed)->text(), "2");
    EXPECT_EQ(d.counter(VedraModel::kNotSelected)->text(), "2");
    QTest::mouseClick(d.enter_button(), Qt::LeftButton);
    EXPECT_EQ(d.counter(VedraModel::kNotSelected)->text(), "3");
    EXPECT_TRUE(d.lock()->isChecked());
    EXPECT_TRUE(d.disable()->isChecked());
    EXPECT_FALSE(d.entries()->isEnabled());
    EXPECT_FALSE(d.goodlist_precision()->isEnabled());
    // With the lock on, the no value moves along with yes, here to 99 and not to 100. Both values
    // are found again in the settings at the end.
    d.yes()->setValue(100);
    EXPECT_EQ(d.no()->value(), 99);
    // The switch reads the other way round: clearing "disable" opens the goodlist fields.
    d.disable()->setChecked(false);
    EXPECT_TRUE(d.entries()->isEnabled());
    d.entries()->setValue(3);
    // Yes at 100 lists no class by its answer; the goodlist of three fills in the best yes answers with
    // class information (CH3-CO at 99); no at 99 forbids nothing.
    QTest::mouseClick(d.enter_button(), Qt::LeftButton);
    EXPECT_EQ(Items(d.list(VedraModel::kPrescribed)), std::vector<std::string>{"CH3-CO    "});
    // The phenyl answer is a no at 96, below the 99 now required, so it leaves the forbidden list
    // and raises the undecided from 3 to 4. The three lists still hold five classes together.
    EXPECT_EQ(d.counter(VedraModel::kForbidden)->text(), "0");
    EXPECT_EQ(d.counter(VedraModel::kNotSelected)->text(), "4");
    // Brisko is handed the classes.
    QTest::mouseClick(d.brisko_button(), Qt::LeftButton);
    EXPECT_EQ(dialogs_.brisko_calls.size(), 1u);
  }
  EXPECT_EQ(ms_paths.vedra_prec_yes, 100.0f);
  EXPECT_EQ(ms_paths.vedra_prec_no, 99.0f);
  EXPECT_EQ(ms_paths.goodlist_entries, 3);
}

TEST_F(ClassifyDialogsTest, SortavoKeepsItsPrecisionForTheNextDialog) {
  {
    SortavoDialog d(KetoneSpectrum(), Services(), ms_paths, nullptr);
    // Neither Enter nor a closing button is used: destroying the window is enough to store the
    // value, and the next one starts at 72 instead of 95.
    d.precision()->setValue(72);
  }
  EXPECT_EQ(ms_paths.sortavo_prec, 72.0f);
  SortavoDialog again(KetoneSpectrum(), Services(), ms_paths, nullptr);
  EXPECT_EQ(again.precision()->value(), 72);
}

TEST_F(ClassifyDialogsTest, TheWorkbenchCommandOpensSortavoOnTheCurrentSpectrum) {
  // The settings file lies in the test's own folder, so the window neither reads nor changes the
  // user's settings.
  QSettings settings(QString::fromStdString((dir() / "settings.ini").string()), QSettings::IniFormat);
  RecordingUrlOpener urls;
  WorkbenchDialogs workbench(&messages_, ms_paths);
  WorkbenchServices services;
  services.messages = &messages_;
  services.files = &files_;
  services.urls = &urls;
  services.dialogs = &workbench;
  services.settings = &settings;
  services.root = root();
  SpectraDocument document(&messages_);
  MainWindow window(&document, services);
  // The two need each other: the window takes the dialogs through its services, so they are built
  // first and learn of the window afterwards.
  workbench.SetWindow(&window);
  workbench.SetFilePicker(&files_);
  {
    // The block closes the stream, so the file is completely written before the window opens it.
    std::ofstream out(dir() / "ketone.tra", std::ios::binary);
    TranSpecWin s = KetoneSpectrum();
    // The cast picks the output operator of the base class.
    out << static_cast<TranSpec&>(s);
  }
  ASSERT_TRUE(window.OpenFile((dir() / "ketone.tra").string()));
  bool seen = false;
  ModalAnswer inspect([&](QDialog* dialog) {
    auto* d = dynamic_cast<SortavoDialog*>(dialog);
    ASSERT_NE(d, nullptr);
    seen = true;
    EXPECT_EQ(d->model().spectrum().ident, 77u);
    EXPECT_EQ(d->list()->topLevelItemCount(), 2);
    EXPECT_EQ(d->parentWidget(), &window);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Ready");
    d->accept();
  });
  // Returns only after the callback above has accepted the dialog, so the flag can be checked at
  // once.
  window.Run(cmd::kSortavo);
  EXPECT_TRUE(seen);
  // Vedra from the view classifies the spectrum itself.
  seen = false;
  ModalAnswer vedra([&](QDialog* dialog) {
    auto* d = dynamic_cast<VedraDialog*>(dialog);
    ASSERT_NE(d, nullptr);
    seen = true;
    EXPECT_EQ(d->model().results().size(), 6u);
    EXPECT_EQ(d->model().spectrum().ident, 77u);
    EXPECT_EQ(Items(d->list(VedraModel::kPrescribed)), std::vector<std::string>{"CH3-CO    "});
    d->accept();
  });
  window.Run(cmd::kVedra);
  EXPECT_TRUE(seen);
  // Tessel opens over the window on the spectrum's formula (none here) and says nothing.
  seen = false;
  // The messages are counted from here, so that only what Tessel itself says can change the
  // result.
  const std::size_t said = messages_.entries.size();
  ModalAnswer tessel([&](QDialog* dialog) {
    auto* d = dynamic_cast<TesselDialog*>(dialog);
    ASSERT_NE(d, nullptr);
    seen = true;
    EXPECT_EQ(d->parentWidget(), &window);
    EXPECT_TRUE(d->pattern().text().empty());
    EXPECT_TRUE(d->pattern().items().empty());
    d->accept();
  });
  window.Run(cmd::kTessel);
  EXPECT_TRUE(seen);
  EXPECT_EQ(messages_.entries.size(), said);
}

TEST_F(ClassifyDialogsTest, VedrasKarvenOpensTheGeneratorWithTheRestrictions) {
  WorkbenchDialogs workbench(&messages_, ms_paths);
  workbench.SetFilePicker(&files_);
  std::vector<std::string> formulas, good, bad;
  bool generator_seen = false;
  // Declared outside the callback so that it outlives it. It is filled only when Vedra is already
  // open and about to open the generator, as the first dialog to appear must go to the answer for
  // Vedra.
  std::unique_ptr<ModalAnswer> generator;
  ModalAnswer vedra([&](QDialog* dialog) {
    auto* d = dynamic_cast<VedraDialog*>(dialog);
    ASSERT_NE(d, nullptr);
    d->check_consistency()->setChecked(true);
    d->formula()->setEditText("C7H12O2");
    // setEditText only changes the text; the click on Enter makes Vedra take the formula and
    // enable the generator.
    QTest::mouseClick(d->enter_button(), Qt::LeftButton);
    ASSERT_TRUE(d->generator_button()->isEnabled());
    generator = std::make_unique<ModalAnswer>([&](QDialog* opened) {
      auto* k = dynamic_cast<KarvenDialog*>(opened);
      ASSERT_NE(k, nullptr);
      generator_seen = true;
      // The texts are copied out while the generator window exists, since the checks run after
      // both dialogs have ended.
      formulas = Items(k->formulaList());
      good = Items(k->goodList());
      bad = Items(k->badList());
      k->reject();
    });
    QTest::mouseClick(d->generator_button(), Qt::LeftButton);
    // The generator has been rejected by now and its click has returned, so Vedra is the dialog
    // left to end.
    d->reject();
  });
  TranSpecWin spectrum = KetoneSpectrum();
  workbench.Run(ModuleDialog::kVedra, &spectrum);
  ASSERT_TRUE(generator_seen);
  ASSERT_EQ(formulas.size(), 1u);
  // Searches within the entry, so the formula may stand among other text in its row.
  EXPECT_NE(formulas[0].find("C7H12O2"), std::string::npos) << formulas[0];
  // The prescribed ketone is a goodlist group, the forbidden phenyl a badlist group.
  ASSERT_EQ(good.size(), 1u);
  EXPECT_NE(good[0].find("ketone"), std::string::npos) << good[0];
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_NE(bad[0].find("phenyl"), std::string::npos) << bad[0];
  EXPECT_TRUE(messages_.entries.empty());
}

}  // namespace
}  // namespace app_testing
