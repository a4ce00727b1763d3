// The standard valences of the elements that molfiles name, for atoms whose valence field is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The element's standard valences in rising order, shifted for a formal charge the way the charged atom
// binds (N+ 4, O- 1, C+ and C- 3, B- 4); empty for a symbol that is no element of the table.
std::vector<int> StandardValences(std::string_view symbol, int charge);

// Two-letter symbols as elements are written: "CL" and "cl" become "Cl"; other symbols stay as they are.
std::string NormalizedSymbol(std::string_view symbol);
