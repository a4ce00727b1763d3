// The tester: formula test against a formula's atom counts, the stack of
// accepted embeddings, and the type and bond conditions of the base part,
// over finished molecules and partial structures.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kernel/input/brutto_weich.h"
#include "kernel/molecule/molecule_builder.h"
#include "kernel/substructure/pattern_builder.h"
#include "kernel/substructure/subsearch.h"
#include "kernel/substructure/substr_tester.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using substr_test::BuildPattern;
using substr_test::PatternBond;
using testing_support::StructureBed;
using testing_support::WarningsOf;

struct TesterFormulaAtom {
  std::string name;
  int valence, max_count;
};

// A formula of neutral atoms, one type per name, judged by its maximum counts.
void BuildTesterFormula(BRUTTO_WEICH& f, const std::vector<TesterFormulaAtom>& atoms) {
  const int n = static_cast<int>(atoms.size());
  f.atomnamen.ReAlloc(KPOS, n);
  f.atomnamen.x1_used = n;
  f.atom_max_anz.ReAlloc(KPOS, n);
  f.atom_max_anz.x1_used = n;
  f.atomtypen.ReAlloc(KPOS, n);
  f.atomtypen.X1Used() = n;
  f.atomtyp_max.REALLOC(KPOS, n, 1);
  f.atomtyp_max.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    const TesterFormulaAtom& a = atoms[static_cast<std::size_t>(i - 1)];
    f.atomnamen(KPOS, i) = a.name.c_str();
    f.atom_max_anz(KPOS, i) = static_cast<int16_t>(a.max_count);
    f.atomtypen.ReAlloc(KPOS, i, 1);
    f.atomtypen.X2Used(KPOS, i) = 1;
    ATOMTYP& t = f.atomtypen(KPOS, i, 1);
    t.name = a.name.c_str();
    t.valence = static_cast<int8_t>(a.valence);
    f.atomtyp_max.X2Used(KPOS, i) = 1;
    f.atomtyp_max(KPOS, i, 1) = static_cast<int16_t>(a.max_count);
  }
}

class SubstrTesterTest : public testing_support::TempDirTest {};

TEST_F(SubstrTesterTest, FormulaTestAgainstAtomCounts) {
  struct Row {
    const char* what;
    std::vector<std::vector<std::string>> types;
    int min_count;
    bool full_test;
    bool expected;
    bool possible_after;
    std::string warning;
  };
  const std::vector<Row> rows = {
      {"C or N without N, required", {{"C", "N"}}, 1, true, false, true,
       "SUBSTR(pattern): atoms(1) is not possible !\n"},
      {"C or N without N, not required", {{"C", "N"}}, 0, true, true, true, ""},
      {"N alone without N, min 0", {{"N"}}, 0, true, true, false, ""},
      {"N or S without either, min -1", {{"N", "S"}}, -1, true, true, true, ""},
      {"three O in O2, required", {{"O"}, {"O"}, {"O"}}, 1, true, false, true,
       "SUBSTR(pattern): type of atoms(1) can't occur 3-times !\n"},
      {"three O in O2, min 0", {{"O"}, {"O"}, {"O"}}, 0, true, true, false, ""},
      {"two O in O2", {{"O"}, {"O"}}, 1, true, true, true, ""},
      {"any atoms only", {{"A"}, {"A"}, {"A"}}, 1, true, true, true, ""},
      {"no full test", {{"N"}}, 1, false, true, true, ""},
  };
  BRUTTO_WEICH formula;
  BuildTesterFormula(formula, {{"C", 4, 2}, {"O", 2, 2}, {"H", 1, 6}});
  for (const Row& r : rows) {
    SUBSTR_TESTER t;
    BuildPattern(t, r.types, {});
    t.possible = true;
    bool result = !r.expected;
    const std::string warnings = WarningsOf([&] { result = t.TestFormula(&formula, r.min_count, r.full_test); });
    EXPECT_EQ(result, r.expected) << r.what;
    EXPECT_EQ(t.possible, r.possible_after) << r.what;
    EXPECT_EQ(warnings, r.warning) << r.what;
  }
}

std::vector<int16_t> Row(const SUBSTR_TESTER& t, int r) {
  std::vector<int16_t> v;
  for (int i = 1; i <= t.AtomCount(); ++i) v.push_back(t.embeddings(KPOS, r, i));
  return v;
}

VEK_1D<int16_t> TesterEmbedding(const std::vector<int16_t>& images) {
  VEK_1D<int16_t> e;
  e.ReAlloc(KPOS, static_cast<int>(images.size()));
  e.x1_used = static_cast<int>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) e(KPOS, static_cast<int>(i) + 1) = images[i];
  return e;
}

