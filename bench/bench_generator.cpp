// Throughput of the generator core on whole passes with no restriction
// module on: the hydrogen distributions of C10H22 (75 alkanes), the
// all-carbon C8 skeletons with triple bonds allowed (204 connected), and 14
// equal atoms of capacity 3 (509 cubic graphs). Reports structures,
// canonicity tests and candidate bonds per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "kernel/generator/gen_core.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/generator/restr_manager.h"

namespace {

// Times the structure generator on three fixed workloads. Each benchmark builds a Workload of atom
// lists; RunWorkload sends every list through one Pass, which fills the atom states, wires the
// core to them and counts what Next yields until it returns false. Counts gather in a Totals per
// iteration, then in the sum behind the counters. The connected count is checked in every
// iteration, so a change in the generator that alters it gives an error instead of a figure.
struct Atom {
  const char* name;
  int capacity;
  int hydrogens;
};

// structures includes the disconnected results, so it can exceed connected. One instance sums the
// passes of an iteration, another sums the iterations.
struct Totals {
  int64_t structures = 0;
  int64_t connected = 0;
  int64_t tests = 0;
  int64_t candidates = 0;
};

// Depth-first walk from atom 1 along the neighbour lists; n must be at least 1. The caller owns
// both vectors, so their storage is reused from one structure to the next.
bool Connected(const ACTUAL_FILL& partial, int n, std::vector<int>& seen, std::vector<int>& stack) {
  seen.assign(static_cast<std::size_t>(n + 1), 0);
  stack.assign(1, 1);
  seen[1] = 1;
  int reached = 1;
  while (!stack.empty()) {
    const int a = stack.back();
    stack.pop_back();
    for (int k = 1; k <= partial.Neighbours().X2Used(KPOS, a); ++k) {
      const int b = partial.Neighbours()(KPOS, a, k);
      if (seen[static_cast<std::size_t>(b)] != 0) continue;
      // Marked when pushed, not when popped: an atom reached from two sides of a ring would
      // otherwise be counted twice.
      seen[static_cast<std::size_t>(b)] = 1;
      ++reached;
      stack.push_back(b);
    }
  }
  return reached == n;
}

// One pass as the run driver sets it up, run to its end.
class Pass {
 public:
  // Adds to totals without clearing them, so the caller can sum several passes.
  void Run(const std::vector<Atom>& atomList, int maxBond, Totals& totals) {
    const int n = static_cast<int>(atomList.size());
    atoms_.Init(n);
    int capacities = 0;
    int hydrogens = 0;
    for (int a = 1; a <= n; ++a) {
      const Atom& atom = atomList[static_cast<std::size_t>(a - 1)];
      atoms_.names(KPOS, a) = atom.name;
      atoms_.charges(KPOS, a) = 0;
      atoms_.radicals.Reset(KPOS, a);
      atoms_.capacities(KPOS, a) = static_cast<uint8_t>(atom.capacity);
      atoms_.hydrogens(KPOS, a) = static_cast<uint8_t>(atom.hydrogens);
      capacities += atom.capacity;
      hydrogens += atom.hydrogens;
    }
    manager_.maxBond = static_cast<uint8_t>(maxBond);
    manager_.Init(&atoms_, &partial_, nullptr);
    core_.atomStates = &atoms_;
    core_.partial = &partial_;
    core_.manager = &manager_;
    core_.atomCount = n;
    core_.hydrogenCount = hydrogens;
    core_.method = 1;
    core_.maxBond = static_cast<int16_t>(maxBond);
    // A bond of order k takes k from the capacity at both ends, hence the half. For decane the
    // capacities sum to 40 - 22 = 18, which gives nine single bonds.
    core_.totalOrders = static_cast<int16_t>(capacities / 2);
    core_.checkPositions.ReAlloc(KPOS, capacities / 2);
    core_.checkPositions.Clear();
    core_.Init();
    core_.interim = &interim_;
    partial_.Init(n, capacities / 2);
    interim_ = false;
    while (core_.Next()) {
      // The core was given the address of interim_; results flagged there are passed over and
      // enter neither count.
      if (interim_) continue;
      ++totals.structures;
      if (Connected(partial_, n, seen_, stack_)) ++totals.connected;
    }
    totals.tests += core_.statistics.canonicityTests;
    totals.candidates += core_.statistics.candidatesTried;
  }

