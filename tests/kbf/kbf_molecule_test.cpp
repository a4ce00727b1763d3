// The KBF molecule record: sizing, counts, connection table, points, names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kbf/kbf_test_util.h"
#include "kbf/kbf_molecule.h"

namespace {

using namespace kbf_test;

// Exercises the in-memory record on its own, without a store or a file. A record is used in a
// fixed order: `allocate` sets the capacities and zeroes the counts, the count setters then open
// up slots within them, and `init2D` or `init3D` adds points. Accessors outside the counts hand
// out a zeroed spare object instead of failing, so many tests raise the counts first to be sure
// they look at real slots. The last tests cover copying between records.
TEST(KbfMoleculeTest, NewRecordIsEmpty) {
  Molecule m;
  EXPECT_EQ(m.typeC(), 0u);
  EXPECT_EQ(m.atomC(), 0u);
  EXPECT_EQ(m.hydrogenC(), 0u);
  EXPECT_EQ(m.freeValC(), 0u);
  EXPECT_EQ(m.atomCapacity(), 0u);
  EXPECT_EQ(m.hfvCapacity(), 0u);
  EXPECT_EQ(m.typeList().capacity(), 0u);
  EXPECT_STREQ(m.molName(), "");
  EXPECT_EQ(m.getEnergy(), -1.0f);
  EXPECT_FALSE(m.has2D());
  EXPECT_FALSE(m.has3D());
  EXPECT_EQ(m.Ctab(0, 1).order, 0u);
}

TEST(KbfMoleculeTest, AllocateZeroesCountsAndNameAndSizesTheParts) {
  Molecule m;
  Build(Ethanol(), m);
  // Makes sure there are old counts and a name for allocate to wipe out.
  ASSERT_EQ(m.atomC(), 3u);
  ASSERT_EQ(m.allocate(2, 5, 4), 1);
  EXPECT_EQ(m.typeC(), 0u);
  EXPECT_EQ(m.atomC(), 0u);
  EXPECT_EQ(m.hydrogenC(), 0u);
  EXPECT_EQ(m.freeValC(), 0u);
  EXPECT_STREQ(m.molName(), "");
  EXPECT_EQ(m.atomCapacity(), 5u);
  EXPECT_EQ(m.hfvCapacity(), 4u);
  EXPECT_EQ(m.typeList().capacity(), 2u);
  // Without this the count would be 0 and Ctab would return its empty bond, which reads as zero
  // whatever the table holds.
  ASSERT_EQ(m.setAtomC(5), 1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(m.atom(i).type, 0);
    for (int j = 0; j < i; ++j) EXPECT_EQ(m.Ctab(i, j).order, 0u);
  }
}

TEST(KbfMoleculeTest, AllocateRefusesCountsTheRecordCannotHold) {
  Molecule m;
  EXPECT_EQ(m.allocate(-1, 1, 1), 0);
  EXPECT_EQ(m.allocate(1, -1, 1), 0);
  EXPECT_EQ(m.allocate(1, 1, -1), 0);
  EXPECT_EQ(m.allocate(1, 65536, 0), 0);
  EXPECT_EQ(m.allocate(1, 0, 65536), 0);
  // A refused allocate leaves the new record at its empty capacity.
  EXPECT_EQ(m.atomCapacity(), 0u);
}

TEST(KbfMoleculeTest, SameAtomCountKeepsTheTableUntilCleared) {
  Molecule m;
  ASSERT_EQ(m.allocate(1, 3, 0), 1);
  m.setAtomC(3);
  m.Ctab(0, 2).order = 2;
  // Only the atom capacity decides whether the bond table survives; the changed HFV capacity does
  // not matter. Whoever reuses a record for another molecule of the same size must call clearCtab,
  // or old bonds stay.
  ASSERT_EQ(m.allocate(1, 3, 5), 1);
  m.setAtomC(3);
  EXPECT_EQ(m.Ctab(2, 0).order, 2u);
  m.clearCtab();
  EXPECT_EQ(m.Ctab(2, 0).order, 0u);
  ASSERT_EQ(m.allocate(1, 4, 0), 1);
  m.setAtomC(4);
  EXPECT_EQ(m.Ctab(2, 0).order, 0u);
}

TEST(KbfMoleculeTest, PointsSurviveAllocateOnlyWithTheSameTotal) {
  Molecule m;
  ASSERT_EQ(m.allocate(1, 2, 4), 1);
  ASSERT_EQ(m.init2D(), 1);
  ASSERT_EQ(m.init3D(), 1);
  ASSERT_EQ(m.allocate(1, 4, 2), 1);  // 6 points either way
  EXPECT_TRUE(m.has2D());
  EXPECT_TRUE(m.has3D());
  // Now 4 + 3 = 7 points are needed in place of 6, so both sets are dropped and has to be created
  // again by an init call.
  ASSERT_EQ(m.allocate(1, 4, 3), 1);
  EXPECT_FALSE(m.has2D());
  EXPECT_FALSE(m.has3D());
}

TEST(KbfMoleculeTest, InitKeepsExistingPointsAndClearDropsThem) {
  Molecule m;
  ASSERT_EQ(m.allocate(1, 2, 0), 1);
  m.setAtomC(2);
  ASSERT_EQ(m.init2D(), 1);
  m.atom2D(1).set(7, -8);
  // A second init is no reset: code that wants zeroed points has to clear them first.
  ASSERT_EQ(m.init2D(), 1);
  EXPECT_EQ(m.atom2D(1).x, 7);
  EXPECT_EQ(m.atom2D(1).y, -8);
  m.clear2D();
  EXPECT_FALSE(m.has2D());
  // With the points gone this reads the zeroed spare point, not the old 7.
  EXPECT_EQ(m.atom2D(1).x, 0);
  ASSERT_EQ(m.init3D(), 1);
  m.atom3D(0).set(1.5f, 2.5f, -3.5f);
  EXPECT_EQ(m.atom3D(0).z, -3.5f);
  m.clear3D();
  EXPECT_FALSE(m.has3D());
}

TEST(KbfMoleculeTest, CountSettersRefuseBeyondTheirCapacity) {
  Molecule m;
  ASSERT_EQ(m.allocate(2, 3, 4), 1);
  EXPECT_EQ(m.setTypeC(3), 0);
  EXPECT_EQ(m.setTypeC(2), 1);
  EXPECT_EQ(m.setAtomC(4), 0);
  EXPECT_EQ(m.setAtomC(-1), 0);
  EXPECT_EQ(m.setAtomC(3), 1);
  EXPECT_EQ(m.setFVC(2), 1);
  EXPECT_EQ(m.setHC(3), 0);  // 3 + 2 free valences exceed 4 slots
  EXPECT_EQ(m.hydrogenC(), 0u);
  EXPECT_EQ(m.setHC(2), 1);
  // The two counts share the 4 slots: 2 hydrogens and 3 free valences would need 5. The refused
  // call keeps the earlier count of 2.
  EXPECT_EQ(m.setFVC(3), 0);
  EXPECT_EQ(m.freeValC(), 2u);
  EXPECT_EQ(m.typeC(), 2u);
  EXPECT_EQ(m.atomC(), 3u);
}

TEST(KbfMoleculeTest, EveryPairHasItsOwnEntryWhicheverIndexComesFirst) {
  Molecule m;
  const int n = 7;
  ASSERT_EQ(m.allocate(1, n, 0), 1);
  m.setAtomC(n);
  m.clearCtab();
  for (int i = 0; i < n; ++i) {
    // The value names its pair, for example 205 for atoms 2 and 5, so two of the 21 pairs sharing
    // an entry would overwrite each other and be found below.
    for (int j = i + 1; j < n; ++j) m.Ctab(j, i).order = static_cast<uint32_t>(100 * i + j);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      EXPECT_EQ(m.Ctab(i, j).order, static_cast<uint32_t>(100 * i + j));
      EXPECT_EQ(&m.Ctab(i, j), &m.Ctab(j, i));
    }
  }
}

