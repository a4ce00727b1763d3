#include "kernel/generator/gen_driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/input/inputfile40.h"
#include "kernel/files/molfile.h"

namespace {

constexpr const char* kReportFiles[] = {"karven.err", "karven.wrn"};
// Most atoms of an SD record.
constexpr int kMaxSdAtoms = 255;
constexpr const char* kRunFiles[] = {"karven.vrb", "karven.stc", "karven.out"};
// Where a filter run keeps its source while it rewrites "karven.out" from it.
constexpr const char* kFilterSource = "karven.out.source";

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// What was appended to `path` behind its first `from` bytes.
std::string TailOf(const std::string& path, std::uintmax_t from) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(static_cast<std::streamoff>(from));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps what was appended to `path` behind its first `keep_from` bytes: the
// reports of the run that starts, without those of the runs before it.
void DropReportHead(const std::string& path, std::uintmax_t keep_from) {
  if (keep_from == 0) return;
  const std::string tail = TailOf(path, keep_from);
  if (tail.empty()) {
    std::remove(path.c_str());
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << tail;
}

// A worker's driver as the workers see it: a driver of the run's own class.
class WorkerDriver final : public PASS_WORKER_DRIVER {
 public:
  bool InitWorker(const INPUTFILE40& input, bool outputAll, const std::string& runDir, PASS_SINK* sink,
                  bool skipRepeatedPlacements, const PASS_TEST_FAULTS& faults,
                  const std::atomic<int>* stop) override {
    driver_.skip_repeated_placements = skipRepeatedPlacements;
    driver_.fail_walk_at = faults.fail_walk_at;
    driver_.fatal_stop_at = faults.fatal_stop_at;
    const bool ready = driver_.InitWorker(input, outputAll, runDir, sink);
    driver_.stop_request = stop;
    return ready;
  }
  Step Next() override {
    const bool more = driver_.Next();
    if (!driver_.ok) return Step::kFail;
    if (!more) return Step::kEnd;
    return driver_.interim ? Step::kInterim : Step::kStructure;
  }
  void SplitShare() override { driver_.SplitShare(); }
  bool StartPart(const PASS_SINK::Part& part) override { return driver_.StartPart(part); }
  void DropTables() override { driver_.DropCoreTables(); }

 private:
  GEN_DRIVER driver_;
};

std::unique_ptr<PASS_WORKER_DRIVER> MakeWorkerDriver() { return std::make_unique<WorkerDriver>(); }

}  // namespace

bool GEN_DRIVER::Init(const INPUTFILE40& input, bool outputAll, const char* sdPath, std::string_view runDir) {
  StopWorkers();
  spilled_ = 0;
  units_read_ = 0;
  parts_split_ = 0;
  worker_times_ = WORKERS_TIMES{};
  worker_fatal_.clear();
  parallel_run_ = false;
  run_dir_ = runDir.empty() ? std::string(".") : std::string(runDir);
  kernel::RunFolderScope scope(run_dir_);
  folder_failed_ = false;
  // The folder is this run's alone: a second run would delete the records
  // the first is writing. Nothing of the holder's files is touched.
  if (std::string why; !folder_lock_.Take(run_dir_, why)) {
    init_reports_[0] = why;
    init_reports_[1].clear();
    folder_failed_ = true;
    ok = false;
    return false;
  }
  // The files of the previous run stay until this one really starts: a
  // refused input must not cost the user the last results.
  std::string report_paths[2];
  std::uintmax_t report_sizes[2];
  for (int k = 0; k < 2; ++k) {
    report_paths[k] = kernel::RunPath(kReportFiles[k]);
    report_sizes[k] = SizeOf(report_paths[k]);
  }
  const bool started = InitIn(input, outputAll, sdPath);
  for (int k = 0; k < 2; ++k) {
    const std::uintmax_t size = SizeOf(report_paths[k]);
    init_reports_[k] = size > report_sizes[k] ? TailOf(report_paths[k], report_sizes[k]) : std::string();
    if (started) DropReportHead(report_paths[k], report_sizes[k]);
  }
  if (!started) {
    folder_lock_.Release();
    return false;
  }
  // An earlier run's output that stays would be read as this run's: a file
  // that cannot go fails the run with the system's reason (given here too,
  // since a folder that keeps it may refuse the report file as well).
  for (const char* f : kRunFiles) {
    const std::string path = kernel::RunPath(f);
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) continue;
    const std::string why = std::string("Couldn't remove\t") + f + " of an earlier run: " + std::strerror(errno) + " !\n";
    AppendErrorFile(why.c_str());
    init_reports_[0] += why;
    folder_failed_ = true;
    folder_lock_.Release();
    ok = false;
    return false;
  }
  const int wanted = threads > 0 ? threads : UsableCores();
  if (wanted > 1 && !filter_mode) {
    // Workers that cannot be had leave the run to the caller's thread.
    workers_ = std::make_unique<PASS_WORKERS>();
    workers_->TimeUnits(time_worker_units);
    // A caller that reads no structure of a run that writes none needs
    // nothing of them but their number.
    const bool count_alone = count_only && (save_max <= 0 || !WritesOutput());
    workers_->LayOut(!count_alone && WritesOutput(), save_max);
    if (!workers_->Start(MakeWorkerDriver, input, outputAll, skip_repeated_placements, run_dir_, wanted,
                         buffer_bytes, count_alone, split_shares_eagerly, {fail_walk_at, fatal_stop_at}))
      workers_.reset();
  }
  parallel_run_ = workers_ != nullptr;
  return true;
}

