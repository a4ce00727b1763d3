#include <algorithm>
#include <iomanip>
#include <new>
#include <ostream>

#include "gcms/ms_int.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/peak_spectrum.h"

ms::ms(const spectrum& s) {
  n = static_cast<int>(s.highestMass);
  rows = n / 14 + 1;
  ri = s.gcData ? (*s.gcData)[2] : 0.0f;
  try {
    intensities.assign(static_cast<size_t>(n) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    FatalError("Out of memory (ms)");
    n = 0;
    rows = 1;
    return;
  }
  float top = 0.0f;
  for (int m = 1; m <= n; ++m) {
    intensities[static_cast<size_t>(m)] = s.intensity(static_cast<uint32_t>(m));
    top = std::max(top, intensities[static_cast<size_t>(m)]);
  }
  // The tests read percent of the base peak (a base peak of exactly 100, floors of 10 and 20); spectra
  // from library files come on other scales (999 for JCAMP), so they are brought to 100 here.
  if (top > 0.0f && top != 100.0f)
    for (int m = 1; m <= n; ++m) intensities[static_cast<size_t>(m)] = intensities[static_cast<size_t>(m)] * 100.0f / top;
  valid = n > 0;
}

std::ostream& ms_int::Progress() const {
  if (progress_ != nullptr) return *progress_;
  // Without a buffer everything written is dropped; one per thread, as writing sets its state.
  static thread_local std::ostream discard(nullptr);
  return discard;
}

float ms::Intensity(int m) const {
  if (!valid || m < 1 || m > n) return 0.0f;
  return intensities[static_cast<size_t>(m)];
}

ms_int::ms_int(const spectrum& s) : ms(s) {
  const size_t r = static_cast<size_t>(rows);
  std::vector<float> u, a, c;
  try {
    for (std::vector<float>* f : {&s27, &s28, &s29, &s30, &s31, &ren_s27, &ren_s28, &ren_s29, &bruch, &delta, &u, &a, &c})
      f->assign(r, 0.0f);
  } catch (const std::bad_alloc&) {
    FatalError("Out of memory (ms_int)");
    for (std::vector<float>* f : {&s27, &s28, &s29, &s30, &s31, &ren_s27, &ren_s28, &ren_s29, &bruch, &delta})
      f->clear();
    return;
  }
  for (size_t k = 0; k < r; ++k) {
    const int m = 14 * static_cast<int>(k);
    s27[k] = Intensity(m - 1);
    s28[k] = Intensity(m);
    s29[k] = Intensity(m + 1);
    s30[k] = Intensity(m + 2);
    s31[k] = Intensity(m + 3);
    bruch[k] = s29[k] / (s28[k] != 0.0f ? s28[k] : zeroDivisor);
  }
  // u: the row totals, at least 10 so that a near-empty row does not blow up the shares, then smoothed
  // in place (each row sees the already smoothed row before it).
  for (size_t k = 1; k < r; ++k) {
    const float t = s27[k] + s28[k] + s29[k];
    if (t != 0.0f) {
      ren_s27[k] = 100.0f * s27[k] / t;
      ren_s28[k] = 100.0f * s28[k] / t;
      ren_s29[k] = 100.0f * s29[k] / t;
    }
    u[k] = t < 10.0f ? 10.0f : t;
  }
  for (size_t k = 1; k + 1 < r; ++k) u[k] = 0.25f * (u[k - 1] + u[k + 1]) + 0.5f * u[k];
  for (size_t k = 1; k < r; ++k) {
    a[k] = 100.0f * s27[k] / u[k];
    c[k] = 100.0f * s29[k] / u[k];
  }
  // The curvature of the s27 share minus that of the s29 share; 0 at the last row.
  for (size_t k = 1; k + 1 < r; ++k) {
    const float ak = a[k] - 0.5f * (a[k - 1] + a[k + 1]);
    const float ck = c[k] - 0.5f * (c[k - 1] + c[k + 1]);
    delta[k] = ak - ck;
  }
  validFeatures = true;
}

std::ostream& operator<<(std::ostream& out, const ms_int& m) {
  if (!m.valid || !m.validFeatures) return out << "Kein Massenspektrum aktiv." << std::endl;
  out << std::endl << "       ";
  for (int k = 1; k < m.rows; ++k) out << ' ' << std::setw(7) << k;
  struct Row {
    const char* label;
    const std::vector<float>* values;
  };
  const Row table[] = {{"s27    ", &m.s27},     {"s28    ", &m.s28},     {"s29    ", &m.s29},
                       {"s30    ", &m.s30},     {"s31    ", &m.s31},     {"ren_s27", &m.ren_s27},
                       {"ren_s28", &m.ren_s28}, {"ren_s29", &m.ren_s29}, {"bruch  ", &m.bruch},
                       {"delta  ", &m.delta}};
  out << std::fixed << std::setprecision(2);
  for (const Row& row : table) {
    out << std::endl << row.label;
    for (int k = 1; k < m.rows; ++k) out << ' ' << std::setw(7) << ms_int::At(*row.values, k);
  }
  return out;
}
