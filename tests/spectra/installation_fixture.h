// A fresh installation whose bin folder holds the built-in atom table (C H Br Cl F I N O P S Si), for the
// tests of everything that reads formulas over that table.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"

namespace installation_testing {

// Chemists' notation ("C2H6O", as RDKit and index files write it) with every count written out
// ("C2H6O1"), which is what our formula reader wants: a symbol without a count stands for 0 there.
inline std::string WithOnes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    const bool symbolEnds = std::isalpha(static_cast<unsigned char>(text[i])) &&
                            (i + 1 == text.size() || std::isupper(static_cast<unsigned char>(text[i + 1])));
    if (symbolEnds) out += '1';
  }
  return out;
}

class InstallationTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "it"));
    ms_paths.continue_fl = true;
    std::filesystem::create_directory(ms_paths.bin_dir);
    ASSERT_TRUE(atoms.read_default());
    ms_paths.DeleteWarningLog();  // it noted the atom file written afresh
  }

  // A formula over the table, in chemists' notation.
  EmpForm Formula(const char* text) { return EmpForm(atoms, WithOnes(text).c_str()); }

  atomtab atoms;
};

}  // namespace installation_testing
