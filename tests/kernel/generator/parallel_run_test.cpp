// Runs whose concrete formulas are computed on worker threads: "karven.out"
// must be byte for byte the file of a run on one thread, with and without a
// substructure list (whose fixed substructures split a formula into passes
// that share the store of canonical forms), in both methods, when the
// structures wait in memory and when they go through the temporary file; a
// run cancelled anywhere leaves whole records of that file, no worker thread
// and no temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kernel/generator/data/output_hashes.h"
#include "run_support.h"
#include "support/process_threads.h"
#include "support/sd_digest.h"
#include "support/temp_dir_test.h"

namespace {

// Heavy-atom bonds of the pattern: a carbonyl, C=O.
constexpr const char* kCarbonyl =
    "carbonyl\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 O no NO 2\nADJLIST\n1 2\n"
    "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n";

using generator_testing::kReferences;
using generator_testing::Reference;

// The threads of the process before a run starts its workers. ThreadSanitizer's runtime starts a thread of its
// own with the first thread the process starts, whichever test that is: one is started and joined here first,
// so that it is counted before the run as well.
int ThreadsBeforeWorkers() {
  std::thread([] {}).join();
  return testing_support::LiveThreads();
}

struct Outcome {
  bool ok = false;
  int32_t accepted = 0;
  int formula_points = 0;
  int workers = 0;
  int64_t spilled = 0;
  int units = 0;           // units of work the workers handed over
  int parts = 0;           // parts of shares split off for other workers
  int32_t handed_out = 0;  // structures Next returned one by one
  int32_t saved = 0;       // structures written to "karven.out"
  int32_t saved_laid_out = 0;  // of them, those a worker laid out
  bool stopped_at_comp_max = false;
  std::string out;  // the whole "karven.out"
  WORKERS_TIMES times;  // where the workers' time went
};

class ParallelRunTest : public testing_support::TempDirTest {
 protected:
  // A run of the record on `threads` threads; with `late` the caller reads
  // only once the workers have computed all they can.
  // With `countOnly` the caller reads no structure; with `eagerParts` the
  // workers split their shares wherever they can.
  // With `timeUnits` the workers time their units.
  Outcome Run(const INPUTFILE40& record, int threads, std::size_t memory = PASS_WORKERS::kDefaultMemory,
              bool late = false, bool countOnly = false, bool eagerParts = false, bool timeUnits = true) {
    auto driver = std::make_unique<GEN_DRIVER>();
    driver->threads = threads;
    driver->time_worker_units = timeUnits;
    driver->buffer_bytes = memory;
    driver->count_only = countOnly;
    driver->split_shares_eagerly = eagerParts;
    Outcome o;
    EXPECT_TRUE(driver->Init(record, true, nullptr));
    o.workers = driver->WorkerThreads();
    if (late) driver->WaitForWorkers();
    while (driver->Next()) {
      if (driver->interim && driver->new_formula) ++o.formula_points;
      if (!driver->interim) ++o.handed_out;
    }
    o.ok = driver->ok;
    o.stopped_at_comp_max = driver->stopped_at_comp_max;
    o.accepted = driver->accepted;
    o.saved = driver->saved;
    o.saved_laid_out = driver->saved_laid_out;
    o.spilled = driver->SpilledBytes();
    o.units = driver->WorkerUnits();
    o.parts = driver->WorkerParts();
    o.times = driver->WorkerTimes();
    o.out = testing_support::ReadFileBytes(dir() / "karven.out");
    return o;
  }

  static std::unique_ptr<INPUTFILE40> Record(const char* formula, int method, bool carbonyl) {
    auto r = run_support::Record(formula);
    r->gen_method = static_cast<uint8_t>(method);
    r->save_max = 100000000;
    if (carbonyl) {
      std::ofstream("carbonyl.sub") << kCarbonyl;
      run_support::ListFiles(*r, {"carbonyl.sub"});
    }
    return r;
  }

