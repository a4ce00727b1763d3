// The exchange test at saturated atoms: exchanging a saturated atom with the
// equal atom before it must not raise the complete rows of a structure that
// has a canonical completion, and where it does raise them the search drops
// the bond without changing what it returns.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "brute_force.h"
#include "core_pass.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

using Bond = std::tuple<int, int, int>;

class GenCoreExchange : public testing_support::TempDirTest {};

AtomState Atom(const std::string& name, int capacity) {
  AtomState a;
  a.name = name;
  a.capacity = capacity;
  return a;
}

struct PartialCase {
  const char* what;
  std::vector<AtomState> states;
  std::vector<Bond> bonds;  // the rows 1..rows, their atoms saturated
  int rows;
  bool raised;
};

// Six atoms of capacity 2 unless said otherwise; the verdicts are worked
// out by hand from the rows the exchange gives.
TEST_F(GenCoreExchange, HandMadePartialStructures) {
  const std::vector<AtomState> six = EqualAtoms(6, 2);
  std::vector<AtomState> nitrogenFirst = six;
  nitrogenFirst[0] = Atom("N", 2);
  std::vector<AtomState> oxygenFirst = six;
  oxygenFirst[0] = Atom("O", 2);
  const std::vector<PartialCase> cases = {
      // Row 1 = (0, 1, 0, 1, 0) against row 2's tail (1, 1, 0, 0): exchanging
      // 1 and 2 gives row 1 = (0, 1, 1, 0, 0), larger.
      {"second row's tail larger", six, {{1, 3, 1}, {1, 5, 1}, {2, 3, 1}, {2, 4, 1}}, 2, true},
      {"second row's tail smaller", six, {{1, 3, 1}, {1, 4, 1}, {2, 3, 1}, {2, 5, 1}}, 2, false},
      // Atoms 1 and 2 bond alike: the exchange keeps the rows.
      {"exchange keeps the rows", six, {{1, 3, 1}, {1, 4, 1}, {2, 3, 1}, {2, 4, 1}}, 2, false},
      // The same rows as the first case, but atom 1 is not equal to atom 2.
      {"unequal atoms are not exchanged", nitrogenFirst, {{1, 3, 1}, {1, 5, 1}, {2, 3, 1}, {2, 4, 1}}, 2, false},
      // Row 1 reaches atom 3 but not atom 2: exchanging 2 and 3 raises row 1.
      {"a row before the pair decides", oxygenFirst, {{1, 3, 1}, {1, 6, 1}, {2, 4, 1}, {2, 5, 1}, {3, 4, 1}}, 3, true},
      // Row 1 reaches atom 2 but not atom 3: exchanging 2 and 3 lowers row 1.
      {"a row before the pair lowers", oxygenFirst, {{1, 2, 1}, {1, 6, 1}, {2, 4, 1}, {3, 5, 1}, {3, 6, 1}}, 3, false},
      // A double bond 1=2: exchanging 1 and 2 keeps every row, exchanging 2
      // and 3 lowers row 1 (0 against 2 at column 2).
      {"a double bond, nothing raised", six, {{1, 2, 2}, {3, 4, 1}, {3, 5, 1}}, 3, false},
      // A double bond 1=3 and 2 bonded to 4 and 5: exchanging 2 and 3 raises
      // row 1 at column 2 (2 against 0).
      {"a double bond raises row 1", six, {{1, 3, 2}, {2, 4, 1}, {2, 5, 1}}, 3, true},
  };
  for (const PartialCase& c : cases) {
    SCOPED_TRACE(c.what);
    CorePass pass;
    PassOptions options;
    options.maxBond = 2;
    ASSERT_TRUE(pass.SetUp(c.states, options));
    pass.PlaceRows(c.bonds);
    EXPECT_EQ(pass.core.ExchangeRaisesRows(2, c.rows), c.raised);
  }
}

// Rows of the labelled structure s up to `rows` as bonds in the core's order.
std::vector<Bond> RowBonds(const Structure& s, int rows) {
  std::vector<Bond> bonds;
  for (int i = 1; i <= rows; ++i)
    for (int j = i + 1; j <= s.n; ++j)
      if (s(i, j) > 0) bonds.emplace_back(i, j, s(i, j));
  return bonds;
}