 private:
  Z_BESCHR atoms_;
  ACTUAL_FILL partial_;
  RESTR_MANAGER manager_;
  GEN_CORE core_;
  bool interim_ = false;
  std::vector<int> seen_;
  std::vector<int> stack_;
};

// maxBond holds for all passes, and expectedConnected is the sum over them, not a figure for each
// pass.
struct Workload {
  std::vector<std::vector<Atom>> passes;
  int maxBond;
  int64_t expectedConnected;
};

// Every hydrogen distribution of C10H22: q quaternary, t tertiary, s
// secondary and p primary carbons, numbered in that order.
Workload Decane() {
  Workload w{{}, 1, 75};
  for (int q = 0; q <= 10; ++q)
    for (int t = 0; q + t <= 10; ++t)
      for (int s = 0; q + t + s <= 10; ++s) {
        const int p = 10 - q - t - s;
        // Keeps the distributions with 22 hydrogens, which amounts to p = t + 2q + 2. For q = 1, t
        // = 0, s = 5, p = 4 the sum is 12 + 10 + 0 = 22.
        if (3 * p + 2 * s + t != 22) continue;
        std::vector<Atom> atoms;
        for (int k = 0; k < q; ++k) atoms.push_back({"C", 4, 0});
        for (int k = 0; k < t; ++k) atoms.push_back({"C", 3, 1});
        for (int k = 0; k < s; ++k) atoms.push_back({"C", 2, 2});
        for (int k = 0; k < p; ++k) atoms.push_back({"C", 1, 3});
        w.passes.push_back(atoms);
      }
  return w;
}

// No hydrogens, so the whole capacity goes into the skeleton: 8 * 4 / 2 = 16 bond orders, spread
// over single, double and triple bonds.
Workload CarbonC8() { return {{std::vector<Atom>(8, Atom{"C", 4, 0})}, 3, 204}; }

// The 14 * 3 / 2 = 21 bonds are all single and use up every capacity, so each atom ends with three
// neighbours.
Workload Cubic14() { return {{std::vector<Atom>(14, Atom{"C", 3, 1})}, 1, 509}; }

void RunWorkload(benchmark::State& state, const Workload& w) {
  Pass pass;
  Totals totals;
  for (auto _ : state) {
    Totals t;
    for (const std::vector<Atom>& atoms : w.passes) pass.Run(atoms, w.maxBond, t);
    // Checked before the iteration's counts are added, so a wrong run never reaches the sums.
    if (t.connected != w.expectedConnected) {
      state.SkipWithError("wrong number of connected structures");
      return;
    }
    totals.structures += t.structures;
    totals.connected += t.connected;
    totals.tests += t.tests;
    totals.candidates += t.candidates;
  }
  using benchmark::Counter;
  // kIsRate divides the sum by the measured time; the plain counters further down are averages per
  // iteration.
  state.counters["structures/s"] = Counter(static_cast<double>(totals.structures), Counter::kIsRate);
  state.counters["connected/s"] = Counter(static_cast<double>(totals.connected), Counter::kIsRate);
  state.counters["canon_tests/s"] = Counter(static_cast<double>(totals.tests), Counter::kIsRate);
  state.counters["candidates/s"] = Counter(static_cast<double>(totals.candidates), Counter::kIsRate);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["structures"] = static_cast<double>(totals.structures) / iterations;
  state.counters["canon_tests"] = static_cast<double>(totals.tests) / iterations;
  state.counters["candidates"] = static_cast<double>(totals.candidates) / iterations;
}

void BM_DecaneSkeletons(benchmark::State& state) { RunWorkload(state, Decane()); }
BENCHMARK(BM_DecaneSkeletons)->Unit(benchmark::kMillisecond);

void BM_CarbonC8MaxBond3(benchmark::State& state) { RunWorkload(state, CarbonC8()); }
BENCHMARK(BM_CarbonC8MaxBond3)->Unit(benchmark::kMillisecond);

void BM_Cubic14(benchmark::State& state) { RunWorkload(state, Cubic14()); }
BENCHMARK(BM_Cubic14)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
