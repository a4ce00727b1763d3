// GEN_DRIVER: one run of the structure generator.
//
// A run takes a generator input record, checks it, steps through the concrete
// molecular formulas the record admits, sets up one generation pass per
// formula (and per hybridisation distribution), lets the generator core build
// the structures bond by bond, submits every finished structure to the final
// test and hands the accepted ones to its caller one at a time. Up to SAVE_MAX
// accepted structures also go to "karven.out" as SD records. Every file of a
// run lies in the run folder given to Init.
//
// Use: Init with the record, then Next until it returns false. After a true
// return `interim` tells an interim point (a new concrete formula, ten more
// bonds placed by the core, or a long stretch of candidate formulas without
// one: time to show progress and to test an abort flag)
// from an accepted structure, which then stands in core.molecule. After the
// last call `ok` tells a failure from a normal end, and `accepted` counts the
// structures. A run does not end while records counted as saved are still
// unwritten because the reader of "karven.out" holds its flag: it returns
// interim points with `waiting_for_reader` set until the reader lets go or
// the caller calls Cancel. A run can be abandoned between any two calls, and Init starts a
// new one on the same object.
//
// The object is large (the core, the restriction manager, several molecule
// records and two stores of canonical forms): keep it on the heap.
//
// Filter mode (Init with the path of an SD file) generates nothing: it returns
// the molecules of the file that pass the restrictions of the record.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/foundation/run_file.h"
#include "kernel/foundation/stopwatch.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/generator/gen_core.h"
#include "kernel/generator/mol_read.h"
#include "kernel/generator/overlap_work.h"
#include "kernel/generator/pass_workers.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/generator/restr_manager.h"
#include "kernel/generator/sd_output.h"
#include "kernel/generator/substr_fix_entry.h"
#include "kernel/generator/tree_forms.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/access/aromat_base.h"
#include "kernel/symmetry/can_hash.h"
#include "kernel/symmetry/can_num.h"
#include "kernel/molecule/molecule.h"

class INPUTFILE40;

// The run settings (ISOPOINTS, the method, COMP_MAX, SAVE_MAX) come from the record through MOL_READ.
class GEN_DRIVER : public GEN_RUN_SETTINGS {
 public:
  GEN_DRIVER() = default;
  GEN_DRIVER(const GEN_DRIVER&) = delete;
  GEN_DRIVER& operator=(const GEN_DRIVER&) = delete;
  ~GEN_DRIVER() = default;

  // Prepares a run of `input`; `sdPath` null generates, a path filters that
  // SD file. `outputAll` writes accepted structures to "karven.out" even when
  // restrictions are on. `runDir` is the folder of the run's files (the
  // kernel report files, "karven.out" and its flags, the filter source); a
  // relative `sdPath` is the caller's, not taken from it. True (with `ok`
  // set) when the run can start. Every call of the run works in `runDir`,
  // whatever the thread's own run folder is, so runs on several threads in
  // several folders stay apart.
  bool Init(const INPUTFILE40& input, bool outputAll, const char* sdPath, std::string_view runDir = ".");

