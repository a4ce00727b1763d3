/*
 * Runs the search for elemental compositions: Init takes spectrum and settings, PrepareRun loads
 * the engine with masses and limits, Run generates and rates candidates, and the suggested list
 * then feeds rows, saving and the generator. LoadLearnFile and SetClasses supply data that Init
 * hands to the engine, so they belong before it. The suggested list keeps its own order; sorting
 * only rearranges order_, a list of indexes into it. Whatever replaces the suggested list must
 * therefore rebuild order_ as well.
 */
#include "workbench/brisko_model.h"

#include <algorithm>
#include <iomanip>
#include <cstdio>
#include <fstream>

#include "workbench/bounds_text.h"
#include "workbench/file_replace.h"
#include "workbench/module_opener.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/sfrestrictions.h"
#include "spectra/transpec.h"

namespace {

std::string Format(const char* format, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

int Clamp(int v, int lo, int hi) { return std::min(hi, std::max(lo, v)); }

}  // namespace

// The first word of a learn file names it; a longer one is no learn file.
constexpr int kMaxLearnWord = 256;

BriskoModel::BriskoModel(atomtab& atoms) : atoms_(atoms) {}

bool BriskoModel::LoadLearnFile(const std::string& path) {
  kernel::RegularFileIn in(path);
  std::string word;
  // The width caps how much one word may take in, so a file without blanks is not read whole into
  // memory. The word itself is dropped.
  if (!in || !(in >> std::setw(kMaxLearnWord) >> word) || word.empty()) return false;
  in >> reliability_;
  return !in.bad();
}

bool BriskoModel::Init(const TranSpec& ts) {
  derivatization_.Init(atoms_);
  spectrum_.from_transpec(ts, atoms_);
  base_mass = spectrum_.groupCount > 0 ? spectrum_.group(spectrum_.groupCount).max_mass() : 0;
  solution_mass = static_cast<unsigned>(std::max<int32_t>(0, spectrum_.molWeight));
  // Without a stored mass the spectrum's formula supplies one, worked out on a copy so that the
  // spectrum stays as loaded.
  if (solution_mass == 0 && spectrum_.formula.table != nullptr && spectrum_.formula.NumElements() > 0) {
    EmpForm f = spectrum_.formula;
    if (f.mass == 0) f.CalcMass();
    solution_mass = static_cast<unsigned>(std::max(0, f.mass));
  }
  // Adding 0.5 rounds to the nearest tenth before the cast cuts off: 98.0 becomes 980 even if the
  // float product falls just short of it.
  statisticTenths_ = Clamp(static_cast<int>(ms_paths.mass_confidence * 10.0f + 0.5f), kLowestTenths, kHighestTenths);
  user_mass = std::max(1u, std::min(999u, base_mass));
  // A stored 0 means the limit is switched off; the control then shows a stand-by value, 50 here
  // and 10 for the count.
  min_prec_on = ms_paths.brisko_min_prec != 0.0f;
  min_prec = min_prec_on ? Clamp(static_cast<int>(ms_paths.brisko_min_prec), 50, 99) : 50;
  max_cand_on = ms_paths.brisko_max_cand != 0;
  max_cand = max_cand_on ? Clamp(ms_paths.brisko_max_cand, 1, 50) : 10;
  return InitEngine();
}

bool BriskoModel::InitEngine() {
  engine_.masses.clear();
  trace_.str("");
  // The threshold and count passed here are provisional; PrepareRun sets them again according to
  // the switches.
  engine_.Init(atoms_, spectrum_, reliability_, classes_, static_cast<float>(min_prec), max_cand, trace_);
  return BoundsConsistent();
}

// Unlike Init, leaves the controls as the user set them and does not read the paths record again.
bool BriskoModel::Reinit() { return InitEngine(); }

std::vector<unsigned> BriskoModel::StatisticMasses() const {
  // freq / total >= (100 - tenths / 10) / 100, in integers so that a frequency right at the limit counts.
  std::vector<unsigned> out;
  // At 980 tenths and a total of 1000, a distance needs a frequency of at least 20, which is 2 %.
  // The 64-bit products keep large counts from overflowing.
  for (unsigned d = 0; d < statistic_.freq.size(); ++d)
    if (int64_t{statistic_.freq[d]} * 1000 >= int64_t{1000 - statisticTenths_} * statistic_.freqTotal)
      out.push_back(base_mass + d);
  return out;
}

void BriskoModel::StepStatistic(int position, int delta) {
  const int p = position + delta;
  // From 995 a step of 10 gives 1005 and lands on 999; from 900 a step of -1 stays at 900.
  statisticTenths_ = p >= 1000 ? kHighestTenths : p < kLowestTenths ? kLowestTenths : p;
}

bool BriskoModel::ChooseSource(MassSource source) {
  // Otherwise PrepareRun would hand the engine a mass of 0.
  if (source == kSolutionData && solution_mass == 0) return false;
  source_ = source;
  return true;
}

std::string BriskoModel::BoundsText() const {
  std::string text = ElementLimitsText(atoms_, engine_.lower, engine_.upper);
  if (engine_.dbemin != 0) text += Format("DBE min: %d\n", engine_.dbemin);
  if (engine_.dbemax < ElemComp::kNoBound) text += Format("DBE max: %d\n", engine_.dbemax);
  return text + RestrictionsText(atoms_);
}

bool BriskoModel::BoundsConsistent() const {
  return engine_.dbemax >= engine_.dbemin && LimitsConsistent(engine_.lower, engine_.upper);
}

void BriskoModel::PrepareRun() {
  derivatization_.StartRun();
  engine_.masses.clear();
  switch (source_) {
    case kSolutionData: engine_.AddMass(solution_mass); break;
    case kUserInput: engine_.AddMass(user_mass); break;
    case kStatistic:
      for (unsigned m : StatisticMasses()) engine_.AddMass(m);
      break;
  }
  // A limit that is switched off reaches the engine as 100 for the reliability and 0 for the
  // count.
  engine_.reliability = min_prec_on ? static_cast<float>(min_prec) : 100.0f;
  engine_.max_count = max_cand_on ? max_cand : 0;
  engine_.ion_type = even_electron ? EmpForm::kEEI : EmpForm::kOEI;
  result_candidates = result_precision = 0;
  // Emptied together with the suggested list, because a leftover index would make Row throw. A
  // stopped run therefore shows no rows.
  order_.clear();
  engine_.suggested.clear();
}

BriskoModel::End BriskoModel::Run(const std::atomic<int>* stop,
                                  const std::function<void(uint32_t, uint32_t)>& progress) {
  std::ostringstream trace;
  engine_.candidates.clear();
  engine_.GenerateCandidates(trace);
  const uint32_t total = CandidateCount();
  engine_.FirstCandidate();
  for (uint32_t done = 0; !engine_.CandidatesDone();) {
    // The flag is looked at between candidates and also passed into the fit, so a long fit can be
    // broken off too. Either way the selection below is skipped.
    if (stop != nullptr && stop->load() != 0) return End::kStopped;
    if (ratingHook_) ratingHook_(done);
    EmpForm rated;
    if (!engine_.RateNextCandidate(stop, rated)) return End::kStopped;
    // The hook sees the count before this step and progress the count after it: 0 and then 1 for
    // the first candidate.
    ++done;
    if (progress) progress(done, total);
  }
  engine_.SelectSuggested(trace);
  result_precision = engine_.reliability_used;
  result_candidates = engine_.n_suggested;
  FillRows();
  return engine_.suggested.empty() ? End::kNoSolution : End::kFound;
}

// Puts the rows back into list order, which drops any sorting the user had chosen.
void BriskoModel::FillRows() {
  order_.resize(engine_.suggested.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
}

std::vector<std::string> BriskoModel::Row(std::size_t row) const {
  // The row is a display position and i the place in the list; the number shown comes from i, so
  // it stays with its formula after sorting.
  const std::size_t i = order_.at(row);
  EmpForm f = engine_.suggested.at(i);
  if (f.mass == 0) f.CalcMass();
  // The value is a distance from a perfect match, so 7.25 is shown as 92.75.
  return {Format("%d", static_cast<int>(i + 1)), f.ToString(), Format("%d", f.mass),
          Format("%.2f", 100.0 - static_cast<double>(f.value))};
}

void BriskoModel::SortByColumn(int column) {
  const std::vector<EmpForm>& s = engine_.suggested;
  // Being stable, the sort leaves equal rows in their previous order, so sorting by one column and
  // then another combines both.
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    switch (column) {
      case 1: return s[a].LexLess(s[b]);
      case 2: {
        EmpForm fa = s[a], fb = s[b];
        if (fa.mass == 0) fa.CalcMass();
        if (fb.mass == 0) fb.CalcMass();
        return fa.mass < fb.mass;
      }
      // Number and match value both sort by rising value, which puts the highest match shown on
      // top.
      default: return s[a].value < s[b].value;
    }
  });
}

