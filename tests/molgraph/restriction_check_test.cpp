/*
 * Checks how restrictions on an embedded pattern are judged while the molecule may still have open
 * valences. Small helpers wrap the restrictions, and a table pairs each with a molecule, an image
 * of the pattern atoms and the expected verdict and proposed atom. The embedding states are filled
 * by hand, so the check runs without a search; the last test then lets a real search apply a
 * restriction stored in its pattern. A verdict depends on both the current structure and whether
 * open atoms could still change it.
 */
#include <gtest/gtest.h>

#include "molgraph/karven_err.h"
#include "molgraph/sub_res_algo.h"
#include "molgraph/sub_search_drafo.h"
#include "search_test_helpers.h"

namespace karven4 {
namespace {

using testing::BondSpec;
using testing::CompleteMolecule;
using testing::OpenMolecule;
using testing::WithHydrogens;

// The parts are the bond orders at an atom and their sum is its valence: {2, 1, 1} is one double
// and two single bonds with sum 4.
ClonePtr<SubstrRestr> Hybrid(std::vector<int> atoms, std::vector<int> parts) {
  BondPartition p;
  int sum = 0;
  for (int m : parts) {
    p.Append(m);
    sum += m;
  }
  p.SetSum(sum);
  SubstrRestrHybrid r;
  r.Set(p, atoms);
  return ClonePtr<SubstrRestr>(r);
}

ClonePtr<SubstrRestr> Distance(int a, int b, Interval d) {
  SubstrRestrDistance r;
  r.Set(a, b, d);
  return ClonePtr<SubstrRestr>(r);
}

ClonePtr<SubstrRestr> Ring(std::vector<int> atoms, bool on, Interval sizes) {
  SubstrRestrRing r;
  r.Set(on, sizes, atoms);
  return ClonePtr<SubstrRestr>(r);
}

// The first interval is the allowed distance from the given atoms and the second the allowed
// number of occurrences; swapped, they would still compile.
ClonePtr<SubstrRestr> Neighb(const Substructure& s, std::vector<int> atoms, Interval d, Interval m) {
  SubstrRestrNeighb r;
  r.Set(s, d, m, atoms);
  return ClonePtr<SubstrRestr>(r);
}

// Verdicts as the cases use them: 2 holds for good, 3 is broken for good, 1 holds now but an open
// atom may still change that, 0 does not hold yet but still may.
struct VerdictCase {
  const char* name;
  MoleculeGener molecule;
  std::vector<ClonePtr<SubstrRestr>> restrictions;
  std::vector<int> image;  // molecule atom of each pattern atom
  int verdict;
  int proposed;  // -1: no proposal
};

MoleculeGener Benzene() {
  // Single and double bonds alternate, which fills three valences per carbon and leaves one for
  // hydrogen. The carbons are atoms 0 to 5, so hydrogens start at 6.
  return WithHydrogens({"C", "C", "C", "C", "C", "C"},
                       {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1}});
}

TEST(SubstrEmbeddingCheck, VerdictsOfEveryKind) {
  const DrafoSubstr oxygen = testing::Pattern({"O"}, {});
  // C0 (valence 4) = C1 so far, C2 open.
  const MoleculeGener oneDouble = OpenMolecule({{"C", 4}, {"C", 4}, {"C", 4}}, {{0, 1, 2}});
  const MoleculeGener twoDoubles = OpenMolecule({{"C", 4}, {"C", 4}, {"C", 4}}, {{0, 1, 2}, {0, 2, 2}});
  const MoleculeGener ethylene = WithHydrogens({"C", "C"}, {{0, 1, 2}});
  const MoleculeGener pentane = WithHydrogens({"C", "C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  // Chain 0-1-2-3-4-5 of which atom 2 is still open.
  const MoleculeGener openChain = OpenMolecule(
      {{"C", 1}, {"C", 2}, {"C", 3}, {"C", 2}, {"C", 2}, {"C", 1}}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}});
  const MoleculeGener diol = WithHydrogens({"C", "O", "O"}, {{0, 1, 1}, {0, 2, 1}});
  const MoleculeGener methanol = WithHydrogens({"C", "O"}, {{0, 1, 1}});
  std::vector<VerdictCase> cases;
  auto add = [&cases](const char* name, const MoleculeGener& m, ClonePtr<SubstrRestr> r, std::vector<int> image,
                      int verdict, int proposed) {
    VerdictCase c{name, m, {}, std::move(image), verdict, proposed};
    c.restrictions.push_back(std::move(r));
    cases.push_back(std::move(c));
  };
  add("no restriction", pentane, ClonePtr<SubstrRestr>(), {0}, 2, -1);
  // add always stores one entry, here an empty pointer, so the list is cleared to test no
  // restriction at all.
  cases.back().restrictions.clear();
  // The double bond uses 2 of the valence 4. Two single bonds could still complete {2, 1, 1}, so
  // the verdict is 0 and the unfinished atom 0 is proposed.
  add("hybrid one double so far", oneDouble, Hybrid({0}, {2, 1, 1}), {0}, 0, 0);
  add("hybrid two doubles", twoDoubles, Hybrid({0}, {2, 1, 1}), {0}, 3, -1);
  add("hybrid ethylene carbon", ethylene, Hybrid({0}, {2, 1, 1}), {0}, 2, -1);
  // The parts sum to 3 while the carbon has valence 4, so no arrangement of its bonds can fit.
  add("hybrid valence differs", ethylene, Hybrid({0}, {2, 1}), {0}, 3, -1);
  add("distance [2;3] on a bond", pentane, Distance(0, 1, Interval(2, 3)), {0, 1}, 3, -1);
  add("distance [2;3] two apart", pentane, Distance(0, 1, Interval(2, 3)), {0, 2}, 2, -1);
  // Atoms 0 and 5 are five bonds apart, beyond 3, but open atom 2 keeps that from being final. In
  // the next case 1 and 3 are two apart, which fits, and the same open atom lowers the verdict
  // from 2 to 1.
  add("distance five apart, open atom between", openChain, Distance(0, 1, Interval(1, 3)), {0, 5}, 0, 2);
  add("distance within, open atom met", openChain, Distance(0, 1, Interval(1, 3)), {1, 3}, 1, 2);
  add("ring off, no ring, complete", pentane, Ring({0}, false, Interval(3, 8)), {0}, 2, -1);
  add("ring on, no ring, complete", pentane, Ring({0}, true, Interval(3, 8)), {0}, 3, -1);
  add("ring on, in benzene", Benzene(), Ring({0, 1}, true, Interval(6, 6)), {2, 3}, 2, -1);
  add("ring off, in benzene", Benzene(), Ring({0}, false, Interval(5, 7)), {4}, 3, -1);
  add("ring on, wrong size", Benzene(), Ring({0}, true, Interval(5, 5)), {4}, 3, -1);
  add("neighbour once, found once", methanol, Neighb(oxygen, {0}, Interval(1, 1), Interval(1, 1)), {0}, 2, -1);
  add("neighbour once, found twice", diol, Neighb(oxygen, {0}, Interval(1, 1), Interval(1, 1)), {0}, 3, -1);
  add("neighbour once, none", pentane, Neighb(oxygen, {0}, Interval(1, 1), Interval(1, 1)), {0}, 3, -1);
  add("neighbour 0-2 at distance 1, two", diol, Neighb(oxygen, {0}, Interval(1, 1), Interval(0, 2)), {0}, 2, -1);
  // Atom 6 is a hydrogen one bond from the ring. The ring must count as one occurrence, although
  // its six atoms can be matched in several ways.
  add("neighbour ring [1;1] of benzene H", Benzene(), Neighb(RingSubstr(Interval(6, 6)), {0}, Interval(1, 1),
                                                               Interval(1, 1)),
      {6}, 2, -1);
  for (VerdictCase& c : cases) {
    // A new check per case keeps a proposal from an earlier case out of the next.
    SubstrEmbeddingCheck check;
    check.SetRestrictions(c.restrictions);
    EmbeddingState state;
    // Resize comes first because the loop writes by index. Image, used flags and trail are then
    // filled to describe the same mapping.
    state.Resize(static_cast<int>(c.image.size()), c.molecule.AtomCount());
    for (size_t p = 0; p < c.image.size(); ++p) {
      state.image[p] = c.image[p];
      state.used[static_cast<size_t>(c.image[p])] = 1;
      state.trail.emplace_back(static_cast<int>(p), c.image[p]);
    }
    EXPECT_EQ(check.Check(c.molecule, state), c.verdict) << c.name;
    EXPECT_EQ(check.Proposal().ProposedAtom(), c.proposed) << c.name;
  }
}

TEST(SubstrEmbeddingCheck, WorstVerdictWinsAndOnlyWorseningAlgorithmsPropose) {
  // Ring off with an open atom: 1 (proposes 2); distance out of range with an
  // open atom: 0 (also proposes 2 at priority 1: not higher, the first stays).
  const MoleculeGener openChain = OpenMolecule(
      {{"C", 1}, {"C", 2}, {"C", 3}, {"C", 2}, {"C", 2}, {"C", 1}}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}});
  std::vector<ClonePtr<SubstrRestr>> list;
  list.push_back(Ring({0}, false, Interval(3, 6)));
  list.push_back(Distance(0, 1, Interval(1, 2)));
  list.push_back(Ring({0}, false, Interval(3, 6)));
  SubstrEmbeddingCheck check;
  check.SetRestrictions(list);
  EXPECT_EQ(check.AlgorithmCount(), 3);
  EmbeddingState state;
  state.Resize(2, openChain.AtomCount());
  // Pattern atom 0 sits on the open atom and atom 1 on the chain end, three bonds away and so
  // outside [1;2].
  state.image = {2, 5};
  // The ring restrictions give 1 and the distance gives 0, which is worse and wins. The third
  // algorithm's 1 no longer worsens the result.
  EXPECT_EQ(check.Check(openChain, state), 0);
  EXPECT_EQ(check.Proposal().ProposedAtom(), 2);
  EXPECT_EQ(check.Proposal().Priority(), 1);
  // Severity order 2 < 1 < 0 < 3.
  EXPECT_TRUE(WorseVerdict(1, 2));
  EXPECT_TRUE(WorseVerdict(0, 1));
  EXPECT_TRUE(WorseVerdict(3, 0));
  EXPECT_FALSE(WorseVerdict(2, 3));
}

