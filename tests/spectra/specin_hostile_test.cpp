// The spectrum reader on files that never end, block or hold one enormous word: each runs in a child with
// little room to grow and a bound on its time, and must be refused or read to its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formula_fixture.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"
#include "support/limited_child.h"

namespace {

constexpr unsigned long long kHeadroom = 96ULL << 20;
constexpr off_t kHole = 200LL << 20;  // more than the headroom: a word this long must not be kept

// A file whose middle is a hole of NUL bytes (no disk space used): one white-space-free word.
void HoledFile(const std::string& path, const std::string& head, const std::string& tail) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  ASSERT_GE(lseek(fd, kHole, SEEK_CUR), 0);
  ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
  close(fd);
}

class SpecinHostileTest : public formula_testing::FormulaTest {};

TEST_F(SpecinHostileTest, EndlessBlockingAndHugeInputIsBoundedOrRefused) {
  const std::string dir = this->dir().string();
  const std::string peaks = "##TITLE= 5\n##NPOINTS= 1\n##XYDATA= (XY..XY)\n40,1.0\n";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool result;
    uint32_t ident;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, false, 0,
       "specfile not found"},
      {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false, 0, "specfile not found"},
      {"directory", [](const std::string& p) { std::filesystem::create_directory(p); }, false, 0,
       "specfile not found"},
      {"huge word between labels", [&](const std::string& p) { HoledFile(p, peaks, "\n##END=\n"); }, true, 5,
       "in specfile: line too long"},
      {"huge formula", [&](const std::string& p) { HoledFile(p, peaks + "##MOLFORM= C", "\n##END=\n"); }, true, 5,
       "in specfile: formaterror while reading MOLFORM string"},
      {"huge XYDATA form", [&](const std::string& p) {
         HoledFile(p, "##TITLE= 5\n##NPOINTS= 1\n##XYDATA= (", "\n##END=\n");
       }, true, 5, "in specfile: no peaks"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/case" + std::to_string(n++) + ".jdx";
    c.make(path);
    ms_paths.DeleteErrorLog();
    const int status = limited_child::Run(
        [&] {
          specin in(def, path);
          spectrum s;
          if (in.read(s) != c.result) return 1;
          if (s.ident != c.ident) return 2;
          return 0;
        },
        kHeadroom);
    EXPECT_EQ(status, 0);
    EXPECT_NE(ErrorLog().find(c.message), std::string::npos) << ErrorLog();
  }
}

// An intensity is read as a stream reads a number, but no longer than the longest a file holds: the
// stream's own reading of the text is the oracle, except for the overlong one.
TEST_F(SpecinHostileTest, IntensitiesReadAsAStreamReadsThemUpToTheirLongest) {
  const std::string longest(specin::kMaxNumber - 1, '0');
  struct Case {
    std::string text;
    bool overlong;
  };
  const std::vector<Case> cases = {{"1", false},     {"+2.5", false},  {"-0", false},        {".5", false},
                                   {"5.", false},    {"1e2", false},   {"2.5E-1", false},    {"1e", false},
                                   {"1e+", false},   {"e5", false},    {".", false},         {"+", false},
                                   {"-x", false},    {longest + "7", false}, {longest + "07", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float oracle = 0;
    std::istringstream stream(c.text);
    stream.imbue(std::locale::classic());
    const bool streamReads = static_cast<bool>(stream >> oracle) && stream.peek() == std::char_traits<char>::eof();
    const bool reads = streamReads && !c.overlong;
    ms_paths.DeleteErrorLog();
    const std::string path = dir().string() + "/number.jdx";
    std::ofstream(path, std::ios::binary) << "##TITLE= 5\n##NPOINTS= 1\n##XYDATA= (XY..XY)\n40," << c.text
                                          << "\n##END=\n";
    specin in(def, path);
    spectrum s;
    EXPECT_TRUE(in.read(s));
    EXPECT_EQ(ErrorLog().find("formaterror while reading XYDATA") == std::string::npos, reads) << ErrorLog();
    if (reads && oracle > 0) EXPECT_EQ(s.highestMass, 40u);
  }
}

}  // namespace
