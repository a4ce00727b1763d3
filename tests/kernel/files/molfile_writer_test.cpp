/*
 * Checks the text that WriteMolfile produces for small molecules built in code, down to single
 * bytes and columns. A builder fills a MOLECULE, Render writes it into a string, and that string
 * is compared whole with a golden file or cut by Lines so single columns can be checked. The
 * golden records are also tied by a hash to a stored table of what two other programs read from
 * them, so a changed golden needs a new table. The other tests cover appending to a file, refusals
 * that must leave file and text as they were, the size limits, and the scaling of coordinates.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/files/molfile.h"
#include "kernel/molecule/molecule_builder.h"
#include "support/temp_dir_test.h"
#include "support/german_locale.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;
using molecule_test::Build;
using molecule_test::SetCoordinates;
using testing_support::ReadFileBytes;
using testing_support::TempDirTest;

// Holds the golden records and the oracle table. The tests only read here; their output goes to
// other names.
const std::filesystem::path kWriterData = KARVEN_TEST_DATA;

// ---------------------------------------------------------------- the golden molecules
// They must match tools/fixtures/make_molfile_goldens.py.

void WriterEthanol(MOLECULE& mol) {
  // Atoms are given as symbol, hydrogen count, charge and radical flag; bonds as two atom numbers,
  // counted from 1, and the multiplicity.
  Build(mol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  // The second list has one row per hydrogen in atom order: three for atom 1, two for atom 2, one
  // for atom 3. A changed hydrogen count above needs the rows changed with it.
  SetCoordinates(mol, 2, {{-300, 0}, {200, 100}, {600, -100}},
                 {{-300, 100}, {-300, -100}, {-200, 0}, {200, 200}, {200, 0}, {700, -100}});
}

// Six carbons in a chain, each bonded to one N+ and one O-. That makes twelve charges which cancel
// out, enough to test a long charge line. Hydrogens: 6 times 3 on nitrogen plus one on each end
// carbon give the 20 of the expected formula.
void Zwitterion(MOLECULE& mol) {
  std::vector<AtomSpec> atoms = {{"C", 1}, {"C", 0}, {"C", 0}, {"C", 0}, {"C", 0}, {"C", 1}};
  for (int k = 0; k < 6; ++k) atoms.push_back({"N", 3, 1});
  for (int k = 0; k < 6; ++k) atoms.push_back({"O", 0, -1});
  std::vector<BondSpec> bonds;
  // Carbons are atoms 1 to 6, nitrogens 7 to 12, oxygens 13 to 18, so carbon 1 gets the bonds 1-2,
  // 1-7 and 1-13. In all there are 5 + 6 + 6 = 17 bonds.
  for (int i = 1; i <= 6; ++i) {
    if (i < 6) bonds.push_back({i, i + 1, 1});
    bonds.push_back({i, 6 + i, 1});
    bonds.push_back({i, 12 + i, 1});
  }
  Build(mol, "hexaammonio hexaoxido hexane", atoms, bonds);
}

// The second carbon has two hydrogens and one bond; its fourth valence is the radical electron,
// set by the last field. This is the golden molecule with 3D coordinates.
void EthylRadical(MOLECULE& mol) {
  Build(mol, "ethyl radical", {{"C", 3}, {"C", 2, 0, true}}, {{1, 2, 1}});
  SetCoordinates(mol, 3, {{0, 0, 0}, {150, 0, 0}},
                 {{-50, 90, 0}, {-50, -45, 78}, {-50, -45, -78}, {200, 90, 0}, {200, -90, 0}});
}

// Goes round Build and sizes the molecule directly, so the writer meets tables with room in them
// but no atom entered.
void NoHeavyAtoms(MOLECULE& mol) {
  mol.ReAlloc(2, 2);  // dihydrogen: nothing but hydrogens
  mol.name = "dihydrogen";
}

// One expected record: how to build the molecule, how to write it, and what must come out.
struct Golden {
  // Name below kWriterData, and also the key of the row in the oracle table.
  const char* file;
  // A function instead of a finished molecule, so each test builds its own fresh one.
  void (*make)(MOLECULE&);
  bool explicit_h;
  const char* formula;  // what the record must hold
};

// A new entry needs both its golden file and a row in molfile_oracle.tsv, or the tests below fail.
// Ethanol stands here twice because the same molecule gives different records with implicit and
// with explicit hydrogens.
const Golden kGoldens[] = {
    {"golden_ethanol.sdf", WriterEthanol, false, "C2H6O"},
    {"golden_ethanol_explicit_h.sdf", WriterEthanol, true, "C2H6O"},
    {"golden_zwitterion.sdf", Zwitterion, false, "C6H20N6O6"},
    {"golden_ethyl_radical.sdf", EthylRadical, false, "C2H5"},
    {"golden_no_heavy_atoms.sdf", NoHeavyAtoms, false, ""},
};

// A null path sends the record into the string instead of a file. The check is EXPECT and not
// ASSERT because ASSERT can only be used in functions returning void; after a refusal the test is
// marked failed and goes on with whatever the string holds.
std::string Render(const MOLECULE& mol, bool explicit_h = false) {
  STRING_TG text;
  EXPECT_TRUE(WriteMolfile(mol, nullptr, text, explicit_h));
  return text.Text();
}

std::string Render(void (*make)(MOLECULE&), bool explicit_h = false) {
  MOLECULE mol;
  make(mol);
  return Render(mol, explicit_h);
}

TEST(MolfileWriterGolden, TextFormMatchesEveryGoldenRecord) {
  for (const Golden& g : kGoldens) {
    const std::string golden = ReadFileBytes(kWriterData / g.file);
    // Stops before the comparison, so that an empty golden can never pass as a match for empty
    // output.
    ASSERT_FALSE(golden.empty()) << g.file;
    EXPECT_EQ(Render(g.make, g.explicit_h), golden) << g.file;
  }
}

TEST(MolfileWriterGolden, SameBytesUnderGermanLocale) {
  testing_support::GermanLocale german;
  REQUIRE_GERMAN_LOCALE(german);
  // Makes sure the comma is really in force. Otherwise the comparison below would pass without
  // testing anything: number formatting that follows the locale would write 5000,000 for 5000.000.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  for (const Golden& g : kGoldens) EXPECT_EQ(Render(g.make, g.explicit_h), ReadFileBytes(kWriterData / g.file)) << g.file;
}

// FNV-1a, 64 bits: ties each oracle row to the golden bytes it was made from.
std::string Fnv1a64(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  // The bytes are taken as unsigned: a signed char of 0x80 or more would be sign-extended and flip
  // the upper bits of the hash too.
  for (unsigned char c : bytes) {
    h ^= c;
    // The product wraps modulo 2^64, as the hash requires. Xor first and multiply second is what
    // makes it FNV-1a; the other order gives different values.
    h *= 0x100000001b3ull;
  }
  // Sixteen digits and the closing null. The format pads with zeros, so a hash with leading zeros
  // still equals its text in the table.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// Keeps empty fields, also at the end: n tabs always give n + 1 fields, and an empty line gives
// one empty field. The column count checked below depends on this.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// RDKit and Open Babel read each golden record (tools/fixtures/molfile_oracle.py):
// both must find the intended molecule.
TEST(MolfileWriterGolden, RdkitAndOpenBabelReadTheIntendedMolecules) {
  std::ifstream in(kWriterData / "molfile_oracle.tsv");
  ASSERT_TRUE(in) << "missing molfile_oracle.tsv";
  std::map<std::string, std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = SplitTabs(line);
    // Checked before the row is stored, because the checks below index up to field 9 without
    // looking at the size.
    ASSERT_EQ(f.size(), 10u) << line;
    rows[f[0]] = f;
  }
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.file);
    // Asked with count first, since operator[] would insert an empty row for a missing name and
    // the field accesses would then run past its end.
    ASSERT_EQ(rows.count(g.file), 1u);
    const auto& f = rows[g.file];
    EXPECT_EQ(f[1], Fnv1a64(ReadFileBytes(kWriterData / g.file))) << "stale oracle: rerun tools/fixtures/molfile_oracle.py";
    EXPECT_EQ(f[3], g.formula) << "RDKit formula";
    EXPECT_EQ(f[4], f[5]) << "RDKit SMILES of the record vs the intended SMILES";
    EXPECT_EQ(f[6], g.formula) << "Open Babel formula";
    EXPECT_EQ(f[8], f[5]) << "Open Babel SMILES (canonicalised) vs the intended SMILES";
  }
  // Only the single 12-pair charge line draws a warning (Open Babel expects at
  // most 8 pairs a line) and is read all the same.
  EXPECT_EQ(rows["golden_zwitterion.sdf"][9], "1");
  EXPECT_EQ(rows["golden_ethanol.sdf"][9], "0");
  EXPECT_EQ(rows["golden_ethyl_radical.sdf"][9], "0");
  EXPECT_NE(rows["golden_zwitterion.sdf"][4].find("[NH3+]"), std::string::npos);
  // The radical has to survive reading; a reader that filled the open valence would report ethane,
  // CC.
  EXPECT_EQ(rows["golden_ethyl_radical.sdf"][4], "[CH2]C");
}

// ---------------------------------------------------------------- files

class MolfileWriterFile : public TempDirTest {};

TEST_F(MolfileWriterFile, AppendsRecordAfterRecord) {
  MOLECULE ethanol, ethyl;
  WriterEthanol(ethanol);
  EthylRadical(ethyl);
  // Given along with a path to show that writing to a file leaves the string argument alone.
  STRING_TG untouched("keep");
  ASSERT_TRUE(WriteMolfile(ethanol, "out.sdf", untouched, false));
  ASSERT_TRUE(WriteMolfile(ethyl, "out.sdf", untouched, false));
  EXPECT_EQ(ReadFileBytes("out.sdf"),
            ReadFileBytes(kWriterData / "golden_ethanol.sdf") + ReadFileBytes(kWriterData / "golden_ethyl_radical.sdf"));
  EXPECT_STREQ(untouched.Text(), "keep");
}

TEST_F(MolfileWriterFile, UnopenableFileGivesFalse) {
  MOLECULE mol;
  WriterEthanol(mol);
  STRING_TG text;
  // The writer reports failure for a missing folder and does not create it.
  EXPECT_FALSE(WriteMolfile(mol, "no/such/folder/out.sdf", text, false));
}

// A chain of n carbons; its bonds run i-(i+1).
void ChainWithHydrogens(MOLECULE& mol, int n, int hydrogens_per_atom = 0) {
  std::vector<AtomSpec> atoms(static_cast<std::size_t>(n), AtomSpec{"C", hydrogens_per_atom});
  std::vector<BondSpec> bonds;
  // n atoms give n - 1 bonds, so 256 atoms come with only 255 bonds and break the atom limit
  // alone.
  for (int i = 1; i < n; ++i) bonds.push_back({i, i + 1, 1});
  Build(mol, "chain", atoms, bonds);
}

TEST_F(MolfileWriterFile, RefusedRecordsLeaveFileAndTextUnchanged) {
  // The temporary stream is closed at the end of the statement, so the bytes are on disk before
  // they are read back.
  std::ofstream("out.sdf", std::ios::binary) << "earlier record\n$$$$\n";
  const std::string before = ReadFileBytes("out.sdf");

  std::vector<std::pair<const char*, std::function<void(MOLECULE&)>>> refused;
  refused.emplace_back("256 atoms", [](MOLECULE& m) { ChainWithHydrogens(m, 256); });
  refused.emplace_back("256 bonds", [](MOLECULE& m) {
    // 100 atoms, a chain of 99 bonds plus 157 more
    std::vector<BondSpec> bonds;
    for (int i = 1; i < 100; ++i) bonds.push_back({i, i + 1, 1});
    // j starts at i + 2 because i-(i+1) is already in the chain. Atom 1 adds 98 bonds (to 3..100)
    // and atom 2 the remaining 59 (to 4..62): 99 + 98 + 59 = 256. With 100 atoms, only the bond
    // limit is exceeded.
    for (int i = 1; bonds.size() < 256; ++i)
      for (int j = i + 2; j <= 100 && bonds.size() < 256; ++j) bonds.push_back({i, j, 1});
    Build(m, "dense", std::vector<AtomSpec>(100, AtomSpec{"C"}), bonds);
  });
  // One step beyond the largest charge that is written; +3 and -3 are accepted in the
  // PropertyLines test.
  refused.emplace_back("charge +4", [](MOLECULE& m) {
    Build(m, "x", {{"N", 4, 4}}, {});
  });
  refused.emplace_back("charge -4", [](MOLECULE& m) {
    Build(m, "x", {{"C", 0, -4}}, {});
  });
  refused.emplace_back("aromatic mark", [](MOLECULE& m) {
    Build(m, "x", {{"C", 1}, {"C", 1}}, {{1, 2, 7}});
  });
  refused.emplace_back("self bond", [](MOLECULE& m) {
    Build(m, "x", {{"C", 2}}, {});
    // Build gets no bond, and the tables are then set by hand: atom 1 has one neighbour, itself,
    // joined by a single bond. The used count must be raised as well, or the entry would not count
    // as a neighbour.
    m.nb(KPOS, 1, 1) = 1;
    m.mult(KPOS, 1, 1) = 1;
    m.nb.X2Used(KPOS, 1) = 1;
  });
  // Each case is tried against the file and against the string. Neither may keep part of a refused
  // record, and the earlier record in the file has to stay byte for byte.
  for (auto& [what, make] : refused) {
    MOLECULE mol;
    make(mol);
    STRING_TG text("keep");
    EXPECT_FALSE(WriteMolfile(mol, "out.sdf", text, false)) << what;
    EXPECT_FALSE(WriteMolfile(mol, nullptr, text, false)) << what;
    EXPECT_STREQ(text.Text(), "keep") << what;
    EXPECT_EQ(ReadFileBytes("out.sdf"), before) << what;
  }
  // Nothing is created for a refused record.
  MOLECULE big;
  ChainWithHydrogens(big, 256);
  STRING_TG text;
  EXPECT_FALSE(WriteMolfile(big, "absent.sdf", text, false));
  EXPECT_FALSE(std::filesystem::exists("absent.sdf"));
}

TEST_F(MolfileWriterFile, LimitsCountAtomsAndBondsAsWritten) {
  STRING_TG text;
  MOLECULE mol;
  ChainWithHydrogens(mol, 255);
  EXPECT_TRUE(WriteMolfile(mol, nullptr, text, false));  // 255 atoms, 254 bonds
  // Both counts fill their three columns, so they stand together without a blank between them.
  EXPECT_NE(std::string(text.Text()).find("\n255254  0  0"), std::string::npos);

  // A ring of 255 atoms has 255 bonds.
  std::vector<BondSpec> ring;
  for (int i = 1; i < 255; ++i) ring.push_back({i, i + 1, 1});
  // The closing bond brings 254 up to 255, the largest number accepted.
  ring.push_back({1, 255, 1});
  Build(mol, "ring", std::vector<AtomSpec>(255, AtomSpec{"C", 2}), ring);
  EXPECT_TRUE(WriteMolfile(mol, nullptr, text, false));
  EXPECT_NE(std::string(text.Text()).find("\n255255  0  0"), std::string::npos);

  // Explicit hydrogens count as atoms and bonds: 200 heavy atoms and 60 hydrogens.
  std::vector<AtomSpec> atoms(200, AtomSpec{"C"});
  // Implicit hydrogens add nothing to the counts, so 200 atoms pass. Written out they make 260
  // atoms, more than 255, and the same molecule is refused.
  for (int i = 0; i < 60; ++i) atoms[static_cast<std::size_t>(i)].hydrogens = 1;
  Build(mol, "h", atoms, {});
  EXPECT_TRUE(WriteMolfile(mol, nullptr, text, false));
  EXPECT_FALSE(WriteMolfile(mol, nullptr, text, true));
}

// ---------------------------------------------------------------- layout details

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(MolfileWriterLayout, SymbolColumnsAndWideFields) {
  MOLECULE mol;
  // The hydrogen field holds the count plus one, so 9 hydrogens give 10 and none gives 1. The
  // valence of the carbon is 9 hydrogens plus 2 bonds, 11.
  Build(mol, "names", {{"C", 9}, {"Cl"}, {"Xyz"}}, {{1, 2, 1}, {1, 3, 1}});
  const auto lines = Lines(Render(mol));
  ASSERT_GE(lines.size(), 7u);
  // Nine implicit hydrogens no longer shift the line: field "%3d" holds 10.
  EXPECT_EQ(lines[4], "    0.000     0.000     0.000  C   0  0  0 10  0 11  0  0  0  0  0  0");
  EXPECT_EQ(lines[5], "    0.000     0.000     0.000  Cl  0  0  0  1  0  1  0  0  0  0  0  0");
  EXPECT_EQ(lines[6], "    0.000     0.000     0.000  Xyz 0  0  0  1  0  1  0  0  0  0  0  0");
  // Standard V2000 columns: symbol 32-34, hydrogens 43-45, valence 49-51.
  EXPECT_EQ(lines[5].substr(31, 3), "Cl ");
  EXPECT_EQ(lines[4].substr(42, 3), " 10");
  EXPECT_EQ(lines[4].substr(48, 3), " 11");
  EXPECT_EQ(lines[4].size(), 69u);
}

TEST(MolfileWriterLayout, EveryNameWrittenReadsBackAndNoOtherIsWritten) {
  struct Case {
    std::string name;
    bool written;
  };
  // A name must fit the three symbol columns and consist of printable characters without blanks.
  // Four letters, an inner blank and control characters are each refused.
  const Case cases[] = {{"C", true},        {"Cl", true},  {"Xyz", true},          {"R1*", true},
                        {"Abcd", false},    {"Carbon", false}, {"A b", false},     {std::string("\x01H"), false},
                        {std::string("H\x7f"), false}};
  for (const Case& c : cases) {
    MOLECULE mol;
    Build(mol, "n", {{"C", 3}, {c.name, 0}}, {{1, 2, 1}});
    STRING_TG text;
    ASSERT_EQ(WriteMolfile(mol, nullptr, text, false), c.written) << c.name;
    if (!c.written) continue;
    std::istringstream in(std::string(text.Text()));
    MOLECULE back;
    ASSERT_TRUE(ReadMolfileStream(back, in)) << c.name;
    EXPECT_STREQ(back.atom_names(KPOS, 2).Text(), c.name.c_str());
  }
}

TEST(MolfileWriterLayout, CarbonWithThreeHydrogensBothModes) {
  MOLECULE mol;
  Build(mol, "methyl", {{"C", 3}, {"Br"}}, {{1, 2, 1}});
  const auto implicit = Lines(Render(mol, false));
  EXPECT_EQ(implicit[3], "  2  1  0  0  0  0  0  0  0  0999 V2000");
  // Three hydrogens plus one give the 4 of the hydrogen field; three hydrogens and the bond to
  // bromine give valence 4.
  EXPECT_EQ(implicit[4].substr(42, 9), "  4  0  4");
  const auto expl = Lines(Render(mol, true));
  // The three hydrogens become atoms 3 to 5 after the heavy atoms, each with its own bond, so 2
  // atoms and 1 bond grow to 5 and 4. The bond between the heavy atoms still comes first.
  EXPECT_EQ(expl[3], "  5  4  0  0  0  0  0  0  0  0999 V2000");
  EXPECT_EQ(expl[4].substr(42, 9), "  1  0  4");  // hydrogen field 1, total valence 4
  for (int k = 6; k <= 8; ++k) EXPECT_EQ(expl[k], "    0.000     0.000     0.000  H   0  0  0  1  0  1  0  0  0  0  0  0");
  EXPECT_EQ(expl[9], "  1  2  1  0  0  0  0");
  EXPECT_EQ(expl[10], "  1  3  1  0  0  0  0");
  EXPECT_EQ(expl[12], "  1  5  1  0  0  0  0");
  EXPECT_EQ(expl[13], "M  END");
  EXPECT_EQ(expl[14], "$$$$");
}

TEST(MolfileWriterLayout, PropertyLines) {
  MOLECULE mol;
  Build(mol, "p", {{"N", 0, 3}, {"C", 1, -3, true}, {"O", 0, 0, true}, {"C", 3, 2}}, {{1, 2, 1}, {2, 3, 1}});
  auto lines = Lines(Render(mol));
  ASSERT_EQ(lines.size(), 14u);
  // Ten lines come before it: three of header, the counts line, four atoms and two bonds. Only
  // charged atoms are listed, so atom 3 is absent.
  EXPECT_EQ(lines[10], "M  CHG  3   1   3   2  -3   4   2");
  EXPECT_EQ(lines[11], "M  RAD  2   2   2   3   2");  // doublets
  EXPECT_EQ(lines[12], "M  END");
  EXPECT_EQ(lines[13], "$$$$");

  // Flags set but nothing charged or radical: no empty property line.
  Build(mol, "q", {{"C", 4}}, {});
  mol.with_charges = true;
  mol.with_radicals = true;
  lines = Lines(Render(mol));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "M  END");
}

TEST(MolfileWriterLayout, CoordinatesShareOneRange) {
  MOLECULE mol;
  // 2D box from -300 to 700: one factor for x and y; z stays 0, or readers take the drawing for 3D.
  Build(mol, "box", {{"C", 0}, {"C", 0}, {"C", 0}}, {{1, 2, 1}, {2, 3, 1}});
  SetCoordinates(mol, 2, {{-300, -300}, {700, 0}, {0, 200}}, {});
  auto lines = Lines(Render(mol));
  // The range is 1000 wide and mapped to 5000, a factor of 5 from -300: 700 becomes 5000, 0
  // becomes 1500 and 200 becomes 2500.
  EXPECT_EQ(lines[4].substr(0, 30), "    0.000     0.000     0.000 ");
  EXPECT_EQ(lines[5].substr(0, 30), " 5000.000  1500.000     0.000 ");
  EXPECT_EQ(lines[6].substr(0, 30), " 1500.000  2500.000     0.000 ");

  // All coordinates of a 3D drawing equal: the middle on every axis.
  MOLECULE one;
  Build(one, "one", {{"C", 0}}, {});
  SetCoordinates(one, 3, {{17, 17, 17}}, {});
  EXPECT_EQ(Lines(Render(one))[4].substr(0, 30), " 2500.000  2500.000  2500.000 ");

  // Open-valence rows of the hydrogen table are passed over: atom 1 has one
  // hydrogen and one open valence, so the row (9000, 9000) takes no part.
  Build(mol, "open", {{"C", 1}, {"C", 0}}, {{1, 2, 1}});
  mol.valenz(KPOS, 1) = 2;
  SetCoordinates(mol, 2, {{0, 0}, {100, 0}}, {{100, 100}, {9000, 9000}});
  lines = Lines(Render(mol));
  EXPECT_EQ(lines[4].substr(0, 30), "    0.000     0.000     0.000 ");
  // Had the open row counted, the range would reach 9000 and this x would be about 55.556 instead
  // of 5000.
  EXPECT_EQ(lines[5].substr(0, 30), " 5000.000     0.000     0.000 ");
  lines = Lines(Render(mol, true));
  // With explicit hydrogens, the one real hydrogen at (100, 100) follows the two carbons as the
  // third atom line.
  EXPECT_EQ(lines[6].substr(0, 30), " 5000.000  5000.000     0.000 ");
}

TEST(MolfileWriterLayout, TwoDimensionsWinOverThree) {
  MOLECULE mol;
  Build(mol, "both", {{"C", 0}, {"C", 0}}, {{1, 2, 1}});
  SetCoordinates(mol, 3, {{0, 0, 50}, {100, 0, -50}}, {});
  SetCoordinates(mol, 2, {{0, 0}, {0, 100}}, {});
  const auto lines = Lines(Render(mol));
  // Atom 2 is at (0, 100) in 2D and at x = 100 in 3D. Had the 3D set been used, its x would not be
  // 0.
  EXPECT_EQ(lines[5].substr(0, 30), "    0.000  5000.000     0.000 ");
}

TEST(ScaleCoordinate, MapsLinearlyAndCentresAnEmptyRange) {
  struct Case {
    double a, b, c, d, x, expected;
  };
  // The value moves from the range a..b to c..d: 0 in -300..700 lies 0.3 along, giving 1500 of
  // 5000. The target may run downwards (2 of 10 in 200..100 gives 180), a range of zero width
  // gives the middle of the target whatever x is, and values outside are not clamped (2 in 0..1
  // gives 10000).
  const Case cases[] = {
      {-300, 700, 0, 5000, -300, 0},  {-300, 700, 0, 5000, 700, 5000}, {-300, 700, 0, 5000, 0, 1500},
      {0, 10, 100, 200, 5, 150},       {0, 10, 200, 100, 2, 180},       {5, 5, 0, 5000, 123, 2500},
      {0, 1, 0, 5000, 2, 10000},
  };
  for (const Case& c : cases) {
    double x = c.x;
    ScaleCoordinate(c.a, c.b, c.c, c.d, x);
    EXPECT_DOUBLE_EQ(x, c.expected) << c.a << " " << c.b << " " << c.x;
  }
}

}  // namespace
