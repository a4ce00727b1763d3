/*
 * Turns a peak list into arrays indexed by nominal mass, splits it into clusters, and converts to
 * and from TranSpec. from_transpec hands its peaks to SetPeaks, which fills peaks, intensities and
 * thresholds and then lets Group alternate find_clusters with raise_thresholds until nothing
 * changes. Intensities and thresholds are indexed directly by mass up to highestMass, while peaks,
 * groups and the filled aes vectors are 1-based with a filler in slot 0. The norms and to_transpec
 * only read this state.
 */
#include "spectra/peak_spectrum.h"

#include <cmath>
#include <new>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/transpec.h"

void spectrum::ClearPeaks() {
  peaks.assign(1, peak{});
  intensities.clear();
  thresholds.clear();
  groups.clear();
  highestMass = 0;
  nonZeroCount = 0;
  groupCount = 0;
}

// The source must not be this object's own peaks, as those are cleared before it is read. If two
// peaks share a mass, both stay in peaks but intensities keeps the later one.
bool spectrum::SetPeaks(const std::vector<peak>& source, const char* memoryMessage, float basePeak) {
  ClearPeaks();
  try {
    peaks.reserve(source.size() + 1);
    for (const peak& p : source) {
      if (p.mass < 1 || p.mass > kMaxMass) {
        WriteWarning("peak at mass " + std::to_string(p.mass) + " out of range skipped");
        continue;
      }
      peaks.push_back(p);
      highestMass = std::max(highestMass, static_cast<uint32_t>(p.mass));
    }
    intensities.assign(highestMass + 1, 0.0f);
    thresholds.assign(highestMass + 1, kStartThreshold);
  } catch (const std::bad_alloc&) {
    FatalError(memoryMessage);
    ClearPeaks();
    return false;
  }
  for (size_t i = 1; i < peaks.size(); ++i) intensities[static_cast<size_t>(peaks[i].mass)] = peaks[i].intensity;
  if (basePeak > 0.0f) {
    float base = 0.0f;
    for (uint32_t m = 1; m <= highestMass; ++m) base = std::max(base, intensities[m]);
    // An infinite base, an empty spectrum or one already at the wanted height is left unscaled.
    // With basePeak 100 and a largest intensity of 50, an intensity of 20 becomes 100 * 20 / 50 =
    // 40.
    if (base > 0.0f && base != basePeak && std::isfinite(base)) {
      // The product first, then the quotient, in single precision.
      for (uint32_t m = 1; m <= highestMass; ++m) intensities[m] = basePeak * intensities[m] / base;
      for (size_t i = 1; i < peaks.size(); ++i) peaks[i].intensity = basePeak * peaks[i].intensity / base;
    }
  }
  for (uint32_t m = 1; m <= highestMass; ++m) nonZeroCount += intensities[m] != 0.0f ? 1 : 0;
  Group();
  return true;
}

void spectrum::Group() {
  // Each further round needs at least one raised threshold, and raising stops above 1.0, so the
  // loop ends even if a group stays too wide. The last pass of find_clusters therefore matches the
  // final thresholds.
  do {
    find_clusters();
  } while (!raise_thresholds());
}