TEST(KbfMoleculeTest, PairsOutsideTheAtomsGiveTheEmptyBondAndWritesThroughItVanish) {
  Molecule m;
  ASSERT_EQ(m.allocate(1, 1, 0), 1);
  m.setAtomC(1);
  EXPECT_EQ(m.Ctab(0, 0).order, 0u);  // a single atom has no table entries
  ASSERT_EQ(m.allocate(1, 3, 0), 1);
  // Capacity is 3 but only 2 atoms are in use, so the pairs with atom 2 count as outside although
  // the table has room for them.
  m.setAtomC(2);
  const struct {
    int i, j;
  } cases[] = {{0, 0}, {1, 1}, {0, 2}, {2, 0}, {-1, 1}, {1, 65535}};
  for (const auto& c : cases) {
    // The 9 lands in the spare bond, which is zeroed again by the next outside access. The real
    // pair 0-1 must not pick it up either.
    m.Ctab(c.i, c.j).order = 9;
    EXPECT_EQ(m.Ctab(c.i, c.j).order, 0u) << c.i << "," << c.j;
    EXPECT_EQ(m.Ctab(0, 1).order, 0u);
  }
  m.Ctab(1, 1).order = 3;
  m.clearCtab();
  EXPECT_EQ(m.Ctab(0, 1).order, 0u);
}

