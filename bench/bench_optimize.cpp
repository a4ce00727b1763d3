// Bounded least-squares fits of the match-value form: the observed
// intensities of one peak group explained by 5, 15 or 30 fragment patterns
// (weights 0..1000, exact Hessian). Reports fits per second; the problems
// are prepared outside the timed loop and the workspace is sized once.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "optimize/least_squares.h"

namespace {

struct Group {
  int p, n;
  std::vector<double> c, patterns;
};

// Isotope-like patterns over a group of p masses: a main peak followed by
// decaying satellites, at shifted positions, mixed with weights up to 1200.
std::vector<Group> make_groups(int n, int count) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Group> out;
  for (int g = 0; g < count; ++g) {
    Group k;
    k.p = 6 + static_cast<int>(rng() % 6);
    k.n = n;
    k.patterns.assign(static_cast<std::size_t>(n) * k.p, 0.0);
    for (int r = 0; r < n; ++r) {
      const int start = static_cast<int>(rng() % k.p);
      double v = 1.0;
      for (int i = start; i < k.p; ++i, v *= 0.1 + 0.3 * u(rng)) k.patterns[r * k.p + i] = v;
    }
    k.c.assign(k.p, 0.0);
    for (int r = 0; r < n; ++r) {
      const double w = u(rng) < 0.3 ? 0.0 : 1200 * u(rng);
      for (int i = 0; i < k.p; ++i) k.c[i] += w * k.patterns[r * k.p + i];
    }
    for (double& v : k.c) v = std::max(0.0, v + 5 * (u(rng) - 0.5));
    out.push_back(std::move(k));
  }
  return out;
}

void BM_MatchValueFit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Group> groups = make_groups(n, 64);
  optimize::BoundedLeastSquares fit;
  fit.set_problem(groups[0].p, n, groups[0].c.data(), groups[0].patterns.data());
  std::size_t g = 0;
  int failed = 0;
  for (auto _ : state) {
    const Group& k = groups[g++ % groups.size()];
    fit.set_problem(k.p, k.n, k.c.data(), k.patterns.data());
    benchmark::DoNotOptimize(fit.fit());
    failed += fit.ifail() != 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["fits/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["failed"] = failed;
}
BENCHMARK(BM_MatchValueFit)->Arg(5)->Arg(15)->Arg(30);

}  // namespace

BENCHMARK_MAIN();
