#include "kernel/files/molecule_record.h"

#include <algorithm>
#include <cstring>

#include "kernel/foundation/one_based.h"

namespace {

using molecule_record::Bits;
using molecule_record::kMaxByteNeighbours;
using molecule_record::kMaxDistinctNames;
using molecule_record::kMaxNameLength;

constexpr int32_t kMaxCount = 32767;  // counts travel as int16
constexpr int kMaxPackedWidth = 31;   // keeps every unpacked value non-negative

int64_t PackedBytes(int64_t count, int width) { return (count * width + 7) / 8; }

// Rows of the hydrogen coordinate table that the molecule's atoms need: one
// per hydrogen, then one per open valence of each atom (its bond-order sum
// above the orders of its stored bonds), as the molfile writer walks them.
int64_t HydrogenRows(const MOLECULE& mol, int a) {
  std::vector<int> open(static_cast<std::size_t>(a) + 1, 0);
  for (int i = 1; i <= a; ++i) open[i] = mol.valenz(KPOS, i);
  for (int i = 1; i <= a; ++i)
    for (int k = 1; k <= mol.nb.X2Used(KPOS, i); ++k) {
      const int m = mol.mult(KPOS, i, k);
      open[i] -= m;
      open[mol.nb(KPOS, i, k)] -= m;
    }
  int64_t rows = 0;
  for (int i = 1; i <= a; ++i) rows += mol.hanz(KPOS, i) + std::max(open[i], 0);
  return rows;
}

// The coordinate table a drawing uses (2D, else 3D) holds a row for every
// hydrogen and open valence.
bool HydrogenRowsCovered(const MOLECULE& mol, int a) {
  if (mol.with_2d) return mol.h_xy.X1Used() >= HydrogenRows(mol, a);
  if (mol.with_3d) return mol.h_xyz.X1Used() >= HydrogenRows(mol, a);
  return true;
}

// What the writer needs to know before it writes anything: the name table,
// the widths, the counts and the size of the record.
// Atoms up to which the plan keeps each atom's entry of the name table, so
// that the writer need not look the names up again.
constexpr int kPlanAtoms = 256;

struct Plan {
  int32_t atoms = 0;                   // A
  int32_t names = 0;                   // t
  int32_t first[kMaxDistinctNames];    // atom whose name is table entry j (j < names)
  uint8_t entry[kPlanAtoms + 1];       // atom i's table entry, while A <= kPlanAtoms
  int32_t max_row = 0;                 // D
  int64_t entries = 0;                 // E
  int32_t max_h = 0;                   // Hmax
  int32_t charged = 0;                 // k
  int32_t radical_count = 0;           // r
  int64_t size = 0;
};

// Position of `name` in the table built so far, or -1.
int FindName(const MOLECULE& mol, const Plan& p, const STRING_TG& name) {
  for (int j = 0; j < p.names; ++j)
    if (mol.atom_names(KPOS, p.first[j]) == name) return j;
  return -1;
}

bool TableCovers(const VEK_2D<int16_t>& t, int32_t rows, int32_t columns) {
  if (t.X1Dim() < rows) return false;
  for (int z = 1; z <= rows; ++z)
    if (t.X2Dim(KPOS, z) < columns) return false;
  return true;
}

// Fills `p` and answers whether the record can hold `mol` so that it reads
// back into an equal molecule.
bool MakePlan(const MOLECULE& mol, Plan& p) {
  if (mol.atom_anz < 0 || mol.h_anz < 0 || mol.atom_anz < mol.h_anz) return false;
  const int32_t a = mol.atom_anz - mol.h_anz;
  p.atoms = a;
  const int name_length = mol.name.Length();
  if (name_length > kMaxNameLength) return false;
  if (mol.max_valenz < 0 || mol.max_bond < 0) return false;

  // The per-atom tables must cover the heavy atoms with exactly the used
  // counts the reader gives them.
  if (mol.atom_names.x1_dim < a || mol.atom_names.x1_used != a) return false;
  if (mol.valenz.x1_dim < a || mol.valenz.x1_used != a) return false;
  if (mol.hanz.x1_dim < a || mol.hanz.x1_used != a) return false;
  if (mol.nb.X1Dim() < a || mol.nb.X1Used() != a) return false;
  if (mol.mult.X1Dim() < a || mol.mult.X1Used() != a) return false;
  if (mol.with_charges && (mol.charges.x1_dim < a || mol.charges.x1_used != a)) return false;
  if (mol.with_radicals && mol.radicals.Dim() < a) return false;

  int64_t name_bytes = 0;
  // Views of the per-atom tables, whose sizes were checked above: every look-up
  // of the store of canonical forms plans a record.
  const int8_t* valenz = a >= 1 ? OneBased(mol.valenz, KPOS) : nullptr;
  const int8_t* hanz = a >= 1 ? OneBased(mol.hanz, KPOS) : nullptr;
  const int8_t* charges = a >= 1 && mol.with_charges ? OneBased(mol.charges, KPOS) : nullptr;
  for (int i = 1; i <= a; ++i) {
    const STRING_TG& name = mol.atom_names(KPOS, i);
    // A name found in the table has had its length checked.
    int j = FindName(mol, p, name);
    if (j < 0) {
      const int len = name.Length();
      if (len < 1 || len > kMaxNameLength) return false;
      if (p.names == kMaxDistinctNames) return false;
      j = p.names;
      p.first[p.names++] = i;
      name_bytes += len + 1;
    }
    if (a <= kPlanAtoms) p.entry[i] = static_cast<uint8_t>(j);
    const int v = valenz[i];
    if (v < 0 || v > mol.max_valenz) return false;
    const int h = hanz[i];
    if (h < 0) return false;
    p.max_h = std::max(p.max_h, h);

    const int len_nb = mol.nb.X2Used(KPOS, i);
    if (len_nb < 0 || len_nb > a || len_nb > mol.nb.X2Dim(KPOS, i)) return false;
    if (mol.mult.X2Used(KPOS, i) != len_nb || mol.mult.X2Dim(KPOS, i) < len_nb) return false;
    if (len_nb >= 1) {
      const int16_t* nb = OneBased(mol.nb, i, KPOS);
      const int8_t* mult = OneBased(mol.mult, i, KPOS);
      for (int k = 1; k <= len_nb; ++k) {
        const int j = nb[k];
        const int m = mult[k];
        if (j < 1 || j > a || m < 1 || m > mol.max_bond) return false;
      }
    }
    p.max_row = std::max(p.max_row, len_nb);
    p.entries += len_nb;
    if (charges != nullptr && charges[i] != 0) ++p.charged;
    if (mol.with_radicals && mol.radicals(KPOS, i)) ++p.radical_count;
  }

  const int64_t packed[] = {
      PackedBytes(a, Bits(p.names)),       PackedBytes(a, Bits(int64_t{mol.max_valenz} + 1)),
      PackedBytes(a, Bits(p.max_row + 1)), PackedBytes(p.entries, Bits(mol.max_bond)),
      PackedBytes(a, Bits(p.max_h + 1)),
  };
  for (int64_t bytes : packed)
    if (bytes > BSTbase::kBitBufBytes) return false;

  int64_t size = name_length + 1 + 2 + 2 + 1 + name_bytes;
  size += 1 + 1 + (mol.with_charges ? 2 + 3 * int64_t{p.charged} : 0);
  size += 1 + (mol.with_radicals ? 2 + 2 * int64_t{p.radical_count} : 0);
  size += 2 + 2 + 1 + 1 + 1;  // S, M and the three width bytes
  for (int64_t bytes : packed) size += bytes;
  size += p.entries * (a <= kMaxByteNeighbours ? 1 : 2);

  if (!HydrogenRowsCovered(mol, a)) return false;
  size += 1;
  if (mol.with_2d) {
    const int32_t q = mol.h_xy.X1Used();
    if (!TableCovers(mol.xy, a, 2) || q < 0 || q > kMaxCount || !TableCovers(mol.h_xy, q, 2)) return false;
    size += 4 * int64_t{a} + 2 + 4 * int64_t{q};
  }
  size += 1;
  if (mol.with_3d) {
    const int32_t q = mol.h_xyz.X1Used();
    if (!TableCovers(mol.xyz, a, 3) || q < 0 || q > kMaxCount || !TableCovers(mol.h_xyz, q, 3)) return false;
    size += 6 * int64_t{a} + 2 + 6 * int64_t{q};
  }

  const int32_t z = mol.extra_lists.X1Used();
  if (z < 0 || z > kMaxCount || z > mol.extra_lists.X1Dim()) return false;
  size += 2;
  for (int r = 1; r <= z; ++r) {
    const int32_t len = mol.extra_lists.X2Used(KPOS, r);
    if (len < 0 || len > kMaxCount || len > mol.extra_lists.X2Dim(KPOS, r)) return false;
    size += 2 + 2 * int64_t{len};
  }
  if (size > INT32_MAX) return false;
  p.size = size;
  return true;
}

// Writes through the stream and says whether it is still without error.
class Writer {
 public:
  explicit Writer(BSTbase& s) : s_(s) {}
  bool Byte(int v) {
    const uint8_t b = static_cast<uint8_t>(v);
    s_.write(&b, 1, 1);
    return s_.error == 0;
  }
  bool Int16(int v) {
    const int16_t w = static_cast<int16_t>(v);
    s_.write(&w, 2, 1);
    return s_.error == 0;
  }
  bool Text(const STRING_TG& t) {
    const int len = t.Length();
    if (len > 0) s_.write(t.c_str(), 1, len);
    return s_.error == 0 && Byte(0);
  }
  // A packed list is gathered in the stream's bit buffer, laid out as BSTbits
  // lays it out (bit b of value i at list bit i*width+b, the last byte's
  // unused bits 0), but with the pending bits held in a register: the store
  // of canonical forms writes a record per look-up. Widths stay below 32
  // (the plan's fields), so 7 pending bits and a value fit 64 bits.
  void BeginPacked(int width) {
    width_ = width;
    mask_ = (uint64_t{1} << width) - 1;
    pending_ = 0;
    held_ = 0;
    bytes_ = 0;
  }
  void Put(int v) {
    pending_ |= (uint64_t{static_cast<uint32_t>(v)} & mask_) << held_;
    held_ += width_;
    while (held_ >= 8) {
      Flush();
      pending_ >>= 8;
      held_ -= 8;
    }
  }
  bool EndPacked() {
    if (held_ > 0) Flush();
    if (bytes_ > BSTbase::kBitBufBytes) return false;  // the plan keeps every list within the buffer
    if (bytes_ > 0) s_.write(s_.bitbuf, 1, bytes_);
    return s_.error == 0;
  }
  bool Row(const VEK_2D<int16_t>& t, int z, int columns) {
    for (int c = 1; c <= columns; ++c)
      if (!Int16(t(KPOS, z, c))) return false;
    return true;
  }

