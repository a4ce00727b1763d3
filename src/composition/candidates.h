// Short lists of candidate molecular formulas for one nominal molecular mass, ranked before the costly
// match value: per peak group the ion formulas whose isotope pattern (with hydrogen losses) explains the
// group best, and a merge that ranks the molecular formulas by how well they explain the molecular-ion
// group and how many fragment groups one of their sub-formulas explains.
#pragma once

#include <cstdint>
#include <vector>

#include "composition/pattern_buffer.h"
#include "kernel/foundation/lists.h"
#include "spectra/empform.h"

class atomtab;
class cluster;
class spectrum;

class GroupCandidates {
 public:
  static constexpr uint32_t kMolIonKept = 500;
  static constexpr uint32_t kFragmentKept = 10;
  static constexpr uint32_t kNoBound = 10000000;
  // The unrated formulas of a molecular ion without a usable pattern stop at this many (some hundred MB),
  // so that a mass far beyond the spectrum cannot take all memory; unrated_cut tells that some were left out.
  static constexpr uint32_t kUnratedKept = 1000000;

  const cluster* group = nullptr;
  atomtab* atom_table = nullptr;
  uint32_t try_masses[2] = {0, 0};
  uint32_t try_count = 0;
  const unsigned* lower = nullptr;  // 1-based, per element of the table
  const unsigned* upper = nullptr;
  uint32_t dbemin = 0;
  uint32_t dbemax = 0;
  bool mol_ion = false;
  bool no_pattern = false;
  bool too_light = false;
  bool unrated_cut = false;
  std::vector<unsigned> zero_lower;
  int ion_type = EmpForm::kOEI;
  FixOrdList<EmpForm> kept;
  OrdList<EmpForm> unrated;

  // Group i of s (1-based); i beyond the group count stands for the molecular ion of mass m.
  GroupCandidates(const spectrum& s, uint32_t i, atomtab& table, uint32_t m, const unsigned* lowerBounds,
                  const unsigned* upperBounds, uint32_t dbeMin, uint32_t dbeMax);
  GroupCandidates(const GroupCandidates&) = delete;
  GroupCandidates& operator=(const GroupCandidates&) = delete;

  void Generate();
  // Keeps the best formula and each next one while its value is below a x the best and below b x the one
  // before it; the first that fails goes with everything after it.
  void Prune(float a, float b);
  // How much of the group the formula's pattern and its hydrogen-loss copies leave unexplained (0 none).
  float Rate(EmpForm& formula);
  void ChooseMasses();

  OrdList<EmpForm>& Result() { return mol_ion && no_pattern ? unrated : kept; }

 private:
  // The formulas of one mass that meet the sum-formula restrictions, the DBE range and (ionType not 0)
  // the ion type, in the enumerator's order; `pattern` is null when the formula's pattern is not needed.
  // visit() answers false to stop the enumeration.
  template <class Visit>
  void Enumerate(uint32_t mass, const unsigned* lowerBounds, uint32_t dmin, uint32_t dmax, int ionType,
                 bool withPattern, Visit visit);
  // Rate with the formula's pattern already built and the group already scaled.
  float RateWith(EmpForm& formula, const PatternBuffer& pattern);

  PatternBuffer scaled_;  // the group, its largest intensity 1, as Rate makes it
  PatternBuffer work_;
};

class EmpFormLists {
 public:
  static constexpr uint32_t kMergedKept = 50;

  std::vector<OrdList<EmpForm>> lists;  // list i at i - 1; list n holds the molecular ion's formulas
  uint32_t n = 0;
  FixOrdList<EmpForm> merged;
  atomtab* atom_table = nullptr;

  EmpFormLists(uint32_t count, atomtab& table);

  // A copy of the formula into list i (1..n); false for a list that does not exist.
  bool Insert(uint32_t i, const EmpForm& formula);
  void Merge();
  float FragmentScore(const EmpForm& r);
};

// The candidates of one molecular mass m, best first: a list per peak group and one for the molecular
// ion, fragment lists pruned, then merged (at most 50). `ionType` is required of molecular formulas.
void CandidatesForMass(const spectrum& s, atomtab& table, uint32_t m, const unsigned* lowerBounds,
                       const unsigned* upperBounds, uint32_t dbeMin, uint32_t dbeMax, int ionType,
                       std::vector<EmpForm>& out);
