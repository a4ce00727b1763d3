// The Element Intervals, Element Properties and Files & Folders windows over the installation's element
// data. KARVEN_SHOT_DIR, when set, receives pictures of the three windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/element_intervals_dialog.h"
#include "app/element_properties_dialog.h"
#include "app/files_folders_dialog.h"
#include "app/workbench_dialogs.h"
#include "gui/file_picker.h"
#include "gui/screenshot.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "support/gui_harness.h"
#include "workbench/element_data_fixture.h"

namespace {

namespace fs = std::filesystem;
using element_testing::ElementDataTest;
using element_testing::ReadSet;
using element_testing::SameSets;
using element_testing::SameTables;
using testing_support::ModalAnswer;
using Mode = ElementPropertiesModel::Mode;

// Drives the windows without a user: the tests fill fields, call the edit handlers themselves,
// press buttons by label and then compare the program's global tables and paths with what they
// were. Message boxes and file pickers are replaced by recorders, so a test queues the picker's
// answers beforehand and reads the messages afterwards. The windows work on copies of their own,
// and much of the checking is about the moment when such a copy reaches program_elements,
// program_atoms or ms_paths. startAtoms is the table to compare against and must be built before a
// test changes those globals.
class ElementDialogsTest : public ElementDataTest {
 protected:
  void SetUp() override {
    ElementDataTest::SetUp();
    ASSERT_TRUE(startAtoms.atomsinit(program_elements, &program_restrictions));
  }
  static void Shot(QWidget* w, const std::string& name) {
    // Without the variable this does nothing. The result of Screenshot is dropped, so a picture
    // that fails does not fail the test.
    if (const char* dir = std::getenv("KARVEN_SHOT_DIR"))
      Screenshot(w, QString::fromStdString(std::string(dir) + "/" + name));
  }
  // The texts in the order they were given. Tests compare the whole vector, so a surplus message
  // fails them too; they clear messages.entries first where earlier steps may have spoken.
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.text);
    return out;
  }
  // The window keeps pointers to the fixture's recorders, so it must go before the fixture does; a
  // local of the test body does. The default empty editor suits tests that neither edit nor add an
  // element.
  std::unique_ptr<ElementIntervalsDialog> Intervals(ElementIntervalsDialog::ElementEditor editor = {}) {
    ElementIntervalsDialog::Services services{&messages, &files, {}, std::move(editor)};
    return std::make_unique<ElementIntervalsDialog>(program_elements, program_atoms, program_restrictions,
                                                    std::move(services), false, nullptr);
  }
  std::unique_ptr<FilesFoldersDialog> Folders() {
    return std::make_unique<FilesFoldersDialog>(ms_paths, program_elements, program_atoms, program_restrictions,
                                                &messages, &files, false, nullptr);
  }
  // Row of a symbol in column 0, or -1 when it is absent. Adding or deleting an element shifts the
  // rows, so ask again after a change instead of keeping the number.
  static int RowOf(QTreeWidget* list, const char* symbol) {
    for (int k = 0; k < list->topLevelItemCount(); ++k)
      if (list->topLevelItem(k)->text(0) == QLatin1String(symbol)) return k;
    return -1;
  }
  // Presses the first button whose label matches exactly. The click runs its handlers before
  // returning, so results can be checked on the next line without an event loop. A missing button
  // is a non-fatal failure and the test goes on.
  static void Click(QDialog& d, const char* text) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == QLatin1String(text)) return b->click();
    ADD_FAILURE() << "no button " << text;
  }

  atomtab startAtoms;
  RecordingUserMessages messages;
  // Each test pushes the path to be "picked" before the call that asks for it; requests then shows
  // the kind of picker, its start and its filter.
  RecordingFilePicker files;
};

