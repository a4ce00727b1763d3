/*
 * Checks a growing text class: its capacity, assignment, comparison, editing, stream reading and
 * writing, and its behaviour when memory runs out. Much of it turns on the ok flag, which a failed
 * read, write or allocation clears; from then on assignments and appends store nothing until the
 * token reader, operator>>, sets the flag again. Most tests walk a table of cases and compare the
 * text, the flag and the exact contents of karven.err. Failing allocations are armed through a
 * global counter that the fixture resets after each test.
 */
#include "kernel/foundation/string_tg.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir_test.h"

namespace {

using testing_support::TempDirTest;

class StringTgTest : public TempDirTest {
 protected:
  void TearDown() override {
    // Disarms failures that a test left pending, so they cannot hit the next one.
    kernel::testing::FailNextStringAllocations(0);
    TempDirTest::TearDown();
  }
  // Tests that compare the whole error file in a loop call this before each case, so that one
  // case's message is not taken for another's.
  void ClearErr() { std::filesystem::remove(dir() / "karven.err"); }
};

// Takes the characters straight from the stream's buffer, so leading blanks count as well,
// whatever state the reader left behind.
std::string Rest(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every byte of the buffer after the text, up to the capacity.
std::string Tail(const STRING_TG& s) {
  std::string t;
  // Position Length() holds the terminator and is skipped; the last valid position is Capacity()
  // itself.
  for (int i = s.Length() + 1; i <= s.Capacity(); ++i) t += s(KPOS, i);
  return t;
}

// ------------------------------------------------------------ storage, capacity

TEST_F(StringTgTest, DefaultStringIsEmptyWithCapacityOne) {
  STRING_TG s;
  EXPECT_STREQ(s.Text(), "");
  EXPECT_EQ(s.Length(), 0);
  // The capacity does not count the terminator, so the default string has two readable positions,
  // 0 and 1.
  EXPECT_EQ(s.Capacity(), 1);
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s(KPOS, 0), '\0');
  EXPECT_EQ(s(KPOS, 1), '\0');
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(StringTgTest, ConstructionFromTextTakesItsLengthAsCapacity) {
  // An empty text gives capacity 0, unlike the default string with its 1.
  const std::pair<const char*, int> cases[] = {{"", 0}, {"x", 1}, {"0123456789", 10}};
  for (const auto& [text, cap] : cases) {
    STRING_TG s(text);
    EXPECT_STREQ(s.Text(), text);
    EXPECT_EQ(s.Capacity(), cap) << text;
    EXPECT_TRUE(s.ok);
  }
}

TEST_F(StringTgTest, CapacityTraceTextThenIntThenSmallerInt) {
  STRING_TG s("0123456789");
  ASSERT_EQ(s.Capacity(), 10);
  s = "abc";
  EXPECT_EQ(s.Capacity(), 3);
  EXPECT_STREQ(s.Text(), "abc");
  s = 12345;
  // The text assignment before left capacity 3; five digits need more, so it grows to exactly 5.
  EXPECT_EQ(s.Capacity(), 5);
  EXPECT_STREQ(s.Text(), "12345");
  s = 7;  // assignment from an int does not release first
  EXPECT_EQ(s.Capacity(), 5);
  EXPECT_STREQ(s.Text(), "7");
  s = "";  // assignment from a text does
  EXPECT_EQ(s.Capacity(), 1);
  EXPECT_STREQ(s.Text(), "");
}

TEST_F(StringTgTest, GrowthZeroFillsUpToTheCapacity) {
  // the allocator under ASan fills fresh memory with a non-zero pattern, so a
  // missing fill shows here
  STRING_TG s("ab");
  s.ReAlloc(KPOS, 1000);
  EXPECT_EQ(s.Capacity(), 1000);
  EXPECT_STREQ(s.Text(), "ab");
  // 1000 - 2 = 998 bytes behind the text, all zero.
  EXPECT_EQ(Tail(s), std::string(998, '\0'));

  STRING_TG t;
  t += "abcdef";
  t += 'g';
  t += 123;
  EXPECT_STREQ(t.Text(), "abcdefg123");
  // 6 letters, 1 character and 3 digits make exactly 10.
  EXPECT_EQ(t.Capacity(), 10);  // exact growth, no reserve
  t.ReAlloc(KPOS, 4);           // never shrinks
  EXPECT_EQ(t.Capacity(), 10);
}

TEST_F(StringTgTest, FreeReturnsToTheEmptyStringAndKeepsOk) {
  STRING_TG s("some text");
  s.FREE();
  EXPECT_STREQ(s.Text(), "");
  EXPECT_EQ(s.Capacity(), 1);
  EXPECT_TRUE(s.ok);
  // Set by hand to show that a successful FREE does not turn a cleared flag back on.
  s.ok = false;
  s.FREE();
  EXPECT_FALSE(s.ok);
}

TEST_F(StringTgTest, CopyConstructionOwnsItsOwnBuffer) {
  STRING_TG a("hello");
  STRING_TG b(a);
  EXPECT_STREQ(b.Text(), "hello");
  // Different addresses prove a separate buffer; the append to b below then must not show in a.
  EXPECT_NE(static_cast<const void*>(a.Text()), static_cast<const void*>(b.Text()));
  b += " world";
  EXPECT_STREQ(a.Text(), "hello");
  std::vector<STRING_TG> v(3, a);
  v.push_back(b);
  EXPECT_STREQ(v[3].Text(), "hello world");
}

// ------------------------------------------------------------ assignment

TEST_F(StringTgTest, IntAssignmentWritesDecimalLikePrintf) {
  // INT_MIN is the hard value, because its magnitude does not fit in an int and simple negation
  // would overflow.
  for (int n : {0, 7, -1, 10, -10, 123456789, INT_MAX, INT_MIN}) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%d", n);
    STRING_TG s;
    s = n;
    EXPECT_STREQ(s.Text(), expected);
    STRING_TG t("x=");
    t += n;
    EXPECT_EQ(std::string(t.Text()), std::string("x=") + expected);
    EXPECT_TRUE(s == n) << n;
  }
}

TEST_F(StringTgTest, SelfAssignmentLeavesTheStringUnchanged) {
  STRING_TG s("keep me");
  // The extra capacity makes a hidden release visible: releasing and refilling would leave less
  // than 20.
  s.ReAlloc(KPOS, 20);
  STRING_TG& same = s;
  s = same;
  EXPECT_STREQ(s.Text(), "keep me");
  EXPECT_EQ(s.Capacity(), 20);
  EXPECT_TRUE(s.ok);
}

TEST_F(StringTgTest, AssigningOrAppendingItsOwnTextIsSafe) {
  // the text lives in the buffer the assignment releases or the growth moves
  STRING_TG s("abcdef");
  // The source points two characters into the string's own buffer, so it has to be copied before
  // that buffer is released.
  s = s.Text() + 2;
  EXPECT_STREQ(s.Text(), "cdef");
  // "cdef" gains its own "def"; growing from 4 to 7 may move the buffer that the source points
  // into.
  s += s.Text() + 1;
  EXPECT_STREQ(s.Text(), "cdefdef");
  // The length to append must be fixed before copying starts, or the text would chase its own end;
  // 7 + 7 gives the capacity of 14 below.
  s += s;
  EXPECT_STREQ(s.Text(), "cdefdefcdefdef");
  EXPECT_EQ(s.Capacity(), 14);
}

TEST_F(StringTgTest, AppendingNulGrowsCapacityOnly) {
  STRING_TG s("ab");
  // The NUL counts as one character for the growth, from 2 to 3, but the text still ends at the
  // first NUL. Appending an empty text afterwards needs no room.
  s += '\0';
  EXPECT_STREQ(s.Text(), "ab");
  EXPECT_EQ(s.Capacity(), 3);
  s += "";
  EXPECT_EQ(s.Capacity(), 3);
}

// ------------------------------------------------------------ comparison

TEST_F(StringTgTest, ComparisonsFollowUnsignedByteOrder) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of a - b
  };
  const Case cases[] = {
      {"Abc", "abc", -1},  // 'A' < 'a' whatever the locale's collation says
      {"ab", "abc", -1},   // a proper beginning sorts first
      {"abc", "abc", 0},
      {"", "a", -1},
      {"\xe9", "z", 1},  // bytes compare unsigned
      {"b", "abc", 1},
  };
  for (const Case& c : cases) {
    STRING_TG a(c.a), b(c.b);
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // All operators are checked against the one sign, so they cannot contradict each other; order
    // -1 makes <, <= and != true and the others false.
    EXPECT_EQ(a < b, c.order < 0);
    EXPECT_EQ(a <= b, c.order <= 0);
    EXPECT_EQ(a > b, c.order > 0);
    EXPECT_EQ(a == b, c.order == 0);
    EXPECT_EQ(a != b, c.order != 0);
    // The same comparison against a plain C text must agree with the one between two strings.
    EXPECT_EQ(a == c.b, c.order == 0);
    EXPECT_EQ(a != c.b, c.order != 0);
  }
}