  // Runs of the record on 2 and 8 threads, and through the temporary file,
  // give the count, formula points and file of the run `one` on one thread,
  // from more than `unitsPerFormula` units of work per formula.
  void ExpectFileOfOneThread(const INPUTFILE40& record, const Outcome& one, int unitsPerFormula) {
    for (int threads : {2, 8}) {
      const Outcome many = Run(record, threads);
      ASSERT_TRUE(many.ok);
      EXPECT_EQ(many.accepted, one.accepted);
      EXPECT_EQ(many.formula_points, one.formula_points);
      EXPECT_GT(many.units, unitsPerFormula * many.formula_points) << "the units of work are not finer than formulas";
      EXPECT_TRUE(many.out == one.out) << threads << " threads: karven.out differs";
      // The workers laid out every structure the file took: the layout read
      // back from their blocks is the one the run's own driver would make.
      EXPECT_EQ(many.saved, one.saved);
      EXPECT_EQ(many.saved_laid_out, many.saved) << threads << " threads";
    }
    EXPECT_EQ(one.saved_laid_out, 0);
    const Outcome spilled = Run(record, 8, 1, true);
    ASSERT_TRUE(spilled.ok);
    EXPECT_GT(spilled.spilled, 0);
    EXPECT_TRUE(spilled.out == one.out) << "karven.out differs after the temporary file";
    EXPECT_EQ(spilled.saved_laid_out, spilled.saved);
  }

  static std::vector<std::string> FilesOfRunFolder() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct Job {
  const char* formula;
  int method;
  bool carbonyl;
};

class ParallelRunJobs : public ParallelRunTest, public ::testing::WithParamInterface<Job> {};

TEST_P(ParallelRunJobs, KarvenOutIsThatOfOneThread) {
  const Job job = GetParam();
  const auto record = Record(job.formula, job.method, job.carbonyl);
  const Outcome one = Run(*record, 1);
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.workers, 0);
  ASSERT_GT(one.accepted, 0);
  ASSERT_GT(one.formula_points, 1) << "a run of several concrete formulas";
  for (int threads : {2, 8}) {
    const Outcome many = Run(*record, threads);
    ASSERT_TRUE(many.ok) << threads;
    EXPECT_EQ(many.workers, threads);
    EXPECT_EQ(many.accepted, one.accepted) << threads;
    EXPECT_EQ(many.formula_points, one.formula_points) << threads;
    EXPECT_TRUE(many.out == one.out) << threads << " threads: karven.out differs";
  }
  // Every block of a formula not being read goes through the temporary file.
  const Outcome spilled = Run(*record, 8, 1, true);
  ASSERT_TRUE(spilled.ok);
  EXPECT_GT(spilled.spilled, 0);
  EXPECT_TRUE(spilled.out == one.out) << "karven.out differs after the temporary file";
  // The temporary file went with the run.
  EXPECT_EQ(FilesOfRunFolder(), (job.carbonyl ? std::vector<std::string>{".karvenw", "carbonyl.sub", "karven.out"}
                                              : std::vector<std::string>{".karvenw", "karven.out"}));
}

// C4H6O2 with the carbonyl fixed: a structure with two carbonyls comes from
// two placements, so only whole formulas keep its passes' duplicates apart.
INSTANTIATE_TEST_SUITE_P(Jobs, ParallelRunJobs,
                         ::testing::Values(Job{"C7H8", 1, false}, Job{"C7H8", 2, false}, Job{"C5H10O", 1, true},
                                           Job{"C5H10O", 2, true}, Job{"C6H10O", 2, true}, Job{"C4H6O2", 2, true}),
                         [](const ::testing::TestParamInfo<Job>& info) {
                           return std::string(info.param.formula) + "_method" + std::to_string(info.param.method) +
                                  (info.param.carbonyl ? "_carbonyl" : "");
                         });

// Against the file of a reference build, not only against this build's one
// thread.
TEST_F(ParallelRunTest, ThreadsKeepTheReferenceHashes) {
  for (const Reference& ref : kReferences) {
    if (std::string(ref.formula) != "C7H8") continue;
    const Outcome o = Run(*Record(ref.formula, ref.method, false), 8);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.accepted, ref.structures);
    const testing_support::SdDigest d = testing_support::DigestWithoutCoordinates((dir() / "karven.out").string());
    EXPECT_EQ(d.bytes, ref.bytes);
    EXPECT_EQ(d.fnv1a, ref.fnv1a) << std::hex << "got 0x" << d.fnv1a;
  }
}

