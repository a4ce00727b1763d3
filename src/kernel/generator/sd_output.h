// SD_OUTPUT: the accepted structures of a run on their way to "karven.out".
//
// Structures are buffered and appended to "karven.out" in blocks, for a reader
// outside this program that may read the file while the run goes on. Two flag
// files in the run folder (run_folder.h) keep the two apart: the run writes
// "1\n" to ".karvenw" while it appends and "0\n" afterwards, and appends only
// while the reader's ".karvenr" holds 0 (or is missing, or holds no number).
// Every file lies in the run folder of the thread that flushes.
//
// The wait for the reader sleeps between reads and gives up after
// `reader_wait_s`; the records then stay buffered for the next flush, so a
// reader that never lets go slows the output down but loses nothing. A file
// that cannot be written is no reason to end the program: Flush clears `ok`,
// keeps the buffer, cuts "karven.out" back to its last whole record, and
// leaves the reason (the system's, for anything but a permission problem) in
// "karven.err" for the run to end through its failure path; the caller
// decides what to show. Only regular files are opened, never through a link, and
// never so that a FIFO could block the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "kernel/foundation/array.h"
#include "kernel/molecule/molecule.h"

class SD_OUTPUT {
 public:
  SD_OUTPUT() = default;
  SD_OUTPUT(const SD_OUTPUT&) = delete;
  SD_OUTPUT& operator=(const SD_OUTPUT&) = delete;

  // Empties the buffer with room for `records` structures; clears the counts
  // of this run and sets `ok`.
  void Reset(int32_t records);

  // Copies `mol` behind the buffered records, with display coordinates when
  // `coordinates` is set, and returns how many records were buffered before
  // it. A copy that cannot be made clears `ok`.
  int32_t Append(const MOLECULE& mol, bool coordinates);

  int32_t Buffered() const { return buffer.x1_used; }

  // Appends the whole buffer to "karven.out" under the handshake and empties
  // it; nothing happens for an empty buffer. False when a file could not be
  // written (`ok` cleared, buffer kept). A reader that keeps its flag up past
  // the wait bound leaves the buffer as it is, with the result true.
  bool Flush();
  // As Flush, waiting at most `wait_s` for the reader.
  bool Flush(double wait_s);

  bool ok = true;
  ARRAY_BASE<MOLECULE> buffer;  // x1_used records wait for the next flush
  // Records the buffer takes before the run stops generating until the
  // reader lets them go (each record holds some kilobytes).
  int32_t full_at = 1000;
  bool Full() const { return Buffered() >= full_at; }
  // How long a flush during the run waits for the reader (short, so that the
  // run stays responsive; the records wait in the buffer), and the pause
  // between two reads.
  double reader_wait_s = 0.2;
  double reader_poll_s = 0.005;
  // Flushes that wrote, records written and records skipped (not renderable)
  // since Reset.
  int32_t flushes = 0;
  int64_t written = 0;
  int32_t skipped = 0;
  // Reads of the reader's flag that found it up since Reset; another thread
  // may wait on it to see that a flush waits for the reader.
  std::atomic<int32_t> reader_held{0};

 private:
  // Waits until ".karvenr" reads 0; false when the bound ran out.
  bool WaitForReader(double wait_s);
  // Renders the buffered records in order; a record that cannot be rendered
  // is skipped with a warning.
  void RenderBlock();
  // Reports a file that cannot be written; clears ok.
  [[gnu::cold]] bool Fail(const char* message);
  // Reports the failed write of `what` with the system's reason `error`.
  [[gnu::cold]] bool FailWith(const char* what, int error);

  std::string block_;
};

// The first decimal number of the file at `path`, read without following a
// symbolic link; 0 when the file is missing, unreadable or holds no number.
int32_t ReadFlagFile(const char* path);

// Writes `text` over the file at `path` (created with mode 0644 when missing)
// without following a symbolic link; false when that fails.
bool WriteFlagFile(const char* path, const char* text);
