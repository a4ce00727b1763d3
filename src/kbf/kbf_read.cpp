// Reading: loading a block's header and type list, and parsing one record.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include "kbf/kbf.h"
#include "kbf/kbf_limits.h"

namespace {

// Cut toward zero to a 16-bit integer; values beyond the range stop at its
// ends and a value that is not a number becomes 0.
int16_t CutToShort(float v) {
  // The order matters: a NaN fails both range comparisons, and casting it or an out-of-range float
  // to int16_t would be undefined behaviour.
  if (std::isnan(v)) return 0;
  if (v <= -32768.0f) return -32768;
  if (v >= 32767.0f) return 32767;
  return static_cast<int16_t>(v);
}

}  // namespace

// Maps a stored type index byte to its entry in types_, with -1 for an index no entry uses, which
// parseRecord refuses. Walking from the last entry down lets the lowest entry win when an index
// occurs twice.
void KBF::rebuildIndexTable() {
  std::fill(std::begin(entry_of_index_), std::end(entry_of_index_), int16_t{-1});
  for (int e = types_.count() - 1; e >= 0; --e) entry_of_index_[types_[e].index] = static_cast<int16_t>(e);
}

// Makes block i the current one by reading its numbers, type list and box. current_ holds i + 1,
// so 0 stands for no block and a repeated request for the same block reads nothing.
bool KBF::loadBlock(int i) {
  using namespace kbf_detail;
  if (current_ == i + 1) return true;
  if (fail_ != 0 || !stream_) return false;
  if (std::ostream* out = logLine()) {
    *out << "KBF MSG [" << instance_ << "] scanning block " << i << '\n' << std::flush;
  }
  if (i < 0 || i >= block_count_) {
    error(1014);
    return false;
  }
  // Cleared before types_ and buffer_ are overwritten, so a load that fails halfway cannot pass
  // for a loaded block on the next call.
  current_ = 0;
  KbfStream& s = *stream_;
  const int64_t pos = block_pos_[static_cast<size_t>(i)];
  BlockNumbers b;
  s.seek(pos);
  if (!s.readInt32(b.h) || !s.readInt32(b.count) || !s.readInt32(b.r) || !s.readInt32(b.types) ||
      !s.readInt32(b.list_size) || !BlockFits(pos, b, s.size()) ||
      static_cast<size_t>(b.h) > buffer_.size() || static_cast<size_t>(b.r) > buffer_.size() ||
      b.types > types_.capacity() ||
      !s.readBytes(buffer_.data(), static_cast<size_t>(b.h - kBlockNumbersSize))) {
    error(1015);
    return false;
  }
  KbfStream header(buffer_.data(), static_cast<size_t>(b.h - kBlockNumbersSize));
  // A new stream starts with check number 797, so without this line the one-byte counts of a 777
  // file would be read as four bytes.
  header.setCheckNumber(s.checkNumber());
  bool ok = header.readTypeList(types_, b.types);
  for (float& f : box_) ok = ok && header.readFloat(f);
  if (!ok) {
    // readTypeList can also fail after it has set the count, when the atom totals are too large,
    // so the list is emptied here.
    types_.setCount(0);
    error(1015);
    return false;
  }
  rebuildIndexTable();
  cur_h_ = b.h;
  cur_count_ = b.count;
  cur_r_ = b.r;
  cur_types_ = b.types;
  cur_list_size_ = b.list_size;
  current_ = i + 1;
  if (std::ostream* out = logLine()) {
    *out << "KBF MSG [" << instance_ << "] block " << i << " active, ";
    for (int e = 0; e < types_.count(); ++e) *out << types_[e].name << "(" << types_[e].count << ")";
    *out << ", " << cur_count_ << " molecules\n" << std::flush;
  }
  return true;
}

