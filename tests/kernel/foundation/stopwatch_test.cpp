#include "kernel/foundation/stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(Stopwatch, AddsBothSpansOfStartStopStartStop) {
  STOPWATCH w;
  w.total_s = 0;
  w.Start();
  Sleep(30);
  w.Stop();
  const double first = w.stop_s - w.start_s;
  Sleep(30);  // not measured
  w.Start();
  Sleep(30);
  w.Stop();
  const double second = w.stop_s - w.start_s;
  EXPECT_DOUBLE_EQ(w.total_s, first + second);
  // wall time: a sleeping process uses next to no CPU time
  EXPECT_GE(first, 0.030);
  EXPECT_GE(second, 0.030);
}

TEST(Stopwatch, StopWithoutNewStartAddsTheSpanSinceTheOldStartAgain) {
  STOPWATCH w;
  w.Start();
  Sleep(20);
  w.Stop();
  const double first = w.total_s;
  Sleep(20);
  w.Stop();
  EXPECT_DOUBLE_EQ(w.total_s, first + (w.stop_s - w.start_s));
  EXPECT_GE(w.total_s, 2 * 0.020 + 0.020);
}

// A lap loses no time between the spans: the next span starts at the very
// reading that ended the last one.
TEST(Stopwatch, LapsAddUpToTheWholeSpanWithoutGaps) {
  STOPWATCH w;
  w.Start();
  const double begin = w.start_s;
  for (int k = 0; k < 3; ++k) {
    Sleep(10);
    w.Lap();
    EXPECT_DOUBLE_EQ(w.start_s, w.stop_s);
    EXPECT_EQ(w.start_ticks, w.stop_ticks);
  }
  EXPECT_NEAR(w.total_s, w.stop_s - begin, 1e-9);
  EXPECT_GE(w.total_s, 0.030);
  Sleep(10);
  w.Stop();
  EXPECT_NEAR(w.total_s, w.stop_s - begin, 1e-9);
}

TEST(Stopwatch, TicksAreMillisecondsOfTheSameInstant) {
  STOPWATCH w;
  w.Start();
  Sleep(15);
  w.Stop();
  EXPECT_NEAR(w.start_ticks * 0.001, w.start_s, 0.001);
  EXPECT_NEAR(w.stop_ticks * 0.001, w.stop_s, 0.001);
  EXPECT_GE(w.stop_ticks - w.start_ticks, 15);
  EXPECT_GE(w.start_s, 0.0);
}

}  // namespace
