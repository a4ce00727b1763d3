// The limits a formula search works in, as the formula tools show them beside their results.
#pragma once

#include <string>
#include <vector>

class atomtab;

// "Elements:" and a line "%-2s  [%3d;%3d]" for every element (1-based over the table) whose limits are
// not 0..255; nothing when all are open.
std::string ElementLimitsText(const atomtab& atoms, const std::vector<unsigned>& lower,
                              const std::vector<unsigned>& upper);
// "\nRestrictions:" and the name of every sum-formula rule and range switched on; nothing when the
// restrictions are off.
std::string RestrictionsText(const atomtab& atoms);
// Every upper limit is at least its lower limit.
bool LimitsConsistent(const std::vector<unsigned>& lower, const std::vector<unsigned>& upper);
