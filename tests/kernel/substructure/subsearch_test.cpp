// Embedding search: totals against RDKit's unique substructure matches over
// hydrogen-expanded molecules, the same totals over the generator's records
// of the complete structures, candidate verdicts on partial structures, and
// the caller's sets (anchor, excluded, limited).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/molecule/molecule_builder.h"
#include "kernel/substructure/pattern_builder.h"
#include "kernel/substructure/subsearch.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;
using substr_test::BuildPattern;
using substr_test::PatternBond;
using testing_support::StructureBed;

// Each search follows one sequence: build a target and a pattern, hand over the structure with
// SetStructure, start with Init, then call Next until it returns 0. A nonzero result is the
// multiplicity of one reported embedding, and Enumerate adds these up. Finished molecules are
// passed as a MOLECULE, generator records as the fill and atoms of a StructureBed with a null
// molecule. Embeddings that a partial structure leaves undecided are not returned but show up
// through hit_flag and hit_counts. Two subclasses step inside the search, one to ask for single
// verdicts, one to replace the final judgement.
struct EmbeddingCase {
  std::string name;
  long long rdkit_total = 0;
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  std::vector<std::vector<std::string>> pattern_types;
  std::vector<PatternBond> pattern_bonds;
};

// Each line is parsed by its leading tag, and lines with another tag or none are skipped. CASE
// opens a record and the other tags append to the last one, so CASE must come first: back() on an
// empty vector is undefined. A line "Q 1 2 1" adds a pattern bond between atoms 1 and 2 whose only
// allowed multiplicity is 1.
std::vector<EmbeddingCase> LoadCases() {
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/embedding_counts.txt");
  EXPECT_TRUE(in.good()) << "embedding_counts.txt missing";
  std::vector<EmbeddingCase> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "CASE") {
      out.emplace_back();
      ls >> out.back().name >> out.back().rdkit_total;
    } else if (tag == "A") {
      AtomSpec a;
      ls >> a.name >> a.hydrogens;
      out.back().atoms.push_back(a);
    } else if (tag == "B") {
      BondSpec b{};
      ls >> b.a >> b.b >> b.mult;
      out.back().bonds.push_back(b);
    } else if (tag == "P") {
      std::string element;
      ls >> element;
      out.back().pattern_types.push_back({element});
    } else if (tag == "Q") {
      int a = 0, b = 0, m = 0;
      ls >> a >> b >> m;
      out.back().pattern_bonds.push_back({a, b, {m}});
    }
  }
  return out;
}

// Sum of the multiplicities of every embedding, and the number of Next calls that reported one.
struct Totals {
  long long total = 0;
  int reported = 0;
};

// total and reported differ when hydrogens are involved: C-H on methane is reported once with
// multiplicity 4, giving total 4 and reported 1. The value 0 is reserved for the end, so it can't
// stand for an embedding.
Totals Enumerate(SUBSEARCH& s) {
  Totals t;
  for (int64_t m; (m = s.Next()) != 0;) {
    EXPECT_GT(m, 0);
    t.total += m;
    ++t.reported;
  }
  return t;
}

Totals CountInMolecule(const SUBSTR_DATA& pattern, MOLECULE& mol) {
  SUBSEARCH s;
  s.SetStructure(nullptr, nullptr, nullptr, &mol);
  s.Init(&pattern, &mol, nullptr, nullptr, nullptr, 0, 0, nullptr);
  return Enumerate(s);
}

class SubsearchTest : public testing_support::TempDirTest {};

TEST_F(SubsearchTest, TotalsInFinishedMoleculesEqualRdkit) {
  const std::vector<EmbeddingCase> cases = LoadCases();
  // A truncated data file would otherwise pass with fewer comparisons, since the loop below checks
  // just what was loaded.
  ASSERT_EQ(cases.size(), 207u);
  for (const EmbeddingCase& c : cases) {
    MOLECULE mol;
    molecule_test::Build(mol, c.name, c.atoms, c.bonds);
    SUBSTR_DATA pattern;
    BuildPattern(pattern, c.pattern_types, c.pattern_bonds);
    EXPECT_EQ(CountInMolecule(pattern, mol).total, c.rdkit_total) << c.name;
  }
}

