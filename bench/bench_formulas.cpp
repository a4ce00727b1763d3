// Formula enumeration steps per second for C, H, N, O, S 0..100 at nominal mass 300 and in the exact
// window [300.0, 300.1], and isotope patterns per second of C60, C200H402 and Br10Cl10.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/formgen.h"

namespace {

struct Element {
  const char* symbol;
  int valMinus2;
  unsigned nominal;
  double exact;
  std::vector<float> pattern;
};

// The built-in element data of these seven elements.
atomtab& Table() {
  static atomtab t = [] {
    const std::vector<Element> elements = {
        {"C", 2, 12, 12.0, {100.0f, 1.1f}},          {"H", -1, 1, 1.007825, {100.0f}},
        {"Br", -1, 79, 78.918337, {100.0f, 0.0f, 97.3f}}, {"Cl", -1, 35, 34.968853, {100.0f, 0.0f, 32.0f}},
        {"N", 1, 14, 14.003074, {100.0f, 0.37f}},    {"O", 0, 16, 15.994915, {100.0f, 0.04f, 0.2f}},
        {"S", 0, 32, 31.972071, {100.0f, 0.79f, 4.4f}},
    };
    atomtab a;
    const unsigned n = static_cast<unsigned>(elements.size());
    a.count = n;
    a.nominalMass.assign(n + 1, 0);
    a.valMinus2.assign(n + 1, 0);
    a.lower.assign(n + 1, 0);
    a.upper.assign(n + 1, 255);
    a.symbol.assign(n + 1, "");
    a.exactMass.assign(n + 1, 0.0);
    a.elemPattern.resize(n + 1);
    a.states.resize(n + 1);
    for (unsigned i = 1; i <= n; ++i) {
      const Element& e = elements[i - 1];
      a.symbol[i] = e.symbol;
      a.valMinus2[i] = e.valMinus2;
      a.nominalMass[i] = e.nominal;
      a.exactMass[i] = e.exact;
      const unsigned last = e.nominal + static_cast<unsigned>(e.pattern.size()) - 1;
      a.elemPattern[i] = std::make_unique<cluster>(e.nominal, last, e.pattern.data());
    }
    a.hIndex = 2;
    return a;
  }();
  return t;
}

// C, H, N, O, S 0..100, the others 0.
void Limits(std::vector<unsigned>& lower, std::vector<unsigned>& upper) {
  const atomtab& t = Table();
  lower.assign(t.count + 1, 0);
  upper.assign(t.count + 1, 0);
  for (const char* s : {"C", "H", "N", "O", "S"}) upper[t.get_nu_by_sym(s)] = 100;
}

// The odometer visits every count vector up to the window's upper end, so the steps of one run are the
// formulas of the window [0, upper end].
long long Steps(bool exact) {
  std::vector<unsigned> lower, upper;
  Limits(lower, upper);
  formgen g;
  long long n = 0;
  if (exact) {
    g.init_exact(Table(), lower.data(), upper.data(), 0.0, 300.1);
    for (bool ok = g.first_exact(); ok; ok = g.next_exact()) ++n;
  } else {
    g.init(Table(), lower.data(), upper.data(), 0, 300);
    for (bool ok = g.first(); ok; ok = g.next()) ++n;
  }
  return n;
}

void BM_FormgenNominal300(benchmark::State& state) {
  std::vector<unsigned> lower, upper;
  Limits(lower, upper);
  const long long steps = Steps(false);
  formgen g;
  g.init(Table(), lower.data(), upper.data(), 300, 300);
  long long found = 0;
  for (auto _ : state) {
    found = 0;
    for (bool ok = g.first(); ok; ok = g.next()) ++found;
    benchmark::DoNotOptimize(found);
  }
  state.counters["formulas"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * steps);  // steps per second
}
BENCHMARK(BM_FormgenNominal300)->Unit(benchmark::kMillisecond);

void BM_FormgenExact300(benchmark::State& state) {
  std::vector<unsigned> lower, upper;
  Limits(lower, upper);
  const long long steps = Steps(true);
  formgen g;
  g.init_exact(Table(), lower.data(), upper.data(), 300.0, 300.1);
  long long found = 0;
  for (auto _ : state) {
    found = 0;
    for (bool ok = g.first_exact(); ok; ok = g.next_exact()) ++found;
    benchmark::DoNotOptimize(found);
  }
  state.counters["formulas"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * steps);  // steps per second
}
BENCHMARK(BM_FormgenExact300)->Unit(benchmark::kMillisecond);

void BM_IsotopePattern(benchmark::State& state, const char* text) {
  const EmpForm f(Table(), text);
  for (auto _ : state) {
    cluster c(f);
    benchmark::DoNotOptimize(c.values);
  }
  state.SetLabel(text);
}
BENCHMARK_CAPTURE(BM_IsotopePattern, C60, "C60");
BENCHMARK_CAPTURE(BM_IsotopePattern, C200H402, "C200H402");
BENCHMARK_CAPTURE(BM_IsotopePattern, Br10Cl10, "Br10Cl10");

}  // namespace

BENCHMARK_MAIN();