bool GEN_DRIVER::InitWorker(const INPUTFILE40& input, bool outputAll, const std::string& runDir, PASS_SINK* sink) {
  StopWorkers();
  run_dir_ = runDir.empty() ? std::string(".") : runDir;
  const kernel::RunFolderScope scope(run_dir_);
  // The run's own set-up has reported on this input already.
  const kernel::QuietReports quiet;
  sink_ = sink;
  if (!InitIn(input, outputAll, nullptr)) {
    sink_ = nullptr;
    return false;
  }
  sink_position_ = 0;
  shared_passes_met_ = 0;
  own_unit_ = 0;
  claimed_unit_ = 0;
  in_shares_ = false;
  part_unit_ = 0;
  walk_over_ = false;
  // The passes of a formula hold disjoint sets of structures: there is one
  // per formula, or one per hybridisation distribution, and every structure
  // realises exactly one count per record with exactly one split of those
  // counts over atoms of different hydrogen counts. So a store of canonical
  // forms that saw only some passes of a formula refuses exactly what one
  // that saw all of them refuses among their structures: passes are units
  // of their own. Passes around fixed substructures place one structure in
  // several passes, each placement of the fixed blocks it holds; those
  // formulas stay whole. Canonical labelling with a substructure list may
  // fix the members of a group formula by formula, so such runs stay whole
  // too.
  split_passes_ = !restr.fixedOn && !(gen_method == 2 && restr.substrListOn);
  // The run's driver counts the structures it hands out and stops there.
  comp_max = -1;
  return true;
}

void GEN_DRIVER::StopWorkers() {
  if (!workers_) return;
  // Every worker leaves its loop first, so that its times are in.
  workers_->Stop();
  worker_times_ = workers_->Times();
  spilled_ = workers_->SpilledBytes();
  units_read_ = workers_->UnitsRead();
  parts_split_ = workers_->PartsSplit();
  workers_.reset();
}