// The same totals must come out when the search reads bonds from the generator's records. EnterAll
// has to precede the search, because open bonds would turn embeddings into undecided hits.
TEST_F(SubsearchTest, TotalsOverCompletedGeneratorRecordsEqualRdkit) {
  for (const EmbeddingCase& c : LoadCases()) {
    StructureBed bed;
    bed.Build(c.name, c.atoms, c.bonds);
    bed.EnterAll();
    SUBSTR_DATA pattern;
    BuildPattern(pattern, c.pattern_types, c.pattern_bonds);
    SUBSEARCH s;
    s.SetStructure(&bed.fill, nullptr, &bed.atoms, nullptr);
    s.Init(&pattern, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr);
    int hits = 0;
    s.hit_flag = &hits;
    EXPECT_EQ(Enumerate(s).total, c.rdkit_total) << c.name;
    EXPECT_EQ(hits, 0) << c.name << ": a complete structure leaves nothing undecided";
  }
}

// Hydrogen atoms of the pattern are placed on implicit hydrogens: one
// embedding per atom set, standing for every choice of the hydrogens.
TEST_F(SubsearchTest, HydrogenPlacementsAreReportedOnceWithTheirChoices) {
  struct Row {
    const char* what;
    std::vector<std::vector<std::string>> types;
    std::vector<PatternBond> bonds;
    std::vector<int64_t> multiplicities;  // of each reported embedding, in order
  };
  // With k pattern hydrogens on methane's four, the multiplicity is the number of ways to pick k
  // out of 4: 4 for one, 6 for two, 1 for four. Counting ordered placements would give 12 for two.
  // The last row numbers a hydrogen first and still expects 6, so the result must not depend on
  // the pattern's numbering.
  const std::vector<Row> rows = {
      {"C", {{"C"}}, {}, {1}},
      {"C-H", {{"C"}, {"H"}}, {{1, 2, {1}}}, {4}},
      {"C(H)H", {{"C"}, {"H"}, {"H"}}, {{1, 2, {1}}, {1, 3, {1}}}, {6}},
      {"C(H)(H)(H)H", {{"C"}, {"H"}, {"H"}, {"H"}, {"H"}}, {{1, 2, {1}}, {1, 3, {1}}, {1, 4, {1}}, {1, 5, {1}}}, {1}},
      {"H-C-H listed hydrogen first", {{"H"}, {"C"}, {"H"}}, {{1, 2, {1}}, {2, 3, {1}}}, {6}},
  };
  for (const Row& r : rows) {
    MOLECULE methane;
    molecule_test::Build(methane, "methane", {{"C", 4}}, {});
    SUBSTR_DATA pattern;
    BuildPattern(pattern, r.types, r.bonds);
    SUBSEARCH s;
    s.SetStructure(nullptr, nullptr, nullptr, &methane);
    s.Init(&pattern, &methane, nullptr, nullptr, nullptr, 0, 0, nullptr);
    std::vector<int64_t> got;
    for (int64_t m; (m = s.Next()) != 0;) got.push_back(m);
    EXPECT_EQ(got, r.multiplicities) << r.what;
    EXPECT_EQ(s.Next(), 0) << r.what << ": an ended enumeration stays ended";
  }
}