// Walks the record of the current block held in `record` (cur_r_ bytes).
// With out == nullptr it only checks that every byte it needs lies inside
// the record and that every type and neighbour index is in range; otherwise
// it fills *out, which the caller has sized.
bool KBF::parseRecord(const uint8_t* record, Molecule* out) {
  const bool old_form = stream_->checkNumber() == KbfStream::kOldCheckNumber;
  const int64_t atoms = types_.heavyCount();
  const int64_t slots = types_.countH() + types_.countFV();
  const int64_t r = cur_r_;
  if (3 * atoms + 24 > r) return false;
  int64_t at = 0;
  for (int64_t w = 0; w < atoms; ++w) {
    if (at + 3 > r) return false;
    const int entry = entry_of_index_[record[at]];
    const int hydrogens = record[at + 1];
    const int free_valences = record[at + 2];
    at += 3;
    if (entry < 0) return false;
    // The valence not used by hydrogens or free valences is the length of the neighbour list:
    // valence 4 with 3 hydrogens and no free valence leaves 1 entry.
    const int64_t neighbours = int64_t{types_[entry].valence} - hydrogens - free_valences;
    if (neighbours < 0) return false;
    const int64_t width = old_form ? 1 : 4;
    if (neighbours * width > r - at) return false;
    if (out != nullptr) {
      Atom& a = out->atom(static_cast<int>(w));
      a.type = static_cast<uint8_t>(entry);
      a.h = static_cast<uint8_t>(hydrogens);
      a.fv = static_cast<uint8_t>(free_valences);
    }
    // A multiple bond repeats the neighbour: if atom 1 lists atom 0 twice, the order rises from 0
    // to 2, while the entries for atom 1 in atom 0's list are only range-checked.
    for (int64_t k = 0; k < neighbours; ++k) {
      const int64_t j = old_form ? int64_t{record[at]} : int64_t{kbf_detail::GetInt32BE(record + at)};
      at += width;
      if (j < 0 || j >= atoms) return false;
      // Each bond stands in both atoms' lists; the later atom counts it.
      if (out != nullptr && j < w) ++out->Ctab(static_cast<int>(j), static_cast<int>(w)).order;
    }
  }
  if (24 > r - at) return false;
  if (out != nullptr) {
    char name[Molecule::kMaxNameLength + 1] = {};
    std::memcpy(name, record + at, Molecule::kMaxNameLength);
    out->setMolName(name[0] == '\0' ? nullptr : name);
    out->setEnergy(kbf_detail::GetFloatBE(record + at + 20));
  }
  at += 24;
  if ((mode_ & (k2D | k3D)) == 0) return true;
  const int64_t points = atoms + slots;
  if (points * 12 > r - at) return false;
  if (out == nullptr) return true;
  if (mode_ & k2D) {
    // The block's box maps onto -5000 .. 5000.
    const float wx = box_[1] - box_[0];
    const float wy = box_[3] - box_[2];
    // With a box from 0 to 10, sx is about 0.001 and ox is -5000, so x = 5 lands near 0 and x = 10
    // near 5000.
    float sx = 0.0001f * (wx == 0.0f ? 1.0f : wx);
    float sy = 0.0001f * (wy == 0.0f ? 1.0f : wy);
    // A box too narrow (or not a number) to scale by is taken as unit wide.
    if (!std::isnormal(sx)) sx = 0.0001f;
    if (!std::isnormal(sy)) sy = 0.0001f;
    const float ox = -5000.0f - box_[0] / sx;
    const float oy = -5000.0f - box_[2] / sy;
    for (int64_t p = 0; p < points; ++p, at += 12) {
      const float x = kbf_detail::GetFloatBE(record + at);
      const float y = kbf_detail::GetFloatBE(record + at + 4);
      AtomXY& xy = p < atoms ? out->atom2D(static_cast<int>(p)) : out->HFV2D(static_cast<int>(p - atoms));
      xy.set(CutToShort(x / sx + ox), CutToShort(y / sy + oy));
    }
  } else {
    for (int64_t p = 0; p < points; ++p, at += 12) {
      AtomXYZ& xyz = p < atoms ? out->atom3D(static_cast<int>(p)) : out->HFV3D(static_cast<int>(p - atoms));
      xyz.set(kbf_detail::GetFloatBE(record + at), kbf_detail::GetFloatBE(record + at + 4),
              kbf_detail::GetFloatBE(record + at + 8));
    }
  }
  return true;
}

// Sizes m for the current block and parses the record into it. The counts must be set before
// parseRecord runs, because atom, Ctab and the point accessors hand out a spare element for an
// index beyond the counts in use.
bool KBF::fillRecord(const uint8_t* record, Molecule& m) {
  const int types = types_.count();
  const int atoms = static_cast<int>(types_.heavyCount());
  const int hydrogens = static_cast<int>(types_.countH());
  const int free_valences = static_cast<int>(types_.countFV());
  if (!m.allocate(types, atoms, hydrogens + free_valences)) return false;
  m.setTypeC(types);
  m.setAtomC(atoms);
  m.setHC(hydrogens);
  m.setFVC(free_valences);
  for (int t = 0; t < types; ++t) types_.getType(t, m.atomType(t));
  // allocate keeps the old connection table when the atom capacity is unchanged, and parseRecord
  // only adds to the orders, so bonds of the previous molecule would otherwise be counted in.
  m.clearCtab();
  if ((mode_ & k2D) && !m.init2D()) return false;
  // 2D wins when both bits are set, the same choice parseRecord makes when it stores the points.
  if ((mode_ & (k2D | k3D)) == k3D && !m.init3D()) return false;
  return parseRecord(record, &m);
}

KBF& KBF::getMolecule(unsigned long n, Molecule& m) {
  if (!stream_ || fail_ != 0) return *this;
  if (n >= molC()) {
    error(1016);
    return *this;
  }
  // The last block whose first molecule is at or before n.
  const auto it = std::upper_bound(cum_.begin(), cum_.end(), static_cast<uint64_t>(n));
  // With first numbers 0, 100 and 250, molecule 120 gives block 1 and k = 20, and molecule 100
  // gives block 1 and k = 0.
  const int block = static_cast<int>(it - cum_.begin()) - 1;
  const uint64_t k = n - cum_[static_cast<size_t>(block)];
  if (std::ostream* out = logLine()) {
    *out << "KBF MSG [" << instance_ << "] get molecule " << n << " [" << block << "," << k << "]\n"
         << std::flush;
  }
  if (!loadBlock(block)) return *this;
  KbfStream& s = *stream_;
  const int64_t at = block_pos_[static_cast<size_t>(block)] + cur_h_ + static_cast<int64_t>(k) * cur_r_;
  s.seek(at);
  // This first pass only checks, so a short read or a bad record leaves m untouched. The record
  // overwrites the header bytes in buffer_, which loadBlock has already parsed into types_ and
  // box_.
  if (!s.readBytes(buffer_.data(), static_cast<size_t>(cur_r_)) || !parseRecord(buffer_.data(), nullptr)) {
    error(1017);
    return *this;
  }
  if (!fillRecord(buffer_.data(), m)) error(1018);
  return *this;
}