TEST_F(ParallelRunTest, CompMaxStopsWhereOneThreadStops) {
  auto record = Record("C6H10O", 2, false);
  record->comp_max = 500;
  const Outcome one = Run(*record, 1);
  const Outcome many = Run(*record, 8);
  ASSERT_TRUE(one.ok);
  ASSERT_TRUE(many.ok);
  EXPECT_EQ(one.accepted, 500);
  EXPECT_EQ(many.accepted, 500);
  EXPECT_TRUE(many.out == one.out);
}

// One hybridisation record whose count per structure may be anything from
// `min` to `max`: the run goes through one pass per count (and per split of
// it over atoms of different hydrogen counts) in every formula.
void AddHybridRecord(INPUTFILE40& r, const char* element, const char* pattern, int min, int max) {
  r.with_hybrid = true;
  r.hybrid_namen.ReAlloc(KPOS, 1);
  r.hybrid_namen.x1_used = 1;
  r.hybrid_namen(KPOS, 1) = element;
  const int len = static_cast<int>(std::string(pattern).size());
  r.hybrid.ReAlloc(KPOS, 1);
  r.hybrid.X1Used() = 1;
  r.hybrid.ReAlloc(KPOS, 1, len);
  r.hybrid.X2Used(KPOS, 1) = len;
  for (int k = 1; k <= len; ++k) r.hybrid(KPOS, 1, k) = static_cast<int8_t>(pattern[k - 1] - '0');
  r.hybrid_h_anz.ReAlloc(KPOS, 1);
  r.hybrid_h_anz.x1_used = 1;
  r.hybrid_h_anz(KPOS, 1) = -1;
  r.hybrid_min.ReAlloc(KPOS, 1);
  r.hybrid_max.ReAlloc(KPOS, 1);
  r.hybrid_min.x1_used = r.hybrid_max.x1_used = 1;
  r.hybrid_min(KPOS, 1) = min;
  r.hybrid_max(KPOS, 1) = max;
}

// The hybridisation distributions of a formula are units of work of their
// own: more units than formulas, and still the file of one thread, in both
// methods (the second with its store of canonical forms across the passes),
// also through the temporary file.
TEST_F(ParallelRunTest, HybridisationPassesAreUnitsAndKeepTheFileOfOneThread) {
  struct Hybrid {
    const char* formula;
    const char* element;
    const char* pattern;
  };
  for (const Hybrid h : {Hybrid{"C6H10O", "C", "211"}, Hybrid{"C7H12", "C", "1111"}}) {
    for (int method : {1, 2}) {
      SCOPED_TRACE(std::string(h.formula) + " method " + std::to_string(method));
      auto record = Record(h.formula, method, false);
      AddHybridRecord(*record, h.element, h.pattern, 0, 20);
      const Outcome one = Run(*record, 1);
      ASSERT_TRUE(one.ok);
      ASSERT_GT(one.accepted, 0);
      const Outcome plain = Run(*Record(h.formula, method, false), 1);
      EXPECT_EQ(one.accepted, plain.accepted) << "bounds that every structure meets";
      ExpectFileOfOneThread(*record, one, 2);
    }
  }
}

