/*
 * Keeps a terminated text in a heap buffer of capacity_ + 1 bytes, or points at one shared static
 * empty text when no buffer could be had. Assigning a text normally releases the buffer with FREE,
 * regrows it with ReAlloc and copies; appending measures the text, grows to the exact sum and
 * copies behind it. The ok flag is tested after growth and carries a failure into later calls. The
 * stream readers collect characters outside the object and assign them in one step, so they share
 * the assignment's rules.
 */
#include "kernel/foundation/string_tg.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

// Members that grow the buffer name this file and their own line in the
// location entry of a failed growth.
#define SPOS "stringtg", __LINE__

namespace {

// Counts the coming buffer requests that are still to fail; each request, new or growing, uses up
// one.
int g_fail_allocations = 0;

// Stands in for the buffer when none could be obtained, so Text() is always a
// terminated (empty) text. Never written and never freed.
char g_no_buffer[1] = {0};

bool InjectedStringFailure() {
  if (g_fail_allocations <= 0) return false;
  --g_fail_allocations;
  return true;
}

// Zeroed memory makes a fresh buffer the empty text without a further write.
char* NewBuffer(std::size_t n) {
  if (InjectedStringFailure()) return nullptr;
  return static_cast<char*>(std::calloc(n, 1));
}

char* GrowBuffer(char* p, std::size_t n) {
  if (InjectedStringFailure()) return nullptr;
  return static_cast<char*>(std::realloc(p, n));
}

// "%d" in the C locale whatever the user's locale is; returns the digit count.
int FormatInt(int number, char (&digits)[16]) {
  // The last byte is held back for the terminator. The longest value, -2147483648, takes 11
  // characters, so the conversion fits.
  const auto r = std::to_chars(digits, digits + sizeof digits - 1, number);
  *r.ptr = '\0';
  return static_cast<int>(r.ptr - digits);
}

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void ReportNoStringMemory(const char* file, int line) {
  AppendErrorFile("Kein Speicher bei\tSTRING_TG::ReAlloc !!\n");
  AppendLocation(file, line);
}

}  // namespace

namespace kernel::testing {
void FailNextStringAllocations(int count) { g_fail_allocations = count; }
}  // namespace kernel::testing

// ---------------------------------------------------------------- storage

STRING_TG::STRING_TG() : text_(g_no_buffer), capacity_(0) {
  NoteMemoryUse(kernel::kMemString, 2);
  char* p = NewBuffer(2);
  if (p == nullptr) {
    AppendErrorFile("memory exceeded in STRING_TG::STRING_TG()\n");
    ok = false;
    return;
  }
  text_ = p;
  // Capacity leaves out the terminator: two bytes hold one character. FREE recognises the empty
  // string's buffer by this value.
  capacity_ = 1;
}

STRING_TG::STRING_TG(const char* ve) : text_(g_no_buffer), capacity_(0) {
  if (ve == nullptr) ve = "";
  const std::size_t len = std::strlen(ve);
  // Capacity is a 32-bit int, so a length of INT_MAX or more takes the same path as a failed
  // request.
  char* p = len < INT_MAX ? NewBuffer(len + 1) : nullptr;
  if (p == nullptr) {
    AppendErrorFile("memory exceeded in STRING_TG::STRING_TG(char *ve)\n");
    ok = false;
    return;
  }
  NoteMemoryUse(kernel::kMemString, static_cast<long long>(len) + 1);
  std::memcpy(p, ve, len + 1);
  text_ = p;
  capacity_ = static_cast<int32_t>(len);
}

// Delegation comes first because the assignment inspects text_ and capacity_, which must already
// be valid. The source's ok flag is not taken over.
STRING_TG::STRING_TG(const STRING_TG& other) : STRING_TG() { *this = other; }

STRING_TG::~STRING_TG() {
  if (!OwnsBuffer()) return;
  NoteMemoryUse(kernel::kMemString, -(static_cast<long long>(capacity_) + 1));
  std::free(text_);
}

bool STRING_TG::OwnsBuffer() const { return text_ != g_no_buffer; }

// std::less orders pointers into unrelated arrays too, where the built-in < promises nothing. The
// terminator's position counts as inside.
bool STRING_TG::PointsIntoBuffer(const char* p) const {
  const std::less<const char*> before;
  return !before(p, text_) && before(p, text_ + capacity_ + 1);
}

