#include "kernel/symmetry/can_hash.h"

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/symmetry/symmetry_molecules.h"
#include "support/temp_dir_test.h"

namespace {

using symmetry_molecules::Atom;
using symmetry_molecules::Bond;
using symmetry_molecules::Spec;
using testing_support::TempDirTest;

class CanHashTest : public TempDirTest {};

const std::vector<Spec>& Fixture() {
  static const std::vector<Spec> all = symmetry_molecules::ReadFixture(KARVEN_TEST_DATA "/canon_molecules.txt");
  return all;
}

const Spec& Named(const std::string& name) { return *symmetry_molecules::Find(Fixture(), name); }

bool Insert(CANHASH& store, const Spec& s, bool mitAUT = false) {
  MOLECULE m;
  symmetry_molecules::Fill(s, m);
  return store.InsertIfNew(&m, mitAUT);
}

Spec Relabeled(const Spec& s, std::mt19937& rng) {
  return symmetry_molecules::Renumber(s, symmetry_molecules::RandomPermutation(static_cast<int>(s.atoms.size()), rng),
                                      rng);
}

// A carbon skeleton: every vertex a carbon with hydrogens up to valence 4.
Spec Skeleton(int n, const std::vector<std::pair<int, int>>& edges) {
  Spec s{"skeleton", 0, std::vector<Atom>(static_cast<size_t>(n), Atom{"C", 4}), {}};
  for (auto [a, b] : edges) {
    s.bonds.push_back(Bond{a, b, 1});
    --s.atoms[static_cast<size_t>(a - 1)].h;
    --s.atoms[static_cast<size_t>(b - 1)].h;
  }
  return s;
}

// Graphs in graph6 form (n < 63), one per line; the nauty lists are shared
// with the graph tests of the molecule library.
std::vector<Spec> ReadGraph6(const std::string& file) {
  std::vector<Spec> out;
  const std::string path = std::string(KARVEN_TEST_DATA) + "/../../molecule/data/" + file;
  std::ifstream in(path);
  if (!in) ADD_FAILURE() << "cannot open " << path;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const int n = line[0] - 63;
    std::vector<std::pair<int, int>> edges;
    int bit = 0;
    for (int j = 1; j < n; ++j) {
      for (int i = 0; i < j; ++i, ++bit) {
        const int byte = line[static_cast<size_t>(1 + bit / 6)] - 63;
        if (byte & (1 << (5 - bit % 6))) edges.emplace_back(i + 1, j + 1);
      }
    }
    out.push_back(Skeleton(n, edges));
  }
  return out;
}

// ---------------------------------------------------------------------------

TEST_F(CanHashTest, RenumberedMoleculeIsADuplicateAndTheFirstIsStoredAsNumberOne) {
  std::mt19937 rng(3);
  CANHASH store;
  store.Init(50000);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_TRUE(Insert(store, Named("glucose")));
  EXPECT_EQ(store.Count(), 1);
  EXPECT_TRUE(store.ReadBack().atom_anz == 0) << "the first candidate reads nothing back";
  EXPECT_FALSE(Insert(store, Relabeled(Named("glucose"), rng)));
  EXPECT_TRUE(store.ok);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_TRUE(store.ReadBack().atom_anz == 0) << "a look-up compares records without reading them back";
  // the stored record reads back into the form that was written
  store.LeseMol(1);
  EXPECT_TRUE(store.ok);
  EXPECT_TRUE(store.ReadBack() == store.Form());
}

TEST_F(CanHashTest, ThousandRelabelingsOfEachMoleculeAreDuplicatesWithAnyTableSize) {
  std::mt19937 rng(99);
  for (int size : {50000, 1}) {
    SCOPED_TRACE("table size " + std::to_string(size));
    CANHASH store;
    store.Init(size);
    int molecules = 0;
    for (const Spec& s : Fixture()) {
      if (s.name.find("_aromatic") != std::string::npos) continue;
      SCOPED_TRACE(s.name);
      ++molecules;
      ASSERT_TRUE(Insert(store, s));
      for (int round = 0; round < 1000; ++round) {
        ASSERT_FALSE(Insert(store, Relabeled(s, rng))) << "relabeling " << round;
        ASSERT_TRUE(store.ok);
      }
    }
    EXPECT_GE(molecules, 20);
    EXPECT_EQ(store.Count(), molecules);
  }
}

