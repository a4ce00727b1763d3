// Behaviour of single sections of the generator input file beyond the
// message table: what switched-off items keep, the method rule of the
// substructure list, the loader seam, and the writer's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formula_case.h"
#include "kernel/input/inputfile40.h"
#include "kernel/input/substr_loader.h"
#include "support/temp_dir_test.h"

namespace {

using input_testing::ReadFromString;
using input_testing::WriteToString;

// Keywords fill 50 columns. Searching for the padded form also tells a keyword from a longer one
// that contains it.
std::string SectionKey(const std::string& word) { return word + std::string(50 - word.size(), ' '); }

// Returns an unaltered copy for each call; the tests below edit it or cut it.
std::string SectionGolden() { return testing_support::ReadFileBytes(std::string(KARVEN_TEST_DATA) + "/golden_all_on.inp"); }

// `text` with the single occurrence of `find` replaced.
std::string Edit(std::string text, const std::string& find, const std::string& replace) {
  // Uses EXPECT because ASSERT cannot stand in a function that returns a value. If `find` is
  // missing, the failure is recorded and the text comes back unchanged.
  const std::size_t at = text.find(find);
  EXPECT_NE(at, std::string::npos) << find;
  if (at != std::string::npos) text.replace(at, find.size(), replace);
  return text;
}

// The part of the golden file from `from` (a keyword line) up to `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  // The end is searched from the start position on, and `to` itself is left out of the result.
  // `from` must occur, as substr throws for npos; without `to` the rest of the text is returned.
  const std::size_t a = text.find(from);
  const std::size_t b = text.find(to, a);
  return text.substr(a, b - a);
}

// Creates the two files the golden substructure list names, so that tests of other sections can
// read the file to its end.
class InputSections : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory("sub dir");
    std::ofstream("sub dir/ring a.mol") << "ring\n";
    std::ofstream("b.sdf") << "b\n";
  }
};

// Reads twice into the same record: the full file fills the members, and the second file, with
// four sections switched off, shows which of them survive.
TEST_F(InputSections, SwitchedOffSectionsKeepTheirMembersExceptRingAndCycleLists) {
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(SectionGolden(), r)) << WrnFile();
  std::string off = SectionGolden();
  // Replaces the run from WITH_HYBRID up to WITH_SUBFORMEL_NAMES with four bare switches, since
  // leaving the items behind a NO would give the reader words it does not expect.
  off = Edit(off, Between(off, SectionKey("WITH_HYBRID"), SectionKey("WITH_SUBFORMEL_NAMES")),
             SectionKey("WITH_HYBRID") + "NO\n" + SectionKey("WITH_RING_ANZ") + "NO\n" + SectionKey("WITH_CYCLE_ANZ") + "NO\n" +
                 SectionKey("WITH_BOND_ANZ") + "NO\n");
  ASSERT_TRUE(ReadFromString(off, r)) << WrnFile();
  EXPECT_FALSE(r.with_hybrid);
  EXPECT_EQ(r.hybrid_namen.x1_used, 2);
  EXPECT_STREQ(r.hybrid_namen(KPOS, 2).Text(), "N");
  EXPECT_EQ(r.bond_sets_x.X1Used(), 3);
  // Ring and cycle lists are emptied when switched off, unlike the hybrid and bond members checked
  // above.
  EXPECT_EQ(r.ring_limits_min.x1_used, 0);
  EXPECT_EQ(r.ring_anz_max.x1_used, 0);
  EXPECT_EQ(r.cycle_limits_max.x1_used, 0);
  EXPECT_EQ(r.cycle_anz_min.x1_used, 0);
  // Only the switches tell what is in force: the kept members are not written.
  const std::string text = WriteToString(r);
  // Six letters and 44 blanks match the section's own keyword. The switch WITH_HYBRID ends in the
  // same letters but has 39 blanks after it, so it cannot match.
  EXPECT_EQ(text.find("HYBRID" + std::string(44, ' ')), std::string::npos);
}

TEST_F(InputSections, AFileThatStopsInASectionKeepsWhatWasReadBefore) {
  const std::string golden = SectionGolden();
  // Cuts just before the second hybrid row, so hybrid(2,1) is the first value that is missing.
  const std::string cut = golden.substr(0, golden.find("2\t1\t-1 0 1"));
  INPUTFILE40 r;
  EXPECT_FALSE(ReadFromString(cut, r));
  // The text ends in the section: the message names the line of its last word.
  EXPECT_EQ(WrnFile(), "Couldn't read hybrid(2,1) !\n" + input_testing::LineOf(cut, cut.find_last_not_of(" \t\r\n")));
  EXPECT_TRUE(r.with_hybrid);
  EXPECT_EQ(r.comp_max, 5000);
  EXPECT_EQ(r.atomnamen.x1_used, 3);
  // The first hybrid row was complete before the cut and stays in the record, although the reading
  // as a whole failed.
  EXPECT_EQ(r.hybrid(KPOS, 1, 4), 1);
  EXPECT_FALSE(r.with_ring_anz);  // never reached
}

