// The distance, aromatic-ring and ring conditions of the tester: distances
// against RDKit's distance matrix, the ring search against every simple
// cycle of the molecule (networkx), and the verdicts on partial structures.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <tuple>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/molecule/molecule_builder.h"
#include "kernel/substructure/pattern_builder.h"
#include "kernel/substructure/subsearch.h"
#include "kernel/substructure/substr_tester.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;
using substr_test::BuildPattern;
using testing_support::StructureBed;

// One molecule of the reference file with its expected answers. A cycle is kept as a set of atom
// numbers: on a simple cycle no atom repeats, so the size of the set is the ring size and the
// order is not needed.
struct OracleMolecule {
  std::string name;
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  struct Distance {
    std::string x, y;
    int d;
  };
  std::vector<Distance> distances;
  std::vector<std::set<int>> cycles;
};

// Reads one tagged record per line. A, B, D and C lines are added to the molecule opened last, so
// a MOL line has to come before them; lines with other tags are skipped. A missing file gives a
// failed check and an empty list, and the size checks in the calling tests fail as well.
std::vector<OracleMolecule> LoadOracle() {
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/tester_oracle.txt");
  EXPECT_TRUE(in.good()) << "tester_oracle.txt missing";
  std::vector<OracleMolecule> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "MOL") {
      out.emplace_back();
      ls >> out.back().name;
    } else if (tag == "A") {
      AtomSpec a;
      ls >> a.name >> a.hydrogens;
      out.back().atoms.push_back(a);
    } else if (tag == "B") {
      BondSpec b{};
      ls >> b.a >> b.b >> b.mult;
      out.back().bonds.push_back(b);
    } else if (tag == "D") {
      OracleMolecule::Distance d;
      ls >> d.x >> d.y >> d.d;
      out.back().distances.push_back(d);
    } else if (tag == "C") {
      std::set<int> c;
      // Reads numbers until the line is used up. The stream holds just this line, so the loop
      // cannot run into the next record.
      for (int a; ls >> a;) c.insert(a);
      out.back().cycles.push_back(c);
    }
  }
  return out;
}

// Entry i is the image of pattern atom i. In the tests a positive value is a heavy atom of the
// structure, 0 a placed hydrogen and -1 an atom not placed yet.
VEK_1D<int16_t> Embedding(const std::vector<int16_t>& images) {
  VEK_1D<int16_t> e;
  e.ReAlloc(KPOS, static_cast<int>(images.size()));
  e.x1_used = static_cast<int>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) e(KPOS, static_cast<int>(i) + 1) = images[i];
  return e;
}

// Replaces the whole table, so conditions from an earlier call are gone. Rows may differ in
// length.
void SetRows(VEK_2D<int16_t>& rows, const std::vector<std::vector<int>>& values) {
  const int n = static_cast<int>(values.size());
  rows.ReAlloc(KPOS, n);
  rows.X1Used() = n;
  for (int r = 1; r <= n; ++r) {
    const auto& v = values[static_cast<std::size_t>(r - 1)];
    rows.ReAlloc(KPOS, r, static_cast<int>(v.size()));
    rows.X2Used(KPOS, r) = static_cast<int>(v.size());
    for (std::size_t k = 0; k < v.size(); ++k) rows(KPOS, r, static_cast<int>(k) + 1) = static_cast<int16_t>(v[k]);
  }
}

// The element type is taken from the target vector, so one helper serves tables of different
// integer widths.
template <class T>
void SetVector(VEK_1D<T>& v, const std::vector<int>& values) {
  v.ReAlloc(KPOS, static_cast<int>(values.size()));
  v.x1_used = static_cast<int>(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) v(KPOS, static_cast<int>(k) + 1) = static_cast<T>(values[k]);
}

// Sets exactly one distance condition. The four tables are parallel, one row or entry per
// condition, and have to keep the same length.
void SetDistance(SUBSTR_DATA& s, std::vector<int> x, std::vector<int> y, int lo, int hi) {
  SetRows(s.dist_sets_x, {x});
  SetRows(s.dist_sets_y, {y});
  SetVector(s.dist_min, {lo});
  SetVector(s.dist_max, {hi});
}