// Passes of eight atoms and more are cut into shares of their search's
// subtrees: many units per formula, and still the file of one thread.
// Shares of orderly passes, and of canonical labelling passes large enough
// to be labelled canonically (more than 13 atoms), whose store of partial
// structures drops some at the check positions.
TEST_F(ParallelRunTest, SharedPassesKeepTheFileOfOneThread) {
  struct Case {
    const char* formula;
    int method;
  };
  for (const Case c : {Case{"C8H16", 1}, Case{"C8H16", 2}, Case{"C8H18O", 1}, Case{"C8H18O", 2}, Case{"C14H30", 2},
                       Case{"C15H32", 2}}) {
    SCOPED_TRACE(std::string(c.formula) + " method " + std::to_string(c.method));
    const auto record = Record(c.formula, c.method, false);
    const Outcome one = Run(*record, 1);
    ASSERT_TRUE(one.ok);
    ASSERT_GT(one.accepted, 100);
    ExpectFileOfOneThread(*record, one, 4);
  }
}

// Shares split again and again for other workers, down to single subtrees
// and inside the last subtree of a share, and read as parts right after what
// the share kept: the file and count of one thread, also through the
// temporary file, and for a counting caller.
TEST_F(ParallelRunTest, PartsOfSharesKeepTheFileOfOneThread) {
  struct Case {
    const char* formula;
    int method;
  };
  for (const Case c : {Case{"C8H16", 1}, Case{"C8H14", 1}, Case{"C8H14", 2}}) {
    const char* formula = c.formula;
    SCOPED_TRACE(std::string(formula) + " method " + std::to_string(c.method));
    const auto record = Record(formula, c.method, false);
    const Outcome one = Run(*record, 1);
    ASSERT_TRUE(one.ok);
    ASSERT_GT(one.accepted, 100);
    EXPECT_EQ(one.parts, 0);
    for (int threads : {2, 8}) {
      const Outcome plain = Run(*record, threads);
      const Outcome many = Run(*record, threads, PASS_WORKERS::kDefaultMemory, false, false, true);
      ASSERT_TRUE(plain.ok);
      ASSERT_TRUE(many.ok);
      EXPECT_GT(many.parts, 0) << threads << " threads split no share";
      int inside = 0;
      for (const WORKER_TIMES& w : many.times.workers) inside += w.subtree_parts;
      EXPECT_GT(inside, 0) << threads << " threads split no subtree";
      EXPECT_EQ(many.units - many.parts, plain.units - plain.parts) << "every part is read once";
      EXPECT_EQ(many.accepted, one.accepted);
      EXPECT_EQ(many.formula_points, one.formula_points);
      EXPECT_TRUE(many.out == one.out) << threads << " threads: karven.out differs";
    }
    const Outcome spilled = Run(*record, 8, 1, true, false, true);
    ASSERT_TRUE(spilled.ok);
    EXPECT_GT(spilled.parts, 0);
    EXPECT_GT(spilled.spilled, 0);
    EXPECT_TRUE(spilled.out == one.out) << "karven.out differs after the temporary file";
    auto counted_record = Record(formula, c.method, false);
    counted_record->save_max = 0;
    const Outcome counted = Run(*counted_record, 8, PASS_WORKERS::kDefaultMemory, false, true, true);
    ASSERT_TRUE(counted.ok);
    EXPECT_GT(counted.parts, 0);
    EXPECT_EQ(counted.accepted, one.accepted);
  }
}

