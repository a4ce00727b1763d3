// Atom tables for the formula tests: the built-in default table and one built from RDKit's isotope data.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "spectra/installation_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"

namespace formula_testing {

class FormulaTest : public installation_testing::InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    std::ifstream cei(KARVEN_TEST_DATA "/rdkit_elements.cei");
    ChElemSet set;
    cei >> set;
    ASSERT_TRUE(set.IsValid());
    ASSERT_TRUE(rd.atomsinit(set, nullptr));
  }
  atomtab& def = atoms;  // C H Br Cl F I N O P S Si
  atomtab rd;
};

// RDKit writes a count of 1 as nothing; ours always writes the count.
using installation_testing::WithOnes;

}  // namespace formula_testing