bool GEN_DRIVER::NextFromWorkers() {
  // The structures come computed: the steps of a run on one thread reduce to
  // handing them out in order, with its interim points and limits.
  // Only the structure (or the count) that reached COMP_MAX leaves the run
  // standing there.
  if (!first_call && accepted == comp_max) {
    stopped_at_comp_max = true;
    return End();
  }
  interim = false;
  new_formula = false;
  workers_->EndAfter(comp_max > accepted ? comp_max - accepted : 0);
  for (;;) {
    // Structures that no file and no limit needs are counted unread.
    int32_t count_up_to = 0;
    if (count_only && (saved >= save_max || !WritesOutput()))
      count_up_to = comp_max > accepted ? comp_max - accepted : INT32_MAX;
    switch (workers_->Next(core.molecule, count_up_to)) {
      case PASS_WORKERS::Event::kCounted:
        accepted += workers_->Counted();
        first_call = false;
        interim = true;
        return true;
      case PASS_WORKERS::Event::kStructure:
        Accept();
        first_call = false;
        // A failed write ends the run (Accept has reported it): the workers stop now.
        if (!ok) StopWorkers();
        return true;
      case PASS_WORKERS::Event::kFormula:
        ++formulas;
        new_formula = true;
        interim = true;
        return true;
      case PASS_WORKERS::Event::kPause:
        if (++interims_unclocked_ >= kInterimsPerClockReading) {
          interims_unclocked_ = 0;
          if (TimerDue(10.0)) FlushOutput();
          if (!ok) return Fail();
        }
        interim = true;
        return true;
      case PASS_WORKERS::Event::kFormulaEnd: {
        const FORMULA_TOTALS& t = workers_->FormulaTotals();
        finished_counts_.Add(t.counts);
        fixed_placements += t.fixed_placements;
        fixed_placements_skipped += t.fixed_placements_skipped;
        fixed_group_passes += t.fixed_group_passes;
        formula_tests_passed += t.formula_tests_passed;
        break;
      }
      case PASS_WORKERS::Event::kEnd:
        return End();
      case PASS_WORKERS::Event::kFail:
        ok = false;
        worker_fatal_ = workers_->FatalText();
        return Fail();
    }
  }
}

bool GEN_DRIVER::InitIn(const INPUTFILE40& input, bool outputAll, const char* sdPath) {
  interim = false;
  new_formula = false;
  watch_running_ = false;
  waiting_for_reader = false;
  stop_seen = false;
  formula_walk_paused_ = false;
  paused_for_reader = false;
  ending_ = Ending::kNone;
  if (sdPath != nullptr) {
    filter_mode = true;
    sd_path = sdPath;
    sd_count = IndexSDFile(sdPath, sd_offsets);
    if (sd_count == 0) {
      AppendWarningFile("File\thas no molfile format !\n");
      ok = false;
      return false;
    }
    sd_pos = 1;
  } else {
    filter_mode = false;
  }
  output_all = outputAll;
  ok = true;
  first_call = true;

  mol_read.Init(brutto, restr, *this);
  mol_read.Read(input);
  if (!mol_read.ok) {
    ok = false;
    return false;
  }

  accepted = 0;
  saved = 0;
  saved_laid_out = 0;
  fixed_base.x1_used = 0;
  restr.fixedInputs.x1_used = 0;
  group_members.clear();
  chosen_group = 0;
  fixed_placements = 0;
  fixed_placements_skipped = 0;
  fixed_group_passes = 0;
  formulas = 0;
  formula_tests_passed = 0;
  stopped_at_comp_max = false;
  counted_to_limit_ = false;
  pass_counted_ = 0;
  finished_counts_ = GEN_CORE_STATISTICS{};
  core.statistics = GEN_CORE_STATISTICS{};
  // The records wait here for "karven.out": a worker hands its structures
  // to the run's driver and writes none, and a run that saves none needs
  // no room for them (Append makes room should one come after all).
  out.Reset(sink_ == nullptr && (filter_mode || save_max > 0) ? 1000 : 0);
  if (!out.ok) {
    ok = false;
    return false;
  }
  watch.total_s = 0.0;
  last_mark = -1.0f;
  interims_unclocked_ = 0;
  watch.Start();
  watch_running_ = true;

  SetModuleRefs();
  if (!TesteInput()) {
    ok = false;
    return false;
  }
  SelectFixedSubstr();
  if (!restr.fixedInputs.ok || !fixed_base.ok) {
    ok = false;
    return false;
  }
  brutto.Init();
  if (!brutto.ok) {
    ok = false;
    return false;
  }
  // Filtering the last run's "karven.out" must not delete the very records it
  // reads: the source moves aside (same folder, so the offsets stay valid) and
  // goes only once every record has been read.
  filter_source_moved_ = false;
  if (filter_mode) {
    std::error_code ec;
    const std::string out_path = kernel::RunPath("karven.out");
    if (std::filesystem::equivalent(sd_path.Text(), out_path, ec)) {
      const std::string source = kernel::RunPath(kFilterSource);
      std::filesystem::rename(out_path, source, ec);
      if (ec) {
        AppendErrorFile("Couldn't move the filter source\tkarven.out aside !\n");
        ok = false;
        return false;
      }
      sd_path = source.c_str();
      filter_source_moved_ = true;
    }
  }
  return true;
}

