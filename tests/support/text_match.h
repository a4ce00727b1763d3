// Regular-expression checks for the tests, compiled once here: <regex> costs
// every file that includes it minutes under the sanitizers.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Whether the whole of `text` matches the ECMAScript `pattern`.
bool FullMatch(const std::string& text, const std::string& pattern);

// The element symbols of a formula such as "C10H14O" with their counts, in
// the order written (a count left out is 1; a symbol may repeat).
std::vector<std::pair<std::string, unsigned>> FormulaTerms(const std::string& formula);

}  // namespace testing_support
