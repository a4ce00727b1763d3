// What the user does with a shown molecule: atoms picked with the mouse for measures, the press-and-hold
// buttons (their steps are called as their timers would), and the graphics options dialog.
#include <QAction>
#include <QCheckBox>
#include <QLineF>
#include <QSpinBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/file_picker.h"
#include "gui/ini_file.h"
#include "gui/logical_mapping.h"
#include "gui/user_messages.h"
#include "moldriver/recording_driver.h"
#include "support/gui_harness.h"
#include "support/temp_dir_test.h"
#include "gui/recording_canvas.h"
#include "viewer/export_options_dialog.h"
#include "viewer/graphics_options_dialog.h"
#include "viewer/molecule_writers.h"
#include "viewer/hold_button.h"
#include "viewer/molecule_view.h"
#include "viewer/spin_field.h"
#include "viewer/viewer_app.h"
#include "viewer/viewer_main_window.h"
#include "viewer_test_files.h"

namespace {

using namespace viewer_menu;
using namespace viewer_button;

// Drives a real viewer window through its menu commands, buttons and mouse clicks. The molecule
// driver, the message boxes and the file picker are recorders: a test queues answers before a
// command and reads afterwards what was said. SetUp makes a new ini file and window in the
// temporary folder of the test. Show has to come before a test clicks on atoms or holds a button,
// because it loads the scene, enables the buttons and paints the points that ClickOn looks up.
class Controls : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    nitrobenzene = viewer_test::ImportRecord(viewer_test::FixtureRecord("nitrobenzene"));
    // Six carbons, one nitrogen and two oxygens. The tests name atoms by index, so a wrong import
    // has to stop the test here.
    ASSERT_EQ(nitrobenzene.atomC(), 9u);
    ini = std::make_unique<IniFile>((dir() / "karven.ini").string());
    // The colour chooser passed in returns no colour, as a cancelled one would. The window goes on
    // using the ini file, driver, messages and picker of the fixture, so these must outlive it.
    window = std::make_unique<ViewerMainWindow>(
        *ini, driver, messages, picker, [](const QColor&, QWidget*) { return std::optional<QColor>(); },
        "/opt/rotasco/bin/");
    window->resize(800, 600);
  }

  std::string Path(const std::string& name) const { return (dir() / name).string(); }

  // Shows the molecule as a stored placement and paints it once.
  void Show(const Molecule& molecule) {
    ASSERT_EQ(window->DisplayFile(viewer_test::WriteKbf(Path("shown.kbf"), molecule, 1.0f), 1), 0);
    window->show();
    // grab renders the view at once, without waiting for the event loop. The check below makes
    // sure that projected() has one entry per scene point, since ClickOn indexes it by point
    // number.
    window->view()->grab();
    ASSERT_EQ(window->view()->projected().size(), size_t(window->view()->scene()->pointCount()));
  }

  // A click on the view where point i was drawn.
  void ClickOn(int i) {
    // projected() is in picture units and the mouse works in widget pixels, so the point goes
    // through the mapping of the view. toPoint rounds to whole pixels, which puts the click up to
    // half a pixel off in x and y. The position is that of the last painting: after a step the
    // view must be painted again before the next click.
    const QPointF at = window->view()->Mapping().ToDevice(window->view()->projected()[i]);
    QTest::mouseClick(window->view(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
  }

  // Puts sounds and texts into one list in the order they came, a beep as the word "beep", so that
  // one comparison covers what was said, how often and in which order.
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.kind == RecordingUserMessages::Entry::kBeep ? "beep" : e.text);
    return out;
  }

  // Returns copies, so a list taken before a step can be compared with the scene after it.
  std::vector<ScenePoint> Points() const {
    std::vector<ScenePoint> out;
    const MoleculeScene& scene = *window->view()->scene();
    for (int i = 0; i < scene.pointCount(); ++i) out.push_back(scene.point(i));
    return out;
  }

  // Members are destroyed in reverse order, so the window goes first, while the ini file, picker,
  // messages and driver it uses still exist. Keep it last.
  Molecule nitrobenzene;
  moldriver::RecordingDriver driver;
  RecordingUserMessages messages;
  RecordingFilePicker picker;
  std::unique_ptr<IniFile> ini;
  std::unique_ptr<ViewerMainWindow> window;
};