// Completeness against nauty: one labelled copy (and a few relabelings) of
// every isomorphism class that geng lists must leave exactly as many forms.
TEST_F(CanHashTest, DistinctFormsMatchNautyCounts) {
  struct Case {
    const char* file;
    int expected;  // what `nauty-geng -c -D4 -u` reports
  };
  const Case cases[] = {
      {"geng_c_D4_6.g6", 78},     {"geng_c_D4_7.g6", 353},    {"geng_c_D4_8.g6", 1929},
      {"geng_trees_D4_8.g6", 18}, {"geng_trees_D4_9.g6", 35},
  };
  std::mt19937 rng(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<Spec> graphs = ReadGraph6(c.file);
    ASSERT_EQ(static_cast<int>(graphs.size()), c.expected);
    CANHASH store;
    store.Init(20000);
    for (const Spec& g : graphs) {
      EXPECT_TRUE(Insert(store, Relabeled(g, rng)));
      for (int k = 0; k < 3; ++k) EXPECT_FALSE(Insert(store, Relabeled(g, rng)));
    }
    EXPECT_TRUE(store.ok);
    EXPECT_EQ(store.Count(), c.expected);
  }
}

// Every labelled connected graph of maximum degree 4 on 6 vertices (all edge
// subsets of K6 that qualify) falls into the 78 classes nauty counts.
TEST_F(CanHashTest, EveryLabelledGraphOnSixVerticesGivesTheNautyCount) {
  const int n = 6;
  std::vector<std::pair<int, int>> pairs;
  for (int a = 1; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b) pairs.emplace_back(a, b);
  CANHASH store;
  store.Init(500);
  int labelled = 0;
  for (uint32_t mask = 0; mask < (1u << pairs.size()); ++mask) {
    std::vector<std::pair<int, int>> edges;
    std::vector<int> degree(n + 1, 0), component(n + 1);
    for (int v = 1; v <= n; ++v) component[v] = v;
    auto find = [&](int v) {
      while (component[v] != v) v = component[v];
      return v;
    };
    int parts = n;
    for (size_t e = 0; e < pairs.size(); ++e) {
      if (!(mask & (1u << e))) continue;
      auto [a, b] = pairs[e];
      edges.push_back(pairs[e]);
      ++degree[a];
      ++degree[b];
      const int ra = find(a), rb = find(b);
      if (ra != rb) {
        component[ra] = rb;
        --parts;
      }
    }
    if (parts != 1 || *std::max_element(degree.begin(), degree.end()) > 4) continue;
    ++labelled;
    (void)Insert(store, Skeleton(n, edges));
  }
  EXPECT_TRUE(store.ok);
  EXPECT_GT(labelled, 10000);
  EXPECT_EQ(store.Count(), 78);
}

// The store compares records as bytes; its answers must be those of comparing
// the canonical forms as molecules. Small labelled graphs with a few names,
// hydrogen counts, bond orders, charges, radicals and molecule names give many
// forms that differ in one member only, and many equal ones; a table of one
// bucket makes every form meet every other.
TEST_F(CanHashTest, ByteComparisonAnswersAsTheMoleculeComparison) {
  const std::vector<Spec> graphs = ReadGraph6("geng_c_D4_6.g6");
  const char* const names[] = {"C", "N", "Cl", "Si"};
  for (int size : {1, 97}) {
    SCOPED_TRACE("table size " + std::to_string(size));
    std::mt19937 rng(static_cast<uint32_t>(size));
    CANHASH store;
    store.Init(size);
    std::vector<MOLECULE> forms;
    int duplicates = 0;
    for (int round = 0; round < 1500; ++round) {
      Spec s = graphs[rng() % 4];  // a few graphs, so that equal forms come often
      s.name = rng() % 2 == 0 ? "x" : "longer name";
      for (Atom& a : s.atoms) a = Atom{"C", 1};
      // at most one atom and one bond away from the plain skeleton
      Atom& changed = s.atoms[rng() % s.atoms.size()];
      switch (rng() % 6) {
        case 0: changed.name = names[rng() % 4]; break;
        case 1: changed.h = 0; break;
        case 2: changed.charge = 1; break;
        case 3: changed.radical = 1; break;
        default: break;
      }
      if (rng() % 3 == 0) s.bonds[rng() % s.bonds.size()].order = 2;
      if (rng() % 3 == 0) s = Relabeled(s, rng);
      MOLECULE m;
      symmetry_molecules::Fill(s, m);
      const bool added = store.InsertIfNew(&m, false);
      ASSERT_TRUE(store.ok) << round;
      bool met = false;
      for (const MOLECULE& f : forms) met = met || f == store.Form();
      ASSERT_EQ(added, !met) << round;
      if (added) forms.push_back(store.Form());
      if (met) ++duplicates;
    }
    EXPECT_EQ(store.Count(), static_cast<int>(forms.size()));
    EXPECT_GT(duplicates, 100);
    EXPECT_GT(store.Count(), 100);
    // every stored record reads back into the form that was kept
    for (int k = 1; k <= store.Count(); ++k) {
      store.LeseMol(k);
      ASSERT_TRUE(store.ok);
      EXPECT_TRUE(store.ReadBack() == forms[static_cast<size_t>(k - 1)]) << k;
    }
  }
}

