// What the token reader accepts for each of its callers: the words of the
// substructure files and atom types, of the generator input and of the
// spectrum records, the whole-word integers of the substructure files and atom
// types, and the digit integers of the generator input. Each row gives the
// outcome now and, where it differs, what the caller's own reader did before
// the callers shared this one (`was`).
#include "kernel/foundation/token_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/german_locale.h"

namespace {

// The order is relied on twice: Name() uses the value as an index, and Read() treats everything
// from kWordInteger on as an integer read. A new word caller belongs before kWordInteger, a new
// integer caller behind it.
enum Caller { kSubstrWord, kInputWord, kSpectrumWord, kWordInteger, kDigitInteger };

// Indexes kNames by the enumerator's value, so both lists must keep the same order; a Caller
// without a name would read past the array.
const char* Name(Caller c) {
  static const char* const kNames[] = {"substructure word", "input word", "spectrum word", "whole-word integer",
                                       "digit integer"};
  return kNames[c];
}

// What one read leaves: its result, the word or the value, what the stream
// still holds and the stream's state ("good", "eof", "fail", "eof fail").
struct Outcome {
  bool ok;
  // Counts only for an accepted read.
  std::string got;
  std::string rest;
  std::string state;
};

Outcome Ok(std::string got, std::string rest, std::string state = "good") {
  return {true, std::move(got), std::move(rest), std::move(state)};
}
Outcome No(std::string rest, std::string state = "good") { return {false, "", std::move(rest), std::move(state)}; }

// Two refusals match whatever their `got`: Read() fills it even then, with the starting
// "untouched" or "0" if the target was left alone, while No() leaves it empty. `rest` and `state`
// count in both cases, because a refusal may still consume input or fail the stream.
bool operator==(const Outcome& a, const Outcome& b) {
  return a.ok == b.ok && (!a.ok || a.got == b.got) && a.rest == b.rest && a.state == b.state;
}

// Lets gtest print both outcomes in words when a row fails; without it the message would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << (o.ok ? "ok [" + o.got + "]" : std::string("refused")) << ", rest [" << o.rest << "], " << o.state;
}

struct Case {
  const char* what;
  std::vector<Caller> callers;
  std::string input;
  Outcome now;
  // The former outcome of the callers whose reader differed.
  std::vector<std::pair<Caller, Outcome>> was = {};
  // Inclusive bounds handed to the integer reads; word rows ignore them. With the defaults "101"
  // and "-101" are refused while "42" passes, so the rows about the ends of int set INT_MIN and
  // INT_MAX themselves.
  long long lo = -100;
  long long hi = 100;
};

const std::vector<Caller> kWords = {kSubstrWord, kInputWord, kSpectrumWord};
// The longest word accepted: the table takes 999 and 1000 characters and refuses 1001.
const std::string kLong1000(1000, 'x');

