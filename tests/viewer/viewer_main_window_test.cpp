// The viewer's main window with the recording molecule driver: files reach it as they do at start and from
// drops, the stored energy chooses between a 3D placement and the stored coordinates, and the menus.
#include "viewer/viewer_main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QStatusBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>

#include "gui/file_picker.h"
#include "gui/ini_file.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "moldriver/recording_driver.h"
#include "moldriver/stereoclass.h"
#include "support/gui_harness.h"
#include "support/temp_dir_test.h"
#include "viewer/color_selection_dialog.h"
#include "viewer/about_dialog.h"
#include "viewer/molecule_view.h"
#include "viewer/optimization_dialog.h"
#include "viewer/hold_button.h"
#include "viewer/viewer_messages.h"
#include "viewer/viewer_start.h"
#include "viewer_test_files.h"

namespace {

using moldriver::RecordingDriver;
using namespace viewer_menu;

// Drives the main window together with ViewerStart, which hands it the files named at start or by
// another program. The driver plays back runs scripted by the test, and the file picker and the
// colour chooser answer from queues. A script or an answer must therefore be queued before the
// command that uses it; a run without a script fails.
class ViewerWindow : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    nitrobenzene = viewer_test::ImportRecord(viewer_test::FixtureRecord("nitrobenzene"));
    ASSERT_EQ(nitrobenzene.atomC(), 9u);
    ini = std::make_unique<IniFile>((dir() / "karven.ini").string());
    window = std::make_unique<ViewerMainWindow>(
        *ini, driver, messages, picker,
        [this](const QColor&, QWidget*) {
          // Takes the next colour from the queue, and an empty queue stands for a cancelled
          // chooser. The queue is read at the time of the call, so a test can fill it after the
          // window was made.
          if (chosen.empty()) return std::optional<QColor>();
          QColor c = chosen.front();
          chosen.pop_front();
          return std::optional<QColor>(c);
        },
        "/opt/rotasco/bin/");
    // The callback passes a posted name straight on to the same ViewerStart instead of going
    // through an event queue, so a file is open when OnAppEvent returns. It uses the member start,
    // which is set only after the constructor has returned; LoopStarted therefore comes in a
    // separate statement.
    start = std::make_unique<ViewerStart>(*window, start_messages,
                                          [this](const std::string& name) { start->OnUserEvent(name); });
    start->LoopStarted();
  }

  std::string Path(const std::string& name) const { return (dir() / name).string(); }

  // x, y, z per point of nitrobenzene: its stored points doubled, as a placement would deliver them.
  std::vector<double> Placement() const {
    std::vector<double> xyz;
    const int atoms = static_cast<int>(nitrobenzene.atomC());
    for (int p = 0; p < atoms + static_cast<int>(nitrobenzene.hydrogenC()); ++p) {
      const AtomXYZ& a = p < atoms ? nitrobenzene.atom3D(p) : nitrobenzene.HFV3D(p - atoms);
      xyz.insert(xyz.end(), {2.0 * a.x, 2.0 * a.y, 2.0 * a.z});
    }
    return xyz;
  }

  // Open for optimization on the file chosen with the filter, with one successful run of the driver scripted.
  void OpenForOptimization(const std::string& path, float energy, const std::string& filter = "") {
    moldriver::Run3DScript run;
    run.xyz = Placement();
    run.energy = energy;
    driver.Script3D(run);
    picker.answers.push_back(path);
    picker.filters.push_back(filter);
    window->RunCommand(kOpenOptimization);
  }

  int DriverRuns() const { return static_cast<int>(Placements().size()); }

  // The 3D placements asked of the driver, in order.
  std::vector<RecordingDriver::Record> Placements() const {
    std::vector<RecordingDriver::Record> runs;
    for (const auto& call : driver.Calls()) {
      if (call.call == RecordingDriver::Call::kDisplay3D) runs.push_back(call);
    }
    return runs;
  }

  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.text);
    return out;
  }

  // Leaves out separators but keeps the entry of a submenu, which the callers recognise by its
  // menu() not being null.
  static std::vector<QAction*> Items(QMenu* menu) {
    std::vector<QAction*> out;
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator()) out.push_back(a);
    }
    return out;
  }

  // The order matters for destruction, which runs backwards: start refers to the window, and the
  // window to the ini file, the picker, the messages and the driver. start_messages is kept apart
  // from messages so that a test can tell which of the two objects spoke.
  Molecule nitrobenzene;
  std::deque<QColor> chosen;  // what the colour chooser answers, in order
  RecordingDriver driver;
  RecordingUserMessages messages;
  RecordingUserMessages start_messages;
  RecordingFilePicker picker;
  std::unique_ptr<IniFile> ini;
  std::unique_ptr<ViewerMainWindow> window;
  std::unique_ptr<ViewerStart> start;
};

TEST_F(ViewerWindow, AListWithoutStoredPlacementIsPlacedFirstAndKeepsThePlacement) {
  // The stored energy of -1 marks a list without a placement, so opening it starts a run.
  const std::string path = viewer_test::WriteKbf(Path("unplaced.kbf"), nitrobenzene, -1.0f);
  moldriver::Run3DScript run;
  run.xyz = Placement();
  run.energy = 12.5f;
  run.energies = {40.0, 20.0, 12.5};
  driver.Script3D(run);

  start->OnAppEvent(path);

  ASSERT_EQ(DriverRuns(), 1);
  EXPECT_EQ(Placements()[0].folder, "/opt/rotasco/bin/");
  EXPECT_EQ(Placements()[0].molecule.atomC(), 9u);
  // The driver reports once per entry of energies, here three times. The energy that is announced
  // and stored is run.energy.
  EXPECT_EQ(driver.MonitorCalls(), 3);
  EXPECT_EQ(Said(), std::vector<std::string>{"Energy:   12.500"});
  ASSERT_TRUE(window->MoleculeShown());
  ASSERT_NE(window->view()->scene(), nullptr);
  const Molecule& shown = window->view()->scene()->molecule();
  // Doubled coordinates show that the placement is on the screen and not the points of the file.
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(shown.atom3D(i).x, 2.0f * nitrobenzene.atom3D(i).x);
  // The list now holds the placement: opened again, it is shown without a new run.
  EXPECT_FLOAT_EQ(ReadStoredEnergy(path), 12.5f);
  start->OnAppEvent(path);
  // The count is still 1: the stored energy is now 12.5, so the second opening takes the display
  // path.
  EXPECT_EQ(DriverRuns(), 1);
  EXPECT_TRUE(window->MoleculeShown());
  EXPECT_EQ(window->windowTitle(), "Rotasco+ 3.5 - [unplaced.kbf]");
}

