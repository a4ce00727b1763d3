/*
 * Runs specin over small files written into the fixture's directory, in JCAMP form with ## labels
 * and in transpec form with slash sections. A test writes its text, opens it with specin, reads
 * into a spectrum and compares the fields, the return value and the text of the error or warning
 * log. The logs belong to ms_paths and keep growing, so loops that compare the log per case delete
 * it first. One test sets real spectra against their index, and another drives structform directly
 * without a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"
#include "support/shared_data.h"
#include "support/text_match.h"

namespace {

using formula_testing::FormulaTest;

class SpecinTest : public FormulaTest {
 protected:
  // The temporary stream is destroyed at the end of its statement, so the text is on disk before
  // specin opens the path. Binary mode keeps the CRLF cases as they are on platforms that
  // translate line ends. A second call with the same name replaces the earlier content.
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = (dir() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(SpecinTest, KindFromPath) {
  struct Case {
    const char* name;
    specin::Kind kind;
  };
  // The files are empty, so the kind can come from the name alone. In x.tra.jdx both endings occur
  // and .tra wins over the final .jdx.
  for (const Case& c : std::vector<Case>{{"x.tra", specin::kTranspec},
                                         {"x.tra.jdx", specin::kTranspec},
                                         {"x.jdx", specin::kJcamp},
                                         {"x.txt", specin::kUnknown}}) {
    specin in(def, File(c.name, ""));
    EXPECT_EQ(in.kind(), c.kind) << c.name;
  }
  // The content is a JCAMP record, but the .txt name still makes read fail: the content does not
  // rescue an unknown ending.
  specin unknown(def, File("y.txt", "##TITLE= 1\n##END=\n"));
  spectrum s;
  EXPECT_FALSE(unknown.read(s));
  // No file of this name is created. Construction goes through and the failure shows as a false
  // from read.
  specin missing(def, (dir() / "none.jdx").string());
  EXPECT_FALSE(missing.read(s));
  // Both failures went into one log, hence the search for each message instead of a comparison of
  // the whole text.
  const std::string log = ErrorLog();
  EXPECT_NE(log.find("fileformat unrecognizable"), std::string::npos);
  EXPECT_NE(log.find("specfile not found"), std::string::npos);
}

TEST_F(SpecinTest, JcampRecords) {
  struct Case {
    const char* what;
    const char* text;
    bool result;
    uint32_t ident, highest, peaks, groups;
    const char* errors;
  };
  // The result and the messages are independent: a record can be delivered as true with errors
  // logged, as with a bad title, which leaves ident 0. Only the missing end label gives false, and
  // even then the fields read so far are filled. Masses 12, 13 and 14 are adjacent and count as
  // one group, while 50, 20 and 21 give two groups, 20 to 21 and 50 alone, whatever their order in
  // the file.
  const std::vector<Case> cases = {
      {"three peaks", "##TITLE= 4711\n##NPOINTS= 3\n##XYDATA= (XY..XY)\n12,100.0 13,5.0 14,0.5\n##END=\n", true, 4711,
       14, 3, 1, ""},
      {"CRLF lines", "##TITLE= 4711\r\n##NPOINTS= 3\r\n##XYDATA= (XY..XY)\r\n12,100.0 13,5.0\r\n14,0.5\r\n##END=\r\n", true,
       4711, 14, 3, 1, ""},
      {"XYDATA before NPOINTS", "##TITLE= 9\n##XYDATA= (XY..XY)\n12,100.0\n##NPOINTS= 1\n##END=\n", true, 9, 0, 0, 0,
       "in specfile: NPOINTS unknown\nin specfile: too few peaks\nin specfile: no peaks\n"},
      {"title not a number", "##TITLE= abc\n##NPOINTS= 1\n##XYDATA= (XY..XY)\n40,1.0\n##END=\n", true, 0, 40, 1, 1,
       "in specfile: formaterror while reading TITLE\nin specfile: no valid identnr\n"},
      {"label joined to its value", "##TITLE=12\n##NPOINTS= 1\n##XYDATA= (XY..XY)\n40,1.0\n##END=\n", true, 0, 40, 1, 1,
       "in specfile: no valid identnr\n"},
      {"no end label", "##TITLE= 3\n##NPOINTS= 1\n##XYDATA= (XY..XY)\n40,1.0\n", false, 3, 40, 1, 1, ""},
      {"mass 0 and a bad pair", "##TITLE= 3\n##NPOINTS= 3\n##XYDATA= (XY..XY)\n0,5.0 41,2.0 x\n##END=\n", true, 3, 0, 0,
       0, "in specfile: formaterror while reading XYDATA\nin specfile: no peaks\n"},
      {"unordered masses", "##TITLE= 8\n##NPOINTS= 3\n##XYDATA= (XY..XY)\n50,1.0 20,3.0 21,2.0\n##END=\n", true, 8, 50,
       3, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is compared as a whole below, so lines from the previous case would make this one
    // fail.
    ms_paths.DeleteErrorLog();
    specin in(def, File("case.jdx", c.text));
    spectrum s;
    EXPECT_EQ(in.read(s), c.result);
    EXPECT_EQ(s.ident, c.ident);
    EXPECT_EQ(s.highestMass, c.highest);
    // Slot 0 of peaks is not a peak. A record without peaks is therefore expected to have size 1,
    // which gives 0 here.
    EXPECT_EQ(s.peaks.size() - 1, c.peaks);
    EXPECT_EQ(s.groupCount, c.groups);
    EXPECT_EQ(ErrorLog(), c.errors);
  }
}

TEST_F(SpecinTest, JcampNameFormulaAndWeight) {
  // The second record has its labels in another order and an empty name, so the result must not
  // depend on NAME, MOLFORM and MW arriving in a fixed sequence.
  specin in(def, File("n.jdx",
                      "##TITLE= 1\n##NAME= ethyl acetate\n##MOLFORM= C4H8O2\n##MW= 88\n##NPOINTS= 1\n"
                      "##XYDATA= (XY..XY)\n43,999.0\n##END=\n"
                      "##TITLE= 2\n##MW= 90\n##MOLFORM= CH3Cl\n##NAME= \n##NPOINTS= 1\n##XYDATA= (XY..XY)\n50,9.0\n##END=\n"));
  // One spectrum takes both records. The missing name after the second read thus also shows that
  // the first record's name was cleared.
  spectrum s;
  ASSERT_TRUE(in.read(s));
  EXPECT_EQ(s.name.value_or("-"), "ethyl acetate");
  EXPECT_EQ(s.formula.ToString(), "C4H8O2");
  // 4 * 12 + 8 * 1 + 2 * 16 = 88 agrees with the MW line, so this record leaves no warning.
  EXPECT_EQ(s.formula.mass, 88);
  EXPECT_EQ(s.formula.ionType, EmpForm::kOEI);
  EXPECT_FALSE(s.structureInconsistent);
  EXPECT_FALSE(ms_paths.HasWarningLog());
  // CH3Cl weighs 12 + 3 + 35 = 50 against the stated 90. The record is still delivered, and the
  // contradiction shows only in the flag and the warning log.
  ASSERT_TRUE(in.read(s));
  EXPECT_EQ(s.formula.ToString(), "C1H3Cl1");  // counts of 1 are implicit in the file
  EXPECT_FALSE(s.name.has_value());
  EXPECT_TRUE(s.structureInconsistent);  // 50 is not 90
  EXPECT_EQ(WarningLog(), "inconsistent molweight and empform(2)\nin specfile: empty name field\n");
  // At the end of the file read returns false, which is what ends a loop over the records.
  EXPECT_FALSE(in.read(s));
}

TEST_F(SpecinTest, TokensLongerThanTheBufferAreRefused) {
  // The long token follows the ident on the TITLE line. The ident before it is kept, and the exact
  // log shows that the rest of the record was read without further complaint.
  specin in(def, File("long.jdx", "##TITLE= 5 " + std::string(5000, 'x') + "\n##NPOINTS= 1\n##XYDATA= (XY..XY)\n40,1.0\n##END=\n"));
  spectrum s;
  EXPECT_TRUE(in.read(s));
  EXPECT_EQ(s.ident, 5u);
  EXPECT_EQ(ErrorLog(), "in specfile: line too long\n");
}

// Counts are added per symbol, so the terms C 1, H 3, C 1 give C 2 and H 3. The map orders by
// symbol, which makes the comparison independent of the order in the formula.
std::map<std::string, unsigned> FormulaCounts(const std::string& formula) {
  std::map<std::string, unsigned> out;
  for (const auto& [symbol, count] : testing_support::FormulaTerms(formula)) out[symbol] += count;
  return out;
}

// Every record of the real EI spectra against the index that came with them.
TEST_F(SpecinTest, RealSpectraMatchTheirIndex) {
  const std::string base = KARVEN_SHARED_DATA "/ei-spectra/";
  std::ifstream index(base + "index.tsv");
  if (!index) KARVEN_SKIP_WITHOUT_SHARED_DATA("no EI spectra here");
  struct Row {
    std::string formula;
    int mass;
  };
  // Keyed by ident to look up a record as it is read. A repeated ident would replace its earlier
  // row and upset the count at the end.
  std::map<uint32_t, Row> rows;
  std::string line;
  // The first line is read and dropped before the rows.
  std::getline(index, line);
  while (std::getline(index, line)) {
    std::istringstream f(line);
    // The columns have to be taken in order. Accession and license are read only to reach the
    // formula and the mass behind them.
    std::string ident, accession, license, formula, mass;
    std::getline(f, ident, '\t');
    std::getline(f, accession, '\t');
    std::getline(f, license, '\t');
    std::getline(f, formula, '\t');
    std::getline(f, mass, '\t');
    // stoul and stoi throw on a field without a number, so a damaged index ends the test instead
    // of giving zeros.
    rows[static_cast<uint32_t>(std::stoul(ident))] = {formula, std::stoi(mass)};
  }
  // The peak count of each record as the file states it, counted independently.
  std::map<uint32_t, unsigned> points;
  {
    std::ifstream jdx(base + "spectra.jdx");
    uint32_t title = 0;
    while (std::getline(jdx, line)) {
      // The label with its blank is 9 characters long, so the number starts at offset 9.
      if (line.rfind("##TITLE= ", 0) == 0) title = static_cast<uint32_t>(std::stoul(line.substr(9)));
      if (line.rfind("##XYDATA=", 0) == 0) {
        unsigned n = 0;
        // A pair has one comma, so "12,100.0 13,5.0" counts as 2. The label line that ends this
        // loop is consumed here and not seen by the outer loop, which is harmless for an ##END=
        // line but would lose a ##TITLE= line.
        while (std::getline(jdx, line) && line.rfind("##", 0) != 0)
          for (char c : line) n += c == ',' ? 1 : 0;
        points[title] = n;
      }
    }
  }
  specin in(def, base + "spectra.jdx");
  spectrum s;
  unsigned read = 0;
  while (in.read(s)) {
    ++read;
    SCOPED_TRACE(s.ident);
    // This stops the test before rows[s.ident] could insert an empty row for an unknown ident,
    // which would also falsify the final count.
    ASSERT_EQ(rows.count(s.ident), 1u);
    const Row& r = rows[s.ident];
    std::map<std::string, unsigned> got;
    // Elements count from 1 in def.symbol but from 0 in formula.counts, hence e - 1. Zero counts
    // are left out because the index formula names only elements that are present.
    for (unsigned e = 1; e <= def.count; ++e)
      if (s.formula.counts[e - 1] != 0) got[def.symbol[e]] = s.formula.counts[e - 1];
    EXPECT_EQ(got, FormulaCounts(r.formula));
    EXPECT_EQ(s.formula.mass, r.mass);
    EXPECT_EQ(s.molWeight, r.mass);
    EXPECT_EQ(s.peaks.size() - 1, points[s.ident]);
    EXPECT_GT(s.groupCount, 0u);
    EXPECT_FALSE(s.structureInconsistent);
  }
  // A reader that stopped early would pass the checks inside the loop, so the number of records is
  // compared as well.
  EXPECT_EQ(read, rows.size());
  EXPECT_FALSE(ms_paths.HasErrorLog()) << ErrorLog();
}

// An atom takes two lines in the table. The first has the mass in its third column and the number
// of neighbours in its last; the second lists the neighbours and then as many multiplicities. Atom
// 1 has 4 neighbours, 2 4 5 6, with multiplicities 1 1 1 1. Atoms 4 to 9 have mass 1 and are the
// hydrogens.
const char* kEthanolExplicitH =
    "/IDENT     1    0\n         ETOH           321\n"
    "/SUMFOR    1    3\n C    2 H    6 O    1\n"
    "/CONTAB    9    9\n"
    "   1   0  12   0  0   0   0   0  4\n  2  4  5  6  1  1  1  1\n"
    "   2   0  12   0  0   1   0   0  4\n  1  3  7  8  1  1  1  1\n"
    "   3   0  16   0  0   2   0   0  2\n  2  9  1  1\n"
    "   4   0   1   0  0   0   1   0  1\n  1  1\n"
    "   5   0   1   0  0   0  -1   0  1\n  1  1\n"
    "   6   0   1   0  0  -1   0   0  1\n  1  1\n"
    "   7   0   1   0  0   1   1   0  1\n  2  1\n"
    "   8   0   1   0  0   1  -1   0  1\n  2  1\n"
    "   9   0   1   0  0   3   0   0  1\n  3  1\n"
    "/PEAKS     2    3\n 31.0 100.0 45.0 50.0 46.0 20.0\n"
    "/EOR       0    0\n";

TEST_F(SpecinTest, TranspecRecordWithExplicitHydrogens) {
  specin in(def, File("etoh.tra", kEthanolExplicitH));
  spectrum s;
  ASSERT_TRUE(in.read(s));
  EXPECT_EQ(s.ident, 321u);
  // The first column of the line is skipped and the next 15 are kept with their blanks: 8 blanks,
  // ETOH and 3 more blanks.
  EXPECT_EQ(s.identText.value_or("-"), "        ETOH   ");
  EXPECT_EQ(s.formula.ToString(), "C2H6O1");
  ASSERT_TRUE(s.structurePresent);
  EXPECT_FALSE(s.structureInconsistent);
  const structform& st = s.structure;
  EXPECT_TRUE(st.ok);
  // The nine rows shrink to the three heavy atoms. Of the eight bonds in the table only C-C and
  // C-O remain, and the six to hydrogen become the counts 3, 2 and 1 below. Slot 0 of both vectors
  // is unused.
  EXPECT_EQ(st.n, 3u);
  EXPECT_EQ(st.bondCount, 2u);
  EXPECT_EQ(st.symbols, (std::vector<std::string>{"", "C", "C", "O"}));
  EXPECT_EQ(st.hydrogens, (std::vector<int32_t>{0, 3, 2, 1}));
  EXPECT_EQ(st.implicitHydrogens, 6);
  EXPECT_EQ(st.ident, 321u);
  EXPECT_EQ(s.highestMass, 46u);
  EXPECT_FALSE(ms_paths.HasErrorLog()) << ErrorLog();
}

TEST_F(SpecinTest, TranspecRecordDetails) {
  // In this formula form the last number of a line is the count, so "C 0 3" means three carbons.
  // The Xx line names no element and must be dropped with an error while the C line before it is
  // kept.
  const std::string text =
      "/IDENT     1    0\n         X              55\n"
      "/NAME      1    7\n acetone and more\n"
      "/MOLGEW    1    0\n   58\n"
      "/FORMUL    1    3\n C 0 3\n H 0 6\n O 0 1\n"
      "/CASNR     1    0\n 67-64-1\n"
      "/CONTAB    4    4\n"
      "   1   0  12   0  0   0   0   0  1\n  2  1\n"
      "   2   0  12   0  0   1   0   0  3\n  1  3  4  1  6  1\n"
      "   3   0  16   0  0   2   0   0  1\n  2  6\n"
      "   4   0  12   0  0   1   1   0  1\n  2  1\n"
      "/PEAKS     2    3\n 50.0 1.0 50.0 2.0 51.0 3.0\n"
      "/GC_DAT    2    6\n 1 2 3 4 5 6\n"
      "/AES_C     2    0\n C 1.5 0.5\n Xx 1 1\n"
      "/ENDE\n";
  specin in(def, File("a.tra", text));
  spectrum s;
  ASSERT_TRUE(in.read(s));
  EXPECT_EQ(s.ident, 55u);  // a bond of multiplicity 6 leaves the ident alone
  EXPECT_EQ(s.name.value_or("-"), "acetone");
  EXPECT_EQ(s.molWeight, 58);
  EXPECT_EQ(s.formula.ToString(), "C3H6O1");
  EXPECT_FLOAT_EQ(s.intensity(50), 100.0f * 2.0f / 3.0f);  // the later peak, in percent of the base peak 3
  // Both entries for mass 50 stay in the list, so there are three peaks for two distinct masses.
  EXPECT_EQ(s.peaks.size() - 1, 3u);
  ASSERT_TRUE(s.gcData.has_value());
  EXPECT_EQ((*s.gcData)[5], 6.0f);
  EXPECT_EQ(s.aesCount, 1u);
  EXPECT_EQ(s.aesFirst[1], 1.5f);
  ASSERT_TRUE(s.structurePresent);
  EXPECT_EQ(s.structure.bonds[2][2], 1);  // C=O written as 6, read as 1
  // Per atom the valences leave 3 + 1 + 1 + 3 hydrogens. A double bond to the oxygen would take
  // one each from atoms 2 and 3 and give the 6 of the formula.
  EXPECT_TRUE(s.structureInconsistent);  // with C-O single, the valences leave 8 hydrogens, not 6
  // The bond between atoms 2 and 3 stands in both their rows, so its warning comes twice.
  EXPECT_EQ(WarningLog(),
            "in specfile: bond multiplicity 6 read as 1\nin specfile: bond multiplicity 6 read as 1\n"
            "in specfile: unorganized peaks\n");
  EXPECT_EQ(ErrorLog(), "no valid element (specin)\n");
}

TEST_F(SpecinTest, TableCutShortIsPresentButUnusable) {
  const std::string good =
      "/CONTAB    4    2\n"
      "   1   0  12   0  0   0   0   0  1\n  2  2\n"
      "   2   0  16   0  0   1   0   0  1\n  1  2\n";
  struct Case {
    const char* name;
    const char* table;
    const char* message;
  };
  // The tables break at successive points: a letter in the atom line, a neighbour count of 11, a
  // letter in place of a neighbour, and a section header where the multiplicity is due.
  const Case cases[] = {
      {"atom line broken", "/CONTAB    4    2\n   1   0  12   0  x   0   0   0  1\n  2  1\n",
       "in specfile: formaterror while reading CONTAB DATALINE (1)\n"},
      {"too many neighbours", "/CONTAB    4    2\n   1   0  12   0  0   0   0   0  11\n",
       "in specfile: formaterror while reading CONTAB-Dataline (3)\n"},
      {"neighbour list broken", "/CONTAB    4    2\n   1   0  12   0  0   0   0   0  1\n  x  2\n",
       "in specfile: formaterror while reading CONTAB-Dataline (3)\n"},
      {"multiplicities missing", "/CONTAB    4    2\n   1   0  12   0  0   0   0   0  1\n  2  /PEAKS\n",
       "in specfile: formaterror while reading CONTAB-Dataline (4)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ms_paths.DeleteErrorLog();
    // A good table first: the broken one after it must not leave the good one's flags standing.
    const std::string text = std::string("/IDENT     1    0\n         X              55\n"
                                         "/SUMFOR    1    2\n C    1 O    1\n") +
                             good + c.table + "/EOR       0    0\n";
    specin in(def, File("cut.tra", text));
    spectrum s;
    in.read(s);
    EXPECT_TRUE(s.structurePresent);
    EXPECT_FALSE(s.structure.ok);
    EXPECT_TRUE(s.structureInconsistent);
    // The good table had two atoms, so fewer than two shows that the second table started afresh
    // instead of adding to the first.
    EXPECT_LT(s.structure.atoms_added(), 2u);
    // Only the start of the log is compared, because further messages may follow the first one.
    EXPECT_EQ(ErrorLog().rfind(c.message, 0), 0u) << ErrorLog();
  }
}

TEST_F(SpecinTest, StructureChecks) {
  structform f;
  f.init(EmpForm(def, "C2H4O1"), 3);
  f.add_atom("C", 0, 0, 0, 0);
  f.add_atom("C", 0, 0, 0, 0);
  f.add_atom("O", 0, 0, 0, 0);
  EXPECT_TRUE(f.add_bond(1, 2, 1));
  EXPECT_TRUE(f.add_bond(2, 1, 1));  // listed on both atoms, stored once
  EXPECT_FALSE(f.add_bond(4, 1, 1)); // outside 1..n
  f.ok = true;
  EXPECT_TRUE(f.add_bond(3, 2, 1));
  // Slot 0 is unused, so size 3 means two bonds: the repeated 2-1 added nothing.
  EXPECT_EQ(f.bonds.size(), 3u);
  EXPECT_FALSE(f.has_unbonded_atom());
  // The bonds leave 4 - 1, 4 - 2 and 2 - 1 free valences on C, C and O, which makes 3 + 2 + 1 = 6
  // hydrogens.
  EXPECT_FALSE(f.finish(0));  // C2H6O by valences, the formula says H4
  EXPECT_TRUE(f.inconsistent);
  EXPECT_EQ(f.implicitHydrogens, 6);

  structform g;
  g.init(EmpForm(def, "C2H6O1"), 3);
  g.add_atom("C", 0, 0, 0, 0);
  g.add_atom("C", 0, 0, 0, 0);
  g.add_atom("O", 0, 0, 0, 0);
  g.add_bond(1, 2, 1);
  // The oxygen was added but never bonded.
  EXPECT_TRUE(g.has_unbonded_atom());
  EXPECT_FALSE(g.add_bond(1, 2, 2));  // same bond, other multiplicity

  structform h;
  h.init(EmpForm(def, "C1H4"), 2);
  h.add_atom("C", 0, 0, 0, 0);
  // The hydrogen has 1 as its last argument where the other atoms have 0. That is reported in both
  // the error log and the warning log, and finish refuses the structure.
  h.add_atom("H", 0, 0, 0, 1);
  h.add_bond(1, 2, 1);
  EXPECT_FALSE(h.finish(1));
  EXPECT_EQ(ErrorLog(), "charge at Hydrogen\n");
  EXPECT_EQ(WarningLog(), "charge on Hydrogen\n");
}

}  // namespace
