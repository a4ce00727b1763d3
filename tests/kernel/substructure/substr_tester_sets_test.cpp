// The atom-set conditions of the tester: hybridisations, atoms outside the
// pattern, bond counts, and (on the substructure object) nested patterns and
// branches around a set.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "kernel/molecule/atom_environment_mol.h"
#include "kernel/molecule/molecule_builder.h"
#include "kernel/substructure/pattern_builder.h"
#include "kernel/substructure/substr_inp.h"
#include "kernel/substructure/substr_tester.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;
using substr_test::BuildPattern;
using testing_support::StructureBed;

// Builds an embedding by hand: entry i, counted from 1, is the molecule atom that pattern atom i
// sits on, and -1 leaves it unplaced. {3, -1} puts pattern atom 1 on atom 3 and keeps pattern atom
// 2 open. Some tests also use it for a plain list of molecule atoms, such as the starts of
// NestedCheck. ReAlloc is given the room and x1_used the filled length, so both are set.
VEK_1D<int16_t> SetsEmbedding(const std::vector<int16_t>& images) {
  VEK_1D<int16_t> e;
  e.ReAlloc(KPOS, static_cast<int>(images.size()));
  e.x1_used = static_cast<int>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) e(KPOS, static_cast<int>(i) + 1) = images[i];
  return e;
}

// Each row lists the bond multiplicities around one atom, hydrogens included: {2, 1, 1} is one
// double and two single bonds, {1, 1, 1, 1} four single bonds. Rows may differ in length, so each
// is sized on its own after the outer dimension exists.
VEK_2D<int8_t> Hybrids(const std::vector<std::vector<int>>& rows) {
  VEK_2D<int8_t> h;
  const int n = static_cast<int>(rows.size());
  // Without rows nothing is allocated and the used count becomes 0, which is how SetOutside leaves
  // a bond pattern unrestricted.
  if (n > 0) h.ReAlloc(KPOS, n);
  h.X1Used() = n;
  for (int r = 1; r <= n; ++r) {
    const auto& v = rows[static_cast<std::size_t>(r - 1)];
    h.ReAlloc(KPOS, r, static_cast<int>(v.size()));
    h.X2Used(KPOS, r) = static_cast<int>(v.size());
    for (std::size_t k = 0; k < v.size(); ++k) h(KPOS, r, static_cast<int>(k) + 1) = static_cast<int8_t>(v[k]);
  }
  return h;
}

// Bit m stands for bond multiplicity m, so {1, 2} admits single and double bonds. The vector is
// sized for 3, so the values passed in must stay within 1 to 3. Clear comes before the Set calls,
// because it would wipe bits set earlier.
BITVEK Bits(std::vector<int> allowed) {
  BITVEK b;
  b.ReAlloc(KPOS, 3);
  b.Clear();
  for (int m : allowed) b.Set(KPOS, m);
  return b;
}

// An atom type as the tests write it. The hydrogen number is a demand, not a minimum to ignore
// when zero: on ethanol {"O", 2, 1} finds the hydroxyl oxygen while {"O", 2, 0} finds nothing. The
// brace lists in the tests rely on this member order.
struct TypeH {
  std::string name;
  int valence, hydrogens;
};

// Converts the list into the 1-based array of the tester. An empty list gives an array with used
// length 0, which SetOutside passes on when no docking atom is prescribed.
ARRAY<ATOMTYP_H> TypesH(const std::vector<TypeH>& types) {
  ARRAY<ATOMTYP_H> a;
  a.ReAlloc(KPOS, static_cast<int>(types.size()));
  a.x1_used = static_cast<int>(types.size());
  for (std::size_t k = 0; k < types.size(); ++k) {
    ATOMTYP_H& t = a(KPOS, static_cast<int>(k) + 1);
    t.name = types[k].name.c_str();
    t.valence = static_cast<int8_t>(types[k].valence);
    t.h_count = types[k].hydrogens;
  }
  return a;
}

template <class T>
void OneCell(MATRIX<T>& m, const T& value) {
  // The outer dimension has to exist before row 1 can be given its column, and each used count is
  // set beside its allocation. The value then goes to cell (1, 1), the one cell that set 1 needs
  // for a single condition.
  m.ReAlloc(KPOS, 1);
  m.X1Used() = 1;
  m.ReAlloc(KPOS, 1, 1);
  m.X2Used(KPOS, 1) = 1;
  m(KPOS, 1, 1) = value;
}

template <class T>
void OneCell(VEK_2D<T>& m, int value) {
  // The same 1 x 1 shape for numeric tables, where one call sizes both dimensions. The value
  // arrives as int and is cast to the element type, so a bound must fit that type to keep its
  // meaning.
  m.REALLOC(KPOS, 1, 1);
  m.X1Used() = 1;
  m.X2Used(KPOS, 1) = 1;
  m(KPOS, 1, 1) = static_cast<T>(value);
}

// One atom set of the given pattern atoms and no condition on it yet.
void OneSet(SUBSTR_DATA& s, const std::vector<int>& atoms) {
  // The entries are pattern atom numbers, not molecule atoms; the embedding passed to
  // TestEmbedding later decides which molecule atoms the set covers. The conditions added by the
  // other helpers are filed under the same set number 1.
  s.sub_sets.ReAlloc(KPOS, 1);
  s.sub_sets.X1Used() = 1;
  s.sub_sets.ReAlloc(KPOS, 1, static_cast<int>(atoms.size()));
  s.sub_sets.X2Used(KPOS, 1) = static_cast<int>(atoms.size());
  for (std::size_t k = 0; k < atoms.size(); ++k) s.sub_sets(KPOS, 1, static_cast<int>(k) + 1) = static_cast<int16_t>(atoms[k]);
}

// Asks that between lo and hi atoms of the set have bonds matching one of the rows. With the row
// {2, 1, 1} and bounds 2 and 2, both atoms of a two-atom set must be sp2.
void SetHybrid(SUBSTR_DATA& s, const std::vector<std::vector<int>>& rows, int lo, int hi) {
  OneCell(s.hybr, Hybrids(rows));
  OneCell(s.hybr_min, lo);
  OneCell(s.hybr_max, hi);
}