TEST_F(ViewerWindow, TheShownMoleculeHasTheDriversStereoisomerEngine) {
  ASSERT_EQ(window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1), 0);
  ASSERT_NE(window->view()->scene()->stereo(), nullptr);
  EXPECT_EQ(window->view()->scene()->stereo()->flag(), 1);
  int engines = 0;
  // The comparison adds 1 for a matching call and 0 otherwise. One engine with flag 1 must have
  // been made for the one molecule shown.
  for (const auto& call : driver.Calls()) engines += call.call == RecordingDriver::Call::kNewStereo && call.flag == 1;
  EXPECT_EQ(engines, 1);
}

TEST_F(ViewerWindow, AListWithStoredPlacementIsShownAsStored) {
  // Zero is the edge case: it counts as a stored placement, just as 7.25 does, while the -1 of the
  // other tests does not.
  for (float energy : {0.0f, 7.25f}) {
    const std::string path = viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, energy);
    start->OnAppEvent(path);
    EXPECT_EQ(DriverRuns(), 0);
    ASSERT_TRUE(window->MoleculeShown());
    const Molecule& shown = window->view()->scene()->molecule();
    ASSERT_EQ(shown.atomC(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(shown.atom3D(i).z, nitrobenzene.atom3D(i).z);
    EXPECT_EQ(window->windowTitle(), "Rotasco+ 3.5 - [placed.kbf]");
  }
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ViewerWindow, AnUnreadableFileGoesToTheDisplayWhichSaysWhy) {
  viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 1.0f);
  // A valid molecule is shown first, so the checks at the end prove that a failed opening takes it
  // away again, along with the full menu bar.
  start->OnAppEvent(Path("placed.kbf"));
  ASSERT_TRUE(window->MoleculeShown());
  viewer_test::WriteText(Path("broken.kbf"), "this is no molecule list\n");
  start->OnAppEvent(Path("broken.kbf"));
  start->OnAppEvent(Path("missing.kbf"));
  EXPECT_EQ(DriverRuns(), 0);
  ASSERT_EQ(messages.entries.size(), 2u);
  EXPECT_NE(messages.entries[0].text.find("!"), std::string::npos);
  EXPECT_EQ(messages.entries[1].text, "File cannot be opened!");
  EXPECT_FALSE(window->MoleculeShown()) << "the start menu bar is back";
  EXPECT_TRUE(window->view()->IsEmpty());
  EXPECT_EQ(window->menuBar()->actions().size(), 2);
}

TEST_F(ViewerWindow, AnSdFileIsShownWithItsOwnCoordinates) {
  // The ending is in capitals, so this also checks that the file is recognised as an SD file
  // regardless of case.
  const std::string path = viewer_test::WriteText(Path("Nitrobenzene.SDF"), viewer_test::FixtureRecord("nitrobenzene"));
  start->OnAppEvent(path);
  EXPECT_EQ(DriverRuns(), 0);
  ASSERT_TRUE(window->MoleculeShown());
  EXPECT_EQ(window->view()->scene()->heavyAtomCount(), 9);
  // The first 40 characters of a record are no complete molecule. The display fails with error 2
  // and the nitrobenzene shown before is gone.
  viewer_test::WriteText(Path("pieces.sdf"), viewer_test::FixtureRecord("ethanol").substr(0, 40));
  start->OnAppEvent(Path("pieces.sdf"));
  EXPECT_FALSE(window->MoleculeShown());
  ASSERT_FALSE(messages.entries.empty());
  EXPECT_EQ(messages.entries.back().text, ViewErrorText(2));
}

TEST_F(ViewerWindow, AHandOverWithoutNamesOpensNothingAndOfSeveralOnlyTheFirstIsOpened) {
  start->OnAppEvent("");
  ASSERT_EQ(start_messages.entries.size(), 1u);
  EXPECT_EQ(start_messages.entries[0].text, "No input file!");
  EXPECT_FALSE(window->MoleculeShown());

  const std::string first = viewer_test::WriteKbf(Path("first.kbf"), nitrobenzene, 1.0f);
  const std::string second = viewer_test::WriteKbf(Path("second.kbf"), nitrobenzene, -1.0f);
  // The names arrive in one string, separated by line feeds. The other two would leave a trace if
  // opened: the second has energy -1 and would start a run, and the missing third would give a
  // message.
  start->OnAppEvent(first + "\n" + second + "\n" + Path("missing.kbf"));
  EXPECT_EQ(DriverRuns(), 0) << "the second file, which would be placed, is not opened";
  EXPECT_EQ(window->windowTitle(), "Rotasco+ 3.5 - [first.kbf]");
  EXPECT_TRUE(messages.entries.empty());
}

// Sends a drag entering the view and, when the view takes it, the drop; whether the drag was taken.
bool Drop(QWidget* view, const QList<QUrl>& urls, Qt::DropAction action = Qt::CopyAction) {
  // The events hold a pointer to the data without owning it. sendEvent returns after the view has
  // handled the event, so an object on the stack lives long enough.
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), action, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &enter);
  // Qt delivers no drop to a widget that refused the drag, so the helper stops here as well.
  if (!enter.isAccepted()) return false;
  QDropEvent event(QPointF(10, 10), action, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &event);
  return event.isAccepted();
}

