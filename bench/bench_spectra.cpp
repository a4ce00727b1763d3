// Spectra per second through the Transpec writer and reader (a library file of 200 spectra with 120 peaks
// each), and isotope patterns per second of C20H42Cl2Br2 built by convolution of the built-in element patterns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "spectra/cluster.h"
#include "spectra/transpec.h"

namespace {

// Synthetic builds records by arithmetic alone, so each run works on identical data. Library
// passes 200 of them through the same stream operator that the write benchmark times, and the read
// benchmark parses that text back and counts the valid records. The isotope pattern benchmark
// shares nothing with these two.
constexpr int kSpectra = 200;
constexpr int kPeaks = 120;

TranSpec Synthetic(uint32_t ident) {
  VEK_1D<int32_t> m;
  VEK_1D<float> y;
  m.ReAlloc(KPOS, kPeaks);
  y.ReAlloc(KPOS, kPeaks);
  for (int i = 1; i <= kPeaks; ++i) {
    m(KPOS, i) = 25 + 2 * i;
    // The values spread over 0.00 to 99.99. For ident 1, peak 1 gives (7919 + 1) % 10000 = 7920,
    // hence 79.2.
    y(KPOS, i) = static_cast<float>((i * 7919 + static_cast<int>(ident)) % 10000) / 100.0f;
  }
  TranSpec t;
  t.SetPeaks(ident, m, y, 1, kPeaks);
  t.name = "a synthetic spectrum of moderate size";
  t.identText = "bench";
  return t;
}

std::string Library() {
  std::ostringstream out;
  for (int i = 1; i <= kSpectra; ++i) {
    TranSpec t = Synthetic(static_cast<uint32_t>(i));
    out << t;
  }
  return out.str();
}

void BM_TranspecWrite(benchmark::State& state) {
  TranSpec records[8];
  // Eight records are built before timing starts, so the loop measures output only; each is
  // written 25 times per pass.
  for (int i = 0; i < 8; ++i) records[i] = Synthetic(static_cast<uint32_t>(i + 1));
  for (auto _ : state) {
    std::ostringstream out;
    for (int i = 0; i < kSpectra; ++i) out << records[i % 8];
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(state.iterations() * kSpectra);
}
BENCHMARK(BM_TranspecWrite);

void BM_TranspecRead(benchmark::State& state) {
  const std::string file = Library();
  for (auto _ : state) {
    std::istringstream in(file);
    TranSpec t;
    int n = 0;
    while (in) {
      in >> t;
      // The stream is tested only before a read, so a read that fails at the end still arrives
      // here and must not be counted unless the record is valid.
      n += t.IsValid() ? 1 : 0;
    }
    if (n != kSpectra) state.SkipWithError("records lost");
  }
  state.SetItemsProcessed(state.iterations() * kSpectra);
}
BENCHMARK(BM_TranspecRead);

void BM_FormulaPattern(benchmark::State& state) {
  // The element patterns of the built-in atom table, in fractions of the main isotope.
  const float c[] = {1.0f, 0.011f}, h[] = {1.0f}, cl[] = {1.0f, 0.0f, 0.32f}, br[] = {1.0f, 0.0f, 0.973f};
  const cluster carbon(12, 13, c), hydrogen(1, 1, h), chlorine(35, 37, cl), bromine(79, 81, br);
  for (auto _ : state) {
    cluster total(carbon);
    // The copy above is the first carbon, so 19 further mixes make 20.
    for (int i = 1; i < 20; ++i) total.mix(carbon);
    for (int i = 0; i < 42; ++i) total.mix(hydrogen);
    for (int i = 0; i < 2; ++i) total.mix(chlorine);
    for (int i = 0; i < 2; ++i) total.mix(bromine);
    total.rectify(cluster::kTrim);
    benchmark::DoNotOptimize(total.max_mass());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaPattern);

}  // namespace
BENCHMARK_MAIN();
