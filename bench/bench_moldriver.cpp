// New 2D layouts per second through the molecule driver, over the layout's
// 500 test molecules as KBF records (tests/layout/data/quality_graphs.txt).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(s);
  while (std::getline(in, cell, sep)) out.push_back(cell);
  return out;
}

// Carbons with the file's hydrogen counts, single bonds, no points yet.
std::vector<Molecule> QualityRecords() {
  std::vector<Molecule> out;
  std::ifstream in(KARVEN_LAYOUT_GRAPHS);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = Split(line, '\t');
    if (c.size() < 4) continue;
    std::vector<int> h;
    for (const std::string& v : Split(c[2], ',')) h.push_back(std::stoi(v));
    int total = 0;
    for (const int v : h) total += v;
    const int n = static_cast<int>(h.size());
    Molecule& m = out.emplace_back();
    m.allocate(1, n, total);
    m.setTypeC(1);
    m.setAtomC(n);
    m.setHC(total);
    m.atomType(0).set("C", 4, 0, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) m.atom(i).set(0, h[static_cast<size_t>(i)], 0);
    for (const std::string& b : Split(c[3], ',')) {
      const size_t dash = b.find('-');
      m.Ctab(std::stoi(b.substr(0, dash)), std::stoi(b.substr(dash + 1))).order = 1;
    }
  }
  return out;
}

void BM_DisplayQualityMolecules(benchmark::State& state) {
  std::vector<Molecule> records = QualityRecords();
  if (records.empty()) {
    state.SkipWithError("no molecules read from " KARVEN_LAYOUT_GRAPHS);
    return;
  }
  ZUGRIFF driver;
  for (auto _ : state) {
    for (Molecule& m : records) benchmark::DoNotOptimize(driver.DISPLAY(m));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
  state.SetLabel("items = molecules");
}
BENCHMARK(BM_DisplayQualityMolecules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
