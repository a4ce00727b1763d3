// The partial tests run for every candidate bond of a generation: after Init
// they allocate nothing. Counted by replacing the global allocation functions
// of this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/input/default_record.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/molecule_builder.h"
#include "kernel/restrictions/bond_restr.h"
#include "kernel/restrictions/hybrid.h"
#include "kernel/restrictions/sprune.h"
#include "support/structure_bed.h"

namespace {
// Shared by the replaced operators and Allocations; the count only moves while `g_counting` is
// true.
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

// malloc may return null for size 0, which would wrongly end in bad_alloc, so at least one byte is
// requested.
void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The array forms pass on to the single forms, so each request is counted once.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// Memory from the operators above comes from malloc, so each form of delete has to end in free.
// Releases are not counted.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using testing_support::StructureBed;

// Allocations made by `call`.
template <class F>
long Allocations(F call) {
  // The count starts from 0 for each call, and only what runs inside `call` is seen. A failing
  // EXPECT in there builds its message on the heap and so adds to the count.
  g_allocations = 0;
  g_counting = true;
  call();
  g_counting = false;
  return g_allocations;
}

// Hexa-1,3-diene with a ring closure left out: C=C-C=C-C-C, entered bond by bond.
void Build(StructureBed& bed) {
  bed.Build("hexadiene", {{"C", 2}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 2}, {"C", 3}},
            {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 1}});
}

ATOMTYP Carbon() {
  ATOMTYP t;
  t.name = "C";
  t.valence = 4;
  return t;
}

// Guards the tests below: if the replaced operators were not in use, their counts of 0 would prove
// nothing. 200 characters are too many for a string's inner buffer, so the text must go to the
// heap.
TEST(NoAllocationTest, TheCounterSeesAllocations) {
  EXPECT_GT(Allocations([] {
              std::string text(200, 'x');
              EXPECT_EQ(text.size(), 200u);
            }),
            0);
}

TEST(NoAllocationTest, SignalCountEstimateWithoutAllocating) {
  StructureBed bed;
  // Ten carbons are used because SPRUNE makes no estimate for a structure as small as five atoms,
  // and then there would be nothing to measure.
  bed.Build("decane", {{"C", 3}, {"C", 2}, {"C", 1}, {"C", 0}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 2}, {"C", 3}},
            {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 1}, {4, 6, 1}, {4, 7, 1}, {4, 8, 1}, {2, 9, 1}, {9, 10, 1}});
  SPRUNE s;
  s.sprune_types.ReAlloc(KPOS, 1);
  s.sprune_types.x1_used = 1;
  s.sprune_types(KPOS, 1) = Carbon();
  for (VEK_1D<int16_t>* v : {&s.sprune_types_bahn_min, &s.sprune_types_bahn_max, &s.sprune_types_test_abst}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
    (*v)(KPOS, 1) = 1;
  }
  // Replaces the 1 set by the loop, which gives the range 1 to 6 for the signals.
  s.sprune_types_bahn_max(KPOS, 1) = 6;
  s.SetRefs(&bed.fill, nullptr, &bed.atoms);
  s.Init(10, false);
  long count = 0;
  for (const auto& bond : bed.bonds) {
    bed.fill.AddBond(bond.a, bond.b, bond.mult);
    // Both verdicts are dropped, since only the allocations matter here. The bond is already in
    // the bed when the test runs.
    count += Allocations([&] {
      (void)s.TestPartial(bond.a, bond.b, bond.mult);
      (void)s.CoverFeasible(2, 1);
    });
  }
  // Shows that the estimate really ran; without it a count of 0 could come from tests that
  // returned early.
  EXPECT_GT(s.estimates, 0);
  EXPECT_EQ(count, 0);
}