  // Threads that compute the concrete formulas of a generation run (set
  // before Init): 1 computes on the caller's thread; more let the formulas,
  // their passes and shares of large passes run side by side on worker
  // threads, while Next still returns exactly the
  // structures, in exactly the order, of a run on one thread (see
  // pass_workers.h); 0 takes the cores the process may use. Filter mode
  // always runs on the caller's thread.
  int threads = 1;
  // The caller reads no structure, only `accepted` (set before Init): a run
  // with worker threads then hands out none of the structures that neither
  // "karven.out" nor COMP_MAX needs one by one, but counts them by the
  // block and returns an interim point instead, and when none can ever be
  // written its workers only count. Where no final test judges a pass's
  // structures, the core counts them in its search, on the caller's thread
  // as on the workers', once "karven.out" takes no more (they come with
  // the interim points). The counts, the file, the interim points of new
  // formulas and the stop at COMP_MAX are those of a run that hands every
  // structure out.
  bool count_only = false;
  // Bytes of computed structures a run with worker threads keeps in memory
  // before it writes them to a temporary file in the run folder.
  std::size_t buffer_bytes = PASS_WORKERS::kDefaultMemory;
  // Shares of passes are split for other workers at every interim point
  // that leaves subtrees to give, not only when a worker waits for work
  // (set before Init; tests of the splitting).
  bool split_shares_eagerly = false;
  // Tests of a worker that fails outside its own units: with N > 0 (set
  // before Init) the walk of every worker fails where it passes unit N of
  // the run without computing it, as a failed set-up of that unit's core
  // would. The run then fails.
  int fail_walk_at = 0;
  // Tests of a broken invariant on a worker's thread: with N > 0 (set before
  // Init) the worker that computes unit N of the run meets a fatal stop as it
  // begins it. The run then fails with WorkerFatalText().
  int fatal_stop_at = 0;
  // The workers measure the CPU time of every unit of work they compute
  // (set before Init; WorkerTimes then holds it): two system calls per
  // unit, which a run of many short units feels.
  bool time_worker_units = false;
  // Worker threads of the current run (0: it computes on the caller's thread).
  int WorkerThreads() const { return workers_ ? workers_->Threads() : 0; }
  // Returns once the workers of the run have computed all they can before
  // Next is called again (tests of the buffering); at once without workers.
  void WaitForWorkers() {
    if (workers_) workers_->WaitUntilIdle();
  }
  // Units of work (formulas, or passes) of the current run's workers read so far.
  int WorkerUnits() const { return workers_ ? workers_->UnitsRead() : units_read_; }
  // Parts of shares the current run's workers split off for each other.
  int WorkerParts() const { return workers_ ? workers_->PartsSplit() : parts_split_; }
  // Bytes the current run's workers wrote to their temporary file.
  int64_t SpilledBytes() const { return workers_ ? workers_->SpilledBytes() : spilled_; }
  // Where the time of the last run's workers went, once the run has ended
  // (empty for a run on the caller's thread, or while it runs).
  const WORKERS_TIMES& WorkerTimes() const { return worker_times_; }

  // Sets up the driver as a worker of a run whose own driver Init has
  // accepted `input`: no report, no file of the run folder touched; the
  // formulas come one by one from `sink`, and accepted structures go there.
  bool InitWorker(const INPUTFILE40& input, bool outputAll, const std::string& runDir, PASS_SINK* sink);
  // A worker at an interim point of a share it searches, asked for work by
  // another: offers the later half of the subtrees the share has left, or,
  // with one subtree left, the later bonds of the shallowest height below
  // its root it can give and their subtrees.
  void SplitShare();
  // A worker's driver whose walk is over searches `part` of the share at
  // its walk position: the walk starts again from the first formula and
  // ends after that part.
  bool StartPart(const PASS_SINK::Part& part);
  // A worker's core frees the tables it holds of the run's budget for them
  // (PASS_SINK::HoldTables), if any.
  void DropCoreTables();

  // The folder of the run's files, as Init was given it.
  const std::string& RunDir() const { return run_dir_; }

  // What the last Init added to the report files "karven.err" and
  // "karven.wrn": the reasons of a refused input. They stay here until the
  // next Init, whatever later runs do to the files.
  // The text of the fatal stop a worker of the last run met (empty: none); the
  // run then failed.
  const std::string& WorkerFatalText() const { return worker_fatal_; }
  const std::string& InitErrors() const { return init_reports_[0]; }
  const std::string& InitWarnings() const { return init_reports_[1]; }
  // True when the last Init failed on the run folder rather than the input:
  // another run holds it, or an earlier run's files cannot be removed.
  bool RunFolderFailed() const { return folder_failed_; }

  // Runs to the next event: true with `interim` clear for an accepted
  // structure (in core.molecule; in filter mode in filter_mol), true with
  // `interim` set for an interim point, false when the run is over.
  bool Next();

  // Refreshes *count with `accepted` and *seconds with the time since Init,
  // at most every 0.2 s; between refreshes both are left untouched.
  void Statistics(int32_t* count, float* seconds);

