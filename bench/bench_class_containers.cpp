// Checked element access of the class-object containers against unchecked
// access, and the cost of their exact (construct-assign-destroy) growth.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/matrix.h"

namespace {

// The read benchmarks each sum 4096 ints per iteration, filled before timing starts, so their item
// rates compare directly: a flat checked array, a plain vector and a checked matrix. The other two
// time growth and sorting, with the size taken from the benchmark argument. Container indices
// start at 1, those of the vector at 0.
constexpr int kN = 4096;

void BM_ArrayCheckedRead(benchmark::State& state) {
  ARRAY<int> a;
  a.ReAlloc(KPOS, kN);
  for (int i = 1; i <= kN; ++i) a(KPOS, i) = i;
  for (auto _ : state) {
    long long sum = 0;
    for (int i = 1; i <= kN; ++i) sum += a(KPOS, i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}
BENCHMARK(BM_ArrayCheckedRead);

void BM_VectorUncheckedRead(benchmark::State& state) {
  std::vector<int> v(kN);
  for (int i = 0; i < kN; ++i) v[i] = i + 1;
  for (auto _ : state) {
    long long sum = 0;
    for (int i = 0; i < kN; ++i) sum += v[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}
BENCHMARK(BM_VectorUncheckedRead);

void BM_MatrixCheckedRead(benchmark::State& state) {
  constexpr int kRows = 64, kCols = kN / kRows;
  MATRIX<int> m;
  m.ReAlloc(KPOS, kRows);
  for (int z = 1; z <= kRows; ++z) {
    // The row count must be set first; each row then gets its own length. 64 rows of 64 give the
    // same 4096 elements as the flat arrays.
    m.ReAlloc(KPOS, z, kCols);
    for (int s = 1; s <= kCols; ++s) m(KPOS, z, s) = s;
  }
  for (auto _ : state) {
    long long sum = 0;
    for (int z = 1; z <= kRows; ++z)
      for (int s = 1; s <= kCols; ++s) sum += m(KPOS, z, s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}
BENCHMARK(BM_MatrixCheckedRead);

// Growing one element at a time pays a full construction and copy per step.
void BM_ArrayGrowByOneStrings(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string atom = "C";
  for (auto _ : state) {
    ARRAY<std::string> a;
    for (int i = 1; i <= n; ++i) {
      // With exact growth, step i carries over i - 1 strings: 120 in total for n = 16, but 32640
      // for n = 256.
      a.ReAlloc(KPOS, i);
      a(KPOS, i) = atom;
    }
    benchmark::DoNotOptimize(a.data);
  }
}
BENCHMARK(BM_ArrayGrowByOneStrings)->Arg(16)->Arg(256);

void BM_ArrayQuickSortInts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ARRAY<int> a;
  a.ReAlloc(KPOS, n);
  for (auto _ : state) {
    state.PauseTiming();
    // Restarting from the same seed gives every iteration the same unsorted input; without the
    // refill, later iterations would sort an already sorted array.
    unsigned x = 12345;
    // Unsigned arithmetic wraps without undefined behaviour, and the shift by 8 leaves values
    // below 2^24, which fit a non-negative int.
    for (int i = 1; i <= n; ++i) a(KPOS, i) = static_cast<int>((x = x * 1103515245u + 12345u) >> 8);
    state.ResumeTiming();
    a.QuickSort(1, n);
  }
}
BENCHMARK(BM_ArrayQuickSortInts)->Arg(1000);

}  // namespace
BENCHMARK_MAIN();
