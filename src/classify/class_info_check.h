// The check of class-information records that the shipped data and the test fixtures pass: every
// substructure group must be one that a structure can meet as the group is meant.
#pragma once

#include <string>
#include <vector>

#include "classify/class_info.h"

// One line for every substructure group of `c` (yes groups "SUB1", no groups "SUB2", numbered from 1)
// whose bounds no structure can meet as meant: the group counts the members whose own occurrence bounds
// hold, and it is refused when that count can never lie within the group's bounds (a minimum above the
// maximum or above the members that can hold at all, a member whose minimum exceeds its maximum counting
// as one that never holds), or when the group's maximum is 0: such a group lets no member hold, which
// turns each member's bounds into their opposite, so that a member that may occur 0 times, a forbidden
// substructure, becomes a required one. A forbidden substructure is one member with bounds 0..0 in a
// group with bounds 1..1. Empty when every group can be met.
std::vector<std::string> UnmeetableGroups(const ClassInfo& c);
