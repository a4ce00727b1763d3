// The generator's hot path on the partial structure: placing and removing
// bonds in stack order.
#include <benchmark/benchmark.h>

#include "kernel/partial/actual_fill.h"

namespace {

// A chain of 30 atoms built bond by bond and taken down again, as the core
// does on every branch of its search.
void BM_ActualFillBuildAndTakeDown(benchmark::State& state) {
  constexpr int kAtoms = 30;
  ACTUAL_FILL f;
  f.Init(kAtoms, kAtoms);
  for (auto _ : state) {
    for (int i = 1; i < kAtoms; ++i) f.PushBond(i, i + 1, 1 + i % 2, 1, i);
    for (int i = kAtoms - 1; i >= 1; --i) f.RemoveBond(i, i + 1);
    benchmark::DoNotOptimize(f.bondCount);
  }
  state.SetItemsProcessed(state.iterations() * 2 * (kAtoms - 1));
}

}  // namespace

BENCHMARK(BM_ActualFillBuildAndTakeDown);

BENCHMARK_MAIN();
