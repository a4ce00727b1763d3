/*
 * Validates one sub-formula, held as a list of entries with parallel counts, and compares it with
 * another. TesteInput takes hydrogen out of the list and then checks what remains, while
 * operator== sorts both operands so that their lists can be compared position by position.
 * name_flag selects the list to work on; when it is false, the types are used.
 */
#include "kernel/restrictions/subf_inp.h"

#include <string>

#include "kernel/foundation/messages.h"

SUBF_INP& SUBF_INP::operator=(const SUBF_INP& other) {
  if (&other == this) return *this;
  h_anz = other.h_anz;
  name_flag = other.name_flag;
  if (other.name_flag) {
    namen = other.namen;
    na_anz = other.na_anz;
  }
  typ_flag = other.typ_flag;
  if (other.typ_flag) {
    typen = other.typen;
    typ_anz = other.typ_anz;
  }
  return *this;
}

namespace {

// Sorts a copy, then looks up each old entry in it to carry its count along: O, N with counts 1, 2
// becomes N, O with counts 2, 1. Entries must be distinct, because the lookup stops at the first
// equal slot, and counts must cover each used position.
template <class T>
void NormaliseList(ARRAY<T>& list, VEK_1D<int16_t>& counts) {
  const int used = list.x1_used;
  ARRAY<T> sorted = list;
  if (used > 1) sorted.QuickSort(1, used);
  VEK_1D<int16_t> fresh;
  fresh.ReAlloc(KPOS, used);
  fresh.x1_used = used;
  for (int i = 1; i <= used; ++i) {
    for (int c = 1; c <= used; ++c) {
      if (sorted(KPOS, c) == list(KPOS, i)) {
        fresh(KPOS, c) = counts(KPOS, i);
        break;
      }
    }
  }
  list = sorted;
  counts = fresh;
}

// Compares by position, so both lists must be sorted first; N, O and O, N would count as
// different.
template <class T>
bool SameList(const ARRAY<T>& a, const VEK_1D<int16_t>& ca, const ARRAY<T>& b, const VEK_1D<int16_t>& cb) {
  if (a.x1_used != b.x1_used || ca.x1_used != cb.x1_used) return false;
  for (int i = 1; i <= a.x1_used; ++i)
    if (!(a(KPOS, i) == b(KPOS, i))) return false;
  for (int i = 1; i <= ca.x1_used; ++i)
    if (ca(KPOS, i) != cb(KPOS, i)) return false;
  return true;
}

// Has no general body, so an entry type needs its own specialisation.
template <class T>
bool IsHydrogen(const T& entry);
template <>
bool IsHydrogen(const STRING_TG& entry) {
  return entry == "H";
}
template <>
bool IsHydrogen(const ATOMTYP& entry) {
  return entry.name == "H";
}

// Moves the first hydrogen entry's count into h_anz and the last entry into its place.
template <class T>
void SplitHydrogen(ARRAY<T>& list, VEK_1D<int16_t>& counts, int32_t& h_anz) {
  const int used = list.x1_used;
  for (int i = 1; i <= used; ++i) {
    if (!IsHydrogen(list(KPOS, i))) continue;
    // The count is saved before the last entry overwrites this slot. With hydrogen second of
    // three, the third entry moves to second place and two remain, so list order is not kept.
    h_anz = counts(KPOS, i);
    if (i != used) {
      list(KPOS, i) = list(KPOS, used);
      counts(KPOS, i) = counts(KPOS, used);
    }
    list.x1_used = used - 1;
    counts.x1_used = used - 1;
    return;
  }
}

// An entry with count 0 keeps atoms out of a branch and puts none in.
template <class T>
bool HasHeteroatom(const ARRAY<T>& list, const VEK_1D<int16_t>& counts) {
  // Any entry other than hydrogen qualifies, carbon included, and an entry without a stored count
  // is taken as present.
  for (int i = 1; i <= list.x1_used; ++i)
    if (!IsHydrogen(list(KPOS, i)) && (i > counts.x1_used || counts(KPOS, i) > 0)) return true;
  return false;
}

// Returns false so that a check can warn and fail in one statement.
bool Warn(const std::string& text) {
  AppendWarningFile(text.c_str());
  return false;
}

}  // namespace

void SUBF_INP::Normalise() {
  if (name_flag)
    NormaliseList(namen, na_anz);
  else
    NormaliseList(typen, typ_anz);
}

// Reorders both operands, hence the non-const parameter; differing flags return before any
// sorting.
bool SUBF_INP::operator==(SUBF_INP& other) {
  if (name_flag != other.name_flag || typ_flag != other.typ_flag) return false;
  Normalise();
  if (&other != this) other.Normalise();
  if (name_flag) return SameList(namen, na_anz, other.namen, other.na_anz);
  return SameList(typen, typ_anz, other.typen, other.typ_anz);
}

bool SUBF_INP::TesteInput() {
  // Reset first, because SplitHydrogen leaves h_anz alone when it finds no hydrogen. The entry it
  // finds leaves the list, so a repeated call cannot recover its count.
  h_anz = 0;
  if (name_flag) {
    SplitHydrogen(namen, na_anz, h_anz);
    for (int j = 1; j <= namen.x1_used; ++j)
      for (int e = j + 1; e <= namen.x1_used; ++e)
        if (namen(KPOS, j) == namen(KPOS, e)) return Warn("Invalid branch\tused !\n");
    if (HasHeteroatom(namen, na_anz)) return true;
    return Warn("Each\tbranch must contain at least one heteroatom !\n");
  }
  SplitHydrogen(typen, typ_anz, h_anz);
  // Name and valence alone decide whether two types clash here.
  for (int j = 1; j <= typen.x1_used; ++j)
    for (int e = j + 1; e <= typen.x1_used; ++e)
      if (typen(KPOS, j).name == typen(KPOS, e).name && typen(KPOS, j).valence == typen(KPOS, e).valence)
        return Warn("SUBF_INP::TesteInput(): der " + std::to_string(j) + "-te und der " + std::to_string(e) +
                    "-te Atomtyp stimmen in\tName und Valenz\tueberein !\n");
  if (HasHeteroatom(typen, typ_anz)) return true;
  return Warn("SUBF_INP::TesteInput(): Es wurde kein Heteroatom eingegeben !\n");
}