// The installation's element file shows in Hill order; OK without a change leaves the table as start-up
// built it.
TEST_F(ElementDialogsTest, InstalledElementsOkWithoutChangeKeepTheTable) {
  auto d = Intervals();
  QTreeWidget* list = d->elementList();
  // Fatal on a mismatch, because the rows are indexed directly below.
  ASSERT_EQ(list->topLevelItemCount(), 11);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "C");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "H");
  EXPECT_EQ(list->topLevelItem(2)->text(0), "Br");
  EXPECT_EQ(list->topLevelItem(0)->text(1), "0");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "255");
  // Two rows are selected together. Hill order puts carbon at 0, hydrogen at 1 and the rest
  // alphabetically, which brings oxygen to row 7.
  list->topLevelItem(0)->setSelected(true);
  list->topLevelItem(7)->setSelected(true);
  EXPECT_EQ(d->selectionText()->text(), "C,O");
  Shot(d.get(), "element-intervals.png");
  Click(*d, "OK");
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_TRUE(SameTables(program_atoms, startAtoms));
  // Read afresh from disk, so the comparison does not depend on anything the window may have
  // changed in memory.
  ChElemSet installed = ReadSet(element_testing::InstalledElementFile());
  EXPECT_TRUE(SameSets(program_elements, installed));
}

// Three windows in turn on nitrogen: edits then Cancel, Apply followed by a further edit and
// Cancel, and a limit pair that is refused. The third relies on the interval the second has
// applied.
TEST_F(ElementDialogsTest, CancelKeepsTheTableAndApplyStays) {
  {
    auto d = Intervals();
    d->elementList()->topLevelItem(RowOf(d->elementList(), "N"))->setSelected(true);
    d->minEdit()->setValue(1);
    d->maxEdit()->setValue(4);
    // Stands for the user finishing the edit. Both fields are set first, so that the pair 1 and 4
    // is judged as a whole.
    d->LimitsEdited();
    EXPECT_EQ(d->elementList()->topLevelItem(RowOf(d->elementList(), "N"))->text(2), "4");
    Click(*d, "Cancel");
  }
  // The list already showed 4, yet the program's table is as at the start: the edit lived in the
  // window's copy alone.
  EXPECT_TRUE(SameTables(program_atoms, startAtoms));
  {
    auto d = Intervals();
    d->elementList()->topLevelItem(RowOf(d->elementList(), "N"))->setSelected(true);
    d->minEdit()->setValue(1);
    d->maxEdit()->setValue(4);
    d->LimitsEdited();
    Click(*d, "Apply");
    // Made after Apply, so Cancel drops it: the upper limit checked below is 4, not 9.
    d->maxEdit()->setValue(9);
    d->LimitsEdited();
    Click(*d, "Cancel");
  }
  // The lookup gives the index that lower and upper share.
  const unsigned n = program_atoms.get_nu_by_sym("N");
  EXPECT_EQ(program_atoms.lower[n], 1u);
  EXPECT_EQ(program_atoms.upper[n], 4u);
  // Max below min reverts the edits.
  auto d = Intervals();
  d->elementList()->topLevelItem(RowOf(d->elementList(), "N"))->setSelected(true);
  // The window opens with the applied 1 to 4, so a minimum of 7 exceeds the maximum, and both
  // fields return to 1 and 4.
  d->minEdit()->setValue(7);
  d->LimitsEdited();
  EXPECT_EQ(d->minEdit()->value(), 1);
  EXPECT_EQ(d->maxEdit()->value(), 4);
}

// A deletion shows in the list at once, but the atom table shrinks from 11 to 10 only with OK.
TEST_F(ElementDialogsTest, DeletedElementAndOkRebuildTheTableWithoutIt) {
  auto d = Intervals();
  const int br = RowOf(d->elementList(), "Br");
  d->Delete(br);
  EXPECT_EQ(d->elementList()->topLevelItemCount(), 10);
  EXPECT_EQ(RowOf(d->elementList(), "Br"), -1);
  EXPECT_EQ(program_atoms.count, 11u);  // not yet
  Click(*d, "OK");
  EXPECT_EQ(program_atoms.count, 10u);
  EXPECT_EQ(program_atoms.get_nu_by_sym("Br"), atomtab::kMiss);
  // Chlorine must still be found: the rebuild drops the deleted element and not its neighbour in
  // the list.
  EXPECT_NE(program_atoms.get_nu_by_sym("Cl"), atomtab::kMiss);
}

