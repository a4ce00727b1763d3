// The byte record of a kernel molecule in a BSTbase stream.
//
// The duplicate store of canonical forms keeps one record per distinct
// structure in memory, so the record is compact: small per-atom numbers are
// packed into the fewest bits that hold the largest value present, atom names
// stand once in a name table, neighbour numbers take one byte up to 254 heavy
// atoms, and charges and radicals are stored only for the atoms that have
// them. Multi-byte integers are least significant byte first. The layout, field
// by field (int16 = two bytes, "packed" = a BSTbits list of the given width):
//
//   name bytes + 0 | int16 n | int16 h | uint8 t | t names, each + 0
//   packed name positions (A values, width Bits(t))
//   int8 total charge | uint8 charge flag [int16 k, k x (int16 atom, int8 charge)]
//   uint8 radical flag [int16 r, r x int16 atom]
//   int16 S | int16 M | packed bond-order sums (A values, width Bits(S + 1))
//   uint8 w, packed row lengths (A values, width w = Bits(D + 1))
//   E neighbour entries (uint8 while A <= 254, else int16)
//   uint8 w, packed multiplicities - 1 (E values, width w = Bits(M))
//   uint8 w, packed hydrogen counts (A values, width w = Bits(Hmax + 1))
//   uint8 2D flag [A x (x, y), int16 q, q x (x, y)]
//   uint8 3D flag [A x (x, y, z), int16 q, q x (x, y, z)]
//   int16 z, z x (int16 L, L x int16)
//
// with A = n - h heavy atoms, D the longest neighbour row, E the number of
// neighbour entries. The valence distribution is not stored; the reader
// derives it from the bond-order sums as the generator does: entry v counts
// the heavy atoms of sum v, entry 1 also the hydrogens, max(S, 1) entries in
// use.
//
// The writer refuses (error 5, nothing usable written) every molecule whose
// record would not read back into an equal molecule: a name over 200
// characters, an empty atom name, more than 127 distinct atom names, a packed
// list beyond the stream's bit buffer, a value outside its field (a bond-order
// sum outside 0..S, a multiplicity outside 1..M, a neighbour outside 1..A, a
// negative hydrogen count), per-atom tables that do not cover the heavy
// atoms, or a drawing (the 2D table, else the 3D one) with fewer hydrogen rows
// than the atoms have hydrogens and open valences. So a record that was written reads back into a molecule equal to the
// one written. The reader checks every count, index and value against the
// record's own limits and sets error 4 at the first bad byte; an atom count
// that the rest of the buffer or file cannot hold is refused before anything
// is sized for it. It never stops the program on a damaged record.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/foundation/binary_stream.h"
#include "kernel/molecule/molecule.h"

namespace molecule_record {
// Longest name (molecule or atom) the record carries.
inline constexpr int kMaxNameLength = 200;
// Most distinct atom names: t is stored in a byte read as signed.
inline constexpr int kMaxDistinctNames = 127;
// Heavy-atom count up to which a neighbour entry takes one byte.
inline constexpr int kMaxByteNeighbours = 254;

// Width of a packed list of the values 0..v-1: 1 for v <= 2, else the
// smallest w with 2^w >= v.
constexpr int Bits(int64_t v) {
  int w = 1;
  while (w < 63 && (int64_t{1} << w) < v) ++w;
  return w;
}
}  // namespace molecule_record

// Writes the record of `mol` from byte 0 of the stream (pos = 0 first). A
// molecule the record cannot hold sets error 5 before anything is written;
// a failing transfer (a full string buffer, a failing file) sets it too.
BSTbase& WriteMolecule(BSTbase& s, const MOLECULE& mol);

// Replaces the contents of `mol` with the record read from byte 0 of the
// stream (pos = 0 first). On bad bytes it sets error 4 and returns at once;
// the molecule is then partly rebuilt and must not be used. Coordinates of a
// dimension the record does not carry, the auxiliary table and the per-atom
// tables hold nothing of what `mol` held before. `name` is replaced;
// `symmetry_group` and `ok` stay, except that a failed resize clears `ok`
// (and sets error 4).
BSTbase& ReadMolecule(BSTbase& s, MOLECULE& mol);

// Number of bytes the record of `mol` takes, or -1 when the record cannot
// hold the molecule (WriteMolecule would set error 5). Lets a caller size its
// buffer to the molecule.
int32_t MoleculeRecordSize(const MOLECULE& mol);

// Writes the record of `mol` into `bytes`, grown (never shrunk) to fit, and
// resized to the record's length. Returns the stream's error: 0, or 5 when
// the molecule cannot be held (then `bytes` is emptied).
int32_t WriteMoleculeRecord(const MOLECULE& mol, std::vector<uint8_t>& bytes);
// The same through the caller's stream, which is left open on `bytes`: a
// caller that writes many records keeps one stream and one vector and so
// allocates only while the records grow.
int32_t WriteMoleculeRecord(const MOLECULE& mol, std::vector<uint8_t>& bytes, BSTbase& s);
