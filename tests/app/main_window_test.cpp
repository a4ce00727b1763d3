/*
 * Runs menu commands, file opens and dropped files through a real MainWindow and compares what
 * comes out: the document, the status panes, the actions' check marks and the calls noted by
 * recording services. The fixture writes small spectra files into the test's folder, and the
 * window reads them back through its normal open path. Messages, file questions, addresses and
 * dialogs end in recorders, so a test queues its answers before a command and reads the records
 * after it. Display switches and path options are process-wide, so tests that toggle them also
 * check that they come back.
 */
#include "app/main_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_factory.h"
#include "workbench/menu_commands.h"
#include "app/spectra_document.h"
#include "app/spectra_view.h"
#include "app_fixture.h"
#include "gui/file_picker.h"
#include "gui/launcher.h"
#include "gui/screenshot.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"

namespace {

using app_testing::AppTest;
using app_testing::Spectrum;

// Builds a new window, document, settings file and set of recorders for each test. The window
// works on raw pointers to the other members, so the order in which they are built and released
// matters.
class MainWindowTest : public AppTest {
 protected:
  void SetUp() override {
    // The base goes first because the lines below already use its dir() and root().
    AppTest::SetUp();
    settings_ = std::make_unique<QSettings>(QString::fromStdString(Path("settings.ini")), QSettings::IniFormat);
    // These are addresses of fixture members: what the window says or asks for lands in objects
    // the tests can read. They have to be filled in before the window is built from services_.
    services_.messages = &messages_;
    services_.files = &files_;
    services_.urls = &urls_;
    services_.dialogs = &dialogs_;
    services_.settings = settings_.get();
    services_.root = root();
    // The document reports to the same recorder as the window, so a test that expects no messages
    // covers both.
    document_ = std::make_unique<SpectraDocument>(&messages_);
    window_ = std::make_unique<MainWindow>(document_.get(), services_);
    // The option commands flip these globals, which outlive the test. Their values are kept here
    // and put back in TearDown, even when a test stops halfway through a toggle.
    flags_ = {ms_paths.write_input_fl, ms_paths.orderly_fl, ms_paths.no_store_fl};
  }
  void TearDown() override {
    // The window goes before the document it points to; releasing them the other way round would
    // leave it with a dangling pointer while it is being destroyed.
    window_.reset();
    document_.reset();
    // The settings write themselves back when they go: before the folder does, not into a new one after it.
    settings_.reset();
    // The indexes follow the order of the list in SetUp: input file, orderly generation, no
    // storing. A flag added there needs its line here as well.
    ms_paths.write_input_fl = flags_[0];
    ms_paths.orderly_fl = flags_[1];
    ms_paths.no_store_fl = flags_[2];
    AppTest::TearDown();
  }

  std::string Path(const std::string& name) const { return (dir() / name).string(); }

  // Writes the records one after another into one file. They are taken by value because the cast
  // needs a modifiable object; it selects the TranSpec part, so nothing that TranSpecWin adds for
  // display goes through this operator. The stream closes on return, and the file is complete when
  // the caller opens it.
  void WriteTranspec(const std::string& name, std::vector<TranSpecWin> records) const {
    std::ofstream out(Path(name), std::ios::binary);
    for (TranSpecWin& r : records) out << static_cast<TranSpec&>(r);
  }

  // Opens three spectra: idents 30, 10 and 20 in that order in the file.
  void OpenThree() {
    // The document orders them by ident, so afterwards position 1 is ident 10, position 2 is 20
    // and position 3 is 30, with position 1 current. Each has two peaks.
    WriteTranspec("three.tra", {Spectrum(30, {{30, 100}, {31, 5}}), Spectrum(10, {{10, 100}, {11, 3}}),
                                Spectrum(20, {{20, 100}, {22, 7}})});
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails at its own checks.
    ASSERT_TRUE(window_->OpenFile(Path("three.tra")));
  }

  // Gives the texts in the order they came, without their kind, so that a test can compare the
  // whole list and notice an extra message too.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : messages_.entries) out.push_back(e.text);
    return out;
  }

  RecordingUserMessages messages_;
  RecordingFilePicker files_;
  RecordingUrlOpener urls_;
  RecordingDialogFactory dialogs_;
  std::unique_ptr<QSettings> settings_;
  WorkbenchServices services_;
  std::unique_ptr<SpectraDocument> document_;
  std::unique_ptr<MainWindow> window_;
  // Holds the saved option flags, in the order SetUp lists them.
  std::vector<bool> flags_;
};

// One expected command. A null field means that the test does not compare it, while an empty
// prompt is compared and has to be empty.
struct Row {
  // Names the innermost menu, so a submenu entry carries the submenu's title. Null stands for a
  // command that has an action but sits in no menu.
  const char* menu;
  int id;
  // Includes the '&' of the access key and, after a tab, the shortcut as displayed.
  const char* text;
  // The part before the line break is expected as the status tip, the part after it as the tool
  // tip.
  const char* prompt;
};