TEST_F(SubstrTesterTest, StackFollowsTheSearchPath) {
  MOLECULE propane;
  molecule_test::Build(propane, "propane", {{"C", 3}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}});
  SUBSTR_TESTER t;
  BuildPattern(t, {{"C"}, {"C"}, {"C"}}, {{1, 2, {1}}, {2, 3, {1}}});
  t.MOL_ACCESS_MOL::Init(&propane);
  struct Step {
    std::vector<int16_t> e;
    int depth_after;
  };
  const std::vector<Step> steps = {
      {{2, -1, -1}, 1},  // first call: becomes row 1
      {{2, -1, -1}, 1},  // the same again: popped and pushed
      {{2, 1, -1}, 2},   // one more atom: pushed above
      {{2, 1, 3}, 3},
      {{2, 3, -1}, 2},  // conflicts with the top two rows: both popped
  };
  for (const Step& s : steps) {
    EXPECT_EQ(t.TestEmbedding(TesterEmbedding(s.e), false), 1);
    ASSERT_EQ(t.Depth(), s.depth_after);
    EXPECT_EQ(Row(t, t.Depth()), s.e);
  }
  EXPECT_EQ(Row(t, 1), (std::vector<int16_t>{2, -1, -1}));
  t.ClearEmbeddings();
  EXPECT_EQ(t.Depth(), 0);
}

void SetTypeCondition(SUBSTR_DATA& s, const std::vector<int>& atoms, const std::string& type, int lo, int hi) {
  s.typ_sets.REALLOC(KPOS, 1, static_cast<int>(atoms.size()));
  s.typ_sets.X1Used() = 1;
  s.typ_sets.X2Used(KPOS, 1) = static_cast<int>(atoms.size());
  for (std::size_t k = 0; k < atoms.size(); ++k) s.typ_sets(KPOS, 1, static_cast<int>(k) + 1) = static_cast<int16_t>(atoms[k]);
  s.typ_types.ReAlloc(KPOS, 1);
  s.typ_types.X1Used() = 1;
  s.typ_types.ReAlloc(KPOS, 1, 1);
  s.typ_types.X2Used(KPOS, 1) = 1;
  s.typ_types(KPOS, 1, 1).name = type.c_str();
  s.typ_types(KPOS, 1, 1).valence = static_cast<int8_t>(substr_test::UsualValence(type));
  for (VEK_1D<int16_t>* v : {&s.typ_min, &s.typ_max}) {
    v->ReAlloc(KPOS, 1);
    v->x1_used = 1;
  }
  s.typ_min(KPOS, 1) = static_cast<int16_t>(lo);
  s.typ_max(KPOS, 1) = static_cast<int16_t>(hi);
}

// Pattern A-A (any atoms) with a type condition on both atoms, over
// methanol (C1 with three hydrogens, O2 with one).
TEST_F(SubstrTesterTest, TypeConditionVerdicts) {
  struct Row {
    const char* what;
    std::string type;
    int lo, hi;
    std::vector<int16_t> e;
    uint8_t expected;
  };
  const std::vector<Row> rows = {
      // The other atom may still match: an incomplete set decides nothing.
      {"two C wanted, one placed and matching", "C", 2, 2, {1, -1}, 1},
      {"two C wanted, both placed, one matching", "C", 2, 2, {1, 2}, 0},
      {"one C wanted, both placed", "C", 1, 1, {1, 2}, 1},
      {"no C allowed", "C", 0, 0, {1, -1}, 0},
      {"one H wanted, hydrogen image", "H", 1, 1, {1, 0}, 1},
      {"no H allowed, hydrogen image", "H", 0, 0, {2, 0}, 0},
  };
  for (const Row& r : rows) {
    MOLECULE methanol;
    molecule_test::Build(methanol, "methanol", {{"C", 3}, {"O", 1}}, {{1, 2, 1}});
    SUBSTR_TESTER t;
    BuildPattern(t, {{"A"}, {"A"}}, {{1, 2, {1}}});
    SetTypeCondition(t, {1, 2}, r.type, r.lo, r.hi);
    t.MOL_ACCESS_MOL::Init(&methanol);
    EXPECT_EQ(t.TestEmbedding(TesterEmbedding(r.e), false), r.expected) << r.what;
  }
}

void SetEdgeCondition(SUBSTR_DATA& s, int a, int b, const std::vector<int>& bounds) {
  s.edge_sets.ReAlloc(KPOS, 1);
  s.edge_sets.X1Used() = 1;
  s.edge_sets.ReAlloc(KPOS, 1, 1);
  s.edge_sets.X2Used(KPOS, 1) = 1;
  s.edge_sets(KPOS, 1, 1) = INT_PAIR{a, b};
  VEK_1D<int16_t>* fields[] = {&s.edge1_min, &s.edge1_max, &s.edge2_min, &s.edge2_max, &s.edge3_min, &s.edge3_max};
  for (int k = 0; k < 6; ++k) {
    fields[k]->ReAlloc(KPOS, 1);
    fields[k]->x1_used = 1;
    (*fields[k])(KPOS, 1) = static_cast<int16_t>(bounds[static_cast<std::size_t>(k)]);
  }
}

