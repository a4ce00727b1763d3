/*
 * Checks reading and writing of a settings file through IniFile, and the line-preserving text
 * model IniDocument beneath it. Most tests select a group, write a key and then compare the bytes
 * on disk or read the value back through a second IniFile. One fixture starts from a hand-edited
 * sample file, the other from an empty folder. The failure tests also replace the process-wide
 * reporter and have to put it back before they end.
 */
#include "gui/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/ini_document.h"

namespace {

// The three groups of the shared file as the programs leave it, edited by hand: comments, a blank-ended
// value, CRLF on some lines, blanks around a name.
const char kFixture[] =
    "; settings of the editor and the viewer\r\n"
    "[DRAFO]\r\n"
    "PosSize=12 34 500 400\r\n"
    "GridSize=20 20\r\n"
    "UserAtoms=Si 4 \r\n"
    "\r\n"
    "[Rotasco]\n"
    "# window\n"
    "Maximize=No\n"
    "Size=640 480\n"
    "Position = 10 20\n"
    "Projection=Central\n"
    "\n"
    "[RotascoColors]\r\n"
    "Background=0 0 0\r\n"
    "C=128 128 128\r\n"
    "O=255 0 0\r\n"
    "H=255 255 255\r\n"
    "; more types follow\r\n"
    "N=0 0 255\r\n";

// Splits text at LF and drops one CR before it, so the CRLF fixture can be compared with the LF
// output. A final line break adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A file that cannot be opened reads as empty text, so a missing file and an empty one look alike
// to the caller.
std::string ReadIniFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// The file is opened without text translation, so the CR characters of the fixture reach the disk
// unchanged.
void WriteFile(const QString& path, const std::string& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("karven.ini");
    WriteFile(path_, kFixture);
  }
  std::string path() const { return path_.toStdString(); }

  QTemporaryDir dir_;
  QString path_;
};

TEST_F(IniFileTest, WritingOneKeyLeavesEveryOtherLineAsItWas) {
  struct Case {
    const char* group;
    const char* key;
    const char* value;
    int changed_line;  // -1: a new line is inserted at `inserted_at`
    int inserted_at;
  };
  const Case cases[] = {
      {"DRAFO", "GridSize", "8 9", 3, -1},
      {"Rotasco", "Position", "-5 7", 10, -1},   // keeps "Position " before the '='
      {"RotascoColors", "N", "1 2 3", 19, -1},
      {"DRAFO", "EnableBalls", "1", -1, 5},      // after the group's last key, before the blank line
      {"Rotasco", "Balls", "Yes", -1, 12},
      {"RotascoColors", "S", "9 9 9", -1, 20},   // after N, the last key, not after the comment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + "/" + c.key);
    // Each case starts from the untouched fixture, otherwise an earlier case's edit would shift
    // the expected line numbers.
    WriteFile(path_, kFixture);
    const std::vector<std::string> before = Lines(kFixture);
    IniFile ini(path());
    ini.SelectGroup(c.group);
    ASSERT_TRUE(ini.Write(c.key, c.value));
    const std::string text = ReadIniFile(path_);
    // Saving changes the line ends of the whole file, including lines the write did not touch,
    // which is why both sides go through Lines.
    EXPECT_EQ(text.find('\r'), std::string::npos) << "written with LF only";
    std::vector<std::string> after = Lines(text);
    if (c.changed_line >= 0) {
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t i = 0; i < before.size(); ++i) {
        if (static_cast<int>(i) == c.changed_line) {
          EXPECT_EQ(after[i].substr(after[i].find('=') + 1), c.value);
          // Comparing the part before the '=' shows that blanks around the name survive a rewrite
          // of the value.
          EXPECT_EQ(after[i].substr(0, after[i].find('=')), before[i].substr(0, before[i].find('=')));
        } else {
          EXPECT_EQ(after[i], before[i]) << "line " << i;
        }
      }
    } else {
      ASSERT_EQ(after.size(), before.size() + 1);
      EXPECT_EQ(after[static_cast<std::size_t>(c.inserted_at)], std::string(c.key) + "=" + c.value);
      // With the inserted line taken out again, the rest must equal the original line for line.
      after.erase(after.begin() + c.inserted_at);
      EXPECT_EQ(after, before);
    }
    // Another reader sees the value.
    IniFile again(path());
    again.SelectGroup(c.group);
    EXPECT_EQ(again.Read(c.key), c.value);
  }
}