QUrl Local(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

TEST_F(ViewerWindow, OfTheFilesDroppedOnTheViewTheFirstIsOpened) {
  const std::string first = viewer_test::WriteKbf(Path("dropped.kbf"), nitrobenzene, 3.0f);
  const std::string second = viewer_test::WriteText(Path("other.sdf"), viewer_test::FixtureRecord("benzene"));
  window->show();
  // Nine heavy atoms and the title below identify the first file; the benzene of the second has
  // six.
  EXPECT_TRUE(Drop(window->view(), {Local(first), Local(second)}));
  ASSERT_TRUE(window->MoleculeShown());
  EXPECT_EQ(window->view()->scene()->heavyAtomCount(), 9);
  EXPECT_EQ(window->windowTitle(), "Rotasco+ 3.5 - [dropped.kbf]");
  EXPECT_EQ(DriverRuns(), 0) << "a stored placement is shown as stored";

  // Data that names no local file is not taken.
  EXPECT_FALSE(Drop(window->view(), {QUrl("https://example.org/x.kbf")}));
  // The same file was taken with a copy action above, so it is the link action that is refused
  // here.
  EXPECT_FALSE(Drop(window->view(), {Local(first)}, Qt::LinkAction));
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_TRUE(start_messages.entries.empty());
}

TEST_F(ViewerWindow, ADroppedListWithoutPlacementIsPlacedAndAnyOtherFileRefused) {
  window->show();
  const std::string unplaced = viewer_test::WriteKbf(Path("unplaced.kbf"), nitrobenzene, -1.0f);
  moldriver::Run3DScript run;
  run.xyz = Placement();
  run.energy = 7.25f;
  driver.Script3D(run);
  // A move action is taken like a copy. The energy of -1 then leads to a run, as it does for a
  // file handed over at start.
  EXPECT_TRUE(Drop(window->view(), {Local(unplaced)}, Qt::MoveAction));
  ASSERT_EQ(DriverRuns(), 1);
  EXPECT_EQ(Placements()[0].molecule.atomC(), 9u);
  ASSERT_TRUE(window->MoleculeShown());
  EXPECT_FLOAT_EQ(window->view()->scene()->molecule().atom3D(0).x, 2.0f * nitrobenzene.atom3D(0).x)
      << "the placement is shown";
  EXPECT_EQ(Said(), std::vector<std::string>{"Energy:    7.250"});

  const std::string sd = viewer_test::WriteText(Path("benzene.sdf"), viewer_test::FixtureRecord("benzene"));
  // The last argument is the number of molecules, so this is a well-formed list with nothing in
  // it.
  const std::string empty = viewer_test::WriteKbf(Path("empty.kbf"), nitrobenzene, 1.0f, 0);
  const std::string text = viewer_test::WriteText(Path("notes.kbf"), "not a molecule list\n");
  for (const std::string& path : {sd, empty, text, Path("missing.kbf")}) {
    messages.entries.clear();
    // The drop itself is accepted in these four cases, since the view sees a local file; the
    // refusal comes afterwards as a message. Even a valid SD file is turned away, because a drop
    // takes molecule lists only.
    EXPECT_TRUE(Drop(window->view(), {Local(path)})) << path;
    EXPECT_EQ(Said(), std::vector<std::string>{"This structure has no KARVEN Format"}) << path;
  }
  // Still the one run from the accepted list: a refused file never reaches the driver.
  EXPECT_EQ(DriverRuns(), 1);
  EXPECT_EQ(window->windowTitle(), "Rotasco+ 3.5 - [unplaced.kbf]") << "the shown molecule stays";
}

TEST_F(ViewerWindow, AFailedPlacementIsExplainedAndNothingIsStored) {
  const std::string path = viewer_test::WriteKbf(Path("unplaced.kbf"), nitrobenzene, -1.0f);
  start->OnAppEvent(path);  // no scripted run: the driver fails
  moldriver::Run3DScript memory;
  // Both runs end with the failure result; the separate memory flag selects the other text.
  memory.result = ZUGRIFF::k3DFailed;
  memory.out_of_memory = true;
  driver.Script3D(memory);
  start->OnAppEvent(path);
  ASSERT_EQ(messages.entries.size(), 2u);
  EXPECT_EQ(messages.entries[0].text, DriverMessageText(12));
  EXPECT_NE(messages.entries[0].text.find("There was an internal error during 3D-formatation."), std::string::npos);
  EXPECT_NE(messages.entries[1].text.find("There is not enough memory for this example."), std::string::npos);
  EXPECT_FALSE(window->MoleculeShown());
  // A failed run must leave the file marked as unplaced, so that opening it again starts a new
  // attempt.
  EXPECT_FLOAT_EQ(ReadStoredEnergy(path), -1.0f);
}

TEST_F(ViewerWindow, APlacedListOfSeveralMoleculesIsLeftWhole) {
  const std::string path = viewer_test::WriteKbf(Path("output.gou"), nitrobenzene, 5.0f, 3);
  // The first molecule already has energy 5, yet this command runs the driver anyway and replaces
  // it by 4. DisplayFile would have shown it as stored.
  OpenForOptimization(path, 4.0f);
  EXPECT_TRUE(window->MoleculeShown());
  KBF kbf;
  kbf.open(path, KBF::kRead);
  // Storing the result of one molecule must not shorten the list: three molecules are still there
  // and each can be read with its nine atoms.
  ASSERT_EQ(kbf.molC(), 3u);
  std::vector<float> energies;
  for (unsigned long n = 0; n < 3; ++n) {
    Molecule m;
    kbf.getMolecule(n, m);
    ASSERT_EQ(kbf.fail(), 0);
    EXPECT_EQ(m.atomC(), 9u);
    energies.push_back(m.getEnergy());
  }
  EXPECT_EQ(energies, (std::vector<float>{4.0f, -1.0f, -1.0f}));
  std::error_code error;
  int left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir(), error)) {
    // The prefix ends with a dot, so the list output.gou itself does not match, but a file named
    // after it with something appended does.
    left += entry.path().filename().string().rfind("output.gou.", 0) == 0;
  }
  EXPECT_EQ(left, 0) << "no temporary file is left behind";
}

