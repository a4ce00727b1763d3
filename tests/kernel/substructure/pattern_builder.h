// Substructure records built in code: atoms with their alternative element
// types (neutral, the element's usual valence) and bonds with their allowed
// multiplicities; every unbonded pair gets the single value 0.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kernel/substructure/substr_data.h"

namespace substr_test {

// BuildPattern fills a SUBSTR_DATA from literal tables in a fixed order: atom alternatives first,
// then the value 0 for every ordered pair, then the listed bonds over those zeros, and
// BuildNeighbours once the table is complete. Atom numbers in a PatternBond are 1-based, like the
// KPOS access they end up in.
struct PatternBond {
  int a, b;
  std::vector<int> mults;
};

// An element that is not in the table makes at() throw std::out_of_range, so a new pattern element
// needs an entry here first.
inline int UsualValence(const std::string& element) {
  static const std::map<std::string, int> kValence = {{"C", 4}, {"N", 3}, {"O", 2}, {"H", 1}, {"S", 2},
                                                      {"Cl", 1}, {"A", 4}};
  return kValence.at(element);
}

inline void BuildPattern(SUBSTR_DATA& s, const std::vector<std::vector<std::string>>& types,
                         const std::vector<PatternBond>& bonds) {
  const int n = static_cast<int>(types.size());
  s.name = "pattern";
  s.atoms.ReAlloc(KPOS, n);
  s.atoms.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    const auto& row = types[static_cast<std::size_t>(i - 1)];
    s.atoms.ReAlloc(KPOS, i, static_cast<int>(row.size()));
    s.atoms.X2Used(KPOS, i) = static_cast<int>(row.size());
    for (std::size_t t = 0; t < row.size(); ++t) {
      ATOMTYP& at = s.atoms(KPOS, i, static_cast<int>(t) + 1);
      at.name = row[t].c_str();
      at.charge = 0;
      at.radical = 0;
      at.valence = static_cast<int8_t>(UsualValence(row[t]));
    }
  }
  s.adj.ReAlloc(KPOS, n);
  s.adj.x1_used = n;
  for (int i = 1; i <= n; ++i) {
    s.adj.ReAlloc(KPOS, i, n);
    s.adj.X2Used(KPOS, i) = n;
    for (int j = 1; j <= n; ++j) {
      // Three slots are reserved but one is in use, so a bond can later list up to three
      // multiplicities by raising X3Used alone. The diagonal gets its 0 as well.
      s.adj.ReAlloc(KPOS, i, j, 3);
      s.adj.X3Used(KPOS, i, j) = 1;
      s.adj(KPOS, i, j, 1) = 0;
    }
  }
  for (const PatternBond& b : bonds) {
    // Each bond is written in both directions to keep adj symmetric; the multiplicities keep their
    // given order, so {2, 1} puts 2 in slot 1 in both cells.
    for (const auto& [x, y] : {std::pair{b.a, b.b}, std::pair{b.b, b.a}}) {
      s.adj.X3Used(KPOS, x, y) = static_cast<int>(b.mults.size());
      for (std::size_t k = 0; k < b.mults.size(); ++k)
        s.adj(KPOS, x, y, static_cast<int>(k) + 1) = static_cast<int8_t>(b.mults[k]);
    }
  }
  s.BuildNeighbours();
}

}  // namespace substr_test
