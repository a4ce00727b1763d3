// Damaged input files: every reader stops at the first bad word with exactly
// its own message in "./karven.wrn", followed by the line of that word.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "formula_case.h"
#include "kernel/input/inputfile40.h"
#include "support/temp_dir_test.h"

namespace {

using input_testing::ReadFromString;

// Pads to the 50 columns the file gives a keyword: "COMP_MAX" has 8 letters and gets 42 blanks. A
// word longer than 50 would wrap the unsigned subtraction to a huge count and make the string
// constructor throw, here already during static initialisation of the table below.
std::string Key(const std::string& word) { return word + std::string(50 - word.size(), ' '); }

std::string Golden() { return testing_support::ReadFileBytes(std::string(KARVEN_TEST_DATA) + "/golden_all_on.inp"); }

// One row of the table: a single edit of the golden text and the message it must cause. An empty
// `find` means that the reader gets an empty text, and `replace` is then unused.
struct Damage {
  const char* name;
  std::string find;  // a text that occurs once in the golden file
  std::string replace;
  // The message without its "in line N" tail, which the test appends directly. A row has to carry
  // its own line feed for that; the RingBoundsZeroToInfinity message has none, so there the tail
  // follows on the same line.
  std::string warning;
};

// Found by GoogleTest through argument-dependent lookup, so that a failure shows the row's name
// and not a dump of the object.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Rows that contain a NUL pass an explicit length, since a string built from a plain literal would
// end at the NUL: ten blanks, NUL, "N  1  2" and the line feed make 19. The NUL keyword row takes
// 10 characters plus 40 blanks to keep its 50 columns. A hex escape swallows following hex digits,
// so "\x01N" works only because N is not one. The last non-blank character of `replace` must stand
// on the line the reader will name.
const Damage kDamages[] = {
    {"EmptyFile", "", "", "Couldn't\tread the keyword 'ISOPOINTS' !\n"},
    {"IsopointCountBeyond16Bits", Key("ISOPOINTS") + "2\n", Key("ISOPOINTS") + "70000\n",
     "Couldn't\tread the number\tof ISOPOINTS !\n"},
    {"IsopointZero", "6 12 \n", "6 0 \n", "Couldn't read the ISOPOINT Nr.2 !\n"},
    {"GenMethodLowerCase", "CANONICAL_LABELLING", "orderly", "Couldn't\tread generation-method !\n"},
    {"CompMaxZero", Key("COMP_MAX") + "5000", Key("COMP_MAX") + "0", "Couldn't\tread COMP_MAX !\n"},
    {"ChargeWithSignAndDigit", Key("CHARGE") + "+\n", Key("CHARGE") + "+1\n", "Couldn't read CHARGE !\n"},
    {"MaxBondFour", Key("MAX_BOND") + "2", Key("MAX_BOND") + "4", "Couldn't\tread MAX_BOND !\n"},
    {"KantMinZero", "EDGE_ANZ" + std::string(32, ' ') + "5", "EDGE_ANZ" + std::string(32, ' ') + "0",
     "Couldn't read kant_min !\n"},
    {"AtomMaxBelowMin", "          N  1  2\n", "          N  3  2\n",
     "atom_max_anz(3) < atom_min_anz(3)\n     isn't allowed !\n"},
    {"AtomMaxBeyond16Bits", "          C  4  6\n", "          C  4  70000\n", "Couldn't\tread atom_max_anz(1)\t!\n"},
    {"OneNameGroup", "\t  2  1\t3\t\t 5  8", "\t  1  1\t\t 5  8", "Couldn't\tread na_logo.X2Used(1) !\n"},
    {"ElevenTypesForOneName", Key("ATOMTYPES") + "\n          2\n", Key("ATOMTYPES") + "\n          11\n",
     "Couldn't read atomtypen.X2Used(1) !\n"},
    {"NameStartingWithNul", "          N  1  2\n", std::string("          \0N  1  2\n", 19),
     "Couldn't read the atomname Nr.3 !\n"},
    {"NameEndingWithNul", "          N  1  2\n", std::string("          N\0  1  2\n", 19),
     "Couldn't read the atomname Nr.3 !\n"},
    {"SwitchWithNulInside", Key("HASH_TO_DISK") + "YES\n", Key("HASH_TO_DISK") + std::string("YES\0NO\n", 7),
     "Couldn't\tread HASH_TO_DISK !\n"},
    {"KeywordWithNulTail", Key("COMP_MAX"), std::string("COMP_MAX\0x", 10) + std::string(40, ' '),
     "Couldn't\tread the keyword 'COMP_MAX' !\n"},
    {"TypeNameWithControlCharacter", "N  no\t NO\t 3 0  2", "\x01N  no\t NO\t 3 0  2",
     "ReadAT: couldn't read name !\n"},
    {"TypeMaxBelowMin", "C  +\tNO\t 4 0  1", "C  +\tNO\t 4 2  1",
     "atomtyp_max(1,2) < atomtyp_min(1,2) isn't\tallowed\t!\n"},
    {"TypePairNegative", "1 1  3 1  ", "-1 1  3 1  ", "Couldn't read typ_logo(1,1).x\t!\n"},
    {"NameDistributionMaxBelowMin", "3 0 2\t ", "3 3 2\t ",
     "name_H_max(1,1) < name_H_min(1,1) isn't allowed !\n"},
    {"TypeDistributionMaxBelowMin", "1   3 1 2   ", "1   3 2 1   ",
     "typ_H_max(1,1,1) < typ_H_min(1,1,1) isn't allowed !\n"},
    {"KeywordInOtherCase", Key("WITH_HYBRID"), Key("With_HYBRID"), "Couldn't\tread the keyword 'WITH_HYBRID' !\n"},
    {"HybridMultiplicityFour", "1\t1\t1\t1\t3", "1\t1\t4\t1\t3", "Couldn't read hybrid(1,3) !\n"},
    {"HybridHydrogensMinusTwo", "2\t1\t-1 0 1", "2\t1\t-2 0 1", "Couldn't\tread hybrid_h_anz(2) !\n"},
    {"HybridHydrogensBeyond8Bits", "2\t1\t-1 0 1", "2\t1\t200 0 1", "Couldn't\tread hybrid_h_anz(2) !\n"},
    {"RingSizeTwo", "     3 6    0", "     2 6    0", "Couldn't\tread ring_limits_min(1) !\n"},
    {"RingSizeBeyond16Bits", "     3 6    0", "     3 40000    0", "Couldn't\tread ring_limits_max(1) !\n"},
    {"RingBoundsZeroToInfinity", "     3 6    0 9999999", "     3 6 0 10000000",
     "ring_anz_min(1)==0 AND ring_anz_max(1)==infinity\n\t  isn't\tallowed"},
    {"CycleLowestNegative", "     3\t8   0 4", "     3\t8   -1 4", "Couldn't\tread cycle_anz_min(1) !\n"},
    {"BondFactorAboveOne", Key("BONDTEST_FAKTOR") + "0.5", Key("BONDTEST_FAKTOR") + "1.5",
     "Couldn't read BONDTEST_FAKTOR !\n"},
    {"BondTypeUnreadable", Key("BOND_SETS_X") + "3\n\t  1\n\t    C  no", Key("BOND_SETS_X") + "3\n\t  1\n\t    C  xx",
     "ReadAT: couldn't read atomtype !\n"},
    {"FewerYSetsThanXSets", Key("BOND_SETS_Y") + "3", Key("BOND_SETS_Y") + "2",
     "Couldn't read\tbond_sets_y.X1Used() !\n"},
    {"BondMultFive", "   1  2  4  0\n", "   1  2  5  0\n", "Couldn't read  b_mult(2) !\n"},
    {"BondTypeCapitalised", "  cyclic\n", "  Cyclic\n", "Couldn't read  b_type(1) !\n"},
    {"SubformulaNameCountZero", "C 2   N 1", "C 0   N 1", "Couldn't read subf_names_anz(1,1) !\n"},
    {"SpruneTestIntervalZero", "     C\t1  3  2", "     C\t1  3  0", "Couldn't\tread sprune_names_test_abst(1) !\n"},
    {"AutOrderLeadingZero", Key("AUT_ORDER") + "2\n", Key("AUT_ORDER") + "02\n",
     "aut_order_min\tmust be\tan interger !\n"},
    {"AutOrderMaxBelowMin", Key("AUT_ORDER") + "2\n  123456789012345678901234567890",
     Key("AUT_ORDER") + "12\n  5", "aut_order_max\t< aut_order_min\tisn't allowed !\n"},
    {"AromBondMaxBelowMin", "AROM_BOND_ANZ\t 0  6", "AROM_BOND_ANZ\t 5  3", "Couldn't read  arom_bond_max!\n"},
    {"ListedFileMissing", "\"b.sdf\"", "\"missing.sdf\"", "Couldn't open missing.sdf !\n"},
    {"MemberLetterLowerCase", "\"  M  1  1  1", "\"  s  1  1  1", "Couldn't read\tis_makro(1,1) !\n"},
    {"MemberMaxBelowMin", "\"  M  1  1  1", "\"  M  2  1  1", "Couldn't read substr_max(1,1) !\n"},
    {"MemberTestIntervalZero", "\"  M  1  1  1", "\"  M  1  1  0", "Couldn't read\tsubstr_test_abst(1,1) !\n"},
    {"SamePathTwiceInOneGroup", "\"b.sdf\"", "\"./sub dir/../sub dir/ring a.mol\"",
     "substr_files(2,1) == substr_files(2,2) isn't allowed !\n"},
};

// The parameter interface is what lets TEST_P run the body once per table row, with a new fixture
// object and thus a new SetUp for each row.
class InputDamage : public testing_support::TempDirTest, public ::testing::WithParamInterface<Damage> {
 protected:
  // The golden text names both files by relative paths, so they are created after the base class
  // has done its own set-up. If they were missing, the rows that damage the substructure list
  // could stop at an unopened file instead of at their own word.
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory("sub dir");
    std::ofstream("sub dir/ring a.mol") << "ring\n";
    std::ofstream("b.sdf") << "b\n";
  }
};