TEST_F(ViewerWindow, AListThatMayNotBeChangedStaysByteForByte) {
  const std::string path = viewer_test::WriteKbf(Path("fixed.kbf"), nitrobenzene, -1.0f, 2);
  const std::string before = viewer_test::ReadBytes(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  OpenForOptimization(path, 4.0f);
  // The list cannot be written, which is told with its path. The bytes are compared because even
  // an unchanged energy would not prove that the rest of the file was left alone.
  EXPECT_EQ(Said(), std::vector<std::string>{"File " + path + " cannot be opened!"});
  EXPECT_EQ(viewer_test::ReadBytes(path), before);
  EXPECT_FALSE(window->MoleculeShown()) << "nothing was stored";
}

TEST_F(ViewerWindow, TheFilterChoosesHowAFileIsOpened) {
  // An SD record chosen with the KBF filter is taken as a list, which it is not.
  const std::string sd = viewer_test::WriteText(Path("nitrobenzene.sdf"), viewer_test::FixtureRecord("nitrobenzene"));
  // No filter is queued, so the choice is handled as the molecule list filter. The SD record fails
  // to open as a list before the driver is called.
  picker.answers = {sd};
  window->RunCommand(kOpenOptimization);
  EXPECT_EQ(DriverRuns(), 0);
  EXPECT_EQ(Said(), std::vector<std::string>{"File " + sd + " cannot be opened"});
  // A list named like an SD file, chosen with "All files", is placed as the list it is.
  const std::string list = viewer_test::WriteKbf(Path("list.sdf"), nitrobenzene, -1.0f);
  messages.entries.clear();
  OpenForOptimization(list, 3.0f, "All files (*.*)");
  // The name ends in .sdf but the content is a list. With "All files" the content decides, and the
  // energy is stored in the same file instead of a new list beside it.
  EXPECT_EQ(DriverRuns(), 1);
  EXPECT_FLOAT_EQ(ReadStoredEnergy(list), 3.0f);
  // Open for display: the SD filter shows the record with its own points, no run.
  picker.answers = {sd};
  picker.filters = {"MDL MolFile (*.sdf)"};
  window->RunCommand(kOpenDisplay);
  EXPECT_EQ(DriverRuns(), 1);
  ASSERT_TRUE(window->MoleculeShown());
  EXPECT_FLOAT_EQ(window->view()->scene()->molecule().atom3D(0).z, nitrobenzene.atom3D(0).z);
}

TEST_F(ViewerWindow, AnSdFileGivesAListOfItsFirstSixCharacters) {
  // Six characters of the name without its last ending are kept: "benzaldehyde" gives "benzal",
  // while "a.b.c" has only five and stays whole. Characters are counted, not bytes: the last name
  // begins with a letter of two bytes, so its six characters take seven bytes, and a cut after six
  // bytes would lose the "s".
  for (auto [sd, kbf] : {std::pair{"ab.sdf", "ab_1.kbf"}, std::pair{"benzaldehyde.sdf", "benzal_1.kbf"},
                         std::pair{"a.b.c.sdf", "a.b.c_1.kbf"}, std::pair{"\xc3\xa4thers-x.sdf", "\xc3\xa4thers_1.kbf"}}) {
    EXPECT_EQ(PlacementFileFor("/data/" + std::string(sd)), "/data/" + std::string(kbf)) << sd;
  }
  // An existing list of that name is replaced.
  const std::string path = viewer_test::WriteText(Path("ab.sdf"), viewer_test::FixtureRecord("nitrobenzene"));
  viewer_test::WriteText(Path("ab_1.kbf"), "old\n");
  OpenForOptimization(path, 2.5f, "MDL MolFile (*.sdf)");
  // The old content was no list at all, so a readable energy proves that the file was written anew
  // and not changed in place.
  EXPECT_FLOAT_EQ(ReadStoredEnergy(Path("ab_1.kbf")), 2.5f);
}

// The message of a driver result, spelled out here.
std::string DriverLines(std::initializer_list<const char*> lines) {
  // The frame around the lines is built here on its own instead of calling DriverMessageText, so
  // that a change in that text is noticed.
  std::string text = "\n\n" + std::string(80, '+') + "\nRuntime messages of the driver:\n\n";
  for (const char* line : lines) text += line;
  return text;
}

TEST_F(ViewerWindow, EveryDriverResultShowsItsLines) {
  const std::string internal = DriverLines({"There was an internal error during 3D-formatation.\n",
                                            "The formatation was therefore aborted and the result.\n",
                                            "is incomplete.\n"});
  const std::string aborted = DriverLines({"The 3D-calculation of the driver was aborted.\n",
                                           "The molecule in question is only partially optimized.\n"});
  // One row per result: what the driver returns, the message expected and whether the placement is
  // kept. The two aborted results share a text but differ in the last column: the partial one is
  // stored and shown, the other is dropped. An empty text means that the energy is the single
  // message.
  const struct {
    int result;
    bool out_of_memory;
    std::string said;
    bool stored;
  } cases[] = {
      {ZUGRIFF::k3DDone, false, "", true},
      {ZUGRIFF::k3DAbortedPartial, false, aborted, true},
      {ZUGRIFF::k3DAborted, false, aborted, false},
      {7, false, DriverLines({"The connection table file bd.tab for 3D-optimization is\n", "missing or cannot be opened.\n"}),
       false},
      {8, false,
       DriverLines({"The non-connection table file nb.tab for 3D-optimization is\n", "missing or cannot be opened.\n"}),
       false},
      {9, false, DriverLines({"The angle table file an.tab for 3D-optimization is\n", "missing or cannot be opened.\n"}),
       false},
      {10, false, DriverLines({"The torsion table file to.tab for 3D-optimization is\n", "missing or cannot be opened.\n"}),
       false},
      {ZUGRIFF::k3DFailed, true,
       DriverLines({"There is not enough memory for this example.\n", "The 3D-calculation was aborted.\n",
                    "The molecule in question is only partially optimized.\n"}),
       false},
      {ZUGRIFF::k3DFailed, false, internal, false},
  };
  for (const auto& c : cases) {
    // Written again for each case, because a case that stores its result leaves the file with
    // energy 6.
    const std::string path = viewer_test::WriteKbf(Path("unplaced.kbf"), nitrobenzene, -1.0f);
    // These are switched on before the run so that two things can be checked: they are off while
    // the driver reports, and back on afterwards whatever the result was.
    window->displayFlags().showAtomNames = true;
    window->displayFlags().showBalls = true;
    window->view()->options().showCenters = true;
    std::vector<bool> during;
    // The signal comes from inside the run, the one moment at which the temporary state can be
    // seen. energies has one entry, so there is one report and two values: the marks and the zoom
    // button.
    auto watch = QObject::connect(window.get(), &ViewerMainWindow::optimizationProgress, [&] {
      during.push_back(window->displayFlags().showAtomNames || window->displayFlags().showBalls ||
                       window->view()->options().showCenters);
      during.push_back(window->Button(viewer_button::kZoom)->isEnabled());
    });
    moldriver::Run3DScript run;
    run.result = c.result;
    run.out_of_memory = c.out_of_memory;
    run.energies = {9.0};
    run.xyz = Placement();
    run.energy = 6.0f;
    driver.Script3D(run);
    messages.entries.clear();
    picker.answers.push_back(path);
    window->RunCommand(kOpenOptimization);
    // The lambda refers to the local list of this round, so the connection has to end before the
    // list does.
    QObject::disconnect(watch);
    const std::string label = std::to_string(c.result) + (c.out_of_memory ? " out of memory" : "");
    if (c.stored) {
      // With a stored result the energy comes last, preceded by the driver's lines if there are
      // any.
      ASSERT_FALSE(messages.entries.empty()) << label;
      EXPECT_EQ(messages.entries.back().text, "Energy:    6.000") << label;
      if (!c.said.empty()) EXPECT_EQ(messages.entries.front().text, c.said) << label;
    } else {
      EXPECT_EQ(Said(), std::vector<std::string>{c.said}) << label;
    }
    EXPECT_FLOAT_EQ(ReadStoredEnergy(path), c.stored ? 6.0f : -1.0f) << label;
    EXPECT_EQ(window->MoleculeShown(), c.stored) << label;
    EXPECT_EQ(during, (std::vector<bool>{false, false})) << label << ": names, balls, centres and buttons off";
    EXPECT_TRUE(window->displayFlags().showAtomNames && window->displayFlags().showBalls) << label;
    EXPECT_TRUE(window->view()->options().showCenters) << label;
    EXPECT_EQ(window->progressDialog(), nullptr);
    EXPECT_TRUE(window->menuBar()->isEnabled() && window->view()->isEnabled()) << label;
  }
}

TEST_F(ViewerWindow, TheProgressWindowShowsEachStepAndItsAbortStopsTheRun) {
  const std::string path = viewer_test::WriteKbf(Path("unplaced.kbf"), nitrobenzene, -1.0f);
  moldriver::Run3DScript run;
  run.energies = {40.0, 20.25, 12.5, 11.0, 10.0};
  run.xyz = Placement();
  run.energy = 12.5f;
  driver.Script3D(run);
  std::vector<std::string> shown;
  std::string title;
  bool main_disabled = true;
  // Runs within the driver's call, while the progress window exists; after the command it is gone,
  // so texts and title are copied here.
  QObject::connect(window.get(), &ViewerMainWindow::optimizationProgress, [&](int calls) {
    OptimizationDialog* dialog = window->progressDialog();
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle().toStdString();
    // Gathers the state over the reports, so a single report with the main window usable or the
    // dialog unusable makes the final check fail.
    main_disabled = main_disabled && !window->menuBar()->isEnabled() && !window->view()->isEnabled() &&
                    dialog->isVisible() && dialog->isEnabled();
    shown.push_back((dialog->stepText() + " " + dialog->energyText() + " " + dialog->coordinateText()).toStdString());
    // Five energies are scripted but the click comes at the third report. The driver stops there,
    // which leaves three rows in shown and three monitor calls.
    if (calls == 3) dialog->abortButton()->click();
  });
  picker.answers.push_back(path);
  window->RunCommand(kOpenOptimization);
  EXPECT_EQ(driver.MonitorCalls(), 3) << "the driver stopped at the report after the click";
  // Step and coordinate 1-based (the script moves coordinate i at step i), the energy with two decimals.
  EXPECT_EQ(shown, (std::vector<std::string>{"1 40.00 1", "2 20.25 2", "3 12.50 3"}));
  EXPECT_TRUE(main_disabled);
  // Each atom type from the last to the first, with its count: nitrobenzene's two oxygens are of two types.
  EXPECT_EQ(title, "O1O1N1C6H5 - Optimization");
  // Two messages, the abort and then the energy, since an aborted run with a usable partial result
  // is stored all the same.
  ASSERT_EQ(messages.entries.size(), 2u);
  EXPECT_NE(messages.entries[0].text.find("The 3D-calculation of the driver was aborted.\n"), std::string::npos);
  EXPECT_FLOAT_EQ(ReadStoredEnergy(path), 12.5f) << "the partial result is stored";
  EXPECT_TRUE(window->MoleculeShown());
}

TEST_F(ViewerWindow, NothingElseStartsWhileARunIsOn) {
  const std::string path = viewer_test::WriteKbf(Path("unplaced.kbf"), nitrobenzene, -1.0f);
  const std::string other = viewer_test::WriteKbf(Path("other.kbf"), nitrobenzene, -1.0f);
  const std::string placed = viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f);
  moldriver::Run3DScript run;
  run.energies = {5.0};
  run.xyz = Placement();
  // Two runs are scripted although one is expected: if a nested command did reach the driver, it
  // would succeed and show up in the count and in the other file.
  driver.Script3D(run);
  driver.Script3D(run);
  std::vector<int> answers;
  // The handler is called while the driver is still working, so these commands and calls arrive in
  // the middle of the first run.
  QObject::connect(window.get(), &ViewerMainWindow::optimizationProgress, [&] {
    picker.answers.push_back(other);
    window->RunCommand(kOpenOptimization);
    window->RunCommand(kOpenDisplay);
    window->RunCommand(kRandomCoordinates);
    answers.push_back(window->OptimizeKbfFile(other));
    answers.push_back(window->OptimizeSdFile(other));
    answers.push_back(window->Reoptimize(1));
    answers.push_back(window->DisplayFile(placed, 1));
  });
  picker.answers.push_back(path);
  window->RunCommand(kOpenOptimization);
  EXPECT_EQ(DriverRuns(), 1);
  EXPECT_EQ(picker.requests.size(), 1u) << "no file dialog during the run";
  // The optimising functions answer 0 when they refuse. DisplayFile answers 0 on success, so for
  // it the refusal is 1.
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(ReadStoredEnergy(other), -1.0f);
  EXPECT_EQ(window->windowTitle(), "Rotasco+ 3.5 - [unplaced.kbf]");
}