 private:
  void Flush() {
    if (bytes_ < BSTbase::kBitBufBytes) s_.bitbuf[bytes_] = static_cast<uint8_t>(pending_);
    ++bytes_;
  }

  BSTbase& s_;
  int width_ = 1;
  uint64_t mask_ = 1;
  uint64_t pending_ = 0;
  int held_ = 0;
  int32_t bytes_ = 0;
};

bool WriteRecord(BSTbase& s, const MOLECULE& mol, const Plan& p) {
  Writer w(s);
  const int a = p.atoms;
  if (!w.Text(mol.name) || !w.Int16(mol.atom_anz) || !w.Int16(mol.h_anz)) return false;

  if (!w.Byte(p.names)) return false;
  for (int j = 0; j < p.names; ++j)
    if (!w.Text(mol.atom_names(KPOS, p.first[j]))) return false;
  w.BeginPacked(Bits(p.names));
  for (int i = 1; i <= a; ++i) w.Put(a <= kPlanAtoms ? p.entry[i] : FindName(mol, p, mol.atom_names(KPOS, i)));
  if (!w.EndPacked()) return false;

  if (!w.Byte(static_cast<uint8_t>(mol.charge)) || !w.Byte(mol.with_charges ? 1 : 0)) return false;
  if (mol.with_charges) {
    if (!w.Int16(p.charged)) return false;
    for (int i = 1; i <= a; ++i) {
      const int8_t c = mol.charges(KPOS, i);
      if (c != 0 && (!w.Int16(i) || !w.Byte(static_cast<uint8_t>(c)))) return false;
    }
  }
  if (!w.Byte(mol.with_radicals ? 1 : 0)) return false;
  if (mol.with_radicals) {
    if (!w.Int16(p.radical_count)) return false;
    for (int i = 1; i <= a; ++i)
      if (mol.radicals(KPOS, i) && !w.Int16(i)) return false;
  }

  if (!w.Int16(mol.max_valenz) || !w.Int16(mol.max_bond)) return false;
  w.BeginPacked(Bits(int64_t{mol.max_valenz} + 1));
  // The plan checked every table for the heavy atoms: views from here on.
  const int8_t* valenz = a >= 1 ? OneBased(mol.valenz, KPOS) : nullptr;
  for (int i = 1; i <= a; ++i) w.Put(valenz[i]);
  if (!w.EndPacked()) return false;

  const int row_width = Bits(p.max_row + 1);
  if (!w.Byte(row_width)) return false;
  w.BeginPacked(row_width);
  for (int i = 1; i <= a; ++i) w.Put(mol.nb.X2Used(KPOS, i));
  if (!w.EndPacked()) return false;
  for (int i = 1; i <= a; ++i) {
    const int len = mol.nb.X2Used(KPOS, i);
    const int16_t* nb = len >= 1 ? OneBased(mol.nb, i, KPOS) : nullptr;
    for (int k = 1; k <= len; ++k) {
      const int j = nb[k];
      if (!(a <= kMaxByteNeighbours ? w.Byte(j) : w.Int16(j))) return false;
    }
  }

  const int mult_width = Bits(mol.max_bond);
  if (!w.Byte(mult_width)) return false;
  w.BeginPacked(mult_width);
  for (int i = 1; i <= a; ++i) {
    const int len = mol.mult.X2Used(KPOS, i);
    const int8_t* mult = len >= 1 ? OneBased(mol.mult, i, KPOS) : nullptr;
    for (int k = 1; k <= len; ++k) w.Put(mult[k] - 1);
  }
  if (!w.EndPacked()) return false;

  const int h_width = Bits(p.max_h + 1);
  if (!w.Byte(h_width)) return false;
  w.BeginPacked(h_width);
  const int8_t* hanz = a >= 1 ? OneBased(mol.hanz, KPOS) : nullptr;
  for (int i = 1; i <= a; ++i) w.Put(hanz[i]);
  if (!w.EndPacked()) return false;

  if (!w.Byte(mol.with_2d ? 1 : 0)) return false;
  if (mol.with_2d) {
    for (int i = 1; i <= a; ++i)
      if (!w.Row(mol.xy, i, 2)) return false;
    const int q = mol.h_xy.X1Used();
    if (!w.Int16(q)) return false;
    for (int r = 1; r <= q; ++r)
      if (!w.Row(mol.h_xy, r, 2)) return false;
  }
  if (!w.Byte(mol.with_3d ? 1 : 0)) return false;
  if (mol.with_3d) {
    for (int i = 1; i <= a; ++i)
      if (!w.Row(mol.xyz, i, 3)) return false;
    const int q = mol.h_xyz.X1Used();
    if (!w.Int16(q)) return false;
    for (int r = 1; r <= q; ++r)
      if (!w.Row(mol.h_xyz, r, 3)) return false;
  }

  const int z = mol.extra_lists.X1Used();
  if (!w.Int16(z)) return false;
  for (int r = 1; r <= z; ++r) {
    const int len = mol.extra_lists.X2Used(KPOS, r);
    if (!w.Int16(len) || (len > 0 && !w.Row(mol.extra_lists, r, len))) return false;
  }
  return true;
}

// Reads through the stream; every getter answers whether the stream is still
// without error.
class Reader {
 public:
  explicit Reader(BSTbase& s) : s_(s) {}
  bool Byte(int& v) {
    uint8_t b = 0;
    s_.read(&b, 1, 1);
    v = b;
    return s_.error == 0;
  }
  bool SignedByte(int& v) {
    int8_t b = 0;
    s_.read(&b, 1, 1);
    v = b;
    return s_.error == 0;
  }
  bool Int16(int& v) {
    int16_t w = 0;
    s_.read(&w, 2, 1);
    v = w;
    return s_.error == 0;
  }
  // A flag byte: 0 or 1.
  bool Flag(bool& f) {
    int v = 0;
    if (!Byte(v) || v > 1) return false;
    f = v == 1;
    return true;
  }
  // A count: int16 from 0 to `most`.
  bool Count(int& v, int most) { return Int16(v) && v >= 0 && v <= most; }
  // Bytes up to a 0 byte into `out` (room for kMaxNameLength + 1); a longer
  // text is refused.
  bool Text(char* out) {
    for (int len = 0;; ++len) {
      char c = 0;
      s_.read(&c, 1, 1);
      if (s_.error != 0) return false;
      if (c == '\0') {
        out[len] = '\0';
        return true;
      }
      if (len == kMaxNameLength) return false;
      out[len] = c;
    }
  }
  // Loads a packed list of `count` values of the width given into the bit
  // buffer and starts taking values from it.
  bool BeginPacked(int64_t count, int width) {
    if (width < 1 || width > kMaxPackedWidth) return false;
    const int64_t bytes = PackedBytes(count, width);
    if (bytes > BSTbase::kBitBufBytes) return false;
    if (bytes > 0) s_.read(s_.bitbuf, 1, static_cast<int32_t>(bytes));
    s_.bits.Init(width, s_.bitbuf, static_cast<int32_t>(bytes));
    return s_.error == 0;
  }
  int Get() { return s_.bits.Get(); }
  bool Row(VEK_2D<int16_t>& t, int z, int columns) {
    for (int c = 1; c <= columns; ++c) {
      int v = 0;
      if (!Int16(v)) return false;
      t(KPOS, z, c) = static_cast<int16_t>(v);
    }
    return true;
  }

