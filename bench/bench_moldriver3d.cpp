// 3D placements through the molecule driver: seconds per DISPLAY3D of
// structures of 20, 50 and 100 heavy atoms (chains of cyclohexyl-methoxy
// units, hydrogens explicit), on the installed force-field tables, and the share
// of that time spent in the progress hook and its coordinates (a hook that
// copies them, as the viewer's does).
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"

namespace {

// Units of a cyclohexane ring, a CH2 and an ether oxygen, linked in a chain, then CH2 up to `heavy` atoms.
Molecule Chain(int heavy) {
  struct A {
    bool oxygen;
    int h;
  };
  std::vector<A> atoms;
  std::vector<std::pair<int, int>> bonds;
  while (static_cast<int>(atoms.size()) + 8 <= heavy) {
    const int base = static_cast<int>(atoms.size());
    for (int r = 0; r < 6; ++r) atoms.push_back({false, 2});
    for (int r = 0; r < 6; ++r) bonds.emplace_back(base + r, base + (r + 1) % 6);
    atoms.push_back({false, 2});
    atoms.push_back({true, 0});
    bonds.emplace_back(base, base + 6);
    bonds.emplace_back(base + 6, base + 7);
    if (base > 0) bonds.emplace_back(base - 1, base + 3);
  }
  while (static_cast<int>(atoms.size()) < heavy) {
    atoms.push_back({false, 2});
    if (atoms.size() > 1) bonds.emplace_back(static_cast<int>(atoms.size()) - 2, static_cast<int>(atoms.size()) - 1);
  }
  // Hydrogens for what the bonds leave free.
  std::vector<int> degree(atoms.size(), 0);
  for (auto [a, b] : bonds) {
    ++degree[static_cast<size_t>(a)];
    ++degree[static_cast<size_t>(b)];
  }
  int hydrogens = 0;
  for (size_t i = 0; i < atoms.size(); ++i) {
    atoms[i].h = (atoms[i].oxygen ? 2 : 4) - degree[i];
    hydrogens += atoms[i].h;
  }
  Molecule m;
  m.allocate(3, heavy, hydrogens);
  m.setTypeC(3);
  m.setAtomC(heavy);
  m.setHC(hydrogens);
  m.atomType(0).set("C", 4, 0, 0);
  m.atomType(1).set("O", 2, 0, 0);
  m.atomType(2).set("H", 1, 0, static_cast<uint32_t>(hydrogens));
  for (int i = 0; i < heavy; ++i) {
    const A& a = atoms[static_cast<size_t>(i)];
    m.atom(i).set(a.oxygen ? 1 : 0, a.h, 0);
    ++m.atomType(a.oxygen ? 1 : 0).count;
  }
  for (auto [a, b] : bonds) m.Ctab(a, b).order = 1;
  return m;
}

void BM_Display3D(benchmark::State& state) {
  const Molecule start = Chain(static_cast<int>(state.range(0)));
  ZUGRIFF driver;
  std::vector<double> shown;
  double in_hook = 0.0;
  int64_t calls = 0;
  driver.GetOM2() = [&](int, double, int, std::span<const double> xyz) {
    const auto t0 = std::chrono::steady_clock::now();
    shown.assign(xyz.begin(), xyz.end());
    benchmark::DoNotOptimize(shown.data());
    in_hook += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++calls;
  };
  double total = 0.0;
  for (auto _ : state) {
    Molecule m = start;
    const auto t0 = std::chrono::steady_clock::now();
    if (driver.DISPLAY3D(m, KARVEN_FORCEFIELD_TABLES "/") != ZUGRIFF::k3DDone) {
      state.SkipWithError("the placement failed");
      return;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["hook_share_pct"] = total > 0.0 ? 100.0 * in_hook / total : 0.0;
  state.counters["progress_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Display3D)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
