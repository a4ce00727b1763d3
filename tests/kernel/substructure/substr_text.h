// Substructure file texts the reader tests build on.
#pragma once

#include <string>

namespace substr_test {

// Carbon double-bonded to oxygen and single-bonded to a carbon-or-nitrogen
// atom; no conditions. `head` replaces the header line, `count` the atom count.
inline std::string ThreeAtoms(const std::string& head = "KARVEN_SUBSTR_FILE 401\ncarbonyl",
                              const std::string& count = "3") {
  return head + "\nATOMANZ " + count +
         "\nATOMLIST\n1 C no NO 4\n1 O no NO 2\n2 C no NO 4 N no NO 3\n"
         "ADJLIST\n1 2\n1 1\n1 0\n"
         "TYPE_RESTR 0\nEDGE_RESTR 0\n";
}

// What follows the base sections in a file without atom sets.
inline std::string NoConditions(bool version401 = true) {
  return std::string("INTERN_DISTANCES 0\n") + (version401 ? "AROMATIC_RING_RESTR 0\n" : "") +
         "RING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n";
}

}  // namespace substr_test
