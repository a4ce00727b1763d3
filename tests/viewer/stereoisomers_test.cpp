// The viewer's stereoisomers with the real engine: the isomers of tartaric acid with their counter and
// descriptors, a molecule with one configuration only, the marks of the centres, an inexact construction
// and a generation stopped from its progress window.
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gui/file_picker.h"
#include "gui/ini_file.h"
#include "gui/recording_canvas.h"
#include "gui/user_messages.h"
#include "moldriver/recording_driver.h"
#include "moldriver/stereoclass.h"
#include "moldriver/zugriff.h"
#include "support/temp_dir_test.h"
#include "viewer/molecule_picture.h"
#include "viewer/molecule_view.h"
#include "viewer/spin_field.h"
#include "viewer/stereo_progress_dialog.h"
#include "viewer/viewer_main_window.h"
#include "viewer_test_files.h"

namespace {

using namespace viewer_menu;

// Tartaric acid, heavy atoms only: HOOC-CH(OH)-CH(OH)-COOH.
const char kTartaricAcid[] =
    "tartaric acid\n"
    "  hand made\n"
    "\n"
    " 10  9  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7000    1.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7000   -1.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5000    0.0000    1.4000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.3000    1.2000   -0.5000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.3000    1.2000   -1.9000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    3.8000    1.2000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    4.5000    2.2000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    4.5000    0.2000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  2  0\n"
    "  1  3  1  0\n"
    "  1  4  1  0\n"
    "  4  5  1  0\n"
    "  4  6  1  0\n"
    "  6  7  1  0\n"
    "  6  8  1  0\n"
    "  8  9  2  0\n"
    "  8 10  1  0\n"
    "M  END\n"
    "$$$$\n";

// An engine whose constructions are never exact.
class InexactStereo : public STEREOCLASS {
 public:
  using STEREOCLASS::STEREOCLASS;
  // The 0 reports a construction that is not exact; everything else is inherited, so the isomers
  // themselves still come from the real engine.
  int construct_ok() override { return 0; }
};

// Puts InexactStereo in place of the usual engine by overriding the factory method through which
// the viewer gets one.
class InexactDriver : public moldriver::RecordingDriver {
 public:
  std::unique_ptr<STEREOCLASS> NewStereo(uint8_t flag) override {
    // The base call is made for its effect on the recording driver only. The engine it returns is
    // dropped at the end of the statement, and the caller gets the inexact one, bound to this
    // driver.
    RecordingDriver::NewStereo(flag);
    return std::make_unique<InexactStereo>(flag, *this);
  }
};

class Stereoisomers : public testing_support::TempDirTest {
 protected:
  // The base class goes first because the path of the settings file is built from dir().
  void SetUp() override {
    TempDirTest::SetUp();
    ini = std::make_unique<IniFile>((dir() / "karven.ini").string());
  }

  // Builds a new window for each call, replacing the previous one together with the signal
  // connections made on it. The colour chooser passed in always answers with no colour. The
  // messages are cleared after loading, so Said() and Beeps() cover only what a test does
  // afterwards.
  void Show(ZUGRIFF& driver, const std::string& record, const std::string& name) {
    window = std::make_unique<ViewerMainWindow>(
        *ini, driver, messages, picker, [](const QColor&, QWidget*) { return std::optional<QColor>(); },
        std::string(KARVEN_FORCEFIELD_TABLES) + "/");
    const std::string path = viewer_test::WriteText((dir() / name).string(), record);
    ASSERT_EQ(window->DisplayFile(path, 2), 0);
    messages.entries.clear();
  }

  // Beeps are left out here and counted by Beeps(), so a test can demand that no text appeared
  // even where a beep is expected.
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) {
      if (e.kind != RecordingUserMessages::Entry::kBeep) out.push_back(e.text);
    }
    return out;
  }
  int Beeps() const {
    return static_cast<int>(std::count_if(messages.entries.begin(), messages.entries.end(), [](const auto& e) {
      return e.kind == RecordingUserMessages::Entry::kBeep;
    }));
  }
  QString Counter() const { return window->isomerField()->text(); }

  // Paints the present scene with the view's present options onto a fresh canvas, so each call
  // reflects the latest command and no drawing operations add up between calls.
  RecordingCanvas Paint() const {
    RecordingCanvas canvas;
    PaintMolecule(*window->view()->scene(), window->view()->options(), canvas);
    return canvas;
  }
  // The descriptor texts drawn, each once (the rim copies are drawn in the background colour).
  std::multiset<std::string> DrawnDescriptors() const {
    // A multiset keeps equal texts apart: an isomer with two R centres yields two entries, where a
    // set would leave one.
    std::multiset<std::string> out;
    for (const auto& op : Paint().ops) {
      if (op.kind == RecordingCanvas::Op::kText && op.pen.color != window->view()->options().background) {
        out.insert(op.text.toStdString());
      }
    }
    return out;
  }
  // The same texts taken straight from the engine's table, for comparison with the drawn ones
  // regardless of drawing order. The scene must already have its engine, since the pointer is
  // dereferenced unchecked.
  std::multiset<std::string> TableDescriptors() const {
    STEREOCLASS& stereo = *window->view()->scene()->stereo();
    std::multiset<std::string> out;
    for (int k = 0; k < stereo.no_of_centers(); ++k) out.insert(stereo.descriptors[k].text);
    return out;
  }
  int CentreMarks() const {
    int marks = 0;
    for (const auto& op : Paint().ops) {
      // A mark is recognised by its pure red filling, which tells it from other ellipses of the
      // picture.
      if (op.kind == RecordingCanvas::Op::kEllipse && op.brush.color == QColor(255, 0, 0)) ++marks;
    }
    return marks;
  }

  RecordingUserMessages messages;
  RecordingFilePicker picker;
  std::unique_ptr<IniFile> ini;
  // Declared last and therefore destroyed first, while the settings, the picker and the messages
  // given to its constructor still exist.
  std::unique_ptr<ViewerMainWindow> window;
};