TEST(SubstrEmbeddingCheck, SearchAppliesThePatternRestrictions) {
  // C-O pattern whose O must be two bonds from a ring... simpler: C must not
  // lie on a ring; methylcyclopropanol-like molecule: ring C0 C1 C2, C3 off it.
  const MoleculeGener m = WithHydrogens({"C", "C", "C", "C", "O", "O"},
                                        {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}, {0, 3, 1}, {3, 4, 1}, {0, 5, 1}});
  DrafoSubstr pattern = testing::Pattern({"C", "O"}, {{0, 1, 1}});
  SubstrRestrRing off;
  off.Set(false, Interval(3, 6), {0});
  pattern.PushRestriction(off);
  // The search receives the pattern's address; the pattern is declared first and therefore
  // outlives it.
  SubSearchDrafoSubstr search(&pattern);
  search.SetMolecule(m, false, nullptr);
  std::vector<int> carbons;
  for (search.First(); !search.IsDone(); search.Next()) {
    carbons.push_back(search.State().image[0]);
    EXPECT_TRUE(search.satisfied);
  }
  // Without the restriction C0-O5 would match as well as C3-O4; C0 lies on the three-membered
  // ring, within sizes 3 to 6, so it is dropped.
  EXPECT_EQ(carbons, std::vector<int>{3});
}

}  // namespace
}  // namespace karven4