BriskoModel::Popup BriskoModel::ContextMenu(bool generatorEnabled) const {
  if (engine_.suggested.empty() || !generatorEnabled) return Popup::kNone;
  return derivatization_.Menu();
}

bool BriskoModel::Undo() {
  if (!derivatization_.Undo(engine_.suggested)) return false;
  // The list was exchanged and may differ in length, so the old indexes no longer apply.
  FillRows();
  return true;
}

bool BriskoModel::Redo() {
  if (!derivatization_.Redo(engine_.suggested)) return false;
  FillRows();
  return true;
}

bool BriskoModel::Save(const std::string& path, std::string* error, std::string* notice) const {
  std::ostringstream out;
  // Goes through the list order, not the sorted rows, and turns the value round on a copy so that
  // the list keeps its own.
  for (EmpForm f : engine_.suggested) {
    f.value = 100.0f - f.value;
    out << f;
  }
  return ReplaceFile(path, out.str(), error, notice);
}

std::string BriskoModel::Generate(const std::vector<std::size_t>& rows, const TranSpec& spectrum,
                                  ModuleOpener* opener) const {
  if (Suggested().empty()) return kNoFormula;
  // The first formula in list order supplies the record, whichever rows are selected.
  if (!OpenGeneratorForClasses(opener, Suggested().front(), Classes(), GeneratorFormulas(rows), spectrum))
    return "KARVEN Input Error !\n See " + ms_paths.error_log + " for details";
  return {};
}

std::vector<EmpForm> BriskoModel::GeneratorFormulas(const std::vector<std::size_t>& rows) const {
  if (rows.empty()) return engine_.suggested;
  std::vector<EmpForm> out;
  for (std::size_t row : rows) {
    const EmpForm& f = engine_.suggested.at(order_.at(row));
    // Each formula goes in at its sorted place, so the result does not depend on the order of
    // selection; equal formulas are all kept.
    out.insert(std::upper_bound(out.begin(), out.end(), f, [](const EmpForm& a, const EmpForm& b) { return a < b; }),
               f);
  }
  return out;
}

void BriskoModel::StoreSettings() const {
  ms_paths.brisko_min_prec = min_prec_on ? static_cast<float>(min_prec) : 0.0f;
  ms_paths.brisko_max_cand = max_cand_on ? max_cand : 0;
  // A precision is stored only when the statistic was the source in use; otherwise the earlier
  // setting stays. The zeros above are what Init reads back as switched off.
  if (source_ == kStatistic) ms_paths.mass_confidence = StatisticPrecision();
}