// Sets exactly one ring condition over five parallel tables. With on = 1 the atoms must share a
// ring of lo to hi atoms, with on = 0 they must not. The tests pass 2 for aromatic, and a plain
// cyclohexane ring satisfies that.
void SetRing(SUBSTR_DATA& s, std::vector<int> atoms, int on, int aromatic, int lo, int hi) {
  SetRows(s.ring_sets, {atoms});
  SetVector(s.on_ring, {on});
  SetVector(s.on_ring_arom_flag, {aromatic});
  SetVector(s.ring_l_min, {lo});
  SetVector(s.ring_l_max, {hi});
}

// A weight table with one row (the current one) of n columns, all 0.
void SizeWeights(SUBSTR_TESTER& t, int n) {
  t.weights.REALLOC(KPOS, 1, n);
  t.weights.X1Used() = 1;
  t.weights.X2Used(KPOS, 1) = n;
  t.weights.Clear(KPOS, 1);
  // Votes are read back from row 1 in the tests, so the current row has to be this one.
  t.weight_row = 1;
}

// A kind of the oracle: "k" heavy atom k, "Hk" / "Hkb" a hydrogen on k.
int Carrier(const std::string& kind) {
  // "7" gives 7 at once. "H12b" loses its H, then the b, and gives 12, the same carrier as "H12".
  if (kind[0] != 'H') return std::stoi(kind);
  std::string digits = kind.substr(1);
  if (digits.back() == 'b') digits.pop_back();
  return std::stoi(digits);
}

TEST(SubstrTesterRings, DistancesEqualTheDistanceMatrix) {
  const auto molecules = LoadOracle();
  // Stops here if the reference file is missing or cut short, since the loop would otherwise have
  // nothing to compare.
  ASSERT_GE(molecules.size(), 19u);
  int pairs = 0;
  for (const auto& m : molecules) {
    MOLECULE mol;
    molecule_test::Build(mol, m.name, m.atoms, m.bonds);
    SUBSTR_TESTER t;
    t.MOL_ACCESS_MOL::Init(&mol);
    // Needed where a test calls ShortestDistance or FindRing itself. The tests that go through
    // TestEmbedding do without this step.
    t.SizeAtomWork();
    for (const auto& d : m.distances) {
      const bool x_h = d.x[0] == 'H', y_h = d.y[0] == 'H';
      t.dist_starts.ReAlloc(KPOS, 1);
      t.dist_starts.x1_used = 1;
      // A hydrogen has no number of its own and is given by its carrier. As a start it is the
      // negative carrier number, as a target the mark 255 instead of 1: from "H3" to "H5b" the
      // start is -3 and entry 5 is 255.
      t.dist_starts(KPOS, 1) = static_cast<int16_t>(x_h ? -Carrier(d.x) : Carrier(d.x));
      // One tester serves all pairs of a molecule, so the target of the pair before must be wiped
      // or the search could end at it.
      t.dist_targets.Clear();
      t.dist_targets(KPOS, Carrier(d.y)) = y_h ? 255 : 1;
      // Set to true so that the check for false shows that the search wrote it.
      bool open = true;
      EXPECT_EQ(t.ShortestDistance(open), d.d) << m.name << " " << d.x << " -> " << d.y;
      EXPECT_FALSE(open) << "a finished molecule has no free valence";
      ++pairs;
    }
  }
  // A floor on the number of comparisons: a file with molecules but few distance lines would not
  // pass.
  EXPECT_GT(pairs, 1000);
}

// Every marked atom on one simple cycle of lo..hi atoms.
bool CycleThrough(const std::vector<std::set<int>>& cycles, const std::vector<int>& marked, int lo, int hi) {
  for (const auto& c : cycles) {
    const int size = static_cast<int>(c.size());
    if (size < lo || size > hi) continue;
    // The marked atoms must all lie on the same cycle. Two atoms on two separate rings do not
    // count, although each is a ring atom.
    bool all = true;
    for (int a : marked) all = all && c.count(a) > 0;
    if (all) return true;
  }
  return false;
}

