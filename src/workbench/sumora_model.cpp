/*
 * Enumerates the formulas within a mass interval and the table's element limits, counts them by
 * kind and keeps the best rated. Peaks and settings come first, then PrepareRun, which derives the
 * observed pattern and sets the length of results_, then Run, which keeps formulas only if that
 * length is above 0. Both ways out of Run pass through Ended, which copies results_ into shown_,
 * the list the menu depends on.
 */
#include "workbench/sumora_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "composition/nlpql.h"
#include "spectra/atomtab.h"
#include "spectra/formgen.h"
#include "spectra/peak_spectrum.h"
#include "spectra/transpec.h"
#include "workbench/bounds_text.h"
#include "workbench/formula_rows.h"

SumoraModel::SumoraModel(atomtab& table) : table_(table) { derivatization_.Init(table_); }

void SumoraModel::SetSpectrum(const TranSpec& spectrum) {
  peaks_.clear();
  ::spectrum s;
  // A spectrum that cannot be used leaves the peak list empty but the interval and ranking mass as
  // they were.
  if (!s.from_transpec(spectrum, table_) || s.groupCount == 0) return;
  // Groups are numbered from 1, so groupCount itself names the last one.
  const cluster& last = s.group(s.groupCount);
  const unsigned m = last.max_mass();
  settings.lower = settings.upper = settings.rank_mass = m;
  for (unsigned i = last.first; !last.empty() && i <= last.last && peaks_.size() < kMaxPeaks; ++i)
    peaks_.push_back({i, static_cast<double>(last.value(i))});
  FindMassOfA();
}

std::string SumoraModel::PeakItem(const Peak& peak) {
  char item[48];
  std::snprintf(item, sizeof item, "%3d:%7.3f", static_cast<int>(peak.mass), peak.intensity);
  return item;
}

bool SumoraModel::AddPeak(unsigned mass, double intensity) {
  const auto same = std::find_if(peaks_.begin(), peaks_.end(), [&](const Peak& p) { return p.mass == mass; });
  // A full list still accepts a new intensity for a mass it already holds.
  const bool full = same == peaks_.end() && peaks_.size() >= kMaxPeaks;
  // The intensity range is written as a negated test so that NaN, which fails every comparison, is
  // refused too.
  if (mass < 1 || mass > 999 || !(intensity >= 0.0001 && intensity <= 100.0) || full) return false;
  if (same != peaks_.end()) {
    same->intensity = intensity;
  } else {
    peaks_.push_back({mass, intensity});
    // ReadPeakGroup takes the first and last peak as the mass range, so the list must stay sorted.
    std::sort(peaks_.begin(), peaks_.end(), [](const Peak& a, const Peak& b) { return a.mass < b.mass; });
  }
  FindMassOfA();
  return true;
}

void SumoraModel::DeletePeak(std::size_t index) {
  if (index >= peaks_.size()) return;
  peaks_.erase(peaks_.begin() + static_cast<std::ptrdiff_t>(index));
  FindMassOfA();
}

// On equal intensities the lowest mass wins, as only a strictly greater one replaces it: 50 at
// mass 100 and 50 at 101 give 100. Without peaks the former mass stays.
void SumoraModel::FindMassOfA() {
  if (peaks_.empty()) return;
  const Peak* best = &peaks_.front();
  for (const Peak& p : peaks_)
    if (p.intensity > best->intensity) best = &p;
  mass_of_a_ = best->mass;
}

bool SumoraModel::MiddleOfInterval() {
  if (settings.upper < settings.lower) return false;
  settings.rank_mass = (settings.lower + settings.upper) / 2.0;
  return true;
}

std::string SumoraModel::BoundsText() const {
  return ElementLimitsText(table_, table_.lower, table_.upper) + RestrictionsText(table_);
}

bool SumoraModel::BoundsConsistent() const { return LimitsConsistent(table_.lower, table_.upper); }

