// The text form of the generator input record: written and read back it
// gives an equal record and the identical text, whatever the locale and the
// layout of the words.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formula_case.h"
#include "support/german_locale.h"
#include "kernel/input/inputfile40.h"
#include "support/temp_dir_test.h"

namespace {

using input_testing::ExpectSameRecord;
using input_testing::ReadFromString;
using input_testing::WriteToString;

// Fills up to column 50, so "CHARGE" is followed by 44 blanks. The word may not exceed 50
// characters, because the unsigned difference would wrap around.
std::string RoundTripKey(const std::string& word) { return word + std::string(50 - word.size(), ' '); }

// Reads the file anew on each call, so a test can alter its copy without affecting another.
std::string RoundTripGolden() { return testing_support::ReadFileBytes(std::string(KARVEN_TEST_DATA) + "/golden_all_on.inp"); }

// Supplies the files that the golden text refers to and a minimal record built without any text,
// so that the writer can be tested independently of the reader.
class InputRoundTrip : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The files the golden substructure list names, relative to the working folder.
    std::filesystem::create_directory("sub dir");
    // The blanks in the folder and file names make the tests depend on quoted paths being read as
    // one word.
    std::ofstream("sub dir/ring a.mol") << "ring\n";
    std::ofstream("b.sdf") << "b\n";
  }

  // C6 with one neutral carbon type of valence 4.
  static void InitC6(INPUTFILE40& r) {
    // Allocating and declaring entries as used are separate steps in these containers: ReAlloc
    // makes room for one entry and x1_used says that it counts. Indices start at 1.
    ARRAY<STRING_TG> names;
    names.ReAlloc(KPOS, 1);
    names.x1_used = 1;
    names(KPOS, 1) = "C";
    VEK_1D<int16_t> counts;
    counts.ReAlloc(KPOS, 1);
    counts.x1_used = 1;
    counts(KPOS, 1) = 6;
    // The matrix is sized in two steps, first its rows and then the columns of row 1, and the used
    // counts are set for both dimensions.
    MATRIX<ATOMTYP> types;
    types.ReAlloc(KPOS, 1);
    types.X1Used() = 1;
    types.ReAlloc(KPOS, 1, 1);
    types.X2Used(KPOS, 1) = 1;
    types(KPOS, 1, 1).name = "C";
    types(KPOS, 1, 1).valence = 4;
    // The type's minimum and maximum are not set above. The file expected in the next test shows 0
    // and 6 for them, and the atom count 6 as both minimum and maximum of the name.
    r.Init(names, counts, types);
  }
};

// Pins the writer's exact layout first, then shows that the reader accepts it and that a second
// writing changes nothing.
TEST_F(InputRoundTrip, InitC6WritesTheDefaultFileAndReadsBackEqual) {
  INPUTFILE40 r;
  InitC6(r);
  const std::string text = WriteToString(r);
  EXPECT_TRUE(r.schreibe_ok);

  // A switched-off section leaves just its switch line. Two places break the pattern: RADIKAL is
  // padded to 46 columns (7 letters and 39 blanks), and ATOMTYPES has its padding but no value on
  // its line. The final extra line feed leaves a blank line at the end.
  const std::string expected = RoundTripKey("ISOPOINTS") + "0\n" + RoundTripKey("GEN_METHOD") + "ORDERLY\n" + RoundTripKey("HASH_TO_DISK") +
                               "NO\n" + RoundTripKey("COMP_MAX") + "10000000\n" + RoundTripKey("SAVE_MAX") + "0\n" + RoundTripKey("CHARGE") +
                               "no\n" + RoundTripKey("WITH_CHARGE_SPLITTING") + "NO\n" + "RADIKAL" + std::string(39, ' ') +
                               "0\n" + RoundTripKey("MAX_BOND") + "3\n" + RoundTripKey("WITH_ATOM_ANZ") + "NO\n" + RoundTripKey("WITH_EDGE_ANZ") +
                               "NO\n" + RoundTripKey("ATOMNAMES") + "1\n" + std::string(10, ' ') + "C  6  6\n" +
                               RoundTripKey("WITH_NAME_LOGIC") + "NO\n" + RoundTripKey("ATOMTYPES") + "\n" + std::string(10, ' ') +
                               "1\n" + std::string(10, ' ') + "C  no\t NO\t 4 0  6\n" + RoundTripKey("WITH_TYPE_LOGIC") +
                               "NO\n" + RoundTripKey("WITH_H_PRO_NAME") + "NO\n" + RoundTripKey("WITH_H_DISTRIBUTION_NAMES") + "NO\n" +
                               RoundTripKey("WITH_H_PRO_TYPE") + "NO\n" + RoundTripKey("WITH_H_DISTRIBUTION_TYPES") + "NO\n" +
                               RoundTripKey("WITH_HYBRID") + "NO\n" + RoundTripKey("WITH_RING_ANZ") + "NO\n" + RoundTripKey("WITH_CYCLE_ANZ") +
                               "NO\n" + RoundTripKey("WITH_BOND_ANZ") + "NO\n" + RoundTripKey("WITH_SUBFORMEL_NAMES") + "NO\n" +
                               RoundTripKey("WITH_SUBFORMEL_TYPES") + "NO\n" + RoundTripKey("WITH_SPRUNE_NAMES") + "NO\n" +
                               RoundTripKey("WITH_SPRUNE_TYPES") + "NO\n" + RoundTripKey("WITH_AUT_ORDER") + "NO\n" +
                               RoundTripKey("FILTER_AROMATIC_DOUBLETTES") + "NO\n" + RoundTripKey("WITH_AROM_BOND_ANZ") + "NO\n" +
                               RoundTripKey("WITH_SUBSTR_LIST") + "NO\n" + "\n";
  EXPECT_EQ(text, expected);

  INPUTFILE40 back;
  ASSERT_TRUE(ReadFromString(text, back)) << WrnFile();
  ExpectSameRecord(r, back);
  // Comparing the text again would also reveal a written value that the record comparison does not
  // look at.
  EXPECT_EQ(WriteToString(back), text);
  EXPECT_EQ(WrnFile(), "");
}

