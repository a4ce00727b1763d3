// The program drafo of the installation tree, started as a user starts it.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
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

// A device or a FIFO as the settings file: drafo starts with the defaults, ends, and says why. The device is a
// node of the test's own (the same device as /dev/zero), so that nothing could ever be saved over /dev/zero.
TEST_F(DrafoProgram, ABadSettingsFileNeitherCrashesNorHangsTheEditor) {
  if (::geteuid() != 0) GTEST_SKIP() << "a device node of the test's own needs root";
  const std::string ini = dir_.filePath("karven.ini").toStdString();
  const std::string zero = dir_.filePath("zero").toStdString();
  ASSERT_EQ(::mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to a zero device");
    std::filesystem::remove(ini);
    if (fifo) ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    else std::filesystem::create_symlink(zero, ini);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KARVEN_INI", QString::fromStdString(ini));
    env.insert("KARVEN_NO_SPLASH", "1");
    process.setProcessEnvironment(env);
    process.start(KARVEN_DRAFO, {"--screenshot", dir_.filePath("bad.png")});
    ASSERT_TRUE(process.waitForFinished(120000));
    const std::string errors = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << errors;
    EXPECT_NE(errors.find(ini + " cannot be read"), std::string::npos) << errors;
  }
  struct stat st {};
  EXPECT_TRUE(::stat(zero.c_str(), &st) == 0 && S_ISCHR(st.st_mode));
}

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
