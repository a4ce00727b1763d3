// What a ranking window's list keeps per structure, counted on the heap: the structures' compact records,
// never a whole molecule each (kilobytes), before and after a ranking; a molecule read back for a rating
// or a look is let go again.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "ranking_fixture.h"
#include "support/heap_in_use.h"
#include "workbench/fragment_ranking.h"
#include "workbench/structure_records.h"
#include "workbench/substructure_ranking.h"

namespace {

using ranking_testing::RankingTest;
using testing_support::HeapInUse;

constexpr std::size_t kStructures = 3000;

class RankingMemoryTest : public RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    isomers = Isomers("C5H10O1");
    ASSERT_FALSE(isomers.empty());
    for (std::size_t k = 0; k < kStructures; ++k) list.push_back(&isomers[k % isomers.size()]);
    spectrum = PatternSpectrum({{"C1O1", 100.0f}, {"C2H5", 70.0f}, {"C2H3O1", 80.0f}, {"C3H7", 30.0f}});
  }
  // The heap `step` leaves behind, per structure of the list.
  template <class Step>
  static double PerStructure(Step step) {
    const std::size_t before = HeapInUse();
    step();
    const std::size_t after = HeapInUse();
    return after > before ? static_cast<double>(after - before) / kStructures : 0.0;
  }

  std::vector<MOLECULE> isomers;
  std::vector<const MOLECULE*> list;
  TranSpec spectrum;
};

// A whole molecule of C5H10O and its formula take over a kilobyte; its record, the structure's rank and rating fields
// and its formula's place take a tenth of that.
TEST_F(RankingMemoryTest, AStructureOfTheListKeepsNoWholeMolecule) {
  auto ranking = std::make_unique<SubstructureRanking>(program_atoms);
  EXPECT_LT(PerStructure([&] { ranking->SetStructures(list, spectrum); }), 256.0);
  ASSERT_EQ(ranking->Count(), kStructures);
  std::string message;
  ASSERT_TRUE(ranking->PrepareSpectrum(message));
  // Nothing ticked finds nothing: the ranking adds no more than the ratings themselves.
  EXPECT_LT(PerStructure([&] { ranking->Run({}, {}, {}); }), 8.0);
  // A look at every molecule keeps none of them.
  EXPECT_LT(PerStructure([&] {
              for (std::size_t i = 0; i < ranking->Count(); ++i) ASSERT_NE(ranking->Molecule(i), nullptr);
            }),
            1.0);
  // The structures still read back as they went in, with their ranks.
  EXPECT_TRUE(*ranking->Molecule(0) == *list.back());
  EXPECT_TRUE(*ranking->Molecule(kStructures - 1) == *list.front());
  EXPECT_EQ(ranking->Structure(kStructures - 1).rank, 1);
}

// Through the records of a result list (oldest first), as the windows hand them on, the list is the same:
// each structure has the rank and the formula it has through the molecules.
TEST_F(RankingMemoryTest, RecordsAndMoleculesGiveTheSameList) {
  SubstructureRanking byMolecules(program_atoms), byRecords(program_atoms);
  const std::vector<const MOLECULE*> few(list.begin(), list.begin() + 200);
  byMolecules.SetStructures(few, spectrum);
  StructureRecords records;
  for (auto m = few.rbegin(); m != few.rend(); ++m) records.Add(**m);
  byRecords.SetStructures(records, spectrum);
  ASSERT_EQ(byRecords.Count(), byMolecules.Count());
  for (std::size_t i = 0; i < byRecords.Count(); ++i) {
    EXPECT_EQ(byRecords.Cells(i), byMolecules.Cells(i)) << i;
    EXPECT_TRUE(*byRecords.Molecule(i) == *byMolecules.Molecule(i)) << i;
  }
}

}  // namespace