void GEN_DRIVER::SetModuleRefs() {
  if (restr.ringCountsOn) {
    restr.ringCounts.Init(&actual_fill, &brutto, &z_beschr);
    // Filter mode counts the rings of finished molecules of any size an SD
    // record holds, with no bond test to refuse the small ones.
    if (filter_mode)
      restr.ringCounts.Prepare(std::max(brutto.AtomAnz(), kMaxSdAtoms), false);
    else
      restr.ringCounts.Prepare(brutto.AtomAnz());
  }
  if (restr.bondRestrOn) restr.bondRestr->SetRefs(&actual_fill, &brutto, &z_beschr);
  if (restr.subformelOn)
    for (RESTR_MODULE* s : restr.subformeln) s->SetRefs(&actual_fill, &brutto, &z_beschr);
  if (restr.spruneOn) restr.sprune->SetRefs(&actual_fill, &brutto, &z_beschr);
  if (restr.substrListOn) restr.substrList->SetRefs(&actual_fill, &brutto, &z_beschr);
  if (restr.hybridOn) restr.hybrid->SetRefs(&actual_fill, &brutto, &z_beschr);
}

bool GEN_DRIVER::TesteInput() {
  brutto.ok = true;
  brutto.TesteInput();
  if (!brutto.ok) return false;
  if (save_max > 0 && !TestOutputNames()) return false;
  if (restr.ringCountsOn && !restr.ringCounts.TesteInput()) return false;
  if (restr.bondRestrOn && !restr.bondRestr->TesteInput()) return false;
  if (restr.subformelOn)
    for (RESTR_MODULE* s : restr.subformeln)
      if (!s->TesteInput()) return false;
  if (restr.spruneOn && !restr.sprune->TesteInput()) return false;
  if (restr.substrListOn && !restr.substrList->TesteInput()) return false;
  if (restr.hybridOn && !restr.hybrid->TesteInput()) return false;
  return true;
}

bool GEN_DRIVER::TestOutputNames() {
  // "karven.out" must read back: a name goes into the three symbol columns of
  // an SD atom line as one word.
  const auto writable = [](const STRING_TG& name) {
    const int len = name.Length();
    if (len < 1 || len > 3) return false;
    for (int c = 0; c < len; ++c) {
      const unsigned char ch = static_cast<unsigned char>(name.Text()[c]);
      if (ch <= 0x20 || ch == 0x7f) return false;
    }
    return true;
  };
  const auto refuse = [](const STRING_TG& name) {
    std::string text = "The atom name\t";
    text += name.Text();
    text += " cannot be written to\tkarven.out (1 to 3 visible characters) !\n";
    AppendWarningFile(text.c_str());
    return false;
  };
  for (int i = 1; i <= brutto.atomnamen.x1_used; ++i) {
    if (!writable(brutto.atomnamen(KPOS, i))) return refuse(brutto.atomnamen(KPOS, i));
    for (int j = 1; j <= brutto.atomtypen.X2Used(KPOS, i); ++j)
      if (!writable(brutto.atomtypen(KPOS, i, j).name)) return refuse(brutto.atomtypen(KPOS, i, j).name);
  }
  return true;
}

bool GEN_DRIVER::TimerDue(double interval) {
  watch.Lap();
  const bool due = watch.total_s >= static_cast<double>(last_mark) + interval;
  if (due) last_mark = static_cast<float>(watch.total_s);
  return due;
}

void GEN_DRIVER::StopWatch() {
  if (!watch_running_) return;
  watch.Stop();
  watch_running_ = false;
}

void GEN_DRIVER::Statistics(int32_t* count, float* seconds) {
  if (!watch_running_) {
    // The run is over: the final figures, however soon after the last refresh.
    *count = accepted;
    *seconds = static_cast<float>(watch.total_s);
    return;
  }
  if (TimerDue(0.2)) {
    *count = accepted;
    *seconds = last_mark;
  }
}

double GEN_DRIVER::Seconds() {
  if (watch_running_) watch.Lap();
  return watch.total_s;
}

void GEN_DRIVER::AbortRun() {
  if (sink_ != nullptr) return;
  kernel::RunFolderScope scope(run_dir_);
  FlushOutput();
  // A failed write of "karven.out" has its own report; it is no shortage.
  if (out.ok) AppendWarningFile("Computation interrupted: insufficient system resources !");
}

