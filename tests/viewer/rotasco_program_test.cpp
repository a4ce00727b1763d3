// The program rotasco of the installation tree, started as a user starts it.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "gui/ini_file.h"
#include "support/temp_dir_test.h"
#include "viewer_test_files.h"

namespace {

class RotascoProgram : public testing_support::TempDirTest {
 protected:
  // Runs rotasco offscreen with the settings file and the arguments; the exit code.
  int Run(const QString& ini, const QStringList& arguments, std::string* errors = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KARVEN_INI", ini);
    process.setProcessEnvironment(env);
    process.start(KARVEN_ROTASCO, arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    if (errors != nullptr) *errors = process.readAllStandardError().toStdString();
    return process.exitCode();
  }

  // Pixels of the picture within `tolerance` of the colour in each component.
  static int PixelsNear(const QImage& image, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
             std::abs(c.blue() - colour.blue()) <= tolerance;
      }
    }
    return n;
  }
};

TEST_F(RotascoProgram, ScreenshotShowsTheWindowAndTheSettingsAreWritten) {
  const QString ini = QString::fromStdString((dir() / "karven.ini").string());
  const QString shot = QString::fromStdString((dir() / "rotasco.png").string());
  {
    std::ofstream(ini.toStdString()) << "[Rotasco]\nSize=640 400\nPosition=-20 -30\nBalls=Yes\n";
  }
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("KARVEN_INI", ini);
  process.setProcessEnvironment(env);
  process.start(KARVEN_ROTASCO, {"--no-splash", "--screenshot", shot});
  ASSERT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

  QImage image(shot);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(640, 400));
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 2u) << "a blank picture";

  IniFile written(ini.toStdString());
  written.SelectGroup("Rotasco");
  EXPECT_EQ(written.Read("Maximize"), "No");
  EXPECT_EQ(written.Read("Size"), "640 400");
  EXPECT_EQ(written.Read("Position"), "-20 -30");
  EXPECT_EQ(written.Read("Balls"), "Yes");
  EXPECT_EQ(written.Read("Projection"), "Parallel");
}

}  // namespace