// The last line of a file may lack its line feed, also when it ends in a word
// ("NO" of the substructure list switch here).
TEST_F(InputRoundTrip, TheLastWordNeedsNoLineFeed) {
  INPUTFILE40 r;
  InitC6(r);
  const std::string text = WriteToString(r);
  // The carriage return stands for a file with CR LF line ends that was cut before its last line
  // feed.
  for (const std::string& end : {std::string(), std::string("\r")}) {
    // Removes the whole run of trailing line feeds. The text ends in "NO" and two line feeds, so
    // taking off one would still leave the word terminated and test nothing.
    const std::string cut = text.substr(0, text.find_last_not_of('\n') + 1) + end;
    // Makes sure that the cut text really ends in the switch word, with at most the carriage
    // return after it.
    ASSERT_EQ(cut.substr(cut.find_last_not_of('\r') - 1, 2), "NO");
    INPUTFILE40 back;
    ASSERT_TRUE(ReadFromString(cut, back)) << WrnFile();
    ExpectSameRecord(r, back);
  }
  EXPECT_EQ(WrnFile(), "");
}

// Compares a record that has merely been constructed with one that went through Init, so that the
// defaults of the two paths cannot drift apart unnoticed.
TEST_F(InputRoundTrip, ConstructionGivesTheDefaultsOfInit) {
  INPUTFILE40 fresh;
  INPUTFILE40 initialised;
  InitC6(initialised);
  EXPECT_FALSE(fresh.absolute_paths);
  EXPECT_EQ(fresh.gen_method, initialised.gen_method);
  EXPECT_EQ(fresh.comp_max, 10000000);
  EXPECT_EQ(fresh.save_max, initialised.save_max);
  EXPECT_EQ(fresh.charge, initialised.charge);
  EXPECT_EQ(fresh.radikal, initialised.radikal);
  EXPECT_EQ(fresh.max_bond, 3);
  EXPECT_FALSE(fresh.with_bond_anz || fresh.with_substr_list || fresh.with_aut_order || fresh.lese_ok);
  // A fresh record writes a file that reads back (with no atom names it
  // fails only at the atom names).
  const std::string text = WriteToString(fresh);
  EXPECT_TRUE(fresh.schreibe_ok);
  INPUTFILE40 back;
  // The fresh record has zero atom names, a count the reader refuses. That the failure comes at
  // ATOMNAMES shows that the sections before it were accepted.
  EXPECT_FALSE(ReadFromString(text, back));
  EXPECT_EQ(WrnFile(), "Couldn't read the number of atomnames !\n" + input_testing::LineOf(text, text.find("ATOMNAMES")));
}