bool spectrum::from_transpec(const TranSpec& ts, atomtab& atoms) {
  ClearPeaks();
  identText.reset();
  name.reset();
  gcData.reset();
  aesCount = 0;
  aesElements.clear();
  aesFirst.clear();
  aesSecond.clear();
  molWeight = 0;
  structurePresent = false;

  ident = ts.ident;
  identText = std::string(ts.identText.c_str() != nullptr ? ts.identText.c_str() : "");
  name = std::string(ts.name.c_str() != nullptr ? ts.name.c_str() : "");

  const int n = ts.PeakCount();
  if (n <= 0) {
    LogInputError("no peaks");
    return false;
  }
  std::vector<peak> source;
  source.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) source.push_back({ts.masses(KPOS, i), ts.intensities(KPOS, i)});
  // Thresholds start afresh here; the readers set their own before grouping.
  if (!SetPeaks(source, "out of memory (spectrum)", kBasePeak)) return false;

  if (ts.hasGcData) {
    std::array<float, 6> gc{};
    for (int i = 0; i < 6; ++i) gc[static_cast<size_t>(i)] = ts.gcData[i];
    gcData = gc;
  }

  const int k = ts.aesSymbols.x1_used;
  // A symbol list longer than the element table is ignored whole, leaving aesCount at 0.
  if (k > 0 && static_cast<unsigned>(k) <= atoms.count) {
    aesElements.assign(1, 0);
    aesFirst.assign(1, 0.0f);
    aesSecond.assign(1, 0.0f);
    for (int i = 1; i <= k; ++i) {
      const char* sym = ts.aesSymbols(KPOS, i).c_str();
      const std::string symbol(sym != nullptr ? sym : "");
      // An unknown symbol is left out of all three vectors, which keeps them parallel; of three
      // symbols with one unknown, aesCount becomes 2.
      if (!atoms.has_sym(symbol)) {
        LogInputError(symbol + ":Unknown element required(spectrum)");
        continue;
      }
      aesElements.push_back(static_cast<int32_t>(atoms.get_nu_by_sym(symbol)));
      aesFirst.push_back(ts.aesAverages(KPOS, i));
      aesSecond.push_back(ts.aesDeviations(KPOS, i));
    }
    aesCount = static_cast<uint32_t>(aesElements.size() - 1);
  }

  molWeight = static_cast<int32_t>(ts.molWeight);

  // Built aside and assigned at the end, so an unknown element leaves the previous formula in
  // place. Repeated symbols add up, and the mass stays 0, which means not yet computed.
  EmpForm built(atoms);
  for (int i = 1; i <= ts.formulaSymbols.x1_used && i <= ts.formulaCounts.x1_used; ++i) {
    const char* sym = ts.formulaSymbols(KPOS, i).c_str();
    const std::string symbol(sym != nullptr ? sym : "");
    if (!atoms.has_sym(symbol)) {
      WriteWarning(symbol + ": unknown element occured");
      return false;
    }
    built.CountOf(symbol) += ts.formulaCounts(KPOS, i);
  }
  formula = built;
  return true;
}

void spectrum::find_clusters() {
  groups.clear();
  groups.emplace_back();
  groupCount = 0;
  // Starts at 2 so that the first mass above its threshold opens a group at once.
  uint32_t gap = 2;
  uint32_t first = 0;
  bool open = false;
  auto close = [&](uint32_t last) {
    auto c = std::make_unique<cluster>(first, last, &intensities[first]);
    groups.push_back(std::move(c));
    ++groupCount;
    open = false;
  };
  for (uint32_t m = 1; m <= highestMass; ++m) {
    if (intensities[m] > thresholds[m]) {
      if (gap >= 2) {
        first = m;
        open = true;
      }
      gap = 0;
    } else {
      ++gap;
      // One mass at or below its threshold is bridged, two in a row end the group. With 50, 51 and
      // 53 above, 52 is bridged, and at 55 the group closes as 50 to 53.
      if (gap == 2 && open) close(m - 2);
    }
  }
  if (open) close(highestMass);
}

bool spectrum::raise_thresholds() {
  bool unchanged = true;
  for (uint32_t g = 1; g <= groupCount; ++g) {
    const cluster& c = *groups[g];
    if (c.last - c.first + 1 <= kMaxGroupSpan) continue;
    // Only a raise counts as a change: a group whose thresholds are all past 1.0 stays as it is.
    for (uint32_t m = c.first; m <= c.last; ++m) {
      if (thresholds[m] <= 1.0f) {
        // Raising thresholds across the whole span makes weak masses drop out, which can split the
        // group on the next pass.
        thresholds[m] += 0.1f;
        unchanged = false;
      }
    }
  }
  return unchanged;
}

double spectrum::norm() const {
  double sum = 0;
  for (uint32_t m = 10; m <= highestMass; ++m)
    if (intensities[m] >= thresholds[m]) sum += static_cast<double>(intensities[m]) * intensities[m];
  // A sum of 0 gives 1.0, so that dividing by the norm stays defined.
  return sum == 0 ? 1.0 : std::sqrt(sum);
}

double spectrum::cluster_norm() const {
  double sum = 0;
  for (uint32_t g = 1; g <= groupCount; ++g) sum += groups[g]->sqsum();
  return sum == 0 ? 1.0 : std::sqrt(sum);
}

