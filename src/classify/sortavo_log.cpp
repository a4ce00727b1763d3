#include "classify/sortavo_log.h"

#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"

void WriteSortavoError(std::string_view file, int line, std::string_view message) {
  // Only the file's own name: the build folder says nothing to whoever reads the log.
  file = kernel::SourceFileName(file);
  std::string text;
  text.reserve(message.size() + file.size() + 24);
  text.append(message).append(" (").append(file).append(", line:").append(std::to_string(line)).append(")\n");
  AppendToLog(kernel::RunPath("sortv.err"), text);
}
