// The built-in default element table, written when the program folder has none.
#pragma once

// Writes "atoms2.tab" into the bin folder of `ms_paths`, replacing an existing file. When the file cannot
// be written, "cannot\twrite atomfile" goes through FatalError and the result is false.
bool WriteDefaultAtomsTab();
