// A pass whose manager is not asked leaves the partial structure's neighbour
// lists to be made when they are read: whoever reads them at a return of the
// core finds them as the bond stack says, and reading them changes nothing
// the search does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_pass.h"
#include "random_passes.h"

namespace core_test {
namespace {

// The lists as the stack says: each atom's partners in placing order.
void ExpectListsFollowTheStack(const ACTUAL_FILL& p) {
  std::vector<std::vector<int>> rows(static_cast<std::size_t>(p.atomCount) + 1);
  for (int k = 1; k <= p.bondCount; ++k) {
    const int i = p.stackFirst(KPOS, k);
    const int j = p.stackSecond(KPOS, k);
    rows[static_cast<std::size_t>(i)].push_back(j);
    rows[static_cast<std::size_t>(j)].push_back(i);
  }
  const VEK_2D<int16_t>& nb = p.Neighbours();
  for (int a = 1; a <= p.atomCount; ++a) {
    std::vector<int> got;
    for (int k = 1; k <= nb.X2Used(KPOS, a); ++k) got.push_back(nb(KPOS, a, k));
    ASSERT_EQ(got, rows[static_cast<std::size_t>(a)]) << "atom " << a << " with " << p.bondCount << " bonds";
  }
}

TEST(LeanNeighbourLists, ReadAtEveryReturnTheyFollowTheStackAndChangeNothing) {
  int returns = 0;
  int unwatched = 0;
  for (const RandomPass& pass : MakeRandomPasses(11, 60)) {
    SCOPED_TRACE(pass.Describe());
    PassOptions options;
    options.maxBond = pass.maxBond;
    options.connectedOnly = true;
    options.interimReturns = true;
    CorePass plain;
    ASSERT_TRUE(plain.SetUp(pass.states, options));
    const std::vector<Structure> expected = plain.RunAll();

    CorePass watched;
    ASSERT_TRUE(watched.SetUp(pass.states, options));
    if (watched.manager.Idle(true)) ++unwatched;
    std::vector<Structure> got;
    while (watched.core.Next()) {
      ++returns;
      ExpectListsFollowTheStack(watched.partial);
      if (HasFatalFailure()) return;
      if (!watched.interimFlag) got.push_back(watched.FromMolecule());
    }
    ASSERT_TRUE(watched.core.ok);
    EXPECT_EQ(got, expected);
    // A bond placed the checked way after the lean ones finds the lists as
    // they stand; so does its removal.
    if (watched.partial.bondCount == 0 && watched.atoms.atomCount >= 2) {
      watched.partial.AddBond(1, 2, 1);
      ExpectListsFollowTheStack(watched.partial);
      watched.partial.RemoveBond(1, 2);
      ExpectListsFollowTheStack(watched.partial);
    }
  }
  EXPECT_GT(returns, 1000);
  EXPECT_GT(unwatched, 30);
}

}  // namespace
}  // namespace core_test
