// The coupled GC/MS report of a spectrum: its identity and retention index, the features of the alkane
// interpretation, the interpretation itself (which may run the structure generator for a proposal), a
// remark on whether the evaluation was complete, and the result vector. The texts are German, as the
// interpretation writes them.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>

class atomtab;
class TranSpec;

struct MsBelkReport {
  static constexpr const char* kAborted = "Computation aborted !";
  static constexpr const char* kComplete = "Auswertung korrekt moeglich.";
  static constexpr const char* kIncomplete = "Auswertung nicht vollstaendig moeglich, RI unbekannt.";

  std::string text;      // "\n" line ends, however long
  bool aborted = false;  // the stop was seen: the text is what was written until then
};

// Builds the report. `progress` gets the interpretation's progress lines (none when null); `stop` ends a
// proposal's generation at its next isomer; proposals run in `run_dir` (empty: the working folder).
MsBelkReport MakeMsBelkReport(const TranSpec& spectrum, atomtab& table, const std::atomic<int>* stop,
                              std::ostream* progress, const std::string& run_dir);