// Binary mode keeps the line ends as written, so the comparison with a writer's text is byte for
// byte. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Compares without a tolerance. That suits its two uses: the points did not move at all, or two
// scenes went through the same steps in the same order and so have the same rounding.
bool SamePoints(const std::vector<ScenePoint>& a, const std::vector<ScenePoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  }
  return true;
}

TEST_F(Controls, PickingTheSameAtomTwiceGivesDistanceZeroAndThreeClicksWithARepeatAreRefused) {
  Show(nitrobenzene);
  window->RunCommand(kDistance);
  EXPECT_EQ(window->statusBar()->currentMessage(),
            "Grabbing the distance between two atoms. Click on atoms to select them.");
  // The first click only collects the atom. The second completes the distance, which gives the
  // message, empties the picks and clears the status line, so the next measure starts from
  // nothing.
  ClickOn(3);
  EXPECT_EQ(window->view()->picked(), std::vector<int>{3});
  EXPECT_TRUE(messages.entries.empty());
  ClickOn(3);
  EXPECT_EQ(Said(), std::vector<std::string>{"Distance : 0.0"});
  EXPECT_EQ(window->view()->pickCount(), 0);
  EXPECT_TRUE(window->view()->picked().empty());
  EXPECT_EQ(window->statusBar()->currentMessage(), "") << "the instruction goes with the measure";

  messages.entries.clear();
  window->RunCommand(kAngle);
  // The first and third picks are the same atom, so no angle is defined. The torsion below repeats
  // its first atom as the fourth. In both cases the refusal comes after the last click and is the
  // single message.
  for (int i : {1, 2, 1}) ClickOn(i);
  EXPECT_EQ(Said(), std::vector<std::string>{"Angles can only be computed between DIFFERENT atoms!"});
  messages.entries.clear();
  window->RunCommand(kTorsion);
  for (int i : {0, 1, 2, 0}) ClickOn(i);
  EXPECT_EQ(Said(), std::vector<std::string>{"Torsion angles can only be computed between DIFFERENT atoms!"});

  // Clicks without a grab pick nothing.
  messages.entries.clear();
  ClickOn(3);
  ClickOn(4);
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_TRUE(window->view()->picked().empty());
}

TEST_F(Controls, ABondOfOnePointFiveFourAngstromMeasuresSoWhateverTheViewDid) {
  // Propane bent, with its hydrogens added by the import.
  const Molecule propane = viewer_test::ImportRecord(
      viewer_test::Record({{"C", 0, 0, 0}, {"C", 1.54, 0, 0}, {"C", 2.05, 1.452, 0}}, {{1, 2}, {2, 3}}));
  ASSERT_EQ(propane.atomC(), 3u);
  Show(propane);
  // The arguments are the axis and the direction; the timer slots then take one step per call.
  // Seven turns about y, five moves along z and three moves back along x change the scene, while
  // the measured values must stay those of the molecule in angstrom.
  window->SetCurrentDirection(1, 1);
  for (int k = 0; k < 7; ++k) window->OnRotateTimer();
  window->SetCurrentDirection(2, 1);
  for (int k = 0; k < 5; ++k) window->OnMoveTimer();
  window->SetCurrentDirection(0, -1);
  for (int k = 0; k < 3; ++k) window->OnMoveTimer();
  // Repaints so that projected() holds the positions after the steps. Without it the clicks would
  // aim at where the atoms were before.
  window->view()->grab();
  window->RunCommand(kDistance);
  ClickOn(0);
  ClickOn(1);
  window->RunCommand(kAngle);
  for (int i : {0, 1, 2}) ClickOn(i);
  ASSERT_EQ(Said().size(), 2u);
  EXPECT_EQ(Said()[0], "Distance : 1.54");
  // The angle at the middle carbon: acos of (-1.54 * 0.51) / (1.54 * 1.5392...).
  const double expected = std::acos(-0.51 / std::hypot(0.51, 1.452)) * 180 / std::acos(-1.0);
  // The bond length 1.54 cancels from the quotient: the cosine is -0.51 / 1.539 = -0.331, an angle
  // of about 109.35 degrees. The format has to match the two decimals of the message.
  char text[64];
  std::snprintf(text, sizeof text, "Angle : %.2f", expected);
  EXPECT_EQ(Said()[1], text);
}