bool GEN_DRIVER::Fail() {
  StopWatch();
  return FinishRun(Ending::kFail);
}

bool GEN_DRIVER::End() {
  StopWatch();
  return FinishRun(Ending::kEnd);
}

bool GEN_DRIVER::FinishRun(Ending how) {
  if (sink_ != nullptr) {
    // A worker's run: the run's own driver reports and writes.
    interim = false;
    return false;
  }
  StopWorkers();
  // Every record counted as saved reaches the file before the run is over:
  // while the reader holds "karven.out" the run keeps returning interim
  // points, so that its caller can show the wait and may cancel it.
  if (out.ok && out.Buffered() > 0) {
    out.Flush(kFinalReaderPoll);
    if (out.ok && out.Buffered() > 0) {
      ending_ = how;
      waiting_for_reader = true;
      interim = true;
      new_formula = false;
      return true;
    }
  }
  ending_ = Ending::kNone;
  waiting_for_reader = false;
  interim = false;
  if (!out.ok) ok = false;
  if (how == Ending::kFail) AbortRun();
  // Only a complete, written filter run may drop its source.
  if (how == Ending::kEnd && ok && filter_source_moved_ && sd_pos > sd_count) {
    std::remove(sd_path.Text());
    filter_source_moved_ = false;
  }
  if (how == Ending::kEnd && ok && stopped_at_comp_max) {
    char text[120];
    std::snprintf(text, sizeof text, "Computation stopped at COMP_MAX = %d structures !\n", static_cast<int>(comp_max));
    AppendWarningFile(text);
  }
  folder_lock_.Release();  // the run is over: the folder is free for the next
  return false;
}

int32_t GEN_DRIVER::Cancel() {
  kernel::RunFolderScope scope(run_dir_);
  // No worker outlives the run.
  StopWorkers();
  StopWatch();
  ending_ = Ending::kNone;
  waiting_for_reader = false;
  interim = false;
  if (out.ok && out.Buffered() > 0) out.Flush(0.0);
  const int32_t unwritten = out.Buffered();
  char text[160];
  std::snprintf(text, sizeof text, "Computation interrupted by the caller !\n");
  AppendWarningFile(text);
  if (unwritten > 0) {
    std::snprintf(text, sizeof text, "%d structures counted as saved were not written to\tkarven.out !\n",
                  static_cast<int>(unwritten));
    AppendWarningFile(text);
  }
  ok = false;
  folder_lock_.Release();
  return unwritten;
}

bool GEN_DRIVER::Next() {
  kernel::RunFolderScope scope(run_dir_);
  // The long steps below read the request themselves.
  brutto.stop_request = stop_request;
  brutto.pause_after = kCandidatesPerInterim;
  core.partialStore.SetStopRequest(stop_request);
  dup_store.SetStopRequest(stop_request);
  return NextIn();
}

bool GEN_DRIVER::StopPoint() {
  // What the steps left half done is not to be trusted: the run goes on
  // only to its Cancel.
  stop_seen = true;
  interim = true;
  new_formula = false;
  waiting_for_reader = false;
  return true;
}

bool GEN_DRIVER::PausedForReader() {
  if (!paused_for_reader) {
    if (!out.ok || !out.Full()) return false;
    FlushOutput();
    if (!ok || !out.Full()) return false;
    // Generating on would hold every structure in memory: wait, and say so.
    paused_for_reader = true;
    resume_interim_ = interim;
    resume_new_formula_ = new_formula;
    new_formula = false;
  } else {
    out.Flush(kFinalReaderPoll);
    if (!out.ok) ok = false;
    if (ok && out.Full()) return true;
    paused_for_reader = false;
    waiting_for_reader = false;
    interim = resume_interim_;
    new_formula = resume_new_formula_;
    return false;
  }
  waiting_for_reader = true;
  interim = true;
  return true;
}

