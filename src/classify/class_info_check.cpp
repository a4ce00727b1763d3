/*
 * Finds substructure groups whose bounds cannot be met, by counting the members whose own minimum
 * does not exceed their maximum and comparing that count with the group's bounds. Yes and no
 * groups go through the same check, and each refused group adds one line of text.
 */
#include "classify/class_info_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

std::string Bound(uint32_t v) { return v >= ClassInfo::kInf ? "inf" : std::to_string(v); }

void CheckGroups(const ClassInfo& c, const ClassInfo::SubGroups& sub, const char* tag, std::vector<std::string>& out) {
  for (std::size_t g = 0; g < sub.names.size(); ++g) {
    const uint32_t lo = g < sub.group_min.size() ? sub.group_min[g] : 0;
    const uint32_t hi = g < sub.group_max.size() ? sub.group_max[g] : 0;
    uint32_t holdable = 0;
    std::string members;
    for (std::size_t j = 0; j < sub.names[g].size(); ++j) {
      const uint32_t mlo = g < sub.min.size() && j < sub.min[g].size() ? sub.min[g][j] : 0;
      const uint32_t mhi = g < sub.max.size() && j < sub.max[g].size() ? sub.max[g][j] : 0;
      holdable += mlo <= mhi;
      members += " " + sub.names[g][j] + " " + Bound(mlo) + ".." + Bound(mhi);
    }
    std::string why;
    // A maximum of 0 needs its own test, since bounds 0..0 would pass the second one. There,
    // bounds 2..3 with two members, one of them 3..1, leave holdable at 1, and 2 > min(3, 1)
    // refuses the group.
    if (hi == 0) {
      why = "its maximum 0 lets no member hold";
    } else if (lo > std::min(hi, holdable)) {
      why = "no number of members that hold lies within its bounds";
    }
    if (why.empty()) continue;
    out.push_back(c.FirstName() + ": " + tag + " group " + std::to_string(g + 1) + " (bounds " + Bound(lo) + ".." +
                  Bound(hi) + ", members" + members + "): " + why);
  }
}

}  // namespace

std::vector<std::string> UnmeetableGroups(const ClassInfo& c) {
  std::vector<std::string> out;
  CheckGroups(c, c.sub1, "SUB1", out);
  CheckGroups(c, c.sub2, "SUB2", out);
  return out;
}