bool SumoraModel::ReadPeakGroup() {
  if (peaks_.empty()) return false;
  const unsigned p = peaks_.front().mass, q = peaks_.back().mass;
  if (!(peaks_.back().intensity > 0.0)) return false;
  // Masses between the peaks that have no entry count as 0: peaks at 100 and 102 make three
  // values.
  std::vector<float> values(q - p + 1, 0.0f);
  for (const Peak& peak : peaks_) values[peak.mass - p] = static_cast<float>(peak.intensity);
  observed_.copy(cluster(p, q, values.data()));
  observed_norm_ = observed_.empty() ? 0.0f : observed_.norm();
  // The norm is the divisor in RateSimilarity, so it has to be positive.
  if (!(observed_norm_ > 0.0f)) return false;
  const auto [r1, r2] = Ratios(observed_, observed_.max_mass());
  observed_r1_ = r1;
  observed_r2_ = r2;
  return true;
}

// Intensities 80, 20 and 4 at a, a + 1 and a + 2 give 0.25 and 0.05. Nothing at a gives two zeros
// instead of a division by 0.
std::pair<float, float> SumoraModel::Ratios(const cluster& pattern, unsigned a) {
  const float at = pattern.value(a);
  if (!(at > 0.0f)) return {0.0f, 0.0f};
  return {pattern.value(a + 1) / at, pattern.value(a + 2) / at};
}

std::string SumoraModel::PrepareRun() {
  // Checked before anything is cleared: a bad interval leaves the former results in place, whereas
  // a bad peak group is found only after they are gone.
  if (settings.lower > settings.upper || settings.lower == 0.0) return kBadInterval;
  results_.clear();
  results_.setLen(0);
  shown_.clear();
  counts_ = Counts{};
  if (settings.view) {
    if (settings.ranking != kDistance && !ReadPeakGroup()) return kBadPeakGroup;
    // Set last, so that a refused or count-only run leaves length 0, which Run takes as the sign
    // to keep nothing. Ranking by distance needs no peak group.
    results_.setLen(settings.display_count);
  }
  derivatization_.StartRun();
  return {};
}

// Takes a formula it may change, because a nominal mass of 0 means not yet computed and is filled
// in.
double SumoraModel::MassOf(EmpForm& formula) const {
  if (settings.high_resolution) return formula.ExactMass();
  if (formula.mass == 0) formula.CalcMass();
  return formula.mass;
}

// Compares with the ratios ReadPeakGroup stored; the errors are absolute. With an observed ratio
// of 0.10 and a limit of 0.02, a computed 0.13 fails.
bool SumoraModel::PassesIsotopeTest(const EmpForm& formula) const {
  const cluster pattern(formula);
  const unsigned a = pattern.max_mass();
  if (a != mass_of_a_) return false;
  const auto [r1, r2] = Ratios(pattern, a);
  return std::fabs(r1 - observed_r1_) <= settings.max_error1 && std::fabs(r2 - observed_r2_) <= settings.max_error2;
}

float SumoraModel::RateSimilarity(const EmpForm& formula, const std::atomic<int>* stop, bool* stopped) const {
  cluster pattern(formula);
  if (settings.ignore_a3) pattern.truncate(2);
  const unsigned hydrogens = table_.hIndex >= 1 ? formula.Count(table_.hIndex - 1) : 0u;
  // At least one copy, and no more losses than the formula has hydrogens: 3 losses with 2
  // hydrogens give 3 copies, and a negative setting gives 1.
  const unsigned copies = std::min(static_cast<unsigned>(std::max(settings.losses, 0)), hydrogens) + 1;
  nlpql fit;
  fit.stop = stop;
  if (!fit.nlpqlinit(observed_, pattern, copies)) return kNoMatch;
  const double residual = fit.optimize();
  // kNoMatch is also the ordinary answer when the fit cannot be set up, so a stop needs its own
  // flag.
  if (fit.stopped) {
    *stopped = true;
    return kNoMatch;
  }
  return static_cast<float>(100.0 * std::sqrt(std::max(residual, 0.0)) / observed_norm_);
}

float SumoraModel::RateCombined(const EmpForm& formula) const {
  const cluster pattern(formula);
  const unsigned a = pattern.max_mass();
  if (a != mass_of_a_) return kNoMatch;
  const auto [r1, r2] = Ratios(pattern, a);
  EmpForm f = formula;
  const double m = MassOf(f);
  // Adding 1 to each deviation keeps an exact one from cancelling the others, and taking 1 off
  // makes a perfect match 0. A mass off by 1 and one ratio off by 0.5 give 2 x 1.5 - 1 = 2.
  return static_cast<float>((std::fabs(m - settings.rank_mass) + 1.0) * (std::fabs(r2 - observed_r2_) + 1.0) *
                                (std::fabs(r1 - observed_r1_) + 1.0) -
                            1.0);
}

