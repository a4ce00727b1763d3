// Edge cases of a pass, the molecule record, failures and the set-up rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "brute_force.h"
#include "core_pass.h"
#include "kernel/foundation/raw_memory.h"
#include "kernel/generator/pass_molecule.h"
#include "kernel/generator/restr_module.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreEdge : public testing_support::TempDirTest {};

AtomState State(const char* name, int capacity, int hydrogens, int charge = 0, bool radical = false) {
  AtomState s;
  s.name = name;
  s.capacity = capacity;
  s.hydrogens = hydrogens;
  s.charge = charge;
  s.radical = radical;
  return s;
}

PassOptions MaxBond(int maxBond) {
  PassOptions o;
  o.maxBond = maxBond;
  return o;
}

std::vector<std::string> Bonds(CorePass& pass) {
  std::vector<std::string> out;
  for (const Structure& s : pass.RunAll()) out.push_back(Describe(s));
  return out;
}

TEST_F(GenCoreEdge, OneAtomGivesOneStructureThenNothing) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp({State("C", 0, 4)}, MaxBond(3)));
  ASSERT_TRUE(pass.core.Next());
  EXPECT_EQ(pass.core.molecule.atom_anz, 5);
  EXPECT_EQ(pass.core.molecule.nb.X2Used(KPOS, 1), 0);
  EXPECT_FALSE(pass.core.Next());
  EXPECT_FALSE(pass.core.Next());
  EXPECT_TRUE(pass.core.ok);
}

TEST_F(GenCoreEdge, SmallPassesTable) {
  struct Case {
    const char* what;
    std::vector<AtomState> states;
    int maxBond;
    std::vector<std::string> structures;
  };
  const std::vector<Case> cases = {
      {"two terminal atoms", {State("C", 1, 3), State("C", 1, 3)}, 1, {"1-2=1 "}},
      {"a triple bond", {State("N", 3, 0), State("N", 3, 0)}, 3, {"1-2=3 "}},
      {"no triple bond allowed", {State("N", 3, 0), State("N", 3, 0)}, 2, {}},
      {"single bonds only", EqualAtoms(4, 3), 1, {"1-2=1 1-3=1 1-4=1 2-3=1 2-4=1 3-4=1 "}},
      {"odd capacity sum", {State("C", 2, 2), State("C", 2, 2), State("N", 1, 2)}, 3, {}},
      {"odd capacity sum of equal atoms", EqualAtoms(7, 3), 3, {}},
      {"ethene and its chain", {State("C", 2, 2), State("C", 2, 2)}, 2, {"1-2=2 "}},
      {"carbon dioxide",
       {State("C", 4, 0), State("O", 2, 0), State("O", 2, 0)},
       3,
       {"1-2=2 1-3=2 "}},
      // Without the manager's rules the core also builds disconnected structures.
      {"two ethanes' worth of methyls", EqualAtoms(4, 1), 1, {"1-2=1 3-4=1 "}},
  };
  for (const Case& c : cases) {
    CorePass pass;
    ASSERT_TRUE(pass.SetUp(c.states, MaxBond(c.maxBond))) << c.what;
    EXPECT_EQ(Bonds(pass), c.structures) << c.what;
    EXPECT_TRUE(pass.core.ok) << c.what;
  }
}

