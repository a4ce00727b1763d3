#include "kernel/foundation/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/foundation/run_folder.h"

namespace {

void AppendTo(const char* name, const char* text) {
  const std::string path = kernel::RunPath(name);
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (f == nullptr) return;  // a report that cannot be written is lost, never fatal
  std::fputs(text, f);
  std::fclose(f);
}

}  // namespace

void AppendErrorFile(const char* text) { AppendTo("karven.err", text); }

void AppendWarningFile(const char* text) { AppendTo("karven.wrn", text); }

void AppendLocation(const char* file, int line) {
  char buf[500];
  std::snprintf(buf, sizeof buf, "FILE = %s, LINE = %d\n", file ? file : "", line);
  AppendErrorFile(buf);
}

void FatalStop(const char* file, int line, const char* text) {
  AppendErrorFile(text);
  AppendLocation(file, line);
  std::exit(kernel::kFatalExitCode);
}

void FatalStop(const char* text) {
  AppendErrorFile(text);
  std::exit(kernel::kFatalExitCode);
}

void CoreDumpStop(const char* text) {
  AppendErrorFile(text);
  std::exit(kernel::kCoreDumpExitCode);
}
