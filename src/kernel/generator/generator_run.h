// GeneratorRun: one run of the structure generator as its callers see it.
//
// Start with a generator input record and the options, then Next until it says the run is over: each call
// hands one accepted structure (Structure()), or an interim point (time to show progress and to look at an
// abort flag), or tells why the run stopped: done, cancelled (Cancel, or the stop request of the options)
// or failed. Cancel ends a run between two calls at the caller's request; a run can also be
// abandoned between any two calls, and Start begins a new one on the same object. Accepted() counts the
// structures so far.
//
// A fatal stop (a broken invariant) on one of the run's worker threads ends that worker; the other workers
// stop, and Next ends the run as failed with FailureText() and then ends as a fatal stop on the caller's
// thread would: it throws kernel::FatalStopError inside a kernel::FatalStopUnwinds scope (a worker of a
// program with windows), else it ends the process with exit code 2.
//
// The run lives on the heap (its driver is large); Driver() is for the command-line runner's figures and for
// tests that tune the driver before Start.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class GEN_DRIVER;
class INPUTFILE40;
class MOLECULE;

struct GeneratorRunOptions {
  // Threads that compute the formulas: 1 the caller's thread, 0 the cores the process may use. The
  // structures come in the order of one thread whatever the number.
  int threads = 1;
  // Accepted structures go to "karven.out" even when restrictions are on.
  bool output_all = true;
  // The caller reads no structure, only the counts: a run with workers then hands out interim points
  // instead of the structures nobody reads.
  bool count_only = false;
  // Fixed substructures are placed again where an isomorphic placement was made before (a check).
  bool every_placement = false;
  // The workers measure the CPU time of each unit of work.
  bool time_worker_units = false;
  // Raised (non-zero) by another thread or a signal handler: the run generates nothing more, even inside its
  // long steps, and hands out interim points until the caller calls Cancel. Null: the caller stops the run
  // only between two calls of Next.
  const std::atomic<int>* stop_request = nullptr;
  // The folder of the run's files (the report files, "karven.out" and its flags).
  std::string run_dir = ".";
};

class GeneratorRun {
 public:
  enum class Event : uint8_t {
    kStructure,  // an accepted structure stands in Structure()
    kInterim,    // an interim point
    kDone,       // the run is over: every structure was handed out
    kCancelled,  // the run was stopped at the caller's request
    kFailed,     // the run failed (the report files say why)
  };

  GeneratorRun();
  ~GeneratorRun();
  GeneratorRun(const GeneratorRun&) = delete;
  GeneratorRun& operator=(const GeneratorRun&) = delete;

  // Checks the record and prepares the run; false when it cannot start (StartErrors and StartWarnings
  // tell why, RunFolderFailed whether the folder rather than the record was at fault).
  bool Start(const INPUTFILE40& input, const GeneratorRunOptions& options);
  // The next event of the run; after kDone, kCancelled or kFailed it repeats that event.
  Event Next();
  // The structure of the last kStructure.
  const MOLECULE& Structure() const;
  // Ends the run as cancelled (a run already over keeps its end): writes what the reader of "karven.out"
  // lets it write and reports the interruption; returns the number of records counted as saved that could
  // not be written.
  int32_t Cancel();

  int32_t Accepted() const;
  // Seconds since Start (up to the end of the run once it is over).
  double Seconds();
  // Refreshes *count and *seconds at most every 0.2 s; between refreshes they are left untouched.
  void Statistics(int32_t* count, float* seconds);

  const std::string& StartErrors() const;
  const std::string& StartWarnings() const;
  bool RunFolderFailed() const;
  // The text of the fatal stop that failed the run (empty: none).
  const std::string& FailureText() const { return failure_; }

  GEN_DRIVER& Driver() { return *driver_; }
  const GEN_DRIVER& Driver() const { return *driver_; }

 private:
  std::unique_ptr<GEN_DRIVER> driver_;
  Event end_ = Event::kDone;
  bool over_ = false;
  std::string failure_;
};
