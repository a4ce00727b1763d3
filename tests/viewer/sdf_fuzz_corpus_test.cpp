// Inputs the SD import fuzzer kept (tools/fuzz/build_viewer.sh): each must be refused cleanly or become a
// molecule whose every heavy atom has exactly its type's valence in bonds, hydrogens and free valences.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"
#include "viewer/sd_file.h"

namespace {

namespace fs = std::filesystem;

TEST(SdfFuzzCorpus, EveryKeptInputIsRefusedOrComplete) {
  const fs::path dir = fs::path(KARVEN_TEST_DATA) / "fuzz_sdf";
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir)) inputs.push_back(entry.path());
  // directory_iterator gives the entries in no specified order, so they are sorted to make every
  // run go through the corpus in the same sequence.
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 20u) << "the kept corpus is missing";
  int taken = 0;
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.filename().string());
    std::ifstream file(p, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::istringstream in(bytes.str());
    RecordingUserMessages messages;
    MolfileRecord record;
    Molecule m;
    // The name serves as a marker: when either reading or importing refuses the input, it must
    // still be there, so a refusal may not leave a renamed molecule behind.
    m.setMolName("untouched");
    if (!ReadMolfileRecord(in, record, messages) || !ImportMolfileRecord(record, m, messages)) {
      EXPECT_STREQ(m.molName(), "untouched");
      continue;
    }
    ++taken;
    int atoms = static_cast<int>(m.atomC());
    ASSERT_GE(atoms, 1);
    ASSERT_LE(atoms, static_cast<int>(record.atoms.size()));
    unsigned hydrogens = 0;
    for (int i = 0; i < atoms; ++i) {
      // Hydrogens, free valences and the bond orders to all other atoms must add up to the
      // valence. A carbon of valence 4 with one single bond and three hydrogens gives 3 + 0 + 1 =
      // 4; pairs without a bond have to contribute 0.
      int sum = m.atom(i).h + m.atom(i).fv;
      for (int j = 0; j < atoms; ++j) {
        if (j != i) sum += static_cast<int>(m.Ctab(i, j).order);
      }
      EXPECT_EQ(sum, m.TypeOfAtom(i).valence) << "atom " << i;
      hydrogens += m.atom(i).h;
    }
    EXPECT_EQ(hydrogens, m.hydrogenC());
  }
  // Without one accepted input the valence checks above would never have run.
  EXPECT_GT(taken, 0);
}

}  // namespace
