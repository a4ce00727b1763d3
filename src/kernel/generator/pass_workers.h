// PASS_WORKERS: the concrete formulas of one generator run on several threads.
//
// Each worker holds a driver of its own, set up from the run's input record,
// and takes units of work one at a time in the order the run meets them (a
// ticket counter). A unit is a whole concrete formula: all its passes (the
// fixed-substructure placements) run on the worker that took it, in their
// order, with that driver's stores: the store of canonical forms and the
// store of fixed placements only ever hold one formula, so a formula
// computed apart gives exactly the structures a run on one thread gives it.
// Where the passes of a formula cannot share a structure (no fixed
// substructures, see GEN_DRIVER::InitWorker), every pass is a unit of its
// own, and so is the start of each formula; a large pass that the
// canonicity test filters (orderly generation, or canonical labelling that
// fills in number order) is cut further into shares, runs of consecutive
// subtrees of its search (GEN_CORE_OPTIONS::subtreeDepth). Every worker then walks all
// formulas and pass set-ups, and counts the subtrees of every shared pass,
// to number the units alike, and searches its own units only.
//
// Once the walk of a worker has passed every unit, the worker waits for
// work, and a worker searching a share gives it the later half of the
// subtrees its share has left (at its next interim point): a part of the
// share of its own, read right after the share's remaining first half. The
// worker that takes it walks the run again from its start to that share.
// A share down to the subtree it searches gives what follows, in the
// search's order, the subtree of the bond it stands on at the shallowest
// height below the root it has not given yet: the part passes over the
// search up to there along the bonds the giver stood on (see
// GEN_CORE_OPTIONS::resumeAfter). So the last large shares of a run, and
// their largest subtrees, do not run alone.
//
// The structures a worker accepts go, in its order, into blocks of bytes per
// unit. The run's own driver (the consumer) reads the units strictly in
// turn and hands out their structures, so the run returns what a run on one
// thread returns, in the same order. Blocks wait in memory up to a limit per
// run; beyond it, the blocks of formulas that are not being read go to a
// temporary file in the run folder (removed from the folder at once, so that
// it goes with the run whatever happens), and the worker of the formula being
// read waits for the consumer instead.
//
// A block holds events: a pass record (the structure record of the pass's
// first accepted structure: atoms, their states and hydrogens; written by
// WriteMoleculeRecord) before the first structure of each pass, then per
// structure its bond rows, which is all that changes between two structures
// of a pass. Every block also knows how many structures it holds, so that a
// consumer that needs only the count takes a whole block at once; a run
// whose caller never needs a structure (Start with `countOnly`) records no
// bytes at all, only the counts.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/foundation/binary_stream.h"
#include "kernel/generator/gen_core.h"
#include "kernel/molecule/molecule.h"

class INPUTFILE40;

// The cores this process may run on (its affinity mask), at least 1.
int UsableCores();

// What a formula adds to the run's counts (reported with the -v option).
struct FORMULA_TOTALS {
  GEN_CORE_STATISTICS counts;
  int32_t fixed_placements = 0;
  int32_t fixed_placements_skipped = 0;
  int32_t fixed_group_passes = 0;
  int32_t formula_tests_passed = 0;

  void Add(const FORMULA_TOTALS& o) {
    counts.Add(o.counts);
    fixed_placements += o.fixed_placements;
    fixed_placements_skipped += o.fixed_placements_skipped;
    fixed_group_passes += o.fixed_group_passes;
    formula_tests_passed += o.formula_tests_passed;
  }
};

// Where the time of one worker went (the runner shows it with -v). Seconds;
// instants are counted from the start of the workers.
struct WORKER_TIMES {
  double ready = 0.0;     // its driver is set up
  double finished = 0.0;  // it left its loop
  double cpu = 0.0;       // CPU seconds of its thread up to then
  // Of these, in the units it computed (the rest walks, counts and waits),
  // and in its longest unit: 0 unless the pool times its units.
  double own_cpu = 0.0;
  double longest = 0.0;
  double idle = 0.0;      // waiting for a part of a share
  double room = 0.0;      // waiting for room for its blocks
  double lock = 0.0;      // waiting for the lock of the pool
  // Runnable but waiting for a core (the scheduler's own count; 0 where the
  // system does not keep it): time other threads, of this process or not, took.
  double core_wait = 0.0;
  int units = 0;          // units it computed, parts among them
  int parts = 0;          // parts of shares it took
  int subtree_parts = 0;  // of these, parts within one subtree
  int counts = 0;         // shared passes whose subtrees it counted
};

