// The built-in default element table, written when the program folder has none.
#pragma once

#include <string_view>

// Writes "atoms2.tab" into the bin folder of `ms_paths`, replacing an existing file. When the file cannot
// be written (a folder in its place, a full disk), "cannot\twrite atomfile" goes to the error log and the
// result is false; the process goes on.
bool WriteDefaultAtomsTab();

// The valence of the first (neutral) state of element `symbol` in the built-in table, so that a record made
// without an element table agrees with the table the program writes; 0 for an element the table lacks.
int DefaultAtomValence(std::string_view symbol);

// The text that WriteDefaultAtomsTab writes, for readers that cannot write the bin folder.
const char* DefaultAtomsTabText();
