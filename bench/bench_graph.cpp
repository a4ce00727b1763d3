// Graph utilities on cage molecules.
//
// Two dodecahedrane cages (atoms 1-20 and 23-42) joined by a CH2-CH2 chain
// (atoms 21, 22; bonds 1-21, 21-22, 22-23). CYCLE_TEST::Run is asked, as the
// canonical numbering asks it, whether a bond lies on a ring (minimal length
// 3, maximal length the atom count): for a chain bond, a cage-chain bond and a
// cage bond, with the shortcuts (block test, start atoms up to the smallest
// required atom) and without them ("PlainWalk": the walk alone). A chain
// bond lies on no ring: the walk alone tries every bounded cycle through the
// cage atoms, and the figures show what the shortcuts save.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "kernel/molecule/connectivity.h"
#include "kernel/molecule/cycle_search.h"

namespace {

using Bonds = std::vector<std::pair<int, int>>;

// The 30 bonds of a dodecahedron on atoms first..first+19.
void Dodecahedron(Bonds& bonds, int first) {
  const auto at = [first](int k) { return first + k; };
  for (int i = 0; i < 5; ++i) {
    bonds.push_back({at(i), at((i + 1) % 5)});            // upper pentagon
    bonds.push_back({at(i), at(5 + 2 * i)});              // to the belt
    bonds.push_back({at(15 + i), at(15 + (i + 1) % 5)});  // lower pentagon
    bonds.push_back({at(15 + i), at(5 + 2 * i + 1)});     // to the belt
  }
  for (int j = 0; j < 10; ++j) bonds.push_back({at(5 + j), at(5 + (j + 1) % 10)});  // belt
}

void Lists(VEK_2D<int16_t>& nb, int n, const Bonds& bonds) {
  nb.REALLOC(KPOS, n, n);
  nb.X1Used() = n;
  for (int a = 1; a <= n; ++a) nb.X2Used(KPOS, a) = 0;
  for (auto [a, b] : bonds) {
    nb(KPOS, a, ++nb.X2Used(KPOS, a)) = static_cast<int16_t>(b);
    nb(KPOS, b, ++nb.X2Used(KPOS, b)) = static_cast<int16_t>(a);
  }
}

void TwoCages(VEK_2D<int16_t>& nb) {
  Bonds bonds;
  Dodecahedron(bonds, 1);
  Dodecahedron(bonds, 23);
  bonds.push_back({1, 21});
  bonds.push_back({21, 22});
  bonds.push_back({22, 23});
  Lists(nb, 42, bonds);
}

void RunCycle(benchmark::State& state, int a, int b, bool shortcuts, bool expected) {
  VEK_2D<int16_t> nb;
  TwoCages(nb);
  VEK_1D<int16_t> required;
  required.ReAlloc(KPOS, 2);
  required.x1_used = 2;
  required(KPOS, 1) = static_cast<int16_t>(a);
  required(KPOS, 2) = static_cast<int16_t>(b);
  CYCLE_TEST test;
  test.Init(3, 42, &nb, &required);
  test.use_shortcuts = shortcuts;
  for (auto _ : state) {
    const bool found = test.Run();
    if (found != expected) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(found);
  }
}

void BM_CycleChainBond(benchmark::State& s) { RunCycle(s, 21, 22, true, false); }
void BM_CycleChainBondPlainWalk(benchmark::State& s) { RunCycle(s, 21, 22, false, false); }
void BM_CycleCageChainBond(benchmark::State& s) { RunCycle(s, 1, 21, true, false); }
void BM_CycleCageChainBondPlainWalk(benchmark::State& s) { RunCycle(s, 1, 21, false, false); }
void BM_CycleCageBond(benchmark::State& s) { RunCycle(s, 1, 2, true, true); }
void BM_CycleCageBondPlainWalk(benchmark::State& s) { RunCycle(s, 1, 2, false, true); }
void BM_CycleSecondCageBond(benchmark::State& s) { RunCycle(s, 30, 31, true, true); }
void BM_CycleSecondCageBondPlainWalk(benchmark::State& s) { RunCycle(s, 30, 31, false, true); }

// Every bond of the two-cage molecule in turn, as the canonical numbering
// asks for a whole molecule.
void BM_CycleEveryBond(benchmark::State& state) {
  VEK_2D<int16_t> nb;
  TwoCages(nb);
  VEK_1D<int16_t> required;
  required.ReAlloc(KPOS, 2);
  required.x1_used = 2;
  CYCLE_TEST test;
  test.Init(3, 42, &nb, &required);
  for (auto _ : state) {
    int on_rings = 0;
    for (int a = 1; a <= 42; ++a)
      for (int k = 1; k <= nb.X2Used(KPOS, a); ++k) {
        const int b = nb(KPOS, a, k);
        if (b < a) continue;
        required(KPOS, 1) = static_cast<int16_t>(a);
        required(KPOS, 2) = static_cast<int16_t>(b);
        on_rings += test.Run();
      }
    if (on_rings != 60) state.SkipWithError("wrong count of ring bonds");
  }
}

// Three dodecahedra in a row (60 atoms), joined by single bonds.
void BM_IsConnected60(benchmark::State& state) {
  Bonds bonds;
  Dodecahedron(bonds, 1);
  Dodecahedron(bonds, 21);
  Dodecahedron(bonds, 41);
  bonds.push_back({20, 21});
  bonds.push_back({40, 41});
  VEK_2D<int16_t> nb;
  Lists(nb, 60, bonds);
  CONNECT_TEST test;
  for (auto _ : state) {
    const bool connected = test.IsConnected(nb);
    if (!connected) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(connected);
  }
}

}  // namespace

BENCHMARK(BM_CycleChainBond);
BENCHMARK(BM_CycleChainBondPlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleCageChainBond);
BENCHMARK(BM_CycleCageChainBondPlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleCageBond);
BENCHMARK(BM_CycleCageBondPlainWalk);
BENCHMARK(BM_CycleSecondCageBond);
BENCHMARK(BM_CycleSecondCageBondPlainWalk);
BENCHMARK(BM_CycleEveryBond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsConnected60);

BENCHMARK_MAIN();
