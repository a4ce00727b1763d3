#include "kernel/generator/sd_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "kernel/molecule/molecule_builder.h"
#include "support/sd_records.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::ReadFileBytes;
namespace fs = std::filesystem;

using testing_support::CountRecords;

void WriteSdFile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Ethanol, named by its number so that the order of the records can be read back.
MOLECULE Ethanol(int number) {
  MOLECULE m;
  molecule_test::Build(m, "mol" + std::to_string(number), {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  return m;
}

// A chain of 300 carbons: more atoms than an SD record can hold.
MOLECULE TooLarge() {
  std::vector<molecule_test::AtomSpec> atoms(300, {"C", 2});
  atoms.front().hydrogens = atoms.back().hydrogens = 3;
  std::vector<molecule_test::BondSpec> bonds;
  for (int i = 1; i < 300; ++i) bonds.push_back({i, i + 1, 1});
  MOLECULE m;
  molecule_test::Build(m, "big", atoms, bonds);
  return m;
}

class SdOutputTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    out.Reset(1000);
    out.reader_wait_s = 2.0;
    out.reader_poll_s = 0.002;
  }
  std::string OutFile() const { return ReadFileBytes(dir() / "karven.out"); }
  std::string WriterFlag() const { return ReadFileBytes(dir() / ".karvenw"); }

  SD_OUTPUT out;
};

TEST_F(SdOutputTest, EmptyBufferTouchesNoFile) {
  EXPECT_TRUE(out.Flush());
  EXPECT_FALSE(fs::exists(dir() / "karven.out"));
  EXPECT_FALSE(fs::exists(dir() / ".karvenw"));
}

TEST_F(SdOutputTest, FlushAppendsInBufferOrderAndLowersTheFlag) {
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(out.Append(Ethanol(i), false), i - 1);
  ASSERT_TRUE(out.Flush());
  EXPECT_EQ(out.Buffered(), 0);
  out.Append(Ethanol(4), false);
  ASSERT_TRUE(out.Flush());
  const std::string sd = OutFile();
  EXPECT_EQ(CountRecords(sd), 4);
  std::size_t last = 0;
  for (int i = 1; i <= 4; ++i) {
    const std::size_t p = sd.find("mol" + std::to_string(i) + "\n");
    ASSERT_NE(p, std::string::npos) << i;
    EXPECT_GE(p, last) << i;
    last = p;
  }
  EXPECT_EQ(WriterFlag(), "0\n");
  EXPECT_EQ(out.flushes, 2);
  EXPECT_EQ(out.written, 4);
}

TEST_F(SdOutputTest, ReaderFlagDelaysTheFlushUntilReleased) {
  WriteSdFile(".karvenr", "1\n");
  out.Append(Ethanol(1), false);
  out.reader_wait_s = 3600.0;  // a bound against a hang only: the reader lets go
  // The reader lets go once the flush has found its flag up.
  std::thread reader([this] {
    out.reader_held.wait(0);
    WriteSdFile(".karvenr", "0\n");
  });
  const bool flushed = out.Flush();
  reader.join();
  EXPECT_TRUE(flushed);
  EXPECT_GE(out.reader_held.load(), 1);
  EXPECT_EQ(CountRecords(OutFile()), 1);
  EXPECT_EQ(WriterFlag(), "0\n");
  // The count starts again with the next run.
  out.Reset(10);
  EXPECT_EQ(out.reader_held.load(), 0);
}

TEST_F(SdOutputTest, ReaderThatNeverReleasesLosesNothing) {
  out.reader_wait_s = 0.1;
  WriteSdFile(".karvenr", "7");
  out.Append(Ethanol(1), false);
  out.Append(Ethanol(2), false);
  EXPECT_TRUE(out.Flush());
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.Buffered(), 2);
  EXPECT_FALSE(fs::exists(dir() / "karven.out"));
  EXPECT_FALSE(fs::exists(dir() / ".karvenw"));
  out.Append(Ethanol(3), false);
  WriteSdFile(".karvenr", "0");
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(CountRecords(OutFile()), 3);
}

TEST_F(SdOutputTest, ReaderFlagWithoutANumberCountsAsZero) {
  struct Case {
    const char* content;
    int32_t value;
  };
  const Case cases[] = {{"", 0}, {"abc", 0}, {"  12\r\n", 12}, {"0\n", 0}, {"-3", -3}, {"99999999999", INT32_MAX}};
  for (const Case& c : cases) {
    WriteSdFile(".karvenr", c.content);
    EXPECT_EQ(ReadFlagFile("./.karvenr"), c.value) << '"' << c.content << '"';
  }
  fs::remove(".karvenr");
  EXPECT_EQ(ReadFlagFile("./.karvenr"), 0);
}