  // Writes the buffer and reports the interrupted run in "karven.wrn" of the run folder.
  void AbortRun();

  // Ends the run at the caller's request (an abort, a signal) as a failure:
  // writes what the reader lets it write at once, reports the interruption
  // and how many records counted as saved were not written in
  // "karven.wrn" of the run folder, and returns that number. Next returns false afterwards.
  int32_t Cancel();

  // Seconds since Init (up to the end of the run once it is over).
  double Seconds();

  // Node counts of the core summed over the run so far.
  GEN_CORE_STATISTICS RunCounts() const {
    GEN_CORE_STATISTICS sum = finished_counts_;
    sum.Add(core.statistics);
    return sum;
  }

  // ---- Run state (read by the callers: ok, interim, accepted, core.molecule).
  bool filter_mode = false;
  STRING_TG sd_path;
  int32_t sd_count = 0;
  int32_t sd_pos = 0;
  MOLECULE filter_mol;
  VEK_1D<int32_t> sd_offsets;
  // The filtered file was "karven.out" itself and now lies aside until read.
  bool filter_source_moved_ = false;
  bool ok = true;
  bool first_call = true;
  GEN_CORE core;
  RESTR_MANAGER restr;
  Z_BESCHR z_beschr;
  ACTUAL_FILL actual_fill;
  CAN_NUM can_num;
  CANHASH dup_store;  // canonical forms accepted in the current formula
  // The acyclic structures among them, when the formula has one pass
  // (tree_labels holds that pass's atom-state classes; empty: not used).
  TREE_FORMS dup_trees;
  std::vector<int16_t> tree_labels;
  MOLECULE arom_mol;  // aromatic form of a structure for the duplicate test
  bool new_dup_store = true;
  MOL_READ mol_read;
  BRUTTO_WEICH brutto;
  VEK_1D<int16_t> isopoints;     // check positions of the current pass
  int32_t accepted = 0;
  int32_t saved = 0;
  // Of them, those a worker laid out (the run's driver only wrote them).
  int32_t saved_laid_out = 0;
  bool first_member = true;
  bool first_variant = true;
  bool first_assign = true;

  // ---- Fixed substructures: the group, variant and assignment levels that
  // split a formula into passes around fixed blocks of atoms.
  std::vector<std::unique_ptr<SUBSTR>> group_members;  // the members of the chosen group
  int16_t chosen_group = 0;                            // 0: none
  int16_t current_member = 0;                          // the member fixed in the current passes
  int variant_pos = 0;
  std::vector<std::unique_ptr<SUBSTR_FIX_ENTRY>> fixed_entries;  // one variant enumerator per fixed substructure
  // The concrete fixed substructures as the variant level made them; every
  // assignment starts from them.
  std::vector<std::unique_ptr<SUBSTR_FIX>> fixed_backup;
  // Per entry (a non-hydrogen atom of a concrete fixed substructure, 0-based
  // here, structure atom e + 1): its substructure (0-based), its atom, its
  // least and greatest hydrogen count, its typed atom (1-based).
  std::vector<int16_t> entry_substr, entry_atom, entry_hmin, entry_hmax, entry_typed;
  std::vector<int16_t> typed_left;  // 1-based: free atoms of each typed atom
  MOLECULE fixed_mol;               // the fixed part of the current assignment
  CANHASH fixed_store;              // fixed parts met in the current formula
  bool new_fixed_store = true;
  // Off, isomorphic placements are not skipped (a check of the skipping).
  bool skip_repeated_placements = true;
  int32_t fixed_placements = 0;          // assignments that became passes, since Init
  int32_t fixed_placements_skipped = 0;  // assignments skipped as isomorphic, since Init
  int32_t fixed_group_passes = 0;        // pass sets of chosen group members, since Init
  int32_t formulas = 0;                  // concrete formulas begun since Init
  int32_t formula_tests_passed = 0;      // atom assignments the restrictions' formula tests let through, since Init
  VEK_1D<int16_t> type_order;  // typed atoms in the order of the atom numbering
  STOPWATCH watch;
  float last_mark = -1.0f;  // seconds at the last statistics refresh or timed flush
  SD_OUTPUT out;            // accepted structures waiting for "karven.out"
  bool once = false;        // the innermost pass level may run once more
  bool new_formula = false;
  bool output_all = false;
  bool interim = false;
  // Set at the interim points of a finished run whose last records wait for
  // the reader of "karven.out" (Next polls until it lets go), and at those of
  // a run whose buffer is full while the reader holds the file: generation
  // then pauses (`paused_for_reader`) and goes on once the records are out.
  bool waiting_for_reader = false;
  bool paused_for_reader = false;
  // The run ended because COMP_MAX structures were accepted (not a total).
  bool stopped_at_comp_max = false;
  // A stop request of the caller (a signal handler may raise it). The run
  // reads it between its steps and inside the long ones (the walk over the
  // candidate formulas, the canonical numbering of partial and finished
  // structures); once it holds a non-zero value Next generates nothing more
  // and returns interim points with `stop_seen` set, until the caller calls
  // Cancel. Null: the caller stops the run only between two calls of Next.
  const std::atomic<int>* stop_request = nullptr;
  bool stop_seen = false;