// Counterpart to the table of damaged files: these values lie just inside the limits, so they must
// be read without a warning and survive a round trip.
TEST_F(InputSections, ValuesAtTheEdgesOfTheirRanges) {
  const std::string golden = SectionGolden();
  struct Case {
    std::string find, replace;
  };
  // The bond factor is allowed at both ends, 0 and 1. An infinite ring maximum is accepted once
  // the minimum is 1, while 0 with infinity is refused. 127 is the largest value of a signed 8-bit
  // hydrogen count. The isopoint row also removes the two numbers, since a count of 0 is followed
  // by none. Several rows put one blank after the keyword, which shows that padding is not
  // required.
  const Case cases[] = {
      {SectionKey("BONDTEST_FAKTOR") + "0.5", SectionKey("BONDTEST_FAKTOR") + "0"},
      {SectionKey("BONDTEST_FAKTOR") + "0.5", SectionKey("BONDTEST_FAKTOR") + "1"},
      {"     3 6    0 9999999", "     3 6 1 10000000"},
      {SectionKey("AUT_ORDER") + "2\n  123456789012345678901234567890", SectionKey("AUT_ORDER") + "1 1"},
      {"2\t1\t-1 0 1", "2\t1\t127 0 1"},
      {SectionKey("RADIKAL").substr(0, 7) + std::string(39, ' ') + "1", "RADIKAL 0"},
      {SectionKey("SAVE_MAX") + "200", "SAVE_MAX 0"},
      {SectionKey("CHARGE") + "+\n", "CHARGE no\n"},
      {SectionKey("CHARGE") + "+\n", "CHARGE 3-\n"},
      {"   1  2  4  0\n", "   1  2  0  0\n"},
      {SectionKey("ISOPOINTS") + "2\n6 12 ", SectionKey("ISOPOINTS") + "0\n"},
  };
  for (const Case& c : cases) {
    // A new record for each case, so that a value left from the case before cannot hide one that
    // was not read.
    INPUTFILE40 r;
    const std::string text = Edit(golden, c.find, c.replace);
    EXPECT_TRUE(ReadFromString(text, r)) << c.replace << "\n" << WrnFile();
    INPUTFILE40 back;
    EXPECT_TRUE(ReadFromString(WriteToString(r), back)) << c.replace;
    input_testing::ExpectSameRecord(r, back);
  }
  EXPECT_EQ(WrnFile(), "");
}

TEST_F(InputSections, BondFactorIsWrittenWithSixSignificantDigits) {
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(SectionGolden(), r));
  // The last two show the rounding and the switch to exponent form: 0.123456789 becomes 0.123457,
  // and 0.00001 becomes 1e-05.
  const std::pair<float, const char*> cases[] = {{1.0f, "1"}, {0.0f, "0"}, {0.25f, "0.25"},
                                                 {0.123456789f, "0.123457"}, {1e-5f, "1e-05"}};
  for (const auto& [value, text] : cases) {
    r.bondtest_faktor = value;
    const std::string written = WriteToString(r);
    EXPECT_NE(written.find(SectionKey("BONDTEST_FAKTOR") + text + "\n"), std::string::npos) << text;
    INPUTFILE40 back;
    ASSERT_TRUE(ReadFromString(written, back));
    // Compares texts and not records, because 0.123457 read back is not the same float as
    // 0.123456789. After the first rounding the text no longer changes.
    EXPECT_EQ(WriteToString(back), written);
  }
}

// As in the atom types: two characters become upper then lower case, other
// lengths keep the case they were written in.
TEST_F(InputSections, AtomNamesOfTwoCharactersAreStoredAsTheAtomTypesStoreThem) {
  // The three lines are matched as one piece. "CL" has two characters and is stored as "Cl",
  // whereas the single "c" keeps its lower case.
  std::string text = Edit(SectionGolden(), "          C  4  6\n          H  6  14\n          N  1  2\n",
                          "          CL  4  6\n          H  6  14\n          c  1  2\n");
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(text, r)) << WrnFile();
  EXPECT_STREQ(r.atomnamen(KPOS, 1).Text(), "Cl");
  EXPECT_STREQ(r.atomnamen(KPOS, 3).Text(), "c");
}