TEST_F(GenCoreEdge, MoleculeRecordOfAMixedPass) {
  // CH2=N(+)-O(.) ... with a methyl: atom order as the driver gives it.
  const std::vector<AtomState> states = {State("C", 2, 2), State("N", 3, 0, 1), State("O", 1, 0, 0, true),
                                         State("C", 2, 1, 0, true)};
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(states, MaxBond(2)));
  ASSERT_TRUE(pass.NextStructure());
  const MOLECULE& mol = pass.core.molecule;
  EXPECT_STREQ(mol.name.c_str(), "");
  EXPECT_EQ(mol.atom_anz, 7);
  EXPECT_EQ(mol.h_anz, 3);
  EXPECT_EQ(mol.charge, 1);
  EXPECT_TRUE(mol.with_charges);
  EXPECT_TRUE(mol.with_radicals);
  EXPECT_EQ(mol.max_valenz, 3);
  const char* names[] = {"C", "N", "O", "C"};
  for (int a = 1; a <= 4; ++a) {
    const AtomState& s = states[static_cast<std::size_t>(a - 1)];
    EXPECT_STREQ(mol.atom_names(KPOS, a).c_str(), names[a - 1]);
    EXPECT_EQ(mol.charges(KPOS, a), s.charge);
    EXPECT_EQ(mol.radicals(KPOS, a), s.radical);
    EXPECT_EQ(mol.valenz(KPOS, a), s.capacity);
    EXPECT_EQ(mol.hanz(KPOS, a), s.hydrogens);
  }
  // Atoms per capacity, the three hydrogens under capacity 1.
  EXPECT_EQ(mol.valence_hist.x1_used, 3);
  EXPECT_EQ(mol.valence_hist(KPOS, 1), 4);
  EXPECT_EQ(mol.valence_hist(KPOS, 2), 2);
  EXPECT_EQ(mol.valence_hist(KPOS, 3), 1);
  EXPECT_FALSE(mol.with_2d);
  EXPECT_FALSE(mol.with_3d);
  // Each bond once, under its lower atom, with the largest multiplicity recorded.
  const Structure s = pass.Current();
  int bonds = 0;
  int largest = 0;
  for (int a = 1; a <= 4; ++a) {
    for (int k = 1; k <= mol.nb.X2Used(KPOS, a); ++k) {
      const int b = mol.nb(KPOS, a, k);
      EXPECT_LT(a, b);
      EXPECT_EQ(mol.mult(KPOS, a, k), s(a, b));
      largest = std::max<int>(largest, mol.mult(KPOS, a, k));
      ++bonds;
    }
  }
  EXPECT_EQ(bonds, pass.partial.bondCount);
  EXPECT_EQ(mol.max_bond, largest);
}

// The core rewrites only the bonds that changed since the structure before:
// at every structure its rows must read as a record filled from nothing.
TEST_F(GenCoreEdge, MoleculeRecordMatchesAFreshFillAtEveryStructure) {
  const std::vector<AtomState> mixed = {State("C", 4, 0), State("C", 4, 0), State("C", 3, 1), State("C", 3, 1),
                                        State("N", 3, 0), State("O", 2, 0), State("O", 1, 1)};
  struct Case {
    const char* name;
    int method;
    bool interim;
    std::vector<int> checkPositions;
    std::vector<int> blockSizes;
  };
  const Case cases[] = {{"orderly", 1, false, {}, {}},
                        {"orderly, interim returns", 1, true, {}, {}},
                        {"canonical labelling, checks", 2, false, {2, 4, 6}, {}},
                        {"canonical labelling, blocks", 2, true, {}, {2}}};
  for (const Case& c : cases) {
    CorePass pass;
    PassOptions options = MaxBond(3);
    options.method = c.method;
    options.interimReturns = c.interim;
    options.checkPositions = c.checkPositions;
    options.blockSizes = c.blockSizes;
    ASSERT_TRUE(pass.SetUp(mixed, options)) << c.name;
    int structures = 0;
    MOLECULE fresh;
    while (pass.NextStructure()) {
      FillPassMolecule(fresh, pass.atoms, pass.partial);
      ASSERT_TRUE(fresh.ok);
      const MOLECULE& mol = pass.core.molecule;
      for (int a = 1; a <= pass.atoms.atomCount; ++a) {
        ASSERT_EQ(mol.nb.X2Used(KPOS, a), fresh.nb.X2Used(KPOS, a)) << c.name << " structure " << structures;
        ASSERT_EQ(mol.mult.X2Used(KPOS, a), fresh.mult.X2Used(KPOS, a)) << c.name;
        for (int k = 1; k <= fresh.nb.X2Used(KPOS, a); ++k) {
          ASSERT_EQ(mol.nb(KPOS, a, k), fresh.nb(KPOS, a, k)) << c.name << " structure " << structures;
          ASSERT_EQ(mol.mult(KPOS, a, k), fresh.mult(KPOS, a, k)) << c.name << " structure " << structures;
        }
      }
      ASSERT_EQ(mol.max_bond, fresh.max_bond) << c.name;
      ++structures;
    }
    EXPECT_GT(structures, 100) << c.name;
  }
}

