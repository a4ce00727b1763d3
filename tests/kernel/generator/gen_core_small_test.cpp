// Small passes whose structures are known one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_pass.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

std::vector<std::string> Describe(const std::vector<Structure>& list) {
  std::vector<std::string> out;
  for (const Structure& s : list) out.push_back(Describe(s));
  return out;
}

int Connected(const std::vector<Structure>& list) {
  int count = 0;
  for (const Structure& s : list) count += IsConnected(s) ? 1 : 0;
  return count;
}

PassOptions MaxBondOptions(int maxBond, bool skipCanonicity = false) {
  PassOptions o;
  o.maxBond = maxBond;
  o.skipCanonicity = skipCanonicity;
  return o;
}

class GenCoreSmall : public testing_support::TempDirTest {};

TEST_F(GenCoreSmall, FourEqualAtomsOfCapacityThreeInOrder) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(4, 3), MaxBondOptions(3)));
  EXPECT_EQ(Describe(pass.RunAll()), (std::vector<std::string>{
                                         "1-2=3 3-4=3 ",
                                         "1-2=2 1-3=1 2-4=1 3-4=2 ",
                                         "1-2=1 1-3=1 1-4=1 2-3=1 2-4=1 3-4=1 ",
                                     }));
}

TEST_F(GenCoreSmall, SixEqualAtomsOfCapacityThree) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(6, 3), MaxBondOptions(3)));
  const std::vector<Structure> list = pass.RunAll();
  EXPECT_EQ(list.size(), 9u);
  EXPECT_EQ(Connected(list), 6);
}

TEST_F(GenCoreSmall, ClassRuleAloneWithoutCanonicityTest) {
  for (const auto& [n, expected] : std::vector<std::pair<int, std::size_t>>{{4, 3}, {6, 21}}) {
    CorePass pass;
    ASSERT_TRUE(pass.SetUp(EqualAtoms(n, 3), MaxBondOptions(3, true)));
    EXPECT_EQ(pass.RunAll().size(), expected) << n << " atoms";
  }
}

}  // namespace
}  // namespace core_test
