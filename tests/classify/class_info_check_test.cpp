#include "classify/class_info_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

ClassInfo Read(const std::string& groups) {
  std::istringstream in("/C_NAME 1 0 k\n" + groups + "/C_END 0 0\n");
  ClassInfo c;
  in >> c;
  return c;
}

struct Case {
  const char* groups;
  std::vector<std::string> refused;  // the start of each refusal, after the record's name
};

// Each group is judged by whether some structure can meet it as it is meant.
TEST(ClassInfoCheckTest, RefusesTheGroupsNoStructureCanMeetAsMeant) {
  const Case cases[] = {
      // A forbidden substructure as the generator dialog writes it, and a required one.
      {"/C_SUB2 2 1 1 a 1 1 0 0\n", {}},
      {"/C_SUB1 2 1 1 a 1 inf 1 inf\n", {}},
      // The fault: group bounds 0..0 around a 0..0 member ask for the substructure.
      {"/C_SUB2 2 1 1 a 0 0 0 0\n", {"SUB2 group 1 (bounds 0..0, members a 0..0)"}},
      {"/C_SUB1 2 1 1 a 0 0 1 inf\n", {"SUB1 group 1 (bounds 0..0, members a 1..inf)"}},
      // At least one of two, at most both; three of two is impossible.
      {"/C_SUB1 2 1 2 a b 1 2 1 inf 1 inf\n", {}},
      {"/C_SUB1 2 1 2 a b 3 inf 1 inf 1 inf\n", {"SUB1 group 1 (bounds 3..inf, members a 1..inf b 1..inf)"}},
      // Bounds the wrong way round, for the group and for its only member.
      {"/C_SUB1 2 1 1 a 2 1 1 inf\n", {"SUB1 group 1 (bounds 2..1"}},
      {"/C_SUB1 2 1 1 a 1 1 3 2\n", {"SUB1 group 1 (bounds 1..1, members a 3..2)"}},
      // An optional group restricts nothing and is met by every structure.
      {"/C_SUB1 2 1 1 a 0 inf 1 inf\n", {}},
      // Groups are counted per part, from 1; a bad no group beside a good yes group.
      {"/C_SUB1 4 2 1 a 1 inf 1 inf\n 1 b 1 inf 1 inf\n/C_SUB2 4 2 1 a 1 1 0 0\n 1 b 0 0 0 0\n",
       {"SUB2 group 2 (bounds 0..0, members b 0..0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    const ClassInfo info = Read(c.groups);
    ASSERT_TRUE(info.IsValid());
    const std::vector<std::string> refused = UnmeetableGroups(info);
    ASSERT_EQ(refused.size(), c.refused.size());
    for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_EQ(refused[i].rfind("k: " + c.refused[i], 0), 0u) << refused[i];
  }
}

}  // namespace