TEST_F(GenCoreEdge, FailedManagerEndsThePass) {
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(6, 3), MaxBond(2)));
  pass.manager.ok = false;
  EXPECT_FALSE(pass.core.Next());
  EXPECT_FALSE(pass.core.ok);
  EXPECT_FALSE(pass.core.Next());
}

TEST_F(GenCoreEdge, NothingIsAllocatedWhileAPassRuns) {
  // Orderly generation with automorphisms, and canonical labelling without
  // check positions, from the first Next to the end.
  for (int method : {1, 2}) {
    CorePass pass;
    PassOptions options = MaxBond(3);
    options.method = method;
    options.collectAutomorphisms = method == 1;
    options.interimReturns = true;
    ASSERT_TRUE(pass.SetUp(EqualAtoms(8, 3), options));
    std::vector<Structure> list;
    kernel::testing_hooks::FailAllocation(1);
    while (pass.NextStructure()) list.push_back(pass.Current());
    kernel::testing_hooks::FailAllocation(0);
    EXPECT_TRUE(pass.core.ok) << method;
    EXPECT_EQ(ErrFile(), "") << method;
    EXPECT_GT(list.size(), 20u) << method;
  }
}

// The core keeps plain pointers into the partial structure; tables sized
// anew between passes must not leave it reading the old ones.
TEST_F(GenCoreEdge, PartialStructureSizedAnewAfterTheCoreLookedAtIt) {
  CorePass fresh;
  ASSERT_TRUE(fresh.SetUp(EqualAtoms(6, 3), MaxBond(2)));
  const std::vector<std::string> expected = Bonds(fresh);
  ASSERT_GT(expected.size(), 5u);

  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(6, 3), MaxBond(2)));
  pass.core.IsCanonical();  // takes the pointers (the empty structure passes)
  // A larger structure, then the pass's size again: every table is new.
  pass.partial.Init(11, 30);
  pass.partial.Init(6, 9);
  ASSERT_TRUE(pass.partial.ok);
  EXPECT_EQ(Bonds(pass), expected);
}

// A module that wants every structure to start from one atom.
struct StartAtomModule : RESTR_MODULE {
  explicit StartAtomModule(int atom) : atom(atom) {}
  void SetRefs(ACTUAL_FILL*, BRUTTO_WEICH*, Z_BESCHR*) override {}
  bool TesteInput() override { return true; }
  bool TestFormula() override { return true; }
  void Init(int, bool) override {}
  bool TestPartial(int, int, int) override { return true; }
  int ChooseAtom() override {
    chosenWeight = 5;
    return atom;
  }
  bool TestFinal(LABRA_TG*) override { return true; }
  int atom;
};

// The search indexes its tables with the atoms it is handed once they are
// checked: an atom a module proposes outside the structure stops the run
// before any table is read with it.
TEST_F(GenCoreEdge, StartAtomOutsideTheStructureIsAFatalStop) {
  CorePass pass;
  PassOptions options = MaxBond(2);
  options.method = 2;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(6, 2), options));
  StartAtomModule module(7);
  pass.manager.hybrid = &module;
  pass.manager.hybridOn = true;
  EXPECT_EXIT(pass.core.Next(), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile().rfind("GEN_CORE: Atom 7 oder 1 nicht in 1..6 !!\n", 0), 0u) << ErrFile();
}

