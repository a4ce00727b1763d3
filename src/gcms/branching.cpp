/*
 * Judges from the ion features by row whether and where a chain is branched, and writes its
 * findings to the report and the result. BranchingPoint sets entry 1 and may add 0.5 for up to two
 * positions; TwoMethyl and ThreeMethyl add 0.5 to entries 2 and 3 on patterns of their own.
 * Agreeing methods thus sum to 1, and a single one leaves 0.5.
 */
#include <ostream>
#include <vector>

#include "gcms/ms_int.h"

void ms_int::BranchingPoint(result& r, std::ostream& report, int n) const {
  if (n <= 2) {
    report << "Keine Interpretation: Kette zu kurz." << std::endl;
    r.Set(Fuzzy(), 1);
    return;
  }
  float S = 0.0f;
  for (int j = 1; j <= n; ++j) S += At(s28, j);

  // A branching point shows as a row whose delta peaks above 0 while the next row's lies below 0.
  std::vector<float> v(static_cast<size_t>(n) + 1, 0.0f);
  float V = 0.0f;
  int m = 0;
  for (int j = 1; j <= n; ++j) {
    const float d0 = At(delta, j), d1 = At(delta, j + 1), d2 = At(delta, j + 2);
    if (!(d0 > d1 && d0 > 0.0f && d1 < 0.0f)) continue;
    // When the next row is only slightly negative and the one after lies lower, the drop is
    // measured to that lower row: 30, -5, -20 gives 50, not 35.
    v[static_cast<size_t>(j)] = (d1 > -10.0f && d1 > d2) ? d0 - d2 : d0 - d1;
    V += v[static_cast<size_t>(j)];
    ++m;
  }
  if (m == 0) {
    report << "Keine Interpretation: Kein Verzweigungspunkt erkannt." << std::endl;
    r.Set(Fuzzy(), 1);
    return;
  }

  const auto share_of_sum = [S](float x) { return S != 0.0f ? x / S : 0.0f; };
  float first = 0.0f, second = 0.0f;
  int p1 = 0, p2 = 0;
  for (int rank = 1; rank <= m; ++rank) {
    int p = n;
    float best = 0.0f;
    for (int j = 0; j < n; ++j) {
      if (v[static_cast<size_t>(j)] > best) {
        best = v[static_cast<size_t>(j)];
        p = j;
      }
    }
    const float share = V != 0.0f ? v[static_cast<size_t>(p)] / V : 0.0f;
    Progress() << share << " " << v[static_cast<size_t>(p)] << " " << p << " :" << std::endl;
    v[static_cast<size_t>(p)] = 0.0f;

    // The ions of both halves at the branch, each counted once.
    float score = share_of_sum(At(s28, p + 1));
    // Mirrored rows can coincide: with n = 10 and p = 5 both p + 1 and n - p + 1 are 6, and both p
    // - 1 and n - p - 1 are 4, so only rows 6 and 4 count.
    if (p + 1 != n - p + 1) score += share_of_sum(At(s28, n - p + 1));
    if (p - 1 != n - p + 1) score += share_of_sum(At(s28, p - 1));
    if (p - 1 != n - p - 1) score += share_of_sum(At(s28, n - p - 1));
    score += share;
    report << rank << ". Vorschlag: Verzweigung bei " << p << " -> " << score << std::endl;
    if (rank == 1) {
      p1 = p;
      first = score;
    } else if (rank == 2) {
      p2 = p;
      second = score;
    }
  }

  const float total = m >= 2 ? first + second : first;
  report << "Sum:" << total << std::endl;
  // Scores of 0.9 and 0.3 total 1.2: the chain counts as branched, but only p1 gets its 0.5. At 1
  // or below the result is left unchanged.
  if (total > 1.0f) {
    Fuzzy one, half;
    one.Set(1.0f);
    half.Set(0.5f);
    r.Set(one, 1);
    if (first > 0.8f) r.Add(half, p1);
    if (m >= 2 && second > 0.8f) r.Add(half, p2);
  }
}

void ms_int::TwoMethyl(result& r, std::ostream& report) const {
  const auto t = [this](int k) { return At(s29, k) + At(s28, k) + At(s27, k); };
  // The last two tests ask for a dip near the chain's end: with 10 rows, the sum in row 7 must lie
  // below those in rows 6 and 8.
  if (At(s29, 3) == 100.0f && ArgMaxRow(s28) == 3 && ArgMaxRow(s27) == 3 && At(delta, 2) > 0.0f &&
      t(rows - 4) > t(rows - 3) && t(rows - 2) > t(rows - 3)) {
    Fuzzy half;
    half.Set(0.5f);
    r.Add(half, 2);
    report << "2-Methyl-Verzweigung explizit erkannt";
  } else {
    report << "2-Methyl-Verzweigung nicht erkannt";
  }
  report << std::endl;
}

void ms_int::ThreeMethyl(result& r, std::ostream& report) const {
  // The limits on `bruch` are exclusive, while 20 itself passes for s28: 20, 5 and 7 are accepted,
  // but a bruch value of exactly 8 in row 4 is not.
  if (At(s28, 4) >= 20.0f && 1.0f < At(bruch, 4) && At(bruch, 4) < 8.0f && At(bruch, 3) > 6.0f) {
    Fuzzy half;
    half.Set(0.5f);
    r.Add(half, 3);
    report << "3-Methyl-Verzweigung explizit erkannt.";
  } else {
    report << "3-Methyl-Verzweigung nicht erkannt.";
  }
  report << std::endl;
}
