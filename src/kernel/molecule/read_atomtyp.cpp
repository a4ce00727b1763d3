// ReadAT: the token reader of one atom type, the inverse of ATOMTYP's text form.
#include <cstdint>
#include <istream>
#include <limits>

#include "kernel/foundation/token_reader.h"
#include "kernel/molecule/atomtyp.h"

namespace {

using kernel::ReadInteger;
using kernel::ReadWord;
using kernel::ReadYesNo;

// Charge words in the order -3..+3.
bool ParseCharge(const STRING_TG& word, int8_t& charge) {
  // The position in the table gives the charge as k - 3: "no" stands at 3 and yields 0, "2+" at 5
  // and yields 2. Reordering the words changes every parsed charge.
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

bool Fail(const char* message) {
  AppendWarningFile(message);
  return false;
}

// The upper bound handed to ReadInteger for a valence, so that the later cast to int8_t loses
// nothing.
constexpr long long kMaxValence = std::numeric_limits<int8_t>::max();
constexpr long long kMaxCount = std::numeric_limits<int32_t>::max();

}  // namespace

// After the name, the second word picks the form: a charge word means the short form (charge,
// radical, valence), YES or NO the long form, in which that word is the first of the two dropped
// flags. Fields are stored as they are read, so a failure part way leaves `t` with the new name
// and perhaps a new charge or radical flag.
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
  // The count has to be consumed although it is dropped, because the valence follows it in the
  // stream; a count that is missing or out of range still fails the whole read.
  long long count = 0;
  if (!ReadInteger(in, 0, kMaxCount, count)) return Fail("ReadAT: couldn't read atomtype !\n");
  long long valence = 0;
  if (!ReadInteger(in, 1, kMaxValence, valence)) return Fail("ReadAT: couldn't read valency !\n");
  t.valence = static_cast<int8_t>(valence);
  return true;
}

// Only names of two characters change: "CL" and "cl" both become "Cl", while a single "c" stays as
// it is. Only the letters a-z and A-Z are mapped; other characters pass through.
void NormaliseAtomName(STRING_TG& name) {
  if (name.Length() != 2) return;
  const char* text = name.Text();
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const char normal[3] = {upper(text[0]), lower(text[1]), '\0'};
  if (normal[0] != text[0] || normal[1] != text[1]) name = normal;
}