bool GEN_DRIVER::NextIn() {
  if (ending_ != Ending::kNone) return FinishRun(ending_);
  if (!ok) {
    StopWorkers();
    return false;
  }
  if (stop_seen || StopRequested()) return StopPoint();
  if (PausedForReader()) return true;
  if (!ok) return Fail();
  if (filter_mode) return NextFiltered();
  // A run handed to workers never computes here, not even after its end.
  if (parallel_run_) return workers_ ? NextFromWorkers() : false;

  if (counted_to_limit_) {
    stopped_at_comp_max = true;
    return End();
  }

  Step step;
  if (interim && formula_walk_paused_) {
    interim = false;
    formula_walk_paused_ = false;
    step = Step::kFormula;
  } else if (interim && new_formula) {
    interim = false;
    new_formula = false;
    if (!TestFormulaRings()) {
      step = Step::kFormula;
    } else {
      new_dup_store = true;
      new_fixed_store = true;
      if (!ok) return Fail();
      first_member = true;
      step = Step::kGroupMember;
    }
  } else if (interim) {
    step = Step::kCore;
  } else if (first_call) {
    step = Step::kFormula;
  } else if (accepted == comp_max) {
    stopped_at_comp_max = true;
    return End();
  } else {
    step = Step::kCore;
  }

  for (;;) {
    if (StopRequested()) return StopPoint();
    if (walk_over_) return End();
    switch (step) {
      case Step::kCore: {
        ChooseCounting();
        const bool more = core.Next();
        if (core.counted != 0) TakeCounted();
        if (more && interim) {
          if (++interims_unclocked_ >= kInterimsPerClockReading) {
            interims_unclocked_ = 0;
            if (TimerDue(10.0)) FlushOutput();
          }
          if (!ok) return Fail();
          return true;
        }
        if (more) {
          if (!core.ok) {
            ok = false;
            return End();
          }
          const bool passed = FinalTest();
          if (!ok) return Fail();
          if (passed) {
            Accept();
            first_call = false;
            return true;
          }
          break;  // the next structure of the pass
        }
        finished_counts_.Add(core.statistics);
        core.statistics = GEN_CORE_STATISTICS{};
        if (!core.ok) ok = false;
        if (!ok) return Fail();
        step = in_shares_ ? Step::kShare : Step::kHybrid;
        break;
      }
      case Step::kShare:
        step = NextShare();
        if (!ok) return Fail();
        break;
      case Step::kHybrid:
        if (NextHybridDistribution()) {
          // A worker that walks passes as units computes only its own.
          if (split_passes_ && sink_ != nullptr) {
            step = WorkerPass();
            if (!ok) return Fail();
            break;
          }
          SetUpCore();
          if (!ok) return Fail();
          step = Step::kCore;
        } else {
          if (!ok) return Fail();
          step = Step::kAssignment;
        }
        break;
      case Step::kAssignment: {
        const bool more = NextAtomAssignment();
        if (!ok) return Fail();
        step = more ? Step::kPassChecks : Step::kVariant;
        break;
      }
      case Step::kPassChecks:
        ResetSubstrSearches();
        step = Step::kAssignment;
        if (!IsNewFixedPlacement()) {
          if (!ok) return Fail();
          break;
        }
        if (!ok) return Fail();
        SetIsoPoints();
        if (!TestFormula()) {
          if (!ok) return Fail();
          break;
        }
        ++formula_tests_passed;
        restr.Init(&z_beschr, &actual_fill, &brutto);
        if (!restr.ok) ok = false;
        if (!ok) return Fail();
        once = true;
        step = Step::kHybrid;
        break;
      case Step::kVariant: {
        const bool more = NextFixedVariant();
        if (!ok) return Fail();
        if (more) {
          first_assign = true;
          step = Step::kAssignment;
        } else {
          step = Step::kGroupMember;
        }
        break;
      }
      case Step::kGroupMember: {
        const bool more = NextFixedGroupMember();
        if (!ok) return Fail();
        if (more) {
          first_variant = true;
          step = Step::kVariant;
        } else {
          step = Step::kFormula;
        }
        break;
      }
      case Step::kFormula:
        if (sink_ != nullptr) return NextOwnFormula();
        if (brutto.Next()) {
          ++formulas;
          new_formula = true;
          interim = true;
          return true;
        }
        if (brutto.stopped) return StopPoint();
        if (brutto.paused) {
          // A long walk over candidates without a formula: an interim point.
          formula_walk_paused_ = true;
          interim = true;
          return true;
        }
        if (!brutto.ok) {
          ok = false;
          return Fail();
        }
        return End();
    }
  }
}