// The time line of the workers of one run.
struct WORKERS_TIMES {
  double setup = 0.0;        // Start: every worker's driver set up
  double first_unit = -1.0;  // the first unit began (-1: none)
  double end = -1.0;         // the consumer met the end of the run (-1: not yet)
  int counted_passes = 0;    // shared passes whose subtrees were told
  // The most bytes of search tables the workers held at once of the
  // budget (PASS_SINK::HoldTables), and the sets of tables made for it.
  std::size_t tables_peak = 0;
  int table_sets = 0;
  std::vector<WORKER_TIMES> workers;  // one per worker, once it has left its loop
};

class PASS_WORKERS;

// Faults that tests inject into the workers of a run (0: none).
struct PASS_TEST_FAULTS {
  // Every worker's walk fails where it passes this unit of the run without
  // computing it (a failure outside a worker's own units).
  int fail_walk_at = 0;
  // The worker that computes this unit of the run meets a fatal stop as it
  // begins it (a broken invariant on a worker's thread).
  int fatal_stop_at = 0;
};

// A block of structures of one unit, as the consumer takes it.
struct PASS_BLOCK {
  std::vector<uint8_t> bytes;  // empty when spilled
  int64_t offset = -1;         // in the temporary file, or -1
  std::size_t size = 0;
  int32_t count = 0;           // structures it holds
};

// What the consumer knows of one unit.
struct PASS_CHANNEL {
  bool begun = false;
  bool formula_head = true;  // the unit begins a concrete formula
  bool done = false;
  bool failed = false;
  int follow = 0;     // a part split off it, read right after it (0: none)
  int in_memory = 0;  // blocks of `blocks` held in memory
  // The blocks not yet read are blocks[taken...]: a vector allocates
  // nothing before the first block (a deque allocates as it is made, and
  // a channel is made for every unit, under the lock).
  std::vector<PASS_BLOCK> blocks;
  std::size_t taken = 0;
  FORMULA_TOTALS totals;

  bool HasBlock() const { return taken < blocks.size(); }
  PASS_BLOCK TakeBlock() {
    PASS_BLOCK b = std::move(blocks[taken++]);
    if (taken == blocks.size()) {
      blocks.clear();
      taken = 0;
    }
    return b;
  }
};

// The worker's end, as its driver sees it.
class PASS_SINK {
 public:
  PASS_SINK(PASS_WORKERS& pool, int index) : pool_(pool), index_(index) {}

  // The next unit to compute (1-based, in the run's order).
  int Claim();
  // The driver stands at unit `ticket` and computes it now; `formulaHead`:
  // the unit begins a concrete formula.
  void BeginFormula(int ticket, bool formulaHead);
  // The walk found no unit after the first `units` (`failed`: the formula
  // enumeration itself failed there).
  void NoFormula(int units, bool failed);
  // The current unit is complete; `totals` is what it added.
  void EndFormula(const FORMULA_TOTALS& totals);
  // The current unit failed after what it has written so far; a worker that
  // fails on its walk, before the unit it claimed, fails that unit instead
  // (the consumer waits for it), and the run fails.
  void FailFormula();
  // An accepted structure of pass `pass` (a number that changes with every
  // pass); false when it cannot be recorded (then the formula fails). With
  // `laidOut` its 2D coordinates (as Calc2DCoordinates left them) go with it.
  bool Structure(const MOLECULE& mol, int64_t pass, bool laidOut = false);
  // Whether the worker lays out the structure it hands over next, so that
  // the consumer only writes it: while the run still saves structures, as
  // many as the file may take (each call that says yes takes one of them).
  bool TakeLayOut();
  // The run only counts its structures (nobody reads them).
  bool CountsOnly() const;
  // The workers of the run.
  int Workers() const;
  // `n` accepted structures that were counted, not built.
  void Counted(int64_t n) { block_count_ += static_cast<int32_t>(n); }
  // Called at the driver's interim points: hands what the formula being read
  // has so far to the consumer now and then.
  void Interim();
  // The run is being abandoned: the driver should stop.
  bool Stopping() const;
  // The subtrees of the `pass`-th shared pass of the walk and the stack
  // height of their roots, once a worker has counted them (-1 before):
  // every walk meets the same passes in the same order, so one count
  // serves all. With `wait` the caller leaves the count to another worker
  // and waits until it is told; -1 still when the run is being abandoned
  // or a worker failed (the caller then counts itself).
  int64_t KnownSubtrees(int pass, int& depth, bool wait = false);
  // `count` and `depth` are what this worker's count found.
  void TellSubtrees(int pass, int64_t count, int depth);