// How much is consumed differs by reader, which `rest` shows. A word read and a whole-word integer
// also take the one blank behind the word, so "  YES\n NO" leaves " NO" and "12a x" leaves "x"; a
// digit read stops before the first non-digit, so "12a x" gives 12 and leaves "a x". Inputs with a
// NUL pass their length, 10 and 6, because a plain literal would end at the NUL, and "\x01" "A" is
// split because "\x01A" would be a single escape.
const Case kCases[] = {
    // ---- words
    {"word and blank", kWords, "  YES\n NO", Ok("YES", " NO")},
    {"CR LF ends a word", kWords, "YES\r\nNO", Ok("YES", "\nNO")},
    {"tab, VT and FF are blanks", kWords, "\t\fA\vB", Ok("A", "B")},
    {"control and high bytes belong to the word", kWords, "\x01" "A\xc3\xa9\xa0 B", Ok("\x01" "A\xc3\xa9\xa0", "B")},
    {"the word the input ends in", kWords, "YES", Ok("YES", "", "eof"),
     {{kSubstrWord, Ok("YES", "", "eof fail")}, {kInputWord, No("", "eof fail")}}},
    {"no word", kWords, " \r\n ", No("", "eof fail")},
    {"empty input", kWords, "", No("", "eof fail")},
    {"999 characters", kWords, std::string(999, 'x') + "\nB", Ok(std::string(999, 'x'), "B")},
    {"1000 characters and a blank", kWords, kLong1000 + "\nB", Ok(kLong1000, "B"),
     {{kSubstrWord, No("B")}, {kInputWord, No("B")}}},
    {"1000 characters at the end", kWords, kLong1000, Ok(kLong1000, "", "eof"),
     {{kSubstrWord, Ok(kLong1000, "", "eof fail")}, {kInputWord, No("", "eof fail")}}},
    {"1001 characters", kWords, kLong1000 + "yz B", No("z B", "fail"),
     {{kSubstrWord, No("z B")}, {kInputWord, No("z B")}}},
    {"a NUL inside", kWords, std::string("ab\0cd next", 10), No(" next", "fail"),
     {{kSubstrWord, Ok("ab", "next")}, {kInputWord, Ok("ab", "next")}, {kSpectrumWord, No("next", "fail")}}},
    {"a NUL alone", kWords, std::string("\0 next", 6), No(" next", "fail"),
     {{kSubstrWord, No("next")}, {kInputWord, Ok("", "next")}, {kSpectrumWord, No("next", "fail")}}},

    // ---- whole-word integers
    {"integer", {kWordInteger}, " 42 x", Ok("42", "x")},
    {"signs", {kWordInteger}, "+7\n", Ok("7", "")},
    {"minus", {kWordInteger}, "-7\r\n", Ok("-7", "\n")},
    {"leading zeros are decimal", {kWordInteger}, "010 ", Ok("10", "")},
    {"many leading zeros", {kWordInteger}, "-000000000000000000000000007 ", Ok("-7", "")},
    {"minus zero", {kWordInteger}, "-0 ", Ok("0", "")},
    {"the integer the input ends in", {kWordInteger}, "42", Ok("42", "", "eof"),
     {{kWordInteger, Ok("42", "", "eof fail")}}},
    {"trailing letter", {kWordInteger}, "12a x", No("x")},
    {"hexadecimal", {kWordInteger}, "0x1A x", No("x")},
    {"decimal point", {kWordInteger}, "1.0 x", No("x")},
    {"sign alone", {kWordInteger}, "+ 5", No("5")},
    {"two signs", {kWordInteger}, "+-5 x", No("x")},
    {"above the range", {kWordInteger}, "101 x", No("x")},
    {"below the range", {kWordInteger}, "-101 x", No("x")},
    {"widest range, top", {kWordInteger}, "2147483647 ", Ok("2147483647", ""), {}, INT_MIN, INT_MAX},
    {"widest range, past the top", {kWordInteger}, "2147483648 ", No(""), {}, INT_MIN, INT_MAX},
    {"widest range, bottom", {kWordInteger}, "-2147483648 ", Ok("-2147483648", ""), {}, INT_MIN, INT_MAX},
    {"widest range, past the bottom", {kWordInteger}, "-2147483649 ", No(""), {}, INT_MIN, INT_MAX},
    {"beyond 64 bits", {kWordInteger}, "99999999999999999999999 x", No("x"), {}, INT_MIN, INT_MAX},
    {"no integer", {kWordInteger}, "  ", No("", "eof fail")},

    // ---- digit integers
    {"digits", {kDigitInteger}, "  +7 x", Ok("7", " x")},
    {"digits and CR LF", {kDigitInteger}, "\r\n-12\r\n", Ok("-12", "\r\n")},
    {"leading zeros", {kDigitInteger}, "007 ", Ok("7", " ")},
    {"digits the input ends in", {kDigitInteger}, "42", Ok("42", "", "eof")},
    {"a letter ends the digits", {kDigitInteger}, "12a x", Ok("12", "a x")},
    {"hexadecimal is a zero", {kDigitInteger}, "0x1A", Ok("0", "x1A")},
    {"a point ends the digits", {kDigitInteger}, "1.5", Ok("1", ".5")},
    {"no digit", {kDigitInteger}, "abc", No("abc", "fail")},
    {"sign and blank", {kDigitInteger}, "- 5", No(" 5", "fail")},
    {"two signs, one taken", {kDigitInteger}, "+-5", No("-5", "fail")},
    {"sign at the end", {kDigitInteger}, "-", No("", "eof fail")},
    {"out of range, stream kept", {kDigitInteger}, "101 x", No(" x")},
    {"beyond 64 bits, all digits taken", {kDigitInteger}, "99999999999999999999 x", No(" x", "fail"), {}, INT_MIN,
     INT_MAX},
    {"64-bit bottom, out of range", {kDigitInteger}, "-9223372036854775808 x", No(" x"), {}, INT_MIN, INT_MAX},
    {"widest range, top", {kDigitInteger}, "2147483647", Ok("2147483647", "", "eof"), {}, INT_MIN, INT_MAX},
    {"no digits at all", {kDigitInteger}, " \n", No("", "eof fail")},
};

// Puts the flags in a fixed order so that they compare as text: a word that the input ends in
// gives "eof", a read that finds nothing there "eof fail". fail() is also true for badbit, so a
// bad stream reads as "fail" too.
std::string State(const std::istream& in) {
  if (in.good()) return "good";
  std::string s = in.eof() ? "eof" : "";
  if (in.fail()) s += s.empty() ? "fail" : " fail";
  return s;
}

