// Element composition limits of one spectrum: per-element atom count bounds and a DBE range from the atom
// table narrowed by the switched-on class information, candidate molecular formulas per molecular mass,
// their rating by the match value, and the suggestion of the best at a statistical reliability.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "spectra/empform.h"

class ClassInfo;
class ReliabilityTable;
class atomtab;
class spectrum;

class ElemComp {
 public:
  static constexpr uint32_t kNoBound = 10000000;
  static constexpr int kMaxSuggested = 50;

  ElemComp() = default;
  ElemComp(const ElemComp&) = delete;
  ElemComp& operator=(const ElemComp&) = delete;

  bool Init(atomtab& table, const spectrum& s, ReliabilityTable& rel, const std::vector<ClassInfo>& infos,
            float reliability, int maxCount, std::ostream& trace);
  bool CalcBorders(const std::vector<ClassInfo>& infos, std::ostream& trace);
  bool GenerateCandidates(std::ostream& trace);
  bool FirstCandidate();
  bool CandidatesDone() const { return cursor_ >= candidates.size(); }
  // Rates the candidate under the cursor into `rated` and returns the rated copy.
  EmpForm RateNextCandidate();
  // The same with the candidate's match value (matchvalue_clusters) computed elsewhere, e.g. in a process of
  // its own for each candidate.
  // A stopped match value (FitStopped) is no rating: nothing is stored and the cursor stays.
  EmpForm RateNextCandidate(float matchValue);
  // Rates the candidate under the cursor with a stop request for its fit; false, with nothing stored and
  // the cursor where it was, when the stop was seen (or nothing is left to rate).
  bool RateNextCandidate(const std::atomic<int>* stop, EmpForm& ratedCopy);
  bool SelectSuggested(std::ostream& trace);
  // Adds a nominal molecular mass to try, keeping the list ascending.
  void AddMass(uint32_t m);

  bool ok = false;
  atomtab* atom_table = nullptr;
  const spectrum* spec = nullptr;
  ReliabilityTable* rel_table = nullptr;
  float reliability = 50.0f;
  int max_count = 0;
  uint32_t n_candidates = 0;
  uint32_t n_suggested = 0;
  uint32_t reliability_used = 0;
  int ion_type = EmpForm::kOEI;
  bool narrowed = false;
  std::vector<uint32_t> masses;
  std::vector<EmpForm> candidates;
  std::vector<EmpForm> rated;
  std::vector<EmpForm> suggested;
  uint32_t dbemin = 0;
  uint32_t dbemax = kNoBound;
  std::vector<unsigned> lower, upper;  // 1-based over the atom table's elements

 private:
  void ApplySum(const std::vector<std::string>& elem, const std::vector<uint32_t>& lo, const std::vector<uint32_t>& hi);
  void ApplyDbe(uint32_t lo, uint32_t hi);
  void PrintBounds(std::ostream& trace, const std::vector<unsigned>& b) const;
  std::size_t cursor_ = 0;
};