  // The tables of a search are sized by the atoms of its pass (n by n
  // entries). Those of a huge formula, one set per worker, would let the
  // memory of a run grow with its threads: beyond a share of the run's
  // budget for them (PASS_WORKERS::kTableMemory) a worker asks for room
  // before its core makes them, and gives it back once it has freed them.
  // Whether tables of `bytes` are counted against the budget.
  bool TracksTables(std::size_t bytes) const;
  // Waits until the budget has room for `bytes` beside the tables held by
  // the other workers (the caller holds none), the waiting workers served
  // in the order the consumer reads their units (`readOrder`); the worker
  // of the unit (`unit`) the consumer reads or waits for next never waits.
  // False when the run is being abandoned (then nothing is held).
  bool HoldTables(std::size_t bytes, int64_t readOrder, int unit);
  // The worker's core has freed its tables.
  void DropTables();
  std::size_t TablesHeld() const { return tables_; }
  // Whether the budget has room for tables of `bytes` more now.
  bool TablesRoom(std::size_t bytes) const;
  // Whether two searches with tables of `bytes` each may run side by side.
  bool TablesSideBySide(std::size_t bytes) const;

  // A part of a share split off for another worker: the walk position of
  // the share, the unit it is read as, and the subtrees it searches; within
  // one subtree (to == from + 1), what follows the subtree of the bonds
  // `after` below its root, up to the end of the subtree of the first
  // `end` of them (0: the root's; see GEN_CORE_OPTIONS::resumeAfter).
  struct Part {
    int position = 0;
    int unit = 0;
    int64_t from = 0;
    int64_t to = 0;
    std::vector<GEN_CORE_BOND> after;
    int end = 0;
  };
  // Whether a worker waits for a part of a share (asked at interim points).
  bool PartWanted() const;
  // Hands `part` of the share being searched (its unit is made here) to a
  // waiting worker; true when it was taken (the share then ends before it).
  bool OfferPart(Part part);
  // The walk is over: waits for a part of a share to search; false once
  // none can come any more (or the run is being abandoned).
  bool TakePart(Part& part);

 private:
  friend class PASS_WORKERS;
  // Hands the block over; with `final` the formula is complete and adds `final`.
  // With `ifFree` only when the pool's lock is free (a hand-over that can wait
  // for the next chance).
  void Publish(const FORMULA_TOTALS* final, bool ifFree = false);
  // The CPU time of the unit begun last goes to `times_`.
  void EndUnitClock();
  // The pool's lock; the time spent waiting for it goes to `times_`.
  std::unique_lock<std::mutex> LockPool();
  // Takes the pool's lock again for `lock`, which holds it not.
  void Relock(std::unique_lock<std::mutex>& lock);
  PASS_WORKERS& pool_;
  int index_;
  WORKER_TIMES times_;  // the worker's own, handed to the pool when it leaves
  double unit_cpu_ = -1.0;  // CPU seconds at the start of the current unit (-1: none)
  int ticket_ = 0;
  int claimed_ = 0;       // the unit claimed last, until it begins
  int pending_part_ = 0;  // the unit of a part taken, until it begins
  int32_t block_count_ = 0;  // structures in block_ (or counted only)
  int64_t last_pass_ = -1;
  int interims_ = 0;
  std::size_t tables_ = 0;  // the bytes of tables this worker holds of the budget
  std::vector<uint8_t> block_;
  std::vector<uint8_t> record_;
  // A channel made ahead for the next unit this worker begins.
  std::map<int, PASS_CHANNEL> spare_;
  BSTbase stream_;
};

