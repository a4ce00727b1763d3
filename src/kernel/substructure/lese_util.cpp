/*
 * Reads counted lists from a token stream into containers indexed from 1, stopping at the first
 * token that is absent or out of range. Values stored before a failure stay in the container, so
 * its contents count only when the reader returned true.
 */
#include "kernel/substructure/lese_util.h"

#include <istream>
#include <string>

#include "kernel/foundation/messages.h"

namespace kernel::substr {

// The fixed false result lets a reader report and fail in a single return statement.
bool Warn(const std::string& text) {
  AppendWarningFile(text.c_str());
  return false;
}

}  // namespace kernel::substr

using kernel::ReadInteger;
using kernel::ReadKeyword;
using kernel::substr::Warn;

bool ReadBitvec(BITVEK& v, int bits, std::istream& in) {
  v.ReAlloc(KPOS, bits);
  for (int i = 1; i <= bits; ++i) {
    long long bit = 0;
    if (!ReadInteger(in, 0, 1, bit)) return Warn("ReadBitvec: couldn't\tread bit Nr." + std::to_string(i) + " !\n");
    if (bit == 1)
      v.Set(KPOS, i);
    else
      v.Reset(KPOS, i);
  }
  return true;
}

bool ReadTYPS(ARRAY<ATOMTYP_H>& types, std::istream& in) {
  if (!ReadKeyword(in, "TYP_ANZ")) return Warn("ReadTYPS: couldn't read the\tkeyword\t'TYP_ANZ' !\n");
  long long c = 0;
  if (!ReadInteger(in, 0, kernel::substr::kMaxListCount, c))
    return Warn("ReadTYPS:\tcouldn't read the number of atomtypes \n");
  const int count = static_cast<int>(c);
  // An empty list allocates nothing; only the used length drops to 0, so older storage may remain
  // behind it.
  if (count > 0) types.ReAlloc(KPOS, count);
  types.x1_used = count;
  for (int b = 1; b <= count; ++b) {
    ATOMTYP_H& t = types(KPOS, b);
    // A failure in ReadAT is passed on without a second warning. The valence it reads bounds the
    // hydrogen count below: valence 4 admits 0 to 3.
    if (!ReadAT(t, in)) return false;
    long long h = 0;
    if (!ReadInteger(in, 0, t.valence - 1, h))
      return Warn("ReadTYPS: couldn't read\tthe number of hydrogens\n     of\tthe atomtype Nr." + std::to_string(b) +
                  " !\n");
    t.h_count = static_cast<int32_t>(h);
  }
  return true;
}

bool ReadHYBS(VEK_2D<int8_t>& hybs, std::istream& in) {
  if (!ReadKeyword(in, "HYB_ANZ")) return Warn("ReadHYBS: couldn't read the\tkeyword\t'HYB_ANZ' !\n");
  long long c = 0;
  if (!ReadInteger(in, 0, kernel::substr::kMaxListCount, c))
    return Warn("ReadHYBS:\tcouldn't read the number of hybridizations  !\n");
  const int count = static_cast<int>(c);
  if (count > 0) hybs.ReAlloc(KPOS, count);
  hybs.X1Used() = count;
  for (int i = 1; i <= count; ++i) {
    long long b = 0;
    if (!ReadInteger(in, 1, kernel::substr::kMaxListCount, b))
      return Warn("ReadHYBS: couldn't read the number of\tblocks for the hybridization Nr." + std::to_string(i) +
                  "\t!\n");
    const int blocks = static_cast<int>(b);
    // Rows differ in length, so each is sized and given its own used length once its block count
    // is known.
    hybs.ReAlloc(KPOS, i, blocks);
    hybs.X2Used(KPOS, i) = blocks;
    for (int j = 1; j <= blocks; ++j) {
      long long d = 0;
      if (!ReadInteger(in, 1, 3, d))
        return Warn("ReadHYBS:\tcouldn't read the block\tNr." + std::to_string(j) + " of the hybridization Nr." +
                    std::to_string(i) + "\t!\n");
      hybs(KPOS, i, j) = static_cast<int8_t>(d);
    }
  }
  return true;
}