// The text must be exactly what assigning the number would write, so "00", "-0" and an empty text
// do not equal 0 although a number parser might accept them.
TEST_F(StringTgTest, EqualsIntOnlyForTheExactDecimalForm) {
  const std::pair<const char*, bool> zero_cases[] = {
      {"0", true}, {"00", false}, {"", false}, {"-0", false}, {"0 ", false}, {"+0", false}};
  for (const auto& [text, eq] : zero_cases) {
    STRING_TG s(text);
    EXPECT_EQ(s == 0, eq) << '"' << text << '"';
  }
  EXPECT_TRUE(STRING_TG("-42") == -42);
  EXPECT_FALSE(STRING_TG("+42") == 42);
  EXPECT_FALSE(STRING_TG("042") == 42);
}

// ------------------------------------------------------------ access and editing

TEST_F(StringTgTest, CheckedAccessOutsideZeroToCapacityStops) {
  // The default string has capacity 1, so 0 and 1 are valid and 2 is the first position beyond.
  // The extreme values catch a range test that overflows.
  const int bad[] = {-1, 2, 3, INT_MIN, INT_MAX};
  for (int pos : bad) {
    ClearErr();
    STRING_TG s;
    EXPECT_EXIT(s("caller.cpp", 77, pos), ::testing::ExitedWithCode(2), "") << pos;
    EXPECT_EQ(ErrFile(), "Falscher Index bei STRING_TG::operator[]\nFILE = caller.cpp, LINE = 77\n");
  }
}

