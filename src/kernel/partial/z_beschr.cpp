/*
 * Sizes the per-atom table of the current formula and compares its atoms with each other and with
 * atom types. The comparisons index the members without a range check of their own, so they need a
 * successful Init and values filled in by the caller.
 */
#include "kernel/partial/z_beschr.h"

namespace {

template <class T>
bool SizeVek(VEK_1D<T>& v, int n) {
  if (v.x1_dim > n) v.FREE();
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
  return v.ok;
}

}  // namespace

void Z_BESCHR::Init(int n) {
  atomCount = n;
  // Advanced before the first allocation, so readers also notice an Init that fails half way.
  ++generation;
  if (names.x1_dim > n) names.FREE();
  names.ReAlloc(KPOS, n);
  names.x1_used = n;
  if (!names.ok) return void(ok = false);
  if (!SizeVek(charges, n)) return void(ok = false);
  if (radicals.Dim() > n) radicals.FREE();
  radicals.ReAlloc(KPOS, n);
  if (!radicals.ok) return void(ok = false);
  if (!SizeVek(capacities, n) || !SizeVek(hydrogens, n)) ok = false;
}

bool Z_BESCHR::IsEqual(int a, int b) const {
  return names(KPOS, a) == names(KPOS, b) && charges(KPOS, a) == charges(KPOS, b) &&
         radicals(KPOS, a) == radicals(KPOS, b) && capacities(KPOS, a) == capacities(KPOS, b) &&
         hydrogens(KPOS, a) == hydrogens(KPOS, b);
}

// "A" is answered before anything of the atom is read. The total valence is rebuilt from its two
// parts: capacity 3 with one hydrogen fits a type of valence 4.
bool Z_BESCHR::AtomtypKomp(int i, const ATOMTYP& t) const {
  if (t.name == "A") return true;
  if (names(KPOS, i) != t.name) return false;
  if (capacities(KPOS, i) + hydrogens(KPOS, i) != t.valence) return false;
  if (charges(KPOS, i) != t.charge) return false;
  return radicals(KPOS, i) == (t.radical != 0);
}

// With the hydrogen count fixed as well, valence 4 and one hydrogen fit only an atom of capacity
// 3; "A" ignores the count too.
bool Z_BESCHR::AtomKomp(int i, const ATOMTYP_H& t) const {
  if (t.name == "A") return true;
  if (names(KPOS, i) != t.name) return false;
  if (capacities(KPOS, i) + hydrogens(KPOS, i) != t.valence) return false;
  if (hydrogens(KPOS, i) != t.h_count) return false;
  if (charges(KPOS, i) != t.charge) return false;
  return radicals(KPOS, i) == (t.radical != 0);
}