void STRING_TG::ReAlloc(const char* file, int line, int len) {
  if (len <= capacity_) return;
  const std::size_t n = static_cast<std::size_t>(len) + 1;
  if (OwnsBuffer()) NoteMemoryUse(kernel::kMemString, -(static_cast<long long>(capacity_) + 1));
  NoteMemoryUse(kernel::kMemString, static_cast<long long>(n));
  // The shared static text must not reach realloc, so an object without a buffer of its own
  // requests a new one.
  char* p = OwnsBuffer() ? GrowBuffer(text_, n) : NewBuffer(n);
  if (p == nullptr) {
    // realloc leaves the old buffer untouched: the text stays terminated
    ReportNoStringMemory(file, line);
    ok = false;
    return;
  }
  if (OwnsBuffer()) {
    // realloc leaves added bytes undefined, and the checked character access can read them.
    // Growing from capacity 4 to 9 clears bytes 5 to 9; byte 4 is the old terminator position.
    std::memset(p + capacity_ + 1, 0, static_cast<std::size_t>(len - capacity_));
  }
  text_ = p;
  capacity_ = len;
}

void STRING_TG::FREE() {
  if (OwnsBuffer() && capacity_ == 1) {  // already the empty string's buffer
    text_[0] = text_[1] = '\0';
    return;
  }
  if (OwnsBuffer()) {
    NoteMemoryUse(kernel::kMemString, -(static_cast<long long>(capacity_) + 1));
    std::free(text_);
  }
  // The object points at the shared text before the new request, so a failure leaves no pointer to
  // freed memory.
  text_ = g_no_buffer;
  capacity_ = 0;
  NoteMemoryUse(kernel::kMemString, 2);
  char* p = NewBuffer(2);
  if (p == nullptr) {
    AppendErrorFile("memory exceeded in STRING_TG::FREE()\n");
    ok = false;
    return;
  }
  text_ = p;
  capacity_ = 1;
}

// ---------------------------------------------------------------- assignment

void STRING_TG::operator=(const STRING_TG& other) {
  if (&other == this) return;
  *this = other.text_;
}

// The capacity ends at the new length, but at least 1: assigning "abc" over a capacity of 50
// leaves 3.
void STRING_TG::operator=(const char* ve) {
  if (ve == nullptr) ve = "";
  if (PointsIntoBuffer(ve)) {
    // releasing the buffer first would free the source under our feet
    const std::string copy(ve);
    *this = copy.c_str();
    return;
  }
  const std::size_t len = std::strlen(ve);
  if (len >= INT_MAX) {
    FREE();
    ReportNoStringMemory(SPOS);
    ok = false;
    return;
  }
  const int n = static_cast<int>(len);
  if (ok && OwnsBuffer() && capacity_ == std::max(n, 1)) {
    // same capacity the release and regrowth would give: reuse the buffer
    std::memcpy(text_, ve, len + 1);
    // The copy wrote only byte 0; clearing byte 1 gives the same zeroed buffer that FREE would.
    if (n == 0) text_[1] = '\0';
    return;
  }
  FREE();
  // The flag may have been cleared long before this call, so it can stop the assignment even when
  // FREE got its buffer.
  if (!ok) return;
  ReAlloc(SPOS, n);
  if (!ok) return;
  std::memcpy(text_, ve, len + 1);
}

// Nothing is released first, so the old text stays when ok is clear.
void STRING_TG::operator=(int number) {
  char digits[16];
  const int n = FormatInt(number, digits);
  ReAlloc(SPOS, n);
  if (ok) std::memcpy(text_, digits, static_cast<std::size_t>(n) + 1);
}

// ---------------------------------------------------------------- append

void STRING_TG::AppendBytes(int line, const char* src, int n) {
  const int len = Length();
  // The subtraction keeps the test itself from overflowing. Past it, len + n is at most INT_MAX -
  // 1.
  if (n > INT_MAX - 1 - len) {
    ReportNoStringMemory("stringtg", line);
    ok = false;
    return;
  }
  // the source may live in our own buffer, which the growth can move
  const std::ptrdiff_t offset = PointsIntoBuffer(src) ? src - text_ : -1;
  ReAlloc("stringtg", line, len + n);
  if (!ok || n == 0) return;
  if (offset >= 0) src = text_ + offset;
  std::memmove(text_ + len, src, static_cast<std::size_t>(n));
  // The copied bytes bring no terminator. Appending "ab" to itself copies two bytes to index 2,
  // over the old terminator, and ends the text at index 4.
  text_[len + n] = '\0';
}