// The times of the workers (the runner's -v) account for every unit of work
// and every part, once per worker, and their instants keep the order of the
// events they stand for.
TEST_F(ParallelRunTest, WorkerTimesAccountForEveryUnitAndPart) {
  const auto record = Record("C8H16", 1, false);
  EXPECT_TRUE(Run(*record, 1).times.workers.empty()) << "no workers, no times";
  for (const bool eager : {false, true}) {
    SCOPED_TRACE(eager ? "shares split eagerly" : "shares split on demand");
    const Outcome o = Run(*record, 8, PASS_WORKERS::kDefaultMemory, false, false, eager);
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.times.workers.size(), 8u);
    if (eager) {
      EXPECT_GT(o.parts, 0);
    }
    int units = 0, parts = 0;
    for (const WORKER_TIMES& w : o.times.workers) {
      units += w.units;
      parts += w.parts;
      EXPECT_GE(w.ready, 0.0);
      EXPECT_LE(w.ready, w.finished);
      EXPECT_GE(w.own_cpu, 0.0);
      EXPECT_LE(w.longest, w.own_cpu + 1e-9);
      EXPECT_LE(w.own_cpu, w.cpu + 1e-9) << "the units' CPU time is part of the thread's";
      EXPECT_GE(w.idle, 0.0);
      EXPECT_GE(w.room, 0.0);
      EXPECT_GE(w.lock, 0.0);
      EXPECT_GE(w.core_wait, 0.0);
      // The waits of a worker after it is ready lie apart from each other.
      EXPECT_LE(w.idle + w.room + w.lock, w.finished - w.ready + 1e-6);
    }
    EXPECT_EQ(units, o.units) << "every unit read was computed by one worker";
    EXPECT_EQ(parts, o.parts) << "every part split off was taken by one worker";
    EXPECT_GE(o.times.first_unit, 0.0);
    EXPECT_LE(o.times.first_unit, o.times.end) << "the first unit begins before the consumer meets the end";
    EXPECT_LE(o.times.setup, o.times.end);
  }
  // Units not timed: no CPU time in units, the rest of the time line as it was.
  const Outcome o = Run(*record, 8, PASS_WORKERS::kDefaultMemory, false, false, false, false);
  ASSERT_TRUE(o.ok);
  ASSERT_EQ(o.times.workers.size(), 8u);
  int units = 0;
  double cpu = 0.0;
  for (const WORKER_TIMES& w : o.times.workers) {
    units += w.units;
    cpu += w.cpu;
    EXPECT_EQ(w.own_cpu, 0.0);
    EXPECT_EQ(w.longest, 0.0);
    EXPECT_LE(w.ready, w.finished);
  }
  EXPECT_EQ(units, o.units);
  EXPECT_GT(cpu, 0.0);
}

// The search tables of a huge formula (C300: about 4.5 MB a set, counted
// against the budget on 8 threads) are made only for searches, at most as
// many side by side as the budget takes and one set more for the unit the
// consumer waits for, and its shared pass is counted once, by one worker:
// the others wait for its count. Small passes are counted by any worker
// that meets them first, and their tables are not counted.
TEST_F(ParallelRunTest, HugePassIsCountedOnceAndItsTablesStayWithinTheBudget) {
  struct Case {
    const char* formula;
    int32_t comp_max;
    bool tracked;
  };
  for (const Case c : {Case{"C8H16", 0, false}, Case{"C300", 10, true}}) {
    SCOPED_TRACE(c.formula);
    auto record = Record(c.formula, 1, false);
    record->save_max = 0;
    record->comp_max = c.comp_max;
    const Outcome one = Run(*record, 1, PASS_WORKERS::kDefaultMemory, false, true);
    const Outcome many = Run(*record, 8, PASS_WORKERS::kDefaultMemory, false, true);
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(many.ok);
    EXPECT_EQ(many.accepted, one.accepted);
    int counts = 0;
    for (const WORKER_TIMES& w : many.times.workers) counts += w.counts;
    EXPECT_GT(many.times.counted_passes, 0);
    EXPECT_GE(counts, many.times.counted_passes);
    const std::size_t set = GEN_CORE::TableBytes(300);
    if (c.tracked) {
      EXPECT_EQ(counts, many.times.counted_passes) << "a shared pass counted by more than one worker";
      EXPECT_GT(many.times.table_sets, 0);
      EXPECT_LE(many.times.tables_peak, PASS_WORKERS::kTableMemory + set);
      EXPECT_GE(many.times.tables_peak, set);
    } else {
      EXPECT_EQ(many.times.table_sets, 0) << "tables of small passes are not counted";
    }
  }
}

