// The fixed-embedding substructure: its own bonds first, in order and with
// their multiplicities, then the test of its one embedding.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kernel/substructure/substr_fix.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::StructureBed;

class SubstrFixTest : public testing_support::TempDirTest {
 protected:
  StructureBed bed;
  // Propanal; the pattern C-C=O fixed onto atoms 2, 3, 4.
  void SetUp() override {
    TempDirTest::SetUp();
    bed.Build("propanal", {{"C", 3}, {"C", 2}, {"C", 1}, {"O", 0}}, {{2, 3, 1}, {3, 4, 2}, {1, 2, 1}});
  }
  void Load(SUBSTR_FIX& f, bool closed) {
    std::ofstream("cco.sub") << "cco\nATOMANZ 3\nATOMLIST\n1 C no NO 4\n1 C no NO 4\n1 O no NO 2\nADJLIST\n1 1\n1 0\n1 2\n"
                                "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n"
                                "WITH_2D_COORDINATES NO\nCLOSED "
                             << (closed ? "YES" : "NO") << "\n";
    int8_t kind = kSubstrFileSubstr;
    ASSERT_TRUE(Lese_SUBSTR(f, STRING_TG("cco.sub"), kind, 1, -1)) << testing_support::ReadFileBytes("karven.wrn");
    f.map.ReAlloc(KPOS, 3);
    f.map.x1_used = 3;
    f.map(KPOS, 1) = 2;
    f.map(KPOS, 2) = 3;
    f.map(KPOS, 3) = 4;
    f.Init(&bed.atoms, &bed.fill, nullptr);
  }
  // Enters i-j as the manager does (a trial bond), asks, takes it out.
  uint8_t Try(SUBSTR_FIX& f, int i, int j, int m) {
    bed.fill.AddBond(i, j, m);
    const uint8_t v = f.TestBond(i, j, m);
    bed.fill.RemoveBond(i, j);
    return v;
  }
  void Enter(SUBSTR_FIX& f, int i, int j, int m) {
    bed.fill.AddBond(i, j, m);
    f.AddBond(i, j, m);
  }
};

TEST_F(SubstrFixTest, OwnBondsComeFirstInOrderWithTheirMultiplicities) {
  SUBSTR_FIX f;
  Load(f, false);
  EXPECT_EQ(f.bonds_total, 2);
  struct Case {
    const char* what;
    int i, j, m;
    uint8_t expected, violated;
  } cases[] = {
      {"a bond off the pattern while its bonds are unbuilt", 1, 2, 1, 0, 1},
      {"the pattern's second bond first", 3, 4, 2, 0, 1},
      {"the first bond with the wrong multiplicity", 2, 3, 2, 0, 0},
      {"the first bond as prescribed", 2, 3, 1, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Try(f, c.i, c.j, c.m), c.expected) << c.what;
    EXPECT_EQ(f.order_violated, c.violated) << c.what;
  }
  EXPECT_EQ(f.state(KPOS, 1), 254) << "no embedding test while the pattern's own bonds are built";
  Enter(f, 2, 3, 1);
  EXPECT_EQ(Try(f, 3, 4, 1), 0) << "a single bond where a double one is prescribed";
  EXPECT_EQ(f.order_violated, 0);
  EXPECT_EQ(Try(f, 3, 4, 2), 2);
  Enter(f, 3, 4, 2);
  EXPECT_EQ(f.bonds_built, 2);
  EXPECT_EQ(Try(f, 1, 2, 1), 1) << "the embedding test on the first other bond";
  EXPECT_EQ(f.state(KPOS, 3), 1);
  Enter(f, 1, 2, 1);
  EXPECT_EQ(f.TestFinal(), 1);
  // Taken back, the bookkeeping returns to the start.
  bed.fill.RemoveBond(1, 2);
  f.RemoveBond(1, 2);
  bed.fill.RemoveBond(3, 4);
  f.RemoveBond(3, 4);
  bed.fill.RemoveBond(2, 3);
  f.RemoveBond(2, 3);
  EXPECT_EQ(f.bonds_built, 0);
  EXPECT_EQ(f.bond_need(KPOS, 2), 3);
}

TEST_F(SubstrFixTest, ClosedPatternRefusesAnExtraBondBetweenItsAtoms) {
  // Methyloxirane's ring bond 2-4 joins two images the pattern leaves apart.
  bed.Build("methyloxirane", {{"C", 3}, {"C", 1}, {"C", 2}, {"O", 0}}, {{2, 3, 1}, {3, 4, 1}, {2, 4, 1}, {1, 2, 1}});
  for (bool closed : {true, false}) {
    while (bed.fill.bondCount > 0) bed.fill.RemoveBond(bed.fill.stackFirst(KPOS, bed.fill.bondCount),
                                                       bed.fill.stackSecond(KPOS, bed.fill.bondCount));
    SUBSTR_FIX f;
    Load(f, closed);
    Enter(f, 2, 3, 1);
    Enter(f, 3, 4, 1);
    // Atoms 2 and 4 are images of pattern atoms 1 and 3, which it leaves unbonded.
    const uint8_t v = Try(f, 2, 4, 1);
    if (closed) {
      EXPECT_EQ(v, 0);
      EXPECT_EQ(f.order_violated, 0);
    } else {
      EXPECT_EQ(f.order_violated, 1) << "in the open pattern the pair comes before the last pattern bond";
    }
  }
}

TEST_F(SubstrFixTest, StartAtomIsTheImageOfTheFirstMappedAtom) {
  SUBSTR_FIX f;
  Load(f, false);
  EXPECT_EQ(f.ChooseAtom(), 2);
  EXPECT_EQ(f.start_weight, 3 * 5000);
  EXPECT_TRUE(f.BothMapped(3, 4));
  EXPECT_FALSE(f.BothMapped(1, 2));
  // No conditions that vote: never a next-atom wish.
  EXPECT_EQ(f.Priority(), 0);
}

}  // namespace
