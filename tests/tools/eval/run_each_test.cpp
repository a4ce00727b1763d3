// The evaluation tools' item runner: items in threads run in the tool's own
// process, a time limit ends a thread's item through the stop request its
// fit reads, and the candidates of a spectrum rated in threads get the very
// values of a rating one after the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "ei_eval_support.h"
#include "support/temp_dir_test.h"

namespace {

class RunEachTest : public testing_support::TempDirTest {};

TEST_F(RunEachTest, ThreadItemsRunInThisProcessAndProcessItemsApart) {
  for (const ei_eval::Launch launch : {ei_eval::Launch::kThread, ei_eval::Launch::kProcess}) {
    const bool threaded = launch == ei_eval::Launch::kThread;
    SCOPED_TRACE(threaded ? "threads" : "processes");
    const auto results = ei_eval::RunEach(
        launch, 5, 3, 0, dir().string(),
        [](std::size_t i, const std::atomic<int>*) { return std::to_string(i * i) + " " + std::to_string(getpid()); });
    ASSERT_EQ(results.size(), 5u);
    for (std::size_t i = 0; i < results.size(); ++i) {
      ASSERT_TRUE(results[i].has_value()) << i;
      const std::string own = " " + std::to_string(getpid());
      EXPECT_EQ(*results[i] == std::to_string(i * i) + own, threaded) << *results[i];
    }
  }
}

// An item that runs until it is asked to stop is stopped by the limit and
// has no result; the others keep theirs.
TEST_F(RunEachTest, TimeLimitStopsAThreadThroughItsStopRequest) {
  const auto results = ei_eval::RunEach(
      ei_eval::Launch::kThread, 3, 3, 0.001, "", [](std::size_t i, const std::atomic<int>* stop) -> std::string {
        if (i != 1) return "done";
        while (stop->load() == 0) std::this_thread::yield();
        return "stopped";
      });
  ASSERT_EQ(results.size(), 3u);
  EXPECT_FALSE(results[1].has_value());
  for (std::size_t i : {0u, 2u}) {
    // A quick item may itself pass the tiny limit before it is looked at: then it has no result either.
    if (results[i]) EXPECT_EQ(*results[i], "done");
  }
}

TEST_F(RunEachTest, CandidatesRatedInThreadsGetTheValuesOfOneAfterTheOther) {
  atomtab atoms;
  const ei_eval::TempInstallation installation("run_each_test", "re", atoms);
  ASSERT_TRUE(installation.ok());
  // Toluene's molecular ion with its isotope pattern and the tropylium ion.
  std::map<int, float> peaks;
  for (const auto& [text, scale] : std::vector<std::pair<const char*, float>>{{"C7H8", 100.0f}, {"C7H7", 80.0f}}) {
    EmpForm f;
    ASSERT_TRUE(ei_eval::Parse(atoms, text, f));
    const cluster p(f);
    for (unsigned q = p.first; q <= p.last; ++q) peaks[static_cast<int>(q)] += scale * p.value(q);
  }
  std::vector<peak> list;
  for (const auto& [q, v] : peaks) list.push_back(peak{q, v});
  spectrum s;
  ASSERT_TRUE(s.SetPeaks(list, "out of memory (run_each_test)", spectrum::kBasePeak));
  std::vector<EmpForm> one;
  for (const char* text : {"C7H8", "C6H4N1", "C5H4N2", "C6H6O1"}) {
    EmpForm f;
    ASSERT_TRUE(ei_eval::Parse(atoms, text, f));
    one.push_back(f);
  }
  std::vector<EmpForm> threads = one;
  ei_eval::RateEach(s, one, 1, "");
  ei_eval::RateEach(s, threads, 3, "");
  for (std::size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i].value, threads[i].value) << i;
  // The true formula fits best.
  for (std::size_t i = 1; i < one.size(); ++i) EXPECT_LT(one[0].value, one[i].value) << i;
}

}  // namespace
