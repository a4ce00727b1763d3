// Stereoisomer generation through the molecule driver on open-chain aldoses
// HOCH2-(CHOH)n-CHO with n = 4, 8 and 10 centres (16, 256 and 1024 isomers):
// seconds per init and generate and isomers per second, without coordinates;
// and the 3D construction with descriptors of every isomer of the aldohexose.
// The target: the aldooctose (8 centres) enumerated and deduplicated in under
// a second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "kbf/kbf_molecule.h"
#include "moldriver/stereoclass.h"
#include "moldriver/zugriff.h"

namespace {

Molecule Aldose(int centres) {
  const int carbons = centres + 2;
  const int heavy = 2 * carbons;  // each carbon with one oxygen
  // Carbon 0 is the aldehyde (one H), 1..centres CHOH, the last CH2OH; every hydroxyl one H.
  int hydrogens = 1 + centres + 2 + (centres + 1);
  Molecule m;
  m.allocate(3, heavy, hydrogens);
  m.setTypeC(3);
  m.setAtomC(heavy);
  m.setHC(hydrogens);
  m.atomType(0).set("C", 4, 0, 0);
  m.atomType(1).set("O", 2, 0, 0);
  m.atomType(2).set("H", 1, 0, static_cast<uint32_t>(hydrogens));
  for (int c = 0; c < carbons; ++c) {
    const int h = c == 0 ? 1 : c == carbons - 1 ? 2 : 1;
    m.atom(c).set(0, h, 0);
    ++m.atomType(0).count;
    m.atom(carbons + c).set(1, c == 0 ? 0 : 1, 0);
    ++m.atomType(1).count;
    m.Ctab(c, carbons + c).order = m.Ctab(carbons + c, c).order = c == 0 ? 2 : 1;
    if (c > 0) m.Ctab(c - 1, c).order = m.Ctab(c, c - 1).order = 1;
  }
  return m;
}

void BM_GenerateIsomers(benchmark::State& state) {
  Molecule m = Aldose(static_cast<int>(state.range(0)));
  ZUGRIFF driver;
  const auto stereo = driver.NewStereo(1);
  double seconds = 0.0;
  int isomers = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (stereo->init(m) != 0 || stereo->generate() != 0) {
      state.SkipWithError("the generation failed");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    isomers = stereo->no_of_isomers();
  }
  if (isomers != 1 << state.range(0)) state.SkipWithError("not every isomer of the aldose was found");
  const double per_run = seconds / static_cast<double>(state.iterations());
  state.counters["isomers"] = isomers;
  state.counters["seconds"] = per_run;
  state.counters["isomers_per_s"] = per_run > 0.0 ? isomers / per_run : 0.0;
}
BENCHMARK(BM_GenerateIsomers)->Arg(4)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildEveryIsomer(benchmark::State& state) {
  Molecule m = Aldose(static_cast<int>(state.range(0)));
  ZUGRIFF driver;
  const auto stereo = driver.NewStereo(1);
  int isomers = 0;
  for (auto _ : state) {
    if (stereo->init(m) != 0 || stereo->generate() != 0 || stereo->init_geometry(m) != 0) {
      state.SkipWithError("the generation failed");
      return;
    }
    isomers = stereo->no_of_isomers();
    for (int i = 0; i < isomers; ++i) {
      if (stereo->create_coords(i, i == 0) != 0 || stereo->cip(i, 0) != 0) {
        state.SkipWithError("an isomer could not be built");
        return;
      }
    }
  }
  state.counters["isomers_per_s"] =
      benchmark::Counter(static_cast<double>(isomers) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildEveryIsomer)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
