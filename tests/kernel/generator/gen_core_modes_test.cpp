// Interim returns and canonical labelling.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "brute_force.h"
#include "core_pass.h"
#include "kernel/symmetry/can_hash.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

constexpr uint32_t kSeed = 20261216;
constexpr int kPasses = 600;

using Form = std::vector<uint8_t>;

class GenCoreModes : public testing_support::TempDirTest {};

// Hash of a structure list: order and content.
std::size_t ListHash(const std::vector<Structure>& list) {
  std::size_t h = list.size();
  for (const Structure& s : list) h = h * 1000003u ^ std::hash<std::string>{}(std::string(s.a.begin(), s.a.end()));
  return h;
}

std::vector<Structure> RunPass(const std::vector<AtomState>& states, PassOptions options, bool interim, int* returns) {
  options.interimReturns = interim;
  CorePass pass;
  EXPECT_TRUE(pass.SetUp(states, options));
  std::vector<Structure> list;
  int interimReturns = 0;
  for (;;) {
    const bool more = pass.core.Next();
    if (!more) break;
    if (pass.interimFlag) {
      // The core's molecule is not touched at an interim return; the flag
      // stays set for the next call, as the driver leaves it.
      ++interimReturns;
      continue;
    }
    list.push_back(pass.FromMolecule());
  }
  EXPECT_TRUE(pass.core.ok);
  if (returns != nullptr) *returns = interimReturns;
  return list;
}

TEST_F(GenCoreModes, SequenceIsTheSameWithAndWithoutInterimReturns) {
  std::vector<std::pair<std::vector<AtomState>, PassOptions>> cases;
  for (const RandomPass& pass : MakeRandomPasses(kSeed, 200)) {
    PassOptions options;
    options.maxBond = pass.maxBond;
    cases.emplace_back(pass.states, options);
    options.method = 2;
    cases.emplace_back(pass.states, options);
  }
  PassOptions cubic;
  cubic.maxBond = 1;
  cases.emplace_back(EqualAtoms(12, 3), cubic);
  PassOptions skip;
  skip.maxBond = 3;
  skip.skipCanonicity = true;
  cases.emplace_back(EqualAtoms(6, 3), skip);
  int totalReturns = 0;
  for (const auto& [states, options] : cases) {
    int returns = 0;
    const std::vector<Structure> plain = RunPass(states, options, false, nullptr);
    const std::vector<Structure> stepped = RunPass(states, options, true, &returns);
    ASSERT_EQ(ListHash(plain), ListHash(stepped));
    ASSERT_EQ(plain, stepped);
    totalReturns += returns;
  }
  EXPECT_GT(totalReturns, 1000);
}

// Twelve cubic atoms need 18 bonds: the first structure comes after one
// interim return at the tenth bond.
TEST_F(GenCoreModes, InterimFlagRisesAtEveryTenthBond) {
  CorePass pass;
  PassOptions options;
  options.maxBond = 1;
  options.interimReturns = true;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(12, 3), options));
  ASSERT_TRUE(pass.core.Next());
  EXPECT_TRUE(pass.interimFlag);
  EXPECT_EQ(pass.partial.bondCount, 10);
  ASSERT_TRUE(pass.core.Next());
  EXPECT_FALSE(pass.interimFlag);
  EXPECT_EQ(pass.partial.bondCount, 18);
}

// Method 2 with the partial store checked at every bond, every second and
// every third bond, then the duplicate store of the run driver: the
// isomorphism classes of the pass, each once. With the canonicity test
// filtering the complete structures, every structure the core returns is
// the first of its class, so the store refuses none.
class GenCoreCanonicalLabelling : public testing_support::TempDirTest,
                                  public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(GenCoreCanonicalLabelling, LosesNothing) {
  const auto [step, canonicalOnly] = GetParam();
  long rejectedByStore = 0;
  long returned = 0;
  for (const RandomPass& pass : MakeRandomPasses(kSeed, kPasses)) {
    SCOPED_TRACE(pass.Describe());
    const std::vector<int> cls = StateClasses(pass.states);
    std::set<Form> expected;
    for (const Structure& s : AllLabelledStructures(pass.states, pass.maxBond))
      if (IsUpperMaximal(s, cls)) expected.insert(CanonicalForm(s, cls));

    int bonds = 0;
    for (const AtomState& a : pass.states) bonds += a.capacity;
    bonds /= 2;
    PassOptions options;
    options.maxBond = pass.maxBond;
    options.method = 2;
    options.canonicalOnly = canonicalOnly;
    for (int p = step; p <= bonds; p += step) options.checkPositions.push_back(p);
    CorePass core;
    ASSERT_TRUE(core.SetUp(pass.states, options));
    CANHASH duplicates;
    duplicates.Init(64);  // the bucket count changes only the speed
    std::set<Form> got;
    int accepted = 0;
    while (core.NextStructure()) {
      ++returned;
      if (canonicalOnly) {
        // Independent of the core's test: the returned numbering is the
        // largest of its class.
        ASSERT_TRUE(IsUpperMaximal(core.FromMolecule(), cls)) << Describe(core.FromMolecule());
      }
      const bool fresh = duplicates.InsertIfNew(&core.core.molecule, false);
      ASSERT_TRUE(duplicates.ok);
      if (!fresh) {
        ++rejectedByStore;
        continue;
      }
      ++accepted;
      got.insert(CanonicalForm(core.FromMolecule(), cls));
    }
    ASSERT_TRUE(core.core.ok);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(static_cast<std::size_t>(accepted), got.size());
  }
  if (canonicalOnly) {
    EXPECT_EQ(rejectedByStore, 0);
    EXPECT_GT(returned, 1000);
  } else if (step > 1) {
    // Sparse checks leave duplicates for the driver's store.
    EXPECT_GT(rejectedByStore, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(CheckEvery, GenCoreCanonicalLabelling,
                         testing::Combine(testing::Values(1, 2, 3), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return "step" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_canonicalOnly" : "_everyStructure");
                         });

// A partial structure met a second time in another numbering is not
// extended: with a check before every bond, method 2 tries far fewer
// candidates yet returns the same classes.
TEST_F(GenCoreModes, PartialStoreCutsRepeatedPartialStructures) {
  const std::vector<AtomState> states = EqualAtoms(8, 3);
  PassOptions plain;
  plain.maxBond = 2;
  plain.method = 2;
  plain.canonicalOnly = false;  // every labelled structure comes out
  PassOptions checked = plain;
  for (int p = 1; p <= 12; ++p) checked.checkPositions.push_back(p);
  const std::size_t without = RunPass(states, plain, false, nullptr).size();
  const std::size_t with = RunPass(states, checked, false, nullptr).size();
  EXPECT_LT(with, without);
  EXPECT_GE(with, 20u);  // the connected classes alone (nauty: 20)
}

}  // namespace
}  // namespace core_test
