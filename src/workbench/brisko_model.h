// The elemental composition of the compound behind a spectrum (the Brisko window without its widgets):
// where the molecular mass comes from (a statistic over the distance from the strongest peak of the last
// peak group, a mass typed in, or the mass stored with the spectrum), the limits of reliability and count,
// the rating run that a worker thread drives, and what follows it: the suggested formulas as rows sorted
// by a column, undo and redo of the derivatisation, saving the list, and the formulas for the generator.
//
// Set-up, the controls' values and everything after the run belong to the GUI thread. Run belongs to the
// worker and reads the atom table, which nothing may change while it runs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "classify/class_info.h"
#include "classify/elem_comp.h"
#include "spectra/aes.h"
#include "spectra/empform.h"
#include "workbench/derivatization_undo.h"
#include "spectra/peak_spectrum.h"
#include "spectra/reliability_table.h"

class ModuleOpener;
class TranSpec;
class atomtab;

class BriskoModel {
 public:
  static constexpr const char* kNoLearnFile = ".lrn file not found !";
  static constexpr const char* kInvalidBounds = "Invalid Atom Intervall!";
  static constexpr const char* kFinished = "Computation finished successfully !";
  static constexpr const char* kNoSolution = "Computation finished succesfully !\nNo solution found.";
  static constexpr const char* kAborted = "Computation aborted !";
  static constexpr const char* kNoFormula = "Molecular formula needed";

  enum MassSource { kStatistic = 0, kUserInput = 1, kSolutionData = 2 };
  enum class End { kFound, kNoSolution, kStopped };
  // The context menu of the result list: none, "Save"/"KARVEN", and the same with Undo or with Redo.
  using Popup = DerivatizationUndo::Popup;

  // The statistic precision in tenths of a percent: the spin's range.
  static constexpr int kLowestTenths = 900;
  static constexpr int kHighestTenths = 999;

  explicit BriskoModel(atomtab& atoms);
  BriskoModel(const BriskoModel&) = delete;
  BriskoModel& operator=(const BriskoModel&) = delete;

  // Reads the reliability limits of the learn file; false when it cannot be read (kNoLearnFile).
  bool LoadLearnFile(const std::string& path);
  // The class information whose switched-on parts narrow the bounds (empty when opened from the view).
  void SetClasses(const std::vector<ClassInfo>& classes) { classes_ = classes; }
  const std::vector<ClassInfo>& Classes() const { return classes_; }

  // Set-up from the spectrum, the paths record's settings and the derivatisation of the atom table.
  // False when the bounds contradict each other (kInvalidBounds); the window opens all the same.
  bool Init(const TranSpec& spectrum);
  // After the element limits were edited: the bounds again with the current limits.
  bool Reinit();

  // The masses the statistic offers at the current precision.
  std::vector<unsigned> StatisticMasses() const;
  // A spin step from `position` (tenths) by `delta`: 99.9 above the range, 90.0 below it.
  void StepStatistic(int position, int delta);
  int StatisticTenths() const { return statisticTenths_; }
  float StatisticPrecision() const { return static_cast<float>(statisticTenths_) * 0.1f; }
  // False, the source unchanged, for the solution data of a spectrum without a stored mass or formula.
  bool ChooseSource(MassSource source);
  MassSource Source() const { return source_; }

  unsigned base_mass = 0;      // strongest peak of the last peak group
  unsigned solution_mass = 0;  // stored with the spectrum; 0 for none
  unsigned user_mass = 1;
  bool even_electron = false;
  bool min_prec_on = true;
  int min_prec = 95;  // 50..99
  bool max_cand_on = false;
  int max_cand = 10;  // 1..50
  unsigned result_candidates = 0;
  unsigned result_precision = 0;

  // The element and DBE bounds and the restrictions in force, as the window shows them.
  std::string BoundsText() const;
  bool BoundsConsistent() const;

  // GUI thread, before the worker starts: the mass list, threshold, count and derivatisation of the run.
  void PrepareRun();
  // Worker: every candidate of the masses rated, then the suggestion. `progress` (done, total) follows
  // each rated candidate; a stop seen in a fit ends the run with nothing of that candidate kept.
  End Run(const std::atomic<int>* stop, const std::function<void(uint32_t, uint32_t)>& progress);
  // Called on the worker before each candidate's fit (tests hold the run there).
  void SetRatingHook(std::function<void(uint32_t)> hook) { ratingHook_ = std::move(hook); }
  uint32_t CandidateCount() const { return static_cast<uint32_t>(engine_.candidates.size()); }
  std::size_t RatedCount() const { return engine_.rated.size(); }
  // Every rated candidate of the last run, best first.
  const std::vector<EmpForm>& Rated() const { return engine_.rated; }

  // The suggested formulas in list order, and the rows ("No", "Candidate", "Mass", "Matchvalue") in
  // display order.
  const std::vector<EmpForm>& Suggested() const { return engine_.suggested; }
  std::size_t RowCount() const { return order_.size(); }
  std::vector<std::string> Row(std::size_t row) const;
  // The suggested formula shown at a row.
  std::size_t FormulaAt(std::size_t row) const { return order_.at(row); }
  void SortByColumn(int column);

  Popup ContextMenu(bool generatorEnabled) const;
  bool Undo();
  bool Redo();
  bool UndoAvailable() const { return derivatization_.UndoAvailable(); }
  bool RedoAvailable() const { return derivatization_.RedoAvailable(); }

  // Every suggested formula, with 100 minus its value, through a temporary file; false with the reason.
  bool Save(const std::string& path, std::string* error, std::string* notice = nullptr) const;
  // The formulas for the generator: those of the rows given (in formula order), or all without any.
  std::vector<EmpForm> GeneratorFormulas(const std::vector<std::size_t>& rows) const;
  // "KARVEN": the generator dialog, through `opener`, on `spectrum` with the record of the first suggested
  // formula and the class information, for the formulas of `rows` (see GeneratorFormulas): empty when it
  // opened, else the message to show (kNoFormula without a suggestion, an input error when the
  // transformation refuses them).
  std::string Generate(const std::vector<std::size_t>& rows, const TranSpec& spectrum, ModuleOpener* opener) const;

  // Writes the limits and the statistic precision back to the paths record (when the window goes).
  void StoreSettings() const;

 private:
  void FillRows();
  bool InitEngine();

  atomtab& atoms_;
  ReliabilityTable reliability_;
  aes statistic_;
  DerivatizationUndo derivatization_;
  ElemComp engine_;
  spectrum spectrum_;
  std::vector<ClassInfo> classes_;
  std::ostringstream trace_;
  std::vector<std::size_t> order_;
  std::function<void(uint32_t)> ratingHook_;
  MassSource source_ = kStatistic;
  int statisticTenths_ = 980;
};
