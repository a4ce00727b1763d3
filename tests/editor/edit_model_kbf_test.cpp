/*
 * Checks that drawings survive the way through Molecule and the KBF file, and that failed loads
 * and saves leave the model and the folder as they were. Since a loaded drawing may number its
 * atoms differently, random drawings are reduced to graphs of their heavy atoms and compared by
 * searching for a matching renumbering. Smaller fixed drawings pin down the exact order of atoms,
 * the truncation of coordinates and the messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "editor/edit_model.h"
#include "editor/message_texts.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"
#include "support/temp_dir_test.h"

namespace {


// The heavy-atom graph of a drawing: each heavy atom with its name and its hydrogens and free valences, and
// the bond orders between heavy atoms. A marked name in parentheses is compared without them.
struct HeavyGraph {
  std::vector<std::tuple<std::string, int, int>> atoms;  // name, H, FV
  // Indexed by position in atoms, not by the model's atom number; symmetric, with 0 for no bond.
  std::vector<std::vector<int>> order;
};

// Hydrogens and free valences become counts on their heavy atom, so their own numbering plays no
// part in the comparison.
HeavyGraph GraphOf(const EditModel& m) {
  HeavyGraph g;
  std::vector<int> heavy;
  for (int i = 0; i < m.AtomCount(); ++i) {
    const int t = m.AtomTypeIndex(i);
    if (t == EditModel::kHydrogen || t == EditModel::kFreeValence) continue;
    heavy.push_back(i);
    std::string name = m.AtomName(i);
    // "(R)" is compared as "R". The size check keeps the subtraction of 2 from wrapping around on
    // a very short name.
    if (m.Type(t).marker != 0 && name.size() >= 2 && name.front() == '(') name = name.substr(1, name.size() - 2);
    int h = 0, fv = 0;
    for (int j = 0; j < m.AtomCount(); ++j) {
      if (m.Bond(i, j) != 1) continue;
      h += m.AtomTypeIndex(j) == EditModel::kHydrogen;
      fv += m.AtomTypeIndex(j) == EditModel::kFreeValence;
    }
    g.atoms.emplace_back(name, h, fv);
  }
  // The matrix can be sized only now, when the number of heavy atoms is known; heavy translates
  // its indices back to the model's.
  g.order.assign(heavy.size(), std::vector<int>(heavy.size(), 0));
  for (size_t a = 0; a < heavy.size(); ++a) {
    for (size_t b = 0; b < heavy.size(); ++b) g.order[a][b] = m.Bond(heavy[a], heavy[b]);
  }
  return g;
}

// Brute force: some bijection of the heavy atoms keeps every label and every bond order.
bool Extend(const HeavyGraph& a, const HeavyGraph& b, std::vector<int>& map, std::vector<char>& used, size_t k) {
  // Atoms 0 to k - 1 of a already have partners in map, so reaching the end means that the whole
  // mapping fits.
  if (k == a.atoms.size()) return true;
  for (size_t c = 0; c < b.atoms.size(); ++c) {
    if (used[c] || a.atoms[k] != b.atoms[c]) continue;
    bool fits = true;
    // Comparing with the atoms placed earlier is enough: the matrix is symmetric, so each pair is
    // checked when its later atom is placed.
    for (size_t p = 0; p < k && fits; ++p) fits = a.order[k][p] == b.order[c][static_cast<size_t>(map[p])];
    if (!fits) continue;
    map[k] = static_cast<int>(c);
    used[c] = 1;
    if (Extend(a, b, map, used, k + 1)) return true;
    // Frees the candidate for another try. map[k] needs no reset, because only entries below k are
    // read and it is overwritten before the search goes deeper.
    used[c] = 0;
  }
  return false;
}

bool Isomorphic(const HeavyGraph& a, const HeavyGraph& b) {
  // With equal sizes, a mapping that uses no atom twice covers all of b as well.
  if (a.atoms.size() != b.atoms.size()) return false;
  std::vector<int> map(a.atoms.size(), -1);
  std::vector<char> used(b.atoms.size(), 0);
  return Extend(a, b, map, used, 0);
}

struct Kind {
  const char* name;
  int valence;
  uint8_t marker;
};

// A random connected drawing of at most 10 heavy atoms with rings, multiple bonds, bonded "X" atoms, user
// atoms, every open valence filled with a hydrogen or a free valence.
void Draw(EditModel& m, std::mt19937& rng) {
  // Carbon is listed twice and so is drawn twice as often as each other kind.
  const Kind kinds[] = {{"C", 4, 0}, {"C", 4, 0}, {"O", 2, 0}, {"N", 3, 0}, {"Cl", 1, 0},
                        {"X", 0, 0}, {"Si", 4, 0}, {"(R)", 2, 1}};
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto coordinate = [&] { return std::uniform_real_distribution<float>(-6000.0f, 6000.0f)(rng); };
  auto open = [&](int i) {
    // The wildcard has no fixed valence, so this generator allows it up to 6 bonds.
    const int v = m.AtomTypeIndex(i) == EditModel::kWildcard ? 6 : m.Type(m.AtomTypeIndex(i)).valence;
    return v - m.BondSum(i);
  };
  const int wanted = 1 + pick(10);
  // Starting with a carbon gives the first child a parent with open valences.
  m.SelectAtomType("C", 4);
  m.AddAtom(coordinate(), coordinate());
  while (m.AtomCount() < wanted) {
    std::vector<int> parents;
    for (int i = 0; i < m.AtomCount(); ++i) {
      if (open(i) > 0) parents.push_back(i);
    }
    // Growth may stop early, for instance when chlorines have used up the last open valences.
    if (parents.empty()) break;
    const Kind& k = kinds[pick(static_cast<int>(std::size(kinds)))];
    ASSERT_TRUE(m.SelectAtomType(k.name, k.valence, k.marker));
    ASSERT_TRUE(m.AddAtom(coordinate(), coordinate()));
    const int child = m.AtomCount() - 1;
    // Bonding each new atom to an existing one keeps the drawing connected, which saving requires.
    ASSERT_TRUE(m.SetBondChecked(parents[static_cast<size_t>(pick(static_cast<int>(parents.size())))], child, 1));
  }
  // Taken before hydrogens are added, so indices below heavy are heavy atoms in the loops that
  // follow.
  const int heavy = m.AtomCount();
  for (int tries = 0; tries < 6; ++tries) {
    const int i = pick(heavy), j = pick(heavy);
    if (i == j || open(i) <= 0 || open(j) <= 0) continue;
    // The result is not checked: a refused bond just leaves the drawing less varied, and six tries
    // need not give six changes.
    m.SetBondChecked(i, j, m.Bond(i, j) + 1);  // a ring closure or a raised order
  }
  for (int i = 0; i < heavy; ++i) {
    if (m.AtomTypeIndex(i) == EditModel::kWildcard) continue;  // retyped by its bonds when saved
    // open(i) is read once at the start, and each pass binds one valence, so a carbon with bond
    // sum 1 gets three partners.
    for (int n = open(i); n > 0; --n) {
      m.SelectAtomType(pick(3) == 0 ? "FV" : "H", 1);
      ASSERT_TRUE(m.AddAtom(coordinate(), coordinate()));
      ASSERT_TRUE(m.SetBondChecked(i, m.AtomCount() - 1, 1));
    }
  }
}

struct EditModelKbfTest : testing_support::TempDirTest {
  RecordingUserMessages messages;
  std::vector<std::string> Messages() const { return testing_support::MessageTexts(messages); }
};

TEST_F(EditModelKbfTest, TwentyDrawnMoleculesComeBackIsomorphicFromTheirFiles) {
  // The fixed seed makes a failure repeatable, and the molecule's number n is printed with it.
  std::mt19937 rng(53);
  int rings = 0, wildcards = 0, multiple = 0, free_valences = 0;
  for (int n = 0; n < 20; ++n) {
    EditModel drawn(&messages);
    Draw(drawn, rng);
    const std::string path = (dir() / ("m" + std::to_string(n) + ".kbf")).string();
    ASSERT_TRUE(drawn.SaveKbf(path)) << n << ": " << (Messages().empty() ? "" : Messages().back());
    EditModel loaded(&messages);
    ASSERT_TRUE(loaded.LoadKbf(path)) << n;
    EXPECT_EQ(loaded.AtomCount(), drawn.AtomCount()) << n;
    const HeavyGraph a = GraphOf(drawn), b = GraphOf(loaded);
    // Atom numbers cannot be compared directly, since loading puts the heavy atoms first.
    EXPECT_TRUE(Isomorphic(a, b)) << n;
    // What the sample covers.
    int bonds = 0;
    for (size_t i = 0; i < a.atoms.size(); ++i) {
      wildcards += std::get<0>(a.atoms[i]) == "X";
      free_valences += std::get<2>(a.atoms[i]);
      for (size_t j = 0; j < i; ++j) {
        bonds += a.order[i][j] > 0;
        multiple += a.order[i][j] > 1;
      }
    }
    // A connected drawing of n atoms without a ring has n - 1 bonds, so n or more means at least
    // one ring. Multiple bonds count once here.
    rings += bonds >= static_cast<int>(a.atoms.size());
  }
  EXPECT_TRUE(Messages().empty());
  // These checks guard the sample itself: without them the test could pass without ever having
  // tried a ring or a wildcard.
  EXPECT_GT(rings, 0);
  EXPECT_GT(wildcards, 0);
  EXPECT_GT(multiple, 0);
  EXPECT_GT(free_valences, 0);
}

TEST_F(EditModelKbfTest, ToMoleculeAndBackKeepsCountsOrdersTypesAndTruncatedPositions) {
  EditModel m(&messages);
  // H(0) O(1) C(2) FV(3) H(4) C(5) with fractional positions of both signs.
  const struct {
    const char* type;
    int valence;
    float x, y;
  } atoms[] = {{"H", 1, 10.7f, -20.9f}, {"O", 2, -100.5f, 200.2f}, {"C", 4, 300.99f, -0.5f},
               {"FV", 1, -7.2f, 7.8f},  {"H", 1, 1.5f, 2.5f},      {"C", 4, 999.9f, -999.9f}};
  for (const auto& a : atoms) {
    m.SelectAtomType(a.type, a.valence);
    ASSERT_TRUE(m.AddAtom(a.x, a.y));
  }
  // SetBond is used without the valence check. Atom 5 ends with bond sum 3 of 4, so ToMolecule is
  // shown to take an incomplete drawing too.
  m.SetBond(1, 0, 1);
  m.SetBond(1, 2, 1);
  m.SetBond(2, 5, 2);
  m.SetBond(2, 3, 1);
  m.SetBond(5, 4, 1);
  m.SetName("probe");
  Molecule molecule;
  m.ToMolecule(molecule);
  EXPECT_EQ(molecule.atomC(), 3u);
  EXPECT_EQ(molecule.hydrogenC(), 2u);
  EXPECT_EQ(molecule.freeValC(), 1u);
  EditModel back(&messages);
  ASSERT_TRUE(back.FromMolecule(molecule));
  ASSERT_EQ(back.AtomCount(), 6);
  // Heavy atoms first in their order, then each one's hydrogens and free valences.
  const struct {
    const char* name;
    int x, y;
  } expected[] = {{"O", -100, 200}, {"C", 300, 0}, {"C", 999, -999}, {"H", 10, -20}, {"FV", -7, 7}, {"H", 1, 2}};
  // Coordinates are cut toward zero and not rounded: 300.99 becomes 300, -20.9 becomes -20 and
  // -0.5 becomes 0.
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(back.AtomName(i), expected[i].name) << i;
    EXPECT_EQ(back.AtomPosition(i), (ModelPoint{expected[i].x, expected[i].y})) << i;
  }
  // In the new numbering the old atoms 1, 2 and 5 are 0, 1 and 2, and the old 0, 3 and 4 are 3, 4
  // and 5. The double bond 2-5 is therefore found at 1-2.
  EXPECT_EQ(back.Bond(0, 1), 1);
  EXPECT_EQ(back.Bond(1, 2), 2);
  EXPECT_EQ(back.Bond(0, 2), 0);
  EXPECT_EQ(back.Bond(0, 3), 1);
  EXPECT_EQ(back.Bond(1, 4), 1);
  EXPECT_EQ(back.Bond(2, 5), 1);
  EXPECT_EQ(back.Name(), "probe");
}

TEST_F(EditModelKbfTest, AFileThatIsNoMoleculeListLeavesTheModelAsItWas) {
  EditModel m(&messages);
  m.SelectAtomType("O", 2);
  m.AddAtom(5, 5);
  const std::string text = (dir() / "notes.kbf").string();
  std::ofstream(text) << "this is no molecule list\n";
  const std::string missing = (dir() / "missing.kbf").string();
  for (const std::string& path : {text, missing}) {
    messages.entries.clear();
    EXPECT_FALSE(m.LoadKbf(path)) << path;
    ASSERT_EQ(Messages().size(), 1u) << path;
    // rfind with start 0 tests for a prefix. The reason behind it differs between the two files,
    // so only its presence is checked.
    EXPECT_EQ(Messages()[0].rfind("The molecule cannot be opened\n", 0), 0u) << Messages()[0];
    EXPECT_GT(Messages()[0].size(), std::string("The molecule cannot be opened\n").size());
    ASSERT_EQ(m.AtomCount(), 1);
    EXPECT_STREQ(m.AtomName(0), "O");
    EXPECT_EQ(m.CurrentType(), 2);
  }
}

TEST_F(EditModelKbfTest, AMoleculeOfMoreThan120PointsIsNotLoaded) {
  // A chain of 41 carbons with its 84 hydrogens: 125 points.
  Molecule big;
  const int n = 41;
  // The file is built from Molecule and KBF directly, because it has to hold more points than the
  // editor accepts.
  ASSERT_EQ(big.allocate(2, n, 2 * n + 2), 1);
  big.setTypeC(2);
  big.setAtomC(n);
  big.setHC(2 * n + 2);
  big.setFVC(0);
  big.clearCtab();
  big.init2D();
  big.atomType(0).set("C", 4, 0, n);
  big.atomType(1).set("H", 1, 0, 2 * n + 2);
  for (int i = 0; i < n; ++i) {
    // The two end carbons carry 3 hydrogens and the 39 inner ones 2, so 6 + 78 = 84, the count set
    // for the type "H".
    big.atom(i).set(0, i == 0 || i == n - 1 ? 3 : 2, 0);
    big.atom2D(i).set(static_cast<int16_t>(100 * i - 2000), 0);
    if (i > 0) big.Ctab(i, i - 1).order = 1;
  }
  const std::string path = (dir() / "big.kbf").string();
  {
    KBF store;
    store.open(path, KBF::kCreate | KBF::k2D);
    store.addMolecule(big);
    ASSERT_EQ(store.fail(), 0);
    store.close();
  }
  EditModel m(&messages);
  m.SelectAtomType("N", 3);
  m.AddAtom(0, 0);
  EXPECT_FALSE(m.LoadKbf(path));
  EXPECT_EQ(Messages(), std::vector<std::string>{"The molecule cannot be opened\nA single molecule can only consist\nof 120 atoms."});
  // The size is refused before the old drawing is given up, so the nitrogen is still there.
  ASSERT_EQ(m.AtomCount(), 1);
  EXPECT_STREQ(m.AtomName(0), "N");
}

TEST_F(EditModelKbfTest, AnIncompleteOrUnwritableSaveWritesNoFile) {
  EditModel m(&messages);
  m.SelectAtomType("C", 4);
  m.AddAtom(0, 0);
  const std::string path = (dir() / "methane.kbf").string();
  EXPECT_FALSE(m.SaveKbf(path));
  EXPECT_EQ(Messages(), std::vector<std::string>{"The molecule cannot be saved\nSome valencies are not bound."});
  EXPECT_FALSE(std::filesystem::exists(path));
  // Completion binds four hydrogens, so from here on the drawing can be saved and only the path
  // can make it fail.
  ASSERT_TRUE(m.CheckComplete("Complete", true, EditModel::kHydrogen));
  messages.entries.clear();
  const std::string nowhere = (dir() / "no-such-folder" / "methane.kbf").string();
  EXPECT_FALSE(m.SaveKbf(nowhere));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("The molecule cannot be saved\n", 0), 0u);
  // The failed save must leave nothing behind in the existing parent folder either.
  EXPECT_TRUE(std::filesystem::is_empty(dir()));
  // Saved over an older file, the new molecule replaces it and nothing else is left in the folder.
  std::ofstream(path) << "old";
  ASSERT_TRUE(m.SaveKbf(path));
  // One entry in the folder means that the target was replaced and no helper file remained beside
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator()), 1);
  EditModel loaded(&messages);
  ASSERT_TRUE(loaded.LoadKbf(path));
  // One carbon and its four hydrogens, which also proves that the text "old" is gone.
  EXPECT_EQ(loaded.AtomCount(), 5);
}

}  // namespace
