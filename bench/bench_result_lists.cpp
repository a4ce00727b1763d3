// The memory of a result list of structures: whole molecules (as Expert Mode kept its generated
// structures, once in its result list and once for its ranking) against the compact records of
// StructureRecords (as every result list keeps them now).
//
// BM_ResultList/0: the first 50,000 structures of C7H12O2 copied into a deque of molecules;
// BM_ResultList/1: the same structures added to a StructureRecords list. The counter "bytes/structure" is
// the heap the list took (mallinfo2 before and after), "listed bytes/structure" the list's own account.
// Target: well under 200 bytes a structure for the records, so that a million structures take a few
// hundred megabytes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "workbench/formula_editor.h"
#include "workbench/fragment_ranking.h"
#include "workbench/karven_session.h"
#include "workbench/structure_records.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/molecule/molecule.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

namespace {

constexpr std::size_t kStructures = 50000;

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
  const std::vector<MOLECULE>& structures = Structures();
  std::vector<const MOLECULE*> newestFirst;
  for (auto m = structures.rbegin(); m != structures.rend(); ++m) newestFirst.push_back(&*m);
  double heap = 0.0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto ranking = std::make_unique<FragmentRanking>(program_atoms);
    ranking->SetStructures(newestFirst, TranSpec());
    heap = static_cast<double>(HeapInUse() - before);
  }
  const double n = static_cast<double>(structures.size());
  state.counters["structures"] = n;
  state.counters["bytes/structure"] = heap / n;
}
BENCHMARK(BM_RankingList)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(Root());
  benchmark::Shutdown();
  return 0;
}
