// The structure generator dialog's run against the generator alone, and its SD export.
//
// Both run times are the CPU time of the thread that generates (the machine's load leaves it alone), and the
// structure rates are per CPU second of that thread.
// BM_BareDriver: one GEN_DRIVER generates every structure of the formula, nothing kept; second argument 0
// reuses one driver for every run (its stores stay allocated), 1 makes a fresh one per run as the dialog does.
// BM_ThroughWorker: the dialog's job on the kit's WorkerRunner: the formula loaded into the input record,
// every structure copied into the result list under its lock (second argument 1; 0 is "Disable Storing"),
// the figures reported to the GUI thread, the end awaited there. Target: less than 5 % fewer structures per
// second than the bare driver.
// BM_SdExport: 100,000 structures (the dodecanes over and over) written as an SD file through a temporary
// file; the counters give the process's peak resident memory before and after.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "workbench/formula_editor.h"
#include "app/generator_worker.h"
#include "workbench/karven_session.h"
#include "workbench/structure_handover.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/molecule/molecule.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

// After the kernel: Qt's keyword macros ("slots") would break its headers.
#include <QCoreApplication>

#include "gui/worker_runner.h"

namespace {

const char* const kFormulas[] = {"C10H22", "C12H26", "C14H30"};

std::string& Root() {
  static std::string root;
  return root;
}

std::string RunFolder() { return Root() + "run"; }

void SetUpInstallation() {
  char pattern[] = "/tmp/karven-bench-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) std::abort();
  Root() = std::string(made) + "/";
  std::filesystem::create_directories(Root() + "bin");
  std::filesystem::create_directories(RunFolder());
  if (!ms_paths.Init(Root(), "bench") || !program_atoms.read_default()) std::abort();
  ms_paths.continue_fl = true;
}

double ThreadSeconds();

EmpForm Formula(const char* text) {
  EmpForm f(program_atoms);
  FormulaEditor(program_atoms).Parse(text, f);
  return f;
}

void BM_BareDriver(benchmark::State& state) {
  KarvenSession session;
  if (!session.SetFormula(Formula(kFormulas[state.range(0)]), nullptr)) std::abort();
  const bool fresh = state.range(1) != 0;
  auto driver = std::make_unique<GEN_DRIVER>();
  int64_t structures = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    if (fresh) driver = std::make_unique<GEN_DRIVER>();
    if (!driver->Init(session.input(), true, nullptr, RunFolder())) std::abort();
    while (driver->Next())
      if (!driver->interim) benchmark::DoNotOptimize(driver->core.molecule.atom_anz);
    structures += driver->accepted;
    state.SetIterationTime(ThreadSeconds() - start);
  }
  state.SetLabel(std::string(kFormulas[state.range(0)]) + (fresh ? " fresh driver" : " driver reused"));
  state.counters["structures/s"] = benchmark::Counter(static_cast<double>(structures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareDriver)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ThroughWorker(benchmark::State& state) {
  KarvenSession session;
  generator_job::Settings settings;
  settings.formulas = {kFormulas[state.range(0)]};
  settings.run_folder = RunFolder();
  settings.store = state.range(1) != 0;
  bool ended = false;
  std::string message;
  WorkerRunner runner({[](int, const std::string&) {}, nullptr, [&](const std::string& m) {
                         ended = true;
                         message = m;
                       }});
  int64_t structures = 0;
  double seconds = 0.0;
  generator_job::Totals totals;
  for (auto _ : state) {
    ended = false;
    runner.Start([&session, &settings, &seconds, &totals](const WorkerContext& context) {
      const double start = ThreadSeconds();
      std::string end = generator_job::Run(session, settings, context, &totals);
      seconds = ThreadSeconds() - start;
      return end;
    });
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (message != generator_job::kFinished) std::abort();
    structures += totals.structures;
    state.SetIterationTime(seconds);
  }
  state.SetLabel(std::string(kFormulas[state.range(0)]) + (settings.store ? " stored" : " not stored"));
  state.counters["structures/s"] = benchmark::Counter(static_cast<double>(structures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThroughWorker)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What every run of the dialog pays once: a generator made on the heap and dropped again.
void BM_DriverMakeAndDrop(benchmark::State& state) {
  for (auto _ : state) {
    auto driver = std::make_unique<GEN_DRIVER>();
    benchmark::DoNotOptimize(driver.get());
  }
}
BENCHMARK(BM_DriverMakeAndDrop)->Unit(benchmark::kMicrosecond);

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SdExport(benchmark::State& state) {
  KarvenSession session;
  if (!session.SetFormula(Formula("C12H26"), nullptr)) std::abort();
  auto driver = std::make_unique<GEN_DRIVER>();
  std::vector<MOLECULE> dodecanes;
  if (!driver->Init(session.input(), true, nullptr, RunFolder())) std::abort();
  while (driver->Next())
    if (!driver->interim) dodecanes.push_back(driver->core.molecule);
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<const MOLECULE*> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(&dodecanes[i % dodecanes.size()]);
  const double before = PeakMegabytes();
  const std::string path = Root() + "export.sdf";
  for (auto _ : state) {
    const structure_handover::SdResult r = structure_handover::ExportSd(list, path);
    if (!r.ok || r.written != static_cast<int>(count)) std::abort();
  }
  state.counters["peak_MB_before"] = before;
  state.counters["peak_MB_after"] = PeakMegabytes();
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_SdExport)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetUpInstallation();
  const kernel::RunFolderScope scope(RunFolder());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Root());
  return 0;
}
