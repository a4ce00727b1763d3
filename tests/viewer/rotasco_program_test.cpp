// The program rotasco of the installation tree, started as a user starts it.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "gui/ini_file.h"
#include "support/temp_dir_test.h"

namespace {

class RotascoProgram : public testing_support::TempDirTest {};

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
