/*
 * Checks the text report that MakeMsBelkReport makes of an n-decane spectrum: with and without gas
 * chromatography data, with a very long name, and stopped halfway. Decane builds the spectrum, and
 * its flag decides which of two closing remarks is expected. In the stop test, a stream buffer
 * reads the progress output and sets the atomic flag that the report function was given, so the
 * stop is tied to an event and not to time. That test also changes the working folder, which the
 * fixture puts back.
 */
#include "workbench/ms_belk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

#include "spectra/program_tables.h"
#include "workbench_fixture.h"

namespace {

namespace fs = std::filesystem;

// n-Decane at 70 eV: the CkH2k+1 series 43, 57, 71, 85 strongest, the molecular ion at 142.
TranSpec Decane(bool with_gc) {
  TranSpec t = workbench_testing::SpectrumOf(
      4711, {{13, 0.1f},  {14, 0.5f},  {15, 1.0f},   {27, 20.0f}, {28, 3.0f},  {29, 20.0f}, {41, 29.0f},
             {42, 12.0f}, {43, 100.0f}, {55, 12.0f}, {56, 17.0f}, {57, 87.0f}, {69, 5.0f},  {70, 12.0f},
             {71, 43.0f}, {83, 3.0f},  {84, 5.0f},   {85, 26.0f}, {97, 2.0f},  {98, 4.0f},  {99, 5.0f},
             {111, 0.5f}, {112, 2.0f}, {113, 3.0f},  {125, 0.1f}, {126, 0.5f}, {127, 0.5f}, {139, 0.1f},
             {140, 0.2f}, {141, 0.5f}, {142, 8.0f},  {143, 1.0f}});
  t.name = "n-Decane";
  t.formulaSymbols.ReAlloc(KPOS, 2);
  t.formulaCounts.ReAlloc(KPOS, 2);
  t.formulaSymbols(KPOS, 1) = "C";
  t.formulaSymbols(KPOS, 2) = "H";
  t.formulaCounts(KPOS, 1) = 10;
  t.formulaCounts(KPOS, 2) = 22;
  t.formulaSymbols.x1_used = t.formulaCounts.x1_used = 2;
  if (with_gc) {
    // The report prints this slot as RI. By definition an n-alkane's retention index is 100 times
    // its number of carbons, so decane has 1000.
    t.hasGcData = true;
    t.gcData[2] = 1000.0f;
  }
  return t;
}

// Sets the stop as soon as the progress says an isomer was generated.
class StopAtFirstIsomer : public std::streambuf {
 public:
  // Keeps a reference, so the flag has to outlive this buffer.
  explicit StopAtFirstIsomer(std::atomic<int>& stop) : stop_(stop) {}
  std::string seen;

 protected:
  // No put area is ever set, so each character written to the stream arrives here. Collecting them
  // in seen finds the phrase even when it is written in pieces. The result must differ from eof,
  // or the stream would go into a failed state and pass on nothing more.
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) seen += traits_type::to_char_type(c);
    if (seen.find("Isomers generated") != std::string::npos) stop_ = 1;
    return traits_type::not_eof(c);
  }

 private:
  std::atomic<int>& stop_;
};

class MsBelkTest : public workbench_testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    saved_cwd_ = fs::current_path();
  }
  void TearDown() override {
    // Leaves the test's folders before the base class tears down.
    fs::current_path(saved_cwd_);
    WorkbenchTest::TearDown();
  }
  // The folder the proposals write their files to.
  std::string RunDir() {
    // Does nothing if the folder is there already, so RunDir can be called repeatedly within a
    // test.
    fs::create_directories(root() + "run");
    return root() + "run";
  }
  fs::path saved_cwd_;
};