TEST_F(ElementDialogsTest, SaveAsWritesTheWorkingCopy) {
  auto d = Intervals();
  d->Delete(RowOf(d->elementList(), "I"));
  const std::string path = (dir() / "saved.cei").string();
  // Queued first, because SaveAs asks the picker during the call.
  files.answers.push_back(path);
  d->SaveAs();
  ASSERT_EQ(files.requests.size(), 1u);
  EXPECT_EQ(files.requests[0].kind, "save");
  EXPECT_EQ(files.requests[0].start, ms_paths.element_file);
  EXPECT_EQ(files.requests[0].filter, "Chemical element info file (*.cei)");
  ChElemSet back = ReadSet(path);
  ASSERT_TRUE(back.IsValid());
  // Compared with the window's copy and not with program_elements, since OK has not been pressed
  // and the deletion of iodine exists only in the copy.
  ChElemSet working = d->model().working();
  EXPECT_TRUE(SameSets(back, working));
  EXPECT_EQ(back.count(), 10u);
  atomtab table;
  // The saved file must also be good enough to build an atom table from, not merely readable.
  EXPECT_TRUE(table.atomsinit(back, &program_restrictions));
  EXPECT_TRUE(Said().empty());
}

// Edit and Add go through the Element Properties window; what it gives back takes its place.
TEST_F(ElementDialogsTest, EditedAndAddedElementsComeFromThePropertiesWindow) {
  std::vector<Mode> modes;
  std::vector<std::string> symbols;
  std::vector<uint32_t> counts;  // of the set handed over
  // Captured by reference, so the test changes the editor's reply between calls; an empty value
  // means the window was cancelled.
  std::optional<ChElemInfo> answer;
  auto d = Intervals([&](Mode mode, const ChElemInfo& e, const ChElemSet& set, QWidget*) {
    modes.push_back(mode);
    symbols.push_back(e.symbol.Text());
    counts.push_back(set.count());
    return answer;
  });
  // A copy, so that the edit cannot reach program_elements before OK.
  ChElemInfo sulfur = *program_elements.find("S");
  sulfur.blue = 7;
  answer = sulfur;
  d->Edit(RowOf(d->elementList(), "S"));
  EXPECT_EQ(d->model().Row(static_cast<std::size_t>(RowOf(d->elementList(), "S"))).blue, 7);
  // Nitrogen lends its remaining data, so that just the identity has to be filled in.
  ChElemInfo boron = *program_elements.find("N");
  boron.symbol = "B";
  boron.name = "Boron";
  boron.number = 5;
  answer = boron;
  d->Add();
  answer.reset();
  d->Add();  // cancelled
  EXPECT_EQ(modes, (std::vector<Mode>{Mode::kEdit, Mode::kNew, Mode::kNew}));
  EXPECT_EQ(symbols[0], "S");
  // The edit replaces sulfur and leaves 11 for the first Add; the second Add is handed 12 because
  // boron is in by then.
  EXPECT_EQ(counts, (std::vector<uint32_t>{11, 11, 12}));
  EXPECT_EQ(d->elementList()->topLevelItemCount(), 12);
  // After carbon and hydrogen, B sorts ahead of Br.
  EXPECT_EQ(RowOf(d->elementList(), "B"), 2);
  Click(*d, "OK");
  EXPECT_NE(program_atoms.get_nu_by_sym("B"), atomtab::kMiss);
  EXPECT_EQ(program_elements.find("S")->blue, 7);
}

