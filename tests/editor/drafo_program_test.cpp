// The program drafo of the installation tree, started as a user starts it.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "editor/edit_model.h"
#include "kbf/kbf_molecule.h"

namespace {

class DrafoProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Runs drafo offscreen without splash and with its own settings file; the exit code.
  int Run(const QStringList& arguments, std::string* out = nullptr, bool splash_env = true) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KARVEN_INI", dir_.filePath("karven.ini"));
    if (splash_env) env.insert("KARVEN_NO_SPLASH", "1");
    process.setProcessEnvironment(env);
    process.start(KARVEN_DRAFO, arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    if (out != nullptr) *out = process.readAllStandardOutput().toStdString();
    return process.exitCode();
  }

  // The colours of the picture at every fourth pixel.
  static std::set<QRgb> Colours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
      for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
    }
    return colours;
  }

  QTemporaryDir dir_;
};

TEST_F(DrafoProgram, HelpAndVersionAnswerWithoutADisplay) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  process.setProcessEnvironment(env);
  for (const char* option : {"--help", "--version"}) {
    process.start(KARVEN_DRAFO, {option});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << option;
    EXPECT_EQ(process.exitCode(), 0) << option;
    const std::string out = process.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find(std::string(option) == "--help" ? "Usage: drafo" : "drafo 3.5"), std::string::npos) << out;
  }
  process.start(KARVEN_DRAFO, {"--frobnicate"});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 2);
}

TEST_F(DrafoProgram, AScreenshotOfTheEmptyWindowIsNotBlank) {
  const QString shot = dir_.filePath("empty.png");
  std::string out;
  ASSERT_EQ(Run({"--screenshot", shot}, &out), 0);
  EXPECT_EQ(out, "Drafo 3.5 \n");
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 400);
  EXPECT_GT(Colours(image).size(), 4u) << "a blank picture";
}

TEST_F(DrafoProgram, AFileOfTheCommandLineIsOpenOnceTheWindowShows) {
  // Propane with its hydrogens, written through the editor's model.
  const std::string path = dir_.filePath("propane.kbf").toStdString();
  {
    EditModel model(nullptr);
    model.AddAtom(-3000, 0);
    model.AddAtom(0, 1500);
    model.AddAtom(3000, 0);
    ASSERT_TRUE(model.SetBondChecked(0, 1, 1));
    ASSERT_TRUE(model.SetBondChecked(1, 2, 1));
    ASSERT_TRUE(model.CheckComplete("", true, EditModel::kHydrogen));
    model.SetName("propane");
    ASSERT_TRUE(model.SaveKbf(path));
  }
  const QString empty_shot = dir_.filePath("empty.png");
  const QString shot = dir_.filePath("propane.png");
  std::string out;
  ASSERT_EQ(Run({"--screenshot", shot, QString::fromStdString(path)}, &out), 0);
  EXPECT_EQ(out, "Drafo 3.5 [" + path + "]\n");
  ASSERT_EQ(Run({"--screenshot", empty_shot}), 0);
  const QImage drawn(shot), empty(empty_shot);
  ASSERT_FALSE(drawn.isNull());
  ASSERT_EQ(drawn.size(), empty.size());
  // The drawing and the preview show the molecule: many pixels differ from the empty window.
  int differ = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) differ += drawn.pixel(x, y) != empty.pixel(x, y);
  }
  EXPECT_GT(differ, 500);
  // A missing file is told (on standard error in the screenshot run) and leaves the empty drawing.
  ASSERT_EQ(Run({"--screenshot", shot, dir_.filePath("missing.kbf")}, &out), 0);
  EXPECT_EQ(out, "Drafo 3.5 \n");
}

}  // namespace