namespace {

// A device or a FIFO as the settings file, or a folder left where its lock belongs: rotasco starts with the
// defaults, ends, and says what happened to the settings.
TEST_F(RotascoProgram, ABadSettingsFileNeitherCrashesNorHangsTheViewer) {
  struct Case {
    const char* what;
    const char* said;
    void (*plant)(const std::string& ini);
  };
  // The devices are nodes of their own in the test's folder (the same devices as /dev/zero and /dev/urandom),
  // linked to as a user's settings file might be: a save that went wrong replaces those nodes only.
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes of the test's own need root";
  const std::string zero = (dir() / "zero").string(), urandom = (dir() / "urandom").string();
  {
    ASSERT_EQ(::mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    ASSERT_EQ(::mknod(urandom.c_str(), S_IFCHR | 0666, makedev(1, 9)), 0);
  }
  static std::string zero_link, urandom_link;
  zero_link = zero;
  urandom_link = urandom;
  const Case cases[] = {
      {"a link to a zero device", "cannot be read",
       [](const std::string& ini) { std::filesystem::create_symlink(zero_link, ini); }},
      {"a link to a random device", "cannot be read",
       [](const std::string& ini) { std::filesystem::create_symlink(urandom_link, ini); }},
      {"a FIFO", "cannot be read", [](const std::string& ini) { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }},
      {"a stale lock folder", "cannot be saved",
       [](const std::string& ini) {
         std::ofstream(ini) << "[Rotasco]\nSize=640 400\n";
         std::filesystem::create_directories(ini + ".lock/inside");
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ini = (dir() / ("bad" + std::to_string(n++) + ".ini")).string();
    c.plant(ini);
    const QString shot = QString::fromStdString((dir() / "bad.png").string());
    std::string errors;
    EXPECT_EQ(Run(QString::fromStdString(ini), {"--no-splash", "--screenshot", shot}, &errors), 0) << errors;
    EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    EXPECT_FALSE(QImage(shot).isNull());
  }
  // Nothing was saved over what the names stood for.
  struct stat st {};
  for (const std::string& device : {zero, urandom})
    EXPECT_TRUE(::stat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) << device;
  EXPECT_TRUE(::lstat((dir() / "bad2.ini").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST_F(RotascoProgram, AnSdFileOfTheCommandLineIsDrawnInTheColoursOfItsAtoms) {
  const QString ini = QString::fromStdString((dir() / "karven.ini").string());
  const QString shot = QString::fromStdString((dir() / "nitrobenzene.png").string());
  {
    std::ofstream(ini.toStdString()) << "[Rotasco]\nSize=600 500\n[RotascoColors]\nBackground=0 0 0\n"
                                        "O=65535 0 0\nN=0 0 65535\nC=65535 65535 65535\n";
  }
  const std::string sd = viewer_test::WriteText((dir() / "nitrobenzene.sdf").string(),
                                                viewer_test::FixtureRecord("nitrobenzene"));
  std::string errors;
  ASSERT_EQ(Run(ini, {"--no-splash", "--screenshot", shot, QString::fromStdString(sd)}, &errors), 0) << errors;
  QImage image(shot);
  ASSERT_FALSE(image.isNull());
  // Two N-O bond halves in red, the C-N and N-O halves of nitrogen in blue, six ring bonds in white: each
  // at least a few dozen pixels; the rest is the black background.
  EXPECT_GT(PixelsNear(image, Qt::red, 40), 40);
  EXPECT_GT(PixelsNear(image, Qt::blue, 40), 40);
  EXPECT_GT(PixelsNear(image, Qt::white, 40), 200);
  EXPECT_GT(PixelsNear(image, Qt::black, 10), image.width() * image.height() / 2);
  EXPECT_EQ(PixelsNear(image, Qt::green, 40), 0) << "nothing of the line colour while atom colours are on";
}

}  // namespace

namespace {

TEST_F(RotascoProgram, ScriptedStepsZoomThePictureAndAnUnknownStepEndsWithCodeTwo) {
  const QString ini = QString::fromStdString((dir() / "karven.ini").string());
  {
    std::ofstream(ini.toStdString()) << "[Rotasco]\nSize=600 500\n[RotascoColors]\nBackground=0 0 0\n";
  }
  const std::string sd = viewer_test::WriteText((dir() / "nitrobenzene.sdf").string(),
                                                viewer_test::FixtureRecord("nitrobenzene"));
  // The width of what is drawn on the view: the view is the black area; the molecule the bright pixels
  // within it.
  // The width of what is drawn on the view: the view is the longest black run of a row near the bottom of
  // the window (below the molecule) and of a column near its left edge; the molecule is the bright pixels
  // within it.
  auto drawn_width = [](const QImage& image) {
    auto longest = [](int n, auto black) {
      int best_from = 0, best = 0;
      for (int i = 0, run = 0; i < n; ++i) {
        run = black(i) ? run + 1 : 0;
        if (run > best) best = run, best_from = i - run + 1;
      }
      return std::pair(best_from, best_from + best - 1);
    };
    const int row = image.height() * 9 / 10;
    const std::pair<int, int> across =
        longest(image.width(), [&](int x) { return image.pixel(x, row) == qRgb(0, 0, 0); });
    const int left = across.first, right = across.second;
    const auto [top, bottom] =
        longest(image.height(), [&](int y) { return image.pixel(left + 2, y) == qRgb(0, 0, 0); });
    int from = right, to = left;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        if (qGray(image.pixel(x, y)) < 60) continue;
        from = std::min(from, x);
        to = std::max(to, x);
      }
    }
    return to - from;
  };
  const QString rest = QString::fromStdString((dir() / "rest.png").string());
  const QString zoomed = QString::fromStdString((dir() / "zoomed.png").string());
  std::string errors;
  ASSERT_EQ(Run(ini, {"--no-splash", "--screenshot", rest, "--steps", "balls", QString::fromStdString(sd)}, &errors), 0)
      << errors;
  ASSERT_EQ(Run(ini, {"--no-splash", "--screenshot", zoomed, "--steps", "balls,zoom20", QString::fromStdString(sd)},
                &errors),
            0)
      << errors;
  // 1.02^20 = 1.49 times as large, less the balls' fixed size.
  const QImage a(rest), b(zoomed);
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  ASSERT_GT(drawn_width(a), 50);
  EXPECT_GT(drawn_width(b), drawn_width(a) * 1.35);
  EXPECT_LT(drawn_width(b), drawn_width(a) * 1.6);
  EXPECT_EQ(Run(ini, {"--no-splash", "--screenshot", rest, "--steps", "spin3", QString::fromStdString(sd)}, &errors), 2);
}

}  // namespace
