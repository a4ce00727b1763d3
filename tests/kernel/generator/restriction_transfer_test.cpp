// The input transfer of the restriction modules: which switch each item
// sets and what reaches the module.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/generator/gen_driver.h"
#include "run_support.h"
#include "support/temp_dir_test.h"

namespace {

// Fills the tables of an input record by hand, passes the record through mol_read and inspects the
// driver's restriction manager, without generating a structure. The driver lives for one test, so
// a test that transfers more than once also checks that a later pass replaces what an earlier one
// left. The tables are indexed from 1, and their used length is set apart from the allocation.
class RestrictionTransfer : public testing_support::TempDirTest {
 protected:
  // Init hands mol_read the driver's own brutto and restr, so the results are read from
  // driver->restr afterwards. The driver itself is not initialised for a run.
  void Transfer(const INPUTFILE40& record) {
    driver->mol_read.Init(driver->brutto, driver->restr, *driver);
    driver->mol_read.Read(record);
    EXPECT_TRUE(driver->mol_read.ok);
  }
  std::unique_ptr<GEN_DRIVER> driver = std::make_unique<GEN_DRIVER>();
};

ATOMTYP Type(const char* name, int valence) {
  ATOMTYP t;
  t.name = name;
  t.valence = static_cast<int8_t>(valence);
  return t;
}

TEST_F(RestrictionTransfer, BondSetsReachTheirGroups) {
  auto record = run_support::Record("C4H8O");
  INPUTFILE40& r = *record;
  r.with_bond_anz = true;
  r.bondtest_abst = 4;
  r.bondtest_faktor = 0.25f;
  const int sets = 3;
  for (MATRIX<ATOMTYP>* m : {&r.bond_sets_x, &r.bond_sets_y}) {
    m->ReAlloc(KPOS, sets);
    m->X1Used() = sets;
    for (int s = 1; s <= sets; ++s) {
      m->ReAlloc(KPOS, s, 1);
      m->X2Used(KPOS, s) = 1;
      (*m)(KPOS, s, 1) = Type("C", 4);
    }
  }
  for (VEK_1D<int32_t>* v : {&r.b_min, &r.b_max}) {
    v->ReAlloc(KPOS, sets);
    v->x1_used = sets;
  }
  for (VEK_1D<int8_t>* v : {&r.b_mult, &r.b_type}) {
    v->ReAlloc(KPOS, sets);
    v->x1_used = sets;
  }
  // Set 1 asks for mult 2 and type 1, set 2 for mult 0 and type 2, set 3 for mult 4 and type 3.
  // They are checked below against group 11, group 5 and no group at all.
  const int mult[] = {2, 0, 4}, type[] = {1, 2, 3};
  for (int s = 1; s <= sets; ++s) {
    r.b_min(KPOS, s) = s;
    // The bounds differ from set to set, 1..11, 2..12 and 3..13, so a value stored under the wrong
    // set shows up.
    r.b_max(KPOS, s) = 10 + s;
    r.b_mult(KPOS, s) = static_cast<int8_t>(mult[s - 1]);
    r.b_type(KPOS, s) = static_cast<int8_t>(type[s - 1]);
  }
  Transfer(r);
  const RESTR_MANAGER& m = driver->restr;
  ASSERT_TRUE(m.bondRestrOn);
  ASSERT_EQ(m.bondRestr, &m.bondCounts);
  const BondRestr& b = m.bondCounts;
  EXPECT_EQ(b.test_abst, 4);
  EXPECT_FLOAT_EQ(b.test_faktor, 0.25f);
  EXPECT_EQ(b.SetCount(), 3);
  EXPECT_TRUE(b.InGroup(1, 11));  // cyclic double bonds
  EXPECT_TRUE(b.InGroup(2, 5));   // acyclic multiplicity sum
  for (int g = 1; g <= 12; ++g) EXPECT_FALSE(b.InGroup(3, g)) << g;  // b_mult 4
  EXPECT_EQ(b.group_min[3](KPOS, 2), 2);
  // Set 3 is in no group, yet its maximum 10 + 3 = 13 is found under group 7: bounds are stored
  // apart from group membership.
  EXPECT_EQ(b.group_max[7](KPOS, 3), 13);
}

TEST_F(RestrictionTransfer, NamedSubformulaeComeBeforeTypedOnes) {
  auto record = run_support::Record("C4H8O");
  INPUTFILE40& r = *record;
  r.with_subformel_names = true;
  r.subf_names.ReAlloc(KPOS, 1);
  r.subf_names.X1Used() = 1;
  r.subf_names.ReAlloc(KPOS, 1, 2);
  r.subf_names.X2Used(KPOS, 1) = 2;
  r.subf_names(KPOS, 1, 1) = "C";
  r.subf_names(KPOS, 1, 2) = "O";
  r.subf_names_anz.ReAlloc(KPOS, 1);
  r.subf_names_anz.X1Used() = 1;
  r.subf_names_anz.ReAlloc(KPOS, 1, 2);
  r.subf_names_anz.X2Used(KPOS, 1) = 2;
  r.subf_names_anz(KPOS, 1, 1) = 2;
  r.subf_names_anz(KPOS, 1, 2) = 1;
  // The four bound tables get two entries although there is one named subformula. The total of 3
  // expected below shows that named entries are not counted from their bound tables.
  for (VEK_1D<int16_t>* v : {&r.subf_names_min, &r.subf_names_max, &r.subf_types_min, &r.subf_types_max}) {
    v->ReAlloc(KPOS, 2);
    v->x1_used = 2;
  }
  r.subf_names_min(KPOS, 1) = 1;
  r.subf_names_max(KPOS, 1) = 3;
  r.with_subformel_types = true;
  r.subf_types.ReAlloc(KPOS, 2);
  r.subf_types.X1Used() = 2;
  r.subf_types_anz.ReAlloc(KPOS, 2);
  r.subf_types_anz.X1Used() = 2;
  for (int b = 1; b <= 2; ++b) {
    r.subf_types.ReAlloc(KPOS, b, 1);
    r.subf_types.X2Used(KPOS, b) = 1;
    r.subf_types(KPOS, b, 1) = Type("O", 2);
    r.subf_types_anz.ReAlloc(KPOS, b, 1);
    r.subf_types_anz.X2Used(KPOS, b) = 1;
    r.subf_types_anz(KPOS, b, 1) = 1;
    r.subf_types_min(KPOS, b) = static_cast<int16_t>(b);
    r.subf_types_max(KPOS, b) = static_cast<int16_t>(b + 5);
  }
  Transfer(r);
  const RESTR_MANAGER& m = driver->restr;
  ASSERT_TRUE(m.subformelOn);
  ASSERT_EQ(m.subformeln.size(), 3u);
  const SUBFORMEL& named = *m.subformulae[0];
  // subformeln holds plain pointers to objects that subformulae keeps.
  EXPECT_EQ(m.subformeln[0], m.subformulae[0].get());
  EXPECT_TRUE(named.input.name_flag);
  EXPECT_FALSE(named.input.typ_flag);
  ASSERT_EQ(named.input.namen.x1_used, 2);
  EXPECT_TRUE(named.input.namen(KPOS, 2) == "O");
  EXPECT_EQ(named.input.na_anz(KPOS, 1), 2);
  EXPECT_EQ(named.occ_min, 1);
  EXPECT_EQ(named.occ_max, 3);
  for (int b = 1; b <= 2; ++b) {
    // Slot 0 is the named subformula, so typed entry b sits at index b, with bounds 1..6 for the
    // first and 2..7 for the second.
    const SUBFORMEL& typed = *m.subformulae[static_cast<std::size_t>(b)];
    EXPECT_TRUE(typed.input.typ_flag);
    EXPECT_FALSE(typed.input.name_flag);
    EXPECT_EQ(typed.input.typen.x1_used, 1);
    EXPECT_EQ(typed.occ_min, b);
    EXPECT_EQ(typed.occ_max, b + 5);
  }
  // A second transfer starts from an empty list.
  record->with_subformel_types = false;
  // r refers to this same record, so its named entry is still switched on and is the one that
  // remains. The reference named belongs to the first transfer's list and is not read after this
  // call.
  Transfer(*record);
  EXPECT_EQ(driver->restr.subformeln.size(), 1u);
}

TEST_F(RestrictionTransfer, SignalItemsAndTheirSwitch) {
  auto record = run_support::Record("C6H14");
  INPUTFILE40& r = *record;
  r.with_sprune_types = true;
  r.sprune_types.ReAlloc(KPOS, 1);
  r.sprune_types.x1_used = 1;
  r.sprune_types(KPOS, 1) = Type("C", 4);
  for (VEK_1D<int16_t>* v : {&r.sprune_types_bahn_min, &r.sprune_types_bahn_max, &r.sprune_types_test_abst}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
    (*v)(KPOS, 1) = 2;
  }
  Transfer(r);
  // Type entries alone do not switch the module on.
  EXPECT_FALSE(driver->restr.spruneOn);
  // The entry is copied all the same; the table does not depend on the switch.
  EXPECT_EQ(driver->restr.symmetryClasses.TypeEntries(), 1);
  r.with_aut_order = true;
  r.aut_order_min = 2;
  r.aut_order_max = 8;
  Transfer(r);
  EXPECT_TRUE(driver->restr.spruneOn);
  EXPECT_EQ(driver->restr.sprune, &driver->restr.symmetryClasses);
  EXPECT_TRUE(driver->restr.symmetryClasses.aut_order_on);
  EXPECT_TRUE(driver->restr.symmetryClasses.aut_order_max == 8);
  r.with_aut_order = false;
  r.with_sprune_types = false;
  // The record still holds its filled sprune_types table and its aut_order bounds. Clearing the
  // two flags must be enough to empty the module again.
  Transfer(r);
  EXPECT_FALSE(driver->restr.spruneOn);
  EXPECT_FALSE(driver->restr.symmetryClasses.aut_order_on);
  EXPECT_EQ(driver->restr.symmetryClasses.TypeEntries(), 0);
}

TEST_F(RestrictionTransfer, HybridisationRecordsAreCopied) {
  auto record = run_support::Record("C4H8");
  INPUTFILE40& r = *record;
  r.with_hybrid = true;
  r.hybrid_namen.ReAlloc(KPOS, 1);
  r.hybrid_namen.x1_used = 1;
  r.hybrid_namen(KPOS, 1) = "C";
  r.hybrid.ReAlloc(KPOS, 1);
  r.hybrid.X1Used() = 1;
  r.hybrid.ReAlloc(KPOS, 1, 3);
  r.hybrid.X2Used(KPOS, 1) = 3;
  r.hybrid(KPOS, 1, 1) = 1;
  r.hybrid(KPOS, 1, 2) = 2;
  r.hybrid(KPOS, 1, 3) = 1;
  r.hybrid_h_anz.ReAlloc(KPOS, 1);
  r.hybrid_h_anz.x1_used = 1;
  r.hybrid_h_anz(KPOS, 1) = -1;
  for (VEK_1D<int32_t>* v : {&r.hybrid_min, &r.hybrid_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
    (*v)(KPOS, 1) = 2;
  }
  Transfer(r);
  const RESTR_MANAGER& m = driver->restr;
  ASSERT_TRUE(m.hybridOn);
  EXPECT_EQ(m.hybrid, &m.hybridisation);
  EXPECT_EQ(m.hybridisation.Records(), 1);
  // The middle value 2 differs from its neighbours of 1, so a shifted copy of the row would fail
  // here.
  EXPECT_EQ(m.hybridisation.hybrid(KPOS, 1, 2), 2);
  EXPECT_EQ(m.hybridisation.hybrid_max(KPOS, 1), 2);
}

}  // namespace