TEST(NoAllocationTest, BondCountsTestEveryBondWithoutAllocating) {
  StructureBed bed;
  Build(bed);
  BondRestr b;
  b.test_abst = 1;
  b.test_faktor = 1.0f;
  for (MATRIX<ATOMTYP>* m : {&b.bond_sets_x, &b.bond_sets_y}) {
    m->ReAlloc(KPOS, 3);
    m->X1Used() = 3;
    for (int s = 1; s <= 3; ++s) {
      m->ReAlloc(KPOS, s, 1);
      m->X2Used(KPOS, s) = 1;
      (*m)(KPOS, s, 1) = Carbon();
    }
  }
  VEK_1D<int32_t> lo, hi;
  VEK_1D<int8_t> mult, type;
  for (auto* v : {&lo, &hi}) {
    v->ReAlloc(KPOS, 3);
    v->x1_used = 3;
  }
  for (auto* v : {&mult, &type}) {
    v->ReAlloc(KPOS, 3);
    v->x1_used = 3;
  }
  const int m[] = {2, 0, 1}, t[] = {3, 2, 1};
  for (int s = 1; s <= 3; ++s) {
    // Five bonds can never leave the range 0 to 100, so each verdict below has to be true and no
    // refusal cuts a test short.
    lo(KPOS, s) = 0;
    hi(KPOS, s) = 100;
    mult(KPOS, s) = static_cast<int8_t>(m[s - 1]);
    type(KPOS, s) = static_cast<int8_t>(t[s - 1]);
  }
  b.SetGroups(lo, hi, mult, type);
  b.SetRefs(&bed.fill, nullptr, &bed.atoms);
  b.Init(6, false);
  long count = 0;
  for (const auto& bond : bed.bonds) {
    bed.fill.AddBond(bond.a, bond.b, bond.mult);
    count += Allocations([&] { EXPECT_TRUE(b.TestPartial(bond.a, bond.b, bond.mult)); });
    // Reported only after the test, so that the next bond is judged against up-to-date counts.
    // This call lies outside the measured part.
    b.AddBond(bond.a, bond.b, bond.mult);
  }
  count += Allocations([&] { EXPECT_TRUE(b.TestFinal(nullptr)); });
  EXPECT_EQ(count, 0);
}

TEST(NoAllocationTest, HybridisationTestsEveryBondWithoutAllocating) {
  StructureBed bed;
  Build(bed);
  HYBRID h;
  h.hybrid_namen.ReAlloc(KPOS, 1);
  h.hybrid_namen.x1_used = 1;
  h.hybrid_namen(KPOS, 1) = "C";
  h.hybrid.ReAlloc(KPOS, 1);
  h.hybrid.X1Used() = 1;
  h.hybrid.ReAlloc(KPOS, 1, 3);
  h.hybrid.X2Used(KPOS, 1) = 3;
  h.hybrid(KPOS, 1, 1) = 2;
  h.hybrid(KPOS, 1, 2) = 1;
  h.hybrid(KPOS, 1, 3) = 1;
  h.hybrid_h_anz.ReAlloc(KPOS, 1);
  h.hybrid_h_anz.x1_used = 1;
  h.hybrid_h_anz(KPOS, 1) = -1;
  h.hybrid_min.ReAlloc(KPOS, 1);
  h.hybrid_max.ReAlloc(KPOS, 1);
  h.hybrid_min.x1_used = h.hybrid_max.x1_used = 1;
  // Exactly four carbons are wanted, and the finished structure has them: atoms 1 to 4 each end
  // with one double and two single bonds, while 5 and 6 have single bonds only.
  h.hybrid_min(KPOS, 1) = 4;
  h.hybrid_max(KPOS, 1) = 4;
  INPUTFILE40 record;
  std::string error;
  ASSERT_TRUE(DefaultRecord("C6H10", record, error));
  BRUTTO_WEICH brutto;
  TransferFormula(record, brutto);
  h.SetRefs(&bed.fill, &brutto, &bed.atoms);
  ASSERT_TRUE(h.TesteInput());
  for (const bool fixed : {false, true}) {
    // The round before leaves all five bonds in the bed, so it is emptied before Init prepares the
    // other mode.
    bed.EnterPrefix(0);
    h.Init(6, fixed);
    ASSERT_TRUE(h.NextDistribution());
    long count = 0;
    for (const auto& bond : bed.bonds) {
      bed.fill.AddBond(bond.a, bond.b, bond.mult);
      count += Allocations([&] {
        (void)h.TestPartial(bond.a, bond.b, bond.mult);  // the verdict depends on the distribution
        // Here the update is measured together with the test, so neither of them may allocate.
        h.AddBond(bond.a, bond.b, bond.mult);
      });
    }
    EXPECT_EQ(count, 0) << (fixed ? "range mode" : "distribution mode");
  }
}

}  // namespace
