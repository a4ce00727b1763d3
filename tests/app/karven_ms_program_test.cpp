// The program karven-ms copied into an installation tree of its own and started as a user starts it.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "workbench/app_identity.h"
#include "app_fixture.h"
#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

// Each test works on a fresh copy of the program under its own temporary directory, so files the
// program leaves beside its bin folder cannot carry over from one test to the next.
class KarvenMsProgram : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Paths are built by plain string concatenation, so root_ has to keep its trailing slash.
    root_ = (dir() / "inst").string() + "/";
    fs::create_directories(root_ + "bin");
    fs::copy_file(KARVEN_MS, root_ + "bin/karven-ms");
  }

  // Blocks until the program has ended or 120 seconds have passed. The returned pointer is to the
  // member process_, so exit code and output are read from it afterwards and stay valid for the
  // rest of the test.
  QProcess* Start(const std::string& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform needs no display, so the tests also run on a machine without a
    // screen.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir() / "config").string()));
    process_.setProcessEnvironment(env);
    // When left empty, the program inherits the working folder of the test process.
    if (!working_folder_.empty()) process_.setWorkingDirectory(QString::fromStdString(working_folder_));
    process_.start(QString::fromStdString(program), arguments);
    // A timeout is recorded as a failure but does not stop the test here: the ASSERT form returns
    // without a value and would not compile in a function that returns a pointer.
    EXPECT_TRUE(process_.waitForFinished(120000));
    return &process_;
  }

  std::string root_;
  std::string working_folder_;
  QProcess process_;
};

TEST_F(KarvenMsProgram, StartsWithTheFileOfTheCommandLineAndCleansUpAtExit) {
  // Two spectra; the element info file is missing, so the atom table comes from atoms2.tab.
  {
    // The enclosing block closes the stream, so both records are on disk before the program reads
    // them.
    std::ofstream out(dir() / "two.tra", std::ios::binary);
    TranSpecWin a = app_testing::Spectrum(30, {{30, 100}, {31, 20}, {44, 60}});
    TranSpecWin b = app_testing::Spectrum(12, {{12, 100}, {13, 5}});
    out << static_cast<TranSpec&>(a) << static_cast<TranSpec&>(b);
  }
  const std::string id = ReadUserId();
  // The first instance's files lie in the user's private folder "tmp/<id>/".
  const std::string own = root_ + "tmp/" + id + "/";
  fs::create_directories(own);
  // Planted so that the check for its absence after the run proves a deletion.
  std::ofstream(own + id + ".kbf") << "left from an earlier run";
  const QString shot = QString::fromStdString((dir() / "karven-ms.png").string());

  QProcess* p = Start(root_ + "bin/karven-ms", {"--screenshot", shot, QString::fromStdString((dir() / "two.tra").string())});
  const std::string out = p->readAllStandardOutput().toStdString();
  const std::string err = p->readAllStandardError().toStdString();
  ASSERT_EQ(p->exitCode(), 0) << err;
  // Ident:12 matches the first argument of b, the record written second, not the 30 of a.
  EXPECT_NE(out.find("two.tra - KARVEN-MS Spectra:2 Num:1 Ident:12"), std::string::npos) << out;
  const std::string warning = "Warning Messages occured;\n see " + own + id + ".wrn for details";
  EXPECT_NE(err.find(warning), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(root_ + "bin/atoms2.tab"));

  struct stat st {};
  // lstat reports a symbolic link as a link, so S_ISDIR holds only for a real directory. The path
  // is built without the slash that ends own, since a trailing slash would make the link be
  // followed.
  ASSERT_EQ(::lstat((root_ + "tmp/" + id).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask keeps the setuid, setgid and sticky bits too, so one of those set would also fail the
  // comparison.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(own + id + ".kbf"));

  QImage image(shot);
  ASSERT_FALSE(image.isNull());
  std::set<QRgb> colours;
  // Sampling every second pixel in both directions reads about a quarter of the picture; at least
  // three colours must turn up.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 2u) << "a blank picture";
}

TEST_F(KarvenMsProgram, ModuleLogsGoToTheRunFolderNotTheWorkingFolder) {
  // A record whose connection table has a bond of multiplicity 0: the spectra module logs it to "tra.err".
  {
    std::ofstream out(dir() / "bad.tra", std::ios::binary);
    out << "/IDENT 1 0\n" << std::string(15, ' ') << "x 5\n"
        << "/CONTAB 4 2\n   1   0  12   0  0   100   200     0\n  1  2 0\n"
        << "   2   0  16   0  0   150   200     0\n  1  1 1\n"
        << "/PEAKS 1 1\n 41.0 100.00\n/EOR 0 0\n";
  }
  // Must be set before Start, which reads it. The folder begins empty, so anything found in it
  // later was written during the run.
  working_folder_ = (dir() / "started_here").string();
  fs::create_directories(working_folder_);
  const QString shot = QString::fromStdString((dir() / "shot.png").string());
  QProcess* p = Start(root_ + "bin/karven-ms", {"--screenshot", shot, QString::fromStdString((dir() / "bad.tra").string())});
  ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  const std::string run_folder = root_ + "tmp/" + ReadUserId() + "/";
  EXPECT_TRUE(fs::exists(run_folder + "tra.err"));
  EXPECT_TRUE(fs::is_empty(working_folder_)) << "the program wrote into the folder it was started from";
}

TEST_F(KarvenMsProgram, RefusesToRunOutsideABinFolder) {
  // This copy lies directly in the root, beside bin, so its parent folder is inst.
  fs::copy_file(KARVEN_MS, root_ + "karven-ms");
  QProcess* p = Start(root_ + "karven-ms", {"--screenshot", QString::fromStdString((dir() / "x.png").string())});
  EXPECT_EQ(p->exitCode(), 1);
  EXPECT_NE(p->readAllStandardError().toStdString().find("Wrong directory for the executable !\n(" + root_ +
                                                         "karven-ms)"),
            std::string::npos);
  // The refusal must come before any picture is saved.
  EXPECT_FALSE(fs::exists(dir() / "x.png"));
}

}  // namespace