TEST_F(SubsearchTest, SymmetricPatternIsReportedOncePerAtomSetAndRestartsOnInit) {
  MOLECULE ethane;
  molecule_test::Build(ethane, "ethane", {{"C", 3}, {"C", 3}}, {{1, 2, 1}});
  SUBSTR_DATA pattern;
  BuildPattern(pattern, {{"C"}, {"C"}}, {{1, 2, {1}}});
  SUBSEARCH s;
  s.SetStructure(nullptr, nullptr, nullptr, &ethane);
  s.Init(&pattern, &ethane, nullptr, nullptr, nullptr, 0, 0, nullptr);
  ASSERT_EQ(s.Next(), 1);
  const std::vector<int> images = {s.image(KPOS, 1), s.image(KPOS, 2)};
  // Both assignments of the two pattern atoms cover the same atom set, and just one is reported.
  // Which one is left open, so the check accepts either.
  EXPECT_TRUE((images == std::vector<int>{1, 2}) || (images == std::vector<int>{2, 1}));
  EXPECT_EQ(s.Next(), 0);
  // Init alone restarts the ended enumeration; the molecule given to SetStructure stays in place.
  s.Init(&pattern, &ethane, nullptr, nullptr, nullptr, 0, 0, nullptr);
  EXPECT_EQ(Enumerate(s).reported, 1);
}