TEST_F(Controls, OfTwoAtomsNearTheClickTheLowerIndexIsPickedAndAFarClickIsIgnored) {
  // The second carbon lies behind the first, 0.06 angstrom aside: in parallel projection both lie within
  // 200 units of a click on the second.
  const Molecule pair = viewer_test::ImportRecord(viewer_test::Record(
      {{"C", 0, 0, 0}, {"C", 0.06, 0, -1.5}, {"C", 0, 2.0, -2.0}}, {{1, 2}, {2, 3}}));
  Show(pair);
  const std::vector<QPointF>& at = window->view()->projected();
  // Checks the setup: closer than 200 units, so both carbons are within reach of the click, yet
  // more than 20 apart, so a click on the second is nearer to the second.
  ASSERT_LT(QLineF(at[0], at[1]).length(), 200.0);
  ASSERT_GT(QLineF(at[0], at[1]).length(), 20.0);
  window->RunCommand(kDistance);
  ClickOn(1);
  EXPECT_EQ(window->view()->picked(), std::vector<int>{0}) << "the first within reach, not the nearest";
  // A click far from every point leaves the picked atoms as they are.
  QTest::mouseClick(window->view(), Qt::LeftButton, Qt::NoModifier,
                    window->view()->Mapping().ToDevice(QPointF(-4900, -4900)).toPoint());
  EXPECT_EQ(window->view()->picked(), std::vector<int>{0});
  ClickOn(2);
  // One message means that the distance was complete with this click: the far click neither added
  // a pick nor dropped the first one. The value is not the subject here, so only the start of the
  // text is compared.
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text.rfind("Distance : ", 0), 0u);
}

TEST_F(Controls, TheTwelveButtonsWaitForAMolecule) {
  for (int id : kAll) {
    // The buttons exist from the start and are merely disabled, so a test may fetch one before a
    // molecule is shown.
    ASSERT_NE(window->Button(id), nullptr) << id;
    EXPECT_FALSE(window->Button(id)->isEnabled()) << id;
  }
  Show(nitrobenzene);
  for (int id : kAll) EXPECT_TRUE(window->Button(id)->isEnabled()) << id;
  // A file that cannot be shown disables them again.
  window->DisplayFile(Path("missing.kbf"), 1);
  for (int id : kAll) EXPECT_FALSE(window->Button(id)->isEnabled()) << id;
}

TEST_F(Controls, AHeldRotateButtonTurnsOneStepPerTimeoutUntilReleased) {
  Show(nitrobenzene);
  HoldButton* button = window->Button(kRotateXDown);
  QTest::mousePress(button, Qt::LeftButton);
  EXPECT_TRUE(button->timer().isActive());
  EXPECT_EQ(button->timer().interval(), 20);
  EXPECT_EQ(window->currentAxis(), 0);
  EXPECT_EQ(window->currentDirection(), 1);
  // The test calls Step itself, so the number of turns does not depend on how much time passes.
  // Pressing has already set axis 0 and direction 1, which the steps use.
  for (int k = 0; k < 50; ++k) button->Step();
  QTest::mouseRelease(button, Qt::LeftButton);
  EXPECT_FALSE(button->timer().isActive());

  // The same 50 turns of 5 degrees about x.
  MoleculeScene expected;
  ASSERT_EQ(expected.Load(window->view()->scene()->molecule()), 0);
  for (int k = 0; k < 50; ++k) expected.Rotate(0, 1);
  std::vector<ScenePoint> want;
  for (int i = 0; i < expected.pointCount(); ++i) want.push_back(expected.point(i));
  // Both scenes start from the same molecule and take the same 50 turns, so even the rounding
  // agrees and the comparison can be exact.
  EXPECT_TRUE(SamePoints(Points(), want));
  // 250 degrees: the x coordinates stay, y becomes y cos 250 - z sin 250.
  const double t = 250 * std::acos(-1.0) / 180;
  MoleculeScene start;
  ASSERT_EQ(start.Load(window->view()->scene()->molecule()), 0);
  for (int i = 0; i < start.pointCount(); ++i) {
    // A turn about x leaves x untouched, hence the exact comparison. For y, cos 250 is -0.342 and
    // sin 250 is -0.940, so y becomes -0.342 y + 0.940 z; the tolerance takes up the rounding of
    // 50 successive turns.
    EXPECT_EQ(Points()[i].x, start.point(i).x);
    EXPECT_NEAR(Points()[i].y, start.point(i).y * std::cos(t) - start.point(i).z * std::sin(t), 0.1);
  }
}

