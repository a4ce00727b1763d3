/*
 * Checks that TranSpec records survive being written as text and read back, and that damaged text
 * is refused with the right message. Records come from FullRecord or Spectrum, pass through Write,
 * return through ReadOne or ReadAll and are compared as Describe text. A golden file fixes the
 * exact bytes, and handwritten sections cover forms the writer does not produce. Reader errors go
 * to the error log and connection table errors also to tra.err, so loops over broken input remove
 * those files before each case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/transpec.h"
#include "spectra_test_util.h"
#include "support/german_locale.h"
#include "support/shared_data.h"
#include "support/text_match.h"

namespace {

using paths_testing::PathsTest;
using spectra_testing::Describe;
using spectra_testing::FullRecord;
using spectra_testing::Spectrum;
using spectra_testing::Write;
using testing_support::ReadFileBytes;

class TranspecFileTest : public PathsTest {
 protected:
  // The base set-up has to run first, because Init works on the root it provides. A failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "spec"));
    ms_paths.continue_fl = true;
  }
  std::string TraErr() const { return ReadFileBytes(dir() / "tra.err"); }
};

// Reads until the stream fails. Invalid records are dropped unless keepInvalid is set, and even
// then the failed read at the end of the text is not kept. A valid record counts even if reading
// it used up the stream.
std::vector<TranSpec> ReadAll(const std::string& text, bool keepInvalid = false) {
  std::istringstream in(text);
  std::vector<TranSpec> out;
  // The bound ends the loop should a read neither consume input nor fail.
  for (int guard = 0; guard < 100000 && in; ++guard) {
    TranSpec t;
    in >> t;
    if (t.IsValid() || (keepInvalid && in)) out.push_back(t);
  }
  return out;
}

// Returns the first record whether valid or not, so that broken input can be examined. Text behind
// it is ignored.
TranSpec ReadOne(const std::string& text) {
  std::istringstream in(text);
  TranSpec t;
  in >> t;
  return t;
}

// A carriage return goes in front of every line feed, even where one already stands, so applying
// this twice gives two per line.
std::string ToCrlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Loaded once during static initialisation, before any test runs. The first test therefore checks
// that it is not empty.
const std::string kGolden = ReadFileBytes(KARVEN_TEST_DATA "/full_record.tra");
// An ident section of ident 5 whose text "x" fills the 15 columns of the ident text.
const std::string kId = "/IDENT 1 0\n" + std::string(15, ' ') + "x 5\n";

TEST_F(TranspecFileTest, FullRecordIsWrittenByteForByte) {
  ASSERT_FALSE(kGolden.empty());
  TranSpec t = FullRecord();
  EXPECT_EQ(Write(t), kGolden);
}

TEST_F(TranspecFileTest, GoldenFileReadsIntoTheFullRecord) {
  TranSpec t = ReadOne(kGolden);
  ASSERT_TRUE(t.IsValid());
  TranSpec expected = FullRecord();
  expected.identText = "        MS-0815";  // comes back right-aligned in its 15 columns
  EXPECT_EQ(Describe(t), Describe(expected));
  EXPECT_EQ(t.basePeak, 0) << "the base peak is not kept in the file";
  EXPECT_EQ(t.conTab.neighbours(KPOS, 1, 1), 2u);
  EXPECT_EQ(t.conTab.multiplicities(KPOS, 2, 1), 2u);
  // The ident text now has 8 blanks before its 7 characters. The writer pads the short form to the
  // same 15 columns, so both give identical bytes.
  EXPECT_EQ(Write(t), kGolden) << "a read record writes the same bytes";
}

TEST_F(TranspecFileTest, CrlfCopyReadsIdentically) {
  TranSpec lf = ReadOne(kGolden);
  TranSpec crlf = ReadOne(ToCrlf(kGolden));
  ASSERT_TRUE(crlf.IsValid());
  EXPECT_EQ(Describe(crlf), Describe(lf));
  // A copy that went through two conversions carries two carriage returns per line.
  TranSpec twice = ReadOne(ToCrlf(ToCrlf(kGolden)));
  ASSERT_TRUE(twice.IsValid());
  EXPECT_EQ(Describe(twice), Describe(lf));
}

TEST_F(TranspecFileTest, RecordsComeBackInFileOrder) {
  std::string file;
  std::vector<std::string> expected;
  // The idents are deliberately not ascending, so a reader that sorted its records would be
  // noticed.
  for (uint32_t ident : {30u, 10u, 20u}) {
    TranSpec t = Spectrum(ident, {{static_cast<int>(ident), 100.0f}, {static_cast<int>(ident) + 1, 12.34f}});
    t.name = ("spectrum number " + std::to_string(ident)).c_str();
    t.identText = ("id" + std::to_string(ident)).c_str();
    file += Write(t);
    // Changed only after writing: the file gets the short text, while the expectation gets the
    // padded one, 11 blanks and 4 characters for id30.
    t.identText = ("           id" + std::to_string(ident)).c_str();
    expected.push_back(Describe(t));
  }
  // A single stream serves all the reads, so each one must stop exactly behind its own record for
  // the next to succeed.
  std::istringstream in(file);
  for (const auto& want : expected) {
    TranSpec t;
    in >> t;
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(Describe(t), want);
  }
  // Reading past the last record is the normal end of a file: it gives an invalid record but no
  // log entry.
  TranSpec past;
  in >> past;
  EXPECT_FALSE(past.IsValid());
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

TEST_F(TranspecFileTest, PeakLinesHoldFivePeaks) {
  struct Case {
    int n;
    const char* header;
    int lines;
  };
  // The first number of the header is n / 5 + 1 in whole numbers, not the number of lines. For 10
  // peaks it is 3 although they fill 2 lines; for 11 it is 3 and they do fill 3.
  for (const Case& c : {Case{5, "/PEAKS     2    5\n", 1}, Case{6, "/PEAKS     2    6\n", 2}, Case{1, "/PEAKS     1    1\n", 1},
                        Case{10, "/PEAKS     3   10\n", 2}, Case{11, "/PEAKS     3   11\n", 3}}) {
    TranSpec t;
    VEK_1D<int32_t> m;
    VEK_1D<float> y;
    m.ReAlloc(KPOS, c.n);
    y.ReAlloc(KPOS, c.n);
    for (int i = 1; i <= c.n; ++i) {
      m(KPOS, i) = 40 + i;
      y(KPOS, i) = 100.0f;
    }
    ASSERT_TRUE(t.SetPeaks(1, m, y, 1, static_cast<uint32_t>(c.n)));
    const std::string text = Write(t);
    const auto at = text.find("/PEAKS");
    ASSERT_NE(at, std::string::npos);
    // The header is 18 characters long with its line feed, and the body below starts right behind
    // it.
    EXPECT_EQ(text.substr(at, 18), c.header);
    // The record has nothing but peaks, so everything up to /EOR is peak lines and the line feeds
    // can simply be counted.
    const std::string body = text.substr(at + 18, text.find("/EOR") - at - 18);
    EXPECT_EQ(static_cast<int>(std::count(body.begin(), body.end(), '\n')), c.lines) << c.n;
    EXPECT_EQ(body.substr(0, 14), "   41.0 100.00");
    std::vector<TranSpec> back = ReadAll(text);
    ASSERT_EQ(back.size(), 1u);
    // Compared from the peaks on, because the empty ident text comes back as 15 blanks and would
    // differ.
    EXPECT_EQ(Describe(back[0]).substr(Describe(back[0]).find("peaks")), Describe(t).substr(Describe(t).find("peaks")));
  }
}

TEST_F(TranspecFileTest, InvalidRecordIsNotWritten) {
  TranSpec t;
  EXPECT_EQ(Write(t), "");
  EXPECT_NE(ErrorLog().find("in ostream<<TranSpec&: bad spectrum("), std::string::npos);
}

TEST_F(TranspecFileTest, RecordWithoutIdentIsWrittenButReadsInvalid) {
  // Ident 0 counts as no ident: the section is left out on writing, and its absence makes the
  // record invalid on reading without a message.
  TranSpec t = Spectrum(0, {{40, 1.0f}});
  const std::string text = Write(t);
  EXPECT_EQ(text.find("/IDENT"), std::string::npos);
  EXPECT_FALSE(ReadOne(text).IsValid());
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

// Inputs the reader accepts beyond what the writer writes.
TEST_F(TranspecFileTest, ReaderAcceptsOlderAndLooserForms) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;  // Describe() lines that must appear
  };
  // The mass 43.7 is expected back as 43, so the fraction is cut off and not rounded.
  const std::string peaks = "/PEAKS 1 2\n 41.0 100.00 43.7 5.5\n";
  // The cases vary a minimal record of ident, peaks and end header. In the old formula form the
  // last number is the count, so "C 12 6" is C6. The name with a NUL byte is built with an
  // explicit length of 21, because the literal alone would end at the NUL. Its carriage return is
  // not part of the name either.
  const std::vector<Case> cases = {
      {"ENDE ends a record", kId + peaks + "/ENDE 0 0\n", "peaks 41:100.00 43:5.50"},
      {"text before the record is skipped", "comment words 12 /UNKNOWN 3 4 5\n" + kId + peaks + "/EOR 0 0\n",
       "ident 5 [              x]"},
      {"GC header 0 0 has no data", kId + "/GC_DAT 0 0\n" + peaks + "/EOR 0 0\n", "gc 0"},
      {"old formula form", kId + "/FORMUL 1 2\n C 12 6 H 1 6\n" + peaks + "/EOR 0 0\n", "formula C6 H6"},
      {"no final line feed", kId + peaks + "/EOR    0    0", "ident 5 [              x]"},
      {"two-line name", kId + "/NAME 2 0\n first\nsecond\n" + peaks + "/EOR 0 0\n", "name [firstsecond]"},
      {"name ends at a NUL byte", kId + std::string("/NAME 1 0\n abc\r\0def\r\n", 21) + peaks + "/EOR 0 0\n", "name [abc]"},
      {"contab with zero atoms", kId + "/CONTAB 0 0\n" + peaks + "/EOR 0 0\n", "contab 0"},
  };
  for (const auto& c : cases) {
    TranSpec t = ReadOne(c.text);
    EXPECT_TRUE(t.IsValid()) << c.what;
    EXPECT_NE(Describe(t).find(c.expected), std::string::npos) << c.what << "\n" << Describe(t);
  }
  // Checked apart from the table because Describe does not print the base peak. The mass is cut to
  // a whole number here too, from 2.9 to 2.
  TranSpec b = ReadOne(kId + "/BASPK 1 0 2.9 87.5\n" + peaks + "/EOR 0 0\n");
  EXPECT_EQ(b.basePeak, 2);
  EXPECT_EQ(b.basePeakIntensity, 87.5f);
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

TEST_F(TranspecFileTest, BrokenRecordsReadInvalidWithTheirMessage) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // start of the error-log line, or "" for none
  };
  const std::string& id = kId;
  const std::string peaks = "/PEAKS 1 1\n 41.0 100.00\n";
  // A stream that ends early and a record without peaks are invalid but silent; the others name
  // the section that failed. The first number of a /CONTAB header must be twice the atoms, so "3
  // 2" is refused, while "40000 20000" fits that rule and fails on the size. The two name lines of
  // 600 characters are too long only when joined.
  const std::vector<Case> cases = {
      {"stream ends before the record end", id + peaks, ""},
      {"no peaks", id + "/EOR 0 0\n", ""},
      {"zero count in /SUMFOR", id + "/SUMFOR 1 2\n C 0 H 4\n" + peaks + "/EOR 0 0\n", "Lesefehler in t_sumfor("},
      {"zero count in /FORMUL", id + "/FORMUL 1 1\n C 12 0\n" + peaks + "/EOR 0 0\n", "Null in Summenformel("},
      {"peak value is a word", id + "/PEAKS 1 2\n 41.0 100.00 x 5\n/EOR 0 0\n", "Lesefehler in t_peaks("},
      {"peak count beyond the bound", id + "/PEAKS 1 2000000\n 41.0 100.00\n/EOR 0 0\n", "Lesefehler in t_peaks("},
      {"negative peak count", id + "/PEAKS 1 -3\n/EOR 0 0\n", "Lesefehler in t_peaks("},
      {"ident text too long", "/IDENT 1 0\n abcdefghijklmnopqr 5\n" + peaks + "/EOR 0 0\n", "Lesefehler in t_ident("},
      {"contab header not twice the atoms", id + "/CONTAB 3 2\n" + peaks + "/EOR 0 0\n", "Lesefehler in t_contab("},
      {"contab atoms beyond the bound", id + "/CONTAB 40000 20000\n" + peaks + "/EOR 0 0\n", "Lesefehler in t_contab("},
      {"AES value is a word", id + "/AES_C 2 0\n C 1.0 0.5\n H 1.0 x\n" + peaks + "/EOR 0 0\n", "Lesefehler in t_aesc("},
      {"ion number negative", id + "/IONS 1 0\n 1.0 2.0 -4 x\n" + peaks + "/EOR 0 0\n", "Lesefehler in t_ions("},
      {"molweight is a word", id + "/MOLGEW 1 0\n heavy\n" + peaks + "/EOR 0 0\n", "Lesefehler in t_molgew("},
      {"GC values missing", id + "/GC_DAT 2 6\n 1 2 3\n", "Lesefehler in t_gcdata("},
      {"word with a NUL byte", id + std::string("/DERIV 1 0\n 1 2 a\0b\n", 20) + peaks + "/EOR 0 0\n",
       "Lesefehler in t_deriv("},
      {"name over several lines longer than one line may be",
       id + "/NAME 2 0\n " + std::string(600, 'a') + "\n" + std::string(600, 'b') + "\n" + peaks + "/EOR 0 0\n",
       "Lesefehler in t_name("},
      {"end header missing", id + peaks + "/EOR x", "Lesefehler in t_end("},
  };
  for (const auto& c : cases) {
    // The message must stand at the very start of the log, and the silent cases need an empty one,
    // so the previous case's file has to go.
    std::filesystem::remove(ms_paths.error_log);
    TranSpec t = ReadOne(c.text);
    EXPECT_FALSE(t.IsValid()) << c.what;
    const std::string log = ErrorLog();
    if (*c.message == '\0') EXPECT_EQ(log, "") << c.what;
    else EXPECT_EQ(log.rfind(c.message, 0), 0u) << c.what << ": " << log;
  }
}

TEST_F(TranspecFileTest, BadConnectionTablesGoToTraErr) {
  // The head holds the table header for two atoms and the first line of atom 1, so the rows of a
  // case begin with that atom's neighbour line: the number of neighbours, the neighbours, then the
  // multiplicities.
  const std::string head = kId + "/CONTAB 4 2\n   1   0  12   0  0   100   200     0\n";
  const std::string peaks = "/PEAKS 1 1\n 41.0 100.00\n/EOR 0 0\n";
  struct Case {
    const char* what;
    std::string rows;
    const char* traErr;
  };
  // With two atoms only neighbours 1 and 2 are possible, so 0 and 3 fail on either side of the
  // range. In the last case the next section header stands where the multiplicity is due.
  const std::vector<Case> cases = {
      {"neighbour 0", "  1  0 1\n   2   0  16   0  0   150   200     0\n  1  1 1\n",
       "logical error while reading contab ("},
      {"neighbour above N", "  1  3 1\n   2   0  16   0  0   150   200     0\n  1  1 1\n",
       "logical error while reading contab ("},
      {"multiplicity 0", "  1  2 0\n   2   0  16   0  0   150   200     0\n  1  1 1\n", "0 >>bondmultiplicity:<< ("},
      {"row cut short", "  1  2", "read error ("},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir() / "tra.err");
    std::filesystem::remove(ms_paths.error_log);
    TranSpec t = ReadOne(head + c.rows + peaks);
    // A bad table spoils the whole record, although its ident and peaks are in order.
    EXPECT_FALSE(t.IsValid()) << c.what;
    EXPECT_FALSE(t.conTab.valid) << c.what;
    EXPECT_EQ(TraErr().rfind(c.traErr, 0), 0u) << c.what << ": " << TraErr();
    // The detail is in tra.err, and the error log names the failing section, so both files get an
    // entry.
    EXPECT_EQ(ErrorLog().rfind("Lesefehler in t_contab(", 0), 0u) << c.what;
  }
}

TEST_F(TranspecFileTest, ConnectionTableLinesHaveTheirColumns) {
  TranSpec t = Spectrum(3, {{40, 1.0f}});
  spectra_testing::AddCarbonylTable(t);
  // Atom 1 gets a second neighbour so that line B shows two entries.
  ConTab& c = t.conTab;
  // The row is sized anew for two entries, and both are then written, so nothing depends on the
  // old content surviving.
  c.neighbours.ReAlloc(KPOS, 1, 2);
  c.multiplicities.ReAlloc(KPOS, 1, 2);
  c.neighbours.X2Used(KPOS, 1) = c.multiplicities.X2Used(KPOS, 1) = 2;
  c.neighbours(KPOS, 1, 1) = 2;
  // Atom 3 does not exist in this table. The writer prints the number unchecked, which is enough
  // to show the columns.
  c.neighbours(KPOS, 1, 2) = 3;
  c.multiplicities(KPOS, 1, 1) = 1;
  c.multiplicities(KPOS, 1, 2) = 2;
  std::ostringstream out;
  out << c;
  // The first line of atom 1 takes 37 characters and a line feed, so its neighbour line starts at
  // 38. It holds the number 2, the neighbours 2 and 3 in three columns each, then the
  // multiplicities 1 and 2 in two columns each.
  EXPECT_EQ(out.str().substr(38, 14), "  2  2  3 1 2\n") << out.str();

  // An invalid table writes nothing, and the complaint goes to tra.err.
  c.valid = false;
  std::ostringstream none;
  none << c;
  EXPECT_EQ(none.str(), "");
  EXPECT_EQ(TraErr().rfind("in ostream<<ConTab&: bad contab (", 0), 0u);
}

TEST_F(TranspecFileTest, CopyOfAnInvalidTableHasNoAtoms) {
  ConTab a;
  // The table is never marked valid, so its 5 atoms have no rows behind them. The copy must not
  // take over that count.
  a.atomCount = 5;
  ConTab b;
  b = a;
  EXPECT_FALSE(b.valid);
  EXPECT_EQ(b.atomCount, 0u);
}

// Values that fill their columns are separated by one blank, so they read back.
TEST_F(TranspecFileTest, WideValuesStillReadBack) {
  TranSpec t = FullRecord();
  t.identText = "an ident text longer than fifteen";
  t.formulaCounts(KPOS, 1) = 123456;
  t.formulaSymbols(KPOS, 2) = "Cl";
  t.formulaCounts(KPOS, 2) = 4321;
  // The fractions .5 and .25 are exact in binary, so a difference after reading would come from
  // the columns and not from rounding.
  t.aesAverages(KPOS, 1) = 123456.5f;
  t.aesDeviations(KPOS, 1) = 1234.25f;
  t.gcData[1] = 1234567.0f;
  t.masses(KPOS, 1) = 1234567;
  t.intensities(KPOS, 1) = 99999.5f;
  t.conTab.column1(KPOS, 1) = 1000;
  t.conTab.column4(KPOS, 1) = -10;
  t.conTab.x(KPOS, 2) = 123456;
  t.conTab.multiplicities(KPOS, 1, 1) = 10;
  t.molWeight = 123456;
  const std::string text = Write(t);
  TranSpec back = ReadOne(text);
  ASSERT_TRUE(back.IsValid()) << text;
  // The writer keeps only the first 15 characters, so the expectation is cut to the same length
  // after writing.
  t.identText = "an ident text l";
  EXPECT_EQ(Describe(back), Describe(t));
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

TEST_F(TranspecFileTest, NumbersStayInTheCFormUnderAGermanLocale) {
  std::string why;
  // Skipped where the system has no such locale, before anything has been changed.
  if (!testing_support::EnterGermanCLocale(&why)) GTEST_SKIP() << why;
  // The streams get a decimal comma and digit grouping of their own as well.
  const std::locale comma(std::locale::classic(), new spectra_testing::CommaNumbers);
  TranSpec t = FullRecord();
  std::ostringstream out;
  out.imbue(comma);
  out << t;
  std::istringstream in(out.str());
  in.imbue(comma);
  TranSpec back;
  in >> back;
  // Left before the checks, because a failing ASSERT returns at once and would leave the German
  // locale on for later tests.
  testing_support::LeaveGermanCLocale();
  // A locale with an added facet has no name and reports "*", while the classic one reports "C",
  // so the names tell whether the writer put the caller's locale back.
  EXPECT_EQ(out.getloc().name(), comma.name()) << "the caller's locale is restored";
  EXPECT_EQ(out.str(), kGolden);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.gcData[0], 12.3f);
}

// The real EI spectra: every record survives a write and a read with its name, formula and peaks.
TEST_F(TranspecFileTest, RealSpectraSurviveAFileRoundTrip) {
  std::ifstream jdx(KARVEN_SHARED_DATA "/ei-spectra/spectra.jdx");
  if (!jdx) KARVEN_SKIP_WITHOUT_SHARED_DATA("no EI spectra here");
  std::vector<TranSpec> records;
  std::string line;
  // Collects the header fields of one record across its lines. A TITLE line starts it afresh along
  // with the peaks, so a missing field does not inherit the previous record's value.
  TranSpec cur;
  std::vector<std::pair<int, float>> peaks;
  while (std::getline(jdx, line)) {
    if (line.rfind("##TITLE=", 0) == 0) {
      cur = TranSpec();
      peaks.clear();
      // stoul skips the blank that follows the label.
      cur.ident = static_cast<uint32_t>(std::stoul(line.substr(8)));
    } else if (line.rfind("##NAME= ", 0) == 0) {
      cur.name = line.substr(8).c_str();
    } else if (line.rfind("##MW= ", 0) == 0) {
      cur.molWeight = static_cast<uint32_t>(std::stoul(line.substr(6)));
    } else if (line.rfind("##MOLFORM= ", 0) == 0) {
      const std::vector<std::pair<std::string, unsigned>> f = testing_support::FormulaTerms(line.substr(11));
      cur.formulaSymbols.ReAlloc(KPOS, static_cast<int>(f.size()));
      cur.formulaCounts.ReAlloc(KPOS, static_cast<int>(f.size()));
      for (std::size_t i = 0; i < f.size(); ++i) {
        cur.formulaSymbols(KPOS, static_cast<int>(i + 1)) = f[i].first.c_str();
        cur.formulaCounts(KPOS, static_cast<int>(i + 1)) = f[i].second;
      }
      cur.formulaSymbols.x1_used = cur.formulaCounts.x1_used = static_cast<int>(f.size());
    } else if (line.rfind("##", 0) != 0) {
      std::istringstream pairs(line);
      std::string pair;
      while (pairs >> pair) {
        const auto comma = pair.find(',');
        peaks.emplace_back(std::stoi(pair.substr(0, comma)), std::stof(pair.substr(comma + 1)));
      }
    } else if (line.rfind("##END=", 0) == 0) {
      // The END line completes the record. It is built anew through SetPeaks, since cur only
      // carried the header fields, and those are copied over afterwards.
      TranSpec t = Spectrum(cur.ident, {});
      VEK_1D<int32_t> m;
      VEK_1D<float> y;
      m.ReAlloc(KPOS, static_cast<int>(peaks.size()));
      y.ReAlloc(KPOS, static_cast<int>(peaks.size()));
      for (std::size_t i = 0; i < peaks.size(); ++i) {
        m(KPOS, static_cast<int>(i + 1)) = peaks[i].first;
        y(KPOS, static_cast<int>(i + 1)) = peaks[i].second;
      }
      ASSERT_TRUE(t.SetPeaks(cur.ident, m, y, 1, static_cast<uint32_t>(peaks.size())));
      t.name = cur.name;
      t.molWeight = cur.molWeight;
      t.formulaSymbols = cur.formulaSymbols;
      t.formulaCounts = cur.formulaCounts;
      // Scaled before the record is stored, so both sides of the later comparison hold the same
      // scaled intensities.
      t.Normalize(100.0f);
      t.identText = "               ";  // an empty ident text comes back as its 15 blank columns
      records.push_back(t);
    }
  }
  // Guards against a data file that opens but yields few or no records, with which the loop below
  // would pass without checking much.
  ASSERT_GE(records.size(), 50u);
  std::string file;
  for (auto& t : records) file += Write(t);
  std::vector<TranSpec> back = ReadAll(file);
  // ReadAll drops invalid records, so a single one that failed to read shows up here. The loop
  // below also needs equal sizes for its index.
  ASSERT_EQ(back.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Intensities come back rounded to two decimals, which Describe prints anyway.
    EXPECT_EQ(Describe(back[i]), Describe(records[i]));
  }
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

}  // namespace
