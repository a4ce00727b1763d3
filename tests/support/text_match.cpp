/*
 * Matches whole texts and splits formulas into terms with std::regex.
 */
#include "support/text_match.h"

#include <regex>

namespace testing_support {

bool FullMatch(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

std::vector<std::pair<std::string, unsigned>> FormulaTerms(const std::string& formula) {
  static const std::regex element("([A-Z][a-z]?)([0-9]*)");
  std::vector<std::pair<std::string, unsigned>> terms;
  // "C6H5Cl" gives C 6, H 5, Cl 1; characters that fit no term are skipped without an error.
  for (std::sregex_iterator it(formula.begin(), formula.end(), element), end; it != end; ++it)
    terms.emplace_back((*it)[1], (*it)[2].length() ? static_cast<unsigned>(std::stoul((*it)[2])) : 1u);
  return terms;
}

}  // namespace testing_support
