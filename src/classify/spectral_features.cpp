/*
 * Turns one spectrum into the numbers that classifiers weigh. SetSpectrum scales the peaks so that
 * the largest is 100 and fills the shared intensities, sums and mass limits. Value leaves its
 * arguments in first_arg and second_arg, then Evaluate checks index and argument count and calls
 * the function that kTable holds for the index. Feature functions receive only the object, so they
 * read whatever spectrum and arguments were set last, and SetSpectrum has to come first.
 */
#include "classify/spectral_features.h"

#include <cmath>

#include "classify/sortavo_log.h"
#include "spectra/transpec.h"

namespace {

using F = const SpecFeat&;

// Keeps a code without a formula in the table: it has an index and yields 0, logging an error but
// leaving valid alone.
double NotImplemented(F) {
  SORTAVO_ERROR("feature not yet implemented");
  return 0.0;
}

double BMAS(F f) { return f.base_mass; }
// Intensity-weighted mean mass as a percentage of the highest mass: equal peaks at 50 and 100 give
// 100 * 15000 / (100 * 200) = 75.
double CENT(F f) { return 100.0 * f.sum_mass_int / (static_cast<double>(f.high_mass) * f.sum_int); }
double DUST(F f) { return 100.0 * f.sum_int_low / f.sum_int; }
double ESTC(F f) { return f.high_mass * 0.07142857142857142; }
double EVEN(F f) { return 100.0 * f.sum_int_even / f.sum_int; }
double HMAS(F f) { return f.high_mass; }
double LMAS(F f) { return f.low_mass; }
double MBAS(F f) { return 100.0 * f.base_mass / f.high_mass; }

double NUMP(F f) {
  int n = 0;
  for (uint32_t m = f.low_mass; m <= f.high_mass; ++m) n += f.I(m) > 0.0f;
  return n;
}

// Scaling makes the base peak 100, so this is its percentage of the total: a sum of 400 gives 25.
double PROB(F f) { return f.sum_int != 0.0f ? 10000.0 / f.sum_int : 0.0; }

double QOTP(F f) {
  int n = 0, q = 0;
  for (uint32_t m = f.low_mass; m <= f.high_mass; ++m) {
    n += f.I(m) != 0.0f;
    q += f.I(m) > 5.0f;
  }
  return n > 0 ? 100.0 * q / n : 0.0;
}

// The weight w climbs to 1 at base mass 40, then falls linearly to 0 at 200 and stays there. Base
// mass 100 gives 0.625 * 100 * 2.439, about 152.
double WBPM(F f) {
  const double b = f.base_mass;
  double w = b < 41 ? 0.025 * b : 0.00625 * (200.0 - b);
  if (w < 0) w = 0;
  return w * b * 2.4390243902439024;
}

// second_arg is an offset, not a mass; a negative one works through unsigned wraparound, so 57 and
// -14 compare masses 57 and 43. The floor of 1 keeps a missing peak from causing a division by
// zero or the log of 0.
double LIQN(F f) {
  const uint32_t a1 = static_cast<uint32_t>(f.first_arg);
  const uint32_t a2 = a1 + static_cast<uint32_t>(f.second_arg);
  double x = a1 <= f.high_mass ? f.I(a1) : 0.0;
  double y = a2 <= f.high_mass ? f.I(a2) : 0.0;
  if (x < 1) x = 1;
  if (y < 1) y = 1;
  return std::log(x / y);
}

double MASS(F f) {
  const uint32_t a = static_cast<uint32_t>(f.first_arg);
  return a >= f.low_mass && a <= f.high_mass ? f.I(a) : 0.0;
}

double F4357(F f) { return f.high_mass >= 57 ? 0.01 * f.I(43) * f.I(57) : 0.0; }
double F4371(F f) { return f.high_mass >= 71 ? f.I(43) * (0.01 * f.I(57) * (0.01 * f.I(71))) : 0.0; }

// The limit of 73 keeps b - d positive for the offsets used here, at most 46. When b + d passes
// the highest mass the result is 0, even if the lower peak exists.
double BasePeakPair(F f, uint32_t d) {
  const uint32_t b = f.base_mass;
  return b >= 73 && b + d <= f.high_mass ? 0.5 * (f.I(b - d) + static_cast<double>(f.I(b + d))) : 0.0;
}
double BP32(F f) { return BasePeakPair(f, 32); }
double BP45(F f) { return BasePeakPair(f, 45); }
double BP46(F f) { return BasePeakPair(f, 46); }

double HETA(F f) {
  double x = 0;
  for (uint32_t m : {60u, 59u, 48u, 47u, 46u, 45u})
    if (m <= f.high_mass && f.I(m) > x) x = f.I(m);
  return std::log(x + 1) * (100.0 / std::log(101.0));
}

double NPAC(F f) {
  const uint32_t b = f.base_mass;
  if (b < 117 || b % 2 == 0) return 0.0;
  const uint32_t h = b / 2;
  double s = 0;
  // Base mass 127 sums masses 125 to 130 here and, with h = 63, 62 to 64 next. For s = 150 and a
  // total of 400 the result is 127 * 150 / 250 * 0.5 = 38.1.
  for (uint32_t m = b - 2; m <= b + 3; ++m) s += f.I(m);
  for (uint32_t m = h - 1; m <= h + 1; ++m) s += f.I(m);
  if (s < 1) s = 1;
  // When the two windows hold the whole spectrum, t - s would be 0; the added 1 avoids that
  // division, and the cap then gives 100.
  const double t = s == f.sum_int ? f.sum_int + 1.0 : f.sum_int;
  double v = b * s / (t - s) * 0.5;
  if (v > 100) v = 100;
  if (v < 0) v = 0;
  return v;
}

// Each listed mass counts only when the spectrum reaches it.
double SumReached(F f, std::initializer_list<uint32_t> masses) {
  double s = 0;
  for (uint32_t m : masses)
    if (f.high_mass >= m) s += f.I(m);
  return s;
}

double S107(F f) { return 0.25 * SumReached(f, {136, 135, 121, 107}); }

double SIL2(F f) {
  const uint32_t m = f.high_mass;
  const double i147 = m > 147 ? f.I(147) : 0.0;
  const double i73 = m > 73 ? f.I(73) : 0.0;
  const double i75 = m > 75 ? f.I(75) : 0.0;
  return 0.01 * i147 * i73 + i75;
}

double TYPF(F f) {
  if (f.sum_int == 0.0f) return 0.0;
  return (100.0 / f.sum_int) * SumReached(f, {81, 67, 53, 43, 39});
}

struct Entry {
  const char* code;
  SpecFeat::FeatFunc func;
  int argc;
};

namespace sf = feature_functions;
// Position decides the index: BMAS is 1, TYPF 69. Reordering renumbers the features for callers
// that hold an index, and a missing entry would leave a null code for the constructor to copy into
// a string.
constexpr Entry kTable[SpecFeat::kFeatures] = {
    {"BMAS", BMAS, 0}, {"C13A", sf::C13A, 0}, {"CENT", CENT, 0}, {"DUST", DUST, 0},
    {"ESTC", ESTC, 0}, {"EVEN", EVEN, 0}, {"HIMP", sf::HIMP, 0}, {"HMAS", HMAS, 0},
    {"LMAS", LMAS, 0}, {"MBAS", MBAS, 0}, {"NDST", NotImplemented, 0}, {"NUMP", NUMP, 0},
    {"PN10", NotImplemented, 0}, {"PROB", PROB, 0}, {"QOTP", QOTP, 0}, {"RBAS", NotImplemented, 0},
    {"S215", NotImplemented, 0}, {"SMN1", NotImplemented, 0}, {"SMN2", NotImplemented, 0}, {"SYMX", sf::SYMX, 0},
    {"WBPM", WBPM, 0}, {"MD14", sf::MD14, 2}, {"MDCE", NotImplemented, 0}, {"HIQN", NotImplemented, 1},
    {"LIQN", LIQN, 2}, {"LOSS", sf::LOSS, 1}, {"MASS", MASS, 1}, {"ACLH", sf::ACLH, 1},
    {"ACUH", sf::ACUH, 1}, {"AUCO", sf::AUCO, 1}, {"WACO", sf::WACO, 1}, {"4357", F4357, 0},
    {"4371", F4371, 0}, {"ADEN", NotImplemented, 0}, {"B141", NotImplemented, 0}, {"BARB", sf::BARB, 0},
    {"BARS", NotImplemented, 0}, {"BART", NotImplemented, 0}, {"BP32", BP32, 0}, {"BP45", BP45, 0},
    {"BP46", BP46, 0}, {"BROM", NotImplemented, 0}, {"CHLO", NotImplemented, 0}, {"DBCH", NotImplemented, 0},
    {"FLUO", NotImplemented, 0}, {"FURA", NotImplemented, 0}, {"GPAH", NotImplemented, 0}, {"HETA", HETA, 0},
    {"ICLA", NotImplemented, 0}, {"ICSP", NotImplemented, 0}, {"NITR", sf::NITR, 0}, {"NPAC", NPAC, 0},
    {"PRDN", NotImplemented, 0}, {"Q791", NotImplemented, 0}, {"Q953", NotImplemented, 0}, {"S107", S107, 0},
    {"SDTT", NotImplemented, 0}, {"SEN1", NotImplemented, 0}, {"SEN2", NotImplemented, 0}, {"SIL1", NotImplemented, 0},
    {"SIL2", SIL2, 0}, {"SMST", NotImplemented, 0}, {"SMTO", NotImplemented, 0}, {"SMTR", NotImplemented, 0},
    {"STER", NotImplemented, 0}, {"TERP", NotImplemented, 0}, {"RAND", NotImplemented, 0}, {"MIQN", sf::MIQN, 1},
    {"TYPF", TYPF, 0},
};

}  // namespace

