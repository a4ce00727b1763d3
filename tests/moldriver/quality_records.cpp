/*
 * Reads molecule records from a tab-separated text file, one to a line: the name in the first
 * cell, the hydrogen counts in the third and the bonds in the fourth. The same Split cuts the line
 * and then the comma lists.
 */
#include "quality_records.h"

#include <fstream>
#include <sstream>

namespace moldriver_test {

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(s);
  while (std::getline(in, cell, sep)) out.push_back(cell);
  return out;
}

}  // namespace

std::vector<NamedRecord> ReadQualityRecords(const char* path) {
  std::vector<NamedRecord> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = Split(line, '\t');
    // Split gives no cell after a trailing separator, so a line that ends with an empty bond list
    // is skipped too.
    if (c.size() < 4) continue;
    std::vector<int> h;
    int total = 0;
    for (const std::string& v : Split(c[2], ',')) {
      h.push_back(std::stoi(v));
      total += h.back();
    }
    const int n = static_cast<int>(h.size());
    // The record is filled in place; the reference holds until the next emplace_back.
    Molecule& m = out.emplace_back(NamedRecord{c[0], Molecule()}).record;
    m.allocate(1, n, total);
    m.setTypeC(1);
    m.setAtomC(n);
    m.setHC(total);
    m.atomType(0).set("C", 4, 0, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) m.atom(i).set(0, h[static_cast<size_t>(i)], 0);
    for (const std::string& b : Split(c[3], ',')) {
      // Atom numbers count from 0: "3-12" joins atoms 3 and 12.
      const size_t dash = b.find('-');
      m.Ctab(std::stoi(b.substr(0, dash)), std::stoi(b.substr(dash + 1))).order = 1;
    }
    m.init2D();
  }
  return out;
}

}  // namespace moldriver_test
