// The element files of the installation tree in data/bin: the element info file reads as a valid set in
// the layout the program writes, and the atom table built from it agrees with the atom file beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"

namespace {

using paths_testing::PathsTest;
using testing_support::ReadFileBytes;

// KARVEN_TEST_DATA is joined as a string literal at compile time, and the path climbs from that
// test data folder to data/bin.
const std::string kBin = KARVEN_TEST_DATA "/../../../data/bin/";

class InstallTreeTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "install"));
    ms_paths.continue_fl = true;
  }
};

TEST_F(InstallTreeTest, ElementInfoFileAgreesWithTheAtomFile) {
  const std::string cei = ReadFileBytes(kBin + "organic11.cei");
  ASSERT_FALSE(cei.empty());
  std::istringstream in(cei);
  ChElemSet set;
  in >> set;
  // The validity of the set is asserted, not just expected, since the atom table below is built
  // from it.
  ASSERT_TRUE(set.IsValid());
  EXPECT_EQ(set.count(), 11u);
  std::ostringstream out;
  out << set;
  // The whole text is compared, so spacing, number formats and line ends must survive reading and
  // writing, not only the values.
  EXPECT_EQ(out.str(), cei) << "the file is in the layout the program writes";

  atomtab fromSet;
  ASSERT_TRUE(fromSet.atomsinit(set, nullptr));
  atomtab fromFile;
  ASSERT_TRUE(fromFile.read(kBin + "atoms2.tab", kBin + "limits.tab"));
  // A fatal check, because the loop indexes both tables up to fromSet.count and would run past the
  // shorter one.
  ASSERT_EQ(fromSet.count, fromFile.count);
  // Elements are numbered from 1, so the loop includes count itself.
  for (unsigned e = 1; e <= fromSet.count; ++e) {
    SCOPED_TRACE(fromFile.symbol[e]);
    EXPECT_EQ(fromSet.symbol[e], fromFile.symbol[e]);
    EXPECT_EQ(fromSet.nominalMass[e], fromFile.nominalMass[e]);
    EXPECT_EQ(fromSet.valMinus2[e], fromFile.valMinus2[e]);
    // A mass rounded to four decimals can be off by 5e-5, which this tolerance just lets through.
    EXPECT_NEAR(fromSet.exactMass[e], fromFile.exactMass[e], 6e-5);
    EXPECT_EQ(fromSet.elemPattern[e]->first, fromFile.elemPattern[e]->first);
    const atomstates& a = *fromSet.states[e];
    const atomstates& b = *fromFile.states[e];
    EXPECT_EQ(a.bonds, b.bonds);
    EXPECT_EQ(a.lonePairs, b.lonePairs);
    EXPECT_EQ(a.unpaired, b.unpaired);
    EXPECT_EQ(a.charge, b.charge);
  }
  // In the table order C H Br Cl F I N O P S Si, counted from 1, H is 2 and N is 7.
  EXPECT_EQ(fromSet.hIndex, 2u);
  EXPECT_EQ(fromSet.nIndex, 7u);
  EXPECT_EQ(ReadFileBytes(kBin + "atoms2.tab"), ReadFileBytes(KARVEN_TEST_DATA "/../../kernel/foundation/data/atoms2.tab"))
      << "the installed atom file is the built-in default";
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

}  // namespace