TEST_F(ViewerWindow, ClosingDuringARunWaitsForTheDriver) {
  window->show();
  const std::string path = viewer_test::WriteKbf(Path("unplaced.kbf"), nitrobenzene, -1.0f);
  moldriver::Run3DScript run;
  run.energies = {5.0, 4.0, 3.0};
  run.xyz = Placement();
  run.energy = 3.0f;
  driver.Script3D(run);
  bool open_after_close = false;
  QObject::connect(window.get(), &ViewerMainWindow::optimizationProgress, [&](int calls) {
    if (calls != 1) return;
    window->close();
    // close() returns with the window still visible but the abort flag set in the driver. The
    // driver sees the flag after this report, so the other two energies are not reported, and the
    // window closes once the result is stored.
    open_after_close = window->isVisible() && (driver.GetFLAG() & ZUGRIFF::kAbort3D) != 0;
  });
  picker.answers.push_back(path);
  window->RunCommand(kOpenOptimization);
  EXPECT_TRUE(open_after_close) << "the window stays until the driver returns";
  EXPECT_EQ(driver.MonitorCalls(), 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FLOAT_EQ(ReadStoredEnergy(path), 3.0f) << "the partial result is kept";
}

TEST_F(ViewerWindow, ReoptimisationStartsFromTheShownOrFromNewCoordinates) {
  ASSERT_EQ(window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1), 0);
  moldriver::Run3DScript run;
  run.xyz = Placement();
  run.energy = 1.5f;
  driver.Script3D(run);
  window->RunCommand(kCurrentCoordinates);
  ASSERT_EQ(DriverRuns(), 1);
  const Molecule sent = Placements()[0].molecule;
  ASSERT_TRUE(sent.has3D());
  // Compares the distance between two atoms instead of their coordinates, because it does not
  // depend on where the scene has centred or turned the molecule. It does reveal a wrong scale.
  const double d01 = std::hypot(nitrobenzene.atom3D(0).x - nitrobenzene.atom3D(1).x,
                                nitrobenzene.atom3D(0).y - nitrobenzene.atom3D(1).y,
                                nitrobenzene.atom3D(0).z - nitrobenzene.atom3D(1).z);
  EXPECT_NEAR(std::hypot(sent.atom3D(0).x - sent.atom3D(1).x, sent.atom3D(0).y - sent.atom3D(1).y,
                         sent.atom3D(0).z - sent.atom3D(1).z),
              d01, 1e-3)
      << "the shown coordinates, in angstrom";
  EXPECT_FLOAT_EQ(window->view()->scene()->molecule().getEnergy(), 1.5f);
  EXPECT_EQ(Said(), std::vector<std::string>{"Energy:    1.500"});
  EXPECT_TRUE(window->Button(viewer_button::kZoom)->isEnabled());
  // From new coordinates: the driver gets none; a failed run leaves the buttons usable.
  messages.entries.clear();
  // The single script was used up by the first run, so this one fails. The molecule sent along
  // carries no coordinates, which makes the driver start afresh.
  window->RunCommand(kRandomCoordinates);
  ASSERT_EQ(DriverRuns(), 2);
  EXPECT_FALSE(Placements()[1].molecule.has3D());
  EXPECT_EQ(Said(), std::vector<std::string>{DriverMessageText(12)});
  EXPECT_TRUE(window->Button(viewer_button::kZoom)->isEnabled());
  // After a failed new attempt the molecule that was shown before stays on the screen. The file
  // keeps its energy of 2, although the successful run gave 1.5.
  EXPECT_TRUE(window->MoleculeShown());
  EXPECT_FLOAT_EQ(ReadStoredEnergy(Path("placed.kbf")), 2.0f) << "nothing is written";
}

