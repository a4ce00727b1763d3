/*
 * Puts the limits of a formula search into display text and checks them for contradictions. The
 * limit vectors run parallel to the atom table and are counted from 1, so entry 0 is skipped
 * throughout.
 */
#include "workbench/bounds_text.h"

#include <algorithm>
#include <cstdio>

#include "spectra/atomtab.h"
#include "spectra/sfrestrictions.h"

namespace {
constexpr unsigned kOpenLimit = 255;
}

std::string ElementLimitsText(const atomtab& atoms, const std::vector<unsigned>& lower,
                              const std::vector<unsigned>& upper) {
  std::string text;
  // The shortest of the table and both vectors sets the end, so no index runs past any of them.
  const std::size_t n = std::min({static_cast<std::size_t>(atoms.count) + 1, lower.size(), upper.size()});
  for (std::size_t i = 1; i < n; ++i) {
    // Only the full range 0 to 255 counts as open; limits 1 and 255 for C still print "C   [
    // 1;255]".
    if (lower[i] == 0 && upper[i] == kOpenLimit) continue;
    if (text.empty()) text = "Elements:\n";
    char line[64];
    std::snprintf(line, sizeof line, "%-2s  [%3u;%3u]\n", atoms.symbol[i].c_str(), lower[i], upper[i]);
    text += line;
  }
  return text;
}

// The heading appears as soon as restrictions are on, even when no single rule or range is.
std::string RestrictionsText(const atomtab& atoms) {
  const sfrestrictions* r = atoms.restrictions;
  if (!atoms.restrictOn || r == nullptr) return {};
  std::string text = "\nRestrictions:\n";
  for (int i = 1; i <= r->ruleCount; ++i)
    if (r->ruleOn.at(static_cast<size_t>(i))) text += r->ruleText.at(static_cast<size_t>(i)) + "\n";
  for (int i = 1; i <= r->rangeCount; ++i)
    if (r->RangeSet(i)) text += r->range_name(i) + "\n";
  return text;
}

// Entries beyond the shorter vector are not compared, and empty vectors count as consistent.
bool LimitsConsistent(const std::vector<unsigned>& lower, const std::vector<unsigned>& upper) {
  for (std::size_t i = 1; i < lower.size() && i < upper.size(); ++i)
    if (upper[i] < lower[i]) return false;
  return true;
}