TEST_F(Controls, AHeldMoveThatReachesTheLimitLeavesTheMoleculeWhereItIs) {
  Show(nitrobenzene);
  HoldButton* right = window->Button(kMoveRight);
  QTest::mousePress(right, Qt::LeftButton);
  std::vector<ScenePoint> last = Points();
  int moves = 0;
  for (int k = 0; k < 400; ++k) {
    right->Step();
    // A step that changes nothing means that the limit is reached. The bound of 400 keeps the loop
    // finite, and the check below that moves stays under it tells a real limit from a loop that
    // merely ran out.
    if (SamePoints(Points(), last)) break;
    last = Points();
    ++moves;
  }
  EXPECT_GT(moves, 5);
  EXPECT_LT(moves, 400);
  for (int k = 0; k < 20; ++k) right->Step();
  EXPECT_TRUE(SamePoints(Points(), last)) << "still while the button stays down";
  QTest::mouseRelease(right, Qt::LeftButton);
  // Another direction works at once.
  HoldButton* left = window->Button(kMoveLeft);
  QTest::mousePress(left, Qt::LeftButton);
  left->Step();
  QTest::mouseRelease(left, Qt::LeftButton);
  // One step to the left is 50 units, so the limit in one direction does not block the opposite
  // one.
  EXPECT_NEAR(Points()[0].x, last[0].x - 50, 1e-3);
  // At the edge of the space the molecule cannot grow (its farthest point would leave the circle of 5000),
  // but it shrinks by 2 % a step.
  const std::vector<ScenePoint> at_edge = Points();
  HoldButton* zoom = window->Button(kZoom);
  QTest::mousePress(zoom, Qt::LeftButton);
  zoom->Step();
  QTest::mouseRelease(zoom, Qt::LeftButton);
  EXPECT_TRUE(SamePoints(Points(), at_edge));
  HoldButton* shrink = window->Button(kShrink);
  QTest::mousePress(shrink, Qt::LeftButton);
  shrink->Step();
  QTest::mouseRelease(shrink, Qt::LeftButton);
  // Shrinking multiplies the scene coordinates themselves by 0.98, so a molecule that was moved
  // aside also comes nearer to the origin.
  EXPECT_NEAR(Points()[4].x, at_edge[4].x * 0.98, 1e-2);
  EXPECT_NEAR(Points()[4].z, at_edge[4].z * 0.98, 1e-2);
}

TEST_F(Controls, AButtonDisabledWhileHeldStopsStepping) {
  Show(nitrobenzene);
  HoldButton* button = window->Button(kRotateYLeft);
  QTest::mousePress(button, Qt::LeftButton);
  ASSERT_TRUE(button->timer().isActive());
  // A long computation disables the window while the button is down.
  window->setEnabled(false);
  // A disabled widget gets no mouse release, so the timer has to stop when the button is disabled.
  // Enabling the window again must not resume the steps, and the button must not look pressed.
  EXPECT_FALSE(button->timer().isActive());
  window->setEnabled(true);
  EXPECT_FALSE(button->timer().isActive());
  EXPECT_FALSE(button->isDown());
}