TEST_F(ViewerWindow, AnSdFileIsPlacedIntoAListBesideIt) {
  const std::string path = viewer_test::WriteText(Path("nitrobenzene.sdf"), viewer_test::FixtureRecord("nitrobenzene"));
  OpenForOptimization(path, 9.5f, "MDL MolFile (*.sdf)");
  ASSERT_EQ(DriverRuns(), 1);
  // The name is cut to "nitrob", and the list lies in the folder of the SD file.
  EXPECT_FLOAT_EQ(ReadStoredEnergy(Path("nitrob_1.kbf")), 9.5f);
  EXPECT_TRUE(window->MoleculeShown());
  EXPECT_EQ(picker.requests.at(0).filter,
            "Karven Binary Files (*.kbf);;Karven generator output (*.gou);;Karven expander output (*.eou);;"
            "MDL MolFile (*.sdf);;All files (*.*)");
}

TEST_F(ViewerWindow, OpenForDisplayTellsAMissingFileAndTakesTheChosenOne) {
  // Three answers for three commands in a row: a cancelled dialog, a name without a file and a
  // good list.
  picker.answers = {std::nullopt, Path("nowhere.kbf"),
                    viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f)};
  window->RunCommand(kOpenDisplay);
  EXPECT_TRUE(messages.entries.empty()) << "cancel does nothing";
  window->RunCommand(kOpenDisplay);
  EXPECT_EQ(Said(), std::vector<std::string>{"File doesn't exist"});
  window->RunCommand(kOpenDisplay);
  EXPECT_TRUE(window->MoleculeShown());
  EXPECT_EQ(picker.requests.at(0).filter, "Karven Binary Files (*.kbf);;MDL MolFile (*.sdf);;All files (*.*)");
}

TEST_F(ViewerWindow, TheStartBarHasFileAndHelpAndTheFullBarEveryMenu) {
  // Turns a menu into a list of command ids by comparing its actions with those of the window. A
  // submenu becomes -1, and an action that is none of the candidates becomes 0, so an unexpected
  // item makes the comparison fail.
  auto ids = [this](QMenu* menu) {
    std::vector<int> out;
    for (QAction* a : Items(menu)) {
      int id = 0;
      for (int candidate : {kOpenDisplay, kOpenOptimization, kLoadSecond, kFitSecond, kSaveAs, kExit, kCopyBitmap,
                            kOptions, kColor, kColorOptions, kCalculateIsomers, kHighlightCenters, kDescriptors,
                            kHelpIndex, kHelpOnHelp, kAbout}) {
        if (window->Action(candidate) == a) id = candidate;
      }
      out.push_back(a->menu() != nullptr ? -1 : id);
    }
    return out;
  };
  QList<QAction*> bar = window->menuBar()->actions();
  ASSERT_EQ(bar.size(), 2);
  EXPECT_EQ(bar[0]->text(), "&File");
  EXPECT_EQ(ids(bar[0]->menu()), (std::vector<int>{kOpenDisplay, kOpenOptimization, kExit}));
  EXPECT_EQ(ids(bar[1]->menu()), (std::vector<int>{kHelpIndex, kHelpOnHelp, kAbout}));

  window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1);
  // The menu bar changes when a molecule is shown, so its actions have to be fetched again; the
  // list above still describes the start bar.
  bar = window->menuBar()->actions();
  ASSERT_EQ(bar.size(), 4);
  EXPECT_EQ(bar[1]->text(), "&Graphics");
  EXPECT_EQ(bar[2]->text(), "&Stereoisomerism");
  EXPECT_EQ(ids(bar[0]->menu()),
            (std::vector<int>{kOpenDisplay, kOpenOptimization, kLoadSecond, kFitSecond, kSaveAs, -1, kExit}));
  EXPECT_EQ(ids(bar[1]->menu()), (std::vector<int>{kCopyBitmap, kOptions, kColor, kColorOptions, -1}));
  EXPECT_EQ(ids(bar[2]->menu()), (std::vector<int>{kCalculateIsomers, kHighlightCenters, kDescriptors}));
  EXPECT_EQ(window->Action(kOpenDisplay)->statusTip(), "Open a molecule file with stored coordinates and display it");
  // Moving over an item shows its help in the status line.
  window->Action(kColorOptions)->showStatusText(window.get());
  EXPECT_EQ(window->statusBar()->currentMessage(), "Change the colors of atom types and background");
  // Directly after loading there is no second molecule to fit and there are no isomers, so the
  // commands that need them are disabled. The marking of centres is nevertheless already checked.
  EXPECT_FALSE(window->Action(kFitSecond)->isEnabled());
  EXPECT_FALSE(window->Action(kHighlightCenters)->isEnabled());
  EXPECT_FALSE(window->Action(kDescriptors)->isEnabled());
  EXPECT_TRUE(window->Action(kCalculateIsomers)->isEnabled());
  EXPECT_TRUE(window->Action(kColor)->isChecked());
  EXPECT_TRUE(window->Action(kHighlightCenters)->isChecked());
}