TEST_F(InputSections, SpruneListsMayBeEmptyAndTheReaderGoesOn) {
  const std::string golden = SectionGolden();
  // The padded keyword skips the WITH_SPRUNE_NAMES switch, which stays at YES: the section is in
  // force but has a count of 0.
  std::string text = Edit(golden, Between(golden, SectionKey("SPRUNE_NAMES"), SectionKey("WITH_SPRUNE_TYPES")),
                          SectionKey("SPRUNE_NAMES") + "0\n");
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(text, r)) << WrnFile();
  EXPECT_TRUE(r.with_sprune_names);
  EXPECT_EQ(r.sprune_names.x1_used, 0);
  EXPECT_EQ(r.sprune_names_test_abst.x1_used, 0);
  EXPECT_TRUE(r.with_sprune_types);
  EXPECT_EQ(WriteToString(r), text);
}

// The golden file with its substructure list replaced by `list`.
std::string WithList(const std::string& list) {
  // The substructure list is the last section, so cutting at its switch and appending `list` gives
  // a complete file again.
  const std::string golden = SectionGolden();
  return golden.substr(0, golden.find(SectionKey("WITH_SUBSTR_LIST"))) + list + "\n";
}

// Builds a list with one group of one member. `member` holds the quoted path, the letter M or S,
// the minimum, the maximum and the test interval.
std::string OneGroupList(const std::string& member) {
  return SectionKey("WITH_SUBSTR_LIST") + "YES\n" + SectionKey("CLOSED_SUBSTRUCTURES") + "NO\n" + SectionKey("SUBSTR_LIST") + "1\n" +
         "     1\t" + member + "\t  1  1\n";
}

TEST_F(InputSections, SingleMemberGroupsThatMustBePresentChooseCanonicalLabelling) {
  struct Case {
    std::string member;
    int method;
  };
  // A single member asks for method 2 when it is marked M, even with a minimum of 0, or when its
  // minimum is at least 1. An S member with minimum 0 leaves the method at 1.
  const Case cases[] = {
      {"\"b.sdf\"  M  0  1  1", 2},
      {"\"b.sdf\"  S  1  1  1", 2},
      {"\"b.sdf\"  S  0  1  1", 1},
  };
  for (const Case& c : cases) {
    // The text asks for ORDERLY, which is method 1, so a 2 in the record can come only from the
    // rule for the list.
    const std::string text = Edit(WithList(OneGroupList(c.member)), "CANONICAL_LABELLING", "ORDERLY");
    INPUTFILE40 r;
    ASSERT_TRUE(ReadFromString(text, r)) << c.member << WrnFile();
    EXPECT_EQ(r.gen_method, c.method) << c.member;
  }
  // A group of two members marked M does not fix anything.
  const std::string two = SectionKey("WITH_SUBSTR_LIST") + "YES\n" + SectionKey("CLOSED_SUBSTRUCTURES") + "NO\n" +
                          SectionKey("SUBSTR_LIST") + "1\n     2\t\"b.sdf\"  M  1  1  1\t  \"sub dir/ring a.mol\"  M  1  1  1\t  1  2\n";
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(Edit(WithList(two), "CANONICAL_LABELLING", "ORDERLY"), r)) << WrnFile();
  EXPECT_EQ(r.gen_method, 1);
  // A switched-off list never changes the method, whatever it held before.
  r.gen_method = 1;
  // The record still holds the group of two from the reading before, so the switch has to count
  // here and not the old entries.
  ASSERT_TRUE(ReadFromString(Edit(WithList(SectionKey("WITH_SUBSTR_LIST") + "NO\n"), "CANONICAL_LABELLING", "ORDERLY"), r));
  EXPECT_FALSE(r.with_substr_list);
  EXPECT_EQ(r.gen_method, 1);
}

TEST_F(InputSections, SwitchedOffListReadsNoFurtherWord) {
  // Without anything after NO but the end of the file, the reader is done.
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(WithList(SectionKey("WITH_SUBSTR_LIST") + "NO\n"), r)) << WrnFile();
  EXPECT_FALSE(r.with_substr_list);
}

TEST_F(InputSections, BackslashesInPathsAreReadAsSlashes) {
  INPUTFILE40 r;
  // The doubled backslash is a single one in the text that the reader gets.
  ASSERT_TRUE(ReadFromString(WithList(OneGroupList("\"sub dir\\ring a.mol\"  S  0  1  1")), r)) << WrnFile();
  EXPECT_STREQ(r.substr_files(KPOS, 1, 1).path.Text(), "sub dir/ring a.mol");
  EXPECT_NE(WriteToString(r).find("\"sub dir/ring a.mol\""), std::string::npos);
}

