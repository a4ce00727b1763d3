// The stop request of the fits: a heavy group fit stopped from another thread ends early with "stopped",
// a stop seen between peak groups leaves the formula's value alone, and a request that is never raised
// changes nothing of the results.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "composition/composition_fixture.h"
#include "composition/fraggen.h"
#include "composition/nlpql.h"
#include "optimize/sqp_solver.h"

namespace {

using composition_testing::CompositionTest;

// A fit that, at its `at`-th gradient evaluation, lets the test thread raise the stop and waits until it
// has: the stop is then pending before the next iteration begins, wherever the threads are scheduled.
class HandOverFit : public nlpql {
 public:
  explicit HandOverFit(int at) : at_(at) {}
  void gradient(int M, int ME, int MMAX, int N, double F, const double* G, double* DF, double* DG, const double* X,
                const int* active, double* scratch) override {
    nlpql::gradient(M, ME, MMAX, N, F, G, DF, DG, X, active, scratch);
    if (++calls_ != at_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    reached_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return raised_; });
  }
  void WaitReached() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return reached_; });
  }
  void Raised() {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_ = true;
    cv_.notify_all();
  }

 private:
  int at_;
  int calls_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool reached_ = false, raised_ = false;
};

class FitStopTest : public CompositionTest {
 protected:
  // A group of 70 masses (101..170) that the sub-formulas of C12H18O2 explain in many ways: every mass holds
  // an intensity, so about three hundred fragment patterns share the fit.
  static cluster HeavyGroup() {
    std::vector<float> v(70);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 5.0f + static_cast<float>((i * 37) % 61);
    return cluster(101, 170, v.data());
  }

  // Groups of sub-formulas of C8H8O at the masses of several fragments: a spectrum of many groups.
  spectrum ManyGroups() {
    std::vector<peak> peaks;
    for (const char* f : {"C2H3", "C3H3", "C4H3O", "C5H5", "C6H5", "C7H7", "C8H8O"}) {
      const cluster c(Formula(f));
      for (unsigned m = c.first; m <= c.last; ++m)
        if (c.value(m) * 60.0f >= 0.5f) peaks.push_back(peak{static_cast<int32_t>(m), c.value(m) * 60.0f});
    }
    spectrum s;
    EXPECT_TRUE(s.SetPeaks(peaks, "out of memory (test)"));
    return s;
  }
};

TEST_F(FitStopTest, HeavyGroupStoppedFromAnotherThreadEndsEarly) {
  const cluster group = HeavyGroup();
  const fraggen frag(group, Formula("C12H18O2"));
  ASSERT_GE(frag.count, 200u);

  // The same problem run to its end: the reference for how far a whole fit goes.
  nlpql whole;
  ASSERT_TRUE(whole.nlpqlinit_cluster(frag));
  whole.optimize();
  ASSERT_FALSE(whole.stopped);
  const int wholeIterations = whole.KWA[2];
  ASSERT_GT(wholeIterations, 4);

  std::atomic<int> stop{0};
  HandOverFit fit(2);
  fit.stop = &stop;
  ASSERT_TRUE(fit.nlpqlinit_cluster(frag));
  double residual = 0.0;
  std::thread worker([&] { residual = fit.optimize(); });
  fit.WaitReached();
  stop.store(1);
  fit.Raised();
  worker.join();

  EXPECT_TRUE(fit.stopped);
  EXPECT_FALSE(fit.solved);
  EXPECT_EQ(fit.IFAIL, optimize::kSqpStopped);
  // The second gradient ends the first iteration; the stop is seen as the second begins.
  EXPECT_EQ(fit.KWA[2], 1);
  EXPECT_LT(fit.KWA[2], wholeIterations);
  EXPECT_GE(residual, 0.0);
}

TEST_F(FitStopTest, RaisedStopGivesStoppedAndKeepsTheFormulaValue) {
  const spectrum s = ManyGroups();
  ASSERT_GE(s.groupCount, 5u);
  std::atomic<int> stop{1};
  EmpForm f = Formula("C8H8O");
  f.value = 42.0f;
  EXPECT_TRUE(FitStopped(matchvalue_clusters(s, f, &stop)));
  EXPECT_EQ(f.value, 42.0f);

  std::ostringstream report;
  VEK_1D<float> fitted;
  EXPECT_TRUE(FitStopped(matchvalue(s, f, report, fitted, &stop)));
  EXPECT_EQ(f.value, 42.0f);
  EXPECT_EQ(report.str(), "");

  const cluster group = HeavyGroup();
  const fraggen frag(group, Formula("C12H18O2"));
  EXPECT_TRUE(FitStopped(fit_fragments(s, frag, &stop)));
}

// A request that stays 0 leaves every value equal to the bit to a fit without one.
TEST_F(FitStopTest, QuietStopChangesNothing) {
  const spectrum s = ManyGroups();
  std::atomic<int> stop{0};
  for (const char* text : {"C8H8O", "C9H12", "C7H4O2"}) {
    EmpForm plain = Formula(text), watched = Formula(text);
    const float a = matchvalue_clusters(s, plain), b = matchvalue_clusters(s, watched, &stop);
    EXPECT_FALSE(FitStopped(b)) << text;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text;
    EXPECT_EQ(plain.value, watched.value) << text;

    std::ostringstream r1, r2;
    VEK_1D<float> f1, f2;
    EXPECT_EQ(matchvalue(s, plain, r1, f1), matchvalue(s, watched, r2, f2, &stop)) << text;
    EXPECT_EQ(r1.str(), r2.str()) << text;
  }
  const cluster group = HeavyGroup();
  const fraggen frag(group, Formula("C12H18O2"));
  nlpql plain, watched;
  watched.stop = &stop;
  ASSERT_TRUE(plain.nlpqlinit_cluster(frag));
  ASSERT_TRUE(watched.nlpqlinit_cluster(frag));
  const double a = plain.optimize(), b = watched.optimize();
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(std::memcmp(plain.X.data(), watched.X.data(), frag.count * sizeof(double)), 0);
  EXPECT_FALSE(watched.stopped);
}

}  // namespace
