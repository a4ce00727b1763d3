// The classification module's own log, "sortv.err" in the thread's run folder
// (kernel/foundation/run_folder.h). It is only ever
// appended to: the program never reads or clears it.
#pragma once

#include <string_view>

// Appends "<message> (<file>, line:<line>)\n"; when the log cannot be opened nothing happens.
void WriteSortavoError(std::string_view file, int line, std::string_view message);

#define SORTAVO_ERROR(message) WriteSortavoError(__FILE__, __LINE__, (message))