// The real window: a new element through its three pages, a page that fails its check is not left, and
// the element applied is taken after Cancel.
TEST_F(ElementDialogsTest, PropertiesWindowBuildsANewElement) {
  std::vector<QColor> offered;
  ElementPropertiesDialog d(Mode::kNew, ChElemInfo(), program_elements, &messages,
                            [&](const QColor& start, QWidget*) -> std::optional<QColor> {
                              offered.push_back(start);
                              return QColor(255, 161, 0);
                            },
                            nullptr);
  EXPECT_FALSE(d.symbolEdit()->isReadOnly());
  d.symbolEdit()->setText("Cl");
  d.SymbolEdited();
  EXPECT_EQ(d.symbolEdit()->text(), "");  // taken: reverts
  d.symbolEdit()->setText("Se");
  d.SymbolEdited();
  d.nameEdit()->setText("Selenium");
  d.NameEdited();
  d.numberEdit()->setValue(34);
  d.groupEdit()->setValue(16);
  d.valencyEdit()->setValue(2);
  d.ChooseColour();
  EXPECT_EQ(d.colourEdit()->text(), "R:255 G:161 B:0");
  ASSERT_EQ(offered.size(), 1u);
  // The chooser starts from the element's present colour, black for a new one.
  EXPECT_EQ(offered[0], QColor(0, 0, 0));

  d.tabs()->setCurrentIndex(1);
  EXPECT_EQ(d.tabs()->currentIndex(), 1);
  d.weightEdit()->setValue(79.916522);
  d.abundanceEdit()->setValue(49.61);
  d.AddIsotope();
  d.weightEdit()->setValue(77.91731);
  d.abundanceEdit()->setValue(23.77);
  d.AddIsotope();
  ASSERT_EQ(d.isotopeList()->count(), 2);
  // The lighter isotope was added second but stands first: the list is ordered by mass, and the
  // current row follows the isotope just added.
  EXPECT_EQ(d.isotopeList()->item(0)->text(), " 77.917310: 23.770");
  EXPECT_EQ(d.isotopeList()->currentRow(), 0);
  // Scales the largest abundance to 100: 49.61 becomes 100 and 23.77 becomes about 47.914.
  d.Normalise(true);
  EXPECT_EQ(d.isotopeList()->item(1)->text(), " 79.916522:100.000");
  Shot(&d, "element-properties-isotopes.png");

  d.tabs()->setCurrentIndex(2);
  EXPECT_TRUE(Said().empty());
  d.tabs()->setCurrentIndex(0);  // no state yet: the page is not left
  EXPECT_EQ(d.tabs()->currentIndex(), 2);
  EXPECT_EQ(Said(), std::vector<std::string>{"Invalid States !"});
  d.stateValenceEdit()->setValue(4);
  d.AddState();
  // Drops the message of the refused page change, so that the next check sees Apply's alone.
  messages.entries.clear();
  Click(d, "Apply");
  // The one state so far has valence 4 while the element's valency is 2, so no state fits as the
  // standard one.
  EXPECT_EQ(Said(), std::vector<std::string>{"No standard state with V:2, R:0, C:0"});
  EXPECT_FALSE(d.model().element().IsValid());
  d.stateValenceEdit()->setValue(2);
  d.lonePairsEdit()->setValue(2);
  d.AddState();
  EXPECT_EQ(d.stateList()->count(), 2);
  // Added last but listed first, as valence 2 comes before 4.
  EXPECT_EQ(d.stateList()->item(0)->text(), "V:2 L:2 R:0 C:+0");
  Shot(&d, "element-properties-states.png");
  d.tabs()->setCurrentIndex(0);
  Shot(&d, "element-properties-common.png");
  Click(d, "Apply");
  Click(d, "Cancel");
  const ChElemInfo& se = d.model().element();
  ASSERT_TRUE(se.IsValid());
  EXPECT_EQ(std::string(se.symbol.Text()), "Se");
  EXPECT_EQ(se.number, 34u);
  EXPECT_EQ(se.isoAbund(KPOS, 2), 100.0);
  // Isotopes count from 1 in order of mass. The tolerance is half a unit of the third decimal,
  // which leaves room for abundances rounded as the list shows them.
  EXPECT_NEAR(se.isoAbund(KPOS, 1), 23.77 / 49.61 * 100.0, 5e-4);
}

