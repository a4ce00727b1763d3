// The chunked minimiser: it finds the minima of known functions, and a run
// in chunks takes the very steps of one run without a break.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "moldriver3d/minimiser.h"

namespace {

using moldriver3d::Minimiser;
using moldriver3d::Objective;

// Rosenbrock's valley in n dimensions, minimum 0 at (1, ..., 1).
class Rosenbrock : public Objective {
 public:
  // There are n - 1 terms, each tying a coordinate to the next. At the origin each term is 1, so
  // six coordinates give 5.
  double Energy(const double* x) override {
    double f = 0.0;
    for (size_t i = 0; i + 1 < n; ++i) f += 100.0 * std::pow(x[i + 1] - x[i] * x[i], 2) + std::pow(1.0 - x[i], 2);
    return f;
  }
  // Each term adds to two entries, so g has to be zeroed first. At the origin the first five
  // entries are -2 and the last is 0.
  void Gradient(const double* x, double* g) override {
    for (size_t i = 0; i < n; ++i) g[i] = 0.0;
    for (size_t i = 0; i + 1 < n; ++i) {
      g[i] += -400.0 * x[i] * (x[i + 1] - x[i] * x[i]) - 2.0 * (1.0 - x[i]);
      g[i + 1] += 200.0 * (x[i + 1] - x[i] * x[i]);
    }
  }
  // Has to match the length of the start point; both tests that use this class start from six
  // numbers.
  size_t n = 6;
};

// A quadratic bowl with very different curvatures, minimum at c.
class Bowl : public Objective {
 public:
  double Energy(const double* x) override {
    double f = 0.0;
    for (size_t i = 0; i < c.size(); ++i) f += 0.5 * k[i] * (x[i] - c[i]) * (x[i] - c[i]);
    return f;
  }
  void Gradient(const double* x, double* g) override {
    for (size_t i = 0; i < c.size(); ++i) g[i] = k[i] * (x[i] - c[i]);
  }
  std::vector<double> c = {1.0, -2.0, 3.0, 0.5};
  // The largest curvature is 5000 times the smallest, so one step length does not suit all
  // directions.
  std::vector<double> k = {1.0, 50.0, 0.1, 500.0};
};

// Chunks of ten run until Iterate returns false; the bound of 5000 iterations ends a run that
// would not finish.
TEST(Minimiser, FindsTheMinimaOfKnownFunctions) {
  Rosenbrock r;
  Minimiser m(r, {-1.2, 1.0, -1.2, 1.0, -1.2, 1.0});
  while (m.Iterate(10)) ASSERT_LT(m.iterations(), 5000);
  for (double x : m.x()) EXPECT_NEAR(x, 1.0, 1e-3);
  EXPECT_LT(m.energy(), 1e-6);

  Bowl b;
  Minimiser q(b, {0.0, 0.0, 0.0, 0.0});
  while (q.Iterate(10)) ASSERT_LT(q.iterations(), 5000);
  for (size_t i = 0; i < b.c.size(); ++i) EXPECT_NEAR(q.x()[i], b.c[i], 1e-3);
}

TEST(Minimiser, ChunksTakeTheStepsOfOneRun) {
  Rosenbrock r;
  const std::vector<double> start = {-1.2, 1.0, 0.3, -0.5, 2.0, 1.0};
  Minimiser whole(r, start);
  Minimiser chunked(r, start);
  whole.Iterate(60);
  for (int i = 0; i < 6; ++i) chunked.Iterate(10);
  // Compared without a tolerance: whatever the minimiser remembers between iterations has to
  // survive the end of a chunk, since a restart every ten iterations would change the numbers.
  ASSERT_EQ(whole.iterations(), chunked.iterations());
  EXPECT_EQ(whole.x(), chunked.x());
  EXPECT_EQ(whole.energy(), chunked.energy());
}

TEST(Minimiser, NoCoordinateMovesFartherThanTheStepLimitInOneIteration) {
  Bowl b;
  b.c = {100.0, -100.0, 50.0, 20.0};
  // The minimum lies up to 100 away, far beyond the limit of 0.3, so the first steps press against
  // it. Iterate(1) lets the loop compare the points after each single iteration.
  Minimiser m(b, {0.0, 0.0, 0.0, 0.0}, 0.3);
  std::vector<double> previous = m.x();
  for (int i = 0; i < 20 && m.Iterate(1); ++i) {
    for (size_t c = 0; c < previous.size(); ++c) EXPECT_LE(std::abs(m.x()[c] - previous[c]), 0.3 + 1e-12);
    previous = m.x();
  }
}

}  // namespace