// The main menu and the commands of the keys, row by row, with their texts and prompts.
const Row kRows[] = {
    {"File", 57600, "&New\tCtrl+N", "Create a new document\nNew"},
    {"File", 57601, "&Open...\tCtrl+O", "Open mass spectrum\nOpen"},
    {"File", 32816, "&Import...\tCtrl+I", "Import mass spectrum\nImport"},
    {"File", 32802, "&Save\tCtrl+S", ""},
    {"File", 32807, "Save &As...", ""},
    {"File", 32806, "&Print...\tCtrl+P", ""},
    {"File", 32808, "Print Pre&view", ""},
    {"File", 32809, "P&rint Setup...", ""},
    {"File", 57616, "Recent File", "Open this document"},
    {"File", 57665, "E&xit", "Quit the application; prompts to save documents\nExit"},
    {"Edit", 57643, "&Undo\tCtrl+Z", "Undo the last action\nUndo"},
    {"Select highest", 32850, "5", "Select highest 5 Peaks"},
    {"Select highest", 32851, "10", "Select highest 10 Peaks"},
    {"Select highest", 32853, "20", "Select highest 20 Peaks"},
    {"Select highest", 32854, "k", ""},
    {"Delete under", 32855, "1%", "Delete Peaks under 1% of Basepeak"},
    {"Delete under", 32856, "0.1%", "Delete Peaks under 0.1% of Basepeak"},
    {"Delete under", 32857, "p%", ""},
    {"View", 59392, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar"},
    {"View", 59393, "&Status Bar", "Show or hide the status bar\nToggle StatusBar"},
    {"View", 32772, "Previous", "Previous Spectra\nPrevious"},
    {"View", 32771, "Next", "Next Spectra\nNext"},
    {"View", 32810, "Matchvalue",
     "View matchvalue of a molecular formula and how the optimized theoretical spectrum fits the experimental "
     "spectrum\nMatchvalue"},
    {"View", 32825, "Peak Masses", "Display masses of highest peaks\nPeak Masses"},
    {"View", 59396, "Solution", "Display solution\nSolution"},
    {"View", 59397, "AES Data", "Display AES Data"},
    {"View", 59398, "GC Data", "Display GC Data"},
    {"Tools", 32789, "Sumora", "Molecular Formulae Generator\nSumora"},
    {"Tools", 32790, "Tessel", "Isotope Pattern Calculation\nTessel"},
    {"Programs", 32778, "Sortavo", "Mass Spectra Classification\nSortavo"},
    {"Programs", 32792, "Vedra", "Karven input transformation\nVedra"},
    {"Programs", 32775, "Brisko", "Elemental Composition Computation\nBrisko"},
    {"Programs", 32793, "KARVEN", "Molecular Structure Generation\nKARVEN"},
    {"Programs", 32818, "Expert Mode", ""},
    {"Specials", 59402, "MS Belk", "Coupled GC/MS Interpretation\nMS Belk"},
    {"Specials", 59403, "AES/MS", "Determination of the Molecular Formula by Evaluation of AES and MS Data\nAES/MS"},
    {"Options", 32781, "Files && Folders...", "Change files and folders of KarvenMS input files"},
    {"Options", 32782, "Elements && Intervals...", "Change intervals for numbers of atoms of each element"},
    {"Options", 32813, "KARVEN Inputfile", "Write KARVEN inputfile, when KARVEN dialog is opened"},
    {"Options", 32814, "Orderly Generation",
     "Use Orderly Generation instead of Canonical Labeling for isomer construction"},
    {"Options", 32815, "Disable Storing", "Disable storing of the generated molecules"},
    {"Help", 57664, "&About KARVEN-MS", nullptr},
    {"Help", 32826, "Table of Contents", "Display KARVEN-MS table of contents"},
    {"Help", 32827, "KARVEN-MS Online", "Display KARVEN-MS homepage online"},
    {nullptr, 32801, nullptr, "Calculates the Matchvalue for"},
    {nullptr, 57603, nullptr, "Save the active document\nSave"},
    {nullptr, 57607, nullptr, "Print the active document\nPrint"},
};

// The menu (by its title without '&') that holds the action, searching submenus; "" when none does.
std::string MenuHolding(QMenuBar* bar, QAction* target) {
  // Menus still to be searched. The last one added is taken first; the order has no effect on the
  // result as long as an action sits in one menu only.
  std::vector<QMenu*> open;
  for (QAction* a : bar->actions())
    if (a->menu() != nullptr) open.push_back(a->menu());
  while (!open.empty()) {
    QMenu* m = open.back();
    open.pop_back();
    for (QAction* a : m->actions()) {
      // The title is that of the menu directly holding the action: for "5" it is "Select highest",
      // not "Edit". The '&' is removed from a returned copy, so the menu keeps its access key.
      if (a == target) return m->title().remove('&').toStdString();
      if (a->menu() != nullptr) open.push_back(a->menu());
    }
  }
  return "";
}

// Compares three things for each row: the command table, the window's action and the action's
// place in the menus. The rows have distinct ids, which the count at the end relies on.
TEST_F(MainWindowTest, EveryCommandWithItsMenuTextAndPrompt) {
  std::size_t table_rows = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.id);
    const MenuCommand* c = FindCommand(row.id);
    // A missing command ends the test here, since the pointer is used right below; the trace names
    // the id.
    ASSERT_NE(c, nullptr);
    if (row.prompt != nullptr) {
      EXPECT_EQ(c->prompt, row.prompt);
    }
    QAction* a = window_->action(row.id);
    ASSERT_NE(a, nullptr);
    if (row.menu == nullptr) {
      // An empty result proves that the command is not in the menu bar, not even in a submenu.
      EXPECT_EQ(MenuHolding(window_->menuBar(), a), "");
    } else {
      EXPECT_EQ(a->text().toStdString(), row.text);
      EXPECT_EQ(MenuHolding(window_->menuBar(), a), row.menu);
    }
    if (row.prompt != nullptr) {
      const std::string prompt = row.prompt;
      // Without a line break find gives npos, and substr then takes the whole prompt: "Open this
      // document" is its own status tip. "Create a new document\nNew" gives "Create a new
      // document".
      EXPECT_EQ(a->statusTip().toStdString(), prompt.substr(0, prompt.find('\n')));
      // Needed because npos + 1 wraps to 0, which would make the whole prompt the expected tool
      // tip. For prompts of one part the tool tip is left unchecked.
      if (prompt.find('\n') != std::string::npos) {
        EXPECT_EQ(a->toolTip().toStdString(), prompt.substr(prompt.find('\n') + 1));
      }
    }
    ++table_rows;
  }
  // Each row was found in the table and no id occurs twice, so equal sizes mean that the table
  // holds no command without a row.
  EXPECT_EQ(MenuCommands().size(), table_rows);
  // The menu bar in its order.
  std::vector<std::string> titles;
  for (QAction* a : window_->menuBar()->actions()) titles.push_back(a->text().remove('&').toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Tools", "Programs", "Specials", "Options",
                                               "Help"}));
  // The text after the tab is only display; this checks that the action really has the key.
  EXPECT_EQ(window_->action(cmd::kImport)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
  // In a window just built these two actions are greyed out.
  EXPECT_FALSE(window_->action(cmd::kUndo)->isEnabled());
  EXPECT_FALSE(window_->action(cmd::kHighestK)->isEnabled());
}

