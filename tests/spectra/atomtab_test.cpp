/*
 * Exercises the atom table in both ways it is filled: from the text file atoms2.tab, with
 * limits.tab beside it, and from a set of element records. For the file, read_default looks in the
 * bin folder, writes a missing table there and falls back to the built-in one if it cannot.
 * Elements and their states count from 1, so an index of 0 means that hydrogen or nitrogen is
 * absent. Messages are checked through the warning and error logs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/foundation/default_atoms_tab.h"
#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"

namespace {

namespace fs = std::filesystem;
using paths_testing::PathsTest;
using testing_support::ReadFileBytes;

class AtomTabTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "atoms"));
    ms_paths.continue_fl = true;
  }
  // SetUp does not create the folder, which the test of the unwritable folder depends on.
  void MakeBin() { fs::create_directory(ms_paths.bin_dir); }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next read. The folder must exist; otherwise nothing is written and no error shows.
  void WriteBin(const char* name, const std::string& text) { std::ofstream(ms_paths.bin_dir + name) << text; }
  // The order of a directory listing is unspecified, so comparing the result with a list is
  // dependable only for a single name.
  std::vector<std::string> BinNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ms_paths.bin_dir)) names.push_back(entry.path().filename().string());
    return names;
  }
};

struct Expected {
  const char* symbol;
  // Valence less two: 2 for carbon with its four bonds, -1 for hydrogen with one.
  int valMinus2;
  double exact;
  unsigned nominal, first, last;
  // One abundance per whole mass from first to last, gaps included: bromine runs from 79 to 81 and
  // has 0 for 80.
  std::vector<float> pattern;
  std::vector<std::vector<int>> states;  // bonds, lone pairs, unpaired, charge
};

// The built-in table as the element data lists it.
const std::vector<Expected> kDefault = {
    {"C", 2, 12.0, 12, 12, 13, {100.0f, 1.1f}, {{4, 0, 0, 0}, {3, 0, 1, 0}, {3, 0, 0, 1}, {2, 0, 1, 1}}},
    {"H", -1, 1.0078, 1, 1, 1, {100.0f}, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    {"Br", -1, 78.9183, 79, 79, 81, {100.0f, 0.0f, 97.3f}, {{1, 3, 0, 0}, {1, 2, 1, 1}, {2, 2, 0, 1}}},
    {"Cl", -1, 34.9689, 35, 35, 37, {100.0f, 0.0f, 32.0f}, {{1, 3, 0, 0}, {1, 2, 1, 1}, {2, 2, 0, 1}}},
    {"F", -1, 18.9984, 19, 19, 19, {100.0f}, {{1, 3, 0, 0}, {1, 2, 1, 1}, {2, 2, 0, 1}}},
    {"I", -1, 126.9045, 127, 127, 127, {100.0f}, {{1, 3, 0, 0}, {1, 2, 1, 1}, {2, 2, 0, 1}}},
    {"N", 1, 14.0031, 14, 14, 15, {100.0f, 0.37f}, {{3, 1, 0, 0}, {3, 0, 1, 1}, {4, 0, 0, 1}, {2, 1, 1, 0}}},
    {"O", 0, 15.9949, 16, 16, 18, {100.0f, 0.04f, 0.2f}, {{2, 2, 0, 0}, {2, 1, 1, 1}, {3, 1, 0, 1}, {1, 2, 1, 0}}},
    {"P", 1, 30.9738, 31, 31, 31, {100.0f}, {{3, 1, 0, 0}, {3, 0, 1, 1}, {4, 0, 0, 1}, {2, 1, 1, 0}, {5, 0, 0, 0}, {4, 0, 1, 0}}},
    {"S", 0, 31.9721, 32, 32, 34, {100.0f, 0.79f, 4.4f},
     {{2, 2, 0, 0}, {2, 1, 1, 1}, {3, 1, 0, 1}, {1, 2, 1, 0}, {4, 1, 0, 0}, {4, 0, 1, 1}, {3, 1, 1, 0}, {6, 0, 0, 0},
      {5, 0, 1, 0}, {5, 0, 0, 1}}},
    {"Si", 2, 27.9769, 28, 28, 30, {100.0f, 5.1f, 3.4f}, {{4, 0, 0, 0}, {3, 0, 1, 0}, {3, 0, 0, 1}, {2, 0, 1, 1}}},
};

// An ASSERT in here leaves only this helper, not the test that called it; the failure is still
// recorded.
void ExpectDefaultTable(const atomtab& t) {
  ASSERT_EQ(t.count, kDefault.size());
  for (unsigned e = 1; e <= t.count; ++e) {
    const Expected& x = kDefault[e - 1];
    SCOPED_TRACE(x.symbol);
    EXPECT_EQ(t.symbol[e], x.symbol);
    EXPECT_EQ(t.valMinus2[e], x.valMinus2);
    EXPECT_DOUBLE_EQ(t.exactMass[e], x.exact);
    EXPECT_EQ(t.nominalMass[e], x.nominal);
    ASSERT_NE(t.elemPattern[e], nullptr);
    EXPECT_EQ(t.elemPattern[e]->first, x.first);
    EXPECT_EQ(t.elemPattern[e]->last, x.last);
    for (unsigned m = x.first; m <= x.last; ++m) EXPECT_EQ(t.elemPattern[e]->value(m), x.pattern[m - x.first]);
    ASSERT_EQ(t.states[e]->n, x.states.size());
    for (unsigned s = 1; s <= t.states[e]->n; ++s) {
      const auto& st = x.states[s - 1];
      EXPECT_EQ(static_cast<int>(t.states[e]->bonds[s]), st[0]);
      EXPECT_EQ(static_cast<int>(t.states[e]->lonePairs[s]), st[1]);
      EXPECT_EQ(static_cast<int>(t.states[e]->unpaired[s]), st[2]);
      EXPECT_EQ(t.states[e]->charge[s], st[3]);
    }
    EXPECT_EQ(t.lower[e], 0u);
    EXPECT_EQ(t.upper[e], 255u);
  }
  EXPECT_EQ(t.hIndex, 2u);
  EXPECT_EQ(t.nIndex, 7u);
}

TEST_F(AtomTabTest, ReadDefaultWritesTheDefaultFileWhenMissing) {
  MakeBin();
  atomtab t;
  ASSERT_TRUE(t.read_default());
  // The text the program writes must match the data file byte for byte, so a change to one needs
  // the same change to the other.
  EXPECT_EQ(ReadFileBytes(ms_paths.bin_dir + "atoms2.tab"),
            ReadFileBytes(KARVEN_TEST_DATA "/../../kernel/foundation/data/atoms2.tab"));
  EXPECT_EQ(WarningLog(), "no atomfile found - creating default atomfile\n");
  ExpectDefaultTable(t);
  EXPECT_FALSE(ms_paths.HasErrorLog());
  // Written through a temporary file that is gone, readable by every user of the installation.
  EXPECT_EQ(BinNames(), std::vector<std::string>{"atoms2.tab"});
  EXPECT_NE(fs::status(ms_paths.bin_dir + "atoms2.tab").permissions() & fs::perms::others_read, fs::perms::none);

  // The second time the file is there.
  fs::remove(ms_paths.warning_log);
  atomtab again;
  ASSERT_TRUE(again.read_default());
  EXPECT_FALSE(ms_paths.HasWarningLog());
  ExpectDefaultTable(again);
}

TEST_F(AtomTabTest, AFailedWriteLeavesNothingBehind) {
  // Something that is not a file stands where the table goes: the renaming fails, and the half-made
  // table must not stay in the programs folder.
  MakeBin();
  fs::create_directory(ms_paths.bin_dir + "atoms2.tab");
  EXPECT_FALSE(WriteDefaultAtomsTab());
  EXPECT_EQ(BinNames(), std::vector<std::string>{"atoms2.tab"});
  EXPECT_TRUE(fs::is_directory(ms_paths.bin_dir + "atoms2.tab"));
  EXPECT_NE(ErrorLog().find("cannot\twrite atomfile"), std::string::npos);
}

TEST_F(AtomTabTest, UnwritableBinFolderUsesTheBuiltInTable) {
  // No bin folder at all: nothing can be written there.
  atomtab t;
  ASSERT_TRUE(t.read_default());
  EXPECT_FALSE(fs::exists(ms_paths.bin_dir + "atoms2.tab"));
  EXPECT_EQ(WarningLog(),
            "no atomfile found - creating default atomfile\n"
            "cannot write atomfile - using the built-in default atom table\n");
  ExpectDefaultTable(t);
}

TEST_F(AtomTabTest, ExplicitPathThatIsMissingFails) {
  MakeBin();
  atomtab t;
  // Set to something other than 1 to show that read resets it even when it fails.
  t.derivIndex = 3;
  EXPECT_FALSE(t.read("elsewhere/atoms.tab", "elsewhere/limits.tab"));
  EXPECT_EQ(t.count, 0u);
  EXPECT_EQ(t.derivIndex, 1u);
  EXPECT_NE(ErrorLog().find("still no atomfile found\n"), std::string::npos);
}

TEST_F(AtomTabTest, CorruptedAtomFilesFail) {
  MakeBin();
  // A good row: symbol, valence less two, exact mass, nominal mass, first and last mass, one
  // abundance for each mass of that range, here 100.0 for 12 and 1.1 for 13, then the number of
  // states and the states as tuples.
  const std::string c = "C 2 12.0 12 12 13 100.0 1.1 1 (4,0,0,0)\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // The messages tell a bad element row from a bad state count and a bad state tuple. The range 1
  // to 4000000000 has to be refused. 4294967295 is the largest 32-bit unsigned value, where a loop
  // that runs up to last inclusive cannot step past it without wrapping to 0.
  const std::vector<Case> cases = {
      {"count 0", "0\n", "atomfile corrupted\n"},
      {"count 101", "101\n" + c, "atomfile corrupted\n"},
      {"count missing", "many\n", "atomfile corrupted\n"},
      {"fewer elements than counted", "2\n" + c, "atomfile corrupted\n"},
      {"abundance missing", "1\nC 2 12.0 12 12 13 100.0 x 1 (4,0,0,0)\n", "atomfile corrupted\n"},
      {"first above last", "1\nC 2 12.0 12 13 12 100.0 1 (4,0,0,0)\n", "atomfile corrupted\n"},
      {"symbol too long", "1\nCar 2 12.0 12 12 12 100.0 1 (4,0,0,0)\n", "atomfile corrupted\n"},
      {"huge pattern", "1\nC 2 12.0 12 1 4000000000 100.0 1 (4,0,0,0)\n", "atomfile corrupted\n"},
      {"pattern at the top of the mass scale, abundance missing", "1\nC 2 12.0 12 4294967295 4294967295\n",
       "atomfile corrupted\n"},
      {"state count missing", "1\nC 2 12.0 12 12 12 100.0 x\n", "atomfile corrupted: wrong number of atomstates\n"},
      {"state tuple short", "1\nC 2 12.0 12 12 12 100.0 1 (4,0,0)\n", "atomfile\tcorrupted: wrong atomstates\n"},
  };
  for (const auto& k : cases) {
    // Each case compares the whole log, so the message of the one before must go.
    fs::remove(ms_paths.error_log);
    WriteBin("atoms2.tab", k.text);
    atomtab t;
    EXPECT_FALSE(t.read_default()) << k.what;
    EXPECT_EQ(t.count, 0u) << k.what;
    EXPECT_EQ(ErrorLog(), k.message) << k.what;
  }
}

TEST_F(AtomTabTest, LimitsFileSetsTheLimitsOfKnownSymbols) {
  MakeBin();
  // Mixes line ends, blanks and a tab. The unknown Xx is skipped, and O lacks its upper limit, so
  // it keeps 0 to 255 rather than taking the 2.
  WriteBin("limits.tab", "C 1 20\r\nXx 3 4\nN\t0 5\nO 2");
  atomtab t;
  ASSERT_TRUE(t.read_default());
  for (unsigned e = 1; e <= t.count; ++e) {
    const std::string& s = t.symbol[e];
    EXPECT_EQ(t.lower[e], s == "C" ? 1u : 0u) << s;
    EXPECT_EQ(t.upper[e], s == "C" ? 20u : s == "N" ? 5u : 255u) << s;
  }
  EXPECT_TRUE(t.read_limits(ms_paths.bin_dir + "limits.tab"));
  EXPECT_FALSE(t.read_limits(ms_paths.bin_dir + "none.tab"));
  EXPECT_EQ(t.upper[1], 255u) << "a missing limits file resets every limit";
}

TEST_F(AtomTabTest, AtomFileWithoutHydrogenOrNitrogenIsWarned) {
  MakeBin();
  // Blanks inside a tuple are allowed, as the first row shows. A table without hydrogen or
  // nitrogen is still accepted; only the warnings tell of it.
  WriteBin("atoms2.tab", "2\nC 2 12.0 12 12 12 100.0 1 ( 4 , 0 , 0 , 0 )\nO 0 15.99 16 16 16 100.0 1 (2,2,0,0)\n");
  atomtab t;
  ASSERT_TRUE(t.read_default());
  EXPECT_EQ(t.count, 2u);
  EXPECT_EQ(t.hIndex, 0u);
  EXPECT_EQ(t.nIndex, 0u);
  EXPECT_EQ(WarningLog(), "no hydrogen in atoms2.tab\nno nitrogen in atoms2.tab\n");
}

// Writes a record as text and reads it back through the operator, so its users depend on the
// reader too. A block starts with its name, the number of rows and the number of values, for
// instance 2 and 4 for two isotopes with mass and abundance each.
ChElemInfo Element(const char* sym, unsigned valence, std::vector<std::pair<double, double>> iso,
                   std::vector<std::vector<int>> states) {
  std::ostringstream text;
  text << "/E_SYM 1 1 " << sym << " /E_NAM 1 1\n " << sym << "\n/E_NUM 1 1 9 /E_VAL 1 1 " << valence << " /E_ISO "
       << iso.size() << ' ' << 2 * iso.size();
  // The default of six digits would round the mass 13.00335.
  text.precision(10);
  for (auto [m, a] : iso) text << ' ' << m << ' ' << a;
  text << " /E_STAT " << states.size() << ' ' << 4 * states.size();
  for (const auto& s : states) text << ' ' << s[0] << ' ' << s[1] << ' ' << s[2] << ' ' << s[3];
  text << " /E_END 0 0\n";
  std::istringstream in(text.str());
  ChElemInfo e;
  in >> e;
  return e;
}

TEST_F(AtomTabTest, AtomsInitBuildsTheTableFromAnElementSet) {
  ChElemSet set;
  // The default state (4,0,0,0) stands second here, so the table has to move it.
  ChElemInfo c = Element("C", 4, {{12.0, 98.9}, {13.00335, 1.1}}, {{3, 0, 1, 0}, {4, 0, 0, 0}, {2, 0, 1, 1}});
  c.minCount = 1;
  c.maxCount = 30;
  set.insert(c);
  set.insert(Element("H", 1, {{1.007825, 99.985}, {2.014102, 0.015}}, {{1, 0, 0, 0}}));
  set.insert(Element("Br", 1, {{78.918, 50.69}, {80.916, 49.31}}, {{1, 3, 0, 0}}));
  ASSERT_TRUE(set.IsValid());
  auto* restr = reinterpret_cast<sfrestrictions*>(&set);  // only stored, never used here
  atomtab t;
  ASSERT_TRUE(t.atomsinit(set, restr));
  EXPECT_EQ(t.restrictions, restr);
  ASSERT_EQ(t.count, 3u);
  EXPECT_EQ(t.symbol[1], "C");
  EXPECT_EQ(t.symbol[2], "H");
  EXPECT_EQ(t.symbol[3], "Br");
  EXPECT_EQ(t.nominalMass[1], 12u);
  EXPECT_EQ(t.exactMass[1], 12.0);
  EXPECT_EQ(t.valMinus2[1], 2);
  EXPECT_EQ(t.elemPattern[1]->first, 12u);
  EXPECT_EQ(t.elemPattern[1]->last, 13u);
  EXPECT_FLOAT_EQ(t.elemPattern[1]->value(12), 100.0f);
  // Abundances are scaled to 100 for the strongest isotope: 1.1 * 100 / 98.9 is about 1.112.
  EXPECT_NEAR(t.elemPattern[1]->value(13), 1.1 * 100.0 / 98.9, 1e-5);
  EXPECT_NEAR(t.elemPattern[1]->value(13), 1.112, 0.001);
  // The default state comes first, the others keep their order.
  const atomstates& st = *t.states[1];
  ASSERT_EQ(st.n, 3u);
  // Slot 0 is unused, hence the + 1. The bonds 3, 4, 2 of the set become 4, 3, 2.
  EXPECT_EQ(std::vector<unsigned>(st.bonds.begin() + 1, st.bonds.end()), (std::vector<unsigned>{4, 3, 2}));
  EXPECT_EQ(std::vector<unsigned>(st.unpaired.begin() + 1, st.unpaired.end()), (std::vector<unsigned>{0, 1, 1}));
  EXPECT_EQ(std::vector<int>(st.charge.begin() + 1, st.charge.end()), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(t.lower[1], 1u);
  EXPECT_EQ(t.upper[1], 30u);
  // 78.918 and 80.916 round to 79 and 81, and the mass 80 between them is filled with 0.
  EXPECT_EQ(t.elemPattern[3]->first, 79u);
  EXPECT_EQ(t.elemPattern[3]->value(80), 0.0f);
  EXPECT_NEAR(t.elemPattern[3]->value(81), 49.31 * 100.0 / 50.69, 1e-4);
  EXPECT_EQ(t.hIndex, 2u);
  EXPECT_EQ(t.nIndex, 0u);
  EXPECT_EQ(WarningLog(), "no nitrogen in atoms2.tab\n");
  EXPECT_EQ(set.find("C")->isoAbund(KPOS, 1), 98.9) << "the set itself is not normalised";

  ChElemSet invalid;
  // A refused set still replaces the restrictions pointer, though count stays at 3.
  EXPECT_FALSE(t.atomsinit(invalid, nullptr));
  EXPECT_EQ(t.restrictions, nullptr);
  EXPECT_EQ(t.count, 3u) << "an invalid set leaves the table";
  EXPECT_NE(WarningLog().find("Bad Element Set\n"), std::string::npos);
}

TEST_F(AtomTabTest, LookupsMissWithTenThousand) {
  atomtab t;
  ASSERT_TRUE(t.read_default());
  EXPECT_EQ(t.get_nu_by_sym("Cl"), 4u);
  EXPECT_EQ(t.get_nu_by_mass(16), 8u);
  EXPECT_TRUE(t.has_sym("Si"));
  EXPECT_FALSE(t.has_sym("si"));
  EXPECT_EQ(t.get_nu_by_sym("Xe"), atomtab::kMiss);
  EXPECT_EQ(t.get_nu_by_mass(40), atomtab::kMiss);
  // Both lookups report a miss by kMiss and a line in the error log. The log has just two lines,
  // so has_sym stays silent when it finds nothing.
  EXPECT_EQ(ErrorLog(), "unknown elementsymbol (get_nu_by_sym)\nunknown atommass (get_nu_by_mass)\n");
}

// A set built from RDKit's periodic table: monoisotopic masses and whole-mass abundances as RDKit has them.
TEST_F(AtomTabTest, ElementSetMatchesRdkitIsotopeData) {
  std::ifstream cei(KARVEN_TEST_DATA "/rdkit_elements.cei");
  ChElemSet set;
  cei >> set;
  ASSERT_TRUE(set.IsValid());
  atomtab t;
  ASSERT_TRUE(t.atomsinit(set, nullptr));
  std::ifstream expected(KARVEN_TEST_DATA "/rdkit_elements.txt");
  std::string line;
  unsigned checked = 0;
  while (std::getline(expected, line)) {
    std::istringstream f(line);
    std::string sym;
    double mono = 0;
    unsigned nominal = 0, lo = 0, hi = 0;
    // After these five fields the line goes on with one abundance for each mass from lo to hi,
    // read in the loop below.
    f >> sym >> mono >> nominal >> lo >> hi;
    SCOPED_TRACE(sym);
    const unsigned e = t.get_nu_by_sym(sym);
    ASSERT_NE(e, atomtab::kMiss);
    EXPECT_NEAR(t.exactMass[e], mono, 1e-6);
    EXPECT_EQ(t.nominalMass[e], nominal);
    EXPECT_EQ(t.elemPattern[e]->first, lo);
    EXPECT_EQ(t.elemPattern[e]->last, hi);
    // A copy, as NormAbundMax changes the abundances in place and the set must keep its own.
    ChElemInfo elem = *set.find(sym);
    elem.NormAbundMax();
    for (unsigned m = lo; m <= hi; ++m) {
      double want = 0;
      f >> want;
      EXPECT_NEAR(elem.AbundanceAt(m), want, 1e-6) << m;
      // Wider tolerance than above: the table holds floats, which near 100 lie about 7.6e-6 apart.
      EXPECT_NEAR(t.elemPattern[e]->value(m), want, 1e-5) << m;
    }
    ++checked;
  }
  // Without this an unreadable or short list of expected values would pass unnoticed.
  EXPECT_EQ(checked, set.count());
  EXPECT_EQ(t.count, 14u);
  EXPECT_EQ(t.symbol[1], "C");
  EXPECT_EQ(t.symbol[2], "H");
  EXPECT_EQ(t.symbol[3], "B");
}

}  // namespace