// Pattern A . A (not bonded) with a bond condition on the pair, over the
// partial structure of ethene (C1=C2) with one bond order of two entered.
TEST_F(SubstrTesterTest, BondConditionVerdicts) {
  struct Row {
    const char* what;
    std::vector<int> bounds;  // min and max of single, double, triple
    int capacity;             // of each carbon: 2 leaves a free valence, 1 saturates
    std::vector<int16_t> e;
    uint8_t expected;
  };
  const std::vector<Row> rows = {
      {"double wanted on a single bond, free valence", {0, 9, 1, 9, 0, 9}, 2, {1, 2}, 2},
      {"double wanted on a single bond, saturated", {0, 9, 1, 9, 0, 9}, 1, {1, 2}, 0},
      {"single wanted on a single bond", {1, 1, 0, 9, 0, 9}, 1, {1, 2}, 1},
      {"no single allowed", {0, 0, 0, 9, 0, 9}, 2, {1, 2}, 0},
      {"hydrogen pair counts as single", {0, 0, 0, 9, 0, 9}, 2, {1, 0}, 0},
      {"hydrogen pair fills a single minimum", {1, 1, 0, 9, 0, 9}, 2, {1, 0}, 1},
      {"pair not placed yet", {0, 9, 1, 9, 0, 9}, 1, {1, -1}, 1},
  };
  for (const Row& r : rows) {
    StructureBed bed;
    bed.Build("ethene", {{"C", 2}, {"C", 2}}, {{1, 2, 1}});
    bed.EnterAll();
    bed.atoms.capacities(KPOS, 1) = static_cast<uint8_t>(r.capacity);
    bed.atoms.capacities(KPOS, 2) = static_cast<uint8_t>(r.capacity);
    SUBSTR_TESTER t;
    BuildPattern(t, {{"A"}, {"A"}}, {});
    SetEdgeCondition(t, 1, 2, r.bounds);
    t.AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    EXPECT_EQ(t.TestEmbedding(TesterEmbedding(r.e), false), r.expected) << r.what;
  }
}

// The restriction's own search asks the tester: a type condition that allows
// exactly one carbon in the pattern C-(C or O) leaves, of butanol's four
// bonds, the one to the oxygen.
TEST_F(SubstrTesterTest, SearchAsksTheTesterForEachEmbedding) {
  MOLECULE butanol;
  molecule_test::Build(butanol, "butanol", {{"C", 3}, {"C", 2}, {"C", 2}, {"C", 2}, {"O", 1}},
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}});
  SUBSTR_TESTER t;
  BuildPattern(t, {{"C"}, {"C", "O"}}, {{1, 2, {1}}});
  SetTypeCondition(t, {1, 2}, "C", 1, 1);
  SUBSEARCH s;
  s.accept_mode = 3;
  s.SetStructure(&t, nullptr, nullptr, nullptr, &butanol);
  s.Init(&t, &butanol, nullptr, nullptr, nullptr, 0, 0, nullptr);
  t.ClearEmbeddings();
  int found = 0;
  while (s.Next() != 0) {
    ++found;
    EXPECT_EQ(s.image(KPOS, 2), 5);
    EXPECT_EQ(s.image(KPOS, 1), 4);
  }
  EXPECT_EQ(found, 1);
  s.accept_mode = 1;
  s.Init(&t, &butanol, nullptr, nullptr, nullptr, 0, 0, nullptr);
  found = 0;
  while (s.Next() != 0) ++found;
  EXPECT_EQ(found, 4);
}

// Two searches with their own testers in two threads, as a generator worker
// and a ranking worker run them: each gets the answer it gets alone (a
// ThreadSanitizer build of this test shows whether they share state).
TEST_F(SubstrTesterTest, TwoTestersInTwoThreadsAgreeWithOneThread) {
  const auto count = [](int chain) {
    std::vector<molecule_test::AtomSpec> atoms;
    std::vector<molecule_test::BondSpec> bonds;
    for (int i = 1; i <= chain; ++i) atoms.push_back({"C", (i == 1 || i == chain) ? 3 : 2});
    for (int i = 1; i < chain; ++i) bonds.push_back({i, i + 1, 1});
    MOLECULE mol;
    molecule_test::Build(mol, "alkane", atoms, bonds);
    SUBSTR_TESTER t;
    BuildPattern(t, {{"C"}, {"C"}, {"C"}}, {{1, 2, {1}}, {2, 3, {1}}});
    SetTypeCondition(t, {1, 2, 3}, "C", 1, 3);
    long long total = 0;
    for (int round = 0; round < 50; ++round) {
      SUBSEARCH s;
      s.accept_mode = 3;
      s.SetStructure(&t, nullptr, nullptr, nullptr, &mol);
      s.Init(&t, &mol, nullptr, nullptr, nullptr, 0, 0, nullptr);
      t.ClearEmbeddings();
      for (int64_t m; (m = s.Next()) != 0;) total += m;
    }
    return total;
  };
  long long a = 0, b = 0;
  std::thread first([&] { a = count(12); });
  std::thread second([&] { b = count(9); });
  first.join();
  second.join();
  // A chain of n carbons holds n - 2 three-carbon paths.
  EXPECT_EQ(a, 50 * 10);
  EXPECT_EQ(b, 50 * 7);
}

}  // namespace