TEST_F(MsBelkTest, WithAndWithoutGcDataTheReportNamesTheRetentionIndexAndItsRemark) {
  for (bool gc : {false, true}) {
    SCOPED_TRACE(gc);
    // With null for both the stop flag and the progress stream, the report runs to its end.
    const MsBelkReport r = MakeMsBelkReport(Decane(gc), program_atoms, nullptr, nullptr, RunDir());
    EXPECT_FALSE(r.aborted);
    // rfind with position 0 matches only at the start of the text, so this asks whether the report
    // begins with the heading.
    EXPECT_EQ(r.text.rfind(gc ? "ID: 4711; RI: 1000; Name: n-Decane" : "ID: 4711; Name: n-Decane", 0), 0u)
        << r.text.substr(0, 60);
    EXPECT_EQ(r.text.find("RI: ") != std::string::npos, gc);
    EXPECT_NE(r.text.find("Alkankette mit 10 Kohlenstoffatome."), std::string::npos);
    const std::string remark = gc ? MsBelkReport::kComplete : MsBelkReport::kIncomplete;
    const std::string other = gc ? MsBelkReport::kIncomplete : MsBelkReport::kComplete;
    EXPECT_NE(r.text.find(remark + "\nAlkan: "), std::string::npos);
    // The two remarks exclude each other: the one for the other case may not appear anywhere.
    EXPECT_EQ(r.text.find(other), std::string::npos);
    EXPECT_EQ(r.text.find('\r'), std::string::npos);
    // The result vector closes it: 12 values, then two line ends.
    const std::size_t alkan = r.text.rfind("Alkan:");
    EXPECT_EQ(r.text.substr(r.text.size() - 2), "\n\n");
    int values = 0;
    // Counts the values by their decimal points from the last "Alkan:" on. If that heading were
    // missing, alkan would be npos, the loop would not run, and the count of 0 would fail the
    // check.
    for (std::size_t i = alkan; i < r.text.size(); ++i) values += r.text[i] == '.' ? 1 : 0;
    EXPECT_EQ(values, 12);
  }
}

TEST_F(MsBelkTest, AReportLongerThanTenThousandCharactersIsKeptWhole) {
  TranSpec t = Decane(false);
  const std::string name(12000, 'x');
  t.name = name.c_str();
  const MsBelkReport r = MakeMsBelkReport(t, program_atoms, nullptr, nullptr, RunDir());
  EXPECT_GT(r.text.size(), 12000u);
  EXPECT_NE(r.text.find("Name: " + name), std::string::npos);
  // The remark and the result vector come after the name, so finding them shows that the end was
  // not cut off either.
  EXPECT_NE(r.text.find(std::string(MsBelkReport::kIncomplete) + "\nAlkan: "), std::string::npos);
}

TEST_F(MsBelkTest, AStopDuringTheProposalsGenerationKeepsTheReportSoFar) {
  // (The goodlist is found from the working folder upwards, as the interpretation looks for it.)
  // The goodlist of an unbranched chain of ten carbons in the installation; the proposal runs in tra.
  fs::create_directories(root() + "sub");
  fs::create_directories(root() + "tra");
  fs::copy_file(std::string(KARVEN_SOURCE_DATA) + "/../tests/gcms/data/10alkan", root() + "sub/10alkan");
  // tra lies beside sub, so the goodlist is reached by going up one folder and then into sub.
  fs::current_path(root() + "tra");
  std::atomic<int> stop{0};
  StopAtFirstIsomer lines(stop);
  std::ostream progress(&lines);
  // With its retention index the chain is proposed.
  const MsBelkReport r = MakeMsBelkReport(Decane(true), program_atoms, &stop, &progress, root() + "tra");
  // A value of 0 here means that the phrase never came by; the collected progress is then printed
  // to show what did.
  EXPECT_EQ(stop.load(), 1) << lines.seen;
  EXPECT_TRUE(r.aborted);
  // What was written before the stop stays in the text, down to the goodlist line. The closing
  // remark and the result vector come after the generation and are therefore absent.
  EXPECT_NE(r.text.find("Alkankette mit 10 Kohlenstoffatome."), std::string::npos);
  EXPECT_NE(r.text.find("Goodlist: "), std::string::npos);
  EXPECT_EQ(r.text.find(MsBelkReport::kComplete), std::string::npos);
  EXPECT_EQ(r.text.find("Alkan:"), std::string::npos);
  // The file of the interrupted proposal stays in the folder passed as the last argument.
  EXPECT_TRUE(fs::exists(root() + "tra/ms_35.kbf"));
}

}  // namespace
