/*
 * Checks how EditorIni turns points, sizes, short numbers and strings into settings text and back.
 * The fixture writes the file directly with Store() and reads it back with FileText(), so each
 * direction is tested against raw text and not only against the class itself. Values are expected
 * in the group [DRAFO], and each read or write call is expected to leave the file closed again.
 */
#include "editor/editor_ini.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class EditorIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("karven.ini").toStdString();
  }
  // The group holds exactly the one key with the value.
  void Store(const std::string& key, const std::string& value) {
    // The same key stands first in [Other] with the value 99, so a read that ignores the group
    // gives a wrong number. The file is complete once f is destroyed on return.
    QFile f(QString::fromStdString(path_));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::string text = "[Other]\n" + key + "=99 99 99 99\n[DRAFO]\n" + key + "=" + value + "\n";
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
  std::string FileText() const {
    QFile f(QString::fromStdString(path_));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }

  QTemporaryDir dir_;
  std::string path_;
};

TEST_F(EditorIniTest, PointsReadFromTheirText) {
  // A word without a leading number counts as 0 and is used up: "abc 5" gives (0, 5). A missing
  // second number is 0, a third is ignored, and values are limited to 16 bits: 70000 becomes
  // 32767.
  struct Case {
    const char* text;
    QPoint expected;
  } cases[] = {
      {"10 20", {10, 20}},         {"   10   20  ", {10, 20}}, {"-20 -30", {-20, -30}},
      {"abc 5", {0, 5}},           {"7", {7, 0}},            {"1 2 3", {1, 2}},
      {"70000 -70000", {32767, -32768}}, {"+4 5x", {4, 5}},   {"\t3\t4", {3, 4}},
  };
  EditorIni ini(path_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Store("Spot", c.text);
    // No case expects (-1, -1), so an output left unwritten is noticed.
    QPoint p(-1, -1);
    ASSERT_TRUE(ini.ReadPoint("Spot", &p));
    EXPECT_EQ(p, c.expected);
    QSize s(-1, -1);
    ASSERT_TRUE(ini.ReadSize("Spot", &s));
    EXPECT_EQ(s, QSize(c.expected.x(), c.expected.y()));
    EXPECT_FALSE(ini.IsOpen());
  }
}

TEST_F(EditorIniTest, MissingOrEmptyKeysReturnFalseAndLeaveTheOutputs) {
  Store("Empty", "");
  EditorIni ini(path_);
  // "Missing" is in no group; "Empty" is in [DRAFO] with nothing after the equals sign. Both must
  // look the same to the caller.
  for (const char* key : {"Missing", "Empty"}) {
    SCOPED_TRACE(key);
    int16_t n = 42;
    QPoint p(3, 4);
    QSize s(5, 6);
    EXPECT_FALSE(ini.ReadShort(key, &n));
    EXPECT_FALSE(ini.ReadPoint(key, &p));
    EXPECT_FALSE(ini.ReadSize(key, &s));
    EXPECT_FALSE(ini.ReadPosSize(key, &p, &s));
    EXPECT_EQ(n, 42);
    EXPECT_EQ(p, QPoint(3, 4));
    EXPECT_EQ(s, QSize(5, 6));
    EXPECT_EQ(ini.ReadString(key), "");
  }
  EXPECT_FALSE(ini.IsOpen());
}

TEST_F(EditorIniTest, NumbersAreWrittenInDecimalJoinedBySingleBlanks) {
  EditorIni ini(path_);
  ASSERT_TRUE(ini.WriteSize(QSize(640, 480), "GridSize"));
  ASSERT_TRUE(ini.WritePosSize(QPoint(12, 34), QSize(500, 400), "PosSize"));
  ASSERT_TRUE(ini.WritePoint(QPoint(-20, -30), "Spot"));
  ASSERT_TRUE(ini.WriteShort(-7, "GridStyle"));
  EXPECT_FALSE(ini.IsOpen());
  // Compares the exact bytes: the group is created on the first write and the keys follow in the
  // order of the calls.
  EXPECT_EQ(FileText(), "[DRAFO]\nGridSize=640 480\nPosSize=12 34 500 400\nSpot=-20 -30\nGridStyle=-7\n");

  QPoint p;
  QSize s;
  ASSERT_TRUE(ini.ReadPosSize("PosSize", &p, &s));
  EXPECT_EQ(p, QPoint(12, 34));
  EXPECT_EQ(s, QSize(500, 400));
  ASSERT_TRUE(ini.ReadPoint("Spot", &p));
  EXPECT_EQ(p, QPoint(-20, -30)) << "negative positions read back as written";
  int16_t n = 0;
  ASSERT_TRUE(ini.ReadShort("GridStyle", &n));
  EXPECT_EQ(n, -7);
}

TEST_F(EditorIniTest, StringsKeepTheirBlanksAndOtherGroupsAreUntouched) {
  // The blank at the end belongs to the value and must survive both reading and writing.
  Store("UserAtoms", "B 3 ");
  EditorIni ini(path_);
  EXPECT_EQ(ini.ReadString("UserAtoms"), "B 3 ");
  ASSERT_TRUE(ini.WriteString("UserAtoms", "Si 4 "));
  EXPECT_EQ(ini.ReadString("UserAtoms"), "Si 4 ");
  EXPECT_EQ(FileText(), "[Other]\nUserAtoms=99 99 99 99\n[DRAFO]\nUserAtoms=Si 4 \n");
  // Open and Close by hand; Close twice is harmless.
  ini.Open();
  EXPECT_TRUE(ini.IsOpen());
  ini.Close();
  ini.Close();
  EXPECT_FALSE(ini.IsOpen());
}

}  // namespace
