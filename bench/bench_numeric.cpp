// Big integers, permutation inversion and the enumerators on sizes the
// generator meets: binomials up to C(150, 75), permutations of a few hundred
// atoms, compositions and subset products of a few thousand elements.
#include <benchmark/benchmark.h>

#include <numeric>
#include <random>
#include <vector>

#include "kernel/foundation/compositions.h"
#include "kernel/foundation/langzahl.h"
#include "kernel/foundation/permut.h"
#include "kernel/foundation/subsets.h"

namespace {

void BM_LangzahlBinomial(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LANGZAHL L;  // reused: after the first call nothing is allocated
  for (auto _ : state) {
    L.Binomial(n / 2, n);
    benchmark::DoNotOptimize(L.TopIndex());
  }
}
BENCHMARK(BM_LangzahlBinomial)->Arg(40)->Arg(150);

void BM_LangzahlLongDivision(benchmark::State& state) {
  LANGZAHL a, b, p;
  a.Binomial(60, 150);
  b.Binomial(20, 90);
  for (auto _ : state) {
    p = a;
    p *= b;
    p /= b;
    benchmark::DoNotOptimize(p.TopIndex());
  }
}
BENCHMARK(BM_LangzahlLongDivision);

void BM_PermutInv(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> perm(n);
  std::iota(perm.begin(), perm.end(), 1);
  std::shuffle(perm.begin(), perm.end(), std::mt19937(7));
  PERMUT p;
  p.ReAlloc(KPOS, n);
  for (int i = 1; i <= n; ++i) p(KPOS, i) = perm[i - 1];
  for (auto _ : state) {
    p.Inv(KPOS, 0);
    benchmark::DoNotOptimize(p(KPOS, 1));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PermutInv)->Arg(50)->Arg(500);

void BM_ZerlegungRun(benchmark::State& state) {
  Zerlegung_Vek z;
  z.n = 6;
  z.sum = 12;
  z.Init();
  for (int i = 1; i <= 6; ++i) z.SetMax(i, 4);
  long count = 0;
  for (auto _ : state) {
    z.Restart();
    while (z.Next()) ++count;
  }
  state.SetItemsProcessed(count);
}
BENCHMARK(BM_ZerlegungRun);

void BM_SubsetProductRun(benchmark::State& state) {
  k1_bis_k2_aus_n_Vek e;
  e.Init(3);
  e.Set(1, 1, 2, 6);
  e.Set(2, 0, 2, 5);
  e.Set(3, 2, 3, 6);
  long count = 0;
  for (auto _ : state) {
    e.first = true;
    while (e.Next()) ++count;
  }
  state.SetItemsProcessed(count);
}
BENCHMARK(BM_SubsetProductRun);

}  // namespace
BENCHMARK_MAIN();