  // ---- Pass set-up and final test.
  bool TestFormulaRings();
  bool NextFixedGroupMember();
  bool NextFixedVariant();
  bool FixedAtomsFitFormula();
  // The open valences a single closed, fully typed fixed substructure may
  // leave to the rest of the formula; no pruning otherwise.
  int VariantLimit() const;
  // The formula's atom types for the "A" atoms of every variant enumerator.
  void SetEntryAnyTypes();
  bool NextAtomAssignment();
  bool TypeFits(const ATOMTYP& type, const ATOMTYP_H& typed, int hmin, int hmax) const;
  bool FixedHasExtConditions() const;
  void InitFixedHash();
  void BuildFixedPartMolecule();
  void OrderAtomTypes();
  // Atom a of the pass becomes an atom of the typed atom `typ`.
  void SetPassAtom(int a, const ATOMTYP_H& typ);
  void ResetSubstrSearches();
  bool IsNewFixedPlacement();
  void SetIsoPoints();
  bool TestFormula();
  bool NextHybridDistribution();
  // The core for the pass standing: ConfigureCore sets what the pass asks of it (what SharesPass and
  // DeepestShareHeight read), InitCore makes its tables for a search; SetUpCore does both.
  void SetUpCore();
  void ConfigureCore();
  void InitCore();
  // A worker about to make the core's tables for `atoms` atoms: room for
  // them in the run's budget, where it counts them; false once the run is
  // being abandoned (the core is then left as it is).
  bool HoldCoreTables(int atoms);
  bool FinalTest();
  // FinalTest puts the structures of the pass standing into the store of
  // canonical forms.
  bool UsesDuplicateStore() const;
  // FinalTest passes every connected structure of the pass standing: no
  // restriction, aromatic filter or store of canonical forms judges it.
  bool FinalTestTakesAll() const;
  // Whether the core counts the structures of the next steps instead of
  // returning them (a caller that needs only their number), and up to where.
  // Asked before every step of the core: the verdict on the pass is made
  // once, by DecideCounting.
  void ChooseCounting() {
    if (pass_counted_ != pass_serial_) DecideCounting();
    core.countStructures = counts_in_core_ && (!count_after_saved_ || saved >= save_max);
    core.countLimit = sink_ == nullptr && comp_max > accepted ? comp_max - accepted : INT64_MAX;
  }
  void DecideCounting();
  // The structures the core counted become accepted ones.
  void TakeCounted();
  void InitDuplicateHash();
  bool FilterFinalTest();
  // The automorphism group of a complete structure when the symmetry-class
  // module needs it, else null.
  LABRA_TG* SymmetryGroup(MOLECULE& mol);