// One condition on atoms outside the set: their types, the bond multiplicities allowed on the way,
// the distance range in bonds, the count range, and the types of the atom they hang on. The rows
// of the tests fill it by position, so the member order matters. The defaults admit bonds 1 to 3,
// direct neighbours and 0 to 100 atoms, with no demand on the docking atom.
struct Outside {
  std::vector<TypeH> types;
  std::vector<int> bonds = {1, 2, 3};
  int dist_lo = 1, dist_hi = 1, lo = 0, hi = 100;
  std::vector<TypeH> docks = {};
};

// Writes the condition for set 1. Both hybridisation lists stay empty, so outside atoms and
// docking atoms are judged by their types alone and the tests can vary one thing at a time.
void SetOutside(SUBSTR_DATA& s, const Outside& o) {
  OneCell(s.ext_types, TypesH(o.types));
  OneCell(s.ext_hybr, Hybrids({}));
  OneCell(s.dock_types, TypesH(o.docks));
  OneCell(s.dock_hybr, Hybrids({}));
  OneCell(s.ext_bonds, Bits(o.bonds));
  OneCell(s.ext_dist_min, o.dist_lo);
  OneCell(s.ext_dist_max, o.dist_hi);
  OneCell(s.ext_anz_min, o.lo);
  OneCell(s.ext_anz_max, o.hi);
}

// Limits how many bonds at the atoms of the set have one of the given multiplicities. Bonds to
// hydrogens take part as single bonds, and a bond between two atoms of the set counts once.
void SetBondCount(SUBSTR_DATA& s, const std::vector<int>& mults, int lo, int hi) {
  OneCell(s.bond_vielf, Bits(mults));
  OneCell(s.bond_min, lo);
  OneCell(s.bond_max, hi);
}

// Builds an unbranched alkane: three hydrogens on both end carbons and two on the others, so n
// carbons hold n - 2 CH2 groups. This needs n of at least 2, since a single carbon would get three
// hydrogens and no bond.
void Chain(MOLECULE& mol, int n) {
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  for (int i = 1; i <= n; ++i) atoms.push_back({"C", (i == 1 || i == n) ? 3 : 2});
  for (int i = 1; i < n; ++i) bonds.push_back({i, i + 1, 1});
  molecule_test::Build(mol, "chain", atoms, bonds);
}