TEST_F(Controls, ScriptedStepsTurnAndSizeAsTheButtonsDo) {
  Show(nitrobenzene);
  const std::vector<ScenePoint> start = Points();
  // The last entry is unknown, so the whole list is refused. The valid "names" and "rx18" before
  // it have no effect either, which means that the list is checked before its first step is taken.
  EXPECT_FALSE(ApplyViewerSteps(*window, "names,rx18,spin3"));
  EXPECT_TRUE(SamePoints(Points(), start)) << "nothing of a refused list is applied";
  EXPECT_FALSE(window->displayFlags().showAtomNames);
  ASSERT_TRUE(ApplyViewerSteps(*window, "names, balls,rz18,zoom10,mx-3"));
  EXPECT_TRUE(window->displayFlags().showAtomNames);
  EXPECT_TRUE(window->displayFlags().showBalls);
  // A quarter turn about z takes x to y, then the zoom of 1.02^10 and three moves of 50 to the left.
  const double zoom = std::pow(1.02, 10);
  for (size_t i = 0; i < start.size(); ++i) {
    // Eighteen steps of 5 degrees make 90, which turns (x, y) into (-y, x). The zoom is about
    // 1.219. The moves come last, so their 3 * -50 = -150 is added after the zoom and is not
    // enlarged by it.
    EXPECT_NEAR(Points()[i].x, -start[i].y * zoom - 150, 0.5);
    EXPECT_NEAR(Points()[i].y, start[i].x * zoom, 0.5);
  }
}

TEST_F(Controls, TheRepeatIntervalOfEveryButtonFollowsTheSpeed) {
  window->SetButtonRepeatInterval(300);
  for (int id : kAll) EXPECT_EQ(window->Button(id)->timer().interval(), 300) << id;
  GraphicsOptionsDialog dialog(*window, messages);
  // The speed shown is 520 minus the interval: 300 gives 220, and one step up lowers the interval
  // to 299 and shows 221. The text carries four trailing blanks.
  EXPECT_EQ(dialog.speedField()->text(), "220    ");
  dialog.SpeedUp();
  for (int id : kAll) EXPECT_EQ(window->Button(id)->timer().interval(), 299) << id;
  EXPECT_EQ(dialog.speedField()->text(), "221    ");
}

TEST_F(Controls, GraphicsOptionsSwitchTheViewAtOnceAndCancelPutsTheFlagsBack) {
  Show(nitrobenzene);
  ASSERT_TRUE(window->displayFlags().hideHydrogens);
  // A copy, because the dialog changes the flags of the window while it is open. ModalAnswer has
  // to exist before the command, which opens the dialog modally and returns after the answer
  // closed it.
  const ViewerDisplayFlags before = window->displayFlags();
  bool seen_unchecked = false;
  testing_support::ModalAnswer answer([&](QDialog* d) {
    auto* dialog = qobject_cast<GraphicsOptionsDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Graphics options");
    // The box says whether hydrogens are shown while the flag says whether they are hidden, so the
    // default flag of true appears as an unchecked box.
    seen_unchecked = !dialog->hydrogensBox()->isChecked();
    dialog->hydrogensBox()->click();
    dialog->ballsBox()->click();
    dialog->centralButton()->click();
    EXPECT_FALSE(window->displayFlags().hideHydrogens) << "shown at once";
    EXPECT_TRUE(window->displayFlags().showBalls);
    EXPECT_TRUE(window->displayFlags().centralProjection);
    dialog->AngleLast();
    dialog->reject();
  });
  window->RunCommand(kOptions);
  EXPECT_TRUE(answer.answered());
  EXPECT_TRUE(seen_unchecked);
  EXPECT_EQ(window->displayFlags().hideHydrogens, before.hideHydrogens);
  EXPECT_EQ(window->displayFlags().showBalls, before.showBalls);
  EXPECT_EQ(window->displayFlags().centralProjection, before.centralProjection);
  EXPECT_EQ(window->view()->step(), 180) << "the angle stays changed";
  std::ifstream none(ini->path());
  std::stringstream text;
  text << none.rdbuf();
  EXPECT_EQ(text.str().find("Atomnames"), std::string::npos) << "Cancel writes nothing";
}

