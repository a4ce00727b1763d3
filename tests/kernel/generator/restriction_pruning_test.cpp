// Pruning during generation cuts only what cannot complete: on formulas
// large enough for every partial test to run, the structures of a restricted
// run are exactly those of the unrestricted run that pass the same
// restriction's final test (filter mode over the unrestricted output).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/input/inputfile40.h"
#include "oracle_support.h"
#include "run_support.h"
#include "support/temp_dir_test.h"

namespace {

// Runs a formula three ways and compares the structures as multisets of canonical keys. WriteAll
// generates without restriction and keeps both the keys and a copy of the output file. Check then
// filters that copy under a restriction and generates once more under the same one, so the
// unrestricted run has to come first. The tests pass the restriction as a lambda, which Check
// applies to two fresh records.
ATOMTYP Carbon() {
  ATOMTYP t;
  t.name = "C";
  t.valence = 4;
  return t;
}

// Counts C-C bonds, as both partner lists hold carbon. The test labels below show the codes: mult
// 0 sums bond orders, 1 and 2 pick single and double bonds; type 1 means ring, 2 chain and 3
// either.
void OneCarbonSet(INPUTFILE40& r, int min, int max, int mult, int type, int abst, float factor) {
  r.with_bond_anz = true;
  r.bondtest_abst = abst;
  r.bondtest_faktor = factor;
  for (MATRIX<ATOMTYP>* m : {&r.bond_sets_x, &r.bond_sets_y}) {
    m->ReAlloc(KPOS, 1);
    m->X1Used() = 1;
    m->ReAlloc(KPOS, 1, 1);
    m->X2Used(KPOS, 1) = 1;
    (*m)(KPOS, 1, 1) = Carbon();
  }
  for (VEK_1D<int32_t>* v : {&r.b_min, &r.b_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
  }
  for (VEK_1D<int8_t>* v : {&r.b_mult, &r.b_type}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
  }
  r.b_min(KPOS, 1) = min;
  r.b_max(KPOS, 1) = max;
  r.b_mult(KPOS, 1) = static_cast<int8_t>(mult);
  r.b_type(KPOS, 1) = static_cast<int8_t>(type);
}

// Row 1 of the names, {C, H}, pairs by index with row 1 of the counts, {1, 3}, which gives CH3.
// The bounds are narrowed to int16_t, so 32767 is the highest maximum a caller can pass.
void Methyls(INPUTFILE40& r, int min, int max) {
  r.with_subformel_names = true;
  r.subf_names.ReAlloc(KPOS, 1);
  r.subf_names.X1Used() = 1;
  r.subf_names.ReAlloc(KPOS, 1, 2);
  r.subf_names.X2Used(KPOS, 1) = 2;
  r.subf_names(KPOS, 1, 1) = "C";
  r.subf_names(KPOS, 1, 2) = "H";
  r.subf_names_anz.ReAlloc(KPOS, 1);
  r.subf_names_anz.X1Used() = 1;
  r.subf_names_anz.ReAlloc(KPOS, 1, 2);
  r.subf_names_anz.X2Used(KPOS, 1) = 2;
  r.subf_names_anz(KPOS, 1, 1) = 1;
  r.subf_names_anz(KPOS, 1, 2) = 3;
  for (VEK_1D<int16_t>* v : {&r.subf_names_min, &r.subf_names_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
  }
  r.subf_names_min(KPOS, 1) = static_cast<int16_t>(min);
  r.subf_names_max(KPOS, 1) = static_cast<int16_t>(max);
}

class RestrictionPruning : public testing_support::TempDirTest {
 protected:
  // The unrestricted structures of `formula`, kept in "all-<formula>.sdf"; one run per formula and test.
  const std::multiset<std::string>& WriteAll(const std::string& formula) {
    const auto known = all_.find(formula);
    if (known != all_.end()) return known->second;
    auto record = run_support::Record(formula);
    record->save_max = 1000000;
    std::multiset<std::string> keys = oracle::RunKeys(*record);
    // A run starts by deleting its kernel files, "karven.out" among them.
    std::filesystem::copy_file("karven.out", AllFile(formula), std::filesystem::copy_options::overwrite_existing);
    // A std::map keeps its elements in place on later inserts, so the returned reference stays
    // valid when another formula is added.
    return all_.emplace(formula, std::move(keys)).first->second;
  }
  static std::string AllFile(const std::string& formula) { return "all-" + formula + ".sdf"; }
  void Check(const std::string& formula, const std::function<void(INPUTFILE40&)>& restrict, const std::string& what) {
    const std::multiset<std::string>& all = WriteAll(formula);
    auto filter = run_support::Record(formula);
    restrict(*filter);
    // Keys of the filtered records, read back from the file.
    std::multiset<std::string> kept;
    {
      auto driver = std::make_unique<GEN_DRIVER>();
      ASSERT_TRUE(driver->Init(*filter, true, AllFile(formula).c_str())) << what;
      while (driver->Next())
        if (!driver->interim) kept.insert(oracle::CanonKey(driver->filter_mol));
    }
    auto record = run_support::Record(formula);
    restrict(*record);
    const std::multiset<std::string> generated = oracle::RunKeys(*record);
    // A key missing from generated means that pruning cut a branch that could complete; an extra
    // one means that generation let through what the final test rejects. Multisets also catch a
    // structure that comes out twice.
    EXPECT_EQ(generated, kept) << formula << ": " << what;
    // Without this, a restriction ignored by both runs would pass the comparison above.
    EXPECT_LT(kept.size(), all.size()) << formula << ": " << what << " restricts nothing";
  }

 private:
  std::map<std::string, std::multiset<std::string>> all_;
};

TEST_F(RestrictionPruning, BondCountsOnLargerFormulas) {
  // A C13H28 skeleton is a tree with 12 C-C bonds, so an order sum of at most 2 is impossible and
  // both sets must be empty.
  Check("C13H28", [](INPUTFILE40& r) { OneCarbonSet(r, 0, 2, 0, 2, 1, 1.0f); }, "at most 2 chain C-C orders");
  Check("C9H16", [](INPUTFILE40& r) { OneCarbonSet(r, 0, 2, 0, 2, 1, 1.0f); }, "at most 2 chain C-C orders");
  // C9H16 has two degrees of unsaturation. Bicyclic skeletons have 10 single C-C bonds, a ring
  // with a double bond 8, alkynes 7 and dienes 6, so a minimum of 7 cuts just the dienes.
  Check("C9H16", [](INPUTFILE40& r) { OneCarbonSet(r, 7, 100, 1, 3, 1, 1.0f); }, "at least 7 single C-C");
  Check("C9H16", [](INPUTFILE40& r) { OneCarbonSet(r, 3, 5, 1, 1, 1, 1.0f); }, "3 to 5 ring C-C");
  Check("C9H16", [](INPUTFILE40& r) { OneCarbonSet(r, 1, 1, 2, 2, 2, 0.7f); }, "one chain C=C");
  Check("C9H16", [](INPUTFILE40& r) { OneCarbonSet(r, 2, 2, 2, 3, 1, 1.0f); }, "two C=C");
}

TEST_F(RestrictionPruning, SubformulaeOnLargerFormulas) {
  Check("C13H28", [](INPUTFILE40& r) { Methyls(r, 6, 32767); }, "at least 6 methyls");
  Check("C13H28", [](INPUTFILE40& r) { Methyls(r, 2, 2); }, "exactly 2 methyls");
  Check("C13H28", [](INPUTFILE40& r) { Methyls(r, 0, 3); }, "at most 3 methyls");
  Check("C13H28", [](INPUTFILE40& r) { Methyls(r, 0, 0); }, "no methyl (a ring)");
}

}  // namespace
