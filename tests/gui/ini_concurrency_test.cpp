// Settings files written by several processes at once, and by a process killed in the middle of a save.
// The writers are the helper karven_ini_writer; the test meets them on their standard input and output.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gui/ini_document.h"
#include "gui/ini_file.h"

namespace {

std::string ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// Starts a writer of keys first .. first+count-1 into `group`; it waits for "go".
void StartWriter(QProcess* p, const QString& file, const QString& group, long first, long count,
                 const QStringList& stop = {}) {
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(KARVEN_INI_WRITER, QStringList{file, group, QString::number(first), QString::number(count)} + stop);
  ASSERT_TRUE(p->waitForStarted(-1)) << p->errorString().toStdString();
}

// The next line the writer prints (blocks until it comes or the writer ends).
std::string ReadLine(QProcess* p) {
  while (!p->canReadLine()) {
    if (!p->waitForReadyRead(-1)) return p->readAll().toStdString();
  }
  return p->readLine().trimmed().toStdString();
}

std::string Value(long n) { return "value " + std::to_string(n) + " "; }

TEST(IniConcurrency, TwoProcessesWritingAtOnceLoseNoKey) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("karven.ini");
  constexpr long kKeys = 500;
  QProcess a, b;
  StartWriter(&a, file, "DRAFO", 0, kKeys);
  StartWriter(&b, file, "Rotasco", kKeys, kKeys);
  a.write("go\n");
  b.write("go\n");
  EXPECT_EQ(ReadLine(&a), "done");
  EXPECT_EQ(ReadLine(&b), "done");
  ASSERT_TRUE(a.waitForFinished(-1));
  ASSERT_TRUE(b.waitForFinished(-1));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);

  const IniDocument doc = IniDocument::Parse(ReadFile(file));
  const auto drafo = doc.Keys("DRAFO");
  const auto rotasco = doc.Keys("Rotasco");
  ASSERT_EQ(drafo.size(), static_cast<std::size_t>(kKeys));
  ASSERT_EQ(rotasco.size(), static_cast<std::size_t>(kKeys));
  for (long n = 0; n < kKeys; ++n) {
    EXPECT_EQ(drafo[static_cast<std::size_t>(n)].first, "K" + std::to_string(n));
    EXPECT_EQ(drafo[static_cast<std::size_t>(n)].second, Value(n));
    EXPECT_EQ(rotasco[static_cast<std::size_t>(n)].first, "K" + std::to_string(kKeys + n));
    EXPECT_EQ(rotasco[static_cast<std::size_t>(n)].second, Value(kKeys + n));
  }
}

// The file after keys 0 .. n-1 of the kill test were written (the group's keys in order).
std::string Expected(long n) {
  IniDocument doc = IniDocument::Parse("; kept\n[Other]\nA=1\n");
  for (long i = 0; i < n; ++i) doc.Set("DRAFO", "K" + std::to_string(i), Value(i));
  return doc.Serialize();
}

TEST(IniConcurrency, AWriterKilledWhileSavingLeavesTheOldOrTheNewFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("karven.ini");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Expected(0).c_str());
  }
  std::mt19937 rng(4711);
  long written = 0;  // keys in the file so far
  constexpr int kStages = static_cast<int>(IniSaveStage::kCommitted) + 1;
  for (int round = 0; round < 12; ++round) {
    const long stop_write = std::uniform_int_distribution<long>(0, 4)(rng);
    const int stage = std::uniform_int_distribution<int>(0, kStages - 1)(rng);
    SCOPED_TRACE("round " + std::to_string(round) + ": write " + std::to_string(stop_write) + ", stage " +
                 std::to_string(stage));
    QProcess w;
    StartWriter(&w, file, "DRAFO", written, 20, {QString::number(stop_write), QString::number(stage)});
    w.write("go\n");
    ASSERT_EQ(ReadLine(&w), "stopped");
    w.kill();
    ASSERT_TRUE(w.waitForFinished(-1));
    EXPECT_EQ(w.exitStatus(), QProcess::CrashExit);

    // The writes before the stopped one are saved; the stopped one only once the file was replaced.
    const bool replaced = stage == static_cast<int>(IniSaveStage::kCommitted);
    written += stop_write + (replaced ? 1 : 0);
    ASSERT_EQ(ReadFile(file), Expected(written));
  }
  // The lock the last killed writer held is taken over.
  QProcess last;
  StartWriter(&last, file, "DRAFO", written, 3);
  last.write("go\n");
  EXPECT_EQ(ReadLine(&last), "done");
  ASSERT_TRUE(last.waitForFinished(-1));
  EXPECT_EQ(ReadFile(file), Expected(written + 3));
}

}  // namespace
