// A fresh installation with the built-in atom table (C H Br Cl F I N O P S Si) for the hand-over tests,
// run in a temporary working folder that also receives the generator's own files; and substructure files
// written there.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"

namespace handover_testing {

class HandoverTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "ho"));
    ms_paths.continue_fl = true;
    std::filesystem::create_directory(ms_paths.bin_dir);
    ASSERT_TRUE(atoms.read_default());
    ms_paths.DeleteWarningLog();
  }

  // Chemists' notation: a symbol without a count stands once ("C4H10O").
  EmpForm Formula(const char* text) {
    std::string full;
    for (size_t i = 0; text[i] != '\0'; ++i) {
      full += text[i];
      const char next = text[i + 1];
      const bool symbolEnds = std::isalpha(static_cast<unsigned char>(text[i])) &&
                              (next == '\0' || std::isupper(static_cast<unsigned char>(next)));
      if (symbolEnds) full += '1';
    }
    return EmpForm(atoms, full.c_str());
  }

  atomtab atoms;
};

// A substructure file of plain atoms ("C", "O", "A", ...; neutral, no radical, the given valence) and
// single bonds between the listed 1-based atom pairs.
inline void WriteSubstructure(const std::string& path, const std::string& name,
                              const std::vector<std::pair<std::string, int>>& atoms,
                              const std::vector<std::pair<int, int>>& bonds) {
  std::ofstream out(path, std::ios::binary);
  out << name << "\nATOMANZ " << atoms.size() << "\nATOMLIST\n";
  for (const auto& [symbol, valence] : atoms) out << "1 " << symbol << " no NO " << valence << "\n";
  out << "ADJLIST\n";
  const int n = static_cast<int>(atoms.size());
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      bool bonded = false;
      for (const auto& [a, b] : bonds) bonded = bonded || (a == i && b == j) || (a == j && b == i);
      out << "1 " << (bonded ? 1 : 0) << "\n";
    }
  out << "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\n"
         "CLOSED NO\n";
}

// An unbranched chain of n carbons.
inline void WriteCarbonChain(const std::string& path, int n) {
  std::vector<std::pair<std::string, int>> atoms(static_cast<std::size_t>(n), {"C", 4});
  std::vector<std::pair<int, int>> bonds;
  for (int i = 1; i < n; ++i) bonds.emplace_back(i, i + 1);
  WriteSubstructure(path, "chain" + std::to_string(n), atoms, bonds);
}

}  // namespace handover_testing