// The driver a worker computes its units with, as the workers see it. The run's driver makes them (Start
// takes its maker) and implements them with a driver of its own class, so that the workers need nothing of
// that class.
class PASS_WORKER_DRIVER {
 public:
  virtual ~PASS_WORKER_DRIVER() = default;
  // Sets the driver up as a worker of a run whose own driver accepted `input` (no report, no file of the
  // run folder touched): its formulas come from `sink`, and its accepted structures go there. `stop` is
  // the workers' stop request, which the driver reads in its long steps.
  virtual bool InitWorker(const INPUTFILE40& input, bool outputAll, const std::string& runDir, PASS_SINK* sink,
                          bool skipRepeatedPlacements, const PASS_TEST_FAULTS& faults,
                          const std::atomic<int>* stop) = 0;
  enum class Step : uint8_t { kStructure, kInterim, kEnd, kFail };
  // The driver's next step: an accepted structure (handed to the sink), an interim point, the end of its
  // walk, or a failure.
  virtual Step Next() = 0;
  // At an interim point of a share, asked for work by another worker: offers part of what is left.
  virtual void SplitShare() = 0;
  // Once its walk is over: searches `part` of a share another worker split off.
  virtual bool StartPart(const PASS_SINK::Part& part) = 0;
  // Before the worker waits for a part: frees the tables it holds of the run's budget.
  virtual void DropTables() = 0;
};
using PASS_WORKER_MAKER = std::unique_ptr<PASS_WORKER_DRIVER> (*)();

class PASS_WORKERS {
 public:
  // Bytes of blocks a run keeps in memory before it spills, by default.
  static constexpr std::size_t kDefaultMemory = std::size_t{64} << 20;
  // A block is handed over when it reaches this size (or its formula ends).
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  // Bytes of search tables the workers of a run make side by side, unless
  // one set alone is larger (see PASS_SINK::TracksTables).
  static constexpr std::size_t kTableMemory = std::size_t{32} << 20;

  PASS_WORKERS();
  PASS_WORKERS(const PASS_WORKERS&) = delete;
  PASS_WORKERS& operator=(const PASS_WORKERS&) = delete;
  ~PASS_WORKERS();

  // Starts `threads` workers, each with a driver set up from `input` (its
  // reports are those of the run's own set-up and are not repeated). Returns
  // once every worker is ready; false (no worker left) when one could not be
  // set up or started.
  // With `countOnly` the workers record no structure, only how many they
  // accepted: Next then reports them with kCounted alone.
  // With `eagerParts` a share is split at every interim point that leaves
  // it subtrees to give, whether or not a worker waits (tests of the
  // splitting).
  // `faults` are handed to every worker's driver (tests).
  // `makeDriver` makes each worker's driver.
  //
  // A fatal stop on a worker's thread ends that worker alone: its unit and
  // the run fail, the other workers stop, and Next reports kFail with
  // FatalText() set, for the consumer's thread to end as its own fatal stop
  // would (see kernel::EndFatalStop).
  bool Start(PASS_WORKER_MAKER makeDriver, const INPUTFILE40& input, bool outputAll, bool skipRepeatedPlacements,
             const std::string& runDir, int threads, std::size_t memoryBytes, bool countOnly = false,
             bool eagerParts = false, const PASS_TEST_FAULTS& faults = {});
  // The CPU time of every unit goes to the workers' times (set before
  // Start): two system calls per unit, which short units feel.
  void TimeUnits(bool on) { time_units_ = on; }
  // Whether the workers lay out the structures they hand over (before Start,
  // and by the consumer once its file takes no more), and how many at most:
  // the structures of later units are laid out before it is known whether
  // the file takes them, and beyond these the consumer lays out its own.
  void LayOut(bool on, int64_t most = 0) {
    lay_out_budget_.store(most, std::memory_order_relaxed);
    lay_out_.store(on && most > 0, std::memory_order_relaxed);
  }
  // Whether the structure read last came laid out.
  bool LaidOut() const { return laid_out_; }
  // Ends every worker and waits for it; drops what was not read and the
  // temporary file. Safe to call again.
  void Stop();