TEST(KbfMoleculeTest, PointAccessBeyondTheCountsGivesAZeroedSparePoint) {
  Molecule m;
  ASSERT_EQ(m.allocate(1, 3, 2), 1);
  m.setAtomC(2);
  m.setHC(2);
  EXPECT_EQ(&m.atom2D(0), &m.atom2D(5));  // no points yet: the spare
  ASSERT_EQ(m.init2D(), 1);
  ASSERT_EQ(m.init3D(), 1);
  m.HFV2D(0).set(11, 12);
  m.HFV2D(1).set(13, 14);
  m.atom2D(0).set(1, 2);
  m.atom2D(1).set(3, 4);
  // Atom 2 exists in the capacity only; the hydrogens sit behind all three.
  AtomXY& beyond = m.atom2D(2);
  EXPECT_EQ(beyond.x, 0);
  beyond.set(99, 99);
  // The 99 written through `beyond` is gone, because each access outside the counts clears the
  // spare point before returning it.
  EXPECT_EQ(m.atom2D(-1).x, 0);
  EXPECT_EQ(m.HFV2D(2).x, 0);
  // Raising the count uncovers the real slot 2, still zero. The hydrogens keep their values since
  // they start behind the atom capacity of 3, not behind the atom count.
  m.setAtomC(3);
  EXPECT_EQ(m.atom2D(2).x, 0);
  EXPECT_EQ(m.HFV2D(0).x, 11);
  EXPECT_EQ(m.HFV2D(1).y, 14);
  m.HFV3D(1).set(1, 2, 3);
  m.HFV3D(2).set(4, 5, 6);
  EXPECT_EQ(m.HFV3D(1).z, 3.0f);
  EXPECT_EQ(m.HFV3D(2).z, 0.0f);
  EXPECT_EQ(m.atom3D(3).x, 0.0f);
}

TEST(KbfMoleculeTest, NamesKeepTwentyCharactersAndNullEmpties) {
  Molecule m;
  EXPECT_EQ(m.setMolName("abcdefghijklmnopqrstuvwxy"), 1);
  EXPECT_STREQ(m.molName(), "abcdefghijklmnopqrst");
  // The source lies inside the record's own name buffer, so the copy has to cope with overlapping
  // memory.
  EXPECT_EQ(m.setMolName(m.molName() + 5), 1);
  EXPECT_STREQ(m.molName(), "fghijklmnopqrst");
  EXPECT_EQ(m.setMolName(nullptr), 1);
  EXPECT_STREQ(m.molName(), "");
  m.setEnergy(-12.25f);
  EXPECT_EQ(m.getEnergy(), -12.25f);
}

TEST(KbfMoleculeTest, AtomTypeNamesKeepFifteenCharacters) {
  AtomType t;
  EXPECT_STREQ(t.name(), "");
  EXPECT_EQ(t.valence, 0);
  AtomType& same = t.set("ABCDEFGHIJKLMNOPQR", 300, 1, 7);
  EXPECT_EQ(&same, &t);
  EXPECT_STREQ(t.name(), "ABCDEFGHIJKLMNO");
  // Unlike the byte-sized fields of Atom below, the valence takes values above 255.
  EXPECT_EQ(t.valence, 300);
  EXPECT_EQ(t.bracket, 1u);
  EXPECT_EQ(t.count, 7u);
  t.setName(nullptr);
  EXPECT_STREQ(t.name(), "");
  t.valence = -2;  // the editor and the viewer compute with a signed valence
  EXPECT_LT(t.valence, 0);
}

