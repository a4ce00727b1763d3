// The result list of compact records: what goes in comes back equal and in order, at a small fraction of
// a whole molecule's memory, and a structure the record cannot carry is kept whole.
#include "workbench/structure_records.h"

#include <gtest/gtest.h>

#include "kernel/molecule/molecule_builder.h"

namespace {

using molecule_test::Build;

// Heptane-2,5-dione, C7H12O2, and two of its isomers: the size of the structures of a C7H12O2 run.
MOLECULE Dione() {
  MOLECULE m;
  Build(m, "heptane-2,5-dione",
        {{"C", 3}, {"C", 0}, {"C", 2}, {"C", 2}, {"C", 0}, {"C", 2}, {"C", 3}, {"O", 0}, {"O", 0}},
        {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {2, 8, 2}, {5, 9, 2}});
  return m;
}

MOLECULE ButylAcrylate() {
  MOLECULE m;
  Build(m, "butyl acrylate",
        {{"C", 2}, {"C", 1}, {"C", 0}, {"O", 0}, {"O", 0}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}},
        {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {3, 5, 1}, {5, 6, 1}, {6, 7, 1}, {7, 8, 1}, {8, 9, 1}});
  return m;
}

MOLECULE MethylCyclopentanecarboxylate() {
  MOLECULE m;
  Build(m, "methyl cyclopentanecarboxylate",
        {{"C", 1}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 0}, {"O", 0}, {"O", 0}, {"C", 3}},
        {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {1, 5, 1}, {1, 6, 1}, {6, 7, 2}, {6, 8, 1}, {8, 9, 1}});
  return m;
}

TEST(StructureRecords, StructuresComeBackEqualInTheirOrder) {
  const std::vector<MOLECULE> in = {Dione(), ButylAcrylate(), MethylCyclopentanecarboxylate()};
  StructureRecords list;
  EXPECT_TRUE(list.Empty());
  for (int round = 0; round < 2; ++round)
    for (const MOLECULE& m : in) list.Add(m);
  ASSERT_EQ(list.Size(), 6u);
  for (std::size_t i = 0; i < list.Size(); ++i) {
    const StructureRecords::Structure back = list.At(i);
    ASSERT_NE(back, nullptr) << i;
    EXPECT_TRUE(*back == in[i % in.size()]) << i;
  }
  EXPECT_EQ(list.At(6), nullptr);
  // A copy is a list of its own.
  StructureRecords copy = list;
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.At(0), nullptr);
  ASSERT_EQ(copy.Size(), 6u);
  EXPECT_TRUE(*copy.At(4) == in[1]);
}

// A million structures fit in a few hundred megabytes: well under 200 bytes a structure, where a whole
// molecule takes kilobytes.
TEST(StructureRecords, AStructureTakesWellUnder200Bytes) {
  const MOLECULE m = Dione();
  StructureRecords list;
  constexpr std::size_t kCount = 20000;
  for (std::size_t k = 0; k < kCount; ++k) list.Add(m);
  EXPECT_EQ(list.Size(), kCount);
  EXPECT_LT(list.Bytes(), 200 * kCount) << list.Bytes() / kCount << " bytes a structure";
  EXPECT_GT(list.Bytes(), 20 * kCount);
  EXPECT_TRUE(*list.At(kCount - 1) == m);
}

TEST(StructureRecords, AStructureTheRecordCannotCarryIsKeptWhole) {
  MOLECULE odd = Dione();
  odd.name = std::string(300, 'x').c_str();  // longer than a record's name
  StructureRecords list;
  list.Add(Dione());
  list.Add(odd);
  list.Add(ButylAcrylate());
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_TRUE(*list.At(0) == Dione());
  EXPECT_TRUE(*list.At(1) == odd);
  EXPECT_TRUE(*list.At(2) == ButylAcrylate());
  EXPECT_GT(list.Bytes(), sizeof(MOLECULE));
}

}  // namespace
