// Concrete formulas per second of the formula enumeration, over the soft
// formula C1-20 H0-42 N0-4 O0-4 with the hydrogens spread over the atoms, plain
// and under hydrogen-distribution restrictions.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/input/inputfile40.h"

namespace {

// Describes a soft formula in an INPUTFILE40, transfers it to a BRUTTO_WEICH, has the input
// checked and then times the enumeration. Init restarts the enumeration in every iteration, and
// Next is called until it fails or the limit from the benchmark argument is reached. Both
// benchmarks share this path and differ only in the hydrogen restrictions, so the gap between
// their rates reflects those restrictions.
struct Element {
  const char* name;
  int lo, hi, valence;
};

// Order matters: the restrictions address elements by 1-based position, C as 1 and O as 4. This
// table itself is indexed from 0, hence the i - 1 below.
constexpr Element kElements[] = {{"C", 1, 20, 4}, {"H", 0, 42, 1}, {"N", 0, 4, 3}, {"O", 0, 4, 2}};
constexpr int kNames = 4;

void FillFormula(INPUTFILE40& r, bool restricted) {
  ARRAY<STRING_TG> names;
  VEK_1D<int16_t> counts;
  MATRIX<ATOMTYP> types;
  names.ReAlloc(KPOS, kNames);
  names.x1_used = kNames;
  counts.ReAlloc(KPOS, kNames);
  counts.x1_used = kNames;
  types.ReAlloc(KPOS, kNames);
  types.X1Used() = kNames;
  for (int i = 1; i <= kNames; ++i) {
    names(KPOS, i) = kElements[i - 1].name;
    // Init receives only the upper bounds; the lower ones go into atom_min_anz after it.
    counts(KPOS, i) = static_cast<int16_t>(kElements[i - 1].hi);
    types.ReAlloc(KPOS, i, 1);
    types.X2Used(KPOS, i) = 1;
    types(KPOS, i, 1).name = kElements[i - 1].name;
    types(KPOS, i, 1).valence = static_cast<int8_t>(kElements[i - 1].valence);
  }
  r.Init(names, counts, types);
  for (int i = 1; i <= kNames; ++i) r.atom_min_anz(KPOS, i) = static_cast<int16_t>(kElements[i - 1].lo);

  // Sized for every name as the reader sizes them; only the switches differ.
  for (VEK_2D<int16_t>* v : {&r.name_H, &r.name_H_min, &r.name_H_max}) {
    v->ReAlloc(KPOS, kNames);
    v->X1Used() = kNames;
    for (int i = 1; i <= kNames; ++i) v->X2Used(KPOS, i) = 0;
  }
  if (!restricted) return;
  // At most four methyl groups, at least one CH2, at most one OH.
  r.with_h_distribution_names = true;
  // Appends one restriction to row i: atoms of element i carrying h hydrogens must number lo to
  // hi. All three tables grow together, so index k refers to the same restriction in each. The
  // second call for carbon finds one entry used and writes at k = 2.
  const auto entry = [&](int i, int h, int lo, int hi) {
    const int k = r.name_H.X2Used(KPOS, i) + 1;
    for (VEK_2D<int16_t>* v : {&r.name_H, &r.name_H_min, &r.name_H_max}) {
      v->ReAlloc(KPOS, i, k);
      v->X2Used(KPOS, i) = k;
    }
    r.name_H(KPOS, i, k) = static_cast<int16_t>(h);
    r.name_H_min(KPOS, i, k) = static_cast<int16_t>(lo);
    r.name_H_max(KPOS, i, k) = static_cast<int16_t>(hi);
  };
  entry(1, 3, 0, 4);
  entry(1, 2, 1, 20);
  entry(4, 1, 0, 1);
}

void RunFormulas(benchmark::State& state, bool restricted) {
  INPUTFILE40 in;
  FillFormula(in, restricted);
  BRUTTO_WEICH bw;
  TransferFormula(in, bw);
  // The check has to follow the transfer and precede the first Init; ok is read right after it,
  // and a failure ends the benchmark before any timing.
  bw.TesteInput();
  if (!bw.ok) {
    state.SkipWithError("input check failed");
    return;
  }
  const int64_t per_run = state.range(0);
  int64_t delivered = 0;
  for (auto _ : state) {
    bw.Init();
    int64_t k = 0;
    while (k < per_run && bw.Next()) ++k;
    // Counts what was really delivered, since the enumeration may run out before per_run; the
    // reported rate stays correct in that case.
    delivered += k;
    benchmark::DoNotOptimize(bw.atomtypen_h_anz);
  }
  state.SetItemsProcessed(delivered);
  state.counters["formulas/s"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
}

void BM_ConcreteFormulas(benchmark::State& state) { RunFormulas(state, false); }
BENCHMARK(BM_ConcreteFormulas)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ConcreteFormulasWithHydrogenDistributions(benchmark::State& state) { RunFormulas(state, true); }
BENCHMARK(BM_ConcreteFormulasWithHydrogenDistributions)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
