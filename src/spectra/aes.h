// Evaluation of a mass spectrum together with its atomic-emission (AES) element data: proposes molecular
// masses above the strongest peak of the last peak group and ranks the formulas in that window by how
// well their element-to-carbon ratios match the AES ratios.
#pragma once

#include <array>
#include <iosfwd>
#include <vector>

#include "kernel/foundation/lists.h"
#include "spectra/empform.h"
#include "spectra/formgen.h"

class atomtab;
class spectrum;

class aes {
 public:
  // Widest mass window above the last peak group; the distance statistic ends there.
  static constexpr unsigned kMaxTolerance = 60;
  // A formula that cannot be compared with the AES ratios gets this score.
  static constexpr float kNoScore = 1e7f;

  bool valid = false;
  atomtab* table = nullptr;
  std::vector<unsigned> lower;  // per element, 1..count
  std::vector<unsigned> upper;
  // 4000, not the 3847 the table adds up to: the reliability cut-offs were tuned with 4000, which is why a
  // distance of 2 stays out at 99 % (37 / 4000 < 0.01).
  int freqTotal = 4000;
  // How often the molecular mass lies d mass units above the strongest peak of the last peak group.
  std::array<int, kMaxTolerance + 1> freq{};
  bool verbose = true;
  unsigned lastPeak = 0;
  unsigned tolerance = 0;
  std::vector<float> aesAverage;  // per element, 1..count; 0 when the AES data does not report it
  std::vector<float> aesDeviation;
  formgen gen;
  FixOrdList<EmpForm> candidates;

  aes();

  // Prepares the search for one spectrum: the elements of its AES data are required, every other one
  // except carbon is excluded, and the window is [lastPeak, lastPeak + tol]. False, with the reason in
  // the error log, for a spectrum without peak groups or a tolerance above kMaxTolerance.
  bool init(const spectrum& s, atomtab& t, unsigned tol);

  // Writes the frequency limit and the possible molecular masses to `out`, then rates every formula of
  // the window that is possible, an even-electron ion and at a possible mass; keeps the maxCount best with
  // a score of at most maxScore. With `verbose` each rated formula is listed too. Returns 0.
  int calc_formulas(float maxScore, unsigned maxCount, float reliability, std::ostream& out);

  // The smallest relative frequency a distance needs at this reliability (in percent).
  static float FrequencyLimit(float reliability);
  // freq(d) / freqTotal; 0 for a distance outside the table.
  float RelativeFrequency(unsigned d) const;
  // The larger of the deviations |count(j) / count(C) - average(j)| / deviation(j) over the elements the
  // AES data reports; kNoScore without carbon or for an element reported with deviation 0.
  float Score(const EmpForm& f) const;
};