// A recording loader replaces the installed one for a single reading. It accepts the first file
// and refuses the second, which shows the arguments, the order of the calls and where the reading
// stops.
TEST_F(InputSections, EveryListedFileIsTestLoadedThroughTheInstalledLoader) {
  struct Call {
    std::string path;
    int kind, number, offset;
  };
  std::vector<Call> calls;
  // The call hands back the loader that was installed before, which is needed to restore it below.
  auto previous = kernel::input::SetSubstrTestLoader(
      [&calls](const STRING_TG& path, int8_t& kind, int32_t number, int32_t offset) {
        calls.push_back({path.Text(), kind, number, offset});
        // Changes the caller's variable through the reference. Both calls must still arrive with
        // kSubstrKindAny, so a kind found for one file may not leak into the next.
        kind = kernel::input::kSubstrKindMolfile;
        if (std::string(path.Text()) == "b.sdf") {
          AppendWarningFile("loader: b.sdf holds no structure\n");
          return false;
        }
        return true;
      });
  INPUTFILE40 r;
  // The result is stored and the old loader restored before the checks. A failing ASSERT would
  // return early and leave a loader installed that refers to the destroyed `calls`.
  const bool read = ReadFromString(SectionGolden(), r);
  kernel::input::SetSubstrTestLoader(std::move(previous));

  EXPECT_FALSE(read);
  // The loader's own message and no second one, then the line that names the file.
  const std::string golden = SectionGolden();
  EXPECT_EQ(WrnFile(), "loader: b.sdf holds no structure\n" + input_testing::LineOf(golden, golden.find("\"b.sdf\"")));
  // The golden list has another entry after b.sdf; two calls mean that the reader stopped at the
  // refusal.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].path, "sub dir/ring a.mol");
  EXPECT_EQ(calls[1].path, "b.sdf");
  for (const Call& c : calls) {
    EXPECT_EQ(c.kind, kernel::input::kSubstrKindAny);
    EXPECT_EQ(c.number, 1);
    EXPECT_EQ(c.offset, -1);
  }
  // The entries before the failing one keep their new values.
  EXPECT_EQ(r.is_makro(KPOS, 1, 1), 1);
  // The first group was complete before the refusal in the second one, so its closing numbers are
  // in the record as well.
  EXPECT_EQ(r.max_aus_zeile(KPOS, 1), 1);
}

TEST_F(InputSections, DefaultLoaderRefusesDirectoriesAndMissingFiles) {
  int8_t kind = kernel::input::kSubstrKindAny;
  // The file holds nothing but the letter b, so the default loader does not judge the content, and
  // it leaves the kind as it was.
  EXPECT_TRUE(kernel::input::TestLoadSubstr(STRING_TG("b.sdf"), kind, 1, -1));
  EXPECT_EQ(kind, kernel::input::kSubstrKindAny);
  // A directory exists under this name but gets the same message as a missing file.
  EXPECT_FALSE(kernel::input::TestLoadSubstr(STRING_TG("sub dir"), kind, 1, -1));
  EXPECT_FALSE(kernel::input::TestLoadSubstr(STRING_TG("nothing.sub"), kind, 1, -1));
  EXPECT_EQ(WrnFile(), "Couldn't open sub dir !\nCouldn't open nothing.sub !\n");
}

TEST_F(InputSections, WriterRefusesAChargeItCannotWrite) {
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(SectionGolden(), r));
  // Set directly in the record, past the reader. The refusal comes before the first character is
  // written, so the stream stays empty and can be used again for the charge -3 below.
  r.charge = 4;
  std::ostringstream out;
  out << r;
  EXPECT_FALSE(r.schreibe_ok);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(ErrFile(), "INPUTFILE40::SchreibeFile mit ungueltiger Gesamtladung\n");
  r.charge = -3;
  EXPECT_TRUE(INPUTFILE40::SchreibeFile(out, r));
}

TEST_F(InputSections, WriterRefusesAPathWithADoubleQuote) {
  // Such a path cannot come from a file; a caller can still set one.
  std::ofstream("say \"hi\".mol") << "x\n";
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(SectionGolden(), r)) << WrnFile();
  // The file was created above under this name before Init is called with it. In a written file
  // the inner quote would end the quoted path too early, so the writer refuses the record as a
  // whole.
  STRING_TG path("say \"hi\".mol");
  ASSERT_TRUE(r.substr_files(KPOS, 1, 1).Init(path));
  std::ostringstream out;
  out << r;
  EXPECT_FALSE(r.schreibe_ok);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(ErrFile(), "INPUTFILE40::SchreibeFile: Pfad mit '\"' nicht schreibbar: say \"hi\".mol\n");
}

TEST_F(InputSections, WriterReportsAFailedStream) {
  INPUTFILE40 r;
  ASSERT_TRUE(ReadFromString(SectionGolden(), r));
  std::ostringstream out;
  // The stream is broken before the first insertion, and an insertion into a bad stream fails
  // silently. schreibe_ok is how the caller learns of it.
  out.setstate(std::ios::badbit);
  out << r;
  EXPECT_FALSE(r.schreibe_ok);
}

}  // namespace
