/*
 * Stores the atom types of a molecule record in a list whose capacity and used count are separate.
 * allocate sets the capacity, setCount then opens entries for indexed access, and an index outside
 * the used range yields a stand-by entry instead of foreign memory.
 */
#include "kbf/atom_type.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

const AtomType kNoType{};

}  // namespace

AtomType& AtomType::set(const char* name, int32_t valence_in, uint32_t bracket_in,
                        uint32_t count_in) {
  setName(name);
  valence = valence_in;
  bracket = bracket_in;
  count = count_in;
  return *this;
}

void AtomType::setName(const char* name) {
  // Through a copy: the text may be this type's own name.
  char copy[kNameSize] = {};
  // At most 15 characters are copied into the zeroed buffer, so a terminator always remains.
  if (name != nullptr) std::memcpy(copy, name, strnlen(name, kMaxNameLength));
  std::memcpy(name_, copy, sizeof name_);
}

int AtomTypeList::allocate(uint32_t n) {
  if (n == capacity_ && n != 0) return 1;
  entries_.reset();
  capacity_ = 0;
  used_ = 0;
  if (n == 0) return 1;
  entries_.reset(new (std::nothrow) AtomType[n]);
  if (!entries_) return 0;
  capacity_ = n;
  return 1;
}

int AtomTypeList::setCount(uint32_t n) {
  if (n > capacity_) return 0;
  used_ = n;
  return 1;
}

AtomType& AtomTypeList::operator[](int t) {
  if (t >= 0 && static_cast<uint32_t>(t) < used_) return entries_[t];
  // Reset on each such access, so values written through an earlier bad index do not show up
  // again.
  spare_ = AtomType{};
  return spare_;
}

const AtomType& AtomTypeList::operator[](int t) const {
  if (t >= 0 && static_cast<uint32_t>(t) < used_) return entries_[t];
  return kNoType;
}

int AtomTypeList::copyFrom(const AtomTypeList& other) {
  if (&other == this) return 1;
  std::unique_ptr<AtomType[]> copy;
  if (other.capacity_ != 0) {
    copy.reset(new (std::nothrow) AtomType[other.capacity_]);
    if (!copy) return 0;
    // The copy is filled aside, including entries beyond the used count, and replaces the old
    // entries only once complete.
    for (uint32_t t = 0; t < other.capacity_; ++t) copy[t] = other.entries_[t];
  }
  entries_ = std::move(copy);
  capacity_ = other.capacity_;
  used_ = other.used_;
  return 1;
}

void AtomTypeList::swap(AtomTypeList& other) noexcept {
  entries_.swap(other.entries_);
  std::swap(used_, other.used_);
  std::swap(capacity_, other.capacity_);
}