// Reading and writing are checked against the file itself, with single values in between: a reader
// and writer that shared the same mistake could still reproduce the text.
TEST_F(InputRoundTrip, GoldenFileWithEverySwitchOnReadsAndWritesBackByteIdentical) {
  const std::string golden = RoundTripGolden();
  ASSERT_FALSE(golden.empty());
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(golden, r)) << WrnFile();
  EXPECT_EQ(WrnFile(), "");
  // Spot checks of what the file says.
  EXPECT_EQ(r.gen_method, 2);
  // The file writes this charge as a bare "+".
  EXPECT_EQ(r.charge, 1);
  EXPECT_EQ(r.max_bond, 2);
  EXPECT_EQ(r.kant_min, 5);
  EXPECT_EQ(r.kant_max, 9);
  EXPECT_EQ(r.atomtypen(KPOS, 3, 2).radical, 1);
  EXPECT_EQ(r.hybrid_h_anz(KPOS, 2), -1);
  // 10000000 is the value that stands for infinity, one more than the 9999999 in the first ring
  // entry.
  EXPECT_EQ(r.ring_anz_max(KPOS, 2), 10000000);
  EXPECT_EQ(r.bondtest_faktor, 0.5f);
  // The three codes 1, 3 and 2 come from words in the file; "cyclic" is the one read as 1.
  EXPECT_EQ(r.b_type(KPOS, 1), 1);
  EXPECT_EQ(r.b_type(KPOS, 2), 3);
  EXPECT_EQ(r.b_type(KPOS, 3), 2);
  EXPECT_EQ(r.b_mult(KPOS, 2), 4);
  // The number in the file has 30 digits, 123456789012345678901234567890, so its top digit has
  // index 29 counted from 0. It would not fit a 64-bit integer.
  EXPECT_EQ(r.aut_order_max.TopIndex(), 29);
  EXPECT_STREQ(r.substr_files(KPOS, 1, 1).path.Text(), "sub dir/ring a.mol");
  EXPECT_EQ(r.is_makro(KPOS, 1, 1), 1);
  EXPECT_EQ(r.substr_max(KPOS, 2, 1), 10000000);
  // One file may stand in several groups.
  EXPECT_STREQ(r.substr_files(KPOS, 2, 2).GetAbs().Text(), r.substr_files(KPOS, 1, 1).GetAbs().Text());

  EXPECT_EQ(WriteToString(r), golden);
  EXPECT_TRUE(r.schreibe_ok);
}

TEST_F(InputRoundTrip, GoldenFileRoundTripsUnderAGermanLocale) {
  // The guard must exist before the streams below, because a stream takes over the global locale
  // when it is constructed.
  testing_support::GermanLocale german;
  REQUIRE_GERMAN_LOCALE(german);
  // The guard is in force: a stream made now writes German numbers.
  std::ostringstream probe;
  // One number tests the grouping by thousands and the other the decimal comma. Without this probe
  // the test could pass simply because the locale was not in force.
  probe << 10000000 << ' ' << 0.5;
  ASSERT_EQ(probe.str(), "10.000.000 0,5");
  char c_text[16];
  // The C library has its own locale, separate from that of the streams, so it is probed
  // separately.
  std::snprintf(c_text, sizeof c_text, "%g", 0.5);
  ASSERT_STREQ(c_text, "0,5");

  const std::string golden = RoundTripGolden();
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(golden, r)) << WrnFile();
  EXPECT_EQ(r.bondtest_faktor, 0.5f);
  // With grouping in force a plain stream would write this number as "5.000".
  EXPECT_EQ(r.comp_max, 5000);
  EXPECT_EQ(WriteToString(r), golden);

  // A stream the caller imbued with the German locale explicitly.
  std::istringstream in(golden);
  // Set on the stream itself, so the operators have to cope with a locale that the caller chose
  // and not just with the global one.
  in.imbue(testing_support::GermanStreamLocale());
  INPUTFILE40 again;
  in >> again;
  ASSERT_TRUE(again.lese_ok) << WrnFile();
  std::ostringstream out;
  // The output side gets the same treatment, and the last check below looks for the decimal comma
  // to see that this locale is still there afterwards.
  out.imbue(testing_support::GermanStreamLocale());
  out << again;
  EXPECT_EQ(out.str(), golden);
  // The caller's locale is left on the stream.
  EXPECT_EQ(std::use_facet<std::numpunct<char>>(out.getloc()).decimal_point(), ',');
}

// Breaks every white-space run outside double quotes into one line end.
std::string OneWordPerLine(const std::string& text) {
  // Two flags carry the state: `quoted` flips at a double quote, and `in_space` marks that the
  // current run has already given its line end. The text "sub dir/ring a.mol" in quotes, followed
  // by M and 1, becomes three lines, with the blanks in the path kept.
  std::string out;
  bool quoted = false;
  bool in_space = false;
  for (char c : text) {
    const bool space = !quoted && (c == ' ' || c == '\t' || c == '\n');
    if (space) {
      // Just the first character of a run produces a line end, so two blanks do not make an empty
      // line.
      if (!in_space) out += '\n';
      in_space = true;
      continue;
    }
    in_space = false;
    if (c == '"') quoted = !quoted;
    out += c;
  }
  return out;
}