TEST_F(GenCoreEdge, EqualAtomsApartAreAFatalStop) {
  const std::vector<AtomState> states = {State("C", 2, 2), State("N", 2, 1), State("C", 2, 2)};
  EXPECT_EXIT(
      {
        CorePass pass;
        pass.SetUp(states, MaxBond(1));
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_THAT(ErrFile(), ::testing::MatchesRegex("GEN_CORE::Init mit nicht aufeinanderfolgenden gleichen Atomen !!\n"
                                                 "FILE = .*gen_core\\.cpp, LINE = [0-9]+\n"));
}

// The prescribed hybridisation splits equal atoms like a state of their own.
TEST_F(GenCoreEdge, HybridisationMarksSplitClasses) {
  const std::vector<AtomState> states = EqualAtoms(6, 2);
  BITVEK marked;
  marked.ReAlloc(KPOS, 6);
  VEK_1D<int16_t> values;
  values.ReAlloc(KPOS, 6);
  // Atoms 1, 2 sp (value 1), atoms 3, 4 sp2 (value 2), atoms 5, 6 free.
  for (int a = 1; a <= 4; ++a) {
    marked.Set(KPOS, a);
    values(KPOS, a) = static_cast<int16_t>(a <= 2 ? 1 : 2);
  }
  std::vector<AtomState> split = states;
  split[0].name = split[1].name = "X";
  split[2].name = split[3].name = "Y";
  const std::vector<int> cls = StateClasses(split);
  std::set<std::vector<uint8_t>> expected;
  for (const Structure& s : AllLabelledStructures(split, 3))
    if (IsUpperMaximal(s, cls)) expected.insert(CanonicalForm(s, cls));

  CorePass pass;
  pass.core.hybridMarks = true;
  pass.core.hybridAtoms = &marked;
  pass.core.hybridValues = &values;
  ASSERT_TRUE(pass.SetUp(states, MaxBond(3)));
  std::set<std::vector<uint8_t>> got;
  std::size_t count = 0;
  while (pass.NextStructure()) {
    got.insert(CanonicalForm(pass.Current(), cls));
    ++count;
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(count, got.size());

  // Marks that part equal atoms out of number order are refused.
  values(KPOS, 2) = 2;
  values(KPOS, 3) = 1;
  EXPECT_EXIT(
      {
        CorePass broken;
        broken.core.hybridMarks = true;
        broken.core.hybridAtoms = &marked;
        broken.core.hybridValues = &values;
        broken.SetUp(states, MaxBond(3));
      },
      ::testing::ExitedWithCode(2), "");
}

// Canonical labelling with blocks: the pairs inside each block are decided
// first, and every class is still found (the duplicate removal is the
// driver's, done here by the forms).
TEST_F(GenCoreEdge, BlockPairsComeFirstAndLoseNothing) {
  // A one-atom block before a two-atom block: the first pair is (2, 3).
  const std::vector<AtomState> states = {State("O", 2, 0), State("N", 3, 0), State("N", 3, 0), State("C", 4, 0),
                                         State("C", 4, 0)};
  const std::vector<int> cls = StateClasses(states);
  std::set<std::vector<uint8_t>> expected;
  for (const Structure& s : AllLabelledStructures(states, 3))
    if (IsUpperMaximal(s, cls)) expected.insert(CanonicalForm(s, cls));
  for (const std::vector<int>& blocks : std::vector<std::vector<int>>{{2}, {1, 2}, {3}, {2, 2}}) {
    CorePass pass;
    PassOptions options = MaxBond(3);
    options.method = 2;
    options.blockSizes = blocks;
    ASSERT_TRUE(pass.SetUp(states, options));
    int blockPairs = 0;
    for (int size : blocks) blockPairs += size * (size - 1) / 2;
    std::set<std::vector<uint8_t>> got;
    while (pass.NextStructure()) {
      got.insert(CanonicalForm(pass.Current(), cls));
      // Bonds inside blocks are placed before any other bond.
      bool outside = false;
      for (int t = 1; t <= pass.partial.bondCount; ++t) {
        const bool inBlock = pass.core.sameBlock(KPOS, pass.partial.stackFirst(KPOS, t),
                                                  pass.partial.stackSecond(KPOS, t)) != 0;
        EXPECT_FALSE(inBlock && outside) << Describe(pass.Current());
        outside = outside || !inBlock;
      }
    }
    EXPECT_EQ(got, expected) << blocks.size() << " blocks";
    EXPECT_GT(blockPairs, 0);
  }
}

}  // namespace
}  // namespace core_test