TEST(SubstrTesterRings, FindRingEqualsEveryCycleOfTheMolecule) {
  const auto molecules = LoadOracle();
  // Exact sizes and wider ranges are mixed. Size 10, for example, is the outer cycle of two
  // six-rings sharing a bond, 6 + 6 - 2 atoms, which a search limited to the smallest rings would
  // miss.
  const std::vector<std::pair<int, int>> ranges = {{3, 12}, {5, 5}, {6, 6}, {5, 6}, {3, 4}, {7, 12}, {10, 10}, {4, 4}};
  int asked = 0, found = 0;
  for (const auto& m : molecules) {
    MOLECULE mol;
    molecule_test::Build(mol, m.name, m.atoms, m.bonds);
    SUBSTR_TESTER t;
    t.MOL_ACCESS_MOL::Init(&mol);
    t.SizeAtomWork();
    const int n = static_cast<int>(m.atoms.size());
    std::vector<std::vector<int>> marks;
    for (int a = 1; a <= n; ++a) marks.push_back({a});
    // Pairs are asked up to 12 atoms and triples of neighbouring numbers up to 8, which bounds the
    // work. A molecule of 8 atoms gives 8 + 28 + 6 = 42 mark sets, or 336 questions over the eight
    // ranges.
    for (int a = 1; a <= n && n <= 12; ++a)
      for (int b = a + 1; b <= n; ++b) marks.push_back({a, b});
    for (int a = 1; a + 2 <= n && n <= 8; ++a) marks.push_back({a, a + 1, a + 2});
    for (const auto& mk : marks)
      for (const auto& [lo, hi] : ranges) {
        // The marks are set anew for each range, so no mark from an earlier question takes part.
        t.ring_marks.Clear();
        for (int a : mk) t.ring_marks(KPOS, a) = 1;
        const bool expected = CycleThrough(m.cycles, mk, lo, hi);
        // The answer is compared with 1 or 0 only. The molecule is complete, so the undecided
        // value 2 would be a failure.
        EXPECT_EQ(t.FindRing(lo, hi, 2), expected ? 1 : 0)
            << m.name << " marks " << mk.front() << ".." << mk.back() << " (" << mk.size() << ") sizes " << lo << ".."
            << hi;
        ++asked;
        if (expected) ++found;
      }
  }
  // Both answers have to occur often, so the comparison covers rings found as well as rings
  // refused.
  EXPECT_GT(found, 200);
  EXPECT_GT(asked - found, 200);
}

