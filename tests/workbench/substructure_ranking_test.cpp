// The ranking by substructures on the isomers of C5H10O with five fragment files, against RDKit's
// substructure matches and against spectra whose answer is known by construction.
#include "workbench/substructure_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <set>
#include <sstream>

#include "workbench/structure_rating.h"
#include "ranking_fixture.h"

namespace {

using ranking_testing::FixtureIsomer;
using ranking_testing::RankingTest;

const std::vector<std::string> kAllFragments = {"aldehyde.sub", "carbonyl.sub", "ethyl.sub", "hydroxyl.sub",
                                                "methyl_ketone.sub"};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::size_t> AllRows(const StructureRanking& r) {
  std::vector<std::size_t> rows(r.Count());
  std::iota(rows.begin(), rows.end(), 0);
  return rows;
}

class SubstructureRankingTest : public RankingTest {};

TEST_F(SubstructureRankingTest, ListsTheUsableFragmentFiles) {
  EXPECT_EQ(SubstructureRanking::ListFragments(), kAllFragments);
}

// Every isomer the generator makes is one of RDKit's, and finds exactly the fragment files RDKit's
// HasSubstructMatch finds in it.
TEST_F(SubstructureRankingTest, FoundNamesEqualRdkitSubstructureMatches) {
  const std::vector<FixtureIsomer> fixture = ranking_testing::ReadIsomerFixture();
  ASSERT_EQ(fixture.size(), 74u);
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  ASSERT_EQ(isomers.size(), fixture.size());
  SubstructureRanking ranking(program_atoms);
  ranking.SetStructures(isomers, PatternSpectrum({{"C1O1", 100.0f}}));
  std::string message;
  ASSERT_TRUE(ranking.PrepareSpectrum(message));
  int rows = 0;
  EXPECT_EQ(ranking.Run(kAllFragments, {}, [&](std::size_t) { ++rows; }), StructureRanking::End::kFinished);
  EXPECT_EQ(rows, 74);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < ranking.Count(); ++i) {
    const std::string key = ranking_testing::Canonical(*ranking.Structure(i).Molecule());
    const auto f = std::find_if(fixture.begin(), fixture.end(), [&](const FixtureIsomer& x) { return x.canonical == key; });
    ASSERT_NE(f, fixture.end()) << "an isomer RDKit does not know";
    EXPECT_TRUE(seen.insert(key).second) << f->smiles << " twice";
    EXPECT_EQ(Words(ranking.FoundNames(i)), f->names) << f->smiles;
  }
}

