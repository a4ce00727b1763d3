// The classification data an installation ships (data/ of the checkout, made by tools/default-data): the
// classifier files in both forms, the class information with its substructure files, the learn file, and
// the substructure files against RDKit's SMARTS matches on the structures they were drawn from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classify/class_info.h"
#include "classify/class_info_check.h"
#include "classify/classif.h"
#include "classify/spectral_features.h"
#include "handover/handover_fixture.h"
#include "handover/substructure_ops.h"
#include "kernel/files/molfile.h"
#include "kernel/molecule/molecule.h"
#include "kernel/substructure/substr_inp.h"
#include "spectra/reliability_table.h"
#include "spectra/transpec.h"

namespace {

namespace fs = std::filesystem;
using handover_testing::HandoverTest;

const std::string kData = KARVEN_DEFAULT_DATA;
const std::string kSubFolder = kData + "/sub/vedra/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class DefaultDataTest : public HandoverTest {
 protected:
  void SetUp() override {
    HandoverTest::SetUp();
    // Reading classifiers looks their feature codes up in a prepared table; any valid spectrum prepares it.
    VEK_1D<int32_t> m;
    VEK_1D<float> in;
    m.ReAlloc(KPOS, 2);
    in.ReAlloc(KPOS, 2);
    m(KPOS, 1) = 43;
    m(KPOS, 2) = 58;
    in(KPOS, 1) = 999.0f;
    in(KPOS, 2) = 300.0f;
    m.x1_used = in.x1_used = 2;
    TranSpec t;
    t.SetPeaks(1, m, in, 1, 2);
    ASSERT_TRUE(features.SetSpectrum(t));
  }

  std::vector<Classif> ReadClassifiers(const std::string& path, uint8_t mode) {
    std::ifstream in(path, mode == Classif::kBinary ? std::ios::binary : std::ios::in);
    EXPECT_TRUE(in) << path;
    std::vector<Classif> out;
    for (;;) {
      Classif c;
      c.SetFeatures(features);
      c.SetMode(mode);
      in >> c;
      if (!c.IsValid()) break;
      out.push_back(c);
    }
    EXPECT_TRUE(in.eof()) << path << ": reading stopped before the end, after " << out.size() << " classifiers";
    return out;
  }

  SpecFeat features;
};

// Both forms hold the same classifiers, and their tables are ordered as the evaluation reads them.
TEST_F(DefaultDataTest, TextAndBinaryClassifiersAreEqual) {
  const auto text = ReadClassifiers(kData + "/mcl/160-9609.mcl", Classif::kText);
  const auto binary = ReadClassifiers(kData + "/mcl/160-9609.mcb", Classif::kBinary);
  ASSERT_GE(text.size(), 8u);
  ASSERT_EQ(binary.size(), text.size());
  std::set<std::string> names;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Classif& c = text[i];
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c == binary[i]);
    EXPECT_EQ(c.type, Classif::kLda);
    EXPECT_TRUE(names.insert(c.name).second) << "name twice";
    // Yes rows by descending lower bound, no rows by ascending upper bound; the ranges do not meet.
    for (std::size_t j = 1; j < c.lim1_low.size(); ++j) EXPECT_LT(c.lim1_low[j], c.lim1_low[j - 1]);
    for (std::size_t j = 1; j < c.lim2_high.size(); ++j) EXPECT_GT(c.lim2_high[j], c.lim2_high[j - 1]);
    EXPECT_LT(c.lim2_high.back(), c.lim1_low.back());
  }
  EXPECT_FALSE(fs::exists("sortv.err")) << ReadAll("sortv.err");
}

// Every class-information record is valid, names a classifier of the default file, and its substructure
// files load.
TEST_F(DefaultDataTest, ClassInformationIsValidAndItsSubstructuresLoad) {
  std::ifstream in(kData + "/mci/160-9809.mci");
  ASSERT_TRUE(in);
  std::vector<ClassInfo> records;
  for (;;) {
    ClassInfo c;
    in >> c;
    if (!c.valid) break;
    records.push_back(c);
  }
  EXPECT_TRUE(in.eof()) << "a record after " << records.size() << " is invalid";
  std::set<std::string> classifierNames;
  for (const Classif& c : ReadClassifiers(kData + "/mcl/160-9609.mcl", Classif::kText)) classifierNames.insert(c.name);
  ASSERT_EQ(records.size(), classifierNames.size());

  std::set<std::string> subNames;
  for (const ClassInfo& c : records) {
    ASSERT_EQ(c.names.size(), 1u);
    const std::string name = c.names[0];
    SCOPED_TRACE(name);
    EXPECT_EQ(classifierNames.count(name), 1u);
    // One substructure for a yes answer (at least once) and the same one for a no answer: forbidden, a
    // member that occurs 0 times in a group that must hold.
    ASSERT_EQ(c.sub1.names.size(), 1u);
    ASSERT_EQ(c.sub2.names.size(), 1u);
    ASSERT_EQ(c.sub1.names[0].size(), 1u);
    EXPECT_EQ(c.sub2.names[0], c.sub1.names[0]);
    EXPECT_TRUE(c.HasRequiredSubstructure());
    EXPECT_EQ(c.sub1.group_min[0], 1u);
    EXPECT_EQ(c.sub1.min[0][0], 1u);
    EXPECT_EQ(c.sub2.group_min[0], 1u);
    EXPECT_EQ(c.sub2.group_max[0], 1u);
    EXPECT_EQ(c.sub2.min[0][0], 0u);
    EXPECT_EQ(c.sub2.max[0][0], 0u);
    EXPECT_EQ(UnmeetableGroups(c), std::vector<std::string>{});
    subNames.insert(c.sub1.names[0][0]);
  }
  for (const std::string& s : subNames) {
    SUBSTR_INP sub;
    int8_t kind = kSubstrFileAny;
    EXPECT_TRUE(Lese_SUBSTR(sub, STRING_TG((kSubFolder + s + ".sub").c_str()), kind, 1, -1)) << s;
    EXPECT_EQ(kind, kSubstrFileSubstr) << s;
  }
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(WarningLog(), "");
  EXPECT_FALSE(fs::exists("karven.wrn")) << ReadAll("karven.wrn");
}

