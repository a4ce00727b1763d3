// Fits in two threads at once give exactly the results of one thread: the
// run state lives in each solver object, nothing is shared.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "optimize/least_squares.h"

namespace optimize::sqp_test {
namespace {

// c holds p values and patterns n * p.
struct Problem {
  int p, n;
  std::vector<double> c, patterns;
};

// The fixed seed repeats the same problems on each run; p comes out as 2 to 9 and n as 1 to 10.
std::vector<Problem> make_problems(int count) {
  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Problem> out;
  for (int t = 0; t < count; ++t) {
    Problem k;
    k.p = 2 + static_cast<int>(rng() % 8);
    k.n = 1 + static_cast<int>(rng() % 10);
    k.patterns.assign(k.n * k.p, 0.0);
    // The first draw decides on a zero, in about 40 % of cases; otherwise a second draw gives the
    // value.
    for (double& v : k.patterns) v = u(rng) < 0.4 ? 0.0 : u(rng);
    for (int i = 0; i < k.p; ++i) k.c.push_back(900 * u(rng));
    out.push_back(std::move(k));
  }
  return out;
}

struct Result {
  double f;
  int ifail;
  std::vector<double> x;
  // Compares the doubles exactly, so a difference in the last bit already fails the test.
  bool operator==(const Result&) const = default;
};

std::vector<Result> fit_all(const std::vector<Problem>& problems) {
  // One solver serves the whole run, but each call has its own, so the threads share only the
  // const problems.
  BoundedLeastSquares fit;
  std::vector<Result> out;
  out.reserve(problems.size());
  for (const Problem& k : problems) {
    fit.set_problem(k.p, k.n, k.c.data(), k.patterns.data());
    const double f = fit.fit();
    out.push_back({f, fit.ifail(), fit.x()});
  }
  return out;
}

TEST(SqpThreads, TwoThreadsGiveTheResultsOfOne) {
  const std::vector<Problem> problems = make_problems(1000);
  const std::vector<Result> reference = fit_all(problems);
  int solved = 0;
  for (const Result& r : reference) solved += r.ifail == 0;
  EXPECT_EQ(solved, 1000);
  std::vector<Result> a, b;
  std::thread ta([&] { a = fit_all(problems); });
  std::thread tb([&] { b = fit_all(problems); });
  // a and b may be read only after the joins, since the threads write them.
  ta.join();
  tb.join();
  EXPECT_TRUE(a == reference);
  EXPECT_TRUE(b == reference);
}

}  // namespace
}  // namespace optimize::sqp_test
