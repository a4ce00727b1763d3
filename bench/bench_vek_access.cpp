// Cost of the range checks: checked VEK_1D<int16_t> / VEK_2D<int16_t> reads
// against the same reads from raw arrays. Every benchmark iteration performs
// 10^8 element reads, as a sequential sweep and as reads through a shuffled
// index table (the pattern of graph code). A checked read can end the program,
// so no compiler vectorises a loop of them; the sequential raw sweep is given
// both as compiled (vectorised at -O2 and -O3) and as a scalar loop, which is
// the cost of the check itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

namespace {

constexpr int kLength = 10000;               // elements of the vector (fits in L1/L2)
constexpr int kRows = 100, kCols = 100;      // the same number as a 100 x 100 array
constexpr long long kReads = 100000000;      // reads per benchmark iteration
constexpr int kPasses = static_cast<int>(kReads / kLength);

int16_t Value(int i) { return static_cast<int16_t>((i * 7919) % 251 - 125); }

// Indices 1..kLength in a fixed random order.
const std::vector<int>& Shuffled() {
  static const std::vector<int> order = [] {
    std::vector<int> v(kLength);
    std::iota(v.begin(), v.end(), 1);
    std::shuffle(v.begin(), v.end(), std::mt19937(42));
    return v;
  }();
  return order;
}

void SetCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kReads);
}

// ---------------------------------------------------------------- one dimension

void BM_Raw1D_Sequential(benchmark::State& state) {
  auto raw = std::make_unique<int16_t[]>(kLength + 1);
  for (int i = 1; i <= kLength; ++i) raw[i] = Value(i);
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      int16_t* data = raw.get();
      benchmark::DoNotOptimize(data);  // one fresh pointer per pass: no folding of the passes
      for (int i = 1; i <= kLength; ++i) sum += data[i];
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

// The same sweep kept scalar: what the check costs on top of the read.
[[gnu::optimize("no-tree-vectorize")]] void BM_Raw1D_SequentialScalar(benchmark::State& state) {
  auto raw = std::make_unique<int16_t[]>(kLength + 1);
  for (int i = 1; i <= kLength; ++i) raw[i] = Value(i);
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      int16_t* data = raw.get();
      benchmark::DoNotOptimize(data);
      for (int i = 1; i <= kLength; ++i) sum += data[i];
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

void BM_Vek1D_Sequential(benchmark::State& state) {
  VEK_1D<int16_t> v;
  v.ReAlloc(KPOS, kLength);
  for (int i = 1; i <= kLength; ++i) v(KPOS, i) = Value(i);
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      VEK_1D<int16_t>* vp = &v;
      benchmark::DoNotOptimize(vp);
      for (int i = 1; i <= kLength; ++i) sum += (*vp)(KPOS, i);
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

void BM_Raw1D_Indexed(benchmark::State& state) {
  auto raw = std::make_unique<int16_t[]>(kLength + 1);
  for (int i = 1; i <= kLength; ++i) raw[i] = Value(i);
  const std::vector<int>& idx = Shuffled();
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      int16_t* data = raw.get();
      benchmark::DoNotOptimize(data);
      for (int k = 0; k < kLength; ++k) sum += data[idx[k]];
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

void BM_Vek1D_Indexed(benchmark::State& state) {
  VEK_1D<int16_t> v;
  v.ReAlloc(KPOS, kLength);
  for (int i = 1; i <= kLength; ++i) v(KPOS, i) = Value(i);
  const std::vector<int>& idx = Shuffled();
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      VEK_1D<int16_t>* vp = &v;
      benchmark::DoNotOptimize(vp);
      for (int k = 0; k < kLength; ++k) sum += (*vp)(KPOS, idx[k]);
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

// ---------------------------------------------------------------- two dimensions

struct RawRows {
  std::vector<std::unique_ptr<int16_t[]>> blocks;
  std::vector<int16_t*> rows;  // rows[z][s], 1-based like the kernel
  RawRows() : blocks(kRows + 1), rows(kRows + 1, nullptr) {
    for (int z = 1; z <= kRows; ++z) {
      blocks[z] = std::make_unique<int16_t[]>(kCols + 1);
      rows[z] = blocks[z].get();
      for (int s = 1; s <= kCols; ++s) rows[z][s] = Value(z * kCols + s);
    }
  }
};

void FillVek2D(VEK_2D<int16_t>& a) {
  a.REALLOC(KPOS, kRows, kCols);
  for (int z = 1; z <= kRows; ++z)
    for (int s = 1; s <= kCols; ++s) a(KPOS, z, s) = Value(z * kCols + s);
}

void BM_Raw2D_Sequential(benchmark::State& state) {
  RawRows raw;
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      int16_t** rows = raw.rows.data();
      benchmark::DoNotOptimize(rows);
      for (int z = 1; z <= kRows; ++z)
        for (int s = 1; s <= kCols; ++s) sum += rows[z][s];
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

[[gnu::optimize("no-tree-vectorize")]] void BM_Raw2D_SequentialScalar(benchmark::State& state) {
  RawRows raw;
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      int16_t** rows = raw.rows.data();
      benchmark::DoNotOptimize(rows);
      for (int z = 1; z <= kRows; ++z)
        for (int s = 1; s <= kCols; ++s) sum += rows[z][s];
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

void BM_Vek2D_Sequential(benchmark::State& state) {
  VEK_2D<int16_t> a;
  FillVek2D(a);
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      VEK_2D<int16_t>* ap = &a;
      benchmark::DoNotOptimize(ap);
      for (int z = 1; z <= kRows; ++z)
        for (int s = 1; s <= kCols; ++s) sum += (*ap)(KPOS, z, s);
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

void BM_Raw2D_Indexed(benchmark::State& state) {
  RawRows raw;
  const std::vector<int>& idx = Shuffled();  // 1..10000 -> (row, column)
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      int16_t** rows = raw.rows.data();
      benchmark::DoNotOptimize(rows);
      for (int k = 0; k < kLength; ++k) {
        const int n = idx[k] - 1;
        sum += rows[n / kCols + 1][n % kCols + 1];
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

void BM_Vek2D_Indexed(benchmark::State& state) {
  VEK_2D<int16_t> a;
  FillVek2D(a);
  const std::vector<int>& idx = Shuffled();
  for (auto _ : state) {
    long long sum = 0;
    for (int p = 0; p < kPasses; ++p) {
      VEK_2D<int16_t>* ap = &a;
      benchmark::DoNotOptimize(ap);
      for (int k = 0; k < kLength; ++k) {
        const int n = idx[k] - 1;
        sum += (*ap)(KPOS, n / kCols + 1, n % kCols + 1);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

}  // namespace

BENCHMARK(BM_Raw1D_Sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw1D_SequentialScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vek1D_Sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw1D_Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vek1D_Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw2D_Sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw2D_SequentialScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vek2D_Sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw2D_Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vek2D_Indexed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