TEST(KbfMoleculeTest, AtomBytesRefuseValuesBeyondAByte) {
  Atom a;
  EXPECT_EQ(a.set(255, 255, 255), 1);
  EXPECT_EQ(a.type, 255);
  const int bad[][3] = {{256, 0, 0}, {0, 256, 0}, {0, 0, 256}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  for (const auto& b : bad) {
    // All three values are checked before one is stored: with (0, 256, 0) the type must stay 255
    // even though 0 would be valid for it.
    EXPECT_EQ(a.set(b[0], b[1], b[2]), 0);
    EXPECT_EQ(a.type, 255);
    EXPECT_EQ(a.h, 255);
    EXPECT_EQ(a.fv, 255);
  }
}

TEST(KbfMoleculeTest, TypeListAllocateKeepsEntriesOnlyAtTheSameCapacity) {
  AtomTypeList list;
  ASSERT_EQ(list.allocate(3), 1);
  EXPECT_EQ(list.count(), 0u);
  ASSERT_EQ(list.setCount(3), 1);
  list[2].set("N", 3, 0, 2);
  ASSERT_EQ(list.allocate(3), 1);
  // Read without another setCount: had the count gone back to 0, this would be the nameless spare
  // entry.
  EXPECT_STREQ(list[2].name(), "N");
  ASSERT_EQ(list.allocate(4), 1);
  // Needed so that entry 2 is a real one; its empty name then shows that the new capacity dropped
  // the old entries.
  ASSERT_EQ(list.setCount(4), 1);
  EXPECT_STREQ(list[2].name(), "");
  EXPECT_EQ(list[2].count, 0u);
  EXPECT_EQ(list.setCount(5), 0);
  EXPECT_EQ(list.count(), 4u);
  ASSERT_EQ(list.allocate(0), 1);
  EXPECT_EQ(list.capacity(), 0u);
  EXPECT_EQ(list.count(), 0u);
  // Beyond the used count: a zeroed spare entry.
  list[0].set("X", 1, 0, 1);
  EXPECT_STREQ(list[0].name(), "");
}

TEST(KbfMoleculeTest, TypeOfAtomFollowsTheAtomsTypeIndex) {
  Molecule m;
  Build(Ethanol(), m);
  EXPECT_STREQ(m.TypeOfAtom(2).name(), "O");
  EXPECT_EQ(m.TypeOfAtom(0).valence, 4);
  // Ethanol has heavy atoms 0 to 2, so atom 3 gives the empty type. An atom whose type index has
  // no entry, like the 9 below, is treated alike.
  EXPECT_STREQ(m.TypeOfAtom(3).name(), "");
  m.atom(2).type = 9;  // no such type
  EXPECT_STREQ(m.TypeOfAtom(2).name(), "");
}

TEST(KbfMoleculeTest, AssignmentCopiesEverythingAndStaysIndependent) {
  Molecule a;
  Build(Ethanol(), a);
  ASSERT_EQ(a.init2D(), 1);
  ASSERT_EQ(a.init3D(), 1);
  a.atom2D(2).set(5, 6);
  a.HFV2D(5).set(-7, 8);
  a.atom3D(1).set(0.5f, 1.5f, 2.5f);
  Molecule b;
  // The target starts smaller and without points, so the assignment has to resize it and create
  // both point sets.
  Build(Methane(), b);
  b = a;
  EXPECT_EQ(Difference(a, b), "");
  EXPECT_EQ(b.atomCapacity(), a.atomCapacity());
  EXPECT_EQ(b.atom2D(2).y, 6);
  EXPECT_EQ(b.HFV2D(5).x, -7);
  EXPECT_EQ(b.atom3D(1).z, 2.5f);
  // Changes to the bond, type and points of b must not reach a, which would happen if the two
  // shared storage.
  b.Ctab(0, 1).order = 2;
  b.atomType(0).set("Si", 4, 0, 2);
  b.atom2D(2).set(0, 0);
  EXPECT_EQ(a.Ctab(0, 1).order, 1u);
  EXPECT_STREQ(a.atomType(0).name(), "C");
  EXPECT_EQ(a.atom2D(2).y, 6);
  Molecule c(a);
  EXPECT_EQ(Difference(a, c), "");
  EXPECT_EQ(c.HFV2D(5).y, 8);
}

TEST(KbfMoleculeTest, SelfAssignmentChangesNothing) {
  Molecule a;
  Build(Ethanol(), a);
  // An independent copy taken beforehand is the reference; an assignment that released its own
  // storage before copying would differ from it.
  Molecule copy(a);
  Molecule& alias = a;
  a = alias;
  EXPECT_EQ(Difference(a, copy), "");
  EXPECT_EQ(a.copyFrom(alias), 1);
}

}  // namespace