TEST_F(ElementDialogsTest, PropertiesWindowApplyShowsTheFailingPage) {
  ElementPropertiesDialog d(Mode::kEdit, *program_elements.find("O"), program_elements, &messages, {}, nullptr);
  EXPECT_TRUE(d.symbolEdit()->isReadOnly());
  EXPECT_EQ(d.nameEdit()->text(), "Oxygen");
  EXPECT_EQ(d.valencyEdit()->value(), 2);
  d.tabs()->setCurrentIndex(1);
  while (d.isotopeList()->count() > 0) d.DeleteIsotope();
  d.tabs()->setCurrentIndex(2);
  EXPECT_EQ(d.tabs()->currentIndex(), 1);
  // A second try must be held back as well; the first refusal does not let the page go.
  d.tabs()->setCurrentIndex(2);
  EXPECT_EQ(d.tabs()->currentIndex(), 1);
  d.Reset();
  EXPECT_EQ(d.isotopeList()->count(), 3);
  d.valencyEdit()->setValue(5);  // no state of oxygen has valence 5
  // Leaves the states page before OK, so that ending on page 2 proves OK went there itself.
  d.tabs()->setCurrentIndex(0);
  messages.entries.clear();
  Click(d, "OK");
  EXPECT_EQ(d.tabs()->currentIndex(), 2);
  EXPECT_EQ(Said(), std::vector<std::string>{"No standard state with V:5, R:0, C:0"});
  EXPECT_NE(d.result(), QDialog::Accepted);
}

// Picked paths are shown in the fields at once, but ms_paths and the element tables change only
// when the window applies them.
TEST_F(ElementDialogsTest, FilesAndFoldersApplyLoadsTheElementFile) {
  auto d = Folders();
  EXPECT_EQ(d->pathEdit(FilesFoldersModel::kElementFile)->text().toStdString(), ms_paths.element_file);
  EXPECT_FALSE(d->browseButton(FilesFoldersModel::kRootFolder)->isEnabled());
  EXPECT_TRUE(d->browseButton(FilesFoldersModel::kClassifierFile)->isEnabled());
  Shot(d.get(), "files-folders.png");
  // The classifier picker opens in the folder of the present file and takes no unreadable file.
  const std::string classifier = ms_paths.classifier_file;
  // This file does not exist, so the field keeps its former path.
  files.answers.push_back((dir() / "none.mcb").string());
  d->Browse(FilesFoldersModel::kClassifierFile);
  ASSERT_EQ(files.requests.size(), 1u);
  EXPECT_EQ(files.requests[0].kind, "open");
  EXPECT_EQ(files.requests[0].filter, "MS classifier files (*.mcl);;MS classifier binary files (*.mcb)");
  EXPECT_EQ(d->pathEdit(FilesFoldersModel::kClassifierFile)->text().toStdString(), classifier);
  files.answers.push_back("/data");
  d->Browse(FilesFoldersModel::kReactionFolder);
  EXPECT_EQ(files.requests.back().kind, "folder");
  // A folder gets its closing slash, since the program forms paths by plain appending, as in
  // root_dir + "rxn/".
  EXPECT_EQ(d->pathEdit(FilesFoldersModel::kReactionFolder)->text(), "/data/");
  // Two elements: a table of exactly two.
  std::ifstream in(element_testing::InstalledElementFile());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The inner search finds the first end mark; starting one character further finds the second.
  // The text is then cut after that line.
  const std::size_t second = text.find("/E_END", text.find("/E_END") + 1);
  const std::string two = (dir() / "two.cei").string();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // window reads it.
  std::ofstream(two) << text.substr(0, text.find('\n', second) + 1);
  files.answers.push_back(two);
  d->Browse(FilesFoldersModel::kElementFile);
  EXPECT_EQ(files.requests.back().filter, "Chemical element info files (*.cei)");
  EXPECT_EQ(ms_paths.rxn_dir, ms_paths.root_dir + "rxn/");  // not before Apply
  Click(*d, "OK");
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_TRUE(Said().empty());
  EXPECT_EQ(ms_paths.rxn_dir, "/data/");
  EXPECT_EQ(ms_paths.element_file, two);
  EXPECT_EQ(program_atoms.count, 2u);
  EXPECT_EQ(program_elements.count(), 2u);
}