// The stereoisomer commands of a molecule without stereoisomers: one message, no controls, no 3D run; the
// marks and descriptors stay off without isomers.
TEST_F(ViewerWindow, StereoCommandsOfAMoleculeWithoutIsomers) {
  window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1);
  messages.entries.clear();
  window->RunCommand(kCalculateIsomers);
  EXPECT_EQ(Said(), std::vector<std::string>{"There exists only one stereoisomer\nof this structure."});
  EXPECT_TRUE(window->isomerGroup()->isHidden());
  // The question is settled for this molecule, so the command stays disabled until another one is
  // loaded.
  EXPECT_FALSE(window->Action(kCalculateIsomers)->isEnabled());
  messages.entries.clear();
  // Run directly, although its menu item is disabled: without isomers the command does nothing and
  // says nothing.
  window->RunCommand(kDescriptors);
  EXPECT_TRUE(Said().empty());
  EXPECT_FALSE(window->view()->options().showDescriptors);
  EXPECT_EQ(DriverRuns(), 0);
  // Another molecule may be asked again.
  window->DisplayFile(viewer_test::WriteKbf(Path("again.kbf"), nitrobenzene, 2.0f), 1);
  EXPECT_TRUE(window->Action(kCalculateIsomers)->isEnabled());
}

// Help > Index and Help > Help on Help open the pages of the html folder beside bin, from either menu bar;
// a page that cannot be opened is told.
TEST_F(ViewerWindow, HelpCommandsOpenTheInstallationsPages) {
  RecordingUrlOpener urls;
  window->SetUrlOpener(&urls);
  window->RunCommand(kHelpIndex);
  window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1);
  ASSERT_TRUE(window->MoleculeShown());
  messages.entries.clear();
  window->RunCommand(kHelpOnHelp);
  // The window was given the folder /opt/rotasco/bin/, and the pages are looked up in html next to
  // it. The first request came before a molecule was shown, the second after.
  EXPECT_EQ(urls.urls, (std::vector<std::string>{"/opt/rotasco/html/rotasco/index.html",
                                                "/opt/rotasco/html/rotasco/help_on_help.html"}));
  EXPECT_TRUE(Said().empty());
  urls.result = false;
  window->RunCommand(kHelpIndex);
  EXPECT_EQ(Said(), std::vector<std::string>{"Cannot open the help page /opt/rotasco/html/rotasco/index.html"});
}

// Every item of the full menu bar in menu order: id (0 for a popup), text and help text.
struct MenuRow {
  int id;
  const char* text;
  const char* help;
};
// The rows stand in the order in which Walk returns the items, a popup before its contents. The
// test for the start bar picks rows by number, for example 9 for Exit and 23 for Help, so a row
// added here shifts those numbers.
const MenuRow kFullBar[] = {
    {0, "&File", "Several functions concerning the current molecule"},
    {kOpenDisplay, "&Open for display...", "Open a molecule file with stored coordinates and display it"},
    {kOpenOptimization, "O&pen for optimization...", "Open a molecule file, compute its spatial placement and display it"},
    {kLoadSecond, "&Load Second...", "Load a second molecule and display both"},
    {kFitSecond, "&Fit second", "Compute best fit of second molecule with current molecule"},
    {kSaveAs, "&Save as...", "Save this molecule with current coordinates to a file in various formats"},
    {0, "O&ptimize", "Recalculate the coordinates of the current isomer"},
    {kCurrentCoordinates, "&Current coordinates", "Take current coordinates and minimize the energy further"},
    {kRandomCoordinates, "&Random coordinates", "Compute a new 3D placement, starting with random coordinates"},
    {kExit, "&Exit", "Exit ROTASCO"},
    {0, "&Graphics", "Changes the display style, examines the placement"},
    {kCopyBitmap, "&Copy as Bitmap", "Copy the current picture as bitmap to the clipboard"},
    {kOptions, "&Options...", "Change various options like display style, speed or projection"},
    {kColor, "&Color", "Toggle colored display"},
    {kColorOptions, "Co&loroptions...", "Change the colors of atom types and background"},
    {0, "&Grab measures", "Measure the current molecule"},
    {kDistance, "&Distance", "Get distance (click on two atoms)"},
    {kAngle, "&Angle", "Get angle (click on three atoms)"},
    {kTorsion, "&Torsion angle", "Get torsion angle (Click on four atoms)"},
    {0, "&Stereoisomerism", "Calculates and displays configurational isomers"},
    {kCalculateIsomers, "Calculate &isomers", "Calculate all configurational isomers to the current molecule"},
    {kHighlightCenters, "Highlight &centers", "Toggle the marking of all stereocenters with red balls"},
    {kDescriptors, "&Descriptors", "Toggle the display of R/S or cis/trans descriptors"},
    {0, "&Help", "Provides help information"},
    {kHelpIndex, "&Index", "Display the overview over the available help information"},
    {kHelpOnHelp, "&Help on Help", "Show advice how to use help information"},
    {kAbout, "&About...", "Display version information about ROTASCO"},
};

// The items of a menu and its submenus in order, the popups before their items.
void Walk(QMenu* menu, std::vector<QAction*>& out) {
  // The entry of the popup is added here, by the call for its own menu. The loop therefore passes
  // a submenu on without adding it, or it would appear twice.
  out.push_back(menu->menuAction());
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu() != nullptr) {
      Walk(a->menu(), out);
    } else {
      out.push_back(a);
    }
  }
}