// A fatal stop on the GUI thread: the window tells the internal error and, with spectra in the document, offers
// them for saving, to their file or under a name asked for; an empty document is only told.
TEST_F(MainWindowTest, AFatalStopOnTheWindowsThreadOffersToSaveTheDocument) {
  // The states differ in whether there is anything to save and whether the document has a file of
  // its own. An imported list has none, so saving it has to ask for a name.
  enum class Doc { kEmpty, kOpened, kImported };
  struct Case {
    const char* name;
    Doc doc;
    bool answer;                          // to the offer
    std::optional<std::string> save_as;   // the file name Save As is given (imported document only)
    // The expected return value: true only when the spectra reached a file. Declining the offer
    // and giving no name both count as not saved.
    bool saved;
    const char* written;                  // the file that holds the spectra afterwards; "" for none
  };
  const Case cases[] = {
      {"empty document", Doc::kEmpty, true, std::nullopt, false, ""},
      {"declined", Doc::kOpened, false, std::nullopt, false, ""},
      {"saved to its file", Doc::kOpened, true, std::nullopt, true, "three.tra"},
      {"imported, saved as", Doc::kImported, true, std::string("rescued.tra"), true, "rescued.tra"},
      {"imported, no name given", Doc::kImported, true, std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One window serves all the cases, so each starts from an empty document instead of the
    // spectra of the case before.
    window_->Run(cmd::kNew);
    if (c.doc == Doc::kOpened) OpenThree();
    if (c.doc == Doc::kImported) {
      // Read as pairs of mass and intensity: 41 100, 43 50, then 41 80, 55 30, then 41 70, 57 20.
      // The mass falls back to 41 twice, which makes three spectra, the count expected at the end.
      // The unnamed stream closes at the end of the statement, before the file is opened.
      std::ofstream(Path("list.txt")) << "41 100 43 50 41 80 55 30 41 70 57 20";
      ASSERT_TRUE(window_->OpenFile(Path("list.txt")));
    }
    // What the offer writes is new: the opened file is gone from the disk, the document keeps its path.
    std::filesystem::remove(Path("three.tra"));
    // A file left by an earlier case would otherwise pass for one written by this one.
    std::filesystem::remove(Path("rescued.tra"));
    // Drops whatever was recorded while the document was set up, so that the count below covers
    // the offer alone.
    messages_.entries.clear();
    // Assigned rather than appended: the empty document asks nothing, and an answer it leaves over
    // must not reach the next case.
    messages_.answers = {c.answer};
    files_.answers.clear();
    if (c.doc == Doc::kImported)
      files_.answers = {c.save_as ? std::optional<std::string>(Path(*c.save_as)) : std::nullopt};

    EXPECT_EQ(window_->OfferSaveBeforeFatalEnd("broken invariant"), c.saved);
    // The error and the offer are one message, not two, and a missing file name adds no further
    // one.
    ASSERT_EQ(messages_.entries.size(), 1u);
    const bool offered = c.doc != Doc::kEmpty;
    // The query text is appended only when there are spectra to save; the kind checked next
    // changes with it from a plain message to a question.
    EXPECT_EQ(messages_.entries[0].text,
              std::string("Internal error: broken invariant") + (offered ? MainWindow::kFatalEndQuery : ""));
    EXPECT_EQ(messages_.entries[0].kind,
              offered ? RecordingUserMessages::Entry::kQuery : RecordingUserMessages::Entry::kMessage);
    // Both names are looked at in every case, so a save to the wrong file shows up. With "" as the
    // expected name neither file may exist.
    for (const char* file : {"three.tra", "rescued.tra"}) {
      SCOPED_TRACE(file);
      const bool expected = std::string(file) == c.written;
      ASSERT_EQ(std::filesystem::exists(Path(file)), expected);
      if (!expected) continue;
      // A separate document reads the file, so the count comes from the disk and not from what the
      // window still holds in memory.
      SpectraDocument reread;
      ASSERT_TRUE(reread.Open(Path(file)));
      EXPECT_EQ(reread.count(), 3u);
    }
  }
}

// The size is checked without showing the window, and with no spectra the position and the ident
// both read 0.
TEST_F(MainWindowTest, WindowSizeAndEmptyPanes) {
  EXPECT_EQ(window_->size(), QSize(561, 448));
  EXPECT_EQ(window_->PaneTexts(), (std::vector<std::string>{"Spectra:0", "Num:0", "Ident:0"}));
  EXPECT_EQ(window_->windowTitle().toStdString(), "Untitled - KARVEN-MS");
}

// The file has ident 30 first, yet 10 is shown first: Num is the position in the order of idents,
// counted from 1.
TEST_F(MainWindowTest, PanesAfterOpeningIdentsThirtyTenTwenty) {
  OpenThree();
  EXPECT_EQ(window_->PaneTexts(), (std::vector<std::string>{"Spectra:3", "Num:1", "Ident:10"}));
  window_->Run(cmd::kNext);
  EXPECT_EQ(window_->PaneTexts(), (std::vector<std::string>{"Spectra:3", "Num:2", "Ident:20"}));
  EXPECT_EQ(window_->windowTitle().toStdString(), "three.tra - KARVEN-MS");
  // The list keeps the full path, while the title above shows the file name alone.
  EXPECT_EQ(window_->RecentFiles(), std::vector<std::string>{Path("three.tra")});
}

TEST_F(MainWindowTest, TheStatusBarShowsTheDocumentsProgress) {
  std::vector<std::string> shown;
  // Connected before the file is opened, because the first text already comes during loading.
  QObject::connect(window_->statusBar(), &QStatusBar::messageChanged,
                   [&](const QString& m) { shown.push_back(m.toStdString()); });
  std::vector<std::string> counts;
  // The second slot reads the pane at the moment of each status text. Reading it after OpenThree
  // would not show whether the count was up to date when "Ready" appeared.
  QObject::connect(window_->statusBar(), &QStatusBar::messageChanged,
                   [&](const QString&) { counts.push_back(window_->PaneTexts()[0]); });
  OpenThree();
  EXPECT_EQ(shown, (std::vector<std::string>{"Loading", "Ready"}));
  // When "Ready" came, the pane already counted every spectrum read.
  EXPECT_EQ(counts.back(), "Spectra:3");
  EXPECT_EQ(window_->statusBar()->currentMessage().toStdString(), "Ready");
  // The connections stay in place, so the texts of the first file have to go before the second is
  // watched.
  shown.clear();
  // A text list of masses and intensities takes the import path, which announces itself with
  // another word than opening a .tra file does.
  std::ofstream(Path("peaks.txt"), std::ios::binary) << "10 100 11 5\n";
  ASSERT_TRUE(window_->OpenFile(Path("peaks.txt")));
  EXPECT_EQ(shown, (std::vector<std::string>{"Importing", "Ready"}));
}

// The argument is an ident, not a position: 30 is at position 3.
TEST_F(MainWindowTest, ShowIdentSelectsThatSpectrum) {
  OpenThree();
  EXPECT_TRUE(window_->ShowIdent(30));
  EXPECT_EQ(window_->PaneTexts(), (std::vector<std::string>{"Spectra:3", "Num:3", "Ident:30"}));
  // 25 lies between two existing idents, so a search that settled for the nearest one would move
  // the selection. A miss has to leave it where it was.
  EXPECT_FALSE(window_->ShowIdent(25));
  EXPECT_EQ(window_->PaneTexts(), (std::vector<std::string>{"Spectra:3", "Num:3", "Ident:30"}));
}

TEST_F(MainWindowTest, FourRecentFilesLatestFirst) {
  // Five files for a list of four: after the loop it holds f5, f4, f3, f2, and f1 has dropped out.
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "f" + std::to_string(i) + ".tra";
    // The ident equals the file's number, so the current ident later tells which file was opened.
    WriteTranspec(name, {Spectrum(static_cast<uint32_t>(i), {{20, 100}})});
    ASSERT_TRUE(window_->OpenFile(Path(name)));
  }
  // A file already listed moves to the front instead of appearing twice: f3, f5, f4, f2.
  ASSERT_TRUE(window_->OpenFile(Path("f3.tra")));
  EXPECT_EQ(window_->RecentFiles(),
            (std::vector<std::string>{Path("f3.tra"), Path("f5.tra"), Path("f4.tra"), Path("f2.tra")}));
  // The entries are kept in the settings and open their file.
  EXPECT_EQ(settings_->value("Recent File List/File4").toString().toStdString(), Path("f2.tra"));
  // Actions count from 0 and the settings keys from 1, so RecentAction(3) and File4 are the same
  // entry, f2. Triggering it opens the file and moves it to the front.
  window_->RecentAction(3)->trigger();
  EXPECT_EQ(document_->current().ident, 2u);
  EXPECT_EQ(window_->RecentFiles().front(), Path("f2.tra"));
}