TEST_F(StringTgTest, ReplaceCountsAndCutsAtNul) {
  struct Case {
    const char* in;
    char a, b;
    const char* out;
    int count;
  };
  const Case cases[] = {
      {"a/b/c", '/', '\\', "a\\b\\c", 2},
      {"a/b/c", '/', '\0', "a", 1},  // the end is measured again after each position
      {"abc", 'x', 'y', "abc", 0},
      {"aaa", 'a', 'a', "aaa", 3},
      {"abc", '\0', 'x', "abc", 0},  // the terminator is not part of the text
  };
  for (const Case& c : cases) {
    STRING_TG s(c.in);
    // The count is of matches, not of changed bytes: replacing 'a' by 'a' in "aaa" gives 3.
    // Replacing '/' by NUL in "a/b/c" ends the text at the first slash, so the second is never
    // reached and the count is 1.
    EXPECT_EQ(s.Replace(c.a, c.b), c.count) << c.in;
    EXPECT_STREQ(s.Text(), c.out);
  }
}

TEST_F(StringTgTest, ToUpperChangesOnlyAsciiLetters) {
  // The backquote and the brace are the direct neighbours of 'a' and 'z' in ASCII, so a range that
  // is off by one shows. The byte \xe4 lies outside ASCII and must stay.
  STRING_TG s("abc-XYZ_09 z\xe4\t{`}");
  s.ToUpper();
  EXPECT_STREQ(s.Text(), "ABC-XYZ_09 Z\xe4\t{`}");
}

// ------------------------------------------------------------ readers

enum class Reader { kToken, kQuoted, kLine };

// One read with the given reader; the result is the reader's bool, or for
// operator>> whether the stream is still good.
bool ReadWith(Reader r, std::istream& in, STRING_TG& s) {
  switch (r) {
    case Reader::kToken:
      // False does not mean that nothing was read: a token ended by the end of the stream is
      // stored, yet the stream has failed. The input "last" gives false with the text "last".
      return static_cast<bool>(in >> s);
    case Reader::kQuoted:
      return s.ReadString(in);
    case Reader::kLine:
      return s.ReadLine(in);
  }
  return false;
}

struct Read {
  bool result;
  std::string text;
};

// The stream and the string are carried through all reads of a case, so text left over from one
// read would show in the next.
struct ReaderCase {
  const char* name;
  Reader reader;
  std::string input;
  std::vector<Read> reads;  // successive reads from the same stream
  std::string rest;         // left in the stream afterwards
};

