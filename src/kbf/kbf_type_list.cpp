/*
 * Holds the atom types of a block and translates between a molecule's types and the stored form.
 * Bracket names carry their parentheses in memory but not in the stream, and both setFrom and
 * matches run names through StoredName and MemoryName so that equal names compare equal. The
 * heavy-atom total and the H and FV positions are kept by locateSpecial, which must run after the
 * entries or their count change, because recordSize relies on them.
 */
#include "kbf/kbf_type_list.h"

#include <cstring>
#include <limits>
#include <new>

#include "kbf/kbf_molecule.h"

namespace {

constexpr int kModeNoPositions = 8;

}  // namespace

// For a bracket type the outer characters are dropped, so (Na) becomes Na with length 2. Returns
// -1 when the rest exceeds the limit for its kind.
int KbfTypeList::StoredName(const char* name, bool bracket, char* out) {
  std::memset(out, 0, 16);
  const size_t len = strnlen(name, 16);
  const char* from = name;
  size_t n = len;
  if (bracket && len >= 2 && name[0] == '(') {
    from = name + 1;
    n = len - 2;
  }
  const size_t limit = bracket ? kMaxStoredBracketName : kMaxStoredName;
  if (n > limit) return -1;
  std::memcpy(out, from, n);
  return static_cast<int>(n);
}

void KbfTypeList::MemoryName(const char* stored, bool bracket, char* out) {
  std::memset(out, 0, 16);
  const size_t len = strnlen(stored, bracket ? kMaxStoredBracketName : kMaxStoredName);
  if (!bracket) {
    std::memcpy(out, stored, len);
    return;
  }
  out[0] = '(';
  std::memcpy(out + 1, stored, len);
  out[len + 1] = ')';
}

// Accepts the bare name or the same name in parentheses, so both H and (H) match H: length 3
// equals 1 + 2.
bool KbfTypeList::IsNamed(const char* name, const char* what) {
  if (std::strcmp(name, what) == 0) return true;
  const size_t len = std::strlen(name);
  const size_t wlen = std::strlen(what);
  return len == wlen + 2 && name[0] == '(' && name[len - 1] == ')' &&
         std::strncmp(name + 1, what, wlen) == 0;
}

// Growing discards the old entries and totals, while a request within the capacity keeps them. A
// count of 0 or less is refused.
int KbfTypeList::reserve(int n) {
  if (n <= 0) return 0;
  if (n <= capacity_) return 1;
  release();
  entries_.reset(new (std::nothrow) KbfTypeEntry[n]);
  if (!entries_) return 0;
  capacity_ = n;
  return 1;
}

void KbfTypeList::release() {
  entries_.reset();
  capacity_ = 0;
  used_ = 0;
  heavy_ = 0;
  pos_h_ = -1;
  pos_fv_ = -1;
}

int KbfTypeList::setCount(int n) {
  if (n < 0 || n > capacity_) return 0;
  used_ = n;
  return 1;
}

void KbfTypeList::locateSpecial() {
  pos_h_ = -1;
  pos_fv_ = -1;
  heavy_ = 0;
  for (int i = 0; i < used_; ++i) {
    if (IsNamed(entries_[i].name, "H")) {
      pos_h_ = i;
    } else if (IsNamed(entries_[i].name, "FV")) {
      pos_fv_ = i;
    } else {
      heavy_ += entries_[i].count;
    }
  }
}

int KbfTypeList::findIndex(int v) const {
  for (int i = 0; i < used_; ++i) {
    if (entries_[i].index == v) return i;
  }
  return -1;
}

int KbfTypeList::getType(int i, AtomType& t) const {
  if (i < 0 || i >= used_) return 0;
  const KbfTypeEntry& e = entries_[i];
  t.set(e.name, e.valence, e.bracket != 0 ? 1u : 0u, static_cast<uint32_t>(e.count));
  return 1;
}

int KbfTypeList::setFrom(const Molecule& m) {
  const int n = static_cast<int>(m.typeC());
  if (n > kMaxEntries) return 0;
  char stored[16];
  // The types are checked in full before the list is touched, so a molecule refused here leaves it
  // unchanged.
  for (int t = 0; t < n; ++t) {
    const AtomType& type = m.atomType(t);
    if (StoredName(type.name(), type.bracket != 0, stored) < 0) return 0;
    if (type.valence < 0 || type.valence > 255) return 0;
    if (type.count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return 0;
  }
  if (!reserve(n)) return 0;
  for (int t = 0; t < n; ++t) {
    const AtomType& type = m.atomType(t);
    KbfTypeEntry& e = entries_[t];
    const bool bracket = type.bracket != 0;
    StoredName(type.name(), bracket, stored);
    MemoryName(stored, bracket, e.name);
    e.count = static_cast<int32_t>(type.count);
    e.valence = static_cast<uint8_t>(type.valence);
    e.index = static_cast<uint8_t>(t);
    e.bracket = bracket ? 1 : 0;
  }
  used_ = n;
  locateSpecial();
  return 1;
}

int64_t KbfTypeList::fileSize(int32_t check) const {
  if (used_ == 0) return 0;
  const int64_t extra = check == 777 ? 5 : 8;
  int64_t sum = 0;
  char stored[16];
  for (int i = 0; i < used_; ++i) {
    const int len = StoredName(entries_[i].name, entries_[i].bracket != 0, stored);
    sum += (len < 0 ? 0 : len) + extra;
  }
  return (sum + 3) / 4 * 4;
}

int64_t KbfTypeList::recordSize(int mode, int32_t check) const {
  // Old-form example without positions: two C of valence 4 and six H of valence 1 sum to 14, and
  // taking off 2 * 6 leaves 2 neighbour bytes, one per C. With 3 * 2 + 24 the record is 32 bytes.
  int64_t t_sum = 0;
  for (int i = 0; i < used_; ++i) t_sum += int64_t{entries_[i].count} * entries_[i].valence;
  if (check != 777) t_sum *= 4;
  const int64_t slots = countH() + countFV();
  const int64_t positions = (mode & kModeNoPositions) ? 0 : 12 * (heavy_ + slots);
  return 3 * heavy_ + 24 + t_sum - 2 * slots + positions;
}

int KbfTypeList::matches(const Molecule& m, int* map) {
  const int n = static_cast<int>(m.typeC());
  if (n != used_) return 0;
  taken_.assign(static_cast<size_t>(used_), 0);
  char stored[16];
  char name[16];
  for (int t = 0; t < n; ++t) {
    const AtomType& type = m.atomType(t);
    const bool bracket = type.bracket != 0;
    if (StoredName(type.name(), bracket, stored) < 0) return 0;
    MemoryName(stored, bracket, name);
    int image = -1;
    for (int i = 0; i < used_; ++i) {
      const KbfTypeEntry& e = entries_[i];
      if (static_cast<uint32_t>(e.count) != type.count || e.valence != type.valence ||
          (e.bracket != 0) != bracket || std::strcmp(e.name, name) != 0) {
        continue;
      }
      // Two entries that fit the same type make the mapping ambiguous, so the lists count as not
      // matching.
      if (image >= 0) return 0;
      image = i;
    }
    // As both lists have the same length, refusing an entry already taken makes a completed map
    // one-to-one. On failure, map may be partly filled.
    if (image < 0 || taken_[image]) return 0;
    taken_[image] = 1;
    map[t] = image;
  }
  return 1;
}
