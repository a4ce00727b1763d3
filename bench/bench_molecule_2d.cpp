// Display coordinates, given to every structure the generator accepts.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "kernel/molecule/molecule.h"

namespace {

// A chain of n carbons with hydrogens, built as a producer fills a record;
// `pieces` > 1 cuts it into that many components.
void Chain(MOLECULE& mol, int n, int pieces) {
  int h = 0;
  for (int i = 1; i <= n; ++i) h += 2 + (i == 1 || i == n ? 1 : 0);
  mol.ReAlloc(static_cast<int16_t>(n + h), static_cast<int16_t>(h));
  const int step = n / pieces;
  for (int i = 1; i <= n; ++i) {
    mol.atom_names(KPOS, i) = "C";
    mol.hanz(KPOS, i) = static_cast<int8_t>(2 + (i == 1 || i == n ? 1 : 0));
    mol.valenz(KPOS, i) = static_cast<int8_t>(4 - mol.hanz(KPOS, i));
    const bool bonded = i < n && i % step != 0;
    mol.nb.X2Used(KPOS, i) = bonded ? 1 : 0;
    mol.mult.X2Used(KPOS, i) = bonded ? 1 : 0;
    if (bonded) {
      mol.nb(KPOS, i, 1) = static_cast<int16_t>(i + 1);
      mol.mult(KPOS, i, 1) = 1;
    }
  }
}

void BM_Calc2DCoordinates(benchmark::State& state) {
  MOLECULE mol;
  Chain(mol, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    mol.Calc2DCoordinates();
    benchmark::DoNotOptimize(mol.xy.X1Used());
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// One chain of 12 and of 40 atoms; 40 atoms in 8 components.
BENCHMARK(BM_Calc2DCoordinates)->Args({12, 1})->Args({40, 1})->Args({40, 8});

BENCHMARK_MAIN();