TEST_F(IniFileTest, ValuesAreRawAndBlankEndedValuesRoundTrip) {
  IniFile ini(path());
  ini.SelectGroup("DRAFO");
  EXPECT_EQ(ini.Read("UserAtoms"), "Si 4 ");
  ini.SelectGroup("Rotasco");
  EXPECT_EQ(ini.Read("Position"), " 10 20");  // the name is trimmed, the value is not

  ini.SelectGroup("DRAFO");
  ASSERT_TRUE(ini.Write("UserAtoms", "Si 4 B 3 "));
  // Only the first '=' separates name and value; quotes, semicolons and later '=' signs belong to
  // the value and have no special meaning.
  ASSERT_TRUE(ini.Write("Quoted", "\"a;b\" = c "));
  IniFile again(path());
  again.SelectGroup("DRAFO");
  EXPECT_EQ(again.Read("UserAtoms"), "Si 4 B 3 ");
  EXPECT_EQ(again.Read("Quoted"), "\"a;b\" = c ");
  // The blank before the line break must be on disk, not just in what Read returns.
  EXPECT_NE(ReadIniFile(path_).find("UserAtoms=Si 4 B 3 \n"), std::string::npos);
}

// Positions count keys only: the comment between H and N takes no number, so N is key 4. Positions
// outside 0 to KeyCount() - 1 give empty strings.
TEST_F(IniFileTest, KeysByPositionFollowFileOrder) {
  IniFile ini(path());
  ini.SelectGroup("RotascoColors");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Background", "0 0 0"}, {"C", "128 128 128"}, {"O", "255 0 0"}, {"H", "255 255 255"}, {"N", "0 0 255"}};
  ASSERT_EQ(ini.KeyCount(), static_cast<int>(expected.size()));
  for (int n = 0; n < ini.KeyCount(); ++n) {
    EXPECT_EQ(ini.KeyName(n), expected[static_cast<std::size_t>(n)].first);
    EXPECT_EQ(ini.ReadAt(n), expected[static_cast<std::size_t>(n)].second);
  }
  EXPECT_EQ(ini.KeyName(5), "");
  EXPECT_EQ(ini.ReadAt(-1), "");

  // A new key comes last; rewriting an old one keeps its place.
  ASSERT_TRUE(ini.Write("SI", "1 2 3"));
  ASSERT_TRUE(ini.Write("C", "4 5 6"));
  IniFile again(path());
  again.SelectGroup("RotascoColors");
  ASSERT_EQ(again.KeyCount(), 6);
  EXPECT_EQ(again.KeyName(1), "C");
  EXPECT_EQ(again.ReadAt(1), "4 5 6");
  EXPECT_EQ(again.KeyName(5), "SI");
}

TEST_F(IniFileTest, MissingKeysAndGroupsReadEmpty) {
  IniFile ini(path());
  ini.SelectGroup("DRAFO");
  EXPECT_EQ(ini.Read("GridStyle"), "");
  EXPECT_FALSE(ini.Has("GridStyle"));
  EXPECT_EQ(ini.Read("Maximize"), "") << "a key of another group";
  ini.SelectGroup("Nowhere");
  EXPECT_EQ(ini.KeyCount(), 0);
  // Size exists in the Rotasco group, so an empty result shows that an unknown group does not fall
  // back to another one.
  EXPECT_EQ(ini.Read("Size"), "");
}

// Tests that start from an empty folder.
class IniFileFreshTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const char* name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

