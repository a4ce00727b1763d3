/*
 * Checks that what an input record asks for arrives in the driver's restriction manager and
 * formula description, and that bad input is refused with the right warning. Some tests call the
 * reader alone, its Init before its Read, and then look at the driver's members. The others go
 * through the driver's own Init or a whole run and compare the warning file or the structures
 * found. Tests that use one driver several times also show that nothing of an earlier record stays
 * behind, and the warning file is removed between steps for the same reason.
 */
#include "kernel/generator/mol_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <string>

#include "kernel/generator/gen_driver.h"
#include "kernel/generator/run_support.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;

// GoogleTest builds a new fixture for each test, so the driver is fresh per test but shared by all
// transfers within it, which then act like successive runs.
class MolReadTest : public testing_support::TempDirTest {
 protected:
  // The reader is bound to the driver's own objects first, so what Read takes over shows up in
  // `driver->brutto` and `driver->restr`. The driver's Init is left out, which keeps its other
  // steps from affecting the result.
  void Transfer(const INPUTFILE40& record) {
    driver->mol_read.Init(driver->brutto, driver->restr, *driver);
    driver->mol_read.Read(record);
  }
  // True if at least one of the listed switches is on. A switch added to the manager goes
  // unnoticed by the tests of defaults until it is listed here too.
  bool AnySwitch() const {
    const RESTR_MANAGER& r = driver->restr;
    return r.chargeSplittingOn || r.aromaticFilterOn || r.spruneOn || r.ringCountsOn || r.bondRestrOn ||
           r.fixedOn || r.substrListOn || r.subformelOn || r.hybridOn || r.aromaticBondsOn;
  }
  std::unique_ptr<GEN_DRIVER> driver = std::make_unique<GEN_DRIVER>();
};

TEST_F(MolReadTest, EveryOptionalItemOffGivesTheDefaults) {
  auto record = Record("C2H4O");
  record->isopoints.ReAlloc(KPOS, 2);
  record->isopoints.x1_used = 2;
  record->isopoints(KPOS, 1) = 4;
  record->isopoints(KPOS, 2) = 9;
  record->gen_method = 2;
  record->comp_max = 77;
  record->save_max = 5;
  // Switches left on by a former run are cleared first.
  driver->restr.aromaticFilterOn = true;
  driver->restr.fixedOn = true;
  Transfer(*record);
  EXPECT_TRUE(driver->mol_read.ok);
  EXPECT_FALSE(AnySwitch());
  EXPECT_EQ(driver->isopoints_in.x1_used, 2);
  EXPECT_EQ(driver->isopoints_in(KPOS, 2), 9);
  EXPECT_EQ(driver->gen_method, 2);
  EXPECT_EQ(driver->comp_max, 77);
  EXPECT_EQ(driver->save_max, 5);
  const BRUTTO_WEICH& b = driver->brutto;
  // Hydrogen is a name of its own beside C and O.
  ASSERT_EQ(b.atomnamen.x1_used, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(b.H_pro_Name_min(KPOS, i), 0);
    // With four hydrogens in the formula, 1000 amounts to no upper bound.
    EXPECT_EQ(b.H_pro_Name_max(KPOS, i), 1000);
    EXPECT_EQ(b.H_pro_Typ_max.X2Used(KPOS, i), 1);
    EXPECT_EQ(b.H_pro_Typ_max(KPOS, i, 1), 1000);
    EXPECT_EQ(b.name_H.X2Used(KPOS, i), 0);
  }
  EXPECT_EQ(b.na_logo.X1Used(), 0);
}

TEST_F(MolReadTest, MaxBondGoesToManagerAndFormula) {
  // The limit is held in two places that have to agree. The driver is reused, so each transfer
  // must also replace the value of the one before.
  for (int m : {1, 2, 3}) {
    auto record = Record("C2H2");
    record->max_bond = static_cast<int8_t>(m);
    Transfer(*record);
    EXPECT_EQ(driver->restr.maxBond, m);
    EXPECT_EQ(driver->brutto.max_bond, m);
  }
}

TEST_F(MolReadTest, AromaticSwitchesAndBounds) {
  auto record = Record("C6H6");
  record->filter_aromatic_doublettes = true;
  record->with_arom_bond_anz = true;
  record->arom_bond_min = 6;
  record->arom_bond_max = 12;
  Transfer(*record);
  EXPECT_TRUE(driver->mol_read.ok);
  EXPECT_TRUE(driver->restr.aromaticFilterOn);
  EXPECT_TRUE(driver->restr.aromaticBondsOn);
  EXPECT_EQ(driver->restr.aromaticBondsMin, 6);
  EXPECT_EQ(driver->restr.aromaticBondsMax, 12);
  // Only the switches are taken back; the bounds 6 and 12 stay in the record and must not turn the
  // restriction on by themselves.
  record->filter_aromatic_doublettes = false;
  record->with_arom_bond_anz = false;
  Transfer(*record);
  EXPECT_FALSE(AnySwitch());
}

