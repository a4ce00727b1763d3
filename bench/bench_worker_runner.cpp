// How long a window waits when it closes while a job polls: from Close to the job's return and the join of
// its thread. The job is started and seen polling outside the timed part.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <future>
#include <string>

#include "gui/worker_runner.h"

namespace {

void BM_CloseWhilePolling(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    WorkerRunner runner({});
    std::promise<void> polling;
    runner.Start([&polling](const WorkerContext& context) {
      polling.set_value();
      while (!context.ShouldStop()) {
      }
      return std::string("Computation aborted !");
    });
    polling.get_future().wait();
    state.ResumeTiming();
    runner.Close();
  }
}
BENCHMARK(BM_CloseWhilePolling)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
