// Words and integers of the kernel's text files (substructure files, atom
// types, the generator input, spectrum records): one reader for all of them.
//
// A word is what stands between white space (blank, tab, LF, CR, VT, FF), so
// LF and CR LF line ends read alike. The delimiter after a word is consumed.
// A word the input ends in counts: the stream keeps its eofbit only.
//
// The stream's failbit is set when no word could be taken: at the end of the
// input, for a word longer than STRING_TG::kMaxReadLength (its first 1001
// characters are consumed) and for a word holding a NUL byte (the word is
// consumed, its delimiter is not; the stored text would end early and say
// something else). A word that was
// taken but is not what the caller asked for (another keyword, no integer, an
// integer out of range) leaves the stream good after the word, so that a
// message can name the line the word stands in. Numbers are read in the C
// form whatever the stream's locale and flags. The target is written only
// when the read succeeds.
#pragma once

#include <iosfwd>

#include "kernel/foundation/string_tg.h"

namespace kernel {

bool ReadWord(std::istream& in, STRING_TG& word);
// The next word is exactly `keyword`.
bool ReadKeyword(std::istream& in, const char* keyword);
// The next word is "YES" or "NO".
bool ReadYesNo(std::istream& in, bool& yes);

// Where an integer ends.
enum class IntegerEnd {
  // At white space: the whole word is an optional sign and decimal digits
  // ("010" is 10; "12a", "0x1" and "1.0" are no integer).
  kWord,
  // At the first character that is no digit, which stays in the stream, as
  // the stream's own integer input reads: "12a" is 12 followed by "a". No
  // digit after the optional sign, or a value beyond 64 bits, fails the
  // stream (what was read stays consumed).
  kDigits,
};

// A decimal integer within lo..hi.
bool ReadInteger(std::istream& in, long long lo, long long hi, long long& value,
                 IntegerEnd end = IntegerEnd::kWord);

}  // namespace kernel
