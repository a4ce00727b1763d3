/*
 * Adds up spans of steady-clock time counted from one origin shared by the whole process, so
 * readings of separate stopwatches can be compared. Each call takes a single reading that supplies
 * both seconds and ticks, and Stop and Lap add the seconds since the recorded start.
 */
#include "kernel/foundation/stopwatch.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point ProcessStart() {
  static const Clock::time_point start = Clock::now();
  return start;
}

// Fixes the origin when the library is loaded, not at the first Start.
[[maybe_unused]] const Clock::time_point g_touch_origin = ProcessStart();

struct Reading {
  double seconds;
  int32_t ticks;
};

Reading ReadClock() {
  const Clock::duration since = Clock::now() - ProcessStart();
  // The cast cuts off fractions: 1.9996 s gives 1999 ticks.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return {std::chrono::duration<double>(since).count(),
          static_cast<int32_t>(std::min<long long>(ms, INT32_MAX))};
}

}  // namespace

void STOPWATCH::Start() {
  const Reading r = ReadClock();
  start_ticks = r.ticks;
  start_s = r.seconds;
}

void STOPWATCH::Stop() {
  const Reading r = ReadClock();
  stop_ticks = r.ticks;
  stop_s = r.seconds;
  total_s += stop_s - start_s;
}

void STOPWATCH::Lap() {
  const Reading r = ReadClock();
  stop_ticks = r.ticks;
  stop_s = r.seconds;
  total_s += stop_s - start_s;
  start_ticks = r.ticks;
  start_s = r.seconds;
}