// Two stereocentres allow 2 x 2 = 4 combinations, but the molecule is symmetric, so R,S and S,R
// are the same meso form and three isomers remain.
TEST_F(Stereoisomers, TartaricAcidHasThreeIsomersToStepThrough) {
  ZUGRIFF driver;
  Show(driver, kTartaricAcid, "tartaric.sdf");
  window->RunCommand(kCalculateIsomers);
  EXPECT_EQ(Said(), std::vector<std::string>());
  ASSERT_EQ(window->view()->IsomerCount(), 3);
  EXPECT_EQ(Counter(), "1/3   ");
  EXPECT_FALSE(window->isomerGroup()->isHidden());
  EXPECT_FALSE(window->Action(kCalculateIsomers)->isEnabled());
  EXPECT_TRUE(window->Action(kHighlightCenters)->isEnabled());
  EXPECT_TRUE(window->Action(kDescriptors)->isEnabled());
  EXPECT_EQ(window->stereoProgressDialog(), nullptr);

  window->NextIsomer();
  EXPECT_EQ(Counter(), "2/3   ");
  window->NextIsomer();
  EXPECT_EQ(Counter(), "3/3   ");
  EXPECT_EQ(Beeps(), 0);
  // Stepping past the end keeps the last isomer and beeps. The beep count is never reset in this
  // test, so the later checks expect running totals.
  window->NextIsomer();
  EXPECT_EQ(Counter(), "3/3   ");
  EXPECT_EQ(Beeps(), 1);
  // Jumping to the last isomer while already there is no error, unlike a step beyond it, so the
  // total stays at 1.
  window->LastIsomer();
  EXPECT_EQ(Counter(), "3/3   ");
  EXPECT_EQ(Beeps(), 1);
  window->FirstIsomer();
  EXPECT_EQ(Counter(), "1/3   ");
  window->PreviousIsomer();
  EXPECT_EQ(Counter(), "1/3   ");
  EXPECT_EQ(Beeps(), 2);
  // The spin field's arrows step as Next and Previous do.
  window->isomerField()->stepBy(1);
  // The index counts from 0 and the counter from 1, so index 1 reads as 2/3.
  EXPECT_EQ(window->isomerIndex(), 1);
  EXPECT_EQ(Counter(), "2/3   ");
  window->isomerField()->stepBy(-1);
  EXPECT_EQ(Counter(), "1/3   ");
  EXPECT_EQ(Said(), std::vector<std::string>());
}

TEST_F(Stereoisomers, DrawnDescriptorsAreTheEnginesAndGiveRRSSAndMeso) {
  ZUGRIFF driver;
  Show(driver, kTartaricAcid, "tartaric.sdf");
  window->RunCommand(kCalculateIsomers);
  ASSERT_EQ(window->view()->IsomerCount(), 3);
  EXPECT_TRUE(DrawnDescriptors().empty()) << "descriptors start off";
  window->RunCommand(kDescriptors);
  EXPECT_TRUE(window->Action(kDescriptors)->isChecked());
  std::set<std::string> configurations;
  for (int i = 0; i < 3; ++i) {
    // The first isomer is already shown after the calculation, so the step is skipped for i = 0.
    if (i > 0) window->NextIsomer();
    const std::multiset<std::string> drawn = DrawnDescriptors();
    EXPECT_EQ(drawn, TableDescriptors()) << "isomer " << i;
    // This has to stop the test on a wrong count, because the next line dereferences the first and
    // last entries.
    ASSERT_EQ(drawn.size(), 2u) << "isomer " << i;
    // The multiset is sorted, so the smaller text comes first: R,S and S,R both become "RS". Three
    // different strings are needed to match the expected set, so a repeated configuration would
    // show.
    configurations.insert(*drawn.begin() + *drawn.rbegin());
  }
  // (R,R), (S,S) and the meso form (R,S).
  EXPECT_EQ(configurations, (std::set<std::string>{"RR", "RS", "SS"}));
  window->RunCommand(kDescriptors);
  EXPECT_FALSE(window->Action(kDescriptors)->isChecked());
  EXPECT_TRUE(DrawnDescriptors().empty());
}