// The learn file holds a word and 50 limits that rise with the reliability.
TEST_F(DefaultDataTest, LearnFileGivesFiftyRisingLimits) {
  const std::string text = ReadAll(kData + "/lrn/m1.lrn");
  std::istringstream in(text);
  std::string word;
  ASSERT_TRUE(in >> word);
  ReliabilityTable t;
  in >> t;
  EXPECT_EQ(ErrorLog(), "");
  std::istringstream count(text);
  std::vector<std::string> tokens{std::istream_iterator<std::string>(count), std::istream_iterator<std::string>()};
  EXPECT_EQ(tokens.size(), 51u);
  for (unsigned r = 51; r <= 99; ++r) EXPECT_GE(t.Value(r), t.Value(r - 1)) << r;
  EXPECT_GT(t.Value(50), 0.0f);
  EXPECT_GT(t.Value(99), t.Value(50));
}

// Each substructure file, searched in the structures it was drawn from, finds exactly the structures
// its SMARTS marks in RDKit.
TEST_F(DefaultDataTest, SubstructuresMarkWhatTheirSmartsMark) {
  const std::string sdf = std::string(KARVEN_TEST_DATA) + "/default_classes.sdf";
  VEK_1D<int32_t> positions;
  const int records = IndexSDFile(sdf.c_str(), positions);
  // Both shared sets.
  ASSERT_EQ(records, 273);
  std::vector<std::pair<int, MOLECULE>> molecules;
  std::ifstream titles(sdf, std::ios::binary);
  for (int i = 1; i <= records; ++i) {
    MOLECULE m;
    ASSERT_TRUE(ReadMolfile(m, sdf.c_str(), positions(KPOS, i))) << i;
    // The title line holds the ident.
    std::string title;
    titles.seekg(positions(KPOS, i));
    ASSERT_TRUE(std::getline(titles, title));
    molecules.emplace_back(std::stoi(title), m);
  }

  std::ifstream list(std::string(KARVEN_TEST_DATA) + "/default_classes_matches.txt");
  ASSERT_TRUE(list);
  std::set<std::string> listed;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string name;
    ls >> name;
    listed.insert(name);
    const std::set<int> expected{std::istream_iterator<int>(ls), std::istream_iterator<int>()};
    SUBSTR_INP sub;
    int8_t kind = kSubstrFileAny;
    ASSERT_TRUE(Lese_SUBSTR(sub, STRING_TG((kSubFolder + name + ".sub").c_str()), kind, 1, -1)) << name;
    std::set<int> found;
    for (auto& [ident, m] : molecules)
      if (check_embeddings(m, sub, 1, substructure_ops::kNoBound)) found.insert(ident);
    EXPECT_EQ(found, expected) << name;
    EXPECT_FALSE(expected.empty()) << name;
  }
  // Every shipped substructure file is checked.
  for (const auto& e : fs::directory_iterator(kSubFolder))
    EXPECT_EQ(listed.count(e.path().stem().string()), 1u) << e.path();
}

// Every class-information file of the checkout, the shipped one and the test fixtures, holds only groups a
// structure can meet as meant (the fuzz corpora keep broken files on purpose).
TEST_F(DefaultDataTest, EveryClassInformationFileHoldsMeetableGroups) {
  const fs::path checkout = fs::path(kData).parent_path();
  std::vector<fs::path> files{kData + "/mci/160-9809.mci"};
  for (const auto& e : fs::recursive_directory_iterator(checkout / "tests"))
    if (e.path().extension() == ".mci" && e.path().parent_path().filename().string().rfind("fuzz", 0) != 0)
      files.push_back(e.path());
  std::sort(files.begin() + 1, files.end());
  ASSERT_GE(files.size(), 4u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::vector<ClassInfo> records;
    ASSERT_TRUE(ReadClassInfoFile(file.string(), records));
    EXPECT_FALSE(records.empty());
    for (const ClassInfo& c : records) EXPECT_EQ(UnmeetableGroups(c), std::vector<std::string>{});
  }
  EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
