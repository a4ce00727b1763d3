// Kernel report files and stops.
//
// Kernel code reports into two files in the calling thread's run folder
// (run_folder.h; "." by default): "karven.err" (errors, fatal stops) and
// "karven.wrn" (warnings). Each
// entry opens, appends and closes the file, so an entry is complete on disk
// before a stop ends the process.
//
// A fatal stop (a broken invariant) ends the process with exit code 2, except
// on a thread inside a FatalStopUnwinds scope, the worker of a program with
// windows: there it throws FatalStopError once the error file holds the
// entry, and the worker's entry catches it, so the window lives on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The caller's source position, passed first to every checked operation.
#define KPOS __FILE__, __LINE__

namespace kernel {

// The last component of a source path as __FILE__ gives it: a report names "ms_paths.cpp", not the build
// machine's folders.
constexpr std::string_view SourceFileName(std::string_view file) {
  const std::size_t slash = file.find_last_of('/');
  return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

// Exit codes of the stops. A fatal stop must never look like success.
inline constexpr int kFatalExitCode = 2;
inline constexpr int kCoreDumpExitCode = 1;

// Kinds reported to NoteMemoryUse.
enum MemoryKind : int {
  kMemBitvek = 1,
  kMemString = 2,
  kMemVek1D = 3,
  kMemVek2D = 4,
  kMemVek3D = 5,
  kMemArray = 6,
  kMemMatrix = 7,
};

// While one lives, the report files of the calling thread stay untouched:
// for work that repeats what another thread has reported already (a second
// set-up of the same run). Scopes nest.
class QuietReports {
 public:
  QuietReports();
  ~QuietReports();
  QuietReports(const QuietReports&) = delete;
  QuietReports& operator=(const QuietReports&) = delete;
};

// What a fatal stop throws inside a FatalStopUnwinds scope: the text it wrote
// to the error file (without the source position and the line end).
class FatalStopError : public std::runtime_error {
 public:
  explicit FatalStopError(const std::string& text) : std::runtime_error(text) {}
};

// While one lives, fatal stops on the calling thread throw FatalStopError
// instead of ending the process. Scopes nest. A stop met while another
// exception unwinds the thread still ends the process.
class FatalStopUnwinds {
 public:
  FatalStopUnwinds();
  ~FatalStopUnwinds();
  FatalStopUnwinds(const FatalStopUnwinds&) = delete;
  FatalStopUnwinds& operator=(const FatalStopUnwinds&) = delete;
  // Whether fatal stops on the calling thread unwind.
  static bool Active();
};

// Called with the stop's text by a fatal stop that ends the process on the
// thread that installed it (the GUI thread of a program with windows), before
// the process ends: it may offer the user's unsaved work for saving. The stop
// runs it once; a stop inside it ends the process at once. Null removes it.
using FatalStopHook = void (*)(const std::string& text);
void SetFatalStopHook(FatalStopHook hook);

// The end of a fatal stop whose report is written: throws FatalStopError in a
// FatalStopUnwinds scope, else runs the hook and ends the process with code 2.
[[noreturn]] void EndFatalStop(const char* text);

}  // namespace kernel

void AppendErrorFile(const char* text);
void AppendWarningFile(const char* text);
// "FILE = <file>, LINE = <line>\n", cut to 499 characters.
void AppendLocation(const char* file, int line);

[[noreturn]] void FatalStop(const char* file, int line, const char* text);
[[noreturn]] void FatalStop(const char* text);
[[noreturn]] void CoreDumpStop(const char* text);

// Allocation hook of the containers; deliberately does nothing.
inline void NoteMemoryUse(int /*kind*/, long long /*bytes*/) {}
