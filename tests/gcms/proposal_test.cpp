#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gcms/ms_int.h"
#include "gcms_test_util.h"
#include "kbf/kbf.h"
#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/specin.h"
#include "support/shared_data.h"

namespace {

namespace fs = std::filesystem;
using gcms_testing::DecanePeaks;
using gcms_testing::F;
using gcms_testing::Spectrum;

// An installation with the goodlist "10alkan" (an unbranched chain of 10 carbons) in its folder sub;
// the interpretation runs in its folder tra, as the program does, and stores its isomers there.
class ProposalTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "gc"));
    ms_paths.continue_fl = true;
    fs::create_directories(ms_paths.bin_dir);
    fs::create_directories(root() + "sub");
    fs::create_directories(root() + "tra");
    fs::copy_file(KARVEN_TEST_DATA "/10alkan", root() + "sub/10alkan");
    fs::current_path(root() + "tra");
  }

  std::string Kbf() const { return root() + "tra/ms_35.kbf"; }
  std::string Input() const { return ms_paths.tmp_dir + "karven.inp"; }

  // The number of molecules in the store; -1 when it cannot be opened.
  static long Molecules(const std::string& path, Molecule* first = nullptr) {
    KBF store;
    store.open(path, KBF::kRead);
    if (store.fail() != 0) return -1;
    if (first != nullptr && store.molC() > 0) store.getMolecule(0, *first);
    return static_cast<long>(store.molC());
  }
};