bool spectrum::to_transpec(TranSpec& ts) const {
  auto fail = [&ts]() {
    TranSpec::LogError("peak_spectrum.cpp", __LINE__, "out of memory");
    ts.SetValid(false);
    return false;
  };
  ts.SetValid(true);
  ts.ident = ident;
  ts.identText = identText ? identText->c_str() : "";
  ts.casNumber = "";
  ts.name = name ? name->c_str() : "";
  ts.basePeak = 0;
  ts.basePeakIntensity = 0.0f;

  int m = 0;
  // Counted with the same test as the filling loop below, so the arrays fit exactly. Reading
  // intensities rather than peaks gives ascending masses without repeats.
  for (uint32_t k = 1; k <= highestMass; ++k) m += intensities[k] != 0.0f ? 1 : 0;
  ts.masses.FREE();
  ts.intensities.FREE();
  ts.masses.ReAlloc(KPOS, m);
  ts.intensities.ReAlloc(KPOS, m);
  if (!ts.masses.ok || !ts.intensities.ok) return fail();
  ts.masses.x1_used = m;
  ts.intensities.x1_used = m;
  int j = 0;
  for (uint32_t k = 1; k <= highestMass; ++k) {
    if (intensities[k] == 0.0f) continue;
    ++j;
    ts.masses(KPOS, j) = static_cast<int32_t>(k);
    ts.intensities(KPOS, j) = intensities[k];
  }

  ts.hasGcData = gcData.has_value();
  if (gcData)
    for (int i = 0; i < 6; ++i) ts.gcData[i] = (*gcData)[static_cast<size_t>(i)];

  const atomtab* t = formula.table;
  // NumElements is 0 without a table, so hasElements also guarantees that t is not null below.
  const bool hasElements = formula.NumElements() > 0;
  if (aesCount > 0 && hasElements && t != nullptr) {
    const int k = static_cast<int>(aesCount);
    ts.aesSymbols.FREE();
    ts.aesAverages.FREE();
    ts.aesDeviations.FREE();
    ts.aesSymbols.ReAlloc(KPOS, k);
    ts.aesAverages.ReAlloc(KPOS, k);
    ts.aesDeviations.ReAlloc(KPOS, k);
    if (!ts.aesSymbols.ok || !ts.aesAverages.ok || !ts.aesDeviations.ok) return fail();
    for (int i = 1; i <= k; ++i) {
      const auto e = static_cast<unsigned>(aesElements[static_cast<size_t>(i)]);
      // aesElements holds positions in the element table; one outside it is written as an empty
      // symbol, and a negative one becomes a large unsigned value that fails the same test.
      ts.aesSymbols(KPOS, i) = e >= 1 && e <= t->count ? t->symbol[e].c_str() : "";
      ts.aesAverages(KPOS, i) = aesFirst[static_cast<size_t>(i)];
      ts.aesDeviations(KPOS, i) = aesSecond[static_cast<size_t>(i)];
    }
    ts.aesSymbols.x1_used = k;
    ts.aesAverages.x1_used = k;
    ts.aesDeviations.x1_used = k;
  } else {
    ts.aesSymbols.x1_used = 0;
    ts.aesAverages.x1_used = 0;
    ts.aesDeviations.x1_used = 0;
  }

  ts.molWeight = static_cast<uint32_t>(molWeight);

  if (hasElements) {
    const int k = static_cast<int>(formula.NumElements());
    ts.formulaSymbols.FREE();
    ts.formulaCounts.FREE();
    ts.formulaSymbols.ReAlloc(KPOS, k);
    ts.formulaCounts.ReAlloc(KPOS, k);
    if (!ts.formulaSymbols.ok || !ts.formulaCounts.ok) return fail();
    int i = 0;
    for (unsigned e = 1; e <= t->count && e <= formula.counts.size(); ++e) {
      if (formula.counts[e - 1] == 0) continue;
      ++i;
      ts.formulaSymbols(KPOS, i) = t->symbol[e].c_str();
      ts.formulaCounts(KPOS, i) = formula.counts[e - 1];
    }
    ts.formulaSymbols.x1_used = k;
    ts.formulaCounts.x1_used = k;
  }
  return true;
}
