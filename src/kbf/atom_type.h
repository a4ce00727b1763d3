// Atom types of a KBF molecule record: one entry per kind of atom, with the
// number of atoms of that kind in the molecule.
#pragma once

#include <cstdint>
#include <memory>

class AtomType {
 public:
  // 15 characters and the terminator.
  static constexpr int kNameSize = 16;
  static constexpr int kMaxNameLength = kNameSize - 1;

  AtomType() = default;

  // Stores the four fields (the name cut to 15 characters; a null name is
  // empty) and returns the type.
  AtomType& set(const char* name, int32_t valence, uint32_t bracket, uint32_t count);

  const char* name() const { return name_; }
  void setName(const char* name);

 private:
  char name_[kNameSize] = {};

 public:
  // Bond ends of an atom of this type: bonds to heavy atoms with their
  // multiplicity, plus hydrogens, plus free valences. Signed, as the editor
  // and the viewer compute with it; files hold 0 to 255.
  int32_t valence = 0;
  // 1 when the name is shown in parentheses, "(X)".
  uint32_t bracket = 0;
  // Heavy atoms of this type; for "H" and "FV" the number of those points.
  uint32_t count = 0;
};

class AtomTypeList {
 public:
  AtomTypeList() = default;
  AtomTypeList(const AtomTypeList&) = delete;
  AtomTypeList& operator=(const AtomTypeList&) = delete;

  // 0 frees the entries; the present capacity keeps them; any other size
  // makes that many empty entries. Used count 0 unless the entries were kept.
  // 1 on success, 0 when memory is short (the list is then empty).
  int allocate(uint32_t n);
  // 0 and no change when n exceeds the capacity.
  int setCount(uint32_t n);
  uint32_t count() const { return used_; }
  uint32_t capacity() const { return capacity_; }

  // Type t below the used count; any other t yields a zeroed spare entry.
  AtomType& operator[](int t);
  const AtomType& operator[](int t) const;

  // Deep copy with the same capacity; 0 and no change when memory is short.
  int copyFrom(const AtomTypeList& other);
  void swap(AtomTypeList& other) noexcept;

 private:
  std::unique_ptr<AtomType[]> entries_;
  uint32_t used_ = 0;
  uint32_t capacity_ = 0;
  AtomType spare_;
};