SpecFeat::SpecFeat() {
  n_feat = kFeatures;
  feat_code.resize(kFeatures + 1);
  feat_func.resize(kFeatures + 1, nullptr);
  feat_argc.resize(kFeatures + 1, 0);
  for (int i = 1; i <= kFeatures; ++i) {
    feat_code[i] = kTable[i - 1].code;
    feat_func[i] = kTable[i - 1].func;
    feat_argc[i] = kTable[i - 1].argc;
  }
  valid = true;
}

bool SpecFeat::Report(std::string_view message) {
  SORTAVO_ERROR(message);
  valid = false;
  return false;
}

bool SpecFeat::SetSpectrum(const TranSpec& t) {
  const int n = t.masses.x1_used;
  if (n <= 0 || t.intensities.x1_used < n) return Report("no positive intensity");
  // Peaks are counted from 1 in rising mass order, so the last one sets the highest mass and must
  // have a positive intensity.
  const int32_t a = t.masses(__FILE__, __LINE__, n);
  if (a <= 0 || static_cast<uint32_t>(a) > kMaxMass) return Report("Bad highmass");
  if (!(t.intensities(__FILE__, __LINE__, n) > 0.0f)) return Report("Bad highmass");

  high_mass = static_cast<uint32_t>(a);
  low_mass = 0;
  base_mass = 0;
  sum_mass_int = sum_int = sum_sq_int = sum_int_low = sum_int_even = 0.0f;
  intensity.assign(high_mass + 1, 0.0f);

  float c = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const int32_t p = t.masses(__FILE__, __LINE__, i);
    const float d = t.intensities(__FILE__, __LINE__, i);
    // A peak outside 1..M would land outside the prepared spectrum: the peaks are out of order.
    if (p <= 0 || static_cast<uint32_t>(p) > high_mass) return Report("Bad highmass");
    // Written as a negation so that NaN is refused along with negative values.
    if (!(d >= 0.0f)) return Report("Bad intensity");
    intensity[p] = d;
    if (d != 0.0f && low_mass == 0) low_mass = static_cast<uint32_t>(p);
    // On a tie the later peak becomes the base peak.
    if (d >= c) {
      c = d;
      base_mass = static_cast<uint32_t>(p);
    }
  }
  if (c == 0.0f) return Report("no positive intensity");

  // The sums are taken after scaling, so they and the features' thresholds are relative to the
  // base peak: if the largest is 250, a raw 50 becomes 20.
  const float f = 100.0f / c;
  for (uint32_t m = 1; m <= high_mass; ++m) {
    const float v = f * intensity[m];
    intensity[m] = v;
    sum_mass_int += static_cast<float>(m) * v;
    sum_int += v;
    sum_sq_int += v * v;
    if (m <= 78) sum_int_low += v;
    if (m % 2 == 0) sum_int_even += v;
  }

  float s = 0.0f;
  for (float& r : mod14) r = 0.0f;
  for (uint32_t m = 39; m <= high_mass; ++m) {
    const uint32_t r = m % 14;
    // Multiples of 14 go to slot 14 because slot 0 is unused: masses 43 and 57 share class 1, mass
    // 42 falls in class 14.
    mod14[r == 0 ? 14 : r] += intensity[m];
    s += intensity[m];
  }
  // Without intensity from mass 39 on there is nothing to share out: every class stays 0.
  if (s != 0.0f) {
    const double scale = 100.0 / s;
    for (int r = 1; r <= 14; ++r) mod14[r] = static_cast<float>(mod14[r] * scale);
  }
  valid = true;
  return true;
}

