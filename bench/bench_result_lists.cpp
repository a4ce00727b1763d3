// The memory of a result list of structures: whole molecules (as Expert Mode kept its generated
// structures, once in its result list and once for its ranking) against the compact records of
// StructureRecords (as every result list keeps them now).
//
// BM_ResultList/0: the first 50,000 structures of C7H12O2 copied into a deque of molecules;
// BM_ResultList/1: the same structures added to a StructureRecords list. The counter "bytes/structure" is
// the heap the list took (mallinfo2 before and after), "listed bytes/structure" the list's own account.
// Target: well under 200 bytes a structure for the records, so that a million structures take a few
// hundred megabytes.
//
// BM_RankingList/0: the same structures handed to a ranking window's list (FragmentRanking), "bytes/structure"
// the heap it took: 2525 when it held a whole molecule and its formula per structure, about 200 now (the
// record, the structure's rank and rating fields and its formula's place in a table of the run's formulas).
// BM_RankingList/1: the first 2,000 of them, then ranked under the installation's mechanisms; "rating
// bytes/structure" is what the ranking adds: 3482 when every fragment kept a list node and a formula of
// its own, about 230 now that a rated structure's finds are packed.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <deque>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pattern_spectrum.h"
#include "workbench/formula_editor.h"
#include "workbench/fragment_ranking.h"
#include "workbench/karven_session.h"
#include "workbench/structure_records.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/molecule/molecule.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"
#include "spectra/transpec.h"

namespace {

constexpr std::size_t kStructures = 50000;
constexpr std::size_t kRatedStructures = 2000;

std::string& Root() {
  static std::string root;
  return root;
}

const std::vector<MOLECULE>& Structures() {
  static const std::vector<MOLECULE> made = [] {
    char pattern[] = "/tmp/karven-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) std::abort();
    Root() = std::string(dir) + "/";
    std::filesystem::create_directories(Root() + "bin");
    std::filesystem::create_directories(Root() + "run");
    if (!ms_paths.Init(Root(), "bench") || !program_atoms.read_default()) std::abort();
    EmpForm f(program_atoms);
    FormulaEditor(program_atoms).Parse("C7H12O2", f);
    KarvenSession session;
    if (!session.SetFormula(f, nullptr)) std::abort();
    std::vector<MOLECULE> out;
    GEN_DRIVER driver;
    if (!driver.Init(session.input(), true, nullptr, Root() + "run")) std::abort();
    while (out.size() < kStructures && driver.Next())
      if (!driver.interim) out.push_back(driver.core.molecule);
    driver.Cancel();
    return out;
  }();
  return made;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_ResultList(benchmark::State& state) {
  const std::vector<MOLECULE>& structures = Structures();
  const bool records = state.range(0) != 0;
  double heap = 0.0, listed = 0.0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    if (records) {
      auto list = std::make_unique<StructureRecords>();
      for (const MOLECULE& m : structures) list->Add(m);
      heap = static_cast<double>(HeapInUse() - before);
      listed = static_cast<double>(list->Bytes());
    } else {
      auto list = std::make_unique<std::deque<MOLECULE>>();
      for (const MOLECULE& m : structures) list->push_front(m);
      heap = static_cast<double>(HeapInUse() - before);
      listed = heap;
    }
  }
  const double n = static_cast<double>(structures.size());
  state.SetLabel(records ? "compact records" : "whole molecules");
  state.counters["structures"] = n;
  state.counters["bytes/structure"] = heap / n;
  state.counters["listed bytes/structure"] = listed / n;
}
BENCHMARK(BM_ResultList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RankingList(benchmark::State& state) {
  const std::vector<MOLECULE>& all = Structures();
  const bool rated = state.range(0) != 0;
  // A rated list is a shorter one: the fragments of every structure take their time.
  const std::size_t count = rated ? std::min<std::size_t>(all.size(), kRatedStructures) : all.size();
  std::vector<const MOLECULE*> newestFirst;
  for (std::size_t i = count; i-- > 0;) newestFirst.push_back(&all[i]);
  // The isotope patterns of a few fragments of C7H12O2 isomers.
  const TranSpec spectrum = bench_support::PatternSpectrum(
      {{"C2H3O1", 100}, {"C3H5O1", 40}, {"C4H7", 30}, {"C5H9O1", 20}, {"C7H12O2", 5}});
  double heap = 0.0, list = 0.0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto ranking = std::make_unique<FragmentRanking>(program_atoms);
    ranking->SetStructures(newestFirst, spectrum);
    list = static_cast<double>(HeapInUse() - before);
    if (rated) {
      ranking->SetReactions(LoadReactions(KARVEN_INSTALLATION_RXN, true));
      std::vector<std::string> ionisations, fragmentations;
      for (const auto& r : ranking->Reactions().ionisations) ionisations.push_back(r.Name());
      for (const auto& r : ranking->Reactions().fragmentations) fragmentations.push_back(r.Name());
      std::string message;
      if (!ranking->PrepareSpectrum(message)) state.SkipWithError(message.c_str());
      const std::size_t reactions = HeapInUse();
      ranking->Run(ionisations, fragmentations, {}, {});
      heap = static_cast<double>(HeapInUse() - reactions);
    }
  }
  const double n = static_cast<double>(count);
  state.SetLabel(rated ? "after the ranking by fragmentation" : "structures set");
  state.counters["structures"] = n;
  state.counters["bytes/structure"] = list / n;
  if (rated) state.counters["rating bytes/structure"] = heap / n;
}
BENCHMARK(BM_RankingList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(Root());
  benchmark::Shutdown();
  return 0;
}
