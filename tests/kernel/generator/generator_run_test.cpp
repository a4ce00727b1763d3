// The run as its callers see it: as many structures as independent isomer counts say, on one
// thread and on several, ending as done; a cancelled run ends as cancelled at once, a failing one as failed,
// and a refused record does not start; a fatal stop on a worker thread fails the run on the caller's thread.
// "karven.out" is the driver's own file, byte for byte.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kernel/foundation/messages.h"

#include "kernel/molecule/molecule.h"
#include "kernel/generator/generator_run.h"
#include "kernel/generator/run_support.h"
#include "support/process_threads.h"
#include "support/temp_dir_test.h"

namespace {

using Event = GeneratorRun::Event;

struct Tally {
  bool started = false;
  int structures = 0;
  int interims = 0;
  Event end = Event::kDone;
  int32_t accepted = 0;
};

// Runs to the end; `stop_after` > 0 cancels the run at that structure.
Tally RunToEnd(GeneratorRun& run, const INPUTFILE40& record, const GeneratorRunOptions& options,
               int stop_after = 0) {
  Tally t;
  t.started = run.Start(record, options);
  if (!t.started) return t;
  for (;;) {
    const Event e = run.Next();
    if (e == Event::kInterim) {
      ++t.interims;
      continue;
    }
    if (e != Event::kStructure) {
      t.end = e;
      break;
    }
    ++t.structures;
    if (stop_after > 0 && t.structures == stop_after) run.Cancel();
  }
  t.accepted = run.Accepted();
  // The end repeats.
  EXPECT_EQ(run.Next(), t.end);
  return t;
}

class GeneratorRunTest : public testing_support::TempDirTest {};

// Isomer counts of the alkanes and of two heteroatom formulas (nauty's, as in the driver's own count tests).
TEST_F(GeneratorRunTest, HandsAsManyStructuresAsThereAreIsomersAndEndsAsDone) {
  struct Case {
    const char* formula;
    int isomers;
  };
  const Case cases[] = {{"C4H10", 2}, {"C5H12", 3}, {"C6H14", 5}, {"C7H16", 9}, {"C3H6O", 9}, {"C4H10O", 7}};
  for (const Case& c : cases) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.formula) + " on " + std::to_string(threads) + " threads");
      auto record = run_support::Record(c.formula);
      GeneratorRun run;
      GeneratorRunOptions options;
      options.threads = threads;
      ASSERT_TRUE(run.Start(*record, options));
      Event e;
      int structures = 0;
      while ((e = run.Next()) == Event::kStructure || e == Event::kInterim) {
        if (e != Event::kStructure) continue;
        ++structures;
        EXPECT_GT(run.Structure().HeavyAtoms(), 0);
      }
      EXPECT_EQ(e, Event::kDone);
      EXPECT_EQ(structures, c.isomers);
      EXPECT_EQ(run.Accepted(), c.isomers);
    }
  }
}