void STRING_TG::operator+=(int number) {
  char digits[16];
  const int n = FormatInt(number, digits);
  AppendBytes(__LINE__, digits, n);
}

void STRING_TG::operator+=(char c) {
  const int len = Length();
  ReAlloc(SPOS, len + 1);
  if (!ok) return;
  text_[len] = c;
  text_[len + 1] = '\0';
}

void STRING_TG::operator+=(const char* ve) {
  if (ve == nullptr) return;
  const std::size_t n = std::strlen(ve);
  // A length cut to INT_MAX is refused by AppendBytes whatever the present length, so an oversized
  // text is reported and not appended in part.
  AppendBytes(__LINE__, ve, n > INT_MAX ? INT_MAX : static_cast<int>(n));
}

void STRING_TG::operator+=(const STRING_TG& other) {
  AppendBytes(__LINE__, other.text_, other.Length());
}

// ---------------------------------------------------------------- comparison

// strcmp compares as unsigned char: byte order, a proper prefix first.
bool STRING_TG::operator==(const char* ve) const { return std::strcmp(text_, ve ? ve : "") == 0; }
bool STRING_TG::operator==(int number) const {
  char digits[16];
  FormatInt(number, digits);
  return std::strcmp(text_, digits) == 0;
}
bool STRING_TG::operator!=(const char* ve) const { return !(*this == ve); }
bool STRING_TG::operator<(const STRING_TG& other) const { return std::strcmp(text_, other.text_) < 0; }
bool STRING_TG::operator<=(const STRING_TG& other) const { return std::strcmp(text_, other.text_) <= 0; }
bool STRING_TG::operator>(const STRING_TG& other) const { return std::strcmp(text_, other.text_) > 0; }

// ---------------------------------------------------------------- editing

int STRING_TG::Length() const { return static_cast<int>(std::strlen(text_)); }

void STRING_TG::BadIndexStop(const char* file, int line) {
  FatalStop(file, line, "Falscher Index bei STRING_TG::operator[]\n");
}