 private:
  BSTbase& s_;
};

// `rows` rows of `columns` values each, every row in use; nothing of what the
// table held before stays.
bool FreshTable(VEK_2D<int16_t>& t, int rows, int columns) {
  t = VEK_2D<int16_t>();
  t.REALLOC(KPOS, rows, columns);
  if (!t.ok) return false;
  t.X1Used() = rows;
  for (int z = 1; z <= rows; ++z) t.X2Used(KPOS, z) = columns;
  return true;
}

bool ReadCoordinates(Reader& r, MOLECULE& mol, int a, int columns, bool& flag, VEK_2D<int16_t>& atoms,
                     VEK_2D<int16_t>& positions) {
  if (!r.Flag(flag)) return false;
  if (!flag) {
    atoms = VEK_2D<int16_t>();
    positions = VEK_2D<int16_t>();
    return true;
  }
  if (!FreshTable(atoms, a, columns)) return mol.ok = false;
  for (int i = 1; i <= a; ++i)
    if (!r.Row(atoms, i, columns)) return false;
  int q = 0;
  if (!r.Count(q, kMaxCount)) return false;
  if (!FreshTable(positions, q, columns)) return mol.ok = false;
  for (int i = 1; i <= q; ++i)
    if (!r.Row(positions, i, columns)) return false;
  return true;
}

bool ReadRecord(BSTbase& s, MOLECULE& mol) {
  Reader r(s);
  char text[kMaxNameLength + 1];
  if (!r.Text(text)) return false;
  mol.name = text;
  int n = 0, h = 0;
  if (!r.Int16(n) || !r.Int16(h) || h < 0 || n < h) return false;
  const int a = n - h;
  // Every heavy atom takes at least a bit in each of four packed lists, and
  // the fixed fields take 15 bytes more: a damaged count that the rest of the
  // string buffer or file cannot hold is refused before the tables are sized
  // for it.
  if (const int64_t left = s.ReadableBytes(); left >= 0 && left < 15 + 4 * PackedBytes(a, 1)) return false;

  // Per-atom data for the new heavy atoms before anything else is read.
  mol.ReAlloc(static_cast<int16_t>(n), static_cast<int16_t>(h));
  if (!mol.ok) return false;
  mol.charges.Clear();
  mol.charges.x1_used = 0;
  mol.radicals.Clear();

  // The name table: at most 127 names of 1..200 characters.
  int t = 0;
  if (!r.Byte(t) || t > kMaxDistinctNames) return false;
  char table[kMaxDistinctNames][kMaxNameLength + 1];
  for (int j = 0; j < t; ++j)
    if (!r.Text(table[j]) || table[j][0] == '\0') return false;
  if (!r.BeginPacked(a, Bits(t))) return false;
  for (int i = 1; i <= a; ++i) {
    const int v = r.Get();
    if (v >= t) return false;
    mol.atom_names(KPOS, i) = table[v];
  }

  int charge = 0;
  if (!r.SignedByte(charge) || !r.Flag(mol.with_charges)) return false;
  mol.charge = static_cast<int8_t>(charge);
  if (mol.with_charges) {
    mol.charges.ReAlloc(KPOS, a);
    if (!mol.charges.ok) return mol.ok = false;
    mol.charges.Clear();
    mol.charges.x1_used = a;
    int k = 0;
    if (!r.Count(k, a)) return false;
    for (int e = 0; e < k; ++e) {
      int atom = 0, c = 0;
      if (!r.Int16(atom) || atom < 1 || atom > a || !r.SignedByte(c)) return false;
      mol.charges(KPOS, atom) = static_cast<int8_t>(c);
    }
  }
  if (!r.Flag(mol.with_radicals)) return false;
  if (mol.with_radicals) {
    mol.radicals.ReAlloc(KPOS, a);
    if (!mol.radicals.ok) return mol.ok = false;
    mol.radicals.Clear();
    int count = 0;
    if (!r.Count(count, a)) return false;
    for (int e = 0; e < count; ++e) {
      int atom = 0;
      if (!r.Int16(atom) || atom < 1 || atom > a) return false;
      mol.radicals.Set(KPOS, atom);
    }
  }

  int max_valenz = 0, max_bond = 0;
  if (!r.Int16(max_valenz) || !r.Int16(max_bond) || max_valenz < 0 || max_bond < 0) return false;
  mol.max_valenz = static_cast<int16_t>(max_valenz);
  mol.max_bond = static_cast<int16_t>(max_bond);
  if (!r.BeginPacked(a, Bits(int64_t{max_valenz} + 1))) return false;
  for (int i = 1; i <= a; ++i) {
    const int v = r.Get();
    if (v > max_valenz || v > INT8_MAX) return false;
    mol.valenz(KPOS, i) = static_cast<int8_t>(v);
  }

  int width = 0;
  if (!r.Byte(width) || !r.BeginPacked(a, width)) return false;
  int64_t entries = 0;
  for (int i = 1; i <= a; ++i) {
    const int len = r.Get();
    if (len > a) return false;
    mol.nb.X2Used(KPOS, i) = len;
    mol.mult.X2Used(KPOS, i) = len;
    entries += len;
  }
  for (int i = 1; i <= a; ++i) {
    const int len = mol.nb.X2Used(KPOS, i);
    for (int k = 1; k <= len; ++k) {
      int j = 0;
      if (!(a <= kMaxByteNeighbours ? r.Byte(j) : r.Int16(j)) || j < 1 || j > a) return false;
      mol.nb(KPOS, i, k) = static_cast<int16_t>(j);
    }
  }
  if (!r.Byte(width) || !r.BeginPacked(entries, width)) return false;
  for (int i = 1; i <= a; ++i) {
    const int len = mol.mult.X2Used(KPOS, i);
    for (int k = 1; k <= len; ++k) {
      const int m = r.Get() + 1;
      if (m > max_bond || m > INT8_MAX) return false;
      mol.mult(KPOS, i, k) = static_cast<int8_t>(m);
    }
  }

  if (!r.Byte(width) || !r.BeginPacked(a, width)) return false;
  for (int i = 1; i <= a; ++i) {
    const int v = r.Get();
    if (v > INT8_MAX) return false;
    mol.hanz(KPOS, i) = static_cast<int8_t>(v);
  }

  if (!ReadCoordinates(r, mol, a, 2, mol.with_2d, mol.xy, mol.h_xy)) return false;
  if (!ReadCoordinates(r, mol, a, 3, mol.with_3d, mol.xyz, mol.h_xyz)) return false;
  // Too few hydrogen rows for the atoms would send a writer past the table.
  if (!HydrogenRowsCovered(mol, a)) return false;

  // Entry v counts the heavy atoms of bond-order sum v, entry 1 also the
  // hydrogens. Entry 1 is always there and in use for them, even when S is 0
  // (as the generator and the molfile reader keep it).
  VEK_1D<int16_t>& hist = mol.valence_hist;
  const int hist_size = std::max(max_valenz, 1);
  if (hist.x1_dim > hist_size) hist.FREE();
  hist.ReAlloc(KPOS, hist_size);
  if (!hist.ok) return mol.ok = false;
  hist.Clear();
  for (int i = 1; i <= a; ++i) {
    const int v = mol.valenz(KPOS, i);
    if (v != 0) ++hist(KPOS, v);
  }
  hist(KPOS, 1) = static_cast<int16_t>(hist(KPOS, 1) + h);
  hist.x1_used = hist_size;

  int z = 0;
  if (!r.Count(z, kMaxCount)) return false;
  VEK_2D<int16_t>& extra = mol.extra_lists;
  extra = VEK_2D<int16_t>();
  extra.ReAlloc(KPOS, z);
  if (!extra.ok) return mol.ok = false;
  extra.X1Used() = z;
  for (int row = 1; row <= z; ++row) {
    int len = 0;
    if (!r.Count(len, kMaxCount)) return false;
    extra.ReAlloc(KPOS, row, len);
    if (!extra.ok) return mol.ok = false;
    extra.X2Used(KPOS, row) = len;
    if (!r.Row(extra, row, len)) return false;
  }
  return true;
}

}  // namespace

