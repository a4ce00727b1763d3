// 3D placement runs of the viewer with the real molecule driver and its force-field tables: lists keep every
// molecule, a missing table is explained, an abort keeps the partial placement, SD files give their list.
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "gui/file_picker.h"
#include "gui/ini_file.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "moldriver/zugriff.h"
#include "support/gui_harness.h"
#include "support/temp_dir_test.h"
#include "viewer/molecule_view.h"
#include "viewer/optimization_dialog.h"
#include "viewer/viewer_main_window.h"
#include "viewer/viewer_messages.h"
#include "viewer/viewer_start.h"
#include "viewer_test_files.h"

namespace {

using namespace viewer_menu;
namespace fs = std::filesystem;

// Fixture with a real window and driver, while file choices and messages are recorded. The window
// is built on the other members and therefore declared last, so that it is destroyed before them.
class RealPlacement : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    // The base class comes first, because dir() is used from the next line on.
    TempDirTest::SetUp();
    ini = std::make_unique<IniFile>((dir() / "karven.ini").string());
    MakeWindow(std::string(KARVEN_FORCEFIELD_TABLES) + "/");
  }

  void MakeWindow(const std::string& folder) {
    // The colour chooser answers with an empty optional, which stands for no choice. A second call
    // replaces the window but keeps driver, picker and messages, so earlier entries remain.
    window = std::make_unique<ViewerMainWindow>(
        *ini, driver, messages, picker, [](const QColor&, QWidget*) { return std::optional<QColor>(); }, folder);
  }

  std::string Path(const std::string& name) const { return (dir() / name).string(); }

  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.text);
    return out;
  }

  // The molecules of a list with their energies.
  static std::vector<Molecule> ReadList(const std::string& path) {
    KBF kbf;
    kbf.open(path, KBF::kRead | KBF::k3D);
    std::vector<Molecule> out;
    // A list that failed to open is not asked for its count. The result is then empty, the check
    // below reports the path, and callers stop at their size assertion.
    const unsigned long count = kbf.fail() == 0 ? kbf.molC() : 0;
    for (unsigned long n = 0; n < count; ++n) {
      out.emplace_back();
      kbf.getMolecule(n, out.back());
    }
    EXPECT_EQ(kbf.fail(), 0) << path;
    return out;
  }

  void Optimize(const std::string& path, const std::string& filter = "") {
    // The answer and its filter have to be queued before the command, which asks the picker while
    // it runs. The tests look at files and window as soon as this returns, so the run must be over
    // by then.
    picker.answers.push_back(path);
    picker.filters.push_back(filter);
    window->RunCommand(kOpenOptimization);
  }

  ZUGRIFF driver;
  RecordingUserMessages messages;
  RecordingFilePicker picker;
  std::unique_ptr<IniFile> ini;
  std::unique_ptr<ViewerMainWindow> window;
};

TEST_F(RealPlacement, AListOfThreeIsPlacedAndKeepsEveryMolecule) {
  const Molecule ethanol = viewer_test::ImportRecord(viewer_test::FixtureRecord("ethanol"));
  // Three copies with energy -1, a mark that shows afterwards which entries were placed.
  const std::string path = viewer_test::WriteKbf(Path("three.kbf"), ethanol, -1.0f, 3);
  // Switched on before the run only to see that the run hands the flag back.
  window->displayFlags().showAtomNames = true;
  int reports = 0;
  QObject::connect(window.get(), &ViewerMainWindow::optimizationProgress, [&](int calls) { reports = calls; });
  Optimize(path);
  EXPECT_GT(reports, 0);
  ASSERT_TRUE(window->MoleculeShown()) << testing::PrintToString(Said());
  const std::vector<Molecule> list = ReadList(path);
  ASSERT_EQ(list.size(), 3u);
  const float energy = window->view()->scene()->molecule().getEnergy();
  EXPECT_NE(energy, -1.0f);
  // Only the first molecule is placed: its stored energy is that of the molecule shown, while the
  // other two still have -1.
  EXPECT_FLOAT_EQ(list[0].getEnergy(), energy);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(list[static_cast<size_t>(n)].atomC(), ethanol.atomC()) << n;
  EXPECT_FLOAT_EQ(list[1].getEnergy(), -1.0f);
  EXPECT_FLOAT_EQ(list[2].getEnergy(), -1.0f);
  // C-O of the placement about 1.43 angstrom (C 0, C 1, O 2 in the record).
  ASSERT_TRUE(list[0].has3D());
  const AtomXYZ c = list[0].atom3D(1), o = list[0].atom3D(2);
  EXPECT_NEAR(std::hypot(c.x - o.x, c.y - o.y, c.z - o.z), 1.43, 0.05);
  EXPECT_TRUE(window->displayFlags().showAtomNames) << "the flags are back";
  // Opened for display now, the stored placement is shown without a run.
  reports = 0;
  ASSERT_EQ(window->DisplayFile(path, 1), 0);
  EXPECT_EQ(reports, 0);
}