TEST_F(Controls, OkKeepsTheChoicesAndWritesTheSettings) {
  Show(nitrobenzene);
  testing_support::ModalAnswer answer([&](QDialog* d) {
    auto* dialog = qobject_cast<GraphicsOptionsDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->namesBox()->click();
    dialog->accept();
  });
  window->RunCommand(kOptions);
  EXPECT_TRUE(answer.answered());
  EXPECT_TRUE(window->displayFlags().showAtomNames);
  // A second IniFile reads the path anew, so the values are checked as they stand on disk.
  // Hydrogens is "No" because hideHydrogens was left at its default of true.
  IniFile written(ini->path());
  written.SelectGroup("Rotasco");
  EXPECT_EQ(written.Read("Atomnames"), "Yes");
  EXPECT_EQ(written.Read("Hydrogens"), "No");
  EXPECT_NE(written.Read("Size"), "") << "with the window's geometry";
}

TEST_F(Controls, TheAngleStaysWithinOneToOneHundredEightyAndTheSpeedFieldShowsItsEnds) {
  Show(nitrobenzene);
  GraphicsOptionsDialog dialog(*window, messages);
  dialog.Init();
  EXPECT_EQ(dialog.angleField()->text(), "5    ");
  dialog.AngleLast();
  // At 180 a further step up changes nothing, and the same holds below for a step down at 1.
  dialog.AngleUp();
  EXPECT_EQ(dialog.angleField()->text(), "180    ");
  EXPECT_EQ(window->view()->step(), 180);
  dialog.AngleFirst();
  EXPECT_EQ(dialog.angleField()->text(), "1    ");
  dialog.AngleDown();
  EXPECT_EQ(dialog.angleField()->text(), "1    ");
  dialog.angleField()->stepBy(3);
  EXPECT_EQ(dialog.angleField()->text(), "4    ");

  EXPECT_EQ(dialog.speedField()->text(), "500    ");
  dialog.SpeedFirst();
  // First sets the interval to 520 and the text to 1. A step up gives 519, shown as 520 - 519 = 1,
  // and the step down returns to 520, now shown as 0. At 520 itself a step down only beeps.
  EXPECT_EQ(dialog.speedField()->text(), "1    ");
  EXPECT_EQ(window->ButtonRepeatInterval(), 520);
  dialog.SpeedDown();
  EXPECT_EQ(Said(), std::vector<std::string>{"beep"});
  dialog.SpeedUp();
  dialog.SpeedDown();
  EXPECT_EQ(dialog.speedField()->text(), "0    ") << "the same interval as the first value";
  dialog.SpeedLast();
  EXPECT_EQ(dialog.speedField()->text(), "500    ");
  EXPECT_EQ(window->ButtonRepeatInterval(), 20);
  messages.entries.clear();
  dialog.SpeedUp();
  EXPECT_EQ(Said(), std::vector<std::string>{"beep"}) << "at interval 20 only a beep";
  EXPECT_EQ(window->ButtonRepeatInterval(), 20);
  EXPECT_EQ(dialog.speedField()->text(), "500    ");
}

}  // namespace

