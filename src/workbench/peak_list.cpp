#include "workbench/peak_list.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <string>

namespace peak_list {

namespace {

// One token as a number in the C form; false when the whole token is not a finite number.
bool Number(const std::string& token, float* value) {
  const char* begin = token.data();
  const char* end = begin + token.size();
  if (begin != end && *begin == '+') ++begin;
  float v = 0.0f;
  const auto r = std::from_chars(begin, end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// No number of a peak list is longer; a longer word (a file of NULs, a binary file) ends the list.
constexpr std::size_t kMaxToken = 64;

// The next word of at most kMaxToken characters; false at the end or when the word is longer.
bool BoundedToken(std::istream& in, std::string& token) {
  if (!(in >> std::setw(static_cast<int>(kMaxToken)) >> token)) return false;
  if (token.size() < kMaxToken) return true;
  const int next = in.peek();
  return next == std::char_traits<char>::eof() || std::isspace(next) != 0;
}

}  // namespace

std::vector<Pair> ReadPairs(std::istream& in, bool* odd) {
  std::vector<Pair> pairs;
  bool half = false;
  std::string token;
  float v = 0.0f;
  while (BoundedToken(in, token)) {
    if (!Number(token, &v)) break;
    if (!half) {
      if (!(v > -2147483648.0f && v < 2147483648.0f)) break;
      pairs.push_back({static_cast<int32_t>(v), 0.0f});
    } else {
      pairs.back().intensity = v;
    }
    half = !half;
  }
  if (odd != nullptr) *odd = half;
  return pairs;
}

std::vector<Run> Split(const std::vector<Pair>& pairs) {
  std::vector<Run> runs;
  const std::size_t p = pairs.size();
  std::size_t s = 1;
  int64_t prev = 0;
  for (std::size_t k = 1; k <= p; ++k) {
    const int32_t m = pairs[k - 1].mass;
    const bool last = k == p && m != 0;
    if ((m <= prev && s + 1 < k) || last) {
      const std::size_t to = last ? k : k - 1;
      if (to >= s) runs.push_back({s - 1, to - 1});
      s = m != 0 ? k : k + 1;
    }
    prev = m;
  }
  return runs;
}

}  // namespace peak_list