TEST(SubstrTesterRings, FindRingRefusesHydrogensAndEndAtoms) {
  MOLECULE mol;
  // Methylcyclohexane: atom 7 is the methyl, valence 1 towards the ring.
  molecule_test::Build(mol, "methylcyclohexane", {{"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 1}, {"C", 3}},
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {6, 7, 1}});
  SUBSTR_TESTER t;
  t.MOL_ACCESS_MOL::Init(&mol);
  t.SizeAtomWork();
  t.ring_marks.Clear();
  t.ring_marks(KPOS, 1) = 1;
  // The positive case comes first and shows that the marks and the molecule are set up properly
  // before the refusals below.
  EXPECT_EQ(t.FindRing(6, 6, 2), 1);
  // Atom 1 stays marked, so the question is for a ring through both atoms. Atom 7 has one heavy
  // neighbour and cannot be passed through.
  t.ring_marks(KPOS, 7) = 1;
  EXPECT_EQ(t.FindRing(3, 12, 2), 0) << "a methyl lies on no ring";
  t.ring_marks.Clear();
  // Atom 2 itself lies on the ring and would be found with mark 1. The value 255 means a hydrogen
  // on it, and that alone makes the answer 0.
  t.ring_marks(KPOS, 2) = 255;
  EXPECT_EQ(t.FindRing(3, 12, 2), 0) << "a hydrogen lies on no ring";
}

// Hexane-1,6-diyl entered bond by bond: a 6-chain that the last bond closes
// to cyclohexane (atoms 1 and 6 keep one free valence each until then).
void Cyclohexane(StructureBed& bed) {
  // The closing bond 6-1 stands last in the list: a prefix of 5 bonds is the open chain and a
  // prefix of 6 the finished ring.
  bed.Build("cyclohexane", {{"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}},
            {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}});
}

TEST(SubstrTesterRings, RingConditionOnAGrowingRing) {
  struct Row {
    const char* what;
    int bonds;  // entered of six
    int on, lo, hi;
    uint8_t expected;
  };
  // The verdicts are 0 for violated, 1 for satisfied and 2 for undecided. The open chain can still
  // close, so both a wanted and an unwanted 6-ring are undecided after five bonds. Once closed,
  // the 6-ring breaks a ban on 5 to 6 atoms but not one on 7 to 8.
  const std::vector<Row> rows = {
      {"on a 6-ring, closed", 6, 1, 6, 6, 1},
      {"on a 6-ring, chain still open", 5, 1, 6, 6, 2},
      {"on a 5-ring, closed 6-ring", 6, 1, 5, 5, 0},
      {"not on a 5..6 ring, closed", 6, 0, 5, 6, 0},
      {"not on a 5..6 ring, open", 5, 0, 5, 6, 2},
      {"not on a 7..8 ring, closed", 6, 0, 7, 8, 1},
  };
  for (const Row& r : rows) {
    StructureBed bed;
    Cyclohexane(bed);
    bed.EnterPrefix(r.bonds);
    SUBSTR_TESTER t;
    BuildPattern(t, {{"C"}, {"C"}}, {});
    SetRing(t, {1, 2}, r.on, 2, r.lo, r.hi);
    t.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    SizeWeights(t, 6);
    EXPECT_EQ(t.TestEmbedding(Embedding({1, 4}), false), r.expected) << r.what;
    // The vote goes to the open chain end the ring search starts from.
    EXPECT_EQ(t.weights(KPOS, 1, 1), r.expected == 2 ? -1 : 0) << r.what;
    // Atom 3 already has two chain bonds and two hydrogens, so its four valences are used and it
    // gets no vote even when the verdict is 2.
    EXPECT_EQ(t.weights(KPOS, 1, 3), 0) << r.what;
  }
}

TEST(SubstrTesterRings, SingleRingAtomWithFreeValenceIsUndecidedWithoutSearch) {
  StructureBed bed;
  Cyclohexane(bed);
  // With bonds 1-2, 2-3 and 3-4 entered, atom 1 has two hydrogens and one bond, so one of its four
  // valences is free.
  bed.EnterPrefix(3);
  SUBSTR_TESTER t;
  BuildPattern(t, {{"C"}}, {});
  SetRing(t, {1}, 1, 2, 3, 6);
  t.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
  SizeWeights(t, 6);
  EXPECT_EQ(t.TestEmbedding(Embedding({1}), false), 2);
  EXPECT_EQ(t.weights(KPOS, 1, 1), -1);
  // Atoms 4, 5 and 6 have free valences too but get no vote. The decision is made at the marked
  // atom without following the chain.
  for (int a = 2; a <= 6; ++a) EXPECT_EQ(t.weights(KPOS, 1, a), 0) << a;
  // A nested test casts no votes.
  t.ClearEmbeddings();
  // Sets the -1 of the first run back to 0. Otherwise the last check would read the old vote
  // instead of showing that the nested run cast none.
  SizeWeights(t, 6);
  EXPECT_EQ(t.TestEmbedding(Embedding({1}), true), 2);
  EXPECT_EQ(t.weights(KPOS, 1, 1), 0);
}

TEST(SubstrTesterRings, DistanceConditionVerdicts) {
  // Hexane C1..C6 entered bond by bond; pattern atoms 1 and 2 not bonded.
  struct Row {
    const char* what;
    int bonds;
    std::vector<int16_t> e;
    int lo, hi;
    uint8_t expected;
  };
  // New bonds can shorten a distance but not lengthen it. Atoms 1 bond apart thus fail a minimum
  // of 3 for good, while 4 bonds against a maximum of 3 stay undecided as long as a valence is
  // free. For the same reason 4 bonds within 2..4 are accepted only in the saturated chain. A pair
  // with an unplaced atom is not judged and gives 1.
  const std::vector<Row> rows = {
      {"at least 3 apart, bonded", 1, {1, 2}, 3, 5, 0},
      {"at least 3 apart, bonded, other atom unplaced", 1, {1, -1}, 3, 5, 1},
      {"5 apart, at most 4, saturated", 5, {1, 6}, 1, 4, 0},
      {"5 apart, at most 4, open ends", 4, {1, 5}, 1, 3, 2},
      {"4 apart, 2..4, complete and saturated", 5, {1, 5}, 2, 4, 1},
      {"4 apart, 2..4, a free valence on the way", 4, {1, 5}, 2, 4, 2},
      {"not connected yet, open", 2, {1, 5}, 1, 9, 2},
  };
  for (const Row& r : rows) {
    StructureBed bed;
    bed.Build("hexane", {{"C", 3}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}},
              {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}});
    // The bonds are listed along the chain, so k bonds join atoms 1 to k + 1 and leave the later
    // atoms apart. After two bonds atom 5 is therefore not connected to atom 1.
    bed.EnterPrefix(r.bonds);
    SUBSTR_TESTER t;
    BuildPattern(t, {{"C"}, {"C"}}, {});
    SetDistance(t, {1}, {2}, r.lo, r.hi);
    t.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    EXPECT_EQ(t.TestEmbedding(Embedding(r.e), false), r.expected) << r.what;
  }
}

