// ReadAT: the token reader of one atom type, the inverse of ATOMTYP's text form.
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>

#include "kernel/molecule/atomtyp.h"

namespace {

// A word token; false when none could be taken (end of input, stream error,
// over-long token). A complete token at the very end of the input counts.
bool ReadWord(std::istream& in, STRING_TG& word) {
  in >> word;
  return word.ok && word.Length() > 0;
}

constexpr long long kLargestMagnitude = 1000000000000LL;

// A whole token that is a decimal integer: an optional sign, then digits
// only. "010" is 10 and "09" is 9; "0x1A", "4abc" or a value beyond int64
// are refused.
bool ReadInteger(std::istream& in, long long lo, long long hi, long long& value) {
  STRING_TG word;
  if (!ReadWord(in, word)) return false;
  const char* p = word.Text();
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p == '\0') return false;
  long long v = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (v > kLargestMagnitude) return false;  // far beyond every field; stop before overflow
    v = v * 10 + (*p - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

// Charge words in the order -3..+3.
bool ParseCharge(const STRING_TG& word, int8_t& charge) {
  static constexpr const char* kWords[7] = {"3-", "2-", "-", "no", "+", "2+", "3+"};
  for (int k = 0; k < 7; ++k) {
    if (word == kWords[k]) {
      charge = static_cast<int8_t>(k - 3);
      return true;
    }
  }
  return false;
}

bool IsYesNo(const STRING_TG& word) { return word == "YES" || word == "NO"; }

bool ReadYesNo(std::istream& in, bool& yes) {
  STRING_TG word;
  if (!ReadWord(in, word) || !IsYesNo(word)) return false;
  yes = word == "YES";
  return true;
}

bool Fail(const char* message) {
  AppendWarningFile(message);
  return false;
}

constexpr long long kMaxValence = std::numeric_limits<int8_t>::max();
constexpr long long kMaxCount = std::numeric_limits<int32_t>::max();

}  // namespace

bool ReadAT(ATOMTYP& t, std::istream& in) {
  STRING_TG word;
  if (!ReadNameToken(in, word)) return Fail("ReadAT: couldn't read name !\n");
  NormaliseAtomName(word);
  t.name = word;

  const bool got = ReadWord(in, word);
  int8_t charge = 0;
  if (got && ParseCharge(word, charge)) {  // short form
    t.charge = charge;
    bool radical = false;
    if (!ReadYesNo(in, radical)) return Fail("ReadAT: couldn't read radikal !\n");
    t.radical = radical ? 1 : 0;
    long long valence = 0;
    if (!ReadInteger(in, 1, kMaxValence, valence)) return Fail("ReadAT: couldn't read valenz !\n");
    t.valence = static_cast<int8_t>(valence);
    return true;
  }
  if (!got || !IsYesNo(word)) return Fail("ReadAT: couldn't read atomtype !\n");

  // Long form; the two flags and the count are read and not kept.
  if (!ReadWord(in, word) || !ParseCharge(word, charge)) return Fail("ReadAT: couldn't read charge !\n");
  t.charge = charge;
  bool flag = false;
  if (!ReadYesNo(in, flag)) return Fail("ReadAT: couldn't read atomtype  !\n");
  bool radical = false;
  if (!ReadYesNo(in, radical)) return Fail("ReadAT: couldn't read radical !\n");
  t.radical = radical ? 1 : 0;
  long long count = 0;
  if (!ReadInteger(in, 0, kMaxCount, count)) return Fail("ReadAT: couldn't read atomtype !\n");
  long long valence = 0;
  if (!ReadInteger(in, 1, kMaxValence, valence)) return Fail("ReadAT: couldn't read valency !\n");
  t.valence = static_cast<int8_t>(valence);
  return true;
}

void NormaliseAtomName(STRING_TG& name) {
  if (name.Length() != 2) return;
  const char* text = name.Text();
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const char normal[3] = {upper(text[0]), lower(text[1]), '\0'};
  if (normal[0] != text[0] || normal[1] != text[1]) name = normal;
}
