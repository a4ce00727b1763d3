// Neighbour lists for the graph-utility tests, and the readers of the two
// fixtures written by tools/fixtures/gen_graph_fixtures.py (networkx cycles
// of random graphs; RDKit ring bonds and distances of molecules).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

namespace graph_test {

using Rows = std::vector<std::vector<int>>;

// Row a (1-based) lists rows[a - 1], in that order.
inline void FillLists(VEK_2D<int16_t>& nb, const Rows& rows) {
  const int n = static_cast<int>(rows.size());
  // Starts from an empty table, because callers refill one `nb` for many graphs and rows of the
  // last graph must not remain.
  nb = VEK_2D<int16_t>();
  nb.REALLOC(KPOS, n, n + 1);
  nb.X1Used() = n;
  for (int a = 1; a <= n; ++a) {
    const auto& row = rows[static_cast<size_t>(a - 1)];
    // Each row is sized to its own list, so repeated neighbours fit too. Entries are 1-based:
    // rows[0] = {2, 3} becomes nb(KPOS, 1, 1) = 2 and nb(KPOS, 1, 2) = 3.
    nb.ReAlloc(KPOS, a, static_cast<int>(row.size()));
    nb.X2Used(KPOS, a) = static_cast<int>(row.size());
    for (size_t k = 0; k < row.size(); ++k) nb(KPOS, a, static_cast<int>(k) + 1) = static_cast<int16_t>(row[k]);
  }
}

// Every bond in the rows of both its atoms, in the order given.
inline Rows Undirected(int n, const std::vector<std::pair<int, int>>& bonds) {
  // Atom numbers must lie in 1..n, since they index the rows unchecked. Bonds 1-2, 2-3, 3-1 give
  // the rows {2, 3}, {1, 3}, {2, 1}.
  Rows rows(static_cast<size_t>(n));
  for (auto [a, b] : bonds) {
    rows[static_cast<size_t>(a - 1)].push_back(b);
    rows[static_cast<size_t>(b - 1)].push_back(a);
  }
  return rows;
}

// Empty `values` leave x1_used at 0, which the cycle tests use for "no required atoms".
inline void FillVector(VEK_1D<int16_t>& v, const std::vector<int>& values) {
  v.ReAlloc(KPOS, static_cast<int>(values.size()));
  v.x1_used = static_cast<int>(values.size());
  for (size_t k = 0; k < values.size(); ++k) v(KPOS, static_cast<int>(k) + 1) = static_cast<int16_t>(values[k]);
}

// Stops at the end or at the first token that is not an integer; blank text gives an empty vector.
inline std::vector<int> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> v;
  for (int x; in >> x;) v.push_back(x);
  return v;
}

// "a: b c d" -> {b, c, d}
inline std::vector<int> RowOf(const std::string& line) { return Numbers(line.substr(line.find(':') + 1)); }

inline std::string DataPath(const char* file) { return std::string(KARVEN_TEST_DATA) + "/" + file; }

struct CycleQuery {
  int lo, hi;
  bool expected;
  std::vector<int> required;
};

struct CycleGraph {
  Rows rows;
  std::vector<CycleQuery> queries;
  int cycles = 0;
};

// A "G n" line opens a graph and its n rows follow. "Q" and "C" lines go to the graph opened last,
// so a "G" line must precede them. A file that cannot be opened is a non-fatal failure here and
// gives an empty list.
inline std::vector<CycleGraph> ReadCycleGraphs() {
  std::ifstream in(DataPath("cycle_graphs.txt"));
  EXPECT_TRUE(in.good()) << DataPath("cycle_graphs.txt");
  std::vector<CycleGraph> graphs;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("G ", 0) == 0) {
      graphs.emplace_back();
      const int n = std::stoi(line.substr(2));
      // Tests a < n first, so no line after the last row is read and lost to the outer loop.
      for (int a = 0; a < n && std::getline(in, line); ++a) graphs.back().rows.push_back(RowOf(line));
    } else if (line.rfind("Q ", 0) == 0) {
      const std::vector<int> v = Numbers(line.substr(2));
      // "Q 3 6 1 2 5" asks for lengths 3 to 6 through atoms 2 and 5 and expects true. The first
      // three numbers must be present.
      graphs.back().queries.push_back({v[0], v[1], v[2] == 1, std::vector<int>(v.begin() + 3, v.end())});
    } else if (line.rfind("C ", 0) == 0) {
      graphs.back().cycles = std::stoi(line.substr(2));
    }
  }
  return graphs;
}

struct RingBond {
  int a, b;
  bool in_ring;
};

struct RingMolecule {
  std::string name;
  Rows rows;
  std::vector<RingBond> bonds;
  std::vector<std::vector<int>> distances;  // -1: cannot be reached
};

inline std::vector<RingMolecule> ReadRingMolecules() {
  std::ifstream in(DataPath("ring_molecules.txt"));
  EXPECT_TRUE(in.good()) << DataPath("ring_molecules.txt");
  std::vector<RingMolecule> mols;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("M ", 0) == 0) {
      std::istringstream head(line.substr(2));
      RingMolecule m;
      int n = 0;
      // The name ends at the first blank, so a molecule name in the file must be one word.
      head >> m.name >> n;
      for (int a = 0; a < n && std::getline(in, line); ++a) m.rows.push_back(RowOf(line));
      mols.push_back(m);
    } else if (line.rfind("B ", 0) == 0) {
      const std::vector<int> v = Numbers(line.substr(2));
      mols.back().bonds.push_back({v[0], v[1], v[2] == 1});
    } else if (line.rfind("D ", 0) == 0) {
      mols.back().distances.push_back(Numbers(line.substr(2)));
    }
  }
  return mols;
}

}  // namespace graph_test