// Against structures decided by trying every renumbering: no structure
// that is largest among its renumberings has complete rows an exchange
// raises, so no canonical structure is lost; and the test does raise the
// rows of others.
TEST_F(GenCoreExchange, NoMaximalStructureHasRowsAnExchangeRaises) {
  int raised = 0;
  int checked = 0;
  for (const RandomPass& random : MakeRandomPasses(20261220, 60)) {
    const int n = static_cast<int>(random.states.size());
    if (n < 4 || n > 6) continue;
    SCOPED_TRACE(random.Describe());
    const std::vector<int> classes = StateClasses(random.states);
    for (const Structure& s : AllLabelledStructures(random.states, random.maxBond)) {
      const bool maximal = IsUpperMaximal(s, classes);
      for (int rows = 2; rows <= n - 2; ++rows) {
        const std::vector<Bond> bonds = RowBonds(s, rows);
        if (bonds.empty()) continue;
        CorePass pass;
        PassOptions options;
        options.maxBond = random.maxBond;
        ASSERT_TRUE(pass.SetUp(random.states, options));
        pass.PlaceRows(bonds);
        const bool exchangeRaises = pass.core.ExchangeRaisesRows(2, rows);
        ++checked;
        if (maximal) {
          ASSERT_FALSE(exchangeRaises) << Describe(s) << ", rows 1.." << rows;
        } else if (exchangeRaises) {
          ++raised;
        }
      }
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(raised, 100);
}

PassOutcome RunPass(const RandomPass& random, PassOptions options) {
  options.maxBond = random.maxBond;
  return RunWholePass(random.states, options);
}

// The search returns the same structures in the same order with the test
// on and off, with and without the partial test, connected or not, and
// places no more bonds with it.
TEST_F(GenCoreExchange, SameStructuresInTheSameOrderWithFewerPlacements) {
  int64_t rejections = 0;
  int64_t placementsWith = 0;
  int64_t placementsWithout = 0;
  for (const RandomPass& random : MakeRandomPasses(20261221, 200)) {
    SCOPED_TRACE(random.Describe());
    for (int variant = 0; variant < 4; ++variant) {
      PassOptions options;
      options.earlyTestOrders = variant % 2 == 0 ? INT_MAX : 0;
      options.connectedOnly = variant >= 2;
      options.interimReturns = variant == 3;
      options.exchangeTests = false;
      const PassOutcome without = RunPass(random, options);
      options.exchangeTests = true;
      const PassOutcome with = RunPass(random, options);
      ASSERT_EQ(with.structures, without.structures) << "variant " << variant;
      EXPECT_EQ(without.counts.exchangeRejections, 0);
      EXPECT_LE(with.counts.placements, without.counts.placements) << "variant " << variant;
      EXPECT_EQ(with.counts.canonicityTests - with.counts.canonicityFailures,
                static_cast<int64_t>(with.structures.size()));
      rejections += with.counts.exchangeRejections;
      placementsWith += with.counts.placements;
      placementsWithout += without.counts.placements;
    }
  }
  EXPECT_GT(rejections, 100);
  EXPECT_LT(placementsWith, placementsWithout);
}

// The search tries only the exchange of the atom it has just saturated with
// the one before it: every other exchange of the new rows lowers them or
// keeps them. Trying them all must change nothing, not even one count of
// the search, in either method, connected or not, with and without the
// partial test, on the random passes and on larger passes of equal atoms.
TEST_F(GenCoreExchange, TheNewAtomAloneDecidesAsEveryAtomDoes) {
  std::vector<RandomPass> passes = MakeRandomPasses(20261218, 150);
  for (const auto& [n, capacity, maxBond] : {std::tuple{8, 3, 2}, std::tuple{9, 2, 2}, std::tuple{8, 4, 3}}) {
    RandomPass equal;
    equal.states = EqualAtoms(n, capacity);
    equal.maxBond = maxBond;
    passes.push_back(equal);
  }
  RandomPass mixed;  // two classes of carbons, an oxygen and nitrogens between them
  mixed.states = EqualAtoms(4, 4);
  mixed.states.push_back(Atom("O", 2));
  for (int k = 0; k < 3; ++k) mixed.states.push_back(Atom("N", 3));
  mixed.maxBond = 3;
  passes.push_back(mixed);
  int64_t rejections = 0;
  for (const RandomPass& random : passes) {
    SCOPED_TRACE(random.Describe());
    for (int variant = 0; variant < 8; ++variant) {
      PassOptions options;
      options.earlyTestOrders = variant % 2 == 0 ? INT_MAX : 0;
      options.connectedOnly = (variant / 2) % 2 == 1;
      options.method = variant >= 4 ? 2 : 1;
      options.exchangeNewAtomOnly = false;
      const PassOutcome every = RunPass(random, options);
      options.exchangeNewAtomOnly = true;
      const PassOutcome alone = RunPass(random, options);
      ASSERT_EQ(alone.structures, every.structures) << "variant " << variant;
      EXPECT_EQ(alone.counts, every.counts) << "variant " << variant;
      rejections += alone.counts.exchangeRejections;
    }
  }
  EXPECT_GT(rejections, 1000);
}

// Canonical labelling that fills in number order keeps the first structure
// of every isomorphism class as orderly generation does.
TEST_F(GenCoreExchange, CanonicalLabellingInNumberOrderReturnsTheSame) {
  for (const RandomPass& random : MakeRandomPasses(20261222, 120)) {
    SCOPED_TRACE(random.Describe());
    PassOptions options;
    options.method = 2;
    options.exchangeTests = false;
    const PassOutcome without = RunPass(random, options);
    options.exchangeTests = true;
    const PassOutcome with = RunPass(random, options);
    ASSERT_EQ(with.structures, without.structures);
  }
}

}  // namespace
}  // namespace core_test