// A failed Apply must leave the tables and paths alone and put the old file back in its field;
// Reset and Cancel must each discard a picked folder.
TEST_F(ElementDialogsTest, FilesAndFoldersInvalidElementFileAndCancel) {
  const MS_PATHS before = ms_paths;
  const std::string bad = (dir() / "bad.cei").string();
  std::ofstream(bad) << "no elements here\n";
  {
    auto d = Folders();
    files.answers.push_back(bad);
    d->Browse(FilesFoldersModel::kElementFile);
    // Browse takes the file because it can be read; its content is not judged until Apply.
    EXPECT_EQ(d->pathEdit(FilesFoldersModel::kElementFile)->text().toStdString(), bad);
    Click(*d, "Apply");
    EXPECT_EQ(Said(), std::vector<std::string>{FilesFoldersModel::InvalidElementFileMessage(bad)});
    EXPECT_EQ(d->pathEdit(FilesFoldersModel::kElementFile)->text().toStdString(), before.element_file);
    EXPECT_TRUE(SameTables(program_atoms, startAtoms));
    EXPECT_EQ(program_elements.count(), 11u);
    files.answers.push_back("/elsewhere");
    d->Browse(FilesFoldersModel::kVedraFolder);
    Click(*d, "Reset");
    EXPECT_EQ(d->pathEdit(FilesFoldersModel::kVedraFolder)->text().toStdString(), before.vedra_sub_dir);
    files.answers.push_back("/elsewhere");
    d->Browse(FilesFoldersModel::kVedraFolder);
    Click(*d, "Cancel");
  }
  // Goes through the window's own rows by member pointer, so a path added there later is compared
  // too.
  for (const FilesFoldersModel::Row& row : FilesFoldersModel::Rows()) EXPECT_EQ(ms_paths.*row.path, before.*row.path);
}

// The Options menu's two commands open the windows.
TEST_F(ElementDialogsTest, TheWorkbenchOpensBothWindows) {
  WorkbenchDialogs workbench(&messages, ms_paths);
  workbench.SetFilePicker(&files);
  // Set inside the callbacks. Without them the test would pass even if no window had opened.
  bool intervals = false, folders = false;
  {
    // Must exist before Run, which does not return until the modal window is closed; the reject in
    // the callback closes it. The block ends this answer before the next window gets its own.
    ModalAnswer answer([&](QDialog* dialog) {
      auto* d = dynamic_cast<ElementIntervalsDialog*>(dialog);
      ASSERT_NE(d, nullptr);
      intervals = true;
      EXPECT_EQ(d->elementList()->topLevelItemCount(), 11);
      d->reject();
    });
    workbench.Run(ModuleDialog::kElementIntervals, nullptr);
  }
  {
    ModalAnswer answer([&](QDialog* dialog) {
      auto* d = dynamic_cast<FilesFoldersDialog*>(dialog);
      ASSERT_NE(d, nullptr);
      folders = true;
      d->reject();
    });
    workbench.Run(ModuleDialog::kFilesFolders, nullptr);
  }
  EXPECT_TRUE(intervals);
  EXPECT_TRUE(folders);
  EXPECT_TRUE(Said().empty());
}

}  // namespace