// These lengths lie on both sides of the limit. 999 characters are accepted whatever follows,
// while 1000 are accepted only when the stream ends right behind them.
const std::string k999(999, 'x');
const std::string k1000(1000, 'y');

TEST_F(StringTgTest, ReadersTakeTokensAndLines) {
  const ReaderCase cases[] = {
      {"token skips blanks", Reader::kToken, "  alpha beta", {{true, "alpha"}}, "beta"},
      {"token skips tabs and line ends", Reader::kToken, " \t\r\n\v\falpha\tbeta\n", {{true, "alpha"}, {true, "beta"}}, ""},
      {"token at end of stream fails the stream", Reader::kToken, "last", {{false, "last"}, {false, ""}}, ""},
      {"token of white space only", Reader::kToken, " \t\n ", {{false, ""}}, ""},
      {"token keeps quotes", Reader::kToken, "\"a b\"", {{true, "\"a"}}, "b\""},
      {"token of 999", Reader::kToken, k999 + " z", {{true, k999}}, "z"},
      {"token of 1000 at the end", Reader::kToken, k1000, {{false, k1000}}, ""},

      {"quoted group", Reader::kQuoted, "  \"two words\" next", {{true, "two words"}}, " next"},
      {"quote inside a word", Reader::kQuoted, "a\"b c\"d", {{true, "ab c"}}, "d"},
      {"two quotes", Reader::kQuoted, "\"\"", {{true, ""}}, ""},
      {"plain words", Reader::kQuoted, "\tone two", {{true, "one"}, {true, "two"}, {false, ""}}, ""},
      {"white space only is still taken", Reader::kQuoted, "   ", {{true, ""}}, ""},
      {"nothing", Reader::kQuoted, "", {{false, ""}}, ""},
      {"unclosed quote reads to the end", Reader::kQuoted, "\"a\nb c", {{true, "a\nb c"}}, ""},
      {"quoted 999", Reader::kQuoted, "\"" + k999 + "\"rest", {{true, k999}}, "rest"},

      {"CR LF", Reader::kLine, "a\r\nb", {{true, "a"}, {true, "b"}, {false, ""}}, ""},
      {"lone CR", Reader::kLine, "a\rb", {{true, "a"}, {true, "b"}}, ""},
      {"LF", Reader::kLine, "a b\t\n  c", {{true, "a b\t"}, {true, "  c"}}, ""},
      {"empty line", Reader::kLine, "\nx\n", {{true, ""}, {true, "x"}, {false, ""}}, ""},
      {"CR at the end", Reader::kLine, "a\r", {{true, "a"}, {false, ""}}, ""},
      {"line of 999", Reader::kLine, k999 + "\n", {{true, k999}}, ""},
      {"line of 1000 at the end", Reader::kLine, k1000, {{true, k1000}}, ""},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    // Starts with a text, so a read that should give an empty string must really empty it.
    STRING_TG s("old");
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      EXPECT_EQ(ReadWith(c.reader, in, s), c.reads[i].result) << "read " << i;
      EXPECT_EQ(std::string(s.Text()), c.reads[i].text) << "read " << i;
      EXPECT_TRUE(s.ok);
    }
    // Shows how much each reader consumed: the token reader takes the one blank behind the word,
    // while the quoted reader stops right behind a closing quote.
    EXPECT_EQ(Rest(in), c.rest);
  }
  // Running into the end of the stream is a normal result and must not be reported as an error.
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(StringTgTest, TokenReaderLeavesEndOfFileAfterTheLastToken) {
  std::istringstream in("   ");
  STRING_TG s("old");
  in >> s;
  EXPECT_TRUE(in.eof());
  EXPECT_STREQ(s.Text(), "");
  std::istringstream in2("word\n");
  in2 >> s;
  EXPECT_TRUE(in2.good());  // the line end is consumed, the end not yet met
}