// A hydrogen of the pattern placed on the start atom's neighbour lies two
// bonds from the start, and a hydrogen on the start atom one bond.
TEST(SubstrTesterRings, HydrogenTargetsAndStartsOnTheStartAtom) {
  MOLECULE ethane;
  molecule_test::Build(ethane, "ethane", {{"C", 3}, {"C", 3}}, {{1, 2, 1}});
  // Pattern: C1-C2, H3 on C2, H4 on C1.
  SUBSTR_TESTER t;
  // Each hydrogen has a pattern bond to its carbon, and that bond tells where it sits, because its
  // image in the embedding is just 0.
  BuildPattern(t, {{"C"}, {"C"}, {"H"}, {"H"}}, {{1, 2, {1}}, {2, 3, {1}}, {1, 4, {1}}});
  t.MOL_ACCESS_MOL::Init(&ethane);
  // Each row gives start, target, the one allowed distance and the verdict. Asking for 2 and then
  // 3 between atoms 1 and 3 pins the distance to 2. Between the two hydrogens it is 1 + 1 + 1 = 3.
  const std::vector<std::tuple<int, int, int, uint8_t>> cases = {
      {1, 3, 2, 1},  // C1 to the hydrogen on C2: 2 bonds
      {1, 3, 3, 0},
      {1, 4, 1, 1},  // C1 to its own hydrogen: 1 bond
      {1, 4, 2, 0},
      {4, 1, 1, 1},  // the hydrogen to its own carbon
      {4, 3, 3, 1},  // hydrogens on the two carbons: 3 bonds
  };
  for (const auto& [x, y, lo, expected] : cases) {
    // The same value serves as lower and upper bound, so only the exact distance passes. The call
    // also replaces the condition of the row before.
    SetDistance(t, {x}, {y}, lo, lo);
    t.ClearEmbeddings();
    EXPECT_EQ(t.TestEmbedding(Embedding({1, 2, 0, 0}), false), expected) << x << " -> " << y << " at " << lo;
  }
}

