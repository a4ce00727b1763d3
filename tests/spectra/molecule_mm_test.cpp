// Rated structures: what their assignment carries, what their comparison looks at, and their order in
// result lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/foundation/lists.h"
#include "kernel/foundation/messages.h"
#include "kernel/foundation/paths_fixture.h"
#include "spectra/molecule_mm.h"

namespace {

// A chain of heavy atoms with the given names, each bonded to the next, and h hydrogens in all.
MOLECULE Chain(const std::vector<const char*>& names, int h) {
  MOLECULE m;
  const int n = static_cast<int>(names.size());
  // The first size counts all atoms, hydrogens included. C, C, O with h = 6 asks for 9 atoms, 6 of
  // them hydrogen, which leaves the 3 that HeavyAtoms() reports. The hydrogens get neither names
  // nor bonds here.
  m.ReAlloc(static_cast<int16_t>(n + h), static_cast<int16_t>(h));
  for (int i = 1; i <= n; ++i) {
    // Atoms are numbered from 1, the names vector from 0.
    m.atom_names(KPOS, i) = names[static_cast<size_t>(i - 1)];
    // Every heavy atom starts with an empty neighbour row. The last one keeps it, since the next
    // loop stops before it.
    m.nb.X2Used(KPOS, i) = 0;
  }
  // Each bond is entered once, at its lower atom: three atoms give 1 to 2 and 2 to 3, and nothing
  // in the row of atom 3.
  for (int i = 1; i < n; ++i) {
    m.nb(KPOS, i, 1) = static_cast<int16_t>(i + 1);
    m.mult(KPOS, i, 1) = 1;
    // The neighbour and multiplicity rows run in parallel, so their used lengths must be raised
    // together.
    m.nb.X2Used(KPOS, i) = 1;
    m.mult.X2Used(KPOS, i) = 1;
  }
  return m;
}

// Walks the list with its own read cursor, which is why the list is not const. Any position set
// before the call is lost, and the cursor is left at the end.
std::vector<std::string> Names(SubstructureNameList& list) {
  std::vector<std::string> out;
  for (list.first(); !list.atEnd();) out.push_back(list.next()->Text());
  return out;
}

STRING_TG Name(const char* text) {
  STRING_TG s;
  s = text;
  return s;
}

class MoleculeMMTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "mm"));
    ms_paths.continue_fl = true;
  }
};

TEST_F(MoleculeMMTest, EmptyStructureHasNoMoleculeAndSaysSo) {
  MOLECULE_MM s;
  EXPECT_EQ(s.rank, 0);
  EXPECT_EQ(s.value, 0.0f);
  EXPECT_FALSE(s.HasMolecule());
  // Asking HasMolecule() about an empty structure logs nothing. This must be checked before
  // GetMolecule(), which does log.
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(s.GetMolecule(), nullptr);
  const std::string once = ErrorLog();
  // An empty message with the source position.
  EXPECT_EQ(once.rfind("(", 0), 0u) << once;
  EXPECT_NE(once.find("molecule_mm.cpp, line:"), std::string::npos) << once;
  EXPECT_EQ(static_cast<const MOLECULE_MM&>(s).Molecule(), nullptr);
  // The log grows again, so the const accessor reports the absent molecule as well.
  EXPECT_GT(ErrorLog().size(), once.size());
}