TEST_F(GeneratorRunTest, CancelledFailedAndRefusedRuns) {
  auto record = run_support::Record("C7H16");
  {
    SCOPED_TRACE("cancelled at the third structure");
    GeneratorRun run;
    const Tally t = RunToEnd(run, *record, {}, 3);
    EXPECT_TRUE(t.started);
    EXPECT_EQ(t.structures, 3);
    EXPECT_EQ(t.end, Event::kCancelled);
  }
  {
    SCOPED_TRACE("a stop request raised before the run");
    std::atomic<int> stop{1};
    GeneratorRun run;
    GeneratorRunOptions options;
    options.stop_request = &stop;
    ASSERT_TRUE(run.Start(*record, options));
    int interims = 0;
    Event e;
    // Nothing more is generated: interim points until the caller cancels.
    while ((e = run.Next()) == Event::kInterim && ++interims < 5) {
    }
    EXPECT_EQ(e, Event::kInterim);
    run.Cancel();
    EXPECT_EQ(run.Next(), Event::kCancelled);
    EXPECT_EQ(run.Accepted(), 0);
  }
  {
    SCOPED_TRACE("a worker's walk that fails");
    GeneratorRun run;
    run.Driver().fail_walk_at = 2;
    GeneratorRunOptions options;
    options.threads = 4;
    auto heavier = run_support::Record("C10H22");
    const Tally t = RunToEnd(run, *heavier, options);
    EXPECT_TRUE(t.started);
    EXPECT_EQ(t.end, Event::kFailed);
  }
  {
    SCOPED_TRACE("a record the generator refuses");
    auto refused = run_support::Record("C7H16");
    refused->with_atom_anz = true;
    refused->atom_min = 100000;
    refused->atom_max = 100001;
    GeneratorRun run;
    const Tally t = RunToEnd(run, *refused, {});
    EXPECT_FALSE(t.started);
    EXPECT_EQ(run.Next(), Event::kFailed);
    EXPECT_NE(run.StartErrors() + run.StartWarnings(), "");
  }
  {
    SCOPED_TRACE("the same object runs again");
    GeneratorRun run;
    EXPECT_EQ(RunToEnd(run, *record, {}, 2).end, Event::kCancelled);
    const Tally again = RunToEnd(run, *record, {});
    EXPECT_EQ(again.end, Event::kDone);
    EXPECT_EQ(again.structures, 9);
  }
}

// The run writes the driver's "karven.out": the same bytes as the driver run directly.
TEST_F(GeneratorRunTest, WritesTheDriversFile) {
  auto record = run_support::Record("C8H18");
  record->save_max = 1000;
  auto driver = std::make_unique<GEN_DRIVER>();
  ASSERT_TRUE(run_support::RunJob(*driver, *record).ok);
  driver.reset();
  const std::string direct = testing_support::ReadFileBytes(dir() / "karven.out");
  ASSERT_FALSE(direct.empty());
  std::filesystem::remove(dir() / "karven.out");
  GeneratorRun run;
  EXPECT_EQ(RunToEnd(run, *record, {}).structures, 18);
  EXPECT_EQ(testing_support::ReadFileBytes(dir() / "karven.out"), direct);
}

// A broken invariant on one of the run's worker threads ends that worker, not the process: on a thread that
// unwinds fatal stops (the worker of a program with windows) the run ends as failed with the stop's text,
// every worker is joined, the error file holds the report, and the next run on the same object is whole.
// Where fatal stops end the process (the command-line runner), the same fault still ends it with code 2.
TEST_F(GeneratorRunTest, AFatalStopOnAWorkerFailsTheRunOnTheCallersThread) {
  auto record = run_support::Record("C10H22");
  GeneratorRunOptions options;
  options.threads = 4;
  const std::string text = "Injected fatal stop in a unit of the run !";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        GeneratorRun run;
        run.Driver().fatal_stop_at = 1;
        RunToEnd(run, *record, options);
      },
      ::testing::ExitedWithCode(2), "");

  const int threads_before = testing_support::LiveThreads();
  GeneratorRun run;
  std::string caught, failure, reported;
  Event after = Event::kDone;
  Tally next;
  std::thread caller([&] {
    const kernel::FatalStopUnwinds unwinds;
    run.Driver().fatal_stop_at = 1;
    try {
      RunToEnd(run, *record, options);
    } catch (const kernel::FatalStopError& e) {
      caught = e.what();
    }
    after = run.Next();
    failure = run.FailureText();
    reported = ErrFile();
    run.Driver().fatal_stop_at = 0;
    next = RunToEnd(run, *record, options);
  });
  caller.join();
  EXPECT_EQ(caught, text);
  EXPECT_EQ(after, Event::kFailed);
  EXPECT_EQ(failure, text);
  EXPECT_EQ(reported.rfind(text + "\nFILE = gen_driver_units.cpp, LINE = ", 0), 0u) << reported;
  EXPECT_EQ(testing_support::LiveThreads(), threads_before);
  // The 75 decanes (OEIS A000602).
  EXPECT_TRUE(next.started);
  EXPECT_EQ(next.end, Event::kDone);
  EXPECT_EQ(next.structures, 75);
  EXPECT_TRUE(run.FailureText().empty());
}

}  // namespace