TEST_F(CanHashTest, ListGrowsByFiveHundredWhenOneEntryIsLeft) {
  std::mt19937 rng(4);
  std::vector<Spec> graphs = ReadGraph6("geng_c_D4_8.g6");
  CANHASH store;
  store.Init(1000);
  EXPECT_EQ(store.Capacity(), 500);
  for (int i = 0; i < 498; ++i) ASSERT_TRUE(Insert(store, graphs[static_cast<size_t>(i)]));
  EXPECT_EQ(store.Count(), 498);
  EXPECT_EQ(store.Capacity(), 500);
  ASSERT_TRUE(Insert(store, graphs[498]));
  EXPECT_EQ(store.Capacity(), 1000);
  // every stored molecule is still found
  for (int i = 0; i < 499; ++i) ASSERT_FALSE(Insert(store, Relabeled(graphs[static_cast<size_t>(i)], rng)));
  EXPECT_TRUE(store.ok);
}

TEST_F(CanHashTest, InitOfTheSameSizeAfterGrowthStartsOver) {
  // A run re-initialises its store per pass with the same size; the kept
  // storage must not let anything of the earlier pass through.
  std::mt19937 rng(5);
  std::vector<Spec> graphs = ReadGraph6("geng_c_D4_8.g6");
  CANHASH store;
  for (int round = 0; round < 3; ++round) {
    store.Init(13);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Capacity(), 500);
    const int n = 520 - 10 * round;
    for (int i = 0; i < n; ++i) ASSERT_TRUE(Insert(store, Relabeled(graphs[static_cast<size_t>(i)], rng))) << round;
    for (int i = 0; i < n; ++i) ASSERT_FALSE(Insert(store, Relabeled(graphs[static_cast<size_t>(i)], rng))) << round;
    EXPECT_EQ(store.Count(), n);
    EXPECT_EQ(store.Capacity(), 1000);
  }
  EXPECT_TRUE(store.ok);
}

TEST_F(CanHashTest, MoleculesDifferingOnlyInChargeAreBothStored) {
  CANHASH store;
  store.Init(7);
  EXPECT_TRUE(Insert(store, Spec{"a", 0, {{"N", 3}, {"C", 3}}, {{1, 2, 1}}}));
  EXPECT_TRUE(Insert(store, Spec{"b", 0, {{"N", 3, 1}, {"C", 3}}, {{1, 2, 1}}}));
  EXPECT_TRUE(Insert(store, Spec{"c", 0, {{"N", 3, 0, 1}, {"C", 3}}, {{1, 2, 1}}}));
  EXPECT_FALSE(Insert(store, Spec{"b2", 0, {{"C", 3}, {"N", 3, 1}}, {{2, 1, 1}}}));
  EXPECT_EQ(store.Count(), 3);
  EXPECT_TRUE(store.ok);
}

TEST_F(CanHashTest, InitEmptiesTheStore) {
  CANHASH store;
  store.Init(100);
  EXPECT_TRUE(Insert(store, Named("cubane")));
  EXPECT_FALSE(Insert(store, Named("cubane")));
  store.Init(100);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_TRUE(Insert(store, Named("cubane")));
}

TEST_F(CanHashTest, GroupOfTheCandidateIsCopiedOnRequest) {
  CANHASH store;
  store.Init(100);
  EXPECT_TRUE(Insert(store, Named("cubane"), true));
  std::ostringstream order;
  order << store.Group().Ordnung(KPOS);
  EXPECT_EQ(order.str(), "48\n");
  EXPECT_TRUE(Insert(store, Named("adamantane"), true));
  std::ostringstream order2;
  order2 << store.Group().Ordnung(KPOS);
  EXPECT_EQ(order2.str(), "24\n");
}

