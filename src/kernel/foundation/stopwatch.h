// STOPWATCH: adds up measured spans of wall time.
//
// Times are read from a steady clock counted from the start of the process
// (the C library's clock() would give CPU time on Linux, which stands still
// while a run waits). A caller that wants the time so far calls Lap.
#pragma once

#include <cstdint>

struct STOPWATCH {
  // Records the start time.
  void Start();
  // Records the stop time and adds the span since the last Start to total_s;
  // a second Stop without a new Start adds the span since that Start again.
  void Stop();
  // Stop and Start at one reading of the clock: the time so far is in
  // total_s and the next span starts now.
  void Lap();

  // Seconds. The owner may reset total_s to 0 before the first Start.
  double total_s = 0.0;
  double start_s = 0.0;
  double stop_s = 0.0;
  // The same instants in milliseconds (1000 ticks per second), held at
  // INT32_MAX once the process has run for about 24 days.
  int32_t start_ticks = 0;
  int32_t stop_ticks = 0;
};
