// Readers of the lists in substructure files: bit vectors, atom-type lists
// with hydrogen counts and hybridisation lists, on the kernel's token reader
// (kernel/foundation/token_reader.h; integers are whole words there, "010" is
// 10, "0x1" and "12a" fail). Every reader reports its own failure with one
// warning in "karven.wrn" of the run folder and returns false.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/token_reader.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/molecule/atomtyp.h"

namespace kernel::substr {

// Caps on counts read from a file, checked before anything is allocated from
// them: the pattern's n x n bond table, and any one list.
inline constexpr int kMaxAtoms = 1000;
inline constexpr int kMaxListCount = 10000;

// Appends `text` to the warning log and returns false.
bool Warn(const std::string& text);

}  // namespace kernel::substr

// `bits` integers, each 0 or 1; integer i sets or clears bit i.
bool ReadBitvec(BITVEK& v, int bits, std::istream& in);
// "TYP_ANZ" c, then c atom types each followed by its hydrogen count
// (0 <= h < valency).
bool ReadTYPS(ARRAY<ATOMTYP_H>& types, std::istream& in);
// "HYB_ANZ" c, then c hybridisations: a block count b >= 1 and b blocks 1..3.
bool ReadHYBS(VEK_2D<int8_t>& hybs, std::istream& in);
