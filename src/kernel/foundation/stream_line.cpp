#include "kernel/foundation/stream_line.h"

#include <algorithm>

namespace kernel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

long StreamLine(std::istream& in, std::streampos start) {
  const std::ios_base::iostate state = in.rdstate();
  in.clear();
  const std::streampos at = in.tellg();
  if (at == std::streampos(-1) || start == std::streampos(-1) || at < start) {
    in.clear(state);
    return 0;
  }
  std::string before(static_cast<std::size_t>(at - start), '\0');
  in.seekg(start);
  in.read(before.data(), static_cast<std::streamsize>(before.size()));
  before.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  // A read that failed in front of a word (a number that is none) stopped at that word; any other
  // stopped after the last word it took, and perhaps after its delimiter.
  in.clear();
  const int next = in.peek();
  const bool at_word = (state & std::ios_base::failbit) != 0 && next != std::istream::traits_type::eof() &&
                       !IsBlank(static_cast<char>(next));
  std::size_t end = before.size();
  if (!at_word)
    while (end > 0 && IsBlank(before[end - 1])) --end;
  in.clear();
  in.seekg(at);
  in.clear(state);
  return 1 + static_cast<long>(std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

std::string LineNote(long line, const std::string& file) {
  if (line <= 0) return std::string();
  return "in line " + std::to_string(line) + (file.empty() ? std::string() : " of " + file) + "\n";
}

}  // namespace kernel
