// Lays out every graph of a graph file (the format tools/fixtures/
// gen_layout_molecules.py writes) and prints, per molecule, a line
// "name<TAB>result<TAB>n" followed by n lines "x y" of the heavy atoms.
// Used by tools/layout_quality.py.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace {

// Cuts s at each sep and keeps empty cells, so "a,,b" gives "a", "" and "b"; an empty s gives no
// cells at all.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(s);
  while (std::getline(in, cell, sep)) out.push_back(cell);
  // getline reports no cell after a final separator, so that one is added here: "a," gives "a" and
  // "".
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: layout_points GRAPH_FILE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "layout_points: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::string line;
  while (std::getline(in, line)) {
    // A '\r' left from a CRLF ending would stick to the last cell and make an empty bond list look
    // filled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> cells = Split(line, '\t');
    // A molecule without bonds still passes, because its line ends in a tab and Split returns the
    // empty fourth cell.
    if (cells.size() < 4) {
      std::cerr << "layout_points: bad line: " << line << "\n";
      return 2;
    }
    const auto n = static_cast<uint32_t>(std::stoul(cells[1]));
    layout::PlainGraph graph(n);
    const std::vector<std::string> hs = Split(cells[2], ',');
    // Counts past n are ignored; atoms past the end of a short list get no SetHydrogens call.
    for (uint32_t i = 0; i < n && i < hs.size(); ++i) graph.SetHydrogens(i, static_cast<uint32_t>(std::stoul(hs[i])));
    if (!cells[3].empty()) {
      for (const std::string& bond : Split(cells[3], ',')) {
        // For "0-12" dash is 1, giving atoms 0 and 12.
        const size_t dash = bond.find('-');
        graph.AddBond(static_cast<uint32_t>(std::stoul(bond.substr(0, dash))),
                      static_cast<uint32_t>(std::stoul(bond.substr(dash + 1))));
      }
    }
    layout::LayoutPoints points;
    const int result = layout::LayoutGraph(graph, points);
    std::printf("%s\t%d\t%u\n", cells[0].c_str(), result, n);
    for (uint32_t i = 0; i < n; ++i) {
      // Without a stored layout, n placeholder lines still follow, so the count in the header line
      // holds for every result.
      if (result == layout::kLayoutStored) {
        std::printf("%.6f %.6f\n", points.x[i], points.y[i]);
      } else {
        std::printf("nan nan\n");
      }
    }
  }
  return 0;
}
