// Checked bit access of BITVEK against unchecked shifts on a raw word array.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "kernel/foundation/bitvek.h"

namespace {

// Both benchmarks make the same three passes per iteration over positions 1 to 4096: set every
// third bit, count the set bits, then clear those bits so that none carries over into the next
// iteration.
constexpr int kBits = 4096;

void BM_BitvekCheckedSetTest(benchmark::State& state) {
  BITVEK v;
  v.ReAlloc(KPOS, kBits);
  for (auto _ : state) {
    int hits = 0;
    for (int i = 1; i <= kBits; i += 3) v.Set(KPOS, i);
    for (int i = 1; i <= kBits; ++i) hits += v(KPOS, i);
    for (int i = 1; i <= kBits; i += 3) v.Reset(KPOS, i);
    benchmark::DoNotOptimize(hits);
  }
  // 4096 tests plus 1366 sets and 1366 resets (i = 1, 4, ..., 4096): 2 * 4098 / 3 = 2732, so 6828
  // items per iteration.
  state.SetItemsProcessed(state.iterations() * (kBits + 2 * (kBits + 2) / 3));
}
BENCHMARK(BM_BitvekCheckedSetTest);

void BM_RawWordsSetTest(benchmark::State& state) {
  std::vector<uint32_t> w(kBits / 32, 0);
  uint32_t* words = w.data();
  for (auto _ : state) {
    int hits = 0;
    // Positions are 1-based, hence i - 1: position 33 is bit 0 of word 1.
    for (int i = 1; i <= kBits; i += 3) words[(i - 1) / 32] |= 1u << ((i - 1) % 32);
    for (int i = 1; i <= kBits; ++i) hits += (words[(i - 1) / 32] >> ((i - 1) % 32)) & 1u;
    for (int i = 1; i <= kBits; i += 3) words[(i - 1) / 32] &= ~(1u << ((i - 1) % 32));
    benchmark::DoNotOptimize(hits);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kBits + 2 * (kBits + 2) / 3));
}
BENCHMARK(BM_RawWordsSetTest);

}  // namespace

BENCHMARK_MAIN();