TEST_F(SdOutputTest, FlagFilesAreNotFollowedThroughLinks) {
  // A reader flag that is a link counts as absent: the flush goes ahead.
  WriteSdFile("elsewhere", "1\n");
  fs::create_symlink("elsewhere", ".karvenr");
  EXPECT_EQ(ReadFlagFile("./.karvenr"), 0);
  // Writer flag and output that are links are not written through: each
  // link gives way to a regular file, with a warning, and the targets keep
  // their bytes.
  struct Planted {
    const char* name;
    const char* target;
  };
  for (const Planted& p : {Planted{".karvenw", "victim"}, Planted{"karven.out", "victim-out"}}) {
    WriteSdFile(p.target, "keep");
    fs::create_symlink(p.target, p.name);
  }
  out.Append(Ethanol(1), false);
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(out.Buffered(), 0);
  EXPECT_EQ(ReadFileBytes(dir() / "victim"), "keep");
  EXPECT_EQ(ReadFileBytes(dir() / "victim-out"), "keep");
  EXPECT_FALSE(fs::is_symlink(".karvenw"));
  EXPECT_FALSE(fs::is_symlink("karven.out"));
  EXPECT_EQ(WriterFlag(), "0\n");
  EXPECT_EQ(CountRecords(OutFile()), 1);
  EXPECT_NE(WrnFile().find("link\t.karvenw"), std::string::npos) << WrnFile();
  EXPECT_NE(WrnFile().find("link\tkarven.out"), std::string::npos) << WrnFile();
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(SdOutputTest, WriterFlagIsReplacedWholeNeverEmptiedInPlace) {
  // A reader that opened the flag before a change reads the whole old value
  // from it; one that opens it after reads the whole new one. Nothing beside
  // the flag stays behind.
  ASSERT_TRUE(WriteFlagFile("./.karvenw", "1\n"));
  for (const char* next : {"0\n", "1\n", "0\n"}) {
    const std::string before = WriterFlag();
    std::ifstream held(".karvenw", std::ios::binary);
    ASSERT_TRUE(WriteFlagFile("./.karvenw", next));
    const std::string seen((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, before);
    EXPECT_EQ(WriterFlag(), next);
  }
  int entries = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir())) entries += e.path().filename() != "karven.wrn";
  EXPECT_EQ(entries, 1);
}

TEST_F(SdOutputTest, OutputFileThatCannotBeOpenedKeepsTheBufferAndLowersTheFlag) {
  fs::create_directory("karven.out");
  out.Append(Ethanol(1), false);
  EXPECT_FALSE(out.Flush());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.Buffered(), 1);
  EXPECT_EQ(WriterFlag(), "0\n");
  EXPECT_EQ(ErrFile(), "Couldn't write\tkarven.out: Is a directory !\n");
}

TEST_F(SdOutputTest, FilesThatAreNoRegularFilesNeverBlock) {
  // Opening a FIFO without a peer blocks; each check runs in a child that an
  // alarm ends when it hangs.
  const auto within_two_seconds = [](auto check) {
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(2);
      _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_EQ(mkfifo(".karvenr", 0644), 0);
  EXPECT_TRUE(within_two_seconds([] { return ReadFlagFile("./.karvenr") == 0; }));
  EXPECT_TRUE(within_two_seconds([this] {
    out.Append(Ethanol(1), false);
    return out.Flush() && CountRecords(OutFile()) == 1;
  }));
  fs::remove(".karvenw");
  ASSERT_EQ(mkfifo(".karvenw", 0644), 0);
  // A FIFO under the writer flag's name gives way to the flag.
  EXPECT_TRUE(within_two_seconds([] { return WriteFlagFile("./.karvenw", "1\n"); }));
  EXPECT_EQ(WriterFlag(), "1\n");
  fs::remove(".karvenw");
  fs::remove("karven.out");
  ASSERT_EQ(mkfifo("karven.out", 0644), 0);
  EXPECT_TRUE(within_two_seconds([this] {
    out.Append(Ethanol(1), false);
    return !out.Flush() && out.Buffered() == 1;
  }));
  // A FIFO without a reader refuses the open for writing (ENXIO) before its kind is known.
  EXPECT_EQ(ErrFile().rfind("Couldn't write\tkarven.out: ", 0), 0u) << ErrFile();
  EXPECT_EQ(WriterFlag(), "0\n");
}

TEST_F(SdOutputTest, VanishedRunDirectoryFailsWithoutEndingTheProcess) {
  out.Append(Ethanol(1), false);
  fs::path sub = dir() / "run";
  fs::create_directory(sub);
  fs::current_path(sub);
  fs::remove(sub);  // even root cannot create files here now
  EXPECT_FALSE(out.Flush());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.Buffered(), 1);
  fs::current_path(dir());
}

TEST_F(SdOutputTest, UnrenderableRecordIsSkippedWithAWarning) {
  out.Append(Ethanol(1), false);
  out.Append(TooLarge(), false);
  out.Append(Ethanol(3), false);
  ASSERT_TRUE(out.Flush());
  const std::string sd = OutFile();
  EXPECT_EQ(CountRecords(sd), 2);
  EXPECT_NE(sd.find("mol3\n"), std::string::npos);
  EXPECT_EQ(out.skipped, 1);
  EXPECT_EQ(out.written, 2);
  EXPECT_EQ(WrnFile(), "Structure\t2 of the output buffer cannot be written as an SD record; skipped !\n");
  EXPECT_EQ(WriterFlag(), "0\n");
}

TEST_F(SdOutputTest, BufferGrowsPastItsFirstSizeWhenTheReaderHoldsOn) {
  out.Reset(3);
  out.reader_wait_s = 0.0;
  WriteSdFile(".karvenr", "1");
  for (int i = 1; i <= 5; ++i) out.Append(Ethanol(i), false);
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(out.Buffered(), 5);
  WriteSdFile(".karvenr", "0");
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(CountRecords(OutFile()), 5);
}

}  // namespace
