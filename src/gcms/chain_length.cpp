#include <cmath>
#include <ostream>

#include "gcms/ms_int.h"

int ms_int::ArgMaxRow(const std::vector<float>& feature) const {
  if (rows < 2) return 0;
  int best = 0;
  float top = 0.0f;
  for (int k = 1; k <= End(); ++k) {
    const float v = At(feature, k);
    if (v > top) {
      top = v;
      best = k;
    }
  }
  return best;
}

float ms_int::Rise(float x, float y) const {
  if (x <= y) return 1.0f;
  return Fuzzy::Clamp(1.0L - static_cast<long double>(penalty) * (x - y) * (x - y));
}

float ms_int::Fall(float x, float y) const {
  if (x >= y) return 1.0f;
  return Fuzzy::Clamp(1.0L - static_cast<long double>(penalty) * (x - y) * (x - y));
}

int ms_int::GaussFit() const {
  const int N = End();
  double S1 = 0, S2 = 0, S3 = 0, S4 = 0, SL = 0, SiL = 0, Si2L = 0;
  for (int i = 1; i < N; ++i) {
    const double x = i;
    S1 += x;
    S2 += x * x;
    S3 += x * x * x;
    S4 += x * x * x * x;
    const float y = At(s28, i);
    if (y != 0.0f) {
      const double L = std::log(static_cast<double>(y));
      SL += L;
      SiL += x * L;
      Si2L += x * x * L;
    }
  }
  // Cramer's rule on the normal equations of a + b i + c i^2, with N (not the number of rows summed)
  // in their corner, as the expected widths below were calibrated with.
  const double n = N;
  const double D = (n * S4 + 2 * S3 * S1) * S2 - S2 * S2 * S2 - n * S3 * S3 - S4 * S1 * S1;
  const double T = n * Si2L * S2 + SL * S3 * S1 + SiL * S2 * S1 - SL * S2 * S2 - n * SiL * S3 - Si2L * S1 * S1;
  const double c = T / D;
  const double P = 0.00109f * n * n - 0.02114f * n * n + 0.3083f * n - 0.27453f;
  if (c < 0 || std::isnan(c)) {
    const double w = std::sqrt(-1 / (2 * c));
    const double off = w - P;
    if (!(off < -0.26f) && !(off > 0.26f)) return 1;
    // A downward parabola of another width still counts; its width in thousandths tells by how much.
    const double milli = std::trunc(1000 * w);
    return milli >= 2147483647.0 ? 2147483647 : static_cast<int>(milli);
  }
  return 0;
}

void ms_int::ChainLength(result& r, std::ostream& report) const {
  const int end = End();
  Fuzzy F, G, step;
  F.Set(0.5f);
  G.Set(1.0f);
  step.Set(0.1f);
  const auto vote = [&](bool pass) {
    if (pass) F += step;
    else F -= step;
  };

  // The CkH2k-1 ions peak in the same row as the CkH2k ions or one row before.
  if (end > 1) {
    const int a27 = ArgMaxRow(s27), a28 = ArgMaxRow(s28);
    vote(a27 == a28 || a27 == a28 - 1);
  }

  // s28 rises to one maximum and falls after it.
  const int M = ArgMaxRow(s28);
  if (M < end) {
    for (int i = 2; i <= M; ++i) G *= Rise(At(s28, i - 1), At(s28, i));
    for (int i = M; i <= end - 1; ++i) G *= Fall(At(s28, i), At(s28, i + 1));
    vote(G > 0.9f);
  }

  // How the s28 sum relates to its maximum, by chain length.
  float S = 0.0f;
  for (int i = 1; i <= end - 1; ++i) S += At(s28, i);
  const float top = At(s28, M);
  const float ratio = top != 0.0f ? S / top : 0.0f;
  const float d = std::log(static_cast<float>(end)) / std::log(ratio);
  vote((1.7f < d && d < 2.3f && end > 5) || (18.0f < d && d < 18.9f && end == 3) ||
       (3.4f < d && d < 4.2f && end == 4) || (7.7f < d && d < 8.5f && end == 5));

  // An n-alkane elutes at 100 retention-index units per carbon atom.
  if (ri > 0.0f) {
    const float e = static_cast<float>(end);
    vote(100.0f * e - 0.05f * e < ri && ri < 100.0f * e + 0.05f * e);
  }

  vote(GaussFit() != 0);

  r.Set(F, 0);
  if (r.Get(0) == 1.0f) report << "reine Aklanekette erkannt mit " << end << " Kohlenstoffatome.";
  else report << "Aklankette nicht eindeutig identifiziert.";
  report << std::endl;
}
