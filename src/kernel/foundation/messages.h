// Kernel report files and stops.
//
// Kernel code reports into two files in the calling thread's run folder
// (run_folder.h; "." by default): "karven.err" (errors, fatal stops) and
// "karven.wrn" (warnings). Each
// entry opens, appends and closes the file, so an entry is complete on disk
// before a stop ends the process.
#pragma once

#include <cstdint>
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