TEST_F(MolReadTest, AtomAndEdgeBoundsOutsideSixteenBitsAreRefused) {
  auto record = Record("C6H6");
  record->with_atom_anz = true;
  record->atom_min = 1;
  // Above 32767, the largest signed 16-bit value. Cut to sixteen bits it would become 70000 -
  // 65536 = 4464, which looks like an ordinary bound, so the record has to be refused instead.
  record->atom_max = 70000;
  EXPECT_FALSE(driver->Init(*record, true, nullptr));
  EXPECT_EQ(WrnFile(), "ATOM_ANZ\tbounds out of range !\n");
  // The next check compares the whole file again, so the first message must be gone by then.
  std::filesystem::remove("karven.wrn");
  // `atom_max` is still 70000 here. As its switch is off, only the edge bounds are reported.
  record->with_atom_anz = false;
  record->with_edge_anz = true;
  record->kant_min = -40000;
  record->kant_max = 10;
  EXPECT_FALSE(driver->Init(*record, true, nullptr));
  EXPECT_EQ(WrnFile(), "EDGE_ANZ\tbounds out of range !\n");
  // In range they are taken as they are.
  record->kant_min = 0;
  record->kant_max = 30;
  record->with_atom_anz = true;
  record->atom_max = 12;
  // The same driver accepts a good record after two refusals.
  EXPECT_TRUE(driver->Init(*record, true, nullptr));
  EXPECT_EQ(driver->brutto.atom_max, 12);
  EXPECT_EQ(driver->brutto.kant_max, 30);
}

// The switch has to reach both the manager and the formula description; the limit on charged atoms
// is checked in the latter.
TEST_F(MolReadTest, ChargeSplittingSwitchFollowsTheInput) {
  auto record = Record("C2H6");
  record->with_charge_splitting = true;
  record->max_charge_atoms = 2;
  Transfer(*record);
  EXPECT_TRUE(driver->restr.chargeSplittingOn);
  EXPECT_TRUE(driver->brutto.with_charge_splitting);
  EXPECT_EQ(driver->brutto.max_charge_atoms, 2);
}

}  // namespace

namespace {

using run_support::ListFiles;

TEST_F(MolReadTest, SubstructureListIsLoadedAndTheFirstUnreadableFileIsNamed) {
  std::ofstream("carbonyl.sub") << "carbonyl\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 O no NO 2\nADJLIST\n1 2\n"
                                   "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n"
                                   "WITH_2D_COORDINATES NO\nCLOSED NO\n";
  // The atom count is not a number, which makes this file unreadable although it exists.
  std::ofstream("broken.sub") << "broken\nATOMANZ x\n";
  auto record = Record("C3H6O");
  ListFiles(*record, {"carbonyl.sub"});
  // Propanal and acetone of the nine isomers.
  EXPECT_EQ(run_support::RunJob(*driver, *record).accepted, 2) << WrnFile();
  std::filesystem::remove("karven.wrn");
  // A good file, an unreadable one and one that does not exist, in this order: the warning must
  // name the second and leave out the third.
  ListFiles(*record, {"carbonyl.sub", "broken.sub", "missing.sub"});
  EXPECT_FALSE(driver->Init(*record, true, nullptr));
  const std::string wrn = WrnFile();
  EXPECT_NE(wrn.find("Couldn't load the substructure file '"), std::string::npos) << wrn;
  EXPECT_NE(wrn.find("/broken.sub' !\n"), std::string::npos) << wrn;
  EXPECT_EQ(wrn.find("missing.sub"), std::string::npos) << wrn;
}

// Whether, in the current pass, some bonding atom of another name comes before
// a bonding N or O.
bool OtherNameBeforeNO(const GEN_DRIVER& d) {
  bool other_seen = false;
  for (int a = 1; a <= d.z_beschr.atomCount; ++a) {
    // Atoms of capacity 0 or 1 count on neither side. With capacities in brackets, C(1) N(2) C(2)
    // gives false, while C(2) N(1) O(2) gives true because of the O.
    if (d.z_beschr.capacities(KPOS, a) <= 1) continue;
    const bool n_or_o = d.z_beschr.names(KPOS, a) == "N" || d.z_beschr.names(KPOS, a) == "O";
    if (n_or_o && other_seen) return true;
    if (!n_or_o) other_seen = true;
  }
  return false;
}

TEST_F(MolReadTest, SingleSubstructuresPullTheirNamesForwardInTheAtomNumbering) {
  // An N-O substructure, required or forbidden, weights the names N and O:
  // their bonding atoms are numbered before the carbons of every pass, which
  // without the list come first; the structures found stay the same.
  std::ofstream("no.sub") << "no\nATOMANZ 2\nATOMLIST\n1 N no NO 3\n1 O no NO 2\nADJLIST\n1 1\n"
                             "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n"
                             "WITH_2D_COORDINATES NO\nCLOSED NO\n";
  struct Case {
    bool list;
    int32_t min, max;
    bool other_first;  // some pass numbers a carbon before N or O
  };
  // No list, the substructure required at least once, and the substructure forbidden by the bounds
  // 0..0.
  for (const Case c : {Case{false, 0, 0, true}, Case{true, 1, 10000000, false}, Case{true, 0, 0, false}}) {
    auto record = Record("C3H9NO");
    if (c.list) {
      ListFiles(*record, {"no.sub"});
      // Set after ListFiles, which enters the file in the record. The minimum goes into
      // `min_aus_zeile` as well, so that the record does not carry two different minima.
      record->substr_min(KPOS, 1, 1) = c.min;
      record->substr_max(KPOS, 1, 1) = c.max;
      record->min_aus_zeile(KPOS, 1) = static_cast<int16_t>(c.min);
    }
    bool other_first = false;
    int passes_with_n_or_o = 0;
    const auto each = [&](GEN_DRIVER& d) {
      // One hit is enough, and later calls cannot clear it.
      other_first = other_first || OtherNameBeforeNO(d);
      ++passes_with_n_or_o;
    };
    const run_support::RunResult r = run_support::RunJob(*driver, *record, each);
    ASSERT_TRUE(r.init && r.ok) << WrnFile();
    // If the callback were never called, `other_first` would stay false and the two cases that
    // expect false would pass without having looked at a numbering.
    EXPECT_GT(passes_with_n_or_o, 0);
    EXPECT_EQ(other_first, c.other_first) << c.list << " " << c.min << ".." << c.max;
  }
}

}  // namespace
