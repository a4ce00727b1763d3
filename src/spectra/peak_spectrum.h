// The working form of one mass spectrum for the elemental-composition code: intensities indexed by
// nominal mass, a noise threshold per mass, and the split into peak groups (an ion and its isotopes).
// Per-mass arrays are indexed 1..highest mass; peaks, groups and AES entries from 1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/molecule/molecule.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/structform.h"

class TranSpec;
class atomtab;

struct peak {
  int32_t mass = 0;
  float intensity = 0.0f;
};

class spectrum {
 public:
  // The noise thresholds (0.05 rising to 1.05) and the rules on a group's largest intensity read as
  // percent of the base peak: a spectrum from outside (a library file with its base peak at 999, a
  // document record) is put on that scale before it is grouped, or its noise forms long groups.
  static constexpr float kBasePeak = 100.0f;
  static constexpr float kStartThreshold = 0.05f;
  // Groups longer than this are split by raising their noise level.
  static constexpr unsigned kMaxGroupSpan = 12;
  // Masses above this are refused: an intensity array of that size is no mass spectrum.
  static constexpr int32_t kMaxMass = 100000;

  uint32_t highestMass = 0;
  uint32_t nonZeroCount = 0;
  uint32_t groupCount = 0;
  std::vector<float> intensities;  // highestMass + 1 entries
  std::vector<float> thresholds;
  std::vector<peak> peaks;  // index 0 unused
  std::vector<std::unique_ptr<cluster>> groups;  // index 0 unused
  int32_t molWeight = 0;
  EmpForm formula;
  uint32_t ident = 0;
  std::optional<std::string> identText;
  std::optional<std::string> name;
  std::optional<std::array<float, 6>> gcData;
  uint32_t aesCount = 0;
  std::vector<int32_t> aesElements;  // index 0 unused
  std::vector<float> aesFirst;
  std::vector<float> aesSecond;
  bool structurePresent = false;
  bool structureInconsistent = false;
  // Room for the structure as a kernel molecule; the spectrum code itself never fills it.
  MOLECULE molecule;
  structform structure;

  spectrum() = default;

  // The record of `ts` with its intensities on the kBasePeak scale.
  bool from_transpec(const TranSpec& ts, atomtab& atoms);
  bool to_transpec(TranSpec& ts) const;
  double norm() const;
  double cluster_norm() const;
  void find_clusters();
  bool raise_thresholds();

  float intensity(uint32_t m) const { return m < intensities.size() ? intensities[m] : 0.0f; }
  float threshold(uint32_t m) const { return m < thresholds.size() ? thresholds[m] : 0.0f; }
  const cluster& group(uint32_t i) const { return *groups[i]; }

  // Peaks in source order: the intensities by mass, thresholds at the start value, then the grouping
  // loop. Masses below 1 or above kMaxMass are left out with a warning. With `basePeak` above 0 the
  // intensities (of the masses and of the peaks) are first scaled so that the largest gets basePeak (as
  // TranSpec::Normalize does; nothing changes when no intensity is positive). False when storage ran out.
  bool SetPeaks(const std::vector<peak>& source, const char* memoryMessage, float basePeak = 0.0f);
  // find_clusters and raise_thresholds until no threshold is raised.
  void Group();
  // Empties peaks, intensities, thresholds and groups.
  void ClearPeaks();
};
