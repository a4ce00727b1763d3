#include "app/generator_worker.h"

#include <cstdio>
#include <memory>

#include "workbench/fixed_text.h"
#include "workbench/formula_editor.h"
#include "workbench/karven_session.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/generator/generator_run.h"
#include "spectra/empform.h"
#include "gui/worker_runner.h"
#include "spectra/program_tables.h"

namespace generator_job {

std::string CountText(int count) { return std::to_string(count); }

std::string TimeText(double seconds) { return app_text::Fixed(seconds, 1) + " s"; }

std::string EndMessage(int refused, int formulas, const std::string& unlogged) {
  if (refused == 0) return kFinished;
  const std::string counted = "Computation finished.\n" + std::to_string(refused) + " of " +
                              std::to_string(formulas) + " molecular formulae refused by KARVEN";
  // The log is named only when it holds the reasons; otherwise they go into the message itself.
  if (unlogged.empty()) return counted + ";\nsee " + ms_paths.error_log + " for details";
  return counted + ":\n" + unlogged;
}

namespace {

constexpr unsigned kInterimsPerStatistics = 32;

// The longest text of reasons a message carries itself when the log cannot take them.
constexpr std::size_t kMaxUnlogged = 2000;

// Logs the refusal; when the log cannot be written, the text goes to `unlogged` (bounded) instead.
void LogRefused(const std::string& formula, const std::string& reasons, std::string* unlogged) {
  std::string text = "KARVEN refused the molecular formula " + formula;
  text += reasons.empty() ? std::string(" without a reason") : ":\n" + reasons;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (ms_paths.LogError(KPOS, text) || unlogged->size() >= kMaxUnlogged) return;
  // Appended piece by piece: GCC 12 takes the copy of a temporary's sum for an overflow.
  const std::size_t room = kMaxUnlogged - unlogged->size();
  if (!unlogged->empty()) unlogged->push_back('\n');
  unlogged->append(text, 0, room);
}

}  // namespace

std::string Run(KarvenSession& session, const Settings& settings, const WorkerContext& context, Totals* totals) {
  const kernel::RunFolderScope folder(settings.run_folder);
  Totals sum;
  session.ClearResults();
  GeneratorRun run;
  GeneratorRunOptions options;
  options.threads = settings.threads;
  options.run_dir = settings.run_folder;
  auto report = [&context, &settings](int count, double seconds) {
    context.Text(kMoleculeCount, CountText(count));
    context.Text(kTime, TimeText(seconds));
    if (settings.on_progress) settings.on_progress(context);
  };
  for (const std::string& line : settings.formulas) {
    EmpForm formula(program_atoms);
    std::string why = "the text is no molecular formula over the element table";
    if (FormulaEditor(program_atoms).Parse(line, formula) != line.size() || !session.SetFormula(formula, &why)) {
      ++sum.refused;
      LogRefused(line, why + "\n", &sum.unlogged);
      continue;
    }
    if (settings.write_input) session.WriteInputFile();
    if (settings.before_start) settings.before_start(run);
    if (!run.Start(session.input(), options)) {
      ++sum.refused;
      LogRefused(line, run.StartErrors() + run.StartWarnings(), &sum.unlogged);
      continue;
    }
    int32_t count = -1;
    float seconds = -1.0f;
    unsigned interims = 0;
    for (GeneratorRun::Event event = run.Next(); event == GeneratorRun::Event::kStructure ||
                                                 event == GeneratorRun::Event::kInterim;
         event = run.Next()) {
      if (context.CloseRequested()) return {};
      if (context.AbortRequested()) {
        run.Cancel();
        report(sum.structures + run.Accepted(), sum.seconds + run.Seconds());
        context.Text(kStatus, "Computation aborted");
        sum.structures += run.Accepted();
        if (totals != nullptr) *totals = sum;
        return kAborted;
      }
      if (event == GeneratorRun::Event::kInterim) {
        // Interim points come every tenth bond; the statistics read a clock, so only every so many ask
        // them (the first of a formula always does, and they refresh at most every 0.2 s anyway).
        if (interims++ % kInterimsPerStatistics != 0) continue;
        const int32_t last_count = count;
        const float last_seconds = seconds;
        run.Statistics(&count, &seconds);
        if (count != last_count || seconds != last_seconds) report(sum.structures + count, sum.seconds + seconds);
      } else if (settings.store) {
        session.AddResult(run.Structure());
      }
    }
    sum.structures += run.Accepted();
    sum.seconds += run.Seconds();
  }
  report(sum.structures, sum.seconds);
  context.Text(kStatus, "Computation finished");
  if (totals != nullptr) *totals = sum;
  return EndMessage(sum.refused, static_cast<int>(settings.formulas.size()), sum.unlogged);
}

}  // namespace generator_job