void STRING_TG::ToUpper() {
  for (char* p = text_; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

// Searching for '\0' finds nothing and returns 0, because the loop ends at the terminator.
int STRING_TG::Replace(char a, char b) {
  int count = 0;
  for (char* p = text_; *p != '\0'; ++p) {
    if (*p == a) {
      *p = b;
      ++count;
      if (b == '\0') break;  // the text ends here now
    }
  }
  return count;
}

// ---------------------------------------------------------------- streams

namespace {

struct ReadMessages {
  const char* failed;
  const char* too_long;
};

}  // namespace

// Collects into a fixed local buffer and assigns once at the end. Characters
// come straight from the stream buffer, one at a time, with the stream states
// a character-wise get would leave: at the end of the stream eof and fail.
bool STRING_TG::Read(std::istream& in, ReadMode mode) {
  static constexpr ReadMessages kMessages[] = {
      {"operator>>(in,STRING_TG\t&S): Fehler aufgetreten\t!\n",
       "operator>>(in,STRING_TG\t&S):MAX_READ_LENGTH ueberschritten !\n"},
      {"STRING_TG::ReadString: Fehler aufgetreten !\n",
       "STRING_TG::ReadString:MAX_READ_LENGTH ueberschritten !\n"},
      {"STRING_TG::ReadLine: Fehler aufgetreten\t!\n",
       "STRING_TG::ReadLine:MAX_READ_LENGTH ueberschritten !\n"},
  };
  // The rows are picked by the numeric value of the mode, so they must stay in the order of the
  // ReadMode enumerators.
  const ReadMessages& msg = kMessages[static_cast<int>(mode)];

  char buf[kMaxReadLength + 1];
  int held = 0;
  bool taken = false;
  bool skipping = mode != ReadMode::kLine;
  bool quoted = false;

  std::streambuf* sb = in.rdbuf();
  // A stream already at its end or failed is not read: the text becomes empty and the result is
  // false.
  if (!in.good() || sb == nullptr) {
    in.setstate(std::ios_base::failbit);
  } else {
    // Going straight to the stream buffer bypasses the sentry that would flush a tied output, so a
    // prompt is flushed here before input is awaited.
    if (in.tie() != nullptr) in.tie()->flush();
    for (;;) {
      int c;
      try {
        c = sb->sbumpc();
      } catch (...) {
        // a read error of the device, not the end of the input: say so
        AppendErrorFile(msg.failed);
        ok = false;
        in.setstate(std::ios_base::badbit);
        // Leaving here skips the assignment: the characters collected are dropped and the former
        // text stays.
        return false;
      }
      if (c == std::char_traits<char>::eof()) {
        in.setstate(std::ios_base::eofbit | std::ios_base::failbit);
        break;
      }
      taken = true;
      // The character taken may be the very delimiter that would end the text. So 1000 characters
      // pass only if the stream ends right behind them; with a blank, closing quote or line end
      // following, 999 is the limit.
      if (held == kMaxReadLength) {  // tested before the character is looked at
        AppendErrorFile(msg.too_long);
        ok = false;
        return false;
      }
      const char ch = static_cast<char>(c);
      if (mode == ReadMode::kLine) {
        if (ch == '\n') break;
        if (ch == '\r') {
          int next = std::char_traits<char>::eof();
          try {
            // The character after a CR is only peeked at, so one that is not LF remains for the
            // next read. If the peek throws, the line still ends here and is stored.
            next = sb->sgetc();
          } catch (...) {
            in.setstate(std::ios_base::badbit);
          }
          if (next == '\n') sb->sbumpc();
          break;
        }
        buf[held++] = ch;
        continue;
      }
      if (quoted) {
        // What follows the closing quote stays in the stream: from ab"c d"e the token is abc d,
        // and e is left. A bare pair of quotes gives an empty text, yet the result is true.
        if (ch == '"') break;
        buf[held++] = ch;
        continue;
      }
      if (mode == ReadMode::kQuoted && ch == '"') {
        quoted = true;
        skipping = false;
        continue;
      }
      if (IsBlank(ch)) {
        if (skipping) continue;
        break;
      }
      skipping = false;
      buf[held++] = ch;
    }
  }
  // The end of the stream leads here too, so a last token or line without a delimiter is kept.
  buf[held] = '\0';
  *this = buf;
  return taken;
}

bool STRING_TG::ReadString(std::istream& in) { return Read(in, ReadMode::kQuoted); }

bool STRING_TG::ReadLine(std::istream& in) { return Read(in, ReadMode::kLine); }

// Bytes from 0x80 up do not count as control characters; without the unsigned conversion they
// would be negative where char is signed, and pass for values below 0x20.
bool HasControlCharacter(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) return true;
  return false;
}

// A token found unfit is still read to its end, so the stream does not stop in the middle of it.
bool ReadNameToken(std::istream& in, STRING_TG& name) {
  std::string token;
  bool clean = true;
  std::streambuf* sb = in.rdbuf();
  if (!in.good() || sb == nullptr) {
    in.setstate(std::ios_base::failbit);
    return false;
  }
  for (;;) {
    int c;
    try {
      c = sb->sbumpc();
    } catch (...) {
      in.setstate(std::ios_base::badbit);
      return false;
    }
    if (c == std::char_traits<char>::eof()) {
      // Only eof is set, so a name that runs up to the end of the stream succeeds; fail is added
      // below if the token is empty or unfit.
      in.setstate(std::ios_base::eofbit);
      break;
    }
    if (IsBlank(c)) {
      if (token.empty()) continue;
      break;
    }
    // A NUL would end the stored text early and leave a different name.
    if (c < 0x20 || c == 0x7f) clean = false;
    // The 1000th character is stored; one more marks the token unfit, and storing stops while
    // reading goes on.
    if (token.size() == static_cast<std::size_t>(STRING_TG::kMaxReadLength)) clean = false;
    else token.push_back(static_cast<char>(c));
  }
  if (token.empty() || !clean) {
    in.setstate(std::ios_base::failbit);
    return false;
  }
  name = token.c_str();
  // Assigning does not set ok, so a name whose flag was cleared earlier gives false here although
  // the stream is good.
  return name.ok;
}

std::istream& operator>>(std::istream& in, STRING_TG& s) {
  // This must precede Read, whose final assignment would leave the text empty while ok is clear.
  s.ok = true;
  s.Read(in, STRING_TG::ReadMode::kToken);
  return in;
}

namespace {

bool WriteText(std::ostream& out, const char* text) {
  out << text;
  // Any state bit counts, so an error left by an earlier write is reported here as well.
  if (out.rdstate() == std::ios_base::goodbit) return true;
  AppendErrorFile("Schreibfehler bei\toperator<<(out,STRING_TG &S)\n");
  return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, STRING_TG& s) {
  if (!WriteText(out, s.c_str())) s.ok = false;
  return out;
}

std::ostream& operator<<(std::ostream& out, const STRING_TG& s) {
  WriteText(out, s.c_str());
  return out;
}

#undef SPOS
