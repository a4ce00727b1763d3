// The molecular formula generator without its window: every formula of a mass window inside the atom
// table's element intervals is enumerated and counted by kind (all, possible ions, odd- and even-electron
// ions); with View on, the best of them by a ranking are kept: the distance to a molecular mass, the fit
// of the isotope pattern (with hydrogen losses) to an observed peak group, or a value combining the mass
// distance and the isotope ratios A+1/A and A+2/A.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/foundation/lists.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "workbench/derivatization_undo.h"

class atomtab;
class TranSpec;

class SumoraModel {
 public:
  enum Kind { kTotal = 0, kIons = 1, kOEI = 2, kEEI = 3 };
  enum Ranking { kDistance = 0, kSimilarity = 1, kCombined = 2 };
  static constexpr const char* kBadInterval = "Bad mass interval";
  static constexpr const char* kBadRankInterval = "Bad Mass Interval";
  static constexpr const char* kBadPeakGroup = "Bad peak group!";
  static constexpr const char* kPeakRefused = "Mass range: 1-999\nIntensity range: 0.0001-100\nNumber of peaks: 1-10";
  static constexpr const char* kFinished = "Computation finished successfully !";
  static constexpr const char* kAborted = "Computation aborted !";
  static constexpr const char* kInvalidBounds = "Invalid Atom Intervall!";
  static constexpr float kNoMatch = 1000000.0f;
  static constexpr std::size_t kMaxPeaks = 10;

  struct Settings {
    bool view = false;
    bool high_resolution = false;
    unsigned display_count = 100;
    double lower = 0.0;
    double upper = 0.0;
    double rank_mass = 0.0;
    int kind = kOEI;
    int ranking = kDistance;
    int losses = 5;
    bool ignore_a3 = false;
    bool isotope_test = false;
    float max_error1 = 0.1f;  // of A+1/A
    float max_error2 = 0.1f;  // of A+2/A
  };
  struct Counts {
    long total = 0;
    long ions = 0;
    long oei = 0;
    long eei = 0;
  };
  struct Peak {
    unsigned mass = 0;
    double intensity = 0.0;
  };

  explicit SumoraModel(atomtab& table);

  // The masses and the peak list from the spectrum's last peak group (its largest mass gives the lower,
  // upper and ranking mass); nothing without peaks.
  void SetSpectrum(const TranSpec& spectrum);

  Settings settings;

  // The observed peak group, sorted by mass, at most 10 peaks. A mass already listed gets the new
  // intensity. False (nothing changes) outside 1..999 and 0.0001..100 or with the list full.
  bool AddPeak(unsigned mass, double intensity);
  void DeletePeak(std::size_t index);
  const std::vector<Peak>& peaks() const { return peaks_; }
  // "%3d:%7.3f" of a peak.
  static std::string PeakItem(const Peak& peak);
  // The mass of the most intense peak (the first of equal ones); 0 before any peak.
  unsigned mass_of_a() const { return mass_of_a_; }
  // The middle of the mass interval for the ranking mass; false for a reversed interval.
  bool MiddleOfInterval();

  // "Elements:" and every element whose interval is not 0..255, "%-2s  [%3d;%3d]", then the
  // restrictions switched on.
  std::string BoundsText() const;
  // Every element's upper limit is at least its lower one (else kInvalidBounds is shown).
  bool BoundsConsistent() const;

  // Checks the settings and clears the results: "" when a run may start, else the message to show. A run
  // takes the derivatisation setting again: Undo becomes available when one is set.
  std::string PrepareRun();
  enum class End { kFinished, kStopped };
  // The enumeration. `refresh` gets the counts at totals 1, 2, .., 10, 20, .., 100, 200, .., 1000, 2000, ..
  // (runs on the worker; it must only pass them on). A stop seen ends it with the results kept so far.
  End Run(const std::atomic<int>* stop, const std::function<void(const Counts&)>& refresh);

  const Counts& counts() const { return counts_; }
  // The kept formulas, the best first (after a run; a run going on shows none).
  const std::vector<EmpForm>& Results() const { return shown_; }
  // Writes every kept formula, one a line, through a temporary file; false with the reason.
  bool Save(const std::string& path, std::string* error) const;

  // The derivatisation turned back on every kept formula, and again forth; false, nothing changed, when
  // not available. The values stay.
  bool Undo() { return derivatization_.Undo(shown_); }
  bool Redo() { return derivatization_.Redo(shown_); }
  // The entries of the result list's context menu: "Save", "Vedra", "KARVEN", with "Undo Manipulation"
  // or "Redo Manipulation" when a derivatisation is set; none while the list is empty or a run goes on.
  std::vector<std::string> MenuEntries(bool idle) const;

  // The rankings and the isotope filter of one formula (after PrepareRun).
  bool PassesIsotopeTest(const EmpForm& formula) const;
  float RateSimilarity(const EmpForm& formula, const std::atomic<int>* stop, bool* stopped) const;
  float RateCombined(const EmpForm& formula) const;

 private:
  // The kept formulas become the shown ones.
  End Ended(End end);
  bool ReadPeakGroup();
  void FindMassOfA();
  double MassOf(EmpForm& formula) const;
  // The isotope ratios A+1/A and A+2/A of a pattern at its strongest mass.
  static std::pair<float, float> Ratios(const cluster& pattern, unsigned a);

  atomtab& table_;
  std::vector<Peak> peaks_;
  unsigned mass_of_a_ = 0;
  cluster observed_;
  float observed_norm_ = 0.0f;
  float observed_r1_ = 0.0f;
  float observed_r2_ = 0.0f;
  FixOrdList<EmpForm> results_;
  std::vector<EmpForm> shown_;
  DerivatizationUndo derivatization_;
  Counts counts_;
};
