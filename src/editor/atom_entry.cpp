/*
 * Checks a typed atom entry against the list and turns the user's own entries into settings text
 * and back. Checking strips the text, splits name from valence, looks for an exact match in the
 * list and applies the limits only when there is none. Reading uses the same stripping and token
 * cutting; the entry texts themselves are the only data passed around.
 */
#include "editor/atom_entry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace atom_entry {

namespace {

std::string Stripped(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The leading decimal number of the text (an optional sign, then digits); 0 when there is none. Large
// numbers saturate, so that no digit string can overflow.
int LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // The clamp runs after every digit, so the product never exceeds 10000009 and a long digit
    // string ends at 1000000.
    value = std::min<long long>(value * 10 + (text[i] - '0'), 1000000);
  }
  return static_cast<int>(negative ? -value : value);
}

// Cuts the text before the first blank off `text` and returns it.
std::string CutToken(std::string& text) {
  // Without a blank the whole text is the token and the remainder becomes empty. Otherwise the
  // remainder keeps its leading blanks, so callers strip it before the next cut.
  const std::size_t blank = text.find(' ');
  std::string token = text.substr(0, blank);
  text = blank == std::string::npos ? std::string() : text.substr(blank);
  return token;
}

}  // namespace

const std::vector<std::string>& BuiltInEntries() {
  static const std::vector<std::string> entries = {"C         4", "O         2", "N         3", "FV        1",
                                                   "H         1", "Cl        1", "X         ?"};
  return entries;
}

Checked CheckEntry(const std::string& text, const std::vector<std::string>& entries) {
  Checked result;
  const std::string entry = Stripped(text);
  result.text = entry;
  std::string rest = entry;
  result.name = CutToken(rest);
  // An entry that starts with a number is a valence without a name.
  if (!result.name.empty() && std::isdigit(static_cast<unsigned char>(result.name.front()))) {
    rest = entry;
    result.name.clear();
  }
  const int valence = LeadingNumber(Stripped(rest));
  // The match comes before the limits, so "X         ?" is accepted with valence 0, although a new
  // entry needs 1 to 12. The comparison covers the whole text: "C 4" differs from the padded
  // carbon entry and is checked as a new one.
  if (std::find(entries.begin(), entries.end(), entry) != entries.end()) {
    result.valence = valence;
    return result;
  }
  if (result.name.empty()) {
    result.message = kNameMissing;
  } else if (valence < 1 || valence > 12) {
    result.message = kBadValence;
  } else if (result.name.size() > static_cast<std::size_t>(kMaxNameLength)) {
    result.message = kNameTooLong;
  } else {
    result.valence = valence;
    result.append = true;
  }
  return result;
}

std::string UserAtomsText(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = kBuiltInCount; i < entries.size(); ++i) text += entries[i] + " ";
  return text;
}

std::vector<std::string> ReadUserAtoms(const std::string& value) {
  std::vector<std::string> entries;
  std::string text = Stripped(value);
  // Name, blank and valence take at least three characters, so a shorter remainder ends the loop.
  // "Si 4 Ge 4 " gives "Si 4" and "Ge 4".
  while (text.size() > 2) {
    const std::string name = CutToken(text);
    text = Stripped(text);
    const std::string valence = CutToken(text);
    entries.push_back(name + " " + valence);
    text = Stripped(text);
  }
  return entries;
}

void RemoveDuplicates(std::vector<std::string>& entries) {
  for (std::size_t i = 1; i < entries.size();) {
    // After an erase the next entry has moved to index i, so i advances only when nothing was
    // removed.
    if (std::find(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(i), entries[i]) !=
        entries.begin() + static_cast<std::ptrdiff_t>(i)) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace atom_entry
