/*
 * Forwards a run to the driver and turns the driver's results into events. The outcome is kept in
 * over_ and end_, which Start resets. A failed Start, a driver step that returns false, or Cancel
 * sets them, and from then on Next answers from end_ without calling the driver.
 */
#include "kernel/generator/generator_run.h"

#include "kernel/foundation/messages.h"
#include "kernel/generator/gen_driver.h"

GeneratorRun::GeneratorRun() : driver_(std::make_unique<GEN_DRIVER>()) {}

// Defined here, where GEN_DRIVER is a complete type, because the unique_ptr has to delete it.
GeneratorRun::~GeneratorRun() = default;

bool GeneratorRun::Start(const INPUTFILE40& input, const GeneratorRunOptions& options) {
  GEN_DRIVER& d = *driver_;
  d.threads = options.threads;
  d.count_only = options.count_only;
  d.skip_repeated_placements = !options.every_placement;
  d.time_worker_units = options.time_worker_units;
  d.stop_request = options.stop_request;
  d.interim = false;
  over_ = false;
  end_ = Event::kDone;
  failure_.clear();
  const bool started = d.Init(input, options.output_all, nullptr, options.run_dir);
  if (!started) {
    over_ = true;
    end_ = Event::kFailed;
  }
  return started;
}

GeneratorRun::Event GeneratorRun::Next() {
  if (over_) return end_;
  GEN_DRIVER& d = *driver_;
  if (d.Next()) return d.interim ? Event::kInterim : Event::kStructure;
  // The end is recorded before the fatal stop below, which may throw: a caller that catches it and
  // calls Next again gets kFailed.
  over_ = true;
  end_ = d.ok ? Event::kDone : Event::kFailed;
  // A worker's fatal stop, with every worker joined: this thread ends as the stop would have ended it.
  if (end_ == Event::kFailed && !d.WorkerFatalText().empty()) {
    failure_ = d.WorkerFatalText();
    kernel::EndFatalStop(failure_.c_str());
  }
  return end_;
}

const MOLECULE& GeneratorRun::Structure() const { return driver_->core.molecule; }

int32_t GeneratorRun::Cancel() {
  // The driver is called even when the run is already over; only the recorded end then stays
  // unchanged.
  const int32_t unwritten = driver_->Cancel();
  if (!over_) {
    over_ = true;
    end_ = Event::kCancelled;
  }
  return unwritten;
}

int32_t GeneratorRun::Accepted() const { return driver_->accepted; }

double GeneratorRun::Seconds() { return driver_->Seconds(); }

void GeneratorRun::Statistics(int32_t* count, float* seconds) { driver_->Statistics(count, seconds); }

const std::string& GeneratorRun::StartErrors() const { return driver_->InitErrors(); }

const std::string& GeneratorRun::StartWarnings() const { return driver_->InitWarnings(); }

bool GeneratorRun::RunFolderFailed() const { return driver_->RunFolderFailed(); }