TEST_F(IniFileFreshTest, MissingFileAndFolderAreMadeOnFirstWrite) {
  const QString path = Path("config/karven/karven.ini");
  IniFile ini(path.toStdString());
  ini.SelectGroup("Rotasco");
  EXPECT_EQ(ini.Read("Maximize"), "");
  ASSERT_TRUE(ini.Write("Maximize", "Yes"));
  EXPECT_EQ(ReadIniFile(path), "[Rotasco]\nMaximize=Yes\n");
  ini.SelectGroup("DRAFO");
  ASSERT_TRUE(ini.Write("GridSize", "20 20"));
  // The second write appends its group at the end and keeps the first group. No blank line is put
  // between them.
  EXPECT_EQ(ReadIniFile(path), "[Rotasco]\nMaximize=Yes\n[DRAFO]\nGridSize=20 20\n");
}

TEST_F(IniFileFreshTest, NamesThatCannotBeStoredAreRefusedAndLineBreaksInValuesAddNoLines) {
  const QString path = Path("karven.ini");
  IniFile ini(path.toStdString());
  ini.SelectGroup("DRAFO");
  // These names would not come back as written: '=' would end the name early, a line break would
  // split the line, outer blanks are trimmed on reading, and a leading '[', ';' or '#' would turn
  // the line into a header or comment.
  for (const char* key : {"", "a=b", "a\nb", " a", "[x]", ";x", "#x"}) {
    EXPECT_FALSE(ini.Write(key, "1")) << key;
  }
  // A refused write does not even create the file.
  EXPECT_FALSE(QFile::exists(path));
  ASSERT_TRUE(ini.Write("UserAtoms", "Si 4\n[Rotasco]\r\nMaximize=Yes"));
  IniFile again(path.toStdString());
  again.SelectGroup("DRAFO");
  // CR and LF each become one blank, so the lone LF leaves one blank and the CRLF pair leaves two.
  EXPECT_EQ(again.Read("UserAtoms"), "Si 4 [Rotasco]  Maximize=Yes");
  again.SelectGroup("Rotasco");
  EXPECT_EQ(again.KeyCount(), 0);
  // A ']' inside the name would close the group header too soon.
  ini.SelectGroup("Ro]tasco");
  EXPECT_FALSE(ini.Write("Size", "1 1"));
}

TEST_F(IniFileFreshTest, AFileThatCannotBeSavedKeepsTheOldFileIsReportedOnceAndValuesStayInMemory) {
  // The settings file's folder is a file for a while: no lock and no save can be made there.
  const QString folder = Path("config");
  const QString path = folder + "/karven.ini";
  WriteFile(folder, "not a folder");

  std::vector<std::string> reports;
  // The reporter holds a reference to the local list, so it is removed below before the list goes
  // out of scope.
  SetIniReporter([&reports](const std::string& m) { reports.push_back(m); });
  {
    IniFile ini(path.toStdString());
    ini.SelectGroup("DRAFO");
    EXPECT_FALSE(ini.Write("GridSize", "7 7"));
    EXPECT_FALSE(ini.Write("GridStyle", "1"));
    // Write returns false because nothing reached the disk, yet the value stays readable in this
    // process.
    EXPECT_EQ(ini.Read("GridSize"), "7 7");
  }
  EXPECT_EQ(ReadIniFile(folder), "not a folder");
  // Two writes failed but only one report was made, and it names the path of the settings file.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(path.toStdString()), std::string::npos);
  {
    IniFile later(path.toStdString());  // a later object of the same process reads the unsaved values
    later.SelectGroup("DRAFO");
    EXPECT_EQ(later.Read("GridSize"), "7 7");
    EXPECT_EQ(later.Read("GridStyle"), "1");
  }

  // The folder is there again, with an older file: the next write saves what was kept too.
  ASSERT_TRUE(QFile::remove(folder));
  ASSERT_TRUE(QDir().mkpath(folder));
  // GridSize is older here than the kept value and UserAtoms is known only to the file, so the
  // next write has to merge the two sides.
  WriteFile(path, "[DRAFO]\nGridSize=20 20\nUserAtoms=B 3 \n");
  IniFile ini(path.toStdString());
  ini.SelectGroup("DRAFO");
  EXPECT_TRUE(ini.Write("EnableBalls", "0"));
  SetIniReporter(nullptr);
  // The kept GridSize 7 7 replaces 20 20 in its place, UserAtoms survives from disk, and the kept
  // GridStyle is added before the key that triggered the save.
  EXPECT_EQ(ReadIniFile(path), "[DRAFO]\nGridSize=7 7\nUserAtoms=B 3 \nGridStyle=1\nEnableBalls=0\n");
  EXPECT_EQ(reports.size(), 1u);
}

