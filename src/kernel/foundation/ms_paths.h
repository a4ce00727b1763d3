// The installation's paths record and the program's error and warning logs.
//
// One global record, `ms_paths`, knows the installation folders under the root, the default files, the
// per-user temporary folder with the two program logs, and a few option switches and dialog defaults that
// several dialogs share. Start-up calls `Init` once and sets `continue_fl` right after it; every other
// module only reads the record.
//
// The program logs are not the kernel's "karven.err" / "karven.wrn" of the run folder: they lie in
// `tmp_dir` and are written by the spectra modules, the dialogs, the optimiser and the list templates.
// Each entry opens the log for appending (never through a symbolic link), writes one text in one call
// and closes it again, so entries of different threads do not interleave. Before `Init` the log paths are
// empty and log calls write nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class MS_PATHS {
 public:
  // Folders end with '/'; all paths use '/' as separator.
  std::string root_dir;         // installation root as passed to Init
  std::string tmp_dir;          // per-user temporary folder; both logs and the temporary KBF file lie here
  std::string bin_dir;          // programs and the element tables "atoms2.tab" and "limits.tab"
  std::string vedra_sub_dir;    // substructures of the input transformation
  std::string permbad_dir;      // the generator's permanent badlist
  std::string vesk_sub_dir;     // kept for the dialogs; nothing reads it
  std::string fragments_dir;    // fragment substructure files
  std::string rxn_dir;          // reactions
  std::string classifier_file;  // spectra classifier file
  std::string classinfo_file;   // classifier information file
  std::string learn_file;       // matchvalue learn file
  std::string spectra_file;     // default spectra file
  std::string settings_file;    // settings file
  std::string element_file;     // chemical element information file
  std::string error_log;
  std::string warning_log;
  std::string tmp_kbf_file;  // temporary KBF file for the outside viewer
  std::string tmp_kbf_name;  // the same file's name without folder

  bool continue_fl = false;  // false: FatalError ends the process; true: it logs and returns
  bool opt_error_fl = false;
  bool write_input_fl = false;
  bool orderly_fl = false;
  bool no_store_fl = false;

  // Dialog defaults, carried from one dialog to the next within a run (never stored).
  float sortavo_prec = 95.0f;
  float vedra_prec_yes = 95.0f;
  float vedra_prec_no = 95.0f;
  float goodlist_prec = 90.0f;
  float mass_confidence = 98.0f;
  float brisko_min_prec = 95.0f;
  int32_t goodlist_entries = 0;
  int32_t brisko_max_cand = 0;

  // Name of the installation's default spectra file in the folder tra.
  static constexpr std::string_view kDefaultSpectraFile = "default.tra";
  // Longest job identifier that goes into a file name.
  static constexpr std::size_t kMaxJobLength = 64;

  MS_PATHS() = default;

  // SetPaths with the root, no temporary folder and the job, then both logs are deleted. When SetPaths had
  // to fall back to the per-user folder, the warning log then holds the one line that says so.
  // False when the root is unusable or no temporary folder could be found or created.
  bool Init(std::string_view root, const char* job);

  // Builds every path. `root` is the installation root (a missing trailing '/' is added, '\' reads as
  // '/'); `tmp` replaces "<root>/tmp/" when given; `job` names the logs and the temporary KBF file after
  // it is reduced to [A-Za-z0-9_-] and cut to kMaxJobLength (an empty job counts as none). When the
  // temporary folder can be neither written nor created, a private per-user folder is used instead
  // ($XDG_CACHE_HOME/karven-ms/tmp/, else ~/.cache/karven-ms/tmp/, mode 0700) and the warning log says so.
  // False, and the record unchanged, when the root is empty, holds a NUL, is not an existing folder or
  // makes a path too long for the system; false also when no temporary folder can be had.
  bool SetPaths(std::string_view root, const char* tmp, const char* job);

  // The set-up of a program that keeps its files in a run folder of its own (see UseRunFolder): SetPaths
  // for the root, without a temporary folder given, but the temporary folder (or the fallback) is tried by
  // making and removing a file of a fresh name, so that no log is made there. False, with the reason in
  // `why` (which folder could not be made or written, and why), when no temporary folder can be had.
  bool SetUpForRun(std::string_view root, const char* job, std::string* why);

  // Makes `folder`, the process's own private run folder, the temporary folder: both logs and the temporary
  // KBF file are named in it (as SetPaths names them), the logs found there are deleted (they belong to
  // this process alone), and the warning log receives the fallback notice of the set-up and `note` when
  // they are not empty. The folder must exist.
  void UseRunFolder(const std::string& folder, const char* job, const std::string& note);

  // "<message>(<file>, line:<line>)\n" appended to the error / warning log; false when it cannot be written.
  bool LogError(std::string_view file, int line, std::string_view message) const;
  bool LogWarning(std::string_view file, int line, std::string_view message) const;
  // "<text>\n" appended to the warning log; false when it cannot be written.
  bool AppendWarning(std::string_view text) const;

  // A missing log is no error.
  void DeleteErrorLog() const;
  void DeleteWarningLog() const;
  bool HasErrorLog() const;
  bool HasWarningLog() const;

  // Reduces a job identifier to what may stand in a file name (see SetPaths).
  static std::string SanitizeJob(std::string_view job);

 private:
  bool BuildPaths(std::string_view root, const char* tmp, const char* job);
  bool ProvideTmp(const char* job, bool probe_by_log, std::string* why);
  void BuildJobPaths(const char* job);
  std::string tmp_note_;  // the fallback notice that Init writes again after deleting the logs
};

extern MS_PATHS ms_paths;

// Appends "<text>\n" to the error log of `ms_paths`; then ends the process with exit code 2 unless
// `continue_fl` is set, in which case it returns and the caller goes on in an orderly way. Only for a
// broken invariant, never for bad input: the text names the invariant.
void FatalError(std::string_view text);

// Appends "<text>\n" to the error log of `ms_paths` and returns, whatever `continue_fl` says: the reason
// for input from a file or a user that the caller refuses with a false result.
void LogInputError(std::string_view text);

// Appends "<text>\n" to the warning log of `ms_paths`: 0 on success, -1 when the log cannot be opened or
// written.
int WriteWarning(std::string_view text);

// Appends `text` as one write to `path`, opened for appending without following a symbolic link and only
// when it is a regular file (created with mode 0600). False when nothing could be written.
bool AppendToLog(const std::string& path, std::string_view text);