  enum class Event : uint8_t {
    kStructure,  // the next structure stands in the molecule
    kFormula,    // the next concrete formula begins
    kPause,      // nothing new yet (or a block was taken): an interim point
    kFormulaEnd, // the unit being read is complete; FormulaTotals() tells what it added
    kEnd,        // every formula has been read
    kFail,       // the run failed at this point
    kCounted     // Counted() structures were taken without being read
  };
  // The consumer's step: the next event in the run's order. A structure is
  // written into `mol`, which must be left alone between calls. With
  // `countUpTo` > 0 the caller needs none of the next `countUpTo`
  // structures: as many of them as the current block holds (at least one,
  // at most `countUpTo`) are taken at once and reported as kCounted.
  Event Next(MOLECULE& mol, int32_t countUpTo = 0);
  // The run ends after the next `count` structures the consumer takes
  // (COMP_MAX; 0: no such end): the worker of the unit being read hands
  // them over as soon as it has them.
  void EndAfter(int32_t count) {
    if (run_end_.load(std::memory_order_relaxed) != count) run_end_.store(count, std::memory_order_relaxed);
  }
  // How many structures the last kCounted took.
  int32_t Counted() const { return counted_; }
  // What the formula of the last kFormulaEnd added.
  const FORMULA_TOTALS& FormulaTotals() const { return last_totals_; }
  // The text of the first fatal stop a worker of the run met (empty: none).
  std::string FatalText() const;

  // Returns once every worker has either computed all it can or waits for
  // the consumer (a caller that reads late; tests of the buffering).
  void WaitUntilIdle();

  // Bytes written to the temporary file so far (tests check that spilling
  // keeps the order).
  int64_t SpilledBytes() const;
  int Threads() const { return static_cast<int>(workers_.size()); }
  // Units of work the consumer has begun to read so far, parts of shares
  // among them.
  int UnitsRead() const { return units_opened_; }
  // Parts of shares split off so far.
  int PartsSplit() const;
  // Where the workers' time has gone so far (workers still running are not
  // in it yet).
  WORKERS_TIMES Times() const;

 private:
  friend class PASS_SINK;
  using Block = PASS_BLOCK;
  using Channel = PASS_CHANNEL;
  struct Worker {
    std::unique_ptr<PASS_WORKER_DRIVER> driver;
    std::unique_ptr<PASS_SINK> sink;
    std::thread thread;
  };

  void Run(Worker& w, const INPUTFILE40* input, bool outputAll, bool skipRepeatedPlacements,
           const PASS_TEST_FAULTS* faults);
  // A fatal stop ended worker `sink`'s loop: its unit and the run fail, and
  // every other worker stops.
  void FatalStopped(PASS_SINK& sink, const std::string& text);
  // With the lock held: the block goes to the temporary file; false when it
  // cannot.
  bool SpillLocked(Channel& c, std::vector<uint8_t>& bytes, int32_t count);
  bool ReadBlock(Block& b);
  bool LoadPassRecord(MOLECULE& mol);
  bool LoadStructure(MOLECULE& mol);
  // The 2D coordinates behind a structure into `mol`.
  bool LoadLayout(MOLECULE& mol);
  // The next structure of the consumer's block into `mol`, its pass record
  // first where one stands before it.
  bool ReadStructure(MOLECULE& mol);

  std::string run_dir_;
  PASS_WORKER_MAKER make_driver_ = nullptr;
  std::vector<Worker> workers_;
  // Raised by Stop; the workers' drivers read it as their stop request, so
  // that their long steps end early too.
  std::atomic<int> stop_{0};
  // Wall clock (steady, seconds) at Start.
  double start_s_ = 0.0;
  // Seconds since Start.
  double Since() const;
  std::size_t memory_limit_ = kDefaultMemory;
  bool count_only_ = false;  // blocks hold counts, no bytes
  bool eager_parts_ = false;
  bool time_units_ = false;
  // Whether a worker that waits for the lock or for a part spins a little
  // before it sleeps: only when every worker has a core of its own, where
  // the spin takes nothing from the others.
  bool spin_ = false;
  // The lines read on the workers' hot path (the stop flag and the flags
  // above; the waiting workers and parts) hold nothing written often: the
  // ticket counter, written at every unit, and the lock, at every lock and
  // unlock, stand on lines of their own.
  alignas(64) std::atomic<int> next_ticket_{1};
  // Workers waiting for a part of a share (read at interim points).
  alignas(64) std::atomic<int> idle_{0};
  // parts_.size(), for a look without the lock.
  std::atomic<int> parts_waiting_{0};
  // Read by the workers at every structure, written once or twice a run.
  std::atomic<bool> lay_out_{false};
  // The structures after which the consumer ends the run (0: no such end):
  // read at every interim point, written when the count left changes.
  std::atomic<int32_t> run_end_{0};
  // Taken from by the workers while lay_out_ stands.
  alignas(64) std::atomic<int64_t> lay_out_budget_{0};
  // Workers that look for a part without the lock, before they sleep; a
  // part offered while as many spin as there are parts wakes no sleeper.
  int parts_spinning_ = 0;