// A caller that reads only the count gets the structures that "karven.out"
// takes one by one and the rest by the block: the count, the file, the
// formula points and the stop at COMP_MAX stay those of one thread.
TEST_F(ParallelRunTest, CountingCallerGetsTheCountAndFileOfOneThread) {
  struct Limits {
    int32_t save_max;
    int32_t comp_max;
  };
  // Nothing saved (the workers only count), a few saved, COMP_MAX inside a
  // block with and without saved structures, COMP_MAX beyond the run.
  const Limits cases[] = {{0, 10000000}, {37, 10000000}, {0, 4321}, {100, 2500}, {3000, 10000000}};
  for (const Limits& limits : cases) {
    SCOPED_TRACE("SAVE_MAX " + std::to_string(limits.save_max) + ", COMP_MAX " + std::to_string(limits.comp_max));
    auto record = Record("C6H10O", 2, false);
    record->save_max = limits.save_max;
    record->comp_max = limits.comp_max;
    const Outcome one = Run(*record, 1);
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.handed_out, one.accepted);
    // On one thread too the structures nobody reads are counted, not handed out.
    const Outcome counting = Run(*record, 1, PASS_WORKERS::kDefaultMemory, false, true);
    ASSERT_TRUE(counting.ok);
    EXPECT_EQ(counting.accepted, one.accepted);
    EXPECT_EQ(counting.stopped_at_comp_max, one.stopped_at_comp_max);
    EXPECT_EQ(counting.formula_points, one.formula_points);
    EXPECT_TRUE(counting.out == one.out) << "karven.out differs";
    EXPECT_LE(counting.handed_out, std::min(limits.save_max, one.accepted));
    for (const std::size_t memory : {PASS_WORKERS::kDefaultMemory, std::size_t{1}}) {
      const Outcome many = Run(*record, 8, memory, memory == 1, true);
      ASSERT_TRUE(many.ok);
      EXPECT_EQ(many.workers, 8);
      EXPECT_EQ(many.accepted, one.accepted);
      EXPECT_EQ(many.stopped_at_comp_max, one.stopped_at_comp_max);
      EXPECT_EQ(many.formula_points, one.formula_points);
      EXPECT_TRUE(many.out == one.out) << "karven.out differs";
      // Beyond the saved structures nothing is handed out one by one.
      EXPECT_LE(many.handed_out, std::min(limits.save_max, one.accepted));
      // The workers lay out no more than the file takes; the consumer lays
      // out the rest.
      EXPECT_LE(many.saved_laid_out, many.saved);
    }
  }
  // Orderly generation on one thread, stopping at COMP_MAX inside a pass.
  for (const int32_t comp_max : {10000000, 777}) {
    auto record = Record("C6H10O", 1, false);
    record->save_max = 0;
    record->comp_max = comp_max;
    const Outcome plain = Run(*record, 1);
    const Outcome counting = Run(*record, 1, PASS_WORKERS::kDefaultMemory, false, true);
    ASSERT_TRUE(counting.ok);
    EXPECT_EQ(counting.accepted, plain.accepted);
    EXPECT_EQ(counting.stopped_at_comp_max, plain.stopped_at_comp_max);
    EXPECT_EQ(counting.formula_points, plain.formula_points);
    EXPECT_EQ(counting.handed_out, 0);
  }
}