TEST_F(MainWindowTest, DroppedFileIsOpened) {
  // Three spectra are open first, so that the count of 1 at the end shows that the drop replaces
  // the document rather than adding to it.
  OpenThree();
  WriteTranspec("dropped.tra", {Spectrum(77, {{77, 100}})});
  window_->show();
  // Both events keep a pointer to this object, so it has to live until the drop has been handled.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("dropped.tra")))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window_.get(), &enter);
  // Qt delivers a drop only to a widget that accepted the drag on entry. The drop below is sent
  // directly and would arrive regardless, hence the separate check.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window_.get(), &drop);
  EXPECT_EQ(document_->current().ident, 77u);
  EXPECT_EQ(window_->PaneTexts(), (std::vector<std::string>{"Spectra:1", "Num:1", "Ident:77"}));
}

TEST_F(MainWindowTest, NextAndPreviousStopAtTheEnds) {
  // Without spectra both do nothing.
  window_->Run(cmd::kNext);
  window_->Run(cmd::kPrevious);
  // Index 0 means that there is no current spectrum; the positions of spectra start at 1.
  EXPECT_EQ(document_->currentIndex(), 0u);
  OpenThree();
  // Already at the first spectrum: the position stays 1 and does not wrap round to the last.
  window_->Run(cmd::kPrevious);
  EXPECT_EQ(document_->currentIndex(), 1u);
  EXPECT_EQ(document_->current().ident, 10u);
  window_->Run(cmd::kNext);
  window_->Run(cmd::kNext);
  EXPECT_EQ(document_->current().ident, 30u);
  // The two steps before led from 1 to 3, the last position; this third one has to change nothing.
  window_->Run(cmd::kNext);
  EXPECT_EQ(document_->currentIndex(), 3u);
  EXPECT_EQ(document_->current().ident, 30u);
  // Reaching an end, or having no spectra at all, is no error and tells the user nothing.
  EXPECT_TRUE(messages_.entries.empty());
}