TEST(SubstrTesterRings, AromaticRingCondition) {
  MOLECULE benzene, cyclohexane;
  molecule_test::Build(benzene, "benzene", {{"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}},
                       {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}});
  molecule_test::Build(cyclohexane, "cyclohexane", {{"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}},
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}});
  SUBSTR_TESTER t;
  // Pattern atom 7 is a hydrogen on atom 1. It is outside the first ring set, so leaving it
  // unplaced does not keep that ring from being judged.
  BuildPattern(t, {{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"H"}}, {{1, 7, {1}}});
  SetRows(t.aromatic_ring_sets, {{1, 2, 3, 4, 5, 6}});
  t.MOL_ACCESS_MOL::Init(&benzene);
  EXPECT_EQ(t.TestEmbedding(Embedding({1, 2, 3, 4, 5, 6, -1}), false), 1);
  t.ClearEmbeddings();
  EXPECT_EQ(t.TestEmbedding(Embedding({1, 2, 3, 4, 5, -1, -1}), false), 1) << "incomplete ring decides nothing";
  // Only the molecule changes; the pattern and its ring set stay. The same six images now lie on a
  // ring of single bonds and the verdict turns to 0.
  t.MOL_ACCESS_MOL::Init(&cyclohexane);
  t.ClearEmbeddings();
  EXPECT_EQ(t.TestEmbedding(Embedding({1, 2, 3, 4, 5, 6, -1}), false), 0);
  SetRows(t.aromatic_ring_sets, {{1, 2, 3, 4, 5, 7}});
  t.ClearEmbeddings();
  EXPECT_EQ(t.TestEmbedding(Embedding({1, 2, 3, 4, 5, 6, 0}), false), 0) << "a hydrogen in the ring";
}

// On a partial styrene the votes of an undecided aromatic ring are the
// priorities that the aromaticity test reports for the same ring.
TEST(SubstrTesterRings, AromaticVotesFollowTheAromaticityTest) {
  StructureBed bed;
  // The six ring bonds come first and the side chain last. The prefixes thus run from no bond
  // through the open ring to the closed ring and on to the full molecule.
  bed.Build("styrene", {{"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 0}, {"C", 1}, {"C", 2}},
            {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {6, 7, 1}, {7, 8, 2}});
  int undecided = 0;
  for (int k = 0; k <= 8; ++k) {
    bed.EnterPrefix(k);
    SUBSTR_TESTER t;
    BuildPattern(t, {{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}}, {});
    SetRows(t.aromatic_ring_sets, {{1, 2, 3, 4, 5, 6}});
    t.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    SizeWeights(t, 8);
    TesterAromaticity oracle;
    // The reference test is attached to the same generator state as the tester, so both judge the
    // same partial structure.
    oracle.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    VEK_1D<int16_t> ring = Embedding({1, 2, 3, 4, 5, 6});
    VEK_1D<int32_t> prio;
    // Returns the verdict in the same 0, 1, 2 coding and fills prio with one value per atom of the
    // structure.
    const int expected = oracle.TesteRing(ring, prio);
    EXPECT_EQ(t.TestEmbedding(Embedding({1, 2, 3, 4, 5, 6}), false), expected) << k << " bonds";
    if (expected == 2) ++undecided;
    // A vote is the priority with its sign turned, so a priority of 3 is expected as -3. On a
    // decided ring each vote must be 0. The loop runs over all eight atoms and so covers the two
    // outside the ring as well.
    for (int a = 1; a <= 8; ++a)
      EXPECT_EQ(t.weights(KPOS, 1, a), expected == 2 ? -prio(KPOS, a) : 0) << k << " bonds, atom " << a;
  }
  // Without an undecided prefix the loop would have compared nothing but zero votes.
  EXPECT_GT(undecided, 0);
}

// A type condition over two atoms that wants both to be carbons: the first
// atom placed cannot meet it alone, and the search must still go on to the
// second. Propane has two C-C bonds, ethanol one.
TEST(SubstrTesterTypes, TypeConditionOnAnIncompleteSetLetsTheSearchGoOn) {
  struct Row {
    const char* what;
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    int expected;
  };
  // The expected number is one per C-C bond, although a bond can be laid on the pattern in two
  // directions: propane gives 2, not 4. In ethanol the C-O bond holds just one carbon and drops
  // out, which leaves 1.
  const std::vector<Row> rows = {
      {"propane", {{"C", 3}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}}, 2},
      {"ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}}, 1},
  };
  for (const Row& r : rows) {
    MOLECULE mol;
    molecule_test::Build(mol, r.what, r.atoms, r.bonds);
    SUBSTR_TESTER t;
    // Both pattern atoms are given as A, so the demand for carbon comes from the type condition
    // set below and not from the atoms themselves.
    BuildPattern(t, {{"A"}, {"A"}}, {{1, 2, {1}}});
    SetRows(t.typ_sets, {{1, 2}});
    // The row has to exist before its column can be allocated, and both used lengths must be 1 for
    // the entry to count.
    t.typ_types.ReAlloc(KPOS, 1);
    t.typ_types.X1Used() = 1;
    t.typ_types.ReAlloc(KPOS, 1, 1);
    t.typ_types.X2Used(KPOS, 1) = 1;
    t.typ_types(KPOS, 1, 1).name = "C";
    t.typ_types(KPOS, 1, 1).valence = 4;
    // Minimum and maximum are both 2. With one carbon placed the count is 1, below the minimum,
    // yet the condition must not be judged as failed before the second atom is placed.
    SetVector(t.typ_min, {2});
    SetVector(t.typ_max, {2});
    SUBSEARCH s;
    s.accept_mode = 3;
    s.SetStructure(&t, nullptr, nullptr, nullptr, &mol);
    s.Init(&t, &mol, nullptr, nullptr, nullptr, 0, 0, nullptr);
    t.ClearEmbeddings();
    int found = 0;
    while (s.Next() != 0) ++found;
    EXPECT_EQ(found, r.expected) << r.what;
  }
}

}  // namespace