// Degrees of the heavy atoms of a stored molecule, from its connection table.
std::vector<int> Degrees(const Molecule& m) {
  const int n = static_cast<int>(m.atomC());
  std::vector<int> degree(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (m.Ctab(i, j).order != 0) {
        ++degree[static_cast<size_t>(i)];
        ++degree[static_cast<size_t>(j)];
      }
  return degree;
}

TEST_F(ProposalTest, DecaneWithItsRetentionIndexBecomesTheOneChainIsomer) {
  ms_int m(Spectrum(DecanePeaks(), 1000.0f));
  std::ostringstream report, progress;
  m.SetProgress(&progress);
  result r;
  m.Interpret(r, report, 10);
  EXPECT_EQ(r.Get(0), 1.0f);
  EXPECT_NE(report.str().find("reine Aklanekette erkannt mit 10 Kohlenstoffatome.\n"), std::string::npos);
  EXPECT_NE(report.str().find("Alkankette mit 10 Kohlenstoffatome.\n"), std::string::npos);
  EXPECT_NE(report.str().find("Goodlist: ../sub/10alkan\n"), std::string::npos) << report.str();
  EXPECT_NE(progress.str().find("Summenformel:C10H22\n"), std::string::npos) << progress.str();
  EXPECT_NE(progress.str().find("1 Isomers generated\r"), std::string::npos) << progress.str();

  Molecule decane;
  ASSERT_EQ(Molecules(Kbf(), &decane), 1);
  // n-Decane: ten carbons in one chain, two ends and eight links.
  std::vector<int> degree = Degrees(decane);
  std::sort(degree.begin(), degree.end());
  EXPECT_EQ(degree, (std::vector<int>{1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_TRUE(fs::exists(Input()));
  EXPECT_TRUE(ErrorLog().empty()) << ErrorLog();
}

TEST_F(ProposalTest, WithoutGcDataNoProposalIsMade) {
  ms_int m(Spectrum(DecanePeaks()));
  std::ostringstream report;
  result r;
  m.Interpret(r, report, 10);
  EXPECT_LT(r.Get(0), 1.0f);
  EXPECT_NE(report.str().find("Aklankette nicht eindeutig identifiziert.\n"), std::string::npos);
  EXPECT_NE(report.str().find("Alkankette mit 10 Kohlenstoffatome.\n"), std::string::npos);
  EXPECT_EQ(report.str().find("Goodlist"), std::string::npos);
  EXPECT_FALSE(fs::exists(Kbf()));
  EXPECT_FALSE(fs::exists(Input()));
}

TEST_F(ProposalTest, CarbonCountThatDoesNotFitTheRowsStops) {
  ms_int m(Spectrum(DecanePeaks(), 1000.0f));
  std::ostringstream report;
  result r;
  m.Interpret(r, report, 11);
  const std::string text = report.str();
  EXPECT_NE(text.find("C-Anzahl nicht richtig erkannt. Molionenpeak nicht vorhanden.\n"), std::string::npos);
  EXPECT_EQ(text.find("Alkankette mit"), std::string::npos);
  EXPECT_FALSE(fs::exists(Kbf()));
}

// The real 70 eV spectrum of 5,11-dimethylpentacosane (C27H56, molecular ion 380: 28 rows) as the
// library reader gives it: its carbon count fits the rows and the branching points are seen, but without
// a retention index nothing is proposed.
TEST_F(ProposalTest, RealBranchedAlkaneWithoutRetentionIndex) {
  const std::string jdx = KARVEN_EI_SPECTRA;
  if (!fs::exists(jdx)) KARVEN_SKIP_WITHOUT_SHARED_DATA("shared EI spectra not at hand");
  atomtab atoms;
  ASSERT_TRUE(atoms.read_default());
  specin in(atoms, jdx);
  spectrum s;
  bool found = false;
  while (!found && in.read(s)) found = s.ident == 1017;
  ASSERT_TRUE(found);
  const int carbons = static_cast<int>(s.formula.CountOf("C"));
  ASSERT_EQ(carbons, 27);
  ms_int m(s);
  EXPECT_EQ(m.End(), 27);
  EXPECT_FLOAT_EQ(m.Intensity(57), 100.0f);  // the base peak 999 in the file
  std::ostringstream report;
  result r;
  m.Interpret(r, report, carbons);
  EXPECT_NE(report.str().find("Alkankette mit 27 Kohlenstoffatome.\n"), std::string::npos) << report.str();
  EXPECT_LE(r.Get(0), 0.9f);
  EXPECT_EQ(r.Get(1), 1.0f);  // the chain is branched
  EXPECT_FALSE(fs::exists(Kbf()));
  EXPECT_FALSE(fs::exists(Input()));
}

TEST_F(ProposalTest, WithoutGoodlistEveryIsomerIsStored) {
  ms_int m(Spectrum(DecanePeaks()));
  std::ostringstream report;
  // Heptane has 9 constitutional isomers.
  EXPECT_EQ(m.Proposal("", report, "C7H16"), 9);
  EXPECT_EQ(report.str(), "Initalisieren ohne Goodlist\n");
  EXPECT_EQ(Molecules(Kbf()), 9);
}

// Given a run folder, the store, the input file and the generator's files go there and nowhere else.
TEST_F(ProposalTest, RunFolderGivenHoldsTheStoreAndTheGeneratorsFiles) {
  const std::string run = (dir() / "run").string();
  fs::create_directory(run);
  ms_int m(Spectrum(DecanePeaks()));
  std::ostringstream report;
  EXPECT_EQ(m.Proposal("", report, "C7H16", run), 9);
  EXPECT_EQ(Molecules(run + "/ms_35.kbf"), 9);
  EXPECT_TRUE(fs::exists(run + "/karven.inp"));
  EXPECT_FALSE(fs::exists(Kbf()));
  EXPECT_FALSE(fs::exists(Input()));
  EXPECT_FALSE(fs::exists("karven.inp"));
}

TEST_F(ProposalTest, MissingGoodlists) {
  ms_int m(Spectrum(DecanePeaks()));
  std::ostringstream report;
  // A missing further goodlist is left out; a missing first one leaves no run at all.
  EXPECT_EQ(m.Proposal("10alkan+9methyl", report, "C10H22"), 1);
  EXPECT_NE(report.str().find("Goodlist :../sub/10alkan\n"), std::string::npos) << report.str();
  EXPECT_NE(ErrorLog().find("sub-file not found"), std::string::npos);
  EXPECT_EQ(Molecules(Kbf()), 1);

  std::ostringstream none;
  EXPECT_EQ(m.Proposal("9methyl+10alkan", none, "C10H22"), 0);
  EXPECT_EQ(none.str(), "");
  EXPECT_EQ(Molecules(Kbf()), 0);
}

// The upward search from the working folder must not pick up a file outside the installation.
TEST_F(ProposalTest, GoodlistsOutsideTheInstallationAreRefused) {
  fs::current_path(dir());
  fs::create_directories("sub");
  fs::copy_file(KARVEN_TEST_DATA "/10alkan", "sub/10alkan");
  std::string name = "10alkan";
  EXPECT_FALSE(ms_int::FindGoodlist(name));
  EXPECT_EQ(name, "10alkan");

  ms_int m(Spectrum(DecanePeaks()));
  std::ostringstream report;
  EXPECT_EQ(m.Proposal("10alkan", report, "C10H22"), 0);
  EXPECT_NE(ErrorLog().find("sub-file not found"), std::string::npos);

  fs::current_path(root() + "tra");
  name = "10alkan";
  EXPECT_TRUE(ms_int::FindGoodlist(name));
  EXPECT_EQ(name, "../sub/10alkan");
}

// One methyl branch lowers the retention index by about 35.5 below 100 per carbon atom, two by 71.
TEST(MethylNamesTest, CrosspointAndGoodlistNames) {
  EXPECT_EQ(ms_int::Crosspoint(10, 1000.0f), 0);
  EXPECT_EQ(ms_int::Crosspoint(10, 1000.0f - 35.5f), 1);
  EXPECT_EQ(ms_int::Crosspoint(10, 1000.0f - 71.0f), 2);
  EXPECT_EQ(ms_int::Crosspoint(10, 0.0f), 0);
  EXPECT_EQ(ms_int::Crosspoint(10, -5.0f), 0);
  EXPECT_EQ(ms_int::Crosspoint(10, 1e30f), -1000000000);

  result r;
  EXPECT_EQ(ms_int::OneMethylName(r), "");
  EXPECT_EQ(ms_int::TwoMethylName(r), "methyl");
  r.Set(F(0.5f), 2);
  r.Set(F(0.5f), 5);
  r.Set(F(0.4f), 7);
  EXPECT_EQ(ms_int::OneMethylName(r), "2methyl+5methyl");
  result t;
  t.Set(F(1.0f), 3);
  t.Set(F(0.5f), 5);
  EXPECT_EQ(ms_int::TwoMethylName(t), "3methyl+35methyl");
  result one;
  one.Set(F(0.5f), 11);
  EXPECT_EQ(ms_int::OneMethylName(one), "11methyl");
  EXPECT_EQ(ms_int::TwoMethylName(one), "11methyl+11methyl");
}

}  // namespace