// The document is empty here, and each of these commands has to stop with the same single message
// before it reaches a dialog.
TEST_F(MainWindowTest, PeakCommandsNeedPeaks) {
  for (int id : {cmd::kHighest5, cmd::kHighest10, cmd::kHighest20, cmd::kUnder1, cmd::kUnder01, cmd::kMatchvalue,
                 cmd::kSortavo, cmd::kVedra, cmd::kBrisko, cmd::kExpertMode, cmd::kMsBelk, cmd::kAesMs}) {
    // Cleared for each command, so that every one has to produce the message itself.
    messages_.entries.clear();
    window_->Run(id);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid spectrum !"}) << id;
  }
  EXPECT_TRUE(dialogs_.calls.empty());
  EXPECT_EQ(dialogs_.matchvalue_opened, 0);
  // The action is checkable; a refused command must not leave it looking switched on.
  EXPECT_FALSE(window_->action(cmd::kMatchvalue)->isChecked());
}

TEST_F(MainWindowTest, DialogsThatOpenWithoutPeaks) {
  // Pairs each command with the dialog it has to ask the factory for. The document stays empty
  // throughout, and none of these commands may complain about that.
  const std::pair<int, ModuleDialog> opened[] = {
      {cmd::kSumora, ModuleDialog::kSumora},
      {cmd::kTessel, ModuleDialog::kTessel},
      {cmd::kKarven, ModuleDialog::kKarven},
      {cmd::kFilesFolders, ModuleDialog::kFilesFolders},
      {cmd::kElemIntervals, ModuleDialog::kElementIntervals},
      {cmd::kEditFormula, ModuleDialog::kEditFormula},
  };
  for (const auto& [id, dialog] : opened) {
    dialogs_.calls.clear();
    window_->Run(id);
    ASSERT_EQ(dialogs_.calls.size(), 1u) << id;
    EXPECT_EQ(dialogs_.calls[0].dialog, dialog);
    // Only the module dialogs get a spectrum.
    EXPECT_EQ(dialogs_.calls[0].with_spectrum, id == cmd::kSumora || id == cmd::kTessel || id == cmd::kKarven);
  }
  EXPECT_TRUE(messages_.entries.empty());
}

