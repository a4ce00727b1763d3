// Classifications per second: a file of 200 classifiers (150 linear discriminants of 12 terms, 50
// radial-basis networks of 8 inputs and 24 units) read once, then the spectrum prepared and every
// classifier evaluated into a result, as the classification dialog does for each spectrum.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "classify/class_erg.h"
#include "classify/classif.h"
#include "classify/spectral_features.h"
#include "spectra/transpec.h"

namespace {

// Builds a synthetic spectrum and a classifier file as text, parses the file into a list, then
// times the evaluation of that list. All input is computed from loop indices, so each run sees the
// same data. The 140 peaks lie at masses 14, 16, ..., 292 with distinct intensities from 1 to 997.
// Parsing happens before the timed loop, while setting the spectrum is repeated inside it and so
// counts towards the measured time.
TranSpec Spectrum() {
  constexpr int kPeaks = 140;
  VEK_1D<int32_t> m;
  VEK_1D<float> y;
  m.ReAlloc(KPOS, kPeaks);
  y.ReAlloc(KPOS, kPeaks);
  for (int i = 1; i <= kPeaks; ++i) {
    m(KPOS, i) = 12 + 2 * i;
    y(KPOS, i) = static_cast<float>((i * 7919) % 997) + 1.0f;
  }
  TranSpec t;
  t.SetPeaks(1, m, y, 1, kPeaks);
  return t;
}

// The generator picks terms modulo 20, so that number must follow the length of this table.
const char* const kTerms[] = {"MASS 43", "MASS 57", "LOSS 15", "LOSS 18", "MD14 3 39", "MD14 5 40", "AUCO 14",
                              "ACLH 1",  "WACO 2",  "CENT",    "DUST",    "SYMX",      "HIMP",      "NITR",
                              "BARB",    "C13A",    "LIQN 43 14", "MIQN 1", "TYPF",    "NPAC"};

std::string ClassifierFile() {
  std::ostringstream f;
  // Each header ending in 3 4 is followed by three rows of four values.
  const std::string tables =
      "/M_LIM1 3 4\n95 0 2.0 1e9\n80 0 1.0 1e9\n60 0 0.5 1e9\n/M_LIM2 3 4\n95 0 -1e9 -2.0\n80 0 -1e9 -1.0\n60 0 -1e9 -0.5\n";
  for (int c = 0; c < 200; ++c) {
    f << "/M_ID 1 1 C" << c << "\n/M_NAM1 1 1 Class " << c << "\n/M_TXT1 1 1 Class number " << c << "\n" << tables;
    if (c < 150) {
      f << "/M_LDA 12 2\n";
      // Twelve consecutive table entries, wrapping at 20, so no term repeats within a classifier.
      // For c = 5 they start at index 15 (C13A) and return to index 0 at t = 5.
      for (int t = 0; t < 12; ++t) f << (0.01 * ((c + t) % 7 - 3)) << ' ' << kTerms[(c * 3 + t) % 20] << '\n';
    } else {
      // The 8 and 24 here must match the input and unit loops below.
      f << "/M_RBF 1 2 8 24 1 0.5\n";
      for (int i = 0; i < 8; ++i) f << 10 * i << ' ' << 25 + i << ' ' << kTerms[(c + i * 3) % 20] << '\n';
      for (int u = 0; u < 24; ++u) {
        f << "U" << u << ' ' << 0.1 * (u % 5 + 1) << ' ' << (u % 3) * 0.5;
        for (int i = 0; i < 8; ++i) f << ' ' << 0.1 * ((u + i) % 9 - 4);
        f << '\n';
      }
      // 24 weights, one per unit, followed by one further value.
      f << "OWGT";
      for (int u = 0; u < 24; ++u) f << ' ' << 0.05 * (u % 4 - 1.5);
      f << " 0.1\n";
    }
    f << "/M_END 1 1\n";
  }
  return f.str();
}

void BM_ClassifySpectrum(benchmark::State& state) {
  const TranSpec t = Spectrum();
  SpecFeat features;
  if (!features.SetSpectrum(t)) state.SkipWithError("spectrum");
  std::istringstream in(ClassifierFile());
  std::vector<Classif> list;
  while (true) {
    Classif c;
    c.SetFeatures(features);
    in >> c;
    // The first read that yields no valid classifier ends the loop, so the count check below also
    // catches an entry rejected midway.
    if (!c.IsValid()) break;
    list.push_back(c);
  }
  if (list.size() != 200) state.SkipWithError("classifier file");
  std::vector<ClassErg> results(list.size());
  for (auto _ : state) {
    features.SetSpectrum(t);
    for (std::size_t i = 0; i < list.size(); ++i) results[i].Set(list[i], 50.0f);
    benchmark::DoNotOptimize(results.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_ClassifySpectrum)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
