// Readers for the reference files in data/ (written offline by
// tools/fixtures/numeric_fixtures.py): '#' lines are comments, fields are
// separated by " | ", vectors are comma lists with "-" for the empty vector.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fixture_lines {

inline std::vector<std::string> DataLines(const std::string& name) {
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/" + name);
  // This check does not stop the function: a missing file is reported and the caller gets an empty
  // vector.
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the line feed, so a file with CRLF ends would leave a carriage return
    // in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

inline std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Gives at least one field: an empty text yields one empty string, and "a,,b" yields a, an empty
// string and b. The separator must not be empty, or start would not advance and the loop would not
// end.
inline std::vector<std::string> Split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto at = s.find(sep, start);
    out.push_back(Trim(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
    if (at == std::string::npos) return out;
    start = at + sep.size();
  }
}

inline std::vector<std::string> Fields(const std::string& line) { return Split(line, " | "); }

inline std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

inline std::vector<int> Ints(const std::string& list) {
  std::vector<int> out;
  // An empty text would otherwise reach std::stoi as one empty field, and that throws.
  if (list.empty() || list == "-") return out;
  for (const auto& x : Split(list, ",")) out.push_back(std::stoi(x));
  return out;
}

// Unlike Ints, this takes numbers separated by white space and has no "-" notation: a lone "-"
// makes std::stoi throw.
inline std::vector<int> WordInts(const std::string& s) {
  std::vector<int> out;
  for (const auto& w : Words(s)) out.push_back(std::stoi(w));
  return out;
}

// A vector in the files' own notation.
inline std::string VecText(const std::vector<int>& v) {
  if (v.empty()) return "-";
  std::string s;
  // The comma goes before each element but the first, so {1, 2} gives "1,2", which Ints reads
  // back.
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

}  // namespace fixture_lines
