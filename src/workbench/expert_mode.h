// Expert Mode: the whole way from a spectrum to ranked structures in one run - classify the spectrum,
// select the class information the answers support, propose molecular masses from the last peak group,
// rate candidate formulas, derive the generator input from the first suggested formula, generate the
// structures of every suggested formula and rank them by the fragments of the reaction folder's
// mechanisms. Runs without widgets: the window runs it on a worker, the headless run calls it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "workbench/structure_ranking.h"
#include "workbench/structure_records.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/molecule.h"
#include "spectra/empform.h"
#include "spectra/molecule_mm.h"
#include "spectra/peak_spectrum.h"
#include "spectra/transpec.h"

class ClassErg;
class atomtab;

class ExpertMode {
 public:
  // The texts the run fills, by the number of their field in the window.
  enum Field {
    kPrecisionYes = 1300, kPrecisionNo = 1299, kPrecisionAdd = 1298, kNumberAdd = 1297,
    kClassifiersYes = 1304, kClassifiersNo = 1303, kSubstructuresYes = 1302, kSubstructuresNo = 1301,
    kPrecisionMasses = 1305, kPrecisionBrisko = 1306, kCandidatesBrisko = 1307, kMasses = 1312,
    kPrecisionResult = 1311, kCandidatesResult = 1310, kMolecules = 1313, kTime = 1314,
    kAnalyzed = 1315, kBestMatch = 1316
  };
  static const std::vector<int>& ResultFields();

  // What the run takes from the program's settings and paths.
  struct Settings {
    float yesPrecision = 95, noPrecision = 95, goodlistPrecision = 90;
    int32_t goodlistEntries = 0;
    float massPrecision = 98, briskoMinPrecision = 95;
    int32_t briskoMaxCandidates = 0;
    std::string classifierFile, classInfoFile, learnFile, reactionFolder, tmpFolder, errorLog;
    // The folder of the generator's files ("karven.err", "karven.out"; empty: the temporary folder).
    std::string runFolder;
    bool orderly = false, writeInput = false, noStore = false;
    // At most this many structures per formula (0: all); for tools that must end on large formulas.
    int64_t maxStructuresPerFormula = 0;
    // When not empty, these formulas stand in place of the element composition's suggestions: the
    // restrictions and the ranking can then be judged on their own (evaluation tools).
    std::vector<EmpForm> formulas;
    // When set, the run writes its intermediate figures here: every classifier answer, the classes switched
    // on, the element bounds and DBE range, the masses tried and every rated candidate with its match value.
    std::ostream* trace = nullptr;
    // The settings and option flags of the paths record as they are now.
    static Settings FromPaths();
  };

  enum class End { kFinished, kAborted, kStopped };
  struct Outcome {
    End end = End::kStopped;
    std::vector<std::string> messages;  // in the order they are shown
  };
  using TextSink = std::function<void(int field, const std::string& text)>;

  explicit ExpertMode(atomtab& atoms);
  ~ExpertMode();
  ExpertMode(const ExpertMode&) = delete;
  ExpertMode& operator=(const ExpertMode&) = delete;

  // Copies the spectrum and prepares its working record. False when it has no ratable peaks.
  bool SetSpectrum(const TranSpec& spectrum);
  const TranSpec& SpectrumCopy() const { return spectrumCopy_; }

  // The parameter texts (fields whose value is 0 stay out) and every result field empty.
  static std::map<int, std::string> ParameterTexts(const Settings& s);

  // The masses b + d for every distance d with frequency(d) / total at least (100 - precision) / 100,
  // ascending.
  static std::vector<uint32_t> CandidateMasses(uint32_t base, float massPrecision);

  // The whole run; `texts` gets every text as it changes (from this thread). The abort request is looked
  // at per candidate rating, per generator return and per fragment.
  Outcome Run(const Settings& settings, const StructureRanking::Stop& stop, const TextSink& texts);

  // Copies, safe while a run goes on. Results, ViewList and ViewStructures rebuild every molecule (for
  // short lists); the windows take the records and ViewSource, which read one molecule at a time.
  std::vector<MOLECULE> Results() const;
  // The generated structures as their records, oldest first, and their number.
  StructureRecords Records() const;
  std::size_t ResultCount() const;
  // The bytes the result lists hold in memory: generated and ranked structures.
  std::size_t ResultBytes() const;
  bool Ranked() const;
  // What View hands over: after a complete run the ranked structures (best first) named by their match,
  // otherwise the generated structures (newest first) without names.
  std::vector<std::pair<MOLECULE, std::string>> ViewList() const;
  // The same structures with their ratings; `named` tells whether they are the ranked ones.
  std::vector<std::pair<MOLECULE, float>> ViewStructures(bool& named) const;
  // The same as a source over a copy of the records, which reads each molecule only as it is handed over.
  structure_handover::StructureSource ViewSource(bool& named) const;
  std::vector<float> RankedRatings() const;
  std::vector<EmpForm> Formulas() const;
  // The run's first step: the answers of every classifier of `classifierFile` on the spectrum, added to
  // `results` in name order (of equal names the one read later first); false when the classifiers cannot be
  // set up on it.
  bool ClassResults(const std::string& classifierFile, std::vector<ClassErg>& results) const;

 private:
  struct RunState;
  bool Classify(RunState& run);
  bool LoadLearnFile(RunState& run);
  bool ProposeFormulas(RunState& run);
  bool PrepareInput(RunState& run);
  bool Generate(RunState& run);
  bool RankStructures(RunState& run);

  atomtab& atoms_;
  TranSpec spectrumCopy_;
  spectrum spectrum_;
  mutable std::mutex mutex_;  // guards what the windows read while a run goes on
  // A rated structure: its rating and its place in results_.
  struct RankedEntry {
    float value;
    std::size_t result;
  };
  StructureRecords results_;  // oldest first
  std::vector<RankedEntry> ranked_;  // by rating, ascending
  std::vector<EmpForm> formulas_;
  bool rankedDone_ = false;
};