TEST_F(RealPlacement, AMissingAngleTableIsExplained) {
  const fs::path tables = dir() / "bin";
  fs::create_directories(tables);
  // These three tables are present, so that an.tab is the only one to be missed.
  for (const char* name : {"bd.tab", "nb.tab", "to.tab"}) {
    fs::copy_file(fs::path(KARVEN_FORCEFIELD_TABLES) / name, tables / name);
  }
  // Builds the window again on the incomplete folder, replacing the one from SetUp.
  MakeWindow(tables.string() + "/");
  const std::string path = viewer_test::WriteKbf(
      Path("unplaced.kbf"), viewer_test::ImportRecord(viewer_test::FixtureRecord("ethanol")), -1.0f);
  const std::string before = viewer_test::ReadBytes(path);
  Optimize(path);
  EXPECT_EQ(Said(), std::vector<std::string>{"\n\n" + std::string(80, '+') +
                                             "\nRuntime messages of the driver:\n\n"
                                             "The angle table file an.tab for 3D-optimization is\n"
                                             "missing or cannot be opened.\n"});
  // A run that could not start leaves the list byte for byte as it was, shows nothing, and gives
  // the menu back.
  EXPECT_EQ(viewer_test::ReadBytes(path), before);
  EXPECT_FALSE(window->MoleculeShown());
  EXPECT_TRUE(window->menuBar()->isEnabled());
}

TEST_F(RealPlacement, AnAbortFromTheThirdReportKeepsThePartialPlacement) {
  const std::string path = viewer_test::WriteKbf(
      Path("unplaced.kbf"), viewer_test::ImportRecord(viewer_test::FixtureRecord("triphenylphosphine")), -1.0f);
  int reports = 0;
  QObject::connect(window.get(), &ViewerMainWindow::optimizationProgress, [&](int calls) {
    reports = calls;
    // The click happens inside the signal, while the driver is still in its run; there is no other
    // moment to reach the button, as Optimize returns only afterwards.
    if (calls == 3) window->progressDialog()->abortButton()->click();
  });
  Optimize(path);
  EXPECT_EQ(reports, 3) << "the driver stopped at the report after the click";
  ASSERT_FALSE(messages.entries.empty());
  // Only the first message is compared, so further ones may follow it.
  EXPECT_EQ(messages.entries.front().text, "\n\n" + std::string(80, '+') +
                                               "\nRuntime messages of the driver:\n\n"
                                               "The 3D-calculation of the driver was aborted.\n"
                                               "The molecule in question is only partially optimized.\n");
  const std::vector<Molecule> list = ReadList(path);
  ASSERT_EQ(list.size(), 1u);
  // The list was written with -1, so a value from -0.5 up shows that the energy was replaced.
  EXPECT_GE(list[0].getEnergy(), -0.5f) << "the partial placement with its energy";
  EXPECT_TRUE(list[0].has3D());
  EXPECT_TRUE(window->MoleculeShown());
}