TEST_F(StringTgTest, ReadersFailPastTheLimitKeepingTheOldText) {
  // input is over the limit, rest is what must remain in the stream after the refusal, and message
  // is the complete error file.
  struct Case {
    Reader reader;
    std::string input;
    std::string rest;
    const char* message;
  };
  const char* tok = "operator>>(in,STRING_TG\t&S):MAX_READ_LENGTH ueberschritten !\n";
  const char* str = "STRING_TG::ReadString:MAX_READ_LENGTH ueberschritten !\n";
  const char* lin = "STRING_TG::ReadLine:MAX_READ_LENGTH ueberschritten !\n";
  // The character that ends or overflows the read is consumed as well: 1000 letters and "zz" leave
  // one "z", and 1000 letters and " next" leave "next".
  const Case cases[] = {
      {Reader::kToken, k1000 + " next", "next", tok},  // the end test comes first
      {Reader::kToken, k1000 + "z", "", tok},
      {Reader::kToken, "  " + k1000 + "zz", "z", tok},
      {Reader::kQuoted, k1000 + " next", "next", str},
      {Reader::kQuoted, k1000 + "z", "", str},
      {Reader::kQuoted, "\"" + k1000 + "\" next", " next", str},
      {Reader::kLine, k1000 + "\nnext", "next", lin},
      {Reader::kLine, k1000 + "z", "", lin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ClearErr();
    std::istringstream in(c.input);
    STRING_TG s("old");
    const bool result = ReadWith(c.reader, in, s);
    // The token reader's result only tells the state of the stream, so its refusal is checked
    // through ok alone.
    if (c.reader != Reader::kToken) {
      EXPECT_FALSE(result);
    }
    EXPECT_FALSE(s.ok);
    EXPECT_STREQ(s.Text(), "old");
    EXPECT_EQ(ErrFile(), c.message);
    EXPECT_EQ(Rest(in), c.rest);
  }
}

// A stream buffer that hands out its text and then fails like a broken device.
class FailingBuf : public std::streambuf {
 public:
  explicit FailingBuf(std::string text) : text_(std::move(text)) {}

 protected:
  // No get area is ever set up, so the stream asks here for each character. This call only looks
  // at the character; uflow is what moves on.
  int_type underflow() override {
    if (pos_ < text_.size()) return traits_type::to_int_type(text_[pos_]);
    throw std::runtime_error("device error");
  }
  int_type uflow() override {
    // At the end this throws before pos_ moves, so further reads fail in the same way.
    const int_type c = underflow();
    ++pos_;
    return c;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

TEST_F(StringTgTest, ReadErrorIsReportedAndKeepsTheOldText) {
  const std::pair<Reader, const char*> cases[] = {
      {Reader::kToken, "operator>>(in,STRING_TG\t&S): Fehler aufgetreten\t!\n"},
      {Reader::kQuoted, "STRING_TG::ReadString: Fehler aufgetreten !\n"},
      {Reader::kLine, "STRING_TG::ReadLine: Fehler aufgetreten\t!\n"},
  };
  for (const auto& [reader, message] : cases) {
    ClearErr();
    // The readers get seven good characters before the device fails, and none of them may reach
    // the string.
    FailingBuf buf("partial");
    std::istream in(&buf);
    STRING_TG s("old");
    ReadWith(reader, in, s);
    // Standard streams catch an exception thrown by their buffer and set badbit instead of passing
    // it on, so the reader has to look at the state.
    EXPECT_TRUE(in.bad());
    EXPECT_FALSE(s.ok);
    EXPECT_STREQ(s.Text(), "old");
    EXPECT_EQ(ErrFile(), message);
  }
}

TEST_F(StringTgTest, ClearedOkIsStickyUntilTheTokenReader) {
  STRING_TG s("old");
  // 1000 characters followed by a blank are over the limit, which clears ok.
  std::istringstream too_long(k1000 + " ");
  too_long >> s;
  ASSERT_FALSE(s.ok);

  // The assignment releases the old text first and then appends; the append is dropped while ok is
  // false, so the string ends up empty.
  s = "new";  // empties, does not fill
  EXPECT_STREQ(s.Text(), "");
  s += "more";
  EXPECT_STREQ(s.Text(), "");
  std::istringstream line("a line\n");
  // The line is read from the stream and reported as true, but the text is not stored while ok is
  // false. The return value alone does not tell that the string was filled.
  EXPECT_TRUE(s.ReadLine(line));  // ReadLine does not set ok either
  EXPECT_FALSE(s.ok);
  EXPECT_STREQ(s.Text(), "");

  std::istringstream in("  word rest");
  in >> s;
  // The token reader sets ok before it stores, which makes it the way to bring a failed string
  // back into use.
  EXPECT_TRUE(s.ok);
  EXPECT_STREQ(s.Text(), "word");
}

// ------------------------------------------------------------ writer

TEST_F(StringTgTest, WriterPutsTheTextAndReportsAFailedStream) {
  STRING_TG s("a b\tc");
  std::ostringstream out;
  out << s << '|';
  EXPECT_EQ(out.str(), "a b\tc|");
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(ErrFile(), "");

  std::ostream broken(nullptr);  // no buffer: every write sets badbit
  broken << s;
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(ErrFile(), "Schreibfehler bei\toperator<<(out,STRING_TG &S)\n");

  ClearErr();
  const STRING_TG c("const");
  // The stream is still bad from the write before. A const string must produce the same message.
  broken << c;
  EXPECT_EQ(ErrFile(), "Schreibfehler bei\toperator<<(out,STRING_TG &S)\n");
}

// ------------------------------------------------------------ out of memory

TEST_F(StringTgTest, FailedAllocationsAreReportedAndOnlyClearOk) {
  // act receives an empty pointer because some cases fail inside the constructor, so the string
  // has to be made there. Only the beginning of the message is compared, since an internal line
  // number or a second message may follow.
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<STRING_TG>&)> act;
    const char* expected_text;
    std::string message_prefix;
  };
  const Case cases[] = {
      {"default construction",
       [](std::unique_ptr<STRING_TG>& s) {
         kernel::testing::FailNextStringAllocations(1);
         s = std::make_unique<STRING_TG>();
       },
       "", "memory exceeded in STRING_TG::STRING_TG()\n"},
      {"construction from text",
       [](std::unique_ptr<STRING_TG>& s) {
         kernel::testing::FailNextStringAllocations(1);
         s = std::make_unique<STRING_TG>("abc");
       },
       "", "memory exceeded in STRING_TG::STRING_TG(char *ve)\n"},
      {"FREE",
       [](std::unique_ptr<STRING_TG>& s) {
         s = std::make_unique<STRING_TG>("abc");
         // Armed only after the string exists, so the failure hits the buffer that FREE asks for
         // and not the construction.
         kernel::testing::FailNextStringAllocations(1);
         s->FREE();
       },
       "", "memory exceeded in STRING_TG::FREE()\n"},
      {"ReAlloc",
       [](std::unique_ptr<STRING_TG>& s) {
         s = std::make_unique<STRING_TG>("abc");
         kernel::testing::FailNextStringAllocations(1);
         s->ReAlloc("f.cpp", 7, 50);
       },
       "abc", "Kein Speicher bei\tSTRING_TG::ReAlloc !!\nFILE = f.cpp, LINE = 7\n"},  // capacity stays 3
      {"append",
       [](std::unique_ptr<STRING_TG>& s) {
         s = std::make_unique<STRING_TG>("abc");
         kernel::testing::FailNextStringAllocations(1);
         *s += "def";
       },
       "abc", "Kein Speicher bei\tSTRING_TG::ReAlloc !!\nFILE = stringtg, LINE = "},
      {"assignment",
       [](std::unique_ptr<STRING_TG>& s) {
         s = std::make_unique<STRING_TG>("abc");
         // The first failure leaves the string empty, the second keeps it so; the prefix checks
         // only the message of the first.
         kernel::testing::FailNextStringAllocations(2);  // the release's new buffer, then the growth
         *s = "defgh";
       },
       "", "memory exceeded in STRING_TG::FREE()\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearErr();
    std::unique_ptr<STRING_TG> s;
    c.act(s);
    // Disarmed before the checks, because the read below needs memory again.
    kernel::testing::FailNextStringAllocations(0);
    EXPECT_FALSE(s->ok);
    EXPECT_STREQ(s->Text(), c.expected_text);
    // Even without a new buffer the string must stay consistent, so that Text() and Length() can
    // still be used.
    EXPECT_LE(s->Length(), s->Capacity());
    EXPECT_EQ(ErrFile().substr(0, c.message_prefix.size()), c.message_prefix);

    // still usable: appends are dropped, the token reader recovers it
    *s += "x";
    // Unchanged although memory is available again: the cleared flag drops the append, not a lack
    // of room.
    EXPECT_STREQ(s->Text(), c.expected_text);
    // The word ends with the stream, so the stream itself fails, yet the string is filled and ok
    // is set.
    std::istringstream in("fresh");
    in >> *s;
    EXPECT_TRUE(s->ok);
    EXPECT_STREQ(s->Text(), "fresh");
  }
}

}  // namespace