// The caller's sets on n-butane (C1-C2-C3-C4) with the pattern C-C, whose
// embeddings are the three bonds.
TEST_F(SubsearchTest, CallerSetsSelectTheBonds) {
  struct Row {
    const char* what;
    std::vector<int> anchor, excluded, limited;  // empty: not given
    int limited_min, limited_max;
    long long expected;
  };
  // An anchor asks for at least one of its atoms: {1, 4} keeps C1-C2 and C3-C4, though no bond
  // holds both. Excluded atoms may not be used at all, so without C2 only C3-C4 is left. For the
  // limited set the embedding's atoms in it are counted and must lie between minimum and maximum:
  // at most one of C1, C2 drops C1-C2 and leaves 2, at least two of C2, C3 leaves the middle bond.
  // The range 0 to 0 acts as an exclusion.
  const std::vector<Row> rows = {
      {"no sets", {}, {}, {}, 0, 0, 3},
      {"anchor on C4", {4}, {}, {}, 0, 0, 1},
      {"anchor on C2", {2}, {}, {}, 0, 0, 2},
      {"anchor on C1 and C4", {1, 4}, {}, {}, 0, 0, 2},
      {"C2 excluded", {}, {2}, {}, 0, 0, 1},
      {"C2 and C3 excluded", {}, {2, 3}, {}, 0, 0, 0},
      {"at most one of C1, C2", {}, {}, {1, 2}, 0, 1, 2},
      {"at least one of C1", {}, {}, {1}, 1, 2, 1},
      {"at least two of C2, C3", {}, {}, {2, 3}, 2, 2, 1},
      {"none of C2", {}, {}, {2}, 0, 0, 1},
  };
  // An empty list still gives four cleared bits, which is not the same as no set. The Init call
  // therefore looks at the list and passes a null pointer when it is empty.
  const auto bits = [](const std::vector<int>& atoms) {
    BITVEK v;
    v.ReAlloc(KPOS, 4);
    v.Clear();
    for (int a : atoms) v.Set(KPOS, a);
    return v;
  };
  for (const Row& r : rows) {
    MOLECULE butane;
    molecule_test::Build(butane, "butane", {{"C", 3}, {"C", 2}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
    SUBSTR_DATA pattern;
    BuildPattern(pattern, {{"C"}, {"C"}}, {{1, 2, {1}}});
    const BITVEK anchor = bits(r.anchor), excluded = bits(r.excluded), limited = bits(r.limited);
    SUBSEARCH s;
    s.SetStructure(nullptr, nullptr, nullptr, &butane);
    s.Init(&pattern, &butane, r.anchor.empty() ? nullptr : &anchor, r.excluded.empty() ? nullptr : &excluded,
           r.limited.empty() ? nullptr : &limited, r.limited_min, r.limited_max, nullptr);
    EXPECT_EQ(Enumerate(s).total, r.expected) << r.what;
  }
}

// Pattern C-H on ethane (three hydrogens per carbon): an embedding completed
// by a hydrogen obeys the anchor and the limited minimum like any other.
TEST_F(SubsearchTest, CallerSetsHoldWhenAHydrogenCompletesTheEmbedding) {
  struct Row {
    const char* what;
    bool anchor_on_c2, limited_c2;
    long long expected;
  };
  // Two carbons with three hydrogens each give 6, and tying the embedding to C2 by either set
  // leaves 3. The pattern's H takes no numbered atom of the molecule, so the carbon has to satisfy
  // the set.
  const std::vector<Row> rows = {
      {"no sets", false, false, 6},
      {"anchor on C2", true, false, 3},
      {"at least one of C2", false, true, 3},
  };
  for (const Row& r : rows) {
    MOLECULE ethane;
    molecule_test::Build(ethane, "ethane", {{"C", 3}, {"C", 3}}, {{1, 2, 1}});
    SUBSTR_DATA pattern;
    BuildPattern(pattern, {{"C"}, {"H"}}, {{1, 2, {1}}});
    BITVEK c2;
    c2.ReAlloc(KPOS, 2);
    c2.Clear();
    c2.Set(KPOS, 2);
    SUBSEARCH s;
    s.SetStructure(nullptr, nullptr, nullptr, &ethane);
    // The limits 1 and 2 are passed in every row. They have no effect while the limited set is
    // null, or the first row could not reach 6.
    s.Init(&pattern, &ethane, r.anchor_on_c2 ? &c2 : nullptr, nullptr, r.limited_c2 ? &c2 : nullptr, 1, 2, nullptr);
    EXPECT_EQ(Enumerate(s).total, r.expected) << r.what;
  }
}

TEST_F(SubsearchTest, SecondInitKeepsThePreparedOrderAndTakesNewSets) {
  MOLECULE butane;
  molecule_test::Build(butane, "butane", {{"C", 3}, {"C", 2}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  SUBSTR_DATA pattern;
  // The second pattern atom may be O or C. Butane has no oxygen, so every match comes from the
  // second alternative, and the total is still the three C-C bonds.
  BuildPattern(pattern, {{"C"}, {"O", "C"}}, {{1, 2, {1}}});
  SUBSEARCH s;
  s.SetStructure(nullptr, nullptr, nullptr, &butane);
  VEK_2D<uint8_t> candidates;
  s.Init(&pattern, &butane, nullptr, nullptr, nullptr, 0, 0, &candidates);
  // A copy taken before the second Init, so that the comparison below sets the old order against
  // the one in the search then.
  const VEK_1D<int16_t> order = s.order;
  ASSERT_EQ(candidates.X1Used(), 2);
  // The table has a row per pattern atom and a column per molecule atom; 1 everywhere means each
  // carbon qualifies for both pattern atoms.
  for (int j = 1; j <= 2; ++j)
    for (int d = 1; d <= 4; ++d) EXPECT_EQ(candidates(KPOS, j, d), 1) << j << "," << d;
  EXPECT_EQ(Enumerate(s).total, 3);
  BITVEK excluded;
  excluded.ReAlloc(KPOS, 4);
  excluded.Clear();
  excluded.Set(KPOS, 1);
  // Same pattern, new set: C1 is excluded, which removes C1-C2 and leaves two bonds. The order
  // must be unchanged.
  s.Init(&pattern, &butane, nullptr, &excluded, nullptr, 0, 0, nullptr);
  EXPECT_TRUE(s.order == order);
  EXPECT_EQ(Enumerate(s).total, 2);
}

// Candidate verdicts with one placed atom, over propane's atom states
// (C1 and C3 take one bond, C2 two) with some of its bonds entered.
class Probe : public SUBSEARCH {
 public:
  // Imitates the search at depth 1: the first atom in search order gets an image, and Compatible
  // judges the second one. Init must have run, since it provides order. Image and depth are put
  // back to -1 and 0 so the object looks unplaced again. The verdicts are 0 for impossible, 1 for
  // settled and fitting, 2 for undecided.
  uint8_t Verdict(int first_image, int second_image) {
    const int first = order(KPOS, 1), second = order(KPOS, 2);
    image(KPOS, first) = static_cast<int16_t>(first_image);
    depth_ = 1;
    const uint8_t v = Compatible(second, second_image, false);
    image(KPOS, first) = -1;
    depth_ = 0;
    return v;
  }
};

TEST_F(SubsearchTest, CandidateVerdictsOnPartialStructures) {
  struct Row {
    const char* what;
    std::vector<int> pattern_cell;  // allowed multiplicities of the pattern pair; {0}: not bonded
    uint8_t closed;
    std::vector<BondSpec> entered;
    int first_image, second_image;
    uint8_t expected;
  };
  // The traces rest on C1 and C3 taking one bond each. Once C1-C2 is entered, C1 is full and C1-C3
  // can no longer come: a bonded pattern gets 0, and a closed unbonded one gets 1 because the gap
  // is final. With nothing entered the same pair may still be bonded, hence 2. While closed is 0,
  // an unbonded pattern pair accepts a bond between its images; with closed at 1 that bond gives
  // 0.
  const std::vector<Row> rows = {
      {"bonded pattern on a bond", {1}, 0, {{1, 2, 1}}, 1, 2, 1},
      {"bonded pattern, bond still open", {1}, 0, {}, 1, 2, 2},
      {"bonded pattern, one image saturated", {1}, 0, {{1, 2, 1}}, 1, 3, 0},
      {"bonded pattern, wrong multiplicity", {2}, 0, {{1, 2, 1}}, 2, 1, 0},
      {"bonded pattern, either multiplicity", {2, 1}, 0, {{1, 2, 1}}, 2, 1, 1},
      {"unbonded pattern on a bond", {0}, 0, {{1, 2, 1}}, 1, 2, 1},
      {"closed: unbonded pattern on a bond", {0}, 1, {{1, 2, 1}}, 1, 2, 0},
      {"closed: unbonded pattern, bond may come", {0}, 1, {}, 1, 3, 2},
      {"closed: unbonded pattern, image saturated", {0}, 1, {{1, 2, 1}}, 1, 3, 1},
      {"closed: bonded pattern, bond still open", {1}, 1, {}, 1, 2, 2},
      {"closed: bonded pattern, one image saturated", {1}, 1, {{1, 2, 1}}, 1, 3, 0},
      {"closed: bonded pattern, wrong multiplicity", {2}, 1, {{1, 2, 1}}, 2, 1, 0},
      {"closed: bonded pattern on a bond", {1}, 1, {{1, 2, 1}}, 1, 2, 1},
  };
  for (const Row& r : rows) {
    StructureBed bed;
    bed.Build("propane", {{"C", 3}, {"C", 2}, {"C", 3}}, r.entered);
    // Build got just the row's bonds, so entering all of them yields the partial state under test.
    // What is still missing shows only in the capacities set next.
    bed.EnterAll();
    // The capacities are those of propane whatever is entered.
    bed.atoms.capacities(KPOS, 1) = 1;
    bed.atoms.capacities(KPOS, 2) = 2;
    bed.atoms.capacities(KPOS, 3) = 1;
    SUBSTR_DATA pattern;
    // Unbonded pattern atoms may carry a fourth hydrogen count only as any atom; keep them carbons.
    BuildPattern(pattern, {{"C"}, {"C"}}, {{1, 2, r.pattern_cell}});
    Probe p;
    p.closed = r.closed;
    p.SetStructure(&bed.fill, nullptr, &bed.atoms, nullptr);
    p.Init(&pattern, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(p.Verdict(r.first_image, r.second_image), r.expected) << r.what;
  }
}

// Over a growing propane the pattern C-C is undecided until its bonds are in.
TEST_F(SubsearchTest, PartialStructureReportsUndecidedHitsUntilComplete) {
  StructureBed bed;
  bed.Build("propane", {{"C", 3}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}});
  SUBSTR_DATA pattern;
  BuildPattern(pattern, {{"C"}, {"C"}}, {{1, 2, {1}}});
  // With no bond entered nothing is settled; with C1-C2 there is one embedding while C2-C3 is
  // still open; with both there are two and nothing is open. The total and the undecided hits are
  // therefore checked separately for each k.
  const std::vector<long long> expected_total = {0, 1, 2};
  const std::vector<bool> expected_open = {true, true, false};
  for (int k = 0; k <= 2; ++k) {
    bed.EnterPrefix(k);
    SUBSEARCH s;
    int hits = 0;
    VEK_2D<int> table;
    table.REALLOC(KPOS, 3, 3);
    table.X1Used() = 3;
    s.hit_flag = &hits;
    s.hit_counts = &table;
    // Rows are 1-based while k starts at 0. The sum below reads this row across the three atoms,
    // so it must name the same k + 1.
    s.hit_row = k + 1;
    s.SetStructure(&bed.fill, nullptr, &bed.atoms, nullptr);
    s.Init(&pattern, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(Enumerate(s).total, expected_total[static_cast<std::size_t>(k)]) << k << " bonds";
    EXPECT_EQ(hits > 0, expected_open[static_cast<std::size_t>(k)]) << k << " bonds";
    int counted = 0;
    for (int a = 1; a <= 3; ++a) counted += table(KPOS, k + 1, a);
    EXPECT_EQ(counted > 0, expected_open[static_cast<std::size_t>(k)]) << k << " bonds";
  }
}

// A judge that leaves every complete embedding undecided: nothing is
// reported, and each completion raises the caller's flag.
class Undecided : public SUBSEARCH {
 public:
  // Unplaced pattern atoms have a negative image. As long as one is left the answer is 1, which
  // lets the search go deeper; 2 comes only when all n_ atoms are placed. Answering 2 earlier
  // would judge placements that are not complete.
  uint8_t AcceptEmbedding() override {
    for (int j = 1; j <= n_; ++j)
      if (image(KPOS, j) < 0) return 1;
    return 2;
  }
};

TEST_F(SubsearchTest, UndecidedCompletionsAreCountedNotReported) {
  MOLECULE butane;
  molecule_test::Build(butane, "butane", {{"C", 3}, {"C", 2}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  SUBSTR_DATA pattern;
  BuildPattern(pattern, {{"C"}, {"C"}}, {{1, 2, {1}}});
  Undecided s;
  int hits = 0;
  s.hit_flag = &hits;
  s.SetStructure(nullptr, nullptr, nullptr, &butane);
  s.Init(&pattern, &butane, nullptr, nullptr, nullptr, 0, 0, nullptr);
  // One call runs through all three bonds: each completion is undecided, so none stops the search,
  // and it ends with 0. Only the flag shows that something was found.
  EXPECT_EQ(s.Next(), 0);
  EXPECT_GT(hits, 0);
}

TEST_F(SubsearchTest, StructureBedReadsAMolfileAndEntersItsBondsInOrder) {
  const std::string molfile =
      "ethanol\n  test\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    2.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\nM  END\n";
  std::istringstream in(molfile);
  StructureBed bed;
  ASSERT_TRUE(bed.ReadMolfile(in));
  EXPECT_EQ(bed.atoms.atomCount, 3);
  // The file lists no hydrogens; they follow from the valences: 4 - 1 = 3 on the first carbon, 2 -
  // 1 = 1 on the oxygen. Reading leaves all bonds unentered.
  EXPECT_EQ(bed.atoms.hydrogens(KPOS, 1), 3);
  EXPECT_EQ(bed.atoms.hydrogens(KPOS, 3), 1);
  EXPECT_EQ(bed.Entered(), 0);
  // The first step enters 1-2, the first bond line of the file, and leaves 2-3 at multiplicity 0.
  EXPECT_TRUE(bed.EnterNext());
  EXPECT_EQ(bed.fill.multiplicity(KPOS, 1, 2), 1);
  EXPECT_EQ(bed.fill.multiplicity(KPOS, 2, 3), 0);
  bed.EnterAll();
  EXPECT_TRUE(bed.Complete());
  EXPECT_FALSE(bed.EnterNext());
  // A prefix shorter than the current state takes bonds back: 2-3 disappears and the bond order
  // sum of atom 2 falls from 2 to 1.
  bed.EnterPrefix(1);
  EXPECT_EQ(bed.fill.multiplicity(KPOS, 2, 3), 0);
  EXPECT_EQ(bed.fill.bondOrderSum(KPOS, 2), 1);
}

}  // namespace