TEST_F(Stereoisomers, HighlightCentersTogglesTheMarksAndTheCheck) {
  ZUGRIFF driver;
  Show(driver, kTartaricAcid, "tartaric.sdf");
  // Before any isomer the item waits and the marks cannot be switched on.
  EXPECT_FALSE(window->Action(kHighlightCenters)->isEnabled());
  // Called on the view directly, since the menu item is disabled; the view itself must also refuse
  // the marks while there are no isomers.
  window->view()->CentersOn();
  EXPECT_EQ(CentreMarks(), 0);
  window->RunCommand(kCalculateIsomers);
  ASSERT_EQ(window->view()->IsomerCount(), 3);
  // The calculation switches the marks on by itself, whereas the descriptors start off. Two marks
  // are expected, one for each centre.
  EXPECT_TRUE(window->Action(kHighlightCenters)->isChecked());
  EXPECT_EQ(CentreMarks(), 2);
  window->RunCommand(kHighlightCenters);
  EXPECT_FALSE(window->Action(kHighlightCenters)->isChecked());
  EXPECT_EQ(CentreMarks(), 0);
  window->RunCommand(kHighlightCenters);
  EXPECT_TRUE(window->Action(kHighlightCenters)->isChecked());
  EXPECT_EQ(CentreMarks(), 2);
  // A click on the item toggles it as the command does.
  window->Action(kHighlightCenters)->trigger();
  EXPECT_FALSE(window->Action(kHighlightCenters)->isChecked());
  EXPECT_EQ(CentreMarks(), 0);
}

// Ethanol has no stereocentre, so the calculation ends with a message and the isomer controls stay
// hidden. The calculate item is disabled all the same, as the answer for this molecule is known.
TEST_F(Stereoisomers, EthanolHasOneIsomerAndNoControls) {
  ZUGRIFF driver;
  Show(driver, viewer_test::FixtureRecord("ethanol"), "ethanol.sdf");
  window->RunCommand(kCalculateIsomers);
  EXPECT_EQ(Said(), std::vector<std::string>{"There exists only one stereoisomer\nof this structure."});
  EXPECT_TRUE(window->isomerGroup()->isHidden());
  EXPECT_FALSE(window->Action(kCalculateIsomers)->isEnabled());
  EXPECT_FALSE(window->Action(kHighlightCenters)->isEnabled());
  EXPECT_FALSE(window->Action(kDescriptors)->isEnabled());
  EXPECT_FALSE(window->view()->scene()->IsomerGeometryInUse());
}

// An inexact construction leads to a message but not to a refusal: all three isomers can be
// stepped through and the scene uses their geometry.
TEST_F(Stereoisomers, AnInexactConstructionIsToldAndTheIsomersShown) {
  InexactDriver driver;
  Show(driver, kTartaricAcid, "tartaric.sdf");
  window->RunCommand(kCalculateIsomers);
  EXPECT_EQ(Said(), std::vector<std::string>{"Unable to perform exact geometrical\nconstruction of the isomers."});
  EXPECT_EQ(Counter(), "1/3   ");
  EXPECT_FALSE(window->isomerGroup()->isHidden());
  EXPECT_TRUE(window->view()->scene()->IsomerGeometryInUse());
}

TEST_F(Stereoisomers, AbortInTheProgressWindowStopsTheGeneration) {
  ZUGRIFF driver;
  Show(driver, kTartaricAcid, "tartaric.sdf");
  int reports = 0;
  // The handler runs while RunCommand is still generating, which is the only time the progress
  // window exists and the menu bar is disabled. Its click on the abort button is what ends the
  // generation.
  QObject::connect(window.get(), &ViewerMainWindow::stereoProgress, [&](int) {
    ++reports;
    StereoProgressDialog* dialog = window->stereoProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "KARVEN Stereoisomer generator");
    EXPECT_EQ(dialog->labelText(), "Isomers constructed");
    EXPECT_FALSE(window->menuBar()->isEnabled());
    dialog->abortButton()->click();
  });
  window->RunCommand(kCalculateIsomers);
  // Proves that the handler ran; otherwise its checks would have been passed over silently.
  EXPECT_GE(reports, 1);
  EXPECT_EQ(Said(), std::vector<std::string>{"Generation was aborted."});
  EXPECT_TRUE(window->isomerGroup()->isHidden());
  EXPECT_TRUE(window->menuBar()->isEnabled());
  EXPECT_EQ(window->stereoProgressDialog(), nullptr);
  // The next molecule generates without the old stop.
  Show(driver, kTartaricAcid, "tartaric2.sdf");
  // The aborting handler was connected to the window that Show replaced, so nothing clicks this
  // time. The driver is the same object as before, and it must carry no stop over into this run.
  window->RunCommand(kCalculateIsomers);
  EXPECT_EQ(window->view()->IsomerCount(), 3);
}

}  // namespace
