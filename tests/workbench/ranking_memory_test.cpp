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

// A whole molecule of C5H10O and its formula take over a kilobyte; its record, the structure's rank and
// rating fields and its formula's place take a fraction of that.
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

// The finds of a rated structure wait packed for a look: the structure made whole afterwards has the
// fragment formulas, masses and names, in their order, that a structure whole all along gets, and every
// text and order of the rows is the same.
TEST_F(RankingMemoryTest, PackedFindsComeBackAsTheWholeStructureHasThem) {
  const std::vector<const MOLECULE*> few(list.begin(), list.begin() + static_cast<long>(isomers.size()));
  auto lists = [](const MOLECULE_MM& s) {
    std::string out;
    for (const ListElem<EmpForm>* e = s.fragmentFormulas.getHead(); e != nullptr; e = e->next)
      out += e->value.ToString() + "/" + std::to_string(e->value.mass) + " ";
    out += "|";
    for (const ListElem<int32_t>* e = s.integers.getHead(); e != nullptr; e = e->next)
      out += " " + std::to_string(e->value);
    out += " |";
    for (const ListElem<STRING_TG>* e = s.substructureNames.getHead(); e != nullptr; e = e->next)
      out += std::string(" ") + e->value.Text();
    return out;
  };
  for (const bool fragments : {false, true}) {
    std::unique_ptr<StructureRanking> packed, whole;
    auto run = [&](StructureRanking& r) {
      std::string message;
      ASSERT_TRUE(r.PrepareSpectrum(message));
      if (fragments) {
        auto& f = static_cast<FragmentRanking&>(r);
        ASSERT_EQ(f.Run({"Ionisation 0", "Ionisation 1", "Ionisation 2"}, {"Fragmentation 0", "Fragmentation 1"}, {},
                        {}),
                  StructureRanking::End::kFinished);
      } else {
        ASSERT_EQ(static_cast<SubstructureRanking&>(r).Run(SubstructureRanking::ListFragments(), {}, {}),
                  StructureRanking::End::kFinished);
      }
    };
    for (auto* r : {&packed, &whole}) {
      if (fragments) {
        auto f = std::make_unique<FragmentRanking>(program_atoms);
        f->SetReactions(LoadReactions(ms_paths.rxn_dir, true));
        *r = std::move(f);
      } else {
        *r = std::make_unique<SubstructureRanking>(program_atoms);
      }
      (*r)->SetStructures(few, spectrum);
    }
    for (std::size_t i = 0; i < whole->Count(); ++i) whole->Structure(i);
    run(*packed);
    run(*whole);
    std::vector<std::size_t> byPacked(packed->Count()), byWhole(whole->Count());
    for (std::size_t i = 0; i < byPacked.size(); ++i) byPacked[i] = byWhole[i] = i;
    packed->Sort(byPacked, StructureRanking::kDetails);
    whole->Sort(byWhole, StructureRanking::kDetails);
    EXPECT_EQ(byPacked, byWhole) << fragments;
    std::size_t found = 0;
    for (std::size_t i = 0; i < packed->Count(); ++i) {
      EXPECT_EQ(packed->Cells(i), whole->Cells(i)) << fragments << " " << i;
      ASSERT_EQ(lists(packed->Structure(i)), lists(whole->Structure(i))) << fragments << " " << i;
      if (packed->Structure(i).fragmentFormulas.getHead() != nullptr) ++found;
    }
    EXPECT_GT(found, packed->Count() / 2) << fragments;
  }
}

// A ranking by fragmentation finds dozens of fragments in a structure; packed, they take a few words each
// instead of a list node and a formula of their own (about 170 bytes a fragment).
TEST_F(RankingMemoryTest, TheFragmentsOfARatedStructureArePacked) {
  const std::vector<const MOLECULE*> some(list.begin(), list.begin() + 150);
  FragmentRanking ranking(program_atoms);
  ranking.SetReactions(LoadReactions(ms_paths.rxn_dir, true));
  ranking.SetStructures(some, spectrum);
  std::string message;
  ASSERT_TRUE(ranking.PrepareSpectrum(message));
  const std::size_t before = HeapInUse();
  ASSERT_EQ(
      ranking.Run({"Ionisation 0", "Ionisation 1", "Ionisation 2"}, {"Fragmentation 0", "Fragmentation 1"}, {}, {}),
      StructureRanking::End::kFinished);
  const std::size_t after = HeapInUse();
  const double perStructure = after > before ? static_cast<double>(after - before) / some.size() : 0.0;
  std::size_t fragments = 0;
  for (std::size_t i = 0; i < ranking.Count(); ++i)
    for (const ListElem<EmpForm>* e = ranking.Structure(i).fragmentFormulas.getHead(); e != nullptr; e = e->next)
      ++fragments;
  EXPECT_GT(fragments, 5 * ranking.Count()) << "a few fragments a structure";
  EXPECT_LT(perStructure, 24.0 + 12.0 * static_cast<double>(fragments) / some.size())
      << fragments / some.size() << " fragments a structure";
}

}  // namespace