BSTbase& WriteMolecule(BSTbase& s, const MOLECULE& mol) {
  s.pos = 0;
  Plan plan;
  if (!MakePlan(mol, plan)) {
    s.error = BSTbase::kErrorWrite;
    return s;
  }
  if (!WriteRecord(s, mol, plan) && s.error == 0) s.error = BSTbase::kErrorWrite;
  return s;
}

BSTbase& ReadMolecule(BSTbase& s, MOLECULE& mol) {
  s.pos = 0;
  if (!ReadRecord(s, mol) && s.error == 0) s.error = BSTbase::kErrorRead;
  return s;
}

int32_t MoleculeRecordSize(const MOLECULE& mol) {
  Plan plan;
  return MakePlan(mol, plan) ? static_cast<int32_t>(plan.size) : -1;
}

int32_t WriteMoleculeRecord(const MOLECULE& mol, std::vector<uint8_t>& bytes, BSTbase& s) {
  Plan plan;
  if (!MakePlan(mol, plan)) {
    bytes.clear();
    return BSTbase::kErrorWrite;
  }
  const int32_t size = static_cast<int32_t>(plan.size);
  bytes.resize(static_cast<size_t>(size));
  s.OpenString(bytes.data(), size, BSTbase::kModeWrite);
  if (!WriteRecord(s, mol, plan) && s.error == 0) s.error = BSTbase::kErrorWrite;
  if (s.error != 0) bytes.clear();
  return s.error;
}

int32_t WriteMoleculeRecord(const MOLECULE& mol, std::vector<uint8_t>& bytes) {
  BSTbase s;
  return WriteMoleculeRecord(mol, bytes, s);
}