TEST_F(MoleculeMMTest, SetMoleculeHoldsItsOwnCopy) {
  MOLECULE ethanol = Chain({"C", "C", "O"}, 6);
  MOLECULE_MM s;
  s.SetMolecule(ethanol);
  ASSERT_TRUE(s.HasMolecule());
  EXPECT_TRUE(*s.GetMolecule() == ethanol);
  // The original is changed after the call. Had s kept a reference to it, atom 3 would now read N.
  ethanol.atom_names(KPOS, 3) = "N";
  EXPECT_STREQ(s.GetMolecule()->atom_names(KPOS, 3).Text(), "O");
  // Replacing, and setting the held molecule itself, keep one valid copy.
  s.SetMolecule(Chain({"C", "O"}, 4));
  EXPECT_EQ(s.GetMolecule()->HeavyAtoms(), 2);
  // The argument is the held molecule itself, so releasing the old one before copying would read
  // freed memory.
  s.SetMolecule(*s.GetMolecule());
  EXPECT_EQ(s.GetMolecule()->HeavyAtoms(), 2);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(MoleculeMMTest, AssignmentCarriesMoleculeRankValueAndNamesOnly) {
  MOLECULE_MM source;
  source.SetMolecule(Chain({"C", "C", "O"}, 6));
  source.rank = 7;
  source.value = 2.5f;
  for (const char* n : {"OH", "CH3", "C=O"}) source.substructureNames.insert(Name(n));
  source.substructureNames.first();
  source.substructureNames.next();  // the read cursor on the second name
  source.integers.insert(31);
  source.fragmentFormulas.insert(EmpForm());
  source.substructureBits.ReAlloc(KPOS, 8);
  source.substructureBits.Set(KPOS, 3);

  MOLECULE_MM target;
  target.integers.insert(45);
  target.integers.insert(29);
  target.substructureBits.ReAlloc(KPOS, 16);
  target.substructureBits.Set(KPOS, 12);
  target = source;

  ASSERT_TRUE(target.HasMolecule());
  EXPECT_TRUE(*target.GetMolecule() == *source.GetMolecule());
  // Equal contents at different addresses: the target owns a copy and does not share the source's
  // molecule.
  EXPECT_NE(target.GetMolecule(), source.GetMolecule());
  EXPECT_EQ(target.rank, 7);
  EXPECT_EQ(target.value, 2.5f);
  // The copy reads on where the source stood, then walks the same names.
  ASSERT_FALSE(target.substructureNames.atEnd());
  EXPECT_STREQ(target.substructureNames.that()->Text(), source.substructureNames.that()->Text());
  EXPECT_EQ(Names(target.substructureNames), Names(source.substructureNames));
  // The rating data of the target stays its own.
  EXPECT_EQ(target.integers.getHead()->value, 29);
  EXPECT_EQ(target.integers.getHead()->next->value, 45);
  EXPECT_EQ(target.fragmentFormulas.getHead(), nullptr);
  EXPECT_TRUE(target.substructureBits(KPOS, 12));
  // The source has 8 bits with bit 3 set. A size of 16 with bit 12 still set shows that the
  // assignment left these bits alone.
  EXPECT_EQ(target.substructureBits.Dim(), 16);
  // The two are equal although their integers, formulas and bits differ.
  EXPECT_TRUE(target == source);

  // A source without a molecule leaves none behind.
  MOLECULE_MM bare;
  bare.rank = 1;
  // The target holds a molecule at this point, so the assignment has to drop it and not merely
  // skip an empty source.
  target = bare;
  EXPECT_FALSE(target.HasMolecule());
  EXPECT_EQ(target.rank, 1);
  EXPECT_TRUE(target == bare);

  // Self-assignment changes nothing.
  MOLECULE_MM& alias = source;
  source = alias;
  ASSERT_TRUE(source.HasMolecule());
  EXPECT_EQ(source.GetMolecule()->HeavyAtoms(), 3);
  EXPECT_EQ(Names(source.substructureNames).size(), 3u);
}

TEST_F(MoleculeMMTest, EqualityLooksAtRankValueNamesAndMolecule) {
  MOLECULE_MM a;
  a.SetMolecule(Chain({"C", "C", "O"}, 6));
  a.rank = 2;
  a.value = 0.75f;
  a.substructureNames.insert(Name("OH"));
  MOLECULE_MM b = a;
  // Fragment formulas, integers and bits play no part.
  b.fragmentFormulas.insert(EmpForm());
  b.integers.insert(46);
  b.substructureBits.ReAlloc(KPOS, 4);
  b.substructureBits.Set(KPOS, 1);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(MOLECULE_MM::IsEqual(a, b));

  struct Change {
    const char* what;
    void (*apply)(MOLECULE_MM&);
  };
  // The first four rows each change one compared part. The molecule row keeps the same atoms and
  // only reorders C C O to C O C, so a comparison by composition would miss it. The last row
  // replaces the whole object, which also resets rank, value and names.
  const Change changes[] = {
      {"rank", [](MOLECULE_MM& m) { m.rank = 3; }},
      {"value", [](MOLECULE_MM& m) { m.value = 0.5f; }},
      {"names", [](MOLECULE_MM& m) { m.substructureNames.insert(Name("CH3")); }},
      {"molecule", [](MOLECULE_MM& m) { m.SetMolecule(Chain({"C", "O", "C"}, 6)); }},
      {"no molecule", [](MOLECULE_MM& m) { m = MOLECULE_MM(); }},
  };
  for (const Change& c : changes) {
    // Every row starts from a fresh copy of a, so the changes do not add up.
    MOLECULE_MM changed = a;
    c.apply(changed);
    EXPECT_FALSE(changed == a) << c.what;
    EXPECT_TRUE(changed != a) << c.what;
    EXPECT_FALSE(MOLECULE_MM::IsEqual(a, changed)) << c.what;
  }
}

TEST_F(MoleculeMMTest, ResultListsOrderByRatingNewestFirstAmongEquals) {
  OrdList<MOLECULE_MM> list;
  const float values[] = {3.0f, 1.0f, 2.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    MOLECULE_MM s;
    s.rank = i + 1;
    s.value = values[i];
    s.SetMolecule(Chain({"C"}, 4));
    ASSERT_TRUE(list.insert(s));
  }
  std::vector<int> ranks;
  for (list.first(); !list.atEnd();) {
    const MOLECULE_MM* s = list.next();
    ASSERT_TRUE(s->HasMolecule());
    ranks.push_back(s->rank);
  }
  // Ranks 1 to 4 carry the values 3, 1, 2, 1. In rising order the two values of 1 come first, with
  // rank 4 before rank 2 because it was inserted later, then rank 3 with 2 and rank 1 with 3.
  EXPECT_EQ(ranks, (std::vector<int>{4, 2, 3, 1}));
  // A search finds the element by the same equality.
  MOLECULE_MM probe;
  probe.rank = 3;
  probe.value = 2.0f;
  probe.SetMolecule(Chain({"C"}, 4));
  EXPECT_TRUE(list.contains(probe));
  // With its value unchanged the probe still belongs at the same place in the order, so only the
  // equality test can turn it down.
  probe.rank = 5;
  EXPECT_FALSE(list.contains(probe));
}

}  // namespace