// Moves on to the second spectrum first, so a dialog that was handed the first one by mistake
// would show ident 10 instead of 20.
TEST_F(MainWindowTest, ModuleDialogsGetTheCurrentSpectrum) {
  OpenThree();
  window_->Run(cmd::kNext);
  for (int id : {cmd::kSortavo, cmd::kVedra, cmd::kBrisko, cmd::kExpertMode, cmd::kMsBelk}) window_->Run(id);
  ASSERT_EQ(dialogs_.calls.size(), 5u);
  for (const auto& call : dialogs_.calls) {
    EXPECT_EQ(call.ident, 20ul);
    EXPECT_EQ(call.peaks, 2);
  }
}

TEST_F(MainWindowTest, AesMsNeedsAesData) {
  OpenThree();
  window_->Run(cmd::kAesMs);
  EXPECT_EQ(Messages(), std::vector<std::string>{"No AES Data available !"});
  EXPECT_TRUE(dialogs_.calls.empty());

  TranSpecWin with_aes = Spectrum(40, {{40, 100}});
  // ReAlloc provides the room, and x1_used, set by hand, says how many entries count; indexes
  // start at 1. The three arrays run in parallel: entry 1 is C with average 50 and deviation 1.
  with_aes.aesSymbols.ReAlloc(KPOS, 1);
  with_aes.aesSymbols.x1_used = 1;
  with_aes.aesSymbols(KPOS, 1) = STRING_TG("C");
  with_aes.aesAverages.ReAlloc(KPOS, 1);
  with_aes.aesAverages.x1_used = 1;
  with_aes.aesAverages(KPOS, 1) = 50.0f;
  with_aes.aesDeviations.ReAlloc(KPOS, 1);
  with_aes.aesDeviations.x1_used = 1;
  with_aes.aesDeviations(KPOS, 1) = 1.0f;
  // The record goes through a file, so the AES entries have to survive writing and reading before
  // the command can see them.
  WriteTranspec("aes.tra", {with_aes});
  ASSERT_TRUE(window_->OpenFile(Path("aes.tra")));
  // Separates the two possible failures: if the data were lost in the file, the test stops here
  // and not at the dialog.
  ASSERT_GT(document_->current().aesSymbols.x1_used, 0);
  window_->Run(cmd::kAesMs);
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].dialog, ModuleDialog::kAesMs);
}

TEST_F(MainWindowTest, MatchvalueOpensClosesAndNextClosesIt) {
  OpenThree();
  QAction* toggle = window_->action(cmd::kMatchvalue);
  window_->Run(cmd::kMatchvalue);
  EXPECT_EQ(dialogs_.matchvalue, &document_->current());  // the document's own record, not a copy
  EXPECT_TRUE(toggle->isChecked());
  // The same command closes the window again when it is open.
  window_->Run(cmd::kMatchvalue);
  EXPECT_EQ(dialogs_.matchvalue, nullptr);
  EXPECT_EQ(dialogs_.matchvalue_closed, 1);
  EXPECT_FALSE(toggle->isChecked());

  window_->Run(cmd::kMatchvalue);
  window_->Run(cmd::kNext);
  // Changing the spectrum closes the window, which was opened on the record shown before. The
  // counts of 2 include the first round.
  EXPECT_EQ(dialogs_.matchvalue, nullptr);
  EXPECT_EQ(dialogs_.matchvalue_opened, 2);
  EXPECT_EQ(dialogs_.matchvalue_closed, 2);
  EXPECT_FALSE(toggle->isChecked());
  // The display switch is a static member shared by all spectra and has to go off along with the
  // window.
  EXPECT_EQ(TranSpecWin::showMatchvalue, 0);

  // New, Open and Import close it too.
  for (int id : {cmd::kNew, cmd::kOpen}) {
    window_->Run(cmd::kPrevious);
    // Gives each round spectra again, since New leaves the document empty and Matchvalue needs
    // peaks.
    OpenThree();
    window_->Run(cmd::kMatchvalue);
    ASSERT_NE(dialogs_.matchvalue, nullptr);
    // New asks for no file, so its answer stays queued. Both rounds queue the same path, and it
    // makes no difference which one Open takes.
    files_.answers.push_back(Path("three.tra"));
    window_->Run(id);
    EXPECT_EQ(dialogs_.matchvalue, nullptr) << id;
  }
}

