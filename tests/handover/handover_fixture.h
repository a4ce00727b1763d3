// The hand-over tests run in a fresh installation with the built-in atom table, whose temporary working
// folder also receives the generator's own files; and substructure files written there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "spectra/installation_fixture.h"

namespace handover_testing {

using HandoverTest = installation_testing::InstallationTest;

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
