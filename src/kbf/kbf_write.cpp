// Appending: checking a record against the format, opening a new block, and
// writing a record behind the last one with the block table behind it.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <ostream>

#include "kbf/kbf.h"
#include "kbf/kbf_limits.h"

namespace {

constexpr float kBox[6] = {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};

// What a record needs of a block: its content bytes, and the record size of
// a new block made from its types.
struct RecordPlan {
  int64_t content = 0;
  int64_t new_r = 0;
};

// The format can hold the record only when its types fit the type list and
// its atoms agree with their types: the reader takes the atom count and the
// number of points from the type counts and the number of neighbour entries
// from the valences, so any disagreement would read back as another molecule.
bool PlanRecord(const Molecule& m, int mode, RecordPlan& plan) {
  const int types = static_cast<int>(m.typeC());
  if (types < 1 || types > KbfTypeList::kMaxEntries) return false;
  char stored[16];
  char name[16];
  int pos_h = -1;
  int pos_fv = -1;
  int64_t heavy = 0;
  int64_t ends = 0;
  for (int t = 0; t < types; ++t) {
    const AtomType& type = m.atomType(t);
    const bool bracket = type.bracket != 0;
    if (KbfTypeList::StoredName(type.name(), bracket, stored) < 0) return false;
    if (type.valence < 0 || type.valence > 255) return false;
    if (type.count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
    ends += int64_t{type.count} * type.valence;
    KbfTypeList::MemoryName(stored, bracket, name);
    if (KbfTypeList::IsNamed(name, "H")) {
      pos_h = t;
    } else if (KbfTypeList::IsNamed(name, "FV")) {
      pos_fv = t;
    } else {
      heavy += type.count;
    }
  }
  const int64_t count_h = pos_h < 0 ? 0 : m.atomType(pos_h).count;
  const int64_t count_fv = pos_fv < 0 ? 0 : m.atomType(pos_fv).count;
  const int atoms = static_cast<int>(m.atomC());
  if (heavy != atoms || count_h != m.hydrogenC() || count_fv != m.freeValC()) return false;
  if (atoms > kbf_detail::kMaxRecordAtoms) return false;
  int64_t neighbours = 0;
  for (int i = 0; i < atoms; ++i) {
    const Atom& a = m.atom(i);
    if (a.type >= types) return false;
    int64_t bonded = 0;
    for (int j = 0; j < atoms; ++j) {
      if (j != i) bonded += m.Ctab(i, j).order;
    }
    if (a.h + a.fv + bonded != m.atomType(a.type).valence) return false;
    neighbours += bonded;
  }
  const int64_t points = heavy + count_h + count_fv;
  const bool positions = (mode & (KBF::k2D | KBF::k3D)) != 0;
  plan.content = 3 * int64_t{atoms} + 4 * neighbours + 24 + (positions ? 12 * points : 0);
  plan.new_r = 3 * heavy + 24 + 4 * ends - 2 * (count_h + count_fv) +
               ((mode & KBF::kNoPositions) ? 0 : 12 * points);
  return plan.content <= plan.new_r && plan.new_r <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// Writes the record into the first cur_r_ bytes of the buffer; entry_of_type
// gives the block entry of each of the record's types.
bool KBF::encodeRecord(const Molecule& m, const int* entry_of_type) {
  const int64_t r = cur_r_;
  uint8_t* out = buffer_.data();
  std::memset(out, 0, static_cast<size_t>(r));
  int64_t at = 0;
  const int atoms = static_cast<int>(m.atomC());
  for (int i = 0; i < atoms; ++i) {
    const Atom& a = m.atom(i);
    if (at + 3 > r) return false;
    out[at] = types_[entry_of_type[a.type]].index;
    out[at + 1] = a.h;
    out[at + 2] = a.fv;
    at += 3;
    for (int j = 0; j < atoms; ++j) {
      if (j == i) continue;
      for (uint32_t k = m.Ctab(i, j).order; k > 0; --k) {
        if (at + 4 > r) return false;
        kbf_detail::PutInt32BE(out + at, j);
        at += 4;
      }
    }
  }
  if (at + 24 > r) return false;
  std::memcpy(out + at, m.molName(), strnlen(m.molName(), Molecule::kMaxNameLength));
  kbf_detail::PutFloatBE(out + at + 20, m.getEnergy());
  at += 24;
  if ((mode_ & (k2D | k3D)) == 0) return true;
  const int slots = static_cast<int>(m.hydrogenC() + m.freeValC());
  const int points = atoms + slots;
  if (12 * int64_t{points} > r - at) return false;
  if (mode_ & k2D) {
    if (!m.has2D()) return true;  // zeros
    auto point = [&](int p) -> const AtomXY& { return p < atoms ? m.atom2D(p) : m.HFV2D(p - atoms); };
    // Each axis on its own scale, -0.5 at the smallest value to 0.5 at the
    // largest. Widths in 32 bits: a 16-bit difference could wrap.
    int32_t min_x = 30000, max_x = -30000, min_y = 30000, max_y = -30000;
    for (int p = 0; p < points; ++p) {
      min_x = std::min<int32_t>(min_x, point(p).x);
      max_x = std::max<int32_t>(max_x, point(p).x);
      min_y = std::min<int32_t>(min_y, point(p).y);
      max_y = std::max<int32_t>(max_y, point(p).y);
    }
    const int32_t wx = max_x - min_x == 0 ? 1 : max_x - min_x;
    const int32_t wy = max_y - min_y == 0 ? 1 : max_y - min_y;
    for (int p = 0; p < points; ++p, at += 12) {
      kbf_detail::PutFloatBE(out + at, static_cast<float>(point(p).x - min_x) / static_cast<float>(wx) - 0.5f);
      kbf_detail::PutFloatBE(out + at + 4, static_cast<float>(point(p).y - min_y) / static_cast<float>(wy) - 0.5f);
    }
    return true;
  }
  if (!m.has3D()) return true;  // zeros
  for (int p = 0; p < points; ++p, at += 12) {
    const AtomXYZ& xyz = p < atoms ? m.atom3D(p) : m.HFV3D(p - atoms);
    kbf_detail::PutFloatBE(out + at, xyz.x);
    kbf_detail::PutFloatBE(out + at + 4, xyz.y);
    kbf_detail::PutFloatBE(out + at + 8, xyz.z);
  }
  return true;
}

bool KBF::newBlock(const Molecule& m) {
  if (!stream_ || fail_ != 0) return false;
  std::vector<int64_t> positions;
  std::vector<uint64_t> cumulative;
  const int64_t pos = block_count_ == 0 ? kbf_detail::kFileHeaderSize : table_offset_;
  try {
    positions.reserve(block_pos_.size() + 1);
    positions = block_pos_;
    positions.push_back(pos);
  } catch (const std::bad_alloc&) {
    error(1023);
    return false;
  }
  try {
    cumulative.reserve(cum_.size() + 1);
    cumulative = cum_;
    cumulative.push_back(cumulative.back());
  } catch (const std::bad_alloc&) {
    error(1024);
    return false;
  }
  current_ = 0;
  if (!types_.setFrom(m)) {
    error(1025);
    return false;
  }
  rebuildIndexTable();
  const int64_t list_size = types_.fileSize(KbfStream::kCheckNumber);
  const int64_t r = types_.recordSize(mode_, KbfStream::kCheckNumber);
  const int64_t h = list_size + 60;
  const size_t table_bytes = 4 * positions.size();
  // Offsets in the file are 32-bit.
  if (pos + h + static_cast<int64_t>(table_bytes) + r > std::numeric_limits<int32_t>::max()) {
    error(1026);
    return false;
  }
  try {
    if (buffer_.size() < static_cast<size_t>(std::max(h, r))) buffer_.resize(static_cast<size_t>(std::max(h, r)));
    out_.resize(static_cast<size_t>(h) + table_bytes);
  } catch (const std::bad_alloc&) {
    error(1028);
    return false;
  }
  // The header: five numbers, the entries with their padding, the box, zeros.
  uint8_t* header = out_.data();
  std::memset(header, 0, static_cast<size_t>(h));
  KbfStream list(header + 20, static_cast<size_t>(h - 20), kReadWrite);
  bool ok = list.writeTypeList(types_);
  for (float f : kBox) ok = ok && list.writeFloat(f);
  if (!ok) {
    error(1025);
    return false;
  }
  const int32_t numbers[5] = {static_cast<int32_t>(h), 0, static_cast<int32_t>(r), types_.count(),
                              static_cast<int32_t>(list_size)};
  for (int k = 0; k < 5; ++k) kbf_detail::PutInt32BE(header + 4 * k, numbers[k]);
  for (size_t b = 0; b < positions.size(); ++b) {
    kbf_detail::PutInt32BE(header + h + 4 * b, static_cast<int32_t>(positions[b]));
  }
  // The new table behind the new header first: it lies past the end of the
  // file, so when the file cannot grow nothing it refers to has changed.
  KbfStream& s = *stream_;
  s.seek(pos + h);
  bool written = s.writeBytes(out_.data() + h, table_bytes);
  if (written) {
    s.seek(pos);
    written = s.writeBytes(out_.data(), static_cast<size_t>(h));
  }
  if (!written) {
    error(1026);
    return false;
  }
  uint8_t file_numbers[8];
  kbf_detail::PutInt32BE(file_numbers, static_cast<int32_t>(positions.size()));
  kbf_detail::PutInt32BE(file_numbers + 4, static_cast<int32_t>(pos + h));
  s.seek(4);
  if (!s.writeBytes(file_numbers, sizeof file_numbers)) {
    error(1027);
    return false;
  }
  block_pos_.swap(positions);
  cum_.swap(cumulative);
  ++block_count_;
  table_offset_ = pos + h;
  cur_h_ = static_cast<int32_t>(h);
  cur_count_ = 0;
  cur_r_ = static_cast<int32_t>(r);
  cur_types_ = types_.count();
  cur_list_size_ = static_cast<int32_t>(list_size);
  std::copy(std::begin(kBox), std::end(kBox), box_);
  current_ = block_count_;
  if (std::ostream* out = logLine()) {
    *out << "KBF MSG [" << instance_ << "] block " << block_count_ - 1 << " added, ";
    for (int e = 0; e < types_.count(); ++e) *out << types_[e].name << "(" << types_[e].count << ")";
    *out << '\n' << std::flush;
  }
  return true;
}

KBF& KBF::addMolecule(const Molecule& m) {
  if (!stream_ || fail_ != 0) return *this;
  // This store writes the current form only and never rewrites the check
  // number, so it does not append to a file of the older form.
  if ((mode_ & (kReadWrite | kCreate)) == 0 || stream_->checkNumber() != KbfStream::kCheckNumber) {
    error(1027);
    return *this;
  }
  RecordPlan plan;
  if (!PlanRecord(m, mode_, plan)) {
    error(1025);
    return *this;
  }
  const int types = static_cast<int>(m.typeC());
  if (map_.size() < static_cast<size_t>(KbfTypeList::kMaxEntries)) map_.resize(KbfTypeList::kMaxEntries);
  bool fresh = block_count_ == 0;
  if (!fresh) {
    if (!loadBlock(block_count_ - 1)) return *this;
    const int64_t end = block_pos_.back() + cur_h_ + int64_t{cur_count_} * cur_r_;
    bool same = end == table_offset_ && plan.content <= cur_r_ && types_.matches(m, map_.data());
    // Records name an entry by its index byte; it must lead back to the entry.
    for (int t = 0; same && t < types; ++t) same = entry_of_index_[types_[map_[t]].index] == map_[t];
    fresh = !same;
  }
  if (fresh) {
    if (!newBlock(m)) return *this;
    for (int t = 0; t < types; ++t) map_[t] = t;
  }
  if (!encodeRecord(m, map_.data())) {
    error(1025);
    return *this;
  }
  // The record where the block table was, the table behind it.
  const int64_t at = table_offset_;
  const size_t r = static_cast<size_t>(cur_r_);
  if (cur_count_ == std::numeric_limits<int32_t>::max() ||
      at + cur_r_ + 4 * static_cast<int64_t>(block_pos_.size()) > std::numeric_limits<int32_t>::max()) {
    error(1027);
    return *this;
  }
  try {
    out_.resize(r + 4 * block_pos_.size());
  } catch (const std::bad_alloc&) {
    error(1028);
    return *this;
  }
  std::memcpy(out_.data(), buffer_.data(), r);
  for (size_t b = 0; b < block_pos_.size(); ++b) {
    kbf_detail::PutInt32BE(out_.data() + r + 4 * b, static_cast<int32_t>(block_pos_[b]));
  }
  // The new table first, past the end of the file: when the file cannot
  // grow, the file still holds what it held.
  KbfStream& s = *stream_;
  s.seek(at + cur_r_);
  bool ok = s.writeBytes(out_.data() + r, out_.size() - r);
  if (ok) {
    s.seek(at);
    ok = s.writeBytes(out_.data(), r);
  }
  uint8_t numbers[20];
  const int32_t values[5] = {cur_h_, cur_count_ + 1, cur_r_, cur_types_, cur_list_size_};
  for (int k = 0; k < 5; ++k) kbf_detail::PutInt32BE(numbers + 4 * k, values[k]);
  if (ok) {
    s.seek(block_pos_.back());
    ok = s.writeBytes(numbers, sizeof numbers);
  }
  if (ok) {
    uint8_t offset[4];
    kbf_detail::PutInt32BE(offset, static_cast<int32_t>(at + cur_r_));
    s.seek(8);
    ok = s.writeBytes(offset, sizeof offset);
  }
  if (!ok) {
    error(1027);
    return *this;
  }
  ++cur_count_;
  ++cum_.back();
  table_offset_ = at + cur_r_;
  return *this;
}