SumoraModel::End SumoraModel::Run(const std::atomic<int>* stop,
                                  const std::function<void(const Counts&)>& refresh) {
  counts_ = Counts{};
  long step = 1;
  formgen gen;
  const bool hr = settings.high_resolution;
  // If the generator cannot start or has no first formula, the loop is skipped and the run
  // finishes with zero counts.
  const bool started =
      hr ? gen.init_exact(table_, table_.lower.data(), table_.upper.data(), settings.lower, settings.upper) &&
               gen.first_exact()
         : gen.init(table_, table_.lower.data(), table_.upper.data(), static_cast<int>(settings.lower),
                    static_cast<int>(settings.upper)) &&
               gen.first();
  const bool keep = results_.getLen() > 0;
  const bool filter = settings.view && settings.ranking != kDistance && settings.isotope_test;
  EmpForm f(table_);
  for (bool more = started; more; more = hr ? gen.next_exact() : gen.next()) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed) != 0) return Ended(End::kStopped);
    if (hr)
      gen.get_exact(f);
    else
      gen.get(f);
    // Formulas dropped by the restrictions or the isotope test do not enter any count.
    if (table_.restrictOn && !f.TestRestrictions()) continue;
    if (filter && !PassesIsotopeTest(f)) continue;
    ++counts_.total;
    const bool possible = f.IsPossible();
    if (possible) {
      ++counts_.ions;
      if (f.ionType == EmpForm::kOEI) ++counts_.oei;
      if (f.ionType == EmpForm::kEEI) ++counts_.eei;
    }
    // Reports get rarer as the count grows: each formula up to 10, every 10th up to 100, every
    // 100th up to 1000, then every 1000th.
    if (counts_.total % step == 0) {
      if (refresh) refresh(counts_);
      if (counts_.total % (10 * step) == 0 && step < 1000) step *= 10;
    }
    if (!keep) continue;
    // kTotal also keeps formulas that are not possible ions; the other kinds require that first.
    const bool wanted = settings.kind == kTotal || (possible && (settings.kind == kIons ||
                                                                 (settings.kind == kOEI && f.ionType == EmpForm::kOEI) ||
                                                                 (settings.kind == kEEI && f.ionType == EmpForm::kEEI)));
    if (!wanted) continue;
    switch (settings.ranking) {
      case kSimilarity: {
        bool stopped = false;
        f.value = RateSimilarity(f, stop, &stopped);
        // The formula being fitted is dropped, while those inserted before it are still shown.
        if (stopped) return Ended(End::kStopped);
        break;
      }
      case kCombined: f.value = RateCombined(f); break;
      default: f.value = static_cast<float>(std::fabs(MassOf(f) - settings.rank_mass)); break;
    }
    results_.insert(f);
  }
  // The total is seldom a multiple of the step, so the final counts need a report of their own.
  if (refresh) refresh(counts_);
  return Ended(End::kFinished);
}

SumoraModel::End SumoraModel::Ended(End end) {
  shown_.clear();
  // next() hands out the current formula and moves on, which is why the loop has no step of its
  // own.
  for (results_.first(); !results_.atEnd();) shown_.push_back(*results_.next());
  return end;
}

std::vector<std::string> SumoraModel::MenuEntries(bool idle) const {
  if (!idle || shown_.empty()) return {};
  std::vector<std::string> entries{kMenuSave, kMenuVedra, kMenuKarven};
  switch (derivatization_.Menu()) {
    case DerivatizationUndo::Popup::kPlain: break;
    case DerivatizationUndo::Popup::kUndo: entries.push_back(kMenuUndo); break;
    case DerivatizationUndo::Popup::kRedo: entries.push_back(kMenuRedo); break;
    // This state withholds the whole menu, not just the undo entry.
    case DerivatizationUndo::Popup::kNone: return {};
  }
  return entries;
}

bool SumoraModel::Save(const std::string& path, std::string* error) const { return SaveFormulas(Results(), path, error); }