TEST_F(MainWindowTest, OptionsToggleAndShowTheirChecks) {
  const std::pair<int, bool*> options[] = {{cmd::kWriteInput, &ms_paths.write_input_fl},
                                           {cmd::kOrderly, &ms_paths.orderly_fl},
                                           {cmd::kDisableStoring, &ms_paths.no_store_fl}};
  for (const auto& [id, flag] : options) {
    // The starting value is read, not assumed; two runs have to lead back to it, with the check
    // mark following the flag each time.
    const bool before = *flag;
    window_->Run(id);
    EXPECT_EQ(*flag, !before) << id;
    EXPECT_EQ(window_->action(id)->isChecked(), !before) << id;
    window_->Run(id);
    EXPECT_EQ(*flag, before) << id;
    EXPECT_EQ(window_->action(id)->isChecked(), before) << id;
  }
}

TEST_F(MainWindowTest, DisplayTogglesCheckAndResizeTheView) {
  OpenThree();
  // Each command is paired with the static setting it toggles. The first run expects 1, so each
  // has to be off at the start, and the second run switches it off again.
  const std::pair<int, int*> settings[] = {{cmd::kPeakMasses, &TranSpecWin::showPeakMasses},
                                           {cmd::kSolution, &TranSpecWin::showSolution},
                                           {cmd::kAesData, &TranSpecWin::showAesData},
                                           {cmd::kGcData, &TranSpecWin::showGcData}};
  for (const auto& [id, setting] : settings) {
    window_->Run(id);
    EXPECT_EQ(*setting, 1) << id;
    EXPECT_TRUE(window_->action(id)->isChecked()) << id;
    window_->Run(id);
    EXPECT_EQ(*setting, 0) << id;
    EXPECT_FALSE(window_->action(id)->isChecked()) << id;
  }
  // The scrollable picture takes the extent of the last drawing.
  window_->Run(cmd::kSolution);
  // drawWidth and drawHeight are what the last drawing left behind. With the solution switched on
  // the drawing has been renewed, and the picture has to have followed.
  EXPECT_EQ(window_->view()->picture()->size(), QSize(TranSpecWin::drawWidth, TranSpecWin::drawHeight));
  EXPECT_EQ(window_->view()->picture()->width(), document_->current().GetWidth());
}

TEST_F(MainWindowTest, SelectHighestKeepsTheMostIntenseAndNextPreviousRestores) {
  // Twelve peaks: intensities 10, 20, ..., 120 at masses 41..52, with one tie of the fifth highest.
  TranSpecWin twelve = Spectrum(5, {{41, 10}, {42, 20}, {43, 30}, {44, 40}, {45, 50}, {46, 60}, {47, 70}, {48, 80},
                                    {49, 90}, {50, 100}, {51, 80}, {52, 120}});
  // The second spectrum only gives Next somewhere to go, so that the first can be left and shown
  // again.
  WriteTranspec("twelve.tra", {twelve, Spectrum(6, {{6, 100}})});
  ASSERT_TRUE(window_->OpenFile(Path("twelve.tra")));
  // Asking for more peaks than there are keeps all twelve.
  window_->Run(cmd::kHighest20);
  EXPECT_EQ(document_->current().PeakCount(), 12);
  window_->Run(cmd::kHighest5);
  // The peaks are collected in stored order, which stays ascending by mass; they are not sorted by
  // intensity.
  std::vector<int> kept;
  for (int i = 1; i <= document_->current().PeakCount(); ++i) kept.push_back(document_->current().masses(KPOS, i));
  // 120, 100, 90, 80, 80 (masses 52, 50, 49, 48, 51): the fifth is tied.
  EXPECT_EQ(kept, (std::vector<int>{48, 49, 50, 51, 52}));
  // Leaving the spectrum and coming back brings all twelve peaks back: the selection changed the
  // record shown, not the one the document keeps.
  window_->Run(cmd::kNext);
  window_->Run(cmd::kPrevious);
  EXPECT_EQ(document_->current().PeakCount(), 12);
  // 1% of the base peak 120 is 1.2: nothing goes; the document's spectrum stays whole as well.
  window_->Run(cmd::kUnder1);
  EXPECT_EQ(document_->current().PeakCount(), 12);
}

