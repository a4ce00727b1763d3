// STRING_TG: the kernel's growable, always terminated text with an explicit
// capacity and a sticky ok flag.
//
// Allocation failures never stop the program: they are written to
// "karven.err" of the run folder and clear `ok`. While `ok` is clear, assignments leave the text
// empty and appends leave it unchanged, so a caller that ignores the flag sees
// empty or stale text rather than garbage. Only the token reader
// operator>> sets `ok` again.
//
// Growth is exact (to the needed length, no reserve) and zero-fills the new
// bytes up to the capacity. Comparisons use unsigned byte order, independent
// of the locale. Numbers are written as "%d" writes them in the C locale.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "kernel/foundation/messages.h"

class STRING_TG {
 public:
  // Longest token or line the stream readers accept.
  static constexpr int kMaxReadLength = 1000;

  STRING_TG();
  explicit STRING_TG(const char* ve);
  // A copy is a default construction followed by an assignment: never shares
  // the source's buffer.
  STRING_TG(const STRING_TG& other);
  ~STRING_TG();

  // Makes room for a text of `len` characters; never shrinks. A failure is a
  // located report (file, line) and clears `ok`; capacity and text stay.
  void ReAlloc(const char* file, int line, int len);
  // Back to the empty text of capacity 1. Never sets `ok`.
  void FREE();

  // Assignments and appends return nothing on purpose: they cannot be chained.
  // Assigning a string to itself leaves it unchanged.
  void operator=(const STRING_TG& other);
  void operator=(const char* ve);
  // Keeps a larger capacity (no release first).
  void operator=(int number);

  void operator+=(int number);
  // Appending '\0' grows the capacity by one and leaves the text unchanged.
  void operator+=(char c);
  void operator+=(const char* ve);
  // Appending a string to itself doubles it.
  void operator+=(const STRING_TG& other);

  bool operator==(const char* ve) const;
  // Inline: atom names are compared in the inner loops of the canonical
  // numbering, and most differ in their first character.
  bool operator==(const STRING_TG& other) const {
    const char* x = text_;
    const char* y = other.text_;
    while (*x != '\0' && *x == *y) {
      ++x;
      ++y;
    }
    return *x == *y;
  }
  // True when the text is exactly the number as "%d" writes it ("0", not "00").
  bool operator==(int number) const;
  bool operator!=(const char* ve) const;
  bool operator!=(const STRING_TG& other) const { return !(*this == other); }
  bool operator<(const STRING_TG& other) const;
  bool operator<=(const STRING_TG& other) const;
  bool operator>(const STRING_TG& other) const;

  // Checked character access by value, s(KPOS, pos). Valid positions are 0 to
  // Capacity() inclusive (past the terminator the buffer's bytes are returned).
  // Any other position is a fatal stop naming the caller's position.
  // (A C++20 subscript takes a single argument, hence the call form.)
  char operator()(const char* file, int line, int pos) const {
    if (pos < 0 || pos > capacity_) [[unlikely]] BadIndexStop(file, line);
    return text_[pos];
  }

  // Upper-cases A-Z/a-z in place; other bytes stay (locale independent).
  void ToUpper();
  // Replaces every `a` by `b` and returns the count. Replacing by '\0' cuts the
  // text at the first occurrence and counts 1.
  int Replace(char a, char b);

  // Token with double-quoted groups: a quote opens a group in which blanks
  // belong to the token; the next quote ends the whole token. True when the
  // stream delivered at least one character. Does not touch `ok` on entry.
  bool ReadString(std::istream& in);
  // One line; LF, CR LF and a lone CR end it and are not stored. True when at
  // least one character (the line end included) was taken.
  bool ReadLine(std::istream& in);

  const char* Text() const { return text_; }
  const char* c_str() const { return text_; }
  int Length() const;
  int Capacity() const { return capacity_; }

 private:
  friend std::istream& operator>>(std::istream& in, STRING_TG& s);

  // Shared by the three readers.
  enum class ReadMode { kToken, kQuoted, kLine };
  bool Read(std::istream& in, ReadMode mode);

  void AppendBytes(int line, const char* src, int n);
  bool OwnsBuffer() const;
  bool PointsIntoBuffer(const char* p) const;

  [[noreturn, gnu::cold, gnu::noinline]] static void BadIndexStop(const char* file, int line);

  char* text_;
  int32_t capacity_;

 public:
  bool ok = true;
};

// White-space separated token: sets `s.ok`, skips leading white space, reads up
// to the next white space (consumed). At the end of the stream the token read
// so far is stored and the stream is left failed (eof and fail), as a
// character-wise get leaves it.
std::istream& operator>>(std::istream& in, STRING_TG& s);
// A name token: as operator>>, but false (the stream failed, `name` untouched)
// for an empty token or one holding a control character (a NUL included),
// which no name may hold.
bool ReadNameToken(std::istream& in, STRING_TG& name);
// True when `text` holds a character below 32 or DEL.
bool HasControlCharacter(const char* text);
// Writes the text; a stream left in an error state is reported and clears s.ok.
std::ostream& operator<<(std::ostream& out, STRING_TG& s);
// Same for a const string, which cannot carry the cleared flag.
std::ostream& operator<<(std::ostream& out, const STRING_TG& s);

namespace kernel::testing {
// Makes the next `count` buffer requests of STRING_TG fail, so tests can reach
// the out-of-memory reports. 0 turns it off.
void FailNextStringAllocations(int count);
}  // namespace kernel::testing
