// The substructures an installation ships besides the class substructures: the permanent badlist of the
// generator dialog and the fragment groups of the ranking by substructures. Each file loads, is usable
// as the dialogs use it (with a free valence), and is found in exactly the shared structures that RDKit
// finds it in; no badlist pattern occurs in any of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "handover/handover_fixture.h"
#include "handover/substructure_ops.h"
#include "kernel/files/molfile.h"
#include "kernel/molecule/molecule.h"
#include "kernel/substructure/substr_inp.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

namespace installation_substructures {

namespace fs = std::filesystem;
using handover_testing::HandoverTest;

const std::string kSub = std::string(KARVEN_DEFAULT_DATA) + "/sub/";

class InstallationSubstructuresTest : public HandoverTest {
 protected:
  // ident -> structure of the SD file of the shared structures.
  static std::vector<std::pair<int, MOLECULE>> Structures() {
    const std::string sdf = std::string(KARVEN_TEST_DATA) + "/installation_structures.sdf";
    VEK_1D<int32_t> positions;
    const int records = IndexSDFile(sdf.c_str(), positions);
    std::vector<std::pair<int, MOLECULE>> out;
    std::ifstream titles(sdf, std::ios::binary);
    for (int i = 1; i <= records; ++i) {
      MOLECULE m;
      EXPECT_TRUE(ReadMolfile(m, sdf.c_str(), positions(KPOS, i))) << i;
      std::string title;
      titles.seekg(positions(KPOS, i));
      std::getline(titles, title);
      out.emplace_back(std::stoi(title), m);
    }
    return out;
  }

  // folder -> name -> idents, from RDKit's match list.
  static std::map<std::string, std::map<std::string, std::set<int>>> RdkitMatches() {
    std::ifstream list(std::string(KARVEN_TEST_DATA) + "/installation_matches.txt");
    EXPECT_TRUE(list);
    std::map<std::string, std::map<std::string, std::set<int>>> out;
    for (std::string line; std::getline(list, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string folder, name;
      ls >> folder >> name;
      out[folder][name] = std::set<int>{std::istream_iterator<int>(ls), std::istream_iterator<int>()};
    }
    return out;
  }
};

// Every file of both folders loads as a substructure file and passes the dialogs' test: the badlist's
// with conditions admitted, the fragments' without; both need a free valence.
TEST_F(InstallationSubstructuresTest, EveryFileLoadsAndPassesTheDialogsTest) {
  for (const char* folder : {"permbad", "fragments"}) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(kSub + folder)) {
      const std::string path = e.path().string();
      SCOPED_TRACE(path);
      SUBSTR_INP sub;
      int8_t kind = kSubstrFileAny;
      EXPECT_TRUE(Lese_SUBSTR(sub, STRING_TG(path.c_str()), kind, 1, -1));
      EXPECT_EQ(kind, kSubstrFileSubstr);
      EXPECT_EQ(std::string(sub.name.Text()), e.path().filename().string());
      const bool permbad = std::string(folder) == "permbad";
      EXPECT_TRUE(read_substructure(STRING_TG(path.c_str()), true, permbad));
      ++files;
    }
    EXPECT_GE(files, std::string(folder) == "permbad" ? 5 : 20) << folder;
  }
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(WarningLog(), "");
  EXPECT_FALSE(fs::exists("karven.wrn"));
}

// Our embedding search finds each file in exactly the structures RDKit marks; no badlist pattern occurs in
// any of the 273 structures, and every fragment group occurs in one at least.
TEST_F(InstallationSubstructuresTest, SearchAgreesWithRdkitAndTheBadlistMatchesNothing) {
  auto structures = Structures();
  ASSERT_EQ(structures.size(), 273u);
  const auto rdkit = RdkitMatches();
  for (const char* folder : {"permbad", "fragments"}) {
    std::set<std::string> listed;
    for (const auto& [name, expected] : rdkit.at(folder)) {
      SCOPED_TRACE(std::string(folder) + "/" + name);
      listed.insert(name);
      SUBSTR_INP sub;
      int8_t kind = kSubstrFileAny;
      ASSERT_TRUE(Lese_SUBSTR(sub, STRING_TG((kSub + folder + "/" + name).c_str()), kind, 1, -1));
      std::set<int> found;
      for (auto& [ident, m] : structures)
        if (check_embeddings(m, sub, 1, substructure_ops::kNoBound)) found.insert(ident);
      EXPECT_EQ(found, expected);
      if (std::string(folder) == "permbad") EXPECT_TRUE(found.empty());
      else EXPECT_FALSE(found.empty());
    }
    for (const auto& e : fs::directory_iterator(kSub + folder))
      EXPECT_EQ(listed.count(e.path().filename().string()), 1u) << e.path();
  }
}

// The formula a fragment group stands for in the ranking, against the groups' textbook formulas.
TEST_F(InstallationSubstructuresTest, FragmentGroupsStandForTheirFormulas) {
  ASSERT_TRUE(program_atoms.read_default());
  // Every element with its count, as the formula parser reads them.
  const std::map<std::string, std::string> formulas = {
      {"methyl", "C1H3"},     {"ethyl", "C2H5"},       {"propyl", "C3H7"},     {"isopropyl", "C3H7"},
      {"butyl", "C4H9"},      {"tert-butyl", "C4H9"},  {"phenyl", "C6H5"},     {"benzyl", "C7H7"},
      {"acetyl", "C2H3O1"},   {"carbonyl", "C1O1"},    {"carboxyl", "C1H1O2"}, {"hydroxyl", "H1O1"},
      {"methoxy", "C1H3O1"},  {"ethoxy", "C2H5O1"},    {"amino", "H2N1"},      {"nitro", "N1O2"},
      {"cyano", "C1N1"},      {"chloro", "Cl1"},       {"bromo", "Br1"},       {"trimethylsilyl", "C3H9Si1"},
  };
  for (const auto& [name, text] : formulas) {
    SCOPED_TRACE(name);
    SUBSTR_INP sub;
    int8_t kind = kSubstrFileAny;
    ASSERT_TRUE(Lese_SUBSTR(sub, STRING_TG((kSub + "fragments/" + name).c_str()), kind, 1, -1));
    EmpForm formula(program_atoms);
    ASSERT_TRUE(substructure_formula(sub, formula));
    const EmpForm expected(program_atoms, text.c_str());
    ASSERT_FALSE(expected.ToString().empty()) << text;
    EXPECT_EQ(formula.ToString(), expected.ToString());
  }
}

}  // namespace installation_substructures