TEST_F(RealPlacement, AnSdFileIsPlacedIntoTheListOfItsFirstSixCharacters) {
  const std::string record = viewer_test::FixtureRecord("ethanol");
  // A name shorter than six characters is used whole: "ab" gives ab_1.kbf, while "benzaldehyde" is
  // cut to "benzal" and gives benzal_1.kbf.
  for (auto [sd, kbf] : {std::pair{"ab.sdf", "ab_1.kbf"}, std::pair{"benzaldehyde.sdf", "benzal_1.kbf"}}) {
    Optimize(viewer_test::WriteText(Path(sd), record), "MDL MolFile (*.sdf)");
    const std::vector<Molecule> list = ReadList(Path(kbf));
    ASSERT_EQ(list.size(), 1u) << kbf;
    // Ethanol's two carbons and its oxygen; hydrogens are not counted as atoms.
    EXPECT_EQ(list[0].atomC(), 3u);
    EXPECT_FLOAT_EQ(list[0].getEnergy(), window->view()->scene()->molecule().getEnergy());
  }
  EXPECT_TRUE(window->MoleculeShown());
}

TEST_F(RealPlacement, SaveAsWritesTheChosenKindAndTheViewerReadsItBack) {
  const std::string path = viewer_test::WriteKbf(
      Path("unplaced.kbf"), viewer_test::ImportRecord(viewer_test::FixtureRecord("ethanol")), -1.0f);
  Optimize(path);
  ASSERT_TRUE(window->MoleculeShown());
  Molecule shown;
  // Copied before saving, since DisplayFile below replaces what the window shows.
  ASSERT_TRUE(window->view()->CopyMolecule(shown));
  const struct {
    const char* name;
    const char* filter;
    int reader;  // kind for DisplayFile, 0 for none
  } kinds[] = {{"copy.kbf", "", 1},
               {"copy.sdf", "MDL MolFile (*.sdf)", 2},
               {"copy.pdb", "Brookhaven Protein Database (*.pdb)", 0},
               {"copy.vx3", "Vantix Format (*.vx3)", 0}};
  for (const auto& kind : kinds) {
    picker.answers.push_back(Path(kind.name));
    picker.filters.push_back(kind.filter);
    // The export scale the coordinate formats ask for is left as it is.
    std::optional<testing_support::ModalAnswer> keep;
    // The answer has to be ready before the command, because the dialog holds it up until
    // accepted. The KBF case has no filter and asks for no scale, so no answer is set; the
    // optional ends with each pass.
    if (*kind.filter != '\0') keep.emplace([](QDialog* d) { d->accept(); });
    window->RunCommand(kSaveAs);
    ASSERT_TRUE(fs::exists(Path(kind.name))) << kind.name;
  }
  EXPECT_NE(viewer_test::ReadBytes(Path("copy.pdb")).find("HETATM"), std::string::npos);
  for (const auto& kind : kinds) {
    // Kinds with reader 0 are not opened again; for them it counts that the file exists, and for
    // PDB also that it has HETATM lines.
    if (kind.reader == 0) continue;
    ASSERT_EQ(window->DisplayFile(Path(kind.name), kind.reader), 0) << kind.name;
    Molecule back;
    ASSERT_TRUE(window->view()->CopyMolecule(back));
    ASSERT_EQ(back.atomC(), shown.atomC());
    // The same shape: the C-O distance as saved.
    auto d = [](const Molecule& m) {
      // Atoms 1 and 2 are the C-O pair. A distance does not change when the molecule is shifted or
      // turned, so the comparison does not depend on its position.
      const AtomXYZ a = m.atom3D(1), b = m.atom3D(2);
      return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
    };
    // The tolerance leaves room for the rounded decimals of the SD copy.
    EXPECT_NEAR(d(back), d(shown), 0.01) << kind.name;
  }
}

}  // namespace