namespace {

// Adds what the tests with two molecules need. Drawn paints a scene on a recording canvas with
// default options and returns the projected points, so scenes can be compared without the size or
// the options of the window.
class SecondMolecule : public Controls {
 protected:
  // The points of the scene as the picture projects them.
  static std::vector<QPointF> Drawn(const MoleculeScene& scene) {
    RecordingCanvas canvas;
    return PaintMolecule(scene, PictureOptions(), canvas);
  }
  std::string Kbf(const std::string& name, const Molecule& m) { return viewer_test::WriteKbf(Path(name), m, 1.0f); }
};

TEST_F(SecondMolecule, AShownMoleculeWithMorePointsKeepsItsFrameOtherwiseItTakesTheSeconds) {
  const Molecule benzene = viewer_test::ImportRecord(viewer_test::FixtureRecord("benzene"));
  // Benzene has 6 + 6 = 12 points and nitrobenzene 9 + 5 = 14. The frame, that is centre and
  // scale, comes from the scene with more points, so the order of loading decides which half of
  // the test applies.
  ASSERT_LT(benzene.atomC() + benzene.hydrogenC(), nitrobenzene.atomC() + nitrobenzene.hydrogenC());
  Show(nitrobenzene);
  MoleculeView3D* view = window->view();
  const std::vector<QPointF> alone = Drawn(*view->scene());
  const double scale = view->scene()->scale();
  // Turned before: loading the second shows the first from its start again.
  view->Rotate(0, 1);
  ASSERT_EQ(view->LoadSecondMolecule(Kbf("benzene.kbf", benzene)), 0);
  ASSERT_TRUE(view->HasSecondMolecule());
  EXPECT_EQ(Drawn(*view->scene()), alone);
  EXPECT_EQ(view->secondScene()->scale(), scale);
  EXPECT_FALSE(view->options().showColors);
  EXPECT_EQ(view->secondScene()->LineColor(), QColor(255, 0, 0));
  const AtomXYZ c = view->scene()->centre();
  const AtomXYZ& p = benzene.atom3D(2);
  // The second molecule is placed with the centre and scale of the first. The picture then
  // stretches x by 1.18 and shifts it by -5; y, checked further down, is shifted by -20 without a
  // stretch.
  EXPECT_NEAR(Drawn(*view->secondScene())[2].x(), (p.x - c.x) * scale * 1.18 - 5, 0.05);

  // The other way round the shown molecule takes the frame of the larger second one.
  Controls::TearDown();
  Controls::SetUp();
  Show(benzene);
  // SetUp replaced the window, so the old view pointer must not be used any more.
  view = window->view();
  ASSERT_EQ(view->LoadSecondMolecule(Kbf("nitro.kbf", nitrobenzene)), 0);
  MoleculeScene alone_second;
  ASSERT_EQ(alone_second.Load(nitrobenzene), 0);
  EXPECT_EQ(view->scene()->scale(), alone_second.scale());
  EXPECT_EQ(Drawn(*view->secondScene()), Drawn(alone_second));
  const AtomXYZ c2 = alone_second.centre();
  EXPECT_NEAR(Drawn(*view->scene())[0].y(), (benzene.atom3D(0).y - c2.y) * alone_second.scale() - 20, 0.05);
  // Steps turn both.
  window->SetCurrentDirection(2, 1);
  window->OnRotateTimer();
  alone_second.Rotate(2, 1);
  EXPECT_EQ(Drawn(*view->secondScene()), Drawn(alone_second));
}

TEST_F(SecondMolecule, TheFitLaysATurnedCopyOnTheShownMoleculeAndTellsItsRms) {
  Show(nitrobenzene);
  Molecule turned = nitrobenzene;
  for (int i = 0; i < int(turned.atomC()); ++i) {
    AtomXYZ& p = turned.atom3D(i);
    // A quarter turn about z and a shift: (1, 2, 3) becomes (2, 0, 5). The arguments are evaluated
    // before set changes the point, so no temporary is needed. The motion contains no mirroring,
    // so a rotation and a shift can undo it completely. The hydrogens need the same motion, since
    // the fit pairs them too.
    p.set(-p.y + 4, p.x - 1, p.z + 2);
  }
  for (int k = 0; k < int(turned.hydrogenC()); ++k) {
    AtomXYZ& p = turned.HFV3D(k);
    p.set(-p.y + 4, p.x - 1, p.z + 2);
  }
  picker.answers.push_back(Kbf("turned.kbf", turned));
  // The same command loads and removes: with a second molecule shown its text reads "&Remove
  // Second", and running it again further down takes no file from the picker.
  window->RunCommand(kLoadSecond);
  ASSERT_TRUE(window->view()->HasSecondMolecule());
  EXPECT_EQ(window->Action(kLoadSecond)->text(), "&Remove Second");
  EXPECT_TRUE(window->Action(kFitSecond)->isEnabled());
  EXPECT_FALSE(window->Action(kOpenDisplay)->isEnabled());
  EXPECT_FALSE(window->Action(kColor)->isEnabled());
  window->RunCommand(kSaveAs);
  EXPECT_EQ(Said(), std::vector<std::string>{"beep"}) << "no saving while two molecules are shown";
  messages.entries.clear();

  window->RunCommand(kFitSecond);
  EXPECT_EQ(Said(), std::vector<std::string>{"Root mean square  :    0.000\n"});
  // After the fit the command stays disabled while this second molecule is shown.
  EXPECT_FALSE(window->Action(kFitSecond)->isEnabled());
  const std::vector<QPointF> first = Drawn(*window->view()->scene()), second = Drawn(*window->view()->secondScene());
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_LT(QLineF(first[i], second[i]).length(), 1.0) << "they coincide";

  window->RunCommand(kLoadSecond);
  EXPECT_FALSE(window->view()->HasSecondMolecule());
  EXPECT_EQ(window->Action(kLoadSecond)->text(), "&Load Second...");
  EXPECT_TRUE(window->view()->options().showColors);
  EXPECT_TRUE(window->Action(kOpenDisplay)->isEnabled());
  messages.entries.clear();
  window->RunCommand(kFitSecond);
  EXPECT_EQ(Said(), std::vector<std::string>{"beep"});
  picker.answers.push_back(Path("none.kbf"));
  messages.entries.clear();
  window->RunCommand(kLoadSecond);
  EXPECT_EQ(Said(), std::vector<std::string>{"This file doesn't exist"});
}

TEST_F(SecondMolecule, SaveAsWritesTheFormatOfTheChosenFilterWithTheExportScale) {
  Show(nitrobenzene);
  // Turned a quarter about z: the files hold the points as shown.
  ASSERT_EQ(window->view()->SetStep(90), 90);
  window->view()->Rotate(2, 1);
  Molecule shown;
  ASSERT_TRUE(window->view()->CopyMolecule(shown));
  {
    testing_support::ModalAnswer answer([](QDialog* d) {
      auto* dialog = qobject_cast<ExportOptionsDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Export options");
      // The field holds percent: 100 at first, and 250 becomes the export scale 2.5. The next
      // dialog opens with 250, so the scale lasts beyond one save.
      EXPECT_EQ(dialog->scaleField()->value(), 100);
      dialog->scaleField()->setValue(250);
      dialog->accept();
    });
    picker.answers.push_back(Path("out.pdb"));
    picker.filters.push_back("Brookhaven Protein Database (*.pdb)");
    window->RunCommand(kSaveAs);
    EXPECT_TRUE(answer.answered());
  }
  EXPECT_FLOAT_EQ(window->view()->exportScale(), 2.5f);
  EXPECT_EQ(ReadFile(Path("out.pdb")), PdbText(shown, 2.5f));
  {
    // Cancel keeps the scale and still writes.
    testing_support::ModalAnswer answer([](QDialog* d) {
      EXPECT_EQ(qobject_cast<ExportOptionsDialog*>(d)->scaleField()->value(), 250);
      d->reject();
    });
    picker.answers.push_back(Path("out.vx3"));
    picker.filters.push_back("Vantix Format (*.vx3)");
    window->RunCommand(kSaveAs);
  }
  EXPECT_EQ(ReadFile(Path("out.vx3")), VantixText(shown, 2.5f, messages));
  {
    // The filter chooses the format, whatever the name ends with.
    testing_support::ModalAnswer answer([](QDialog* d) { d->accept(); });
    picker.answers.push_back(Path("shown.vx3"));
    picker.filters.push_back("Brookhaven Protein Database (*.pdb)");
    window->RunCommand(kSaveAs);
  }
  EXPECT_EQ(ReadFile(Path("shown.vx3")), PdbText(shown, 2.5f));
  const std::string title = window->windowTitle().toStdString();
  picker.answers.push_back(Path("copy.kbf"));
  // No dialog answer is prepared for this save: a molecule list is written without asking for
  // export options, and the window title takes the new name.
  window->RunCommand(kSaveAs);
  EXPECT_EQ(window->windowTitle(), "Rotasco 3.1 - [copy.kbf]");
  EXPECT_NE(title, window->windowTitle().toStdString());
  {
    testing_support::ModalAnswer answer([](QDialog* d) { d->accept(); });
    // A folder stands where the file would go: the write fails and says so.
    std::filesystem::create_directories(Path("blocked.sdf.tmp"));
    picker.answers.push_back(Path("blocked.sdf"));
    picker.filters.push_back("MDL MolFile (*.sdf)");
    messages.entries.clear();
    window->RunCommand(kSaveAs);
  }
  EXPECT_EQ(Said(), std::vector<std::string>{"General error no. 6!"});
  EXPECT_FALSE(std::filesystem::exists(Path("blocked.sdf")));
}

}  // namespace
