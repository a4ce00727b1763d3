// The ranking by fragmentation: reaction folders, the mechanisms handed to the fragment generator, the
// fragments of the isomers of C5H10O, the Fragments column and the structures handed to the viewer.
#include "workbench/fragment_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "workbench/structure_rating.h"
#include "ranking_fixture.h"

namespace {

using ranking_testing::RankingTest;

std::vector<std::string> NamesOf(const std::vector<karven4::Reaction>& list) {
  std::vector<std::string> out;
  for (const karven4::Reaction& r : list) out.push_back(r.Name());
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FragmentRankingTest : public RankingTest {
 protected:
  // A folder of its own under the installation, holding copies of test reaction files.
  std::string Folder(const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string folder = root() + "rxn_case/";
    std::filesystem::create_directories(folder);
    for (const auto& [name, text] : files) std::ofstream(folder + name, std::ios::binary) << text;
    return folder;
  }
  static std::string Rxn(const char* name) { return ReadAll(std::string(KARVEN_TEST_DATA "/rxn/") + name); }
  // A reaction record under another name (the fourth line of its header).
  static std::string Named(std::string text, const std::string& name) {
    std::size_t at = 0;
    for (int line = 0; line < 3; ++line) at = text.find('\n', at) + 1;
    return text.replace(at, text.find('\n', at) - at, name);
  }
};

// Unnamed mechanisms are numbered within their kind in the order read (files by name).
TEST_F(FragmentRankingTest, UnnamedMechanismsAreNumberedByKind) {
  const ReactionSet set = LoadReactions(ms_paths.rxn_dir, true);
  EXPECT_EQ(NamesOf(set.ionisations), (std::vector<std::string>{"Ionisation 0", "Ionisation 1", "Ionisation 2"}));
  EXPECT_EQ(NamesOf(set.fragmentations), (std::vector<std::string>{"Fragmentation 0", "Fragmentation 1"}));
  EXPECT_TRUE(set.warnings.empty());
  // Without naming (as the Expert Mode reads them) the names stay empty.
  const ReactionSet plain = LoadReactions(ms_paths.rxn_dir, false);
  EXPECT_EQ(NamesOf(plain.ionisations), (std::vector<std::string>(3, "")));
}

// A damaged reaction ends its file with a warning naming file and position; the reactions before it and
// the other files count; a sub-folder is not read.
TEST_F(FragmentRankingTest, DamagedReactionEndsItsFileWithAWarning) {
  std::string damaged = Rxn("cleave_oc.rxn");
  damaged.replace(damaged.rfind("  2  0  0"), 9, "  1  0  0");  // a product of fewer atoms than the educt
  const std::string folder = Folder({{"a.rxn", Rxn("ionise_c.rxn") + damaged + Rxn("ionise_o.rxn")},
                                     {"b.rxn", Rxn("cleave_cc.rxn")}});
  std::filesystem::create_directories(folder + "sub.rxn");
  const ReactionSet set = LoadReactions(folder, true);
  EXPECT_EQ(set.ionisations.size(), 1u);
  EXPECT_EQ(set.fragmentations.size(), 1u);
  ASSERT_EQ(set.warnings.size(), 1u);
  EXPECT_NE(set.warnings[0].find(folder + "a.rxn"), std::string::npos) << set.warnings[0];
  EXPECT_NE(set.warnings[0].find("reaction 2 at byte " + std::to_string(Rxn("ionise_c.rxn").size())), std::string::npos)
      << set.warnings[0];
}

// Two mechanisms of one name give two equal lines; both lines ticked hand each mechanism twice.
TEST_F(FragmentRankingTest, EveryTickedLineHandsEveryMechanismOfItsName) {
  const std::string folder = Folder({{"a.rxn", Named(Rxn("cleave_cc.rxn"), "alpha")},
                                     {"b.rxn", Named(Rxn("cleave_oc.rxn"), "alpha")},
                                     {"c.rxn", Named(Rxn("ionise_o.rxn"), "O+.")}});
  FragmentRanking ranking(program_atoms);
  ranking.SetReactions(LoadReactions(folder, true));
  EXPECT_EQ(NamesOf(ranking.Reactions().fragmentations), (std::vector<std::string>{"alpha", "alpha"}));
  EXPECT_EQ(ranking.Mechanisms(false, "alpha").size(), 2u);
  karven4::FragmentGener generator;
  ranking.HandMechanisms(generator, {"O+."}, {"alpha", "alpha"});
  EXPECT_EQ(generator.ionisationReactions.size(), 1u);
  ASSERT_EQ(generator.fragmentationReactions.size(), 4u);
  for (const karven4::Reaction& r : generator.fragmentationReactions) EXPECT_EQ(r.Name(), "alpha");
}

class FragmentRunTest : public FragmentRankingTest {
 protected:
  void Rank(const std::vector<std::string>& ionisations, const std::vector<std::string>& fragmentations) {
    isomers = Isomers("C5H10O1");
    ranking.SetReactions(LoadReactions(ms_paths.rxn_dir, true));
    ranking.SetStructures(isomers, PatternSpectrum({{"C2H5", 100.0f}, {"C3H7", 60.0f}, {"C2H3O1", 90.0f}}));
    std::string message;
    ASSERT_TRUE(ranking.PrepareSpectrum(message));
    ASSERT_EQ(ranking.Run(ionisations, fragmentations, {}, [&](std::size_t i) { rows.push_back(i); }),
              StructureRanking::End::kFinished);
    ASSERT_EQ(rows.size(), isomers.size());
  }
  std::vector<MOLECULE> isomers;
  FragmentRanking ranking{program_atoms};
  std::vector<std::size_t> rows;
};

// With nothing ticked each structure yields its own formula only.
TEST_F(FragmentRunTest, NothingTickedYieldsTheStructuresOwnFormula) {
  Rank({}, {});
  for (std::size_t i = 0; i < ranking.Count(); ++i) {
    const MOLECULE_MM& s = ranking.Structure(i);
    ASSERT_NE(s.fragmentFormulas.getHead(), nullptr);
    EXPECT_EQ(s.fragmentFormulas.getHead()->next, nullptr);
    EXPECT_EQ(s.fragmentFormulas.getHead()->value.ToString(), "C5H10O1");
    EXPECT_EQ(ranking.FragmentMasses(i), " 86");
  }
}

// Every fragment is a sub-formula of the
// structure with a charge, the mass list holds the formulas' masses, and a structure that gives the
// acylium ion C2H3O+ (pentan-2-one: CH3-CO+) explains the spectrum better than cyclopentanol, which cannot.
TEST_F(FragmentRunTest, FragmentsAreSubFormulasAndTheirMassesFormTheList) {
  Rank({"Ionisation 0", "Ionisation 1", "Ionisation 2"}, {"Fragmentation 0", "Fragmentation 1"});
  for (std::size_t i = 0; i < ranking.Count(); ++i) {
    const MOLECULE_MM& s = ranking.Structure(i);
    EmpForm whole(program_atoms, "C5H10O1");
    std::vector<int> masses;
    for (const ListElem<EmpForm>* e = s.fragmentFormulas.getHead(); e != nullptr; e = e->next) {
      EXPECT_TRUE(whole.Contains(e->value)) << e->value.ToString();
      masses.push_back(e->value.mass);
    }
    std::vector<int> listed;
    for (const ListElem<int32_t>* e = s.integers.getHead(); e != nullptr; e = e->next) listed.push_back(e->value);
    std::sort(masses.begin(), masses.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(masses, listed);
    EXPECT_NE(std::find(listed.begin(), listed.end(), 86), listed.end());
  }
  const std::vector<ranking_testing::FixtureIsomer> fixture = ranking_testing::ReadIsomerFixture();
  const MOLECULE* ketone = BySmiles(isomers, fixture, "CCCC(C)=O");
  const MOLECULE* alcohol = BySmiles(isomers, fixture, "OC1CCCC1");
  ASSERT_NE(ketone, nullptr);
  ASSERT_NE(alcohol, nullptr);
  float ketoneRating = -1, alcoholRating = -1;
  for (std::size_t i = 0; i < ranking.Count(); ++i) {
    if (*ranking.Structure(i).Molecule() == *ketone) ketoneRating = ranking.Structure(i).value;
    if (*ranking.Structure(i).Molecule() == *alcohol) alcoholRating = ranking.Structure(i).value;
  }
  EXPECT_LT(ketoneRating, alcoholRating);
}

// Fragments column: element by element from the head, a prefix first; popup text; View hands over the
// rows given, in that order, named by their match.
TEST_F(FragmentRunTest, FragmentsColumnSortsPrefixFirstAndViewKeepsDisplayOrder) {
  Rank({}, {});
  auto set = [&](std::size_t i, std::vector<int> masses) {
    ranking.Structure(i).integers.clear();
    for (auto m = masses.rbegin(); m != masses.rend(); ++m) ranking.Structure(i).integers.BaseList<int32_t>::insert(*m);
  };
  set(0, {29, 57, 86});
  set(1, {29, 57});
  set(2, {29, 43});
  EXPECT_EQ(ranking.FragmentMasses(0), " 29 57 86");
  EXPECT_LT(ranking.Compare(1, 0, StructureRanking::kDetails), 0);
  EXPECT_GT(ranking.Compare(0, 1, StructureRanking::kDetails), 0);
  EXPECT_LT(ranking.Compare(2, 1, StructureRanking::kDetails), 0);
  EXPECT_EQ(ranking.Compare(0, 0, StructureRanking::kDetails), 0);
  std::vector<std::size_t> display = {0, 1, 2};
  ranking.Sort(display, StructureRanking::kDetails);
  EXPECT_EQ(display, (std::vector<std::size_t>{2, 1, 0}));
  const std::string text = ranking.Description(0);
  EXPECT_NE(text.find("\r\nFound Fragments:\r\n29 57 86 "), std::string::npos) << text;
  EXPECT_NE(text.find("Matchvalue: " + MatchText(ranking.Structure(0).value) + "\r\n"), std::string::npos);

  const std::vector<structure_handover::Item> viewed = ranking.ViewList({display[2], display[0]});
  ASSERT_EQ(viewed.size(), 2u);
  EXPECT_EQ(viewed[0].molecule, ranking.Structure(0).Molecule());
  EXPECT_EQ(viewed[1].molecule, ranking.Structure(2).Molecule());
  EXPECT_EQ(viewed[0].rating, ranking.Structure(0).value);
  EXPECT_EQ(viewed[1].rating, ranking.Structure(2).value);
}

// Close during a run ends it at the next fragment, abort likewise; the rows reported stay.
TEST_F(FragmentRankingTest, AbortAndCloseStopAtTheNextFragment) {
  const std::vector<MOLECULE> isomers = Isomers("C5H10O1");
  for (const bool close : {false, true}) {
    FragmentRanking ranking(program_atoms);
    ranking.SetReactions(LoadReactions(ms_paths.rxn_dir, true));
    ranking.SetStructures(isomers, PatternSpectrum({{"C2H5", 100.0f}}));
    std::string message;
    ASSERT_TRUE(ranking.PrepareSpectrum(message));
    std::atomic<int> abort{0}, closing{0};
    int rows = 0;
    const auto end = ranking.Run({"Ionisation 0"}, {"Fragmentation 0"}, {&abort, &closing}, [&](std::size_t) {
      if (++rows == 2) (close ? closing : abort) = 1;
    });
    EXPECT_EQ(end, close ? StructureRanking::End::kClosed : StructureRanking::End::kAborted);
    EXPECT_EQ(rows, 2);
  }
}

}  // namespace