// The spectrum is the isotope patterns of pentan-2-one's three fragment formulas (carbonyl, methyl ketone,
// ethyl): pentan-2-one is explained completely; pentanal lacks the methyl ketone and its peak at 55.
TEST_F(SubstructureRankingTest, AStructureExplainingEveryPeakMatchesAboveNinetyNinePointNine) {
  const std::vector<FixtureIsomer> fixture = ranking_testing::ReadIsomerFixture();
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  const MOLECULE* pentanone = BySmiles(isomers, fixture, "CCCC(C)=O");
  const MOLECULE* pentanal = BySmiles(isomers, fixture, "CCCCC=O");
  ASSERT_NE(pentanone, nullptr);
  ASSERT_NE(pentanal, nullptr);
  SubstructureRanking ranking(program_atoms);
  ranking.SetStructures(isomers, PatternSpectrum({{"C1O1", 100.0f}, {"C3H3O1", 60.0f}, {"C2H5", 80.0f}}));
  std::string message;
  ASSERT_TRUE(ranking.PrepareSpectrum(message));
  ASSERT_EQ(ranking.Run(kAllFragments, {}, {}), StructureRanking::End::kFinished);
  std::size_t a = 0, b = 0;
  for (std::size_t i = 0; i < ranking.Count(); ++i) {
    if (*ranking.Structure(i).Molecule() == *pentanone) a = i;
    if (*ranking.Structure(i).Molecule() == *pentanal) b = i;
  }
  EXPECT_EQ(Words(ranking.FoundNames(a)), (std::vector<std::string>{"carbonyl.sub", "ethyl.sub", "methyl_ketone.sub"}));
  const double matchA = std::stod(MatchText(ranking.Structure(a).value));
  const double matchB = std::stod(MatchText(ranking.Structure(b).value));
  EXPECT_GT(matchA, 99.9);
  EXPECT_LT(matchB, matchA - 20.0);
  // Sorting by Matchvalue puts the lowest rating, pentan-2-one, first and never a worse before a better.
  std::vector<std::size_t> rows = AllRows(ranking);
  ranking.Sort(rows, StructureRanking::kMatchvalue);
  EXPECT_EQ(rows.front(), a);
  for (std::size_t k = 1; k < rows.size(); ++k)
    EXPECT_LE(ranking.Structure(rows[k - 1]).value, ranking.Structure(rows[k]).value);
  // The popup text names the structure and its fragments.
  const std::string text = ranking.Description(a);
  EXPECT_EQ(text.rfind("Structure " + std::to_string(ranking.Structure(a).rank) + "\r\nComposition: C5H10O1\r\nMass: 86\r\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("\r\n- methyl_ketone.sub"), std::string::npos);
}

// The rows come in the order the structures were made (oldest first); a sort by rank after any other
// gives the result list's order, newest structure first as rank 1.
TEST_F(SubstructureRankingTest, RankSortAfterOtherSortsRestoresTheResultListOrder) {
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  SubstructureRanking ranking(program_atoms);
  ranking.SetStructures(isomers, PatternSpectrum({{"C1O1", 100.0f}, {"C2H5", 50.0f}}));
  std::string message;
  ASSERT_TRUE(ranking.PrepareSpectrum(message));
  std::vector<std::size_t> order;
  ASSERT_EQ(ranking.Run(kAllFragments, {}, [&](std::size_t i) { order.push_back(i); }), StructureRanking::End::kFinished);
  ASSERT_EQ(order.size(), isomers.size());
  EXPECT_EQ(ranking.Structure(order.front()).rank, static_cast<int>(isomers.size()));
  std::vector<std::size_t> rows = order;
  ranking.Sort(rows, StructureRanking::kMatchvalue);
  ranking.Sort(rows, StructureRanking::kMass);
  ranking.Sort(rows, StructureRanking::kComposition);
  ranking.Sort(rows, StructureRanking::kStructure);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(ranking.Structure(rows[k]).rank, static_cast<int>(k + 1));
    EXPECT_TRUE(*ranking.Structure(rows[k]).Molecule() == isomers[k]) << k;
  }
}

// More names first; equal counts by the names joined, case ignored ("carbonyl" before "Ethyl", which a
// plain byte comparison would turn round).
TEST_F(SubstructureRankingTest, SubstructureColumnSortsByCountThenNamesIgnoringCase) {
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  ASSERT_GE(isomers.size(), 3u);
  SubstructureRanking ranking(program_atoms);
  ranking.SetStructures(std::vector<MOLECULE>(isomers.begin(), isomers.begin() + 3), PatternSpectrum({{"C1O1", 1.0f}}));
  ranking.Structure(0).substructureNames.insert(STRING_TG("Ethyl.sub"));
  ranking.Structure(1).substructureNames.insert(STRING_TG("carbonyl.sub"));
  ranking.Structure(2).substructureNames.insert(STRING_TG("Ethyl.sub"));
  ranking.Structure(2).substructureNames.insert(STRING_TG("aldehyde.sub"));
  std::vector<std::size_t> rows = AllRows(ranking);
  ranking.Sort(rows, StructureRanking::kDetails);
  EXPECT_EQ(rows, (std::vector<std::size_t>{2, 1, 0}));
  EXPECT_EQ(ranking.Cells(2)[4], ranking.FoundNames(2));
}

// A spectrum without peaks, or with only noise below mass 10, cannot be rated against.
TEST_F(SubstructureRankingTest, SpectrumWithoutRatablePeaksIsInvalid) {
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  const std::vector<TranSpec> spectra = {TranSpec(), workbench_testing::SpectrumOf(7, {}), workbench_testing::SpectrumOf(7, {{5, 100.0f}})};
  for (const TranSpec& s : spectra) {
    SubstructureRanking ranking(program_atoms);
    ranking.SetStructures(isomers, s);
    std::string message;
    EXPECT_FALSE(ranking.PrepareSpectrum(message));
    EXPECT_EQ(message, "Invalid spectrum !");
  }
}

// An abort or close request stops the ranking before the next structure; the rows reported stay.
TEST_F(SubstructureRankingTest, AbortAndCloseStopBeforeTheNextStructure) {
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  for (const bool close : {false, true}) {
    SubstructureRanking ranking(program_atoms);
    ranking.SetStructures(isomers, PatternSpectrum({{"C1O1", 100.0f}}));
    std::string message;
    ASSERT_TRUE(ranking.PrepareSpectrum(message));
    std::atomic<int> abort{0}, closing{0};
    int rows = 0;
    const auto end = ranking.Run(kAllFragments, {&abort, &closing}, [&](std::size_t) {
      if (++rows == 3) (close ? closing : abort) = 1;
    });
    EXPECT_EQ(end, close ? StructureRanking::End::kClosed : StructureRanking::End::kAborted);
    EXPECT_EQ(rows, 3);
  }
}

}  // namespace

namespace {

// Nothing ticked: no structure has fragment formulas and nothing of the spectrum is explained.
TEST_F(SubstructureRankingTest, NothingTickedExplainsNothing) {
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  SubstructureRanking ranking(program_atoms);
  ranking.SetStructures(isomers, PatternSpectrum({{"C1O1", 100.0f}, {"C2H5", 40.0f}}));
  std::string message;
  ASSERT_TRUE(ranking.PrepareSpectrum(message));
  ASSERT_EQ(ranking.Run({}, {}, {}), StructureRanking::End::kFinished);
  for (std::size_t i = 0; i < ranking.Count(); ++i) {
    EXPECT_EQ(ranking.Structure(i).fragmentFormulas.getHead(), nullptr);
    EXPECT_EQ(ranking.Cells(i)[3], "0.000");
    EXPECT_EQ(ranking.Cells(i)[4], "");
  }
}

}  // namespace

namespace {

// A fit that sees the stop request ends without a rating: its structure gets no row and keeps its value.
TEST_F(SubstructureRankingTest, AStoppedFitGivesNoRow) {
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  SubstructureRanking ranking(program_atoms);
  ranking.SetStructures(isomers, PatternSpectrum({{"C1O1", 100.0f}, {"C2H5", 60.0f}}));
  std::string message;
  ASSERT_TRUE(ranking.PrepareSpectrum(message));
  std::atomic<int> abort{0}, closing{0}, fit{1};
  int rows = 0;
  EXPECT_EQ(ranking.Run(kAllFragments, {&abort, &closing, &fit}, [&](std::size_t) { ++rows; }),
            StructureRanking::End::kAborted);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(ranking.Structure(0).value, 0.0f);
}

}  // namespace
