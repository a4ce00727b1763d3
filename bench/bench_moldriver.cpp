// New 2D layouts per second through the molecule driver, over the layout's
// 500 test molecules as KBF records (tests/layout/data/quality_graphs.txt).
#include <benchmark/benchmark.h>

#include <vector>

#include "kbf/kbf_molecule.h"
#include "moldriver/quality_records.h"
#include "moldriver/zugriff.h"

namespace {

void BM_DisplayQualityMolecules(benchmark::State& state) {
  std::vector<moldriver_test::NamedRecord> records = moldriver_test::ReadQualityRecords(KARVEN_LAYOUT_GRAPHS);
  if (records.empty()) {
    state.SkipWithError("no molecules read from " KARVEN_LAYOUT_GRAPHS);
    return;
  }
  ZUGRIFF driver;
  for (auto _ : state) {
    for (auto& [name, m] : records) benchmark::DoNotOptimize(driver.DISPLAY(m));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
  state.SetLabel("items = molecules");
}
BENCHMARK(BM_DisplayQualityMolecules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
