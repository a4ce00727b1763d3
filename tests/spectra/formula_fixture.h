// Atom tables for the formula tests: the built-in default table and one built from RDKit's isotope data.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"

namespace formula_testing {

class FormulaTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "ef"));
    ms_paths.continue_fl = true;
    std::filesystem::create_directory(ms_paths.bin_dir);
    ASSERT_TRUE(def.read_default());  // C H Br Cl F I N O P S Si
    ms_paths.DeleteWarningLog();  // it noted the atom file written afresh
    std::ifstream cei(KARVEN_TEST_DATA "/rdkit_elements.cei");
    ChElemSet set;
    cei >> set;
    ASSERT_TRUE(set.IsValid());
    ASSERT_TRUE(rd.atomsinit(set, nullptr));
  }
  atomtab def;
  atomtab rd;
};

// RDKit writes a count of 1 as nothing; ours always writes the count.
inline std::string HillWithOnes(const std::string& hill) {
  std::string out;
  for (size_t i = 0; i < hill.size(); ++i) {
    out += hill[i];
    const bool symbolEnds = std::isalpha(static_cast<unsigned char>(hill[i])) &&
                            (i + 1 == hill.size() || std::isupper(static_cast<unsigned char>(hill[i + 1])));
    if (symbolEnds) out += '1';
  }
  return out;
}

}  // namespace formula_testing
