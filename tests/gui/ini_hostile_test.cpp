// The settings file when it is no file or when its lock cannot be had: the programs start with the defaults,
// say so once, and a save that cannot take the lock gives up after a bounded wait with a report.
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/ini_document.h"
#include "gui/ini_file.h"

namespace {

namespace fs = std::filesystem;

class IniHostileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetIniReporter([this](const std::string& message) { reports_.push_back(message); });
    SetIniLockWait(50);
  }
  void TearDown() override {
    SetIniReporter(nullptr);
    SetIniLockWait(kIniLockWaitMs);
  }
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

  QTemporaryDir dir_;
  std::vector<std::string> reports_;
};

// Devices, a FIFO, a folder and an oversized file where "karven.ini" belongs: read as empty, reported once.
TEST_F(IniHostileTest, ANameThatIsNoSettingsFileGivesTheDefaults) {
  struct Case {
    const char* what;
    void (*plant)(const std::string& at);
  };
  const Case cases[] = {
      {"/dev/zero", [](const std::string& at) { fs::create_symlink("/dev/zero", at); }},
      {"a link to /dev/urandom", [](const std::string& at) { fs::create_symlink("/dev/urandom", at); }},
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& at) { fs::create_directory(at); }},
      {"2 MB of settings", [](const std::string& at) {
         std::ofstream out(at);
         for (int i = 0; i < 100000; ++i) out << "[G" << i << "]\nKey=some value\n";
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reports_.clear();
    const std::string path = Path("karven" + std::to_string(n++) + ".ini");
    c.plant(path);
    IniFile ini(path);
    ini.SelectGroup("G1");
    EXPECT_FALSE(ini.Has("Key"));
    EXPECT_EQ(ini.KeyCount(), 0);
    IniFile again(path);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(path + " cannot be read"), std::string::npos) << reports_[0];
  }
  // A missing file is no fault: nothing is reported.
  reports_.clear();
  IniFile missing(Path("missing.ini"));
  EXPECT_TRUE(reports_.empty());
}

// A save never renames its file over what is no settings file: a FIFO, a folder, the end of a dangling link.
TEST_F(IniHostileTest, ASaveNeverReplacesWhatIsNoSettingsFile) {
  const std::string fifo = Path("fifo.ini"), folder = Path("folder.ini"), dangling = Path("dangling.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  fs::create_symlink(Path("nowhere/karven.ini"), dangling);
  for (const std::string& path : {fifo, folder, dangling}) {
    SCOPED_TRACE(path);
    IniFile ini(path);
    ini.SelectGroup("DRAFO");
    EXPECT_FALSE(ini.Write("GridSize", "20 20"));
    EXPECT_EQ(ini.Read("GridSize"), "20 20");  // kept in memory for the run
  }
  struct stat st {};
  EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
  EXPECT_FALSE(fs::exists(Path("nowhere")));
  EXPECT_TRUE(fs::is_symlink(dangling));
}

// Carriage returns piled up at line ends (found by fuzzing) are read once: a save writes what was read, and
// reading that again changes nothing more.
TEST_F(IniHostileTest, StrayCarriageReturnsAtLineEndsAreReadOnce) {
  for (const std::string text : {"[A]\nk=v\r\r\r\n", "[A]\r\r\nk=v\r\n", "[A]\nk=v\r\r\rx\r\r\n", "a\r\r\r\r\r\n[A]\nk=v"}) {
    SCOPED_TRACE(text);
    const std::string once = IniDocument::Parse(text).Serialize();
    EXPECT_EQ(IniDocument::Parse(once).Serialize(), once);
    EXPECT_EQ(once.find("\r\n"), std::string::npos);
  }
  EXPECT_EQ(IniDocument::Parse("[A]\nk=v\r\r\r\n").Get("A", "k"), std::optional<std::string>("v"));
}

// A lock another program holds (here a second lock object, which the file cannot tell from another process)
// and a folder left where the lock file belongs: the save ends after the wait with a report, the value stays.
TEST_F(IniHostileTest, ALockThatCannotBeHadEndsTheSaveWithAReport) {
  struct Case {
    const char* what;
    bool folder;
  };
  int n = 0;
  for (const Case& c : {Case{"held by another", false}, Case{"a stale folder", true}}) {
    SCOPED_TRACE(c.what);
    reports_.clear();
    const std::string path = Path("locked" + std::to_string(n++) + ".ini");
    std::ofstream(path) << "[Rotasco]\nSize=640 480\n";
    QLockFile holder(QString::fromStdString(path + ".lock"));
    if (c.folder) {
      fs::create_directory(path + ".lock");
      fs::create_directory(path + ".lock/inside");
    } else {
      ASSERT_TRUE(holder.tryLock(0));
    }
    IniFile ini(path);
    ini.SelectGroup("Rotasco");
    EXPECT_FALSE(ini.Write("Size", "800 600"));
    EXPECT_EQ(ini.Read("Size"), "800 600");
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("The settings cannot be saved in " + path), std::string::npos) << reports_[0];
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[Rotasco]\nSize=640 480\n");
  }
}

}  // namespace