TEST_F(ViewerWindow, EveryMenuItemHasItsIdTextAndHelp) {
  EXPECT_EQ(window->windowTitle(), "RotAsco+ 3.5") << "the start title";
  window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1);
  std::vector<QAction*> items;
  for (QAction* popup : window->menuBar()->actions()) Walk(popup->menu(), items);
  // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
  ASSERT_EQ(items.size(), std::size(kFullBar));
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuRow& row = kFullBar[i];
    EXPECT_EQ(items[i]->text().toStdString(), row.text) << i;
    EXPECT_EQ(items[i]->statusTip().toStdString(), row.help) << row.text;
    if (row.id != 0) EXPECT_EQ(window->Action(row.id), items[i]) << row.text;
  }
  // The start bar: File with 201, 250 and 204, Help with its three, the same items.
  window->DisplayFile(Path("missing.kbf"), 1);
  std::vector<QAction*> start_items;
  for (QAction* popup : window->menuBar()->actions()) Walk(popup->menu(), start_items);
  std::vector<std::string> texts;
  for (QAction* a : start_items) texts.push_back(a->text().toStdString() + " | " + a->statusTip().toStdString());
  std::vector<std::string> expected;
  // The rows of File, its two open commands and Exit, then Help with its three items. File keeps
  // its place in the list, but load, fit, save and the optimise submenu are missing.
  for (int at : {0, 1, 2, 9, 23, 24, 25, 26}) {
    expected.push_back(std::string(kFullBar[at].text) + " | " + kFullBar[at].help);
  }
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(start_items[1], window->Action(kOpenDisplay));
}

TEST_F(ViewerWindow, AboutShowsTheVersionCentredOnTheScreen) {
  // The window is put into the corner so that a dialog centred on the window would be off the
  // centre of the screen.
  window->move(0, 0);
  window->show();
  std::string title, version;
  bool picture = false;
  // Starts far from zero, so the checks fail if the dialog was never measured. One pixel of
  // difference is allowed, because a centre is rounded to whole pixels.
  QPoint centre_offset(99, 99);
  testing_support::ModalAnswer answer([&](QDialog* d) {
    auto* about = qobject_cast<AboutDialog*>(d);
    ASSERT_NE(about, nullptr);
    title = about->windowTitle().toStdString();
    version = about->versionLabel()->text().toStdString();
    picture = !about->pictureLabel()->pixmap().isNull();
    const QRect screen = about->screen()->geometry();
    centre_offset = about->frameGeometry().center() - screen.center();
    about->okButton()->click();
  });
  window->RunCommand(kAbout);
  ASSERT_TRUE(answer.answered());
  EXPECT_EQ(title, "About ROTASCO");
  EXPECT_EQ(version, "Professional version 3.5 for Linux");
  EXPECT_TRUE(picture);
  EXPECT_LE(std::abs(centre_offset.x()), 1);
  EXPECT_LE(std::abs(centre_offset.y()), 1);
}

TEST_F(ViewerWindow, TheColourCommandSwitchesBetweenAtomColoursAndTheLineColour) {
  window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1);
  ASSERT_TRUE(window->view()->options().showColors);
  // trigger() works like a click on the item: it flips the check mark and runs the command, so the
  // mark and the option of the view must agree after each call.
  window->Action(kColor)->trigger();
  EXPECT_FALSE(window->Action(kColor)->isChecked());
  EXPECT_FALSE(window->view()->options().showColors);
  window->Action(kColor)->trigger();
  EXPECT_TRUE(window->view()->options().showColors);
}

TEST_F(ViewerWindow, TheColourDialogChangesTheViewOnlyWhenItEndsWithOk) {
  window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1);
  ASSERT_EQ(std::string(nitrobenzene.TypeOfAtom(0).name()), "C");
  const QColor carbon = window->view()->scene()->PointColor(0);
  // One colour for each of the two edit buttons, in the order they are clicked: blue for the atom
  // type, yellow for the background. Both are used up even though the dialog is cancelled, so the
  // queue is filled again for the second round.
  chosen = {QColor(Qt::blue), QColor(Qt::yellow)};
  {
    testing_support::ModalAnswer cancel([](QDialog* d) {
      auto* dialog = static_cast<ColorSelectionDialog*>(d);
      dialog->atomEditButton()->click();
      dialog->backgroundEditButton()->click();
      dialog->reject();
    });
    window->RunCommand(kColorOptions);
    EXPECT_TRUE(cancel.answered());
  }
  EXPECT_EQ(window->view()->options().background, QColor(Qt::black));
  EXPECT_EQ(window->view()->scene()->PointColor(0), carbon);
  chosen = {QColor(Qt::blue), QColor(Qt::yellow)};
  {
    testing_support::ModalAnswer ok([](QDialog* d) {
      auto* dialog = static_cast<ColorSelectionDialog*>(d);
      dialog->typeList()->setCurrentRow(0);  // "C", the first of the defaults
      dialog->atomEditButton()->click();
      dialog->backgroundEditButton()->click();
      dialog->accept();
    });
    window->RunCommand(kColorOptions);
    EXPECT_TRUE(ok.answered());
  }
  EXPECT_EQ(window->view()->options().background, QColor(Qt::yellow));
  EXPECT_EQ(window->view()->scene()->PointColor(0), QColor(Qt::blue));
  IniFile written(ini->path());
  written.SelectGroup("RotascoColors");
  // The file holds 16 bits per channel where QColor takes 8: 255 * 257 = 65535, so yellow, 255 255
  // 0, becomes these numbers.
  EXPECT_EQ(written.Read("Background"), "65535 65535 0");
}

TEST_F(ViewerWindow, CopyAsBitmapPutsThePictureOnTheClipboard) {
  ini->SelectGroup("RotascoColors");
  // Written before the molecule is loaded, because the colour settings are read on loading. The
  // values stand for 0, 255, 255.
  ini->Write("Background", "0 65535 65535");
  window->resize(400, 300);
  window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1);
  QApplication::clipboard()->clear();
  window->RunCommand(kCopyBitmap);
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  // The picture has device pixels, so on a screen with a ratio of 2 it is twice as wide and high
  // as the view. Its corner is free of the molecule and shows the background.
  EXPECT_EQ(copied.size(), window->view()->size() * window->view()->devicePixelRatio());
  EXPECT_EQ(copied.pixelColor(0, 0), QColor(0, 255, 255)) << "the view's background";
}

TEST_F(ViewerWindow, TheBackgroundComesFromTheColourSettings) {
  EXPECT_EQ(window->view()->options().background, QColor(Qt::black));
  ini->SelectGroup("RotascoColors");
  ini->Write("Background", "65535 65535 0");
  // The window has existed since SetUp with a black background, so the yellow can only come from
  // reading the settings again while the file is shown.
  window->DisplayFile(viewer_test::WriteKbf(Path("placed.kbf"), nitrobenzene, 2.0f), 1);
  EXPECT_EQ(window->view()->options().background, QColor(255, 255, 0));
}

}  // namespace
