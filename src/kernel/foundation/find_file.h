// Looking for readable files near the working folder.
#pragma once

#include <string>
#include <string_view>

// False for an empty path; else true when the file exists and may be read.
bool FileReadable(std::string_view path);

// Looks for `name` as given, then behind sub/, ../sub/, ../../sub/, ../../../sub/ and ../../../../sub/,
// and stops at the first readable one. Each candidate is stored in `name` before it is tested: on success
// `name` holds the path found (unchanged when the name itself was readable), on failure the last candidate.
// An empty name gives false.
bool FindFileUp(std::string& name);