  alignas(64) mutable std::mutex mu_;
  // Each side waits on a variable of its own, so that an event wakes only
  // the threads it concerns: the caller's thread (the consumer, and Start
  // and WaitUntilIdle), workers waiting for room for their blocks, workers
  // waiting for a part of a share.
  std::condition_variable consumer_cv_;
  std::condition_variable room_cv_;
  std::condition_variable parts_cv_;
  // Walking workers waiting for the count of a shared pass, or for room for
  // their tables.
  std::condition_variable walk_cv_;
  int count_waiting_ = 0;
  std::size_t tables_held_ = 0;  // bytes of tables the workers hold of the budget
  std::atomic<std::size_t> tables_seen_{0};  // tables_held_, for a look without the lock
  std::multiset<int64_t> tables_waiting_;  // read order of the workers waiting for room
  int ready_ = 0;          // workers set up (or failed to)
  int finished_ = 0;       // workers that have left their loop
  int waiting_ = 0;        // workers waiting for room
  WORKERS_TIMES times_;
  bool setup_failed_ = false;
  std::map<int, Channel> channels_;
  // Parts of shares split off and not yet taken; units of parts are
  // numbered from kFirstPart on, apart from the walk's units.
  static constexpr int kFirstPart = 1 << 30;
  std::deque<PASS_SINK::Part> parts_;
  // The subtrees of the shared passes counted so far, by their number in the
  // walk. Every worker asks at every shared pass it meets, so the first
  // passes are read without the lock: blocks of entries, each the count and
  // the depth of one pass (0 until told), made and written under the lock;
  // passes beyond them go to the map, under the lock.
  static constexpr int kSubtreeBlock = 1024;
  static constexpr int kSubtreeBlocks = 64;
  std::array<std::atomic<std::atomic<int64_t>*>, kSubtreeBlocks> subtree_blocks_{};
  std::vector<std::unique_ptr<std::atomic<int64_t>[]>> subtree_storage_;
  struct Subtrees {
    int64_t count = 0;
    int depth = 0;
  };
  std::map<int, Subtrees> subtree_counts_;
  // Forgets every count (with the lock held, or no worker running).
  void ClearSubtrees();
  // Whether the consumer reads `unit` or waits for it next (with the lock held).
  bool ConsumerAt(int unit) const;
  // The count of the pass at `index` of the blocks (-1: none yet); lock-free.
  int64_t BlockSubtrees(int index, int& depth) const;
  int next_part_ = kFirstPart;
  int busy_ = 0;                 // workers walking or searching a part
  int head_ = 0;                 // the unit being read (0: none yet)
  int head_ticket_ = 0;          // the last unit of the walk read
  int head_follow_ = 0;          // the part read after the unit read last, if any
  int units_opened_ = 0;
  bool head_open_ = false;       // its channel is still being read
  std::atomic<int> head_seen_{0};  // head_, for the workers' hot path
  int last_formula_ = -1;        // known once a worker met the end: the number of units
  bool end_failed_ = false;      // the formula enumeration failed at its end
  bool worker_failed_ = false;   // a worker failed: the run cannot end normally
  std::string fatal_text_;       // the first fatal stop of a worker (empty: none)
  std::size_t memory_ = 0;       // bytes of blocks held in memory
  int spill_fd_ = -1;
  bool spill_broken_ = false;
  int64_t spill_end_ = 0;

  // The consumer's block and its place in it.
  std::vector<uint8_t> current_;
  std::size_t pos_ = 0;
  bool laid_out_ = false;  // the structure read last came with its points
  bool took_block_ = false;
  int32_t left_ = 0;     // structures of the consumer's block not yet taken
  int32_t counted_ = 0;  // taken by the last kCounted
  FORMULA_TOTALS last_totals_;
  BSTbase read_stream_;
};