TEST_F(CanHashTest, HashValueFollowsTheWeightedSum) {
  // Expected buckets computed by hand from the formula (weights 12345,
  // -12748, 7, 900001, -55555 by step mod 5, the step starting at 2).
  struct Case {
    Spec molecule;
    int size;
    int bucket;
  };
  const std::vector<Case> cases = {
      {Named("ethane"), 50000, 33393},
      {Named("ethane"), 7, 4},
      {Named("acetone"), 50000, 38139},
      {Spec{"ammonium", 0, {{"N", 4, 1}}, {}}, 50000, 20944},
      {Spec{"methyl", 0, {{"C", 3, 0, 1}}, {}}, 50000, 19691},
      {Spec{"methyl", 0, {{"C", 3, 0, 1}}, {}}, 7, 3},
      // the sum wraps to -2057714748, whose remainder is negated
      {Spec{"xenon", 0, std::vector<Atom>(68, Atom{"Xe"}), {}}, 50000, 14749},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.molecule.name);
    CANHASH store;
    store.Init(c.size);
    EXPECT_TRUE(Insert(store, c.molecule));
    EXPECT_EQ(store.HashValue(), c.bucket);
  }
}

TEST_F(CanHashTest, FailuresClearOkAndStayCleared) {
  CANHASH store;
  // no Init: nothing to file the form under
  EXPECT_FALSE(Insert(store, Named("ethane")));
  EXPECT_FALSE(store.ok);

  CANHASH bad_size;
  bad_size.Init(0);
  EXPECT_FALSE(bad_size.ok);

  // a form the byte record cannot hold (an empty atom name)
  CANHASH refused;
  refused.Init(10);
  EXPECT_FALSE(Insert(refused, Spec{"x", 0, {{"", 0}, {"C", 3}}, {{1, 2, 1}}}));
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(Insert(refused, Named("ethane")));
  EXPECT_EQ(refused.Count(), 0);
}

// --- mended faults ----------------------------------------------------------

TEST_F(CanHashTest, BufferGrowsToAByteFormBeyondTwentyThousandBytes) {
  // 127 atoms, each with its own name of 200 characters: the name table
  // alone takes over 25,000 bytes.
  Spec big{"long names", 0, {}, {}};
  for (int i = 0; i < 127; ++i) {
    std::string name(200, 'a');
    for (int k = 0, v = i; k < 3; ++k, v /= 26) name[static_cast<size_t>(k)] = static_cast<char>('a' + v % 26);
    big.atoms.push_back(Atom{name, 1});
    if (i > 0) big.bonds.push_back(Bond{i, i + 1, 1});
  }
  std::mt19937 rng(1);
  CANHASH store;
  store.Init(100);
  EXPECT_TRUE(Insert(store, Named("ethane")));
  EXPECT_TRUE(Insert(store, big));
  EXPECT_TRUE(store.ok);
  EXPECT_GT(store.StoredBytes(), 25000);
  EXPECT_GT(store.BufferBytes(), 20000);
  EXPECT_FALSE(Insert(store, Relabeled(big, rng)));
  EXPECT_FALSE(Insert(store, Named("ethane")));
  EXPECT_TRUE(store.ok);
  EXPECT_EQ(store.Count(), 2);
}

TEST_F(CanHashTest, MoleculeWithoutHeavyAtomsIsStoredOnce) {
  for (bool mitAUT : {false, true}) {
    CANHASH store;
    store.Init(10);
    MOLECULE h2;
    h2.ReAlloc(2, 2);
    h2.valence_hist.ReAlloc(KPOS, 1);
    h2.valence_hist(KPOS, 1) = 2;
    h2.valence_hist.x1_used = 1;
    EXPECT_TRUE(store.InsertIfNew(&h2, mitAUT));
    EXPECT_FALSE(store.InsertIfNew(&h2, mitAUT));
    EXPECT_TRUE(store.ok);
    EXPECT_TRUE(Insert(store, Named("ethane"), mitAUT));
    EXPECT_EQ(store.Count(), 2);
    if (mitAUT) {
      EXPECT_EQ(store.Group().Dim(), 2);
    }
  }
}

TEST_F(CanHashTest, MoleculesWithoutBondsAreFoundAgain) {
  // bond-order sums all 0: the valence distribution holds only the hydrogens
  CANHASH store;
  store.Init(10);
  EXPECT_TRUE(Insert(store, Spec{"methane", 0, {{"C", 4}}, {}}));
  EXPECT_FALSE(Insert(store, Spec{"methane", 0, {{"C", 4}}, {}}));
  EXPECT_TRUE(Insert(store, Spec{"neon pair", 0, {{"Ne"}, {"Ne"}}, {}}));
  EXPECT_FALSE(Insert(store, Spec{"neon pair", 0, {{"Ne"}, {"Ne"}}, {}}));
  EXPECT_TRUE(store.ok);
}

}  // namespace