// HybMatch answers 1 for a match, 0 for none and 2 when the bonds present do not fit yet but still
// can. A negative argument asks about a hydrogen instead of an atom of the molecule's own list.
TEST(SubstrTesterSets, HybMatchRows) {
  MOLECULE isobutane;
  molecule_test::Build(isobutane, "isobutane", {{"C", 1}, {"C", 3}, {"C", 3}, {"C", 3}},
                       {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  SUBSTR_TESTER t;
  t.MOL_ACCESS_MOL::Init(&isobutane);
  EXPECT_EQ(t.HybMatch(1, Hybrids({{1, 1, 1, 1}})), 1) << "sp3 carbon, three neighbours and a hydrogen";
  EXPECT_EQ(t.HybMatch(1, Hybrids({{2, 1, 1}})), 0);
  EXPECT_EQ(t.HybMatch(1, Hybrids({{2, 1, 1}, {1, 1, 1, 1}})), 1) << "any row may match";
  EXPECT_EQ(t.HybMatch(1, Hybrids({{1, 1, 1}})), 0) << "rows of another valency are skipped";
  EXPECT_EQ(t.HybMatch(-2, Hybrids({{1}})), 1) << "a hydrogen has one single bond";
  EXPECT_EQ(t.HybMatch(-2, Hybrids({{2, 1, 1}})), 0);

  // Propene CH2=CH-CH3 with the double bond entered first: the middle carbon
  // (one hydrogen, valence 3 towards carbons) can still grow into 2 1 1.
  StructureBed bed;
  bed.Build("propene", {{"C", 2}, {"C", 1}, {"C", 3}}, {{1, 2, 2}, {2, 3, 1}});
  // Only the first bond of the list is entered, which is why the double bond stands first. Atom 2
  // now has its double bond and one hydrogen; one more single bond completes 2 1 1, hence the
  // answer 2. No further bond can turn this into 1 1 1 1, hence 0.
  bed.EnterPrefix(1);
  SUBSTR_TESTER p;
  p.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
  EXPECT_EQ(p.HybMatch(2, Hybrids({{2, 1, 1}})), 2);
  EXPECT_EQ(p.HybMatch(2, Hybrids({{1, 1, 1, 1}})), 0) << "a double bond never goes away";
  // The tester is not attached again: it was given pointers to the records of the bed and sees the
  // added bond through them. Atom 2 now has the full pattern 2 1 1, so the answer turns from 2 to
  // 1.
  bed.EnterAll();
  EXPECT_EQ(p.HybMatch(2, Hybrids({{2, 1, 1}})), 1);
}

TEST(SubstrTesterSets, HybridisationCheck) {
  MOLECULE propene;
  molecule_test::Build(propene, "propene", {{"C", 2}, {"C", 1}, {"C", 3}}, {{1, 2, 2}, {2, 3, 1}});
  struct Row {
    const char* what;
    std::vector<int16_t> e;
    int lo, hi;
    uint8_t expected;
  };
  // Open set atoms count as possible matches. With atom 3, the methyl, placed and the other open,
  // the count is 0 now and can reach 1: enough for a lower bound of 1, too little for 2. An upper
  // bound fails as soon as the placed atoms exceed it, as with two sp2 carbons and a limit of 1.
  const std::vector<Row> rows = {
      {"sp2 wanted, sp2 carbon", {2, -1}, 1, 1, 1},
      {"one sp2 wanted, methyl placed, other open", {3, -1}, 1, 1, 1},
      {"two sp2 wanted, methyl and sp2 carbon", {3, 1}, 2, 2, 0},
      {"two sp2 wanted, both sp2", {1, 2}, 2, 2, 1},
      {"at most one sp2, both sp2", {1, 2}, 0, 1, 0},
      {"two sp2 wanted, methyl placed, other open", {3, -1}, 2, 2, 0},
  };
  for (const Row& r : rows) {
    SUBSTR_TESTER t;
    // The pattern has no bond between its two carbons, so the rows may place them on carbons that
    // are not neighbours, such as 3 and 1.
    BuildPattern(t, {{"C"}, {"C"}}, {});
    OneSet(t, {1, 2});
    SetHybrid(t, {{2, 1, 1}}, r.lo, r.hi);
    t.MOL_ACCESS_MOL::Init(&propene);
    EXPECT_EQ(t.TestEmbedding(SetsEmbedding(r.e), false), r.expected) << r.what;
  }
}

// Ethanol: the set is the two carbons, the outside atom the hydroxyl oxygen.
TEST(SubstrTesterSets, OutsideAtomCount) {
  MOLECULE ethanol;
  molecule_test::Build(ethanol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  struct Row {
    const char* what;
    Outside o;
    uint8_t expected;
  };
  // Distance is taken from the nearest atom of the set: the oxygen is two bonds from C1 but one
  // from C2, so the range 2 to 3 misses it. The docking atom is C2, a CH2. Hydrogens count as
  // outside atoms too: three on C1 and two on C2 make five, while the hydroxyl hydrogen is two
  // bonds away and stays out.
  const std::vector<Row> rows = {
      {"one OH wanted next to the set", {{{"O", 2, 1}}, {1, 2, 3}, 1, 1, 1, 1}, 1},
      {"no OH allowed", {{{"O", 2, 1}}, {1, 2, 3}, 1, 1, 0, 0}, 0},
      {"an O without hydrogen wanted", {{{"O", 2, 0}}, {1, 2, 3}, 1, 1, 1, 1}, 0},
      {"OH only two bonds away", {{{"O", 2, 1}}, {1, 2, 3}, 2, 3, 1, 1}, 0},
      {"OH on a double bond wanted", {{{"O", 2, 1}}, {2}, 1, 1, 1, 1}, 0},
      {"OH on a single or double bond", {{{"O", 2, 1}}, {1, 2}, 1, 1, 1, 1}, 1},
      {"docked on a CH2", {{{"O", 2, 1}}, {1, 2, 3}, 1, 1, 1, 1, {{"C", 4, 2}}}, 1},
      {"docked on a CH3", {{{"O", 2, 1}}, {1, 2, 3}, 1, 1, 1, 1, {{"C", 4, 3}}}, 0},
      {"five hydrogens of the set", {{{"H", 1, 0}}, {1, 2, 3}, 1, 1, 5, 5}, 1},
      {"hydrogens on a double bond", {{{"H", 1, 0}}, {2}, 1, 1, 1, 9}, 0},
  };
  for (const Row& r : rows) {
    SUBSTR_TESTER t;
    BuildPattern(t, {{"C"}, {"C"}}, {{1, 2, {1}}});
    OneSet(t, {1, 2});
    SetOutside(t, r.o);
    t.MOL_ACCESS_MOL::Init(&ethanol);
    EXPECT_EQ(t.TestEmbedding(SetsEmbedding({1, 2}), false), r.expected) << r.what;
  }
}

// 100 or more outside atoms allowed counts as no bound for the undecided
// answer, but the exact count still holds the bound.
TEST(SubstrTesterSets, OutsideCountAtTheBoundOf150) {
  // The set is the first carbon, so the other end is a CH3 and the rest are CH2 groups: 152
  // carbons give 150 of them and just meet the bound, 153 give 151 and break it.
  for (const auto& [length, expected] : std::vector<std::pair<int, uint8_t>>{{152, 1}, {153, 0}}) {
    MOLECULE chain;
    Chain(chain, length);
    SUBSTR_TESTER t;
    BuildPattern(t, {{"C"}}, {});
    OneSet(t, {1});
    // The distance range reaches to the chain length, so no CH2 group is lost for being too far
    // away and the count bound alone decides.
    SetOutside(t, {{{"C", 4, 2}}, {1, 2, 3}, 1, length, 0, 150});
    t.MOL_ACCESS_MOL::Init(&chain);
    EXPECT_EQ(t.TestEmbedding(SetsEmbedding({1}), false), expected) << length - 2 << " CH2 groups";
  }
}

// Methylenecyclohexane: C7 hangs on ring atom C1 by a double bond, the
// hydroxyl sits on C4. The way from the oxygen back to the set runs around
// the ring, whose predecessor links form a cycle.
TEST(SubstrTesterSets, WayTestEndsOnARing) {
  MOLECULE mol;
  molecule_test::Build(mol, "ring",
                       {{"C", 0}, {"C", 2}, {"C", 2}, {"C", 1}, {"C", 2}, {"C", 2}, {"C", 2}, {"O", 1}},
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {1, 7, 2}, {4, 8, 1}});
  // The way from C7 to the oxygen is five bonds long, 7-1-2-3-4-8, inside the range 1 to 6. Single
  // bonds alone stop at C1=C7, single and double bonds together get through, and double and triple
  // bonds already fail at the single C4-O bond.
  for (const auto& [bonds, expected] :
       std::vector<std::pair<std::vector<int>, uint8_t>>{{{1}, 0}, {{1, 2}, 1}, {{2, 3}, 0}}) {
    SUBSTR_TESTER t;
    BuildPattern(t, {{"C"}}, {});
    OneSet(t, {1});
    SetOutside(t, {{{"O", 2, 1}}, bonds, 1, 6, 1, 1});
    t.MOL_ACCESS_MOL::Init(&mol);
    EXPECT_EQ(t.TestEmbedding(SetsEmbedding({7}), false), expected) << bonds.size() << " multiplicities";
  }
}

TEST(SubstrTesterSets, BondCountCheck) {
  struct Row {
    const char* what;
    int capacity;  // of both carbons towards carbons; one single bond between them
    std::vector<int> mults;
    int lo, hi;
    uint8_t expected;
  };
  // The structure holds one single bond. At capacity 3 each carbon has two valences left, so a
  // missing double bond may still come, and a count of exactly one may still be exceeded: both
  // stay undecided as 2. At capacity 1 nothing can be added and the count present decides.
  const std::vector<Row> rows = {
      {"a double bond wanted, free valences", 3, {2}, 1, 10000000, 2},
      {"a double bond wanted, saturated", 1, {2}, 1, 10000000, 0},
      {"one single bond", 1, {1}, 1, 1, 1},
      {"no single bond allowed", 1, {1}, 0, 0, 0},
      {"one single bond, more may come", 3, {1}, 1, 1, 2},
  };
  for (const Row& r : rows) {
    StructureBed bed;
    bed.Build("ethane", {{"C", 0}, {"C", 0}}, {{1, 2, 1}});
    bed.EnterAll();
    // Overwriting the capacities turns the same one-bond structure into an open or a saturated
    // one. The carbons were built without hydrogens, so the C-C bond is the only bond that counts.
    bed.atoms.capacities(KPOS, 1) = static_cast<uint8_t>(r.capacity);
    bed.atoms.capacities(KPOS, 2) = static_cast<uint8_t>(r.capacity);
    SUBSTR_TESTER t;
    BuildPattern(t, {{"A"}, {"A"}}, {});
    OneSet(t, {1, 2});
    SetBondCount(t, r.mults, r.lo, r.hi);
    t.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    EXPECT_EQ(t.TestEmbedding(SetsEmbedding({1, 2}), false), r.expected) << r.what;
  }
  // Hydrogens count as single bonds: ethane's C1 has one C-C and three C-H.
  MOLECULE ethane;
  molecule_test::Build(ethane, "ethane", {{"C", 3}, {"C", 3}}, {{1, 2, 1}});
  for (const auto& [lo, hi, expected] : std::vector<std::tuple<int, int, uint8_t>>{{4, 4, 1}, {0, 3, 0}, {5, 9, 0}}) {
    SUBSTR_TESTER t;
    BuildPattern(t, {{"C"}}, {});
    OneSet(t, {1});
    SetBondCount(t, {1}, lo, hi);
    t.MOL_ACCESS_MOL::Init(&ethane);
    EXPECT_EQ(t.TestEmbedding(SetsEmbedding({1}), false), expected) << lo << ".." << hi << " single bonds";
  }
}

TEST(SubstrTesterSets, SetsThatAreNotPlacedDecideNothing) {
  MOLECULE ethane;
  molecule_test::Build(ethane, "ethane", {{"C", 3}, {"C", 3}}, {{1, 2, 1}});
  SUBSTR_TESTER t;
  BuildPattern(t, {{"C"}, {"C"}}, {{1, 2, {1}}});
  // The set holds pattern atom 2 alone, so it is unplaced in the first embedding and placed in the
  // second. The condition cannot be met on ethane, which shows the moment it begins to count.
  OneSet(t, {2});
  SetBondCount(t, {2}, 1, 1);  // ethane has no double bond
  t.MOL_ACCESS_MOL::Init(&ethane);
  EXPECT_EQ(t.TestEmbedding(SetsEmbedding({1, -1}), false), 1);
  EXPECT_EQ(t.TestEmbedding(SetsEmbedding({1, 2}), false), 0);
  // The accepted embedding {1, -1} was pushed and is the one level left. A caller that steps back
  // must therefore pop after an accepted test and not after a rejected one.
  EXPECT_EQ(t.Depth(), 1) << "a rejected embedding is not pushed";
}

// The substructure object counts nested patterns around a set. Acetone:
// C1-C2(=O3)-C4; the pattern is one carbon, its set that carbon, the
// nested pattern one oxygen within one bond of it.
class NestedProbe : public SUBSTR_INP {
 public:
  using SUBSTR_INP::BranchCheck;
  using SUBSTR_INP::NestedCheck;
};

// Hangs the pattern "one oxygen" on set 1. It must occur lo to hi times, at a distance of dist_lo
// to dist_hi bonds, reached over the given multiplicities. The overlap bounds stay at zero
// throughout these tests.
void SetNested(SUBSTR_INP& s, const std::vector<int>& bonds, int lo, int hi, int dist_lo, int dist_hi) {
  SUBSTR_DATA oxygen;
  BuildPattern(oxygen, {{"O"}}, {});
  OneCell(s.sub_res_data, oxygen);
  // The counts are held in 32 bits, unlike the distances and overlaps below: an upper bound of
  // 10000000, used further down for a condition that cannot fail, would not fit into 16 bits.
  for (VEK_1D<int32_t>* v : {&s.sub_anz_min, &s.sub_anz_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
  }
  for (VEK_1D<int16_t>* v : {&s.sub_dist_min, &s.sub_dist_max, &s.sub_overlap_min, &s.sub_overlap_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
  }
  s.sub_anz_min(KPOS, 1) = lo;
  s.sub_anz_max(KPOS, 1) = hi;
  s.sub_dist_min(KPOS, 1) = static_cast<int16_t>(dist_lo);
  s.sub_dist_max(KPOS, 1) = static_cast<int16_t>(dist_hi);
  s.sub_overlap_min(KPOS, 1) = 0;
  s.sub_overlap_max(KPOS, 1) = 0;
  s.sub_bonds.ReAlloc(KPOS, 1);
  s.sub_bonds.x1_used = 1;
  s.sub_bonds(KPOS, 1) = Bits(bonds);
}

TEST(SubstrTesterSets, NestedPatternCount) {
  MOLECULE acetone;
  molecule_test::Build(acetone, "acetone", {{"C", 3}, {"C", 0}, {"O", 0}, {"C", 3}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  struct Row {
    const char* what;
    int image;
    std::vector<int> bonds;
    int lo, hi, dist_lo, dist_hi;
    uint8_t expected;
  };
  // From methyl C1 the oxygen is two bonds away, so a shell of one finds none and a shell of two
  // finds it. Each bond on the way must be allowed: C1-C2 is single but C2=O3 is double, so single
  // bonds alone do not lead from the methyl to the oxygen.
  const std::vector<Row> rows = {
      {"one O next to the carbonyl carbon", 2, {1, 2, 3}, 1, 1, 1, 1, 1},
      {"no O allowed next to it", 2, {1, 2, 3}, 0, 0, 1, 1, 0},
      {"two O wanted", 2, {1, 2, 3}, 2, 5, 1, 1, 0},
      {"O two bonds from a methyl, shell of one", 1, {1, 2, 3}, 1, 1, 1, 1, 0},
      {"O two bonds from a methyl, shell of two", 1, {1, 2, 3}, 1, 1, 1, 2, 1},
      {"O on a single bond only", 2, {1}, 1, 1, 1, 1, 0},
      {"O on a double bond", 2, {2}, 1, 1, 1, 1, 1},
      {"O on a single bond only, from the methyl", 1, {1}, 1, 1, 1, 2, 0},
  };
  for (const Row& r : rows) {
    SUBSTR_INP s;
    BuildPattern(s, {{"C"}}, {});
    OneSet(s, {1});
    SetNested(s, r.bonds, r.lo, r.hi, r.dist_lo, r.dist_hi);
    s.MOL_ACCESS_MOL::Init(&acetone);
    EXPECT_EQ(s.TestEmbedding(SetsEmbedding({static_cast<int16_t>(r.image)}), false), r.expected) << r.what;
  }
}

TEST(SubstrTesterSets, NestedCheckOnIncompleteAndEmptySets) {
  MOLECULE acetone;
  molecule_test::Build(acetone, "acetone", {{"C", 3}, {"C", 0}, {"O", 0}, {"C", 3}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  NestedProbe s;
  BuildPattern(s, {{"C"}, {"C"}}, {{1, 2, {1}}});
  OneSet(s, {1, 2});
  // Bounds of 0 and 0 forbid any oxygen next to the set. Acetone has one beside C2, so the
  // condition fails as soon as it is really counted.
  SetNested(s, {1, 2, 3}, 0, 0, 1, 1);
  s.MOL_ACCESS_MOL::Init(&acetone);
  // These are molecule atoms that the set covers so far, not an embedding. The last argument of
  // NestedCheck says whether the set is complete; with the same atom 2 it changes the answer from
  // undecided to rejected.
  VEK_1D<int16_t> starts = SetsEmbedding({2});
  EXPECT_EQ(s.NestedCheck(1, starts, false, false), 2) << "nested patterns are counted on complete sets only";
  EXPECT_EQ(s.NestedCheck(1, starts, false, true), 0);
  EXPECT_EQ(s.BranchCheck(1, starts, false, true), 1) << "no branch condition";
  // The whole test ignores the undecided count of an incomplete set, and
  // rejects once the set is complete.
  EXPECT_EQ(s.TestEmbedding(SetsEmbedding({2, -1}), false), 1);
  EXPECT_EQ(s.TestEmbedding(SetsEmbedding({2, 1}), false), 0);
}

TEST(SubstrTesterSets, ResetSearchesPreparesForAnotherAtomCount) {
  MOLECULE acetone, butanone;
  molecule_test::Build(acetone, "acetone", {{"C", 3}, {"C", 0}, {"O", 0}, {"C", 3}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  molecule_test::Build(butanone, "butanone", {{"C", 3}, {"C", 2}, {"C", 3}, {"C", 0}, {"O", 0}},
                       {{1, 2, 1}, {2, 4, 1}, {4, 5, 2}, {3, 4, 1}});
  SUBSTR_INP s;
  BuildPattern(s, {{"C"}}, {});
  OneSet(s, {1});
  SetNested(s, {1, 2, 3}, 1, 1, 1, 1);
  s.MOL_ACCESS_MOL::Init(&acetone);
  EXPECT_EQ(s.TestEmbedding(SetsEmbedding({2}), false), 1);
  // The searches are plain vectors counted from 0, so [0][0] belongs to set 1 and its nested
  // pattern 1. The test above has run that search and left it prepared for the four atoms of
  // acetone.
  ASSERT_EQ(s.searches.size(), 1u);
  ASSERT_EQ(s.searches[0].size(), 1u);
  EXPECT_EQ(s.searches[0][0]->prepared, 1);
  // Butanone has five atoms where acetone had four, so what was prepared for the old atom count
  // must be dropped before the next test.
  s.ResetSearches();
  EXPECT_EQ(s.searches[0][0]->prepared, 0);
  s.MOL_ACCESS_MOL::Init(&butanone);
  s.PrepareNestedTesters();
  // The nested tester has a molecule of its own to look at. Attaching butanone to the outer object
  // is not relied on to reach it, so it is attached here as well.
  s.sub_res_testers[0][0]->MOL_ACCESS_MOL::Init(&butanone);
  s.ClearEmbeddings();
  // C4 is the carbonyl carbon and has O5 as a neighbour. C2 lies one bond further off, and the
  // shell of one bond does not reach the oxygen from there.
  EXPECT_EQ(s.TestEmbedding(SetsEmbedding({4}), false), 1);
  s.ClearEmbeddings();
  EXPECT_EQ(s.TestEmbedding(SetsEmbedding({2}), false), 0) << "the CH2 has no oxygen next to it";
}

// One branch sub-formula "one O" around set 1, one bond from it.
void SetBranch(SUBSTR_INP& s, const std::string& element, int lo, int hi) {
  // Two counts must be kept apart: na_anz is the number of atoms of the element inside one branch,
  // here 1, while lo and hi bound how many such branches may hang on the set.
  SUBF_INP f;
  f.name_flag = true;
  f.namen.ReAlloc(KPOS, 1);
  f.namen.x1_used = 1;
  f.namen(KPOS, 1) = element.c_str();
  f.na_anz.ReAlloc(KPOS, 1);
  f.na_anz.x1_used = 1;
  f.na_anz(KPOS, 1) = 1;
  OneCell(s.branches, f);
  for (VEK_1D<int32_t>* v : {&s.branch_anz_min, &s.branch_anz_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
  }
  for (VEK_1D<int16_t>* v : {&s.branch_dist_min, &s.branch_dist_max, &s.branch_ovlap_min, &s.branch_ovlap_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
  }
  s.branch_anz_min(KPOS, 1) = lo;
  s.branch_anz_max(KPOS, 1) = hi;
  s.branch_dist_min(KPOS, 1) = 1;
  s.branch_dist_max(KPOS, 1) = 1;
  s.branch_ovlap_min(KPOS, 1) = 0;
  s.branch_ovlap_max(KPOS, 1) = 0;
  s.branch_bonds.ReAlloc(KPOS, 1);
  s.branch_bonds.x1_used = 1;
  s.branch_bonds(KPOS, 1) = Bits({1, 2, 3});
}

TEST(SubstrTesterSets, BranchCount) {
  MOLECULE acetone;
  molecule_test::Build(acetone, "acetone", {{"C", 3}, {"C", 0}, {"O", 0}, {"C", 3}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  // C2 of acetone has exactly one oxygen beside it, so 1..1 holds, 2..5 asks for more than there
  // is and 0..0 forbids the one present.
  for (const auto& [lo, hi, expected] : std::vector<std::tuple<int, int, uint8_t>>{{1, 1, 1}, {2, 5, 0}, {0, 0, 0}}) {
    SUBSTR_INP s;
    BuildPattern(s, {{"C"}}, {});
    OneSet(s, {1});
    SetBranch(s, "O", lo, hi);
    s.MOL_ACCESS_MOL::Init(&acetone);
    EXPECT_EQ(s.TestEmbedding(SetsEmbedding({2}), false), expected) << lo << ".." << hi << " O branches";
  }
}

// A partial chain of n carbons with only C1-C2 entered; the set is C2, which
// can still take a bond. Small partial structures are not searched for branches at all; from
// 13 atoms on, an open set with one C branch next to it meets a bound of 100
// or more and stays undecided under a smaller one.
TEST(SubstrTesterSets, BranchCountOnAnOpenPartialStructure) {
  struct Row {
    int atoms, hi;
    uint8_t expected;
  };
  for (const Row& r : std::vector<Row>{{13, 100, 1}, {13, 5, 2}, {12, 100, 2}}) {
    StructureBed bed;
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    for (int i = 1; i <= r.atoms; ++i) atoms.push_back({"C", 2});
    for (int i = 1; i < r.atoms; ++i) bonds.push_back({i, i + 1, 1});
    bed.Build("chain", atoms, bonds);
    // All bonds are in the bed's list but only C1-C2 is entered. With that bond and two hydrogens
    // C2 has one valence left, which keeps the set open.
    bed.EnterPrefix(1);
    NestedProbe s;
    BuildPattern(s, {{"C"}}, {});
    OneSet(s, {1});
    SetBranch(s, "C", 1, r.hi);
    s.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    // The set is passed as complete, so an answer of 2 comes from the unfinished structure here,
    // not from a pattern atom still waiting for its place.
    EXPECT_EQ(s.BranchCheck(1, SetsEmbedding({2}), false, true), r.expected) << r.atoms << " atoms, at most " << r.hi;
  }
}

TEST(SubstrTesterSets, CopyKeepsTheNestedTestersRecords) {
  SUBSTR_INP s;
  BuildPattern(s, {{"C"}}, {});
  OneSet(s, {1});
  SetNested(s, {1, 2, 3}, 1, 1, 1, 1);
  // Fills the nested testers without running a test, so that the copy has records to take over:
  // the nested pattern's single atom, an oxygen.
  s.PrepareNestedTesters();
  SUBSTR_INP copy(s);
  ASSERT_EQ(copy.sub_res_testers.size(), 1u);
  ASSERT_EQ(copy.sub_res_testers[0].size(), 1u);
  EXPECT_EQ(copy.sub_res_testers[0][0]->AtomCount(), 1);
  EXPECT_EQ(copy.sub_res_testers[0][0]->atoms(KPOS, 1, 1).name, "O");
  EXPECT_TRUE(copy.searches.empty());
}

// Six-rings that are aromatic, counted by two substructure objects with
// every kind of condition, each in its own thread as a generator worker and
// a ranking worker would: each gets the answer it gets alone (the
// ThreadSanitizer run of scripts/tsan-substructure.sh shows whether they
// share state).
int AromaticSixRings(const std::vector<AtomSpec>& atoms, const std::vector<BondSpec>& bonds, int rounds) {
  MOLECULE mol;
  molecule_test::Build(mol, "rings", atoms, bonds);
  SUBSTR_INP s;
  // The pattern is a closed ring of six carbons with single or double bonds, so by bonds alone it
  // also fits cyclohexane. The aromatic and ring conditions that follow have to tell the two
  // apart.
  BuildPattern(s, {{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
               {{1, 2, {1, 2}}, {2, 3, {1, 2}}, {3, 4, {1, 2}}, {4, 5, {1, 2}}, {5, 6, {1, 2}}, {6, 1, {1, 2}}});
  s.aromatic_ring_sets.ReAlloc(KPOS, 1);
  s.aromatic_ring_sets.X1Used() = 1;
  s.aromatic_ring_sets.ReAlloc(KPOS, 1, 6);
  s.aromatic_ring_sets.X2Used(KPOS, 1) = 6;
  for (int k = 1; k <= 6; ++k) s.aromatic_ring_sets(KPOS, 1, k) = static_cast<int16_t>(k);
  OneCell(s.ring_sets, 1);
  for (VEK_1D<int8_t>* v : {&s.on_ring, &s.on_ring_arom_flag}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
    (*v)(KPOS, 1) = 1;
  }
  for (VEK_1D<int16_t>* v : {&s.ring_l_min, &s.ring_l_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
    (*v)(KPOS, 1) = 6;
  }
  // Pattern atoms 1 and 4 face each other across the ring and must be exactly three bonds apart,
  // which holds in a six-membered ring.
  OneCell(s.dist_sets_x, 1);
  OneCell(s.dist_sets_y, 4);
  for (VEK_1D<int16_t>* v : {&s.dist_min, &s.dist_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
    (*v)(KPOS, 1) = 3;
  }
  OneSet(s, {1, 2});
  SetHybrid(s, {{2, 1, 1}}, 2, 2);
  // This count, with bounds 0 to 100, cannot fail on molecules of twelve carbons. It makes the
  // outside-atom code run in both threads without changing the result.
  SetOutside(s, {{{"C", 4, 1}}, {1, 2, 3}, 1, 2, 0, 100});
  // Exactly one double bond at pattern atoms 1 and 2 means they share it. Placed on a single bond
  // of the alternating ring, each would bring a double bond of its own and the count would be 2.
  SetBondCount(s, {2}, 1, 1);
  SetNested(s, {1, 2, 3}, 0, 10000000, 1, 2);
  int total = 0;
  for (int round = 0; round < rounds; ++round) {
    SUBSEARCH search;
    search.accept_mode = 3;
    search.SetStructure(&s, nullptr, nullptr, nullptr, &mol);
    search.Init(&s, &mol, nullptr, nullptr, nullptr, 0, 0, nullptr);
    // The embeddings on the object's stack must be emptied before each search, because the object
    // outlives the round while the search is new. The total counts rings, not placements: a
    // benzene ring can take the pattern in six ways, yet biphenyl is expected to give 2.
    s.ClearEmbeddings();
    while (search.Next() != 0) ++total;
  }
  return total;
}

TEST(SubstrTesterSets, TwoObjectsInTwoThreadsAgreeWithOneThread) {
  // Biphenyl: two benzene rings; phenylcyclohexane: one benzene ring and one
  // ring of single bonds, which the aromatic condition refuses.
  const std::vector<AtomSpec> biphenyl = {{"C", 0}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1},
                                          {"C", 0}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}};
  const std::vector<BondSpec> biphenyl_bonds = {{1, 2, 2},  {2, 3, 1},  {3, 4, 2},   {4, 5, 1},
                                                {5, 6, 2},  {6, 1, 1},  {1, 7, 1},   {7, 8, 2},
                                                {8, 9, 1},  {9, 10, 2}, {10, 11, 1}, {11, 12, 2}, {12, 7, 1}};
  const std::vector<AtomSpec> phenylcyclohexane = {{"C", 0}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1},
                                                   {"C", 1}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}};
  const std::vector<BondSpec> phenylcyclohexane_bonds = {{1, 2, 2},  {2, 3, 1},  {3, 4, 2},   {4, 5, 1},
                                                         {5, 6, 2},  {6, 1, 1},  {1, 7, 1},   {7, 8, 1},
                                                         {8, 9, 1},  {9, 10, 1}, {10, 11, 1}, {11, 12, 1}, {12, 7, 1}};
  // The single-threaded counts are taken first and checked against fixed numbers, so the threads
  // below are compared with results already known to be right.
  const int alone_a = AromaticSixRings(biphenyl, biphenyl_bonds, 1);
  const int alone_b = AromaticSixRings(phenylcyclohexane, phenylcyclohexane_bonds, 1);
  EXPECT_EQ(alone_a, 2);
  EXPECT_EQ(alone_b, 1);
  int a = 0, b = 0;
  // Each thread builds its own molecule, pattern and search inside the function. The threads share
  // just the constant atom and bond lists and write to separate integers, which are read after
  // both joins. Twenty rounds give the two runs time to overlap.
  std::thread first([&] { a = AromaticSixRings(biphenyl, biphenyl_bonds, 20); });
  std::thread second([&] { b = AromaticSixRings(phenylcyclohexane, phenylcyclohexane_bonds, 20); });
  first.join();
  second.join();
  EXPECT_EQ(a, 20 * alone_a);
  EXPECT_EQ(b, 20 * alone_b);
}

// Methylenecyclohexane with a hydroxyl on C4: the oxygen hangs on the
// exocyclic C7 only through the ring and the double bond C1=C7; walking
// back over single bonds alone circles the ring's predecessor links.
TEST(SubstrTesterSets, ConnectionWalkEndsOnARing) {
  MOLECULE mol;
  molecule_test::Build(mol, "ring",
                       {{"C", 0}, {"C", 2}, {"C", 2}, {"C", 1}, {"C", 2}, {"C", 2}, {"C", 2}, {"O", 1}},
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {1, 7, 2}, {4, 8, 1}});
  SUBSTR_INP s;
  s.MOL_ACCESS_MOL::Init(&mol);
  VEK_1D<int16_t> starts = SetsEmbedding({7});
  VEK_1D<int16_t> found, hydrogens;
  VEK_2D<int16_t> pred, levels;
  BITVEK seen;
  bool open = true;
  // Walks outward from C7 over the molecule and fills pred and levels, the links back towards the
  // start that ConnectedToSet follows below. It must run first, and from the same starts.
  AtomEnvironmentMol(starts, 0, 10000, open, found, &pred, seen, levels, hydrogens, mol, s.sym_nb);
  VEK_1D<int16_t> oxygen = SetsEmbedding({8});
  // The way back from O8 passes C4 and the ring over single bonds and needs the double bond C1=C7
  // for its last step. Leaving out multiplicity 2 must give a plain no instead of endless
  // circling.
  EXPECT_FALSE(s.ConnectedToSet(starts, oxygen, 1, Bits({1}), pred, levels));
  EXPECT_TRUE(s.ConnectedToSet(starts, oxygen, 1, Bits({1, 2}), pred, levels));
  VEK_1D<int16_t> on_set = SetsEmbedding({7, 8});
  // The molecule has no triple bond, so no step can be taken at all. The answer is yes solely
  // because atom 7 of the occurrence is itself a start atom.
  EXPECT_TRUE(s.ConnectedToSet(starts, on_set, 2, Bits({3}), pred, levels)) << "an occurrence on the set hangs on it";
}

// The tests write and read their files by bare name, so they depend on the fixture for a directory
// to work in.
class SubstrInputCheck : public testing_support::TempDirTest {};

// A carbonyl whose carbon must carry exactly one hydroxyl, read from a
// substructure file with the hydroxyl in a nested file: found once per
// carboxyl group, never in ketones or esters.
TEST_F(SubstrInputCheck, NestedPatternFromAFileCountsCarboxylGroups) {
  // Written before acid.sub is read, because the SUB_RES line of that file refers to it by name.
  // The hydrogen is a pattern atom of its own, so an oxygen without hydrogen does not fit.
  std::ofstream("hydroxyl.sub") << "hydroxyl\nATOMANZ 2\nATOMLIST\n1 O no NO 2\n1 H no NO 1\nADJLIST\n1 1\n"
                                   "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n";
  std::ofstream("acid.sub") << "KARVEN_SUBSTR_FILE 401\nacid\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 O no NO 2\nADJLIST\n1 2\n"
                               "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nAROMATIC_RING_RESTR 0\nRING_RESTR 0\n"
                               "SUB_SETS 1\n1 1\nHYBR\n0\nEXT_TYPES\n0\nBOND_VIELF\n0\nBOND_MIN\nBOND_MAX\n"
                               "SUB_RES\n1 hydroxyl.sub 1 1 1 1 1 1 1 0 0\nBRANCHES\n0\n"
                               "WITH_2D_COORDINATES NO\nCLOSED NO\n";
  SUBSTR_INP acid;
  int8_t kind = kSubstrFileSubstr;
  ASSERT_TRUE(Lese_SUBSTR(acid, STRING_TG("acid.sub"), kind, 1, -1)) << testing_support::ReadFileBytes("karven.wrn");
  ASSERT_TRUE(acid.TesteInput());
  struct Row {
    const char* what;
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    int expected;
  };
  // Acetone has no second oxygen on its carbonyl carbon, and the second oxygen of methyl acetate
  // carries a methyl instead of a hydrogen. In oxalic acid each carbon sees its own hydroxyl at
  // one bond, while the neighbour's is two bonds away, so both carbons hold exactly one and two
  // hits result.
  const std::vector<Row> rows = {
      {"acetic acid", {{"C", 3}, {"C", 0}, {"O", 0}, {"O", 1}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}, 1},
      {"acetone", {{"C", 3}, {"C", 0}, {"O", 0}, {"C", 3}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}, 0},
      {"methyl acetate", {{"C", 3}, {"C", 0}, {"O", 0}, {"O", 0}, {"C", 3}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}}, 0},
      {"oxalic acid",
       {{"C", 0}, {"O", 0}, {"O", 1}, {"C", 0}, {"O", 0}, {"O", 1}},
       {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}, {4, 5, 2}, {4, 6, 1}},
       2},
  };
  for (const Row& r : rows) {
    MOLECULE mol;
    molecule_test::Build(mol, r.what, r.atoms, r.bonds);
    SUBSEARCH search;
    search.accept_mode = 3;
    search.SetStructure(&acid, nullptr, nullptr, nullptr, &mol);
    search.Init(&acid, &mol, nullptr, nullptr, nullptr, 0, 0, nullptr);
    // The same acid object serves molecules of four, five and six atoms in turn. Its embeddings
    // and nested searches are therefore reset for each one, or state from the previous molecule
    // would be carried into the next.
    acid.ClearEmbeddings();
    acid.ResetSearches();
    int found = 0;
    while (search.Next() != 0) ++found;
    EXPECT_EQ(found, r.expected) << r.what;
  }
  // The same over the generator's records of acetic acid, bond by bond: the
  // carboxyl is there only once the hydroxyl is bonded; before, the open
  // carbon leaves the count undecided and the search reports nothing.
  StructureBed bed;
  bed.Build("acetic acid", {{"C", 3}, {"C", 0}, {"O", 0}, {"O", 1}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  for (int k = 0; k <= 3; ++k) {
    bed.EnterPrefix(k);
    SUBSEARCH search;
    int undecided = 0;
    // Gives the search a place to report undecided embeddings, which Next does not return as hits.
    // That separates "not there" from "may still come" when the number found is 0 in both cases.
    search.hit_flag = &undecided;
    search.accept_mode = 3;
    // The structure now comes from the generator's records and the molecule argument is null, the
    // reverse of the calls above. Both SetStructure and Init have to agree on this.
    search.SetStructure(&acid, &bed.fill, nullptr, &bed.atoms, nullptr);
    search.Init(&acid, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr);
    acid.ClearEmbeddings();
    acid.ResetSearches();
    int found = 0;
    while (search.Next() != 0) ++found;
    EXPECT_EQ(found, k == 3 ? 1 : 0) << k << " bonds";
    if (k == 2) {
      EXPECT_GT(undecided, 0) << "the C=O is there, the hydroxyl may still come";
    }
  }
}

TEST_F(SubstrInputCheck, APartMadeOnlyOfHydrogensIsRefused) {
  // The two patterns have the same atoms and differ by one bond. Bonded to the carbon, the
  // hydrogen belongs to a part with a heavy atom; without the bond it forms a part of its own, and
  // the warning names its atom 2.
  SUBSTR_DATA bonded, apart;
  BuildPattern(bonded, {{"C"}, {"H"}}, {{1, 2, {1}}});
  BuildPattern(apart, {{"C"}, {"H"}}, {});
  bool ok = false;
  // WarningsOf returns the warning text, so the result of TesteInput is carried out through ok.
  // The accepted pattern must leave the text empty, and ok starts as false so that the check on it
  // proves the call really returned true.
  EXPECT_EQ(testing_support::WarningsOf([&] { ok = bonded.TesteInput(); }), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(testing_support::WarningsOf([&] { ok = apart.TesteInput(); }),
            "SUBSTR(pattern): atom 2 and the atoms bonded to it can only be hydrogens !\n");
  EXPECT_FALSE(ok);
}

}  // namespace