int SpecFeat::Index(std::string_view code) {
  for (int i = 1; i <= n_feat; ++i)
    if (feat_code[i] == code) return i;
  SORTAVO_ERROR("unknown spectral feature");
  // Later successful lookups do not restore valid; only a successful SetSpectrum does.
  valid = false;
  return 0;
}

double SpecFeat::Evaluate(int index, int argc) {
  if (index < 1 || index > n_feat) {
    SORTAVO_ERROR("unknown spectral feature");
    valid = false;
    return 0.0;
  }
  if (feat_argc[index] != argc) {
    static constexpr const char* kWrong[3] = {"wrong number of arguments (not 0)", "wrong number of arguments (not 1)",
                                              "wrong number of arguments (not 2)"};
    SORTAVO_ERROR(kWrong[argc]);
    valid = false;
    return 0.0;
  }
  // Nothing prepared yet: no feature has a spectrum to read.
  if (high_mass == 0) return 0.0;
  return feat_func[index](*this);
}

double SpecFeat::Value(int index) { return Evaluate(index, 0); }

double SpecFeat::Value(int index, int a) {
  // Stored only for a feature that takes one argument, so a refused call leaves the earlier
  // arguments in place; Evaluate reports the mismatch.
  if (ArgCount(index) == 1) first_arg = a;
  return Evaluate(index, 1);
}

double SpecFeat::Value(int index, int a1, int a2) {
  if (ArgCount(index) == 2) {
    first_arg = a1;
    second_arg = a2;
  }
  return Evaluate(index, 2);
}
