// The program kbfview of the installation tree, started as the workbench's View starts it.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gui/structure_drawer.h"
#include "kbfview_fixture.h"

namespace {

// Runs the built viewer as a separate process and judges it by exit code, error output and the
// picture it saves. HandOver writes the list and the recording launcher keeps the call; its file
// name and working folder go on to Run, so the process starts from what the hand-over asked for.
// The picture is read back and checked by pixel counts and by TitleBands, which expects one grey
// area per cell.
class KbfViewProgram : public kbfview_testing::HandoverTest {
 protected:
  // Runs the program offscreen with the arguments in the folder; the exit code, and its error output.
  int Run(const QStringList& arguments, const std::string& folder, std::string* errors) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt picks its platform plugin from this variable, so no display is needed; the rest of the
    // environment is inherited.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    // A bare file name among the arguments resolves only against this folder.
    process.setWorkingDirectory(QString::fromStdString(folder));
    process.start(KARVEN_KBFVIEW, arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    *errors = process.readAllStandardError().toStdString();
    // After a crash the exit code means nothing; -1 matches neither the 0 nor the 2 the tests
    // expect.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
};

// The grey title bands of the cells in the picture: 4-connected areas of the band colour of at least
// `least` pixels (the cell frames part neighbouring bands).
int TitleBands(const QImage& image, int least) {
  const QColor band = StructureDrawer::StandardColour(StructureDrawer::kGrey);
  std::vector<char> seen(static_cast<std::size_t>(image.width() * image.height()), 0);
  auto is_band = [&](int x, int y) { return image.pixelColor(x, y) == band; };
  int bands = 0;
  for (int y0 = 0; y0 < image.height(); ++y0) {
    for (int x0 = 0; x0 < image.width(); ++x0) {
      if (seen[static_cast<std::size_t>(y0 * image.width() + x0)] || !is_band(x0, y0)) continue;
      int area = 0;
      std::vector<std::pair<int, int>> stack = {{x0, y0}};
      // Marked when pushed, not when popped, so a pixel reached from two neighbours is counted
      // once.
      seen[static_cast<std::size_t>(y0 * image.width() + x0)] = 1;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++area;
        for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}}) {
          if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height()) continue;
          char& s = seen[static_cast<std::size_t>(ny * image.width() + nx)];
          if (s || !is_band(nx, ny)) continue;
          s = 1;
          stack.push_back({nx, ny});
        }
      }
      // The comparison adds 1 or 0: with `least` 500, an area of 499 pixels is passed over.
      bands += area >= least;
    }
  }
  return bands;
}

TEST_F(KbfViewProgram, StartedAsTheHandOverStartsItTheScreenshotShowsTheNineHeptanes) {
  HandOver(Generate("C7H16"));
  ASSERT_EQ(launcher_.calls.size(), 1u);
  const RecordingLauncher::Call& call = launcher_.calls[0];
  EXPECT_EQ(std::filesystem::path(call.program).filename(), "kbfview");
  ASSERT_EQ(call.arguments.size(), 1u);
  EXPECT_EQ(call.arguments[0].find('/'), std::string::npos) << "the bare file name";
  const std::string shot = (dir() / "heptanes.png").string();
  std::string errors;
  ASSERT_EQ(Run({QString::fromStdString(call.arguments[0]), "--screenshot", QString::fromStdString(shot)},
                call.working_folder, &errors),
            0)
      << errors;
  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  std::set<QRgb> colours;
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      colours.insert(image.pixel(x, y));
      dark += qGray(image.pixel(x, y)) < 128;
    }
  }
  EXPECT_GT(colours.size(), 8u) << "a blank picture";
  // At least 541 pixels darker than mid-grey, an average of about 60 for each structure.
  EXPECT_GT(dark, 9 * 60) << "the bonds of nine structures";
  EXPECT_EQ(TitleBands(image, 500), 9);
}

TEST_F(KbfViewProgram, AFileThatIsNoListIsReportedAndTheWindowStillShows) {
  const std::string folder = dir().string();
  { std::ofstream(dir() / "broken.kbf") << "C7H16\n"; }
  const std::string shot = (dir() / "broken.png").string();
  std::string errors;
  // An unreadable list still ends with 0: the reason goes to the error output and the screenshot
  // is written all the same.
  EXPECT_EQ(Run({"broken.kbf", "--screenshot", QString::fromStdString(shot)}, folder, &errors), 0) << errors;
  EXPECT_NE(errors.find("no KBF molecule list"), std::string::npos) << errors;
  EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());
  // A cell that is no number, an unknown option and a second file: a wrong command line ends with
  // 2 and the usage text, unlike a bad file.
  for (const QStringList& wrong : {QStringList{"--cell", "none"}, QStringList{"--zoom", "3"}, QStringList{"a.kbf", "b.kbf"}}) {
    EXPECT_EQ(Run(wrong, folder, &errors), 2) << wrong.join(' ').toStdString();
    EXPECT_NE(errors.find("Usage: kbfview"), std::string::npos) << errors;
  }
}

}  // namespace