TEST_P(InputDamage, ReaderStopsWithTheItemsMessage) {
  // A row passes through four steps: find the text to damage, replace it, work out the line of the
  // bad word, then read the result and compare both message files.
  const Damage& d = GetParam();
  std::string text;
  // The damage's last word is where the reader stops: the message names its line.
  long line = 1;
  // The EmptyFile row skips the edit, so `text` stays empty and the expected line stays 1.
  if (!d.find.empty()) {
    text = Golden();
    const std::size_t at = text.find(d.find);
    ASSERT_NE(at, std::string::npos) << d.find;
    // The second search starts one character further on, so it also notices an overlapping match.
    // With two matches the damage could land in another section than the row means.
    ASSERT_EQ(text.find(d.find, at + 1), std::string::npos) << "not unique: " << d.find;
    text.replace(at, d.find.size(), d.replace);
    // Position, in the edited text, of the last character of the replacement that is not blank. A
    // NUL is not in the set and counts as part of a word. A replacement made of white space alone
    // would give npos here and a wrong position.
    const std::size_t last = at + d.replace.find_last_not_of(" \t\r\n");
    // Line feeds before that character, plus one. For AutOrderMaxBelowMin the replacement holds
    // "12", a line feed and "5"; the last character is the 5, so the inner line feed counts and
    // the line after the keyword is expected.
    line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(last), '\n'));
  }
  INPUTFILE40 r;
  EXPECT_FALSE(ReadFromString(text, r));
  EXPECT_FALSE(r.lese_ok);
  // Comparing the whole file, not searching in it, also rules out a second message after the first
  // one.
  EXPECT_EQ(WrnFile(), d.warning + "in line " + std::to_string(line) + "\n");
  // Bad input is reported as a warning; the error file has to stay empty.
  EXPECT_EQ(ErrFile(), "");
}

// The row name becomes the end of the test name, so it must be unique in the table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, InputDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
