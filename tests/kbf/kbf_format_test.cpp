// The bytes of KBF files: the store's output against hand-made fixtures, and
// hand-made lists of both forms read back.
#include <gtest/gtest.h>

#include <sstream>

#include "kbf/kbf.h"
#include "kbf/kbf_test_util.h"
#include "support/temp_dir_test.h"

namespace {

using namespace kbf_test;

// Pins the KBF layout from both sides: what the store writes is compared byte by byte with
// hand-made hex, and hand-made lists are read back into records. The temporary directory of the
// fixture holds the lists, and expected records come from `Build` on a description, compared
// through `Difference`. Written files are read after `close()`. The older form is read in three
// position modes and must stay unchanged when an append is tried, and the last test fixes the log
// text.
class KbfFormatTest : public testing_support::TempDirTest {};

TEST_F(KbfFormatTest, NewListIsTheBareHeader) {
  KBF store;
  store.open("empty.kbf", 15);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(store.molC(), 0u);
  store.close();
  // 0x31D is check number 797, followed by a block count of 0 and a table offset of 0.
  EXPECT_EQ(ReadBytes("empty.kbf"), ParseHex("00 00 03 1D  00 00 00 00  00 00 00 00"));
}

TEST_F(KbfFormatTest, MethaneInMode15MatchesTheHandMadeFixture) {
  Molecule methane;
  Build(Methane(), methane);
  KBF store;
  store.open("methane.kbf", 15);
  store.addMolecule(methane);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(store.molC(), 1u);
  store.close();
  const Bytes written = ReadBytes("methane.kbf");
  const Bytes expected = ReadHexFixture("methane_mode15.hex");
  // The size is settled before the loop, which can then index both byte lists and name the first
  // offset that differs. 147 is the table at 143 plus one four-byte block position.
  ASSERT_EQ(written.size(), 147u);
  for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(written[k], expected[k]) << "byte " << k;
}

TEST_F(KbfFormatTest, MethaneFixtureReadsBack) {
  WriteBytes("methane.kbf", ReadHexFixture("methane_mode15.hex"));
  Molecule expected;
  Build(Methane(), expected);
  for (int mode : {1, 9}) {
    KBF store;
    store.open("methane.kbf", mode);
    ASSERT_EQ(store.fail(), 0);
    ASSERT_EQ(store.molC(), 1u);
    Molecule m;
    store.getMolecule(0, m);
    ASSERT_EQ(store.fail(), 0);
    EXPECT_EQ(Difference(m, expected), "") << "mode " << mode;
    EXPECT_FALSE(m.has2D());
  }
}

// Block 0: methanol with a box of x 0..2, y -1..1 and index bytes 5, 7, 9;
// block 1: O bonded to "(X)" with one free valence.
MolDesc Methanol() {
  MolDesc s;
  s.types = {{"C", 4}, {"O", 2}, {"H", 1}};
  // Each atom is type index, hydrogens, free valences. Together with the bond they use up the
  // valence: 3 + 1 = 4 for the carbon, 1 + 1 = 2 for the oxygen.
  s.atoms = {{0, 3, 0}, {1, 1, 0}};
  s.bonds = {{0, 1}};
  s.name = "methanol";
  s.energy = 12.5f;
  return s;
}

MolDesc OxWithFreeValence() {
  MolDesc s;
  // The name is given with its parentheses, as the record holds it in memory, and the third value
  // is the bracket flag.
  s.types = {{"O", 2}, {"(X)", 1, 1}, {"FV", 1}};
  s.atoms = {{0, 0, 1}, {1, 0, 0}};
  s.bonds = {{0, 1}};
  s.name = "OX with FV";
  return s;
}

TEST_F(KbfFormatTest, OlderFormReadsWithoutPositions) {
  WriteBytes("old.kbf", ReadHexFixture("older_form_777.hex"));
  KBF store;
  store.open("old.kbf", 9);
  ASSERT_EQ(store.fail(), 0);
  ASSERT_EQ(store.molC(), 2u);
  ASSERT_EQ(store.blockC(), 2);
  Molecule expected;
  Molecule m;
  Build(Methanol(), expected);
  store.getMolecule(0, m);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(Difference(m, expected), "");
  Build(OxWithFreeValence(), expected);
  store.getMolecule(1, m);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(Difference(m, expected), "");
  // m still held methanol with its four hydrogens before this read, so a count of 0 shows that
  // reading replaces the earlier contents.
  EXPECT_EQ(m.hydrogenC(), 0u);
  EXPECT_EQ(m.freeValC(), 1u);
  EXPECT_STREQ(m.atomType(1).name(), "(X)");
  EXPECT_EQ(m.atomType(1).bracket, 1u);
}

TEST_F(KbfFormatTest, OlderFormReadsTwoDimensionalPositionsThroughTheBlockBox) {
  WriteBytes("old.kbf", ReadHexFixture("older_form_777.hex"));
  KBF store;
  store.open("old.kbf", 17);
  Molecule m;
  store.getMolecule(0, m);
  ASSERT_EQ(store.fail(), 0);
  ASSERT_TRUE(m.has2D());
  // x: box 0..2 onto -5000..5000; y: box -1..1 onto -5000..5000.
  const int expected[6][2] = {{0, 0}, {5000, 1250}, {-2500, -5000}, {-5000, 5000}, {2500, 2500}, {5000, 5000}};
  // Points 0 and 1 are the heavy atoms, 2 to 5 the hydrogens. Atom 1 is stored as (2.0, 0.25), as
  // the 3D test below shows: x gives 2.0 / 2 * 10000 - 5000 = 5000 and y gives (0.25 + 1) / 2 *
  // 10000 - 5000 = 1250.
  for (int p = 0; p < 6; ++p) {
    const AtomXY& xy = p < 2 ? m.atom2D(p) : m.HFV2D(p - 2);
    EXPECT_EQ(xy.x, expected[p][0]) << "point " << p;
    EXPECT_EQ(xy.y, expected[p][1]) << "point " << p;
  }
  store.getMolecule(1, m);
  ASSERT_EQ(store.fail(), 0);
  EXPECT_EQ(m.atom2D(0).x, -5000);
  EXPECT_EQ(m.atom2D(0).y, 5000);
  EXPECT_EQ(m.atom2D(1).x, 5000);
  EXPECT_EQ(m.atom2D(1).y, -5000);
  // Without hydrogens in this record, HFV slot 0 belongs to the free valence.
  EXPECT_EQ(m.HFV2D(0).x, 0);
  EXPECT_EQ(m.HFV2D(0).y, 0);
}

TEST_F(KbfFormatTest, OlderFormReadsThreeDimensionalPositionsAsStored) {
  WriteBytes("old.kbf", ReadHexFixture("older_form_777.hex"));
  KBF store;
  store.open("old.kbf", 33);
  Molecule m;
  store.getMolecule(0, m);
  ASSERT_EQ(store.fail(), 0);
  ASSERT_TRUE(m.has3D());
  // Only the kind of points asked for is filled in, and the 3D values arrive unscaled: x of atom 1
  // stays 2.0 where the 2D mode gives 5000.
  EXPECT_FALSE(m.has2D());
  EXPECT_EQ(m.atom3D(1).x, 2.0f);
  EXPECT_EQ(m.atom3D(1).y, 0.25f);
  EXPECT_EQ(m.HFV3D(2).x, 1.5f);
  EXPECT_EQ(m.HFV3D(2).y, 0.5f);
  EXPECT_EQ(m.HFV3D(3).z, 0.0f);
}

TEST_F(KbfFormatTest, OlderFormIsNotAppendedTo) {
  WriteBytes("old.kbf", ReadHexFixture("older_form_777.hex"));
  std::ostringstream log;
  KBF store;
  store.setLOG(log);
  store.open("old.kbf", 3);
  // Opening for writing succeeds on the older form; the refusal comes only with addMolecule.
  ASSERT_EQ(store.fail(), 0);
  Molecule methane;
  Build(Methane(), methane);
  store.addMolecule(methane);
  EXPECT_EQ(store.fail(), KBF::kFailWrite);
  EXPECT_EQ(LastErrorCode(log.str()), 1027);
  EXPECT_EQ(store.molC(), 2u);
  store.close();
  // Compared after close(), so that bytes written while closing would be noticed too.
  EXPECT_EQ(ReadBytes("old.kbf"), ReadHexFixture("older_form_777.hex"));
}

TEST_F(KbfFormatTest, LogLinesOfOpeningReadingAndAdding) {
  std::ostringstream log;
  Molecule methane;
  Build(Methane(), methane);
  {
    KBF store;
    store.setLOG(log);
    store.open("log.kbf", 15);
    // The check-number line carries 0, the later lines the store's own number. It is taken from
    // the first tag after "check number"; 9 is the length of "KBF MSG [", and stoi stops at the
    // closing bracket.
    const int n = [&] {
      const std::string s = log.str();
      const size_t at = s.find("KBF MSG [", s.find("check number"));
      return std::stoi(s.substr(at + 9));
    }();
    store.addMolecule(methane);
    // The block just added is still active, so this read logs one line, with no scanning line as
    // after the reopening below.
    store.getMolecule(0, methane);
    // The list has one molecule, so number 5 must log error 1016 and leave the store able to close
    // normally.
    store.getMolecule(5, methane);
    store.close();
    const std::string tag = "KBF MSG [" + std::to_string(n) + "] ";
    EXPECT_EQ(log.str(), "KBF MSG [0] check number 797\n" + tag + "log.kbf opened in file mode, no blocks\n" + tag +
                             "block 0 added, C(1)H(4)\n" + tag + "get molecule 0 [0,0]\n" +
                             "KBF ERROR [" + std::to_string(n) + "] <1016> molecule number out of range\n" + tag +
                             "closed\n");
  }
  log.str("");
  KBF store;
  store.setLOG(log);
  store.open("log.kbf", 9);
  const std::string s = log.str();
  // Searching from 1 skips the tag at position 0, which belongs to the check-number line and holds
  // 0.
  const size_t at = s.find("KBF MSG [", 1);
  const std::string tag = "KBF MSG [" + std::to_string(std::stoi(s.substr(at + 9))) + "] ";
  store.getMolecule(0, methane);
  // The same read is repeated with logging off; the expected text below contains the lines of the
  // first read only.
  store.noLOG();
  store.getMolecule(0, methane);
  EXPECT_EQ(log.str(), "KBF MSG [0] check number 797\n" + tag + "log.kbf opened in file mode, 1 blocks, 1 molecules\n" +
                           tag + "get molecule 0 [0,0]\n" + tag + "scanning block 0\n" + tag +
                           "block 0 active, C(1)H(4), 1 molecules\n");
}

}  // namespace
