// The line of a text stream a reader stopped at, for messages about a bad
// word in a file.
#pragma once

#include <istream>
#include <string>

namespace kernel {

// The 1-based line, counted from `start`, of the word a reader of `in` stopped
// at: the word a failed read stands in front of, else the last word taken.
// 0 when the stream cannot tell its position. The stream's position and state
// are kept.
long StreamLine(std::istream& in, std::streampos start);

// "in line N\n", or "in line N of FILE\n" when a file is named, for a known
// line; else "".
std::string LineNote(long line, const std::string& file = std::string());

}  // namespace kernel