  // ---- Fixed substructures: which members of the substructure list are laid
  // down as fixed blocks (canonical labelling only), whether two
  // substructures can share atoms, and whether one has few concrete variants.
  // Moves the members to fix into restr.fixedInputs and keeps a copy in
  // fixed_base; drops the groups the fixed ones satisfy completely.
  void SelectFixedSubstr();
  // False only when the two can never share an atom in any structure.
  bool SubstrOverlap(const SUBSTR& a, const SUBSTR& b);
  // An overlap in which atom a0 of `a` and atom b0 of `b` are the same atom may exist.
  bool OverlapFrom(const SUBSTR& a, int a0, const SUBSTR& b, int b0);
  bool AtomsFit(const SUBSTR& a, int x, const SUBSTR& b, int y);
  // Atom x with its bonds in `a` can be atom y of `b`.
  bool AtomFitsInto(const SUBSTR& a, int x, const SUBSTR& b, int y);
  // The largest valence the two atoms can share; 0 when no types match.
  uint8_t CommonValence(const SUBSTR& a, int x, const SUBSTR& b, int y) const;
  // Four rows: atom a, then the atoms of s at distance 1, 2 and 3 from it.
  void AtomSpheres(const SUBSTR& s, int a, VEK_2D<int16_t>& out);
  // At most `limit` concrete variants.
  bool FewVariants(const SUBSTR& s, int limit);
  ARRAY_BASE<SUBSTR> fixed_base;  // the fixed list as the selection left it
  OVERLAP_WORK overlap_work;

  // ---- Output.
  // Whether Accept writes structures of this run to "karven.out" at all
  // (while fewer than SAVE_MAX are saved).
  bool WritesOutput() const;
  void Accept();
  void BufferFilterMol();
  void FlushOutput();

 private:
  enum class Step : uint8_t { kCore, kHybrid, kAssignment, kPassChecks, kVariant, kGroupMember, kFormula, kShare };
  enum class Ending : uint8_t { kNone, kEnd, kFail };
  // How long one call of Next waits for the reader at the end of a run.
  static constexpr double kFinalReaderPoll = 0.1;