// One read by the caller's reader.
Outcome Read(Caller caller, std::istream& in, long long lo, long long hi) {
  STRING_TG word("untouched");
  long long value = 0;
  bool ok = false;
  switch (caller) {
    case kSubstrWord:
    case kInputWord:
    case kSpectrumWord:
      ok = kernel::ReadWord(in, word);
      break;
    case kWordInteger:
      ok = kernel::ReadInteger(in, lo, hi, value, kernel::IntegerEnd::kWord);
      break;
    case kDigitInteger:
      ok = kernel::ReadInteger(in, lo, hi, value, kernel::IntegerEnd::kDigits);
      break;
  }
  // State() has to run here, before clear() below wipes the flags. Integers go through to_string,
  // so the table holds plain decimal forms: "010" is expected as "10" and "-0" as "0".
  Outcome o{ok, caller >= kWordInteger ? std::to_string(value) : std::string(word.Text()), "", State(in)};
  in.clear();
  // istreambuf_iterator takes the raw characters, leading blanks included; formatted extraction
  // would skip them and turn the expected " NO" into "NO".
  o.rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return o;
}

TEST(TokenReader, EachCallersInputs) {
  for (const Case& c : kCases) {
    for (Caller caller : c.callers) {
      // A fresh stream per caller, since a read consumes input and may leave flags set.
      std::istringstream in(c.input);
      EXPECT_EQ(Read(caller, in, c.lo, c.hi), c.now) << c.what << " (" << Name(caller) << ")";
    }
  }
}

TEST(TokenReader, ARefusedReadLeavesTheTargetAlone) {
  // The length 9 carries the NUL into the stream. "12a" is refused because an integer read without
  // an explicit end must fill the whole word; "ab\0c" is refused for its NUL.
  std::istringstream in(std::string("12a ab\0c ", 9));
  STRING_TG word("kept");
  long long value = 5;
  EXPECT_FALSE(kernel::ReadInteger(in, 0, 100, value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(kernel::ReadWord(in, word));
  EXPECT_STREQ(word.Text(), "kept");
  EXPECT_FALSE(kernel::ReadWord(in, word));  // the stream failed
  EXPECT_STREQ(word.Text(), "kept");
}

TEST(TokenReader, AFormerFailedWordDoesNotEmptyTheNext) {
  STRING_TG word;
  word.ok = false;  // as an earlier over-long read leaves it
  std::istringstream in("C ");
  // The old flag must not carry over: the read succeeds and stores "C" although the target came in
  // marked as failed.
  ASSERT_TRUE(kernel::ReadWord(in, word));
  EXPECT_STREQ(word.Text(), "C");
}

TEST(TokenReader, KeywordsAndSwitches) {
  std::istringstream in("ATOMANZ atomanz YES NO yes");
  bool yes = false;
  EXPECT_TRUE(kernel::ReadKeyword(in, "ATOMANZ"));
  // The case differs, so the keyword is refused, yet the word is consumed: the next read starts at
  // YES.
  EXPECT_FALSE(kernel::ReadKeyword(in, "ATOMANZ"));
  EXPECT_TRUE(kernel::ReadYesNo(in, yes));
  EXPECT_TRUE(yes);
  EXPECT_TRUE(kernel::ReadYesNo(in, yes));
  EXPECT_FALSE(yes);
  // Lower case is no answer, and `yes` keeps the false from the read before.
  EXPECT_FALSE(kernel::ReadYesNo(in, yes));
  EXPECT_FALSE(yes);
  // The last word ends with the input and not with a blank, which sets eof.
  EXPECT_TRUE(in.eof());
}

// Neither the stream's number punctuation nor its base changes a number.
TEST(TokenReader, NumbersInTheCFormWhateverTheStream) {
  for (kernel::IntegerEnd end : {kernel::IntegerEnd::kWord, kernel::IntegerEnd::kDigits}) {
    // Each distortion would show in the value: in hex "10" would be 16, and with the point as
    // thousands separator "1.000" would be 1000, which the range up to 10000 would let through.
    // noskipws matters to the digit read, which leaves the blank after 10 for the second call to
    // skip.
    std::istringstream in("10 1.000");
    in.imbue(testing_support::GermanStreamLocale());
    in >> std::hex >> std::noskipws;
    long long value = 0;
    ASSERT_TRUE(kernel::ReadInteger(in, 0, 10000, value, end));
    EXPECT_EQ(value, 10);
    const bool second = kernel::ReadInteger(in, 0, 10000, value, end);
    // The digit read stops at the point and yields 1; the whole-word read sees "1.000" and refuses
    // it.
    if (end == kernel::IntegerEnd::kDigits) {
      EXPECT_TRUE(second);
      EXPECT_EQ(value, 1);
    } else {
      EXPECT_FALSE(second);
    }
  }
}

}  // namespace