// A folder where the file should be cannot be replaced: the write fails and the folder stays.
TEST_F(IniFileFreshTest, SavingOverAFolderFailsAndLeavesIt) {
  const QString path = Path("karven.ini");
  ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
  // A reporter that does nothing absorbs the failure expected here.
  SetIniReporter([](const std::string&) {});
  IniFile ini(path.toStdString());
  ini.SelectGroup("DRAFO");
  EXPECT_FALSE(ini.Write("GridSize", "1 1"));
  SetIniReporter(nullptr);
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(IniFile, LocationFromTheEnvironment) {
  const char* old_ini = std::getenv("KARVEN_INI");
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  // The values are copied because the pointers from getenv may become invalid once setenv or
  // unsetenv changes the environment.
  const std::string saved_ini = old_ini ? old_ini : "";
  const std::string saved_xdg = old_xdg ? old_xdg : "";

  ::setenv("KARVEN_INI", "/some/where/my.ini", 1);
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(IniFile::DefaultPath(), "/some/where/my.ini");
  ::setenv("KARVEN_INI", "", 1);
  // An empty KARVEN_INI counts as not set, so the path is built from XDG_CONFIG_HOME.
  EXPECT_EQ(IniFile::DefaultPath(), "/cfg/karven/karven.ini");
  ::unsetenv("KARVEN_INI");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(IniFile::DefaultPath(), QDir::homePath().toStdString() + "/.config/karven/karven.ini");

  // Both variables are unset at this point, so one that was absent before the test needs no
  // restoring.
  if (old_ini) ::setenv("KARVEN_INI", saved_ini.c_str(), 1);
  if (old_xdg) ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
}

TEST(IniDocument, GroupsSeenTwiceAreOneGroupAndKeysBeforeAnyGroupHaveTheEmptyName) {
  const IniDocument doc = IniDocument::Parse("top=1\n[A]\nx=1\n[B]\ny=2\n[A]\nz=3\nnot a key\n");
  const auto keys = doc.Keys("A");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].first, "x");
  EXPECT_EQ(keys[1].first, "z");
  EXPECT_EQ(doc.Get("", "top"), "1");
  EXPECT_FALSE(doc.Get("A", "not a key").has_value());

  // Editing a copy leaves the parsed document as it was.
  IniDocument edited = doc;
  edited.Set("A", "w", "4");
  // The new key goes after z, the last key of the second [A] block. The line without '=' is no
  // key, but it is kept and stays behind the new one.
  EXPECT_EQ(edited.Serialize(), "top=1\n[A]\nx=1\n[B]\ny=2\n[A]\nz=3\nw=4\nnot a key\n");
}

// The mark must not hide the first group header, and it is written back on saving. The last line
// gains the LF it lacked, and CRLF becomes LF.
TEST(IniDocument, ByteOrderMarkAndALastLineWithoutEnd) {
  const IniDocument doc = IniDocument::Parse("\xEF\xBB\xBF[DRAFO]\r\nGridSize=5 5");
  EXPECT_EQ(doc.Get("DRAFO", "GridSize"), "5 5");
  EXPECT_EQ(doc.Serialize(), "\xEF\xBB\xBF[DRAFO]\nGridSize=5 5\n");
}

}  // namespace