// The reader is compared with its result for the untouched text, and the writer has to restore the
// golden layout from each variant.
TEST_F(InputRoundTrip, LayoutOfTheWordsDoesNotMatter) {
  const std::string golden = RoundTripGolden();
  INPUTFILE40 expected;
  ASSERT_TRUE(ReadFromString(golden, expected)) << WrnFile();

  std::string crlf;
  for (char c : golden) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string one_line = golden;
  // Turns the whole file into a single line, so a reader that relied on line ends to separate
  // sections would fail.
  for (char& c : one_line) {
    if (c == '\n') c = ' ';
  }
  for (const std::string& variant : {OneWordPerLine(golden), crlf, one_line}) {
    INPUTFILE40 r;
    ASSERT_TRUE(ReadFromString(variant, r)) << WrnFile();
    ExpectSameRecord(expected, r);
    EXPECT_EQ(WriteToString(r), golden);
  }
  EXPECT_EQ(WrnFile(), "");
}

// The text is written in one folder and read in another, where the relative names would lead
// nowhere.
TEST_F(InputRoundTrip, AbsolutePathsReadBackTheSameInAnyFolder) {
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(RoundTripGolden(), r)) << WrnFile();
  r.absolute_paths = true;
  const std::string text = WriteToString(r);
  const std::string abs = (std::filesystem::current_path() / "sub dir/ring a.mol").string();
  EXPECT_NE(text.find("\"" + abs + "\"  M  1  1  1"), std::string::npos) << text;

  std::filesystem::create_directory("elsewhere");
  std::filesystem::current_path("elsewhere");
  INPUTFILE40 back;
  // The result is kept and checked after returning to the first folder: a failing ASSERT leaves
  // the function at once and would skip the way back.
  const bool read = ReadFromString(text, back);
  std::filesystem::current_path("..");
  ASSERT_TRUE(read) << WrnFile();
  ExpectSameRecord(r, back);
  EXPECT_STREQ(back.substr_files(KPOS, 1, 1).GetAbs().Text(), abs.c_str());
}

// The record was read in the parent folder, but the paths are expressed relative to the folder
// that is current when it is written, hence the leading "../".
TEST_F(InputRoundTrip, RelativePathsAreWrittenFromTheWritersFolder) {
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(RoundTripGolden(), r)) << WrnFile();
  std::filesystem::create_directory("out");
  std::filesystem::current_path("out");
  const std::string text = WriteToString(r);
  std::filesystem::current_path("..");
  EXPECT_NE(text.find("\"../sub dir/ring a.mol\"  M"), std::string::npos) << text;
  EXPECT_NE(text.find("\"../b.sdf\"  S"), std::string::npos) << text;
}

}  // namespace

namespace {

// Every whole-word "N" of `text` in turn replaced by the next of `spellings`.
std::string ReplaceNameN(const std::string& text, const std::vector<std::string>& spellings) {
  // `k` advances only when a name is replaced, so the spellings are used in turn and start over at
  // the end of the list. The list must not be empty, since its size is the divisor.
  std::string out;
  std::size_t k = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // White space or the edge of the text has to stand on both sides, which leaves the N in "NO"
    // alone. The cast is needed because isspace is undefined for negative char values.
    const bool starts = i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1]));
    const bool ends = i + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 1]));
    if (text[i] == 'N' && starts && ends) {
      out += spellings[k++ % spellings.size()];
    } else {
      out += text[i];
    }
  }
  return out;
}

// A two-letter name compares equal wherever it was read: in ATOMNAMES as in
// ATOMTYPES, HYBRID, the sub-formulae, the sprune lists and the substructure
// types, whatever case each place writes it in.
TEST_F(InputRoundTrip, TwoLetterNamesReadTheSameInEveryCaseAndEverySection) {
  const std::string golden = RoundTripGolden();
  const std::string canonical = ReplaceNameN(golden, {"Si"});
  // Guards against a golden text without a lone N, where the rest of the test would compare
  // identical inputs.
  ASSERT_NE(canonical, golden);
  INPUTFILE40 expected;
  ASSERT_TRUE(ReadFromString(canonical, expected)) << WrnFile();
  EXPECT_EQ(std::string(expected.atomnamen(KPOS, 3).c_str()), "Si");

  // The first three lists use one spelling throughout. The fourth rotates through four, so that
  // sections disagree about the case within one file.
  for (const std::vector<std::string>& spellings :
       std::vector<std::vector<std::string>>{{"SI"}, {"si"}, {"sI"}, {"SI", "si", "sI", "Si"}}) {
    INPUTFILE40 r;
    ASSERT_TRUE(ReadFromString(ReplaceNameN(golden, spellings), r)) << WrnFile();
    ExpectSameRecord(expected, r);
    // The writer prints the stored form, so the four inputs end in the same text with "Si".
    EXPECT_EQ(WriteToString(r), canonical) << spellings[0];
  }
  EXPECT_EQ(WrnFile(), "");
}

}  // namespace
