// Orderly generation of equal atoms against the numbers of regular graphs
// and multigraphs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core_pass.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

struct CountCase {
  int capacity;
  int maxBond;
  int n;
  int connected;
};

// Connected and all structures of a pass of n equal atoms.
std::pair<int, int> CountStructures(int n, int capacity, int maxBond) {
  CorePass pass;
  PassOptions options;
  options.maxBond = maxBond;
  if (!pass.SetUp(EqualAtoms(n, capacity), options)) return {-1, -1};
  int connected = 0;
  int all = 0;
  while (pass.NextStructure()) {
    ++all;
    connected += IsConnected(pass.FromMolecule()) ? 1 : 0;
  }
  return {connected, all};
}

class GenCoreCounts : public testing_support::TempDirTest {};

// OEIS A002851 (connected cubic graphs) and A006820 (connected quartic graphs).
TEST_F(GenCoreCounts, CubicAndQuarticGraphs) {
  const std::vector<CountCase> cases = {
      {3, 1, 4, 1},  {3, 1, 6, 2},  {3, 1, 8, 5},  {3, 1, 10, 19}, {3, 1, 12, 85},
      {4, 1, 5, 1},  {4, 1, 6, 1},  {4, 1, 7, 2},  {4, 1, 8, 6},   {4, 1, 9, 16}, {4, 1, 10, 59},
  };
  for (const CountCase& c : cases)
    EXPECT_EQ(CountStructures(c.n, c.capacity, c.maxBond).first, c.connected)
        << c.n << " atoms of capacity " << c.capacity;
}

TEST_F(GenCoreCounts, RegularMultigraphsFromNauty) {
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/regular_multigraph_counts.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    CountCase c{};
    ASSERT_TRUE(fields >> c.capacity >> c.maxBond >> c.n >> c.connected) << line;
    EXPECT_EQ(CountStructures(c.n, c.capacity, c.maxBond).first, c.connected) << line;
    ++cases;
  }
  EXPECT_GT(cases, 40);
}

}  // namespace
}  // namespace core_test
