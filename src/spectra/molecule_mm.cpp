/*
 * Copies and compares candidate structures, each owning its molecule through a unique pointer.
 * Assignment replaces the molecule through SetMolecule, then copies rank, value and names even
 * when the molecule copy failed, so HasMolecule is what tells whether it arrived.
 */
#include "spectra/molecule_mm.h"

#include <new>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/ms_paths.h"

void SubstructureNameList::CopyWithCursor(const SubstructureNameList& other) {
  if (this == &other) return;
  *this = other;
  if (*this != other) return;  // the copy failed: the old names stay, and so does the cursor
  // Both lists hold the same names here, so their nodes are walked in step up to the source's
  // cursor; a null cursor leads to the end and stays null.
  const ListElem<STRING_TG>* from = other.head;
  ListElem<STRING_TG>* to = head;
  while (from != nullptr && from != other.cursor) {
    from = from->next;
    to = to->next;
  }
  cursor = from == nullptr ? nullptr : to;
}

MOLECULE_MM& MOLECULE_MM::operator=(const MOLECULE_MM& other) {
  if (this == &other) return *this;
  if (other.molecule_ != nullptr) {
    SetMolecule(*other.molecule_);
  } else {
    molecule_.reset();
  }
  rank = other.rank;
  value = other.value;
  substructureNames.CopyWithCursor(other.substructureNames);
  return *this;
}

bool MOLECULE_MM::operator==(const MOLECULE_MM& other) const {
  if (rank != other.rank || value != other.value) return false;
  if (substructureNames != other.substructureNames) return false;
  // With at least one pointer null, this holds only if both are.
  if (molecule_ == nullptr || other.molecule_ == nullptr) return molecule_ == other.molecule_;
  return *molecule_ == *other.molecule_;
}

void MOLECULE_MM::SetMolecule(const MOLECULE& m) {
  if (&m == molecule_.get()) return;
  // The old molecule is released only once the copy has succeeded or failed.
  std::unique_ptr<MOLECULE> copy(new (std::nothrow) MOLECULE);
  if (copy != nullptr) {
    try {
      *copy = m;
    } catch (const std::bad_alloc&) {
      copy.reset();
    }
  }
  // A copy whose containers could not all be sized is no copy.
  if (copy == nullptr || !copy->ok) {
    molecule_.reset();
    ms_paths.LogError(KPOS, "");
    return;
  }
  molecule_ = std::move(copy);
}

MOLECULE* MOLECULE_MM::GetMolecule() {
  if (molecule_ == nullptr) ms_paths.LogError(KPOS, "");
  return molecule_.get();
}

const MOLECULE* MOLECULE_MM::Molecule() const {
  if (molecule_ == nullptr) ms_paths.LogError(KPOS, "");
  return molecule_.get();
}