  bool InitIn(const INPUTFILE40& input, bool outputAll, const char* sdPath);
  bool NextIn();
  // The walk over the candidate formulas returns an interim point after this
  // many candidates without a formula, and goes on at the next call.
  static constexpr int32_t kCandidatesPerInterim = 1 << 16;
  bool formula_walk_paused_ = false;
  // The return state a pause for the reader interrupted: restored when the
  // buffer has room again.
  bool resume_interim_ = false;
  bool resume_new_formula_ = false;
  // A full buffer that the reader keeps: an interim point; false once it has
  // room again (the state before the pause restored).
  bool PausedForReader();
  bool StopRequested() const { return stop_request != nullptr && stop_request->load(std::memory_order_relaxed) != 0; }
  // The interim point of a run that saw the stop request.
  bool StopPoint();
  // Next of a run with worker threads: their formulas in the run's order.
  bool NextFromWorkers();
  // A worker's step to the next formula: the one it computes, or with passes
  // as units the next one of its walk.
  bool NextOwnFormula();
  // A worker's walk meets the next unit of work (a formula, `formulaHead`,
  // or a pass of the current one): ends the unit before if it was its own,
  // and tells whether it computes this one.
  bool EnterUnit(bool formulaHead);
  // Hands over the worker's unit, if it computes one, with what it added.
  void EndOwnUnit();
  // A worker meets a pass (the core set up by the call): kCore to search
  // it, kHybrid to pass it over, kShare to go through its shares.
  Step WorkerPass();
  // Whether the set-up pass is searched in shares of its subtrees.
  bool SharesPass() const;
  // The deepest stack height the roots of its shares may lie at (below
  // the least one, kShareDepth, it is not shared).
  int DeepestShareHeight() const;
  // The next share of the pass: kCore to search it, kShare to pass it over,
  // kHybrid after the last.
  Step NextShare();
  bool in_shares_ = false;
  int64_t share_roots_ = 0;  // subtrees of the pass
  int share_depth_ = 0;      // the stack height of their roots
  int64_t share_count_ = 0;  // its shares
  int64_t share_next_ = 0;   // the next share to meet
  // Shared passes this walk has met: every walk meets them in the same
  // order, so the number names a pass alike in all workers.
  int shared_passes_met_ = 0;
  // The part of a share a walk leads to (0: the walk claims units).
  int part_unit_ = 0;
  int part_position_ = 0;
  int64_t part_from_ = 0;
  int64_t part_to_ = 0;
  std::vector<GEN_CORE_BOND> part_after_;
  int part_end_ = 0;
  // With one subtree of a share left: offers what follows the subtree the
  // search stands in at the shallowest height it can give.
  void SplitSubtree();
  bool part_begun_ = false;
  bool walk_over_ = false;  // the part is searched: the walk ends
  // Ends the worker threads of the run, if any.
  void StopWorkers();
  std::unique_ptr<PASS_WORKERS> workers_;
  bool parallel_run_ = false;  // the current run went to workers
  int64_t spilled_ = 0;  // what the workers of the last run wrote to their temporary file
  int units_read_ = 0;   // the units of work of the last run read
  int parts_split_ = 0;  // the parts of shares of the last run
  WORKERS_TIMES worker_times_;  // of the last run
  PASS_SINK* sink_ = nullptr;  // set in a worker's driver
  // A worker's walk over the units of the run: the one it stands at, the one
  // it computes (0: none), the one it claimed next (0: none yet).
  int sink_position_ = 0;
  int own_unit_ = 0;
  int claimed_unit_ = 0;
  // The passes of a formula are units of their own (no fixed
  // substructures); else whole formulas.
  bool split_passes_ = false;
  int64_t pass_serial_ = 0;    // counts the passes set up
  // DecideCounting's verdict on the pass pass_counted_ (0: none yet).
  int64_t pass_counted_ = 0;
  bool counts_in_core_ = false;
  bool count_after_saved_ = false;  // only once SAVE_MAX structures are saved
  // The core's count reached COMP_MAX: the next call ends the run.
  bool counted_to_limit_ = false;
  bool Fail();
  bool End();
  // The fixed list becomes a copy of fixed_base, plus a copy of `extra`.
  void ResetFixedList(const SUBSTR* extra);
  // Whether group g may be fixed beside the substructures of the fixed list.
  bool GroupFitsFixedList(int g);
  // The variant level's concrete list sized for the fixed list, pointed at by the manager.
  void SizeConcreteList();
  int variant_limit_ = 0;
  ARRAY<ATOMTYP> any_types_;
  VEK_1D<int16_t> any_counts_;
  // The assignment level with fixed substructures.
  bool NextFixedAssignment();
  // Assigns typed atoms to the entries from the first (forward) or goes on
  // from the last assignment; false when none is left.
  bool SearchAssignment(bool forward);
  // Writes the assignment into the concrete list and the atom states.
  void PlaceAssignment();
  // The end of a run: false once every saved record is written, true (an
  // interim point) while the reader still holds the file.
  bool FinishRun(Ending how);
  bool NextFiltered();
  // Stops the watch, tests `last_mark` + `interval` and starts it again.
  bool TimerDue(double interval);
  void SetModuleRefs();
  bool TesteInput();
  // With structures to write: every atom name fits an SD atom symbol;
  // otherwise a warning and false.
  bool TestOutputNames();
  // Bond orders of every structure of the pass: half the capacity sum.
  int BondOrders() const;
  // Loads filter_mol as the pass structure for the final test.
  bool LoadFilterMol();
  // Stops the watch for good at the end of a run.
  void StopWatch();

  std::string run_dir_ = ".";
  kernel::RunFolderLock folder_lock_;  // held from Init until the driver goes or inits again
  bool folder_failed_ = false;
  std::string worker_fatal_;  // see WorkerFatalText
  std::string init_reports_[2];  // errors, warnings of the last Init
  bool watch_running_ = false;
  // Interim returns of the core since the clock was last read for a timed
  // flush: they come every tenth bond, far more often than a flush is due.
  int interims_unclocked_ = 0;
  static constexpr int kInterimsPerClockReading = 32;
  Ending ending_ = Ending::kNone;
  AROMAT_BASE aromaticity_;  // marks the aromatic systems of arom_mol
  GEN_CORE_STATISTICS finished_counts_;  // counts of the passes that have ended
};