// On 2,5-heptanedione of the installation's spectra, with the masses of the peak groups shown: Select highest
// takes away peaks that carried labels, and every label left stands on a peak kept. KARVEN_SHOT_DIR, when set,
// receives a picture of the window after the edit.
TEST_F(MainWindowTest, SelectHighestOnARealSpectrumKeepsTheLabelsOnThePeaks) {
  ASSERT_TRUE(window_->OpenFile(KARVEN_SOURCE_DATA "/tra/default.tra"));
  ASSERT_TRUE(window_->ShowIdent(1003));
  window_->Run(cmd::kPeakMasses);
  // Both lambdas read the current spectrum when called, so calling them again after the command
  // gives the new state.
  const auto masses = [this] {
    std::vector<int> out;
    for (int i = 1; i <= document_->current().PeakCount(); ++i) out.push_back(document_->current().masses(KPOS, i));
    return out;
  };
  const auto labels = [this] {
    std::vector<int> out;
    const TranSpecWin& t = document_->current();
    for (int g = 1; g <= t.groupMaxMass.x1_used; ++g) out.push_back(static_cast<int>(t.groupMaxMass(KPOS, g)));
    return out;
  };
  // Has to be taken before the command, which changes the labels along with the peaks.
  const std::vector<int> before = labels();
  window_->Run(cmd::kHighest10);
  const std::vector<int> kept = masses();
  ASSERT_EQ(kept.size(), 10u);
  const std::vector<int> after = labels();
  // With no labels left the loop below would check nothing and still pass.
  ASSERT_FALSE(after.empty());
  for (int m : after) EXPECT_NE(std::find(kept.begin(), kept.end(), m), kept.end()) << "label " << m << " without its peak";
  // Some labels went with their peaks: the edit did take labelled peaks away.
  EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                          [&](int m) { return std::find(kept.begin(), kept.end(), m) == kept.end(); }));
  if (const char* dir = std::getenv("KARVEN_SHOT_DIR"))
    EXPECT_TRUE(Screenshot(window_.get(), QString(dir) + "/select-highest.png"));
}

TEST_F(MainWindowTest, DeleteUnderRemovesPeaksBelowTheFractionOfTheBasePeak) {
  // Base peak 1000: 1% is 10, 0.1% is 1.
  WriteTranspec("small.tra", {Spectrum(7, {{50, 0.5f}, {51, 5}, {52, 50}, {53, 1000}})});
  ASSERT_TRUE(window_->OpenFile(Path("small.tra")));
  // The limit is 1: the peak of 0.5 goes, and 5, 50 and 1000 stay, which makes three.
  window_->Run(cmd::kUnder01);
  EXPECT_EQ(document_->current().PeakCount(), 3);
  // The limit is now 10, taken from the peaks still shown: 5 goes, 50 and 1000 stay.
  window_->Run(cmd::kUnder1);
  EXPECT_EQ(document_->current().PeakCount(), 2);
  // The document's own record still has all four peaks, since deleting affects the shown one only.
  EXPECT_EQ(document_->spectrum(1).PeakCount(), 4);
}

TEST_F(MainWindowTest, HelpPagesGoThroughTheOpener) {
  window_->Run(cmd::kHelpContents);
  window_->Run(cmd::kHelpOnline);
  ASSERT_EQ(urls_.urls.size(), 2u);
  // Joined without a separator, so root() has to end with one.
  EXPECT_EQ(urls_.urls[0], root() + "html/content.html");
  // rfind with position 0 can match only at the start, so this asks whether the address begins
  // with https.
  EXPECT_EQ(urls_.urls[1].rfind("https://", 0), 0u);
}

TEST_F(MainWindowTest, OpenAndImportStartInTheTraFolder) {
  // No answer is queued for either command; what matters is the request each one makes to the
  // picker.
  window_->Run(cmd::kOpen);
  window_->Run(cmd::kImport);
  ASSERT_EQ(files_.requests.size(), 2u);
  EXPECT_EQ(files_.requests[0].filter, "Transpec Files (*.tra)");
  // The start folder is given without a slash at its end, so one is added for the comparison.
  for (const auto& r : files_.requests) EXPECT_EQ(r.start + "/", root() + "tra/");
}

TEST_F(MainWindowTest, PrintOfTheShownSpectrumIsOnePage) {
  OpenThree();
  {
    // The inner block ends the writer's life before the file is read: the PDF is completed only
    // when the writer is destroyed.
    QPdfWriter pdf(QString::fromStdString(Path("print.pdf")));
    ASSERT_TRUE(window_->view()->Print(&pdf));
  }
  QFile pdf(QString::fromStdString(Path("print.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // Latin-1 turns each byte into one character, so the compressed parts of the file cannot upset
  // the search.
  const QString text = QString::fromLatin1(pdf.readAll());
  // Page objects, not the page tree ("/Type /Pages").
  EXPECT_EQ(text.count(QRegularExpression("/Type\\s*/Page(?!s)")), 1);
}

}  // namespace
