/*
 * Appends report entries to files in the run folder and takes a stop from its written entry to its
 * end. FatalStop writes the text, then the source position if it has one, and only then enters
 * EndFatalStop, which throws or runs the hook and exits. The scope counters belong to one thread
 * each, while the hook is shared by the process and tied to the thread that set it.
 */
#include "kernel/foundation/messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "kernel/foundation/run_file.h"
#include "kernel/foundation/run_folder.h"

namespace {

// Counters instead of flags let an inner scope end without ending the outer one: two nested scopes
// count 1, 2, 1, 0.
thread_local int quiet_scopes = 0;
thread_local int unwinding_scopes = 0;

// The hook of SetFatalStopHook and the thread that installed it.
std::atomic<kernel::FatalStopHook> stop_hook{nullptr};
std::thread::id stop_hook_thread;
thread_local bool in_stop_hook = false;

void AppendTo(const char* name, const char* text) {
  if (quiet_scopes > 0) return;
  const std::string path = kernel::RunPath(name);
  bool replaced = false;
  const int fd = kernel::OpenRunFile(path, O_WRONLY | O_CREAT | O_APPEND, 0644, &replaced);
  if (fd < 0) return;  // a report that cannot be written is lost, never fatal
  const char* data = text;
  std::size_t n = std::strlen(text);
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  ::close(fd);
  // The notice goes to the warning file even when the entry itself went to the error file.
  if (replaced) AppendTo("karven.wrn", kernel::LinkReplacedWarning(name).c_str());
}

}  // namespace

kernel::QuietReports::QuietReports() { ++quiet_scopes; }
kernel::QuietReports::~QuietReports() { --quiet_scopes; }

kernel::FatalStopUnwinds::FatalStopUnwinds() { ++unwinding_scopes; }
kernel::FatalStopUnwinds::~FatalStopUnwinds() { --unwinding_scopes; }
bool kernel::FatalStopUnwinds::Active() { return unwinding_scopes > 0; }

void kernel::SetFatalStopHook(FatalStopHook hook) {
  // Stored before the hook, so a thread that loads the new hook also sees the id that belongs to
  // it.
  stop_hook_thread = std::this_thread::get_id();
  stop_hook.store(hook);
}

void kernel::EndFatalStop(const char* text) {
  std::string message = text != nullptr ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  // Throwing while another exception unwinds could end in std::terminate, so such a stop goes on
  // to the exit below.
  if (unwinding_scopes > 0 && std::uncaught_exceptions() == 0) throw kernel::FatalStopError(message);
  const kernel::FatalStopHook hook = stop_hook.load();
  if (hook != nullptr && !in_stop_hook && std::this_thread::get_id() == stop_hook_thread) {
    in_stop_hook = true;
    hook(message);
  }
  std::exit(kernel::kFatalExitCode);
}

void AppendErrorFile(const char* text) { AppendTo("karven.err", text); }

void AppendWarningFile(const char* text) { AppendTo("karven.wrn", text); }

void AppendLocation(const char* file, int line) {
  char buf[500];
  const std::string_view name = kernel::SourceFileName(file ? file : "");
  std::snprintf(buf, sizeof buf, "FILE = %.*s, LINE = %d\n", static_cast<int>(name.size()), name.data(), line);
  AppendErrorFile(buf);
}

void FatalStop(const char* file, int line, const char* text) {
  AppendErrorFile(text);
  AppendLocation(file, line);
  kernel::EndFatalStop(text);
}

void FatalStop(const char* text) {
  AppendErrorFile(text);
  kernel::EndFatalStop(text);
}

void CoreDumpStop(const char* text) {
  AppendErrorFile(text);
  // Bypasses EndFatalStop, so neither an unwinding scope nor the hook has a say here.
  std::exit(kernel::kCoreDumpExitCode);
}
