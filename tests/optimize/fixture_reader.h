// Reads the whitespace-separated number files under data/: '#' lines are
// comments, every other line is one record of numbers (possibly empty).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace optimize::sqp_test {

class NumberLines {
 public:
  explicit NumberLines(const std::string& path) : in_(path) {}
  bool ok() const { return static_cast<bool>(in_); }
  bool more() {
    skip_comments();
    return in_.peek() != std::char_traits<char>::eof();
  }
  std::vector<double> line() {
    skip_comments();
    std::string text;
    std::getline(in_, text);
    std::istringstream s(text);
    s.imbue(std::locale::classic());
    std::vector<double> v;
    double x;
    while (s >> x) v.push_back(x);
    return v;
  }

 private:
  void skip_comments() {
    while (in_.peek() == '#') {
      std::string skip;
      std::getline(in_, skip);
    }
  }
  std::ifstream in_;
};

}  // namespace optimize::sqp_test