// A run that cannot start, refused for its input or failing on its folder,
// leaves no worker behind, and its reports are those of a run on one thread
// (workers report nothing).
TEST_F(ParallelRunTest, RunThatCannotStartLeavesNoWorkerAndTheReportsOfOneThread) {
  const int threads_before = ThreadsBeforeWorkers();
  // More carbons demanded than its types allow: refused by the input check.
  auto refused = Record("C6H6", 1, false);
  refused->atom_min_anz(KPOS, 1) = 7;
  std::string reasons[2];
  for (const int threads : {1, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::filesystem::remove("karven.wrn");
    std::filesystem::remove("karven.err");
    auto driver = std::make_unique<GEN_DRIVER>();
    driver->threads = threads;
    EXPECT_FALSE(driver->Init(*refused, true, nullptr));
    EXPECT_FALSE(driver->RunFolderFailed());
    EXPECT_EQ(driver->WorkerThreads(), 0);
    EXPECT_EQ(testing_support::LiveThreads(), threads_before);
    const std::string wrn = testing_support::ReadFileBytes(dir() / "karven.wrn");
    EXPECT_FALSE(wrn.empty()) << "the refusal gives its reason";
    EXPECT_EQ(driver->InitWarnings(), wrn);
    if (threads == 1)
      reasons[0] = wrn;
    else
      reasons[1] = wrn;
  }
  EXPECT_EQ(reasons[1], reasons[0]);
  // An earlier run's "karven.out" that cannot be removed (here a folder that
  // is not empty) fails the run on its folder, after the input was accepted.
  std::filesystem::create_directories("karven.out/kept");
  auto driver = std::make_unique<GEN_DRIVER>();
  driver->threads = 8;
  EXPECT_FALSE(driver->Init(*Record("C6H6", 1, false), true, nullptr));
  EXPECT_TRUE(driver->RunFolderFailed());
  EXPECT_EQ(driver->WorkerThreads(), 0);
  EXPECT_EQ(testing_support::LiveThreads(), threads_before);
  std::filesystem::remove_all("karven.out");
}

// A counting caller of a restricted run that saves structures only when
// asked for all of them, which it does not: although SAVE_MAX is above 0 the
// workers only count, and the caller gets the count of one thread and no
// structure one by one.
TEST_F(ParallelRunTest, CountingCallerOfARunThatWritesNothingGetsTheCountOfOneThread) {
  for (const int method : {1, 2}) {
    SCOPED_TRACE("method " + std::to_string(method));
    auto record = Record("C5H10O", method, true);
    record->save_max = 50;
    int32_t counts[2] = {0, 0};
    for (const int threads : {1, 8}) {
      auto driver = std::make_unique<GEN_DRIVER>();
      driver->threads = threads;
      driver->count_only = true;
      ASSERT_TRUE(driver->Init(*record, false, nullptr));
      EXPECT_EQ(driver->WorkerThreads(), threads == 1 ? 0 : threads);
      int32_t handed_out = 0;
      while (driver->Next())
        if (!driver->interim) ++handed_out;
      ASSERT_TRUE(driver->ok);
      EXPECT_EQ(driver->saved, 0) << "a restricted run writes only when asked for all structures";
      if (threads > 1) {
        EXPECT_EQ(handed_out, 0);
      }
      counts[threads == 1 ? 0 : 1] = driver->accepted;
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_EQ(counts[1], counts[0]);
  }
}

// A worker whose walk fails where it passes a unit of another worker (a core
// it cannot set up, a subtree count that fails) has begun nothing: the unit
// it claimed fails instead, so that the run ends with the failure reported,
// no worker left and whole records of the file of one thread written, whether
// that unit lies inside the run or beyond its last unit, with passes cut into
// shares and with passes as units.
TEST_F(ParallelRunTest, WorkerFailingOnItsWalkFailsTheRunWithoutAWait) {
  struct Case {
    const char* formula;
    int method;
  };
  const int threads_before = ThreadsBeforeWorkers();
  for (const Case c : {Case{"C8H16", 1}, Case{"C7H8", 2}}) {
    const auto record = Record(c.formula, c.method, false);
    const Outcome one = Run(*record, 1);
    ASSERT_TRUE(one.ok);
    const Outcome plain = Run(*record, 2);
    ASSERT_TRUE(plain.ok);
    // The units of the walk, without parts of shares.
    const int units = plain.units - plain.parts;
    ASSERT_GT(units, 4);
    for (const int threads : {2, 8}) {
      for (const int at : {1, 2, units / 2, units - 1, units}) {
        SCOPED_TRACE(std::string(c.formula) + " method " + std::to_string(c.method) + ", " + std::to_string(threads) +
                     " threads, walks fail at unit " + std::to_string(at) + " of " + std::to_string(units));
        auto driver = std::make_unique<GEN_DRIVER>();
        driver->threads = threads;
        driver->fail_walk_at = at;
        ASSERT_TRUE(driver->Init(*record, true, nullptr));
        ASSERT_EQ(driver->WorkerThreads(), threads);
        while (driver->Next()) {
        }
        EXPECT_FALSE(driver->ok) << "the failure of a worker went unreported";
        EXPECT_LE(driver->accepted, one.accepted);
        EXPECT_EQ(driver->WorkerThreads(), 0);
        EXPECT_EQ(testing_support::LiveThreads(), threads_before);
        const std::string out = testing_support::ReadFileBytes(dir() / "karven.out");
        EXPECT_EQ(one.out.compare(0, out.size(), out), 0) << "not a prefix of the file of one thread";
        EXPECT_TRUE(out.empty() || (out.size() >= 5 && out.compare(out.size() - 5, 5, "$$$$\n") == 0));
      }
    }
  }
}

// Records of a cancelled run: a prefix of the complete file, cut after a
// record's "$$$$" line.
TEST_F(ParallelRunTest, CancelAtARandomInterimPointLeavesWholeRecordsAndNoWorker) {
  // Whole formulas as units, and passes cut into shares.
  const auto whole = Record("C7H8", 2, false);
  const auto shared = Record("C8H14", 1, false);
  const std::string whole_file = Run(*whole, 1).out;
  const std::string shared_file = Run(*shared, 1).out;
  ASSERT_FALSE(whole_file.empty());
  ASSERT_FALSE(shared_file.empty());
  std::mt19937 random(static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()));
  const int threads_before = ThreadsBeforeWorkers();
  for (int trial = 0; trial < 8; ++trial) {
    const INPUTFILE40& record = trial < 4 ? *whole : *shared;
    const std::string& complete = trial < 4 ? whole_file : shared_file;
    // Half the trials spill every block that is not being read; the last
    // two split their shares into parts wherever they can.
    const std::size_t memory = trial % 2 == 0 ? PASS_WORKERS::kDefaultMemory : 1;
    const bool eager = trial >= 6;
    int interim_points = 0;
    {
      auto probe = std::make_unique<GEN_DRIVER>();
      probe->threads = 8;
      probe->buffer_bytes = memory;
      probe->split_shares_eagerly = eager;
      ASSERT_TRUE(probe->Init(record, true, nullptr));
      while (probe->Next())
        if (probe->interim) ++interim_points;
    }
    ASSERT_GT(interim_points, 0);
    const int stop_at = std::uniform_int_distribution<int>(1, interim_points)(random);
    auto driver = std::make_unique<GEN_DRIVER>();
    driver->threads = 8;
    driver->buffer_bytes = memory;
    driver->split_shares_eagerly = eager;
    ASSERT_TRUE(driver->Init(record, true, nullptr));
    int seen = 0;
    bool cancelled = false;
    int32_t unwritten = 0;
    while (driver->Next()) {
      if (driver->interim && ++seen == stop_at) {
        unwritten = driver->Cancel();
        cancelled = true;
        break;
      }
    }
    SCOPED_TRACE("trial " + std::to_string(trial) + ", cancelled at interim point " + std::to_string(stop_at));
    EXPECT_EQ(driver->WorkerThreads(), 0);
    EXPECT_EQ(testing_support::LiveThreads(), threads_before);
    const std::string out = testing_support::ReadFileBytes(dir() / "karven.out");
    EXPECT_EQ(complete.compare(0, out.size(), out), 0) << "not a prefix of the complete file";
    EXPECT_TRUE(out.empty() || (out.size() >= 5 && out.compare(out.size() - 5, 5, "$$$$\n") == 0));
    std::size_t records = 0;
    for (std::size_t at = out.find("$$$$\n"); at != std::string::npos; at = out.find("$$$$\n", at + 1)) ++records;
    EXPECT_EQ(static_cast<int32_t>(records), driver->saved - unwritten);
    if (!cancelled) {
      EXPECT_TRUE(out == complete);
    }
    for (const std::string& name : FilesOfRunFolder()) EXPECT_EQ(name.find("spill"), std::string::npos) << name;
  }
}

}  // namespace
