/*
 * Sizes, copies and compares molecules, and tests one atom against an atom type. ReAlloc and
 * operator= go through the members one after another; at a failed allocation they clear ok and
 * return, which can leave the molecule partly updated. Neither sets ok back to true, so it has to
 * be checked after the call.
 */
#include "kernel/molecule/molecule.h"

namespace {

// Capacity above the new size: release first, so that the member ends
// exactly as large as asked and holds nothing stale.
template <class T>
void ResizeVector(VEK_1D<T>& v, int n) {
  if (n < v.x1_dim) v.FREE();
  v.ReAlloc(KPOS, n);
}

template <class T>
void ResizeTable(VEK_2D<T>& t, int n) {
  if (n < t.X1Dim()) t = VEK_2D<T>();
  t.REALLOC(KPOS, n, n);
}

template <class T>
void Empty(VEK_2D<T>& t) {
  t = VEK_2D<T>();
  t.X1Used() = 0;
}

}  // namespace

void MOLECULE::ReAlloc(int16_t atom_count, int16_t hydrogen_count) {
  atom_anz = atom_count;
  h_anz = hydrogen_count;
  const int n = HeavyAtoms();

  ResizeVector(valence_hist, n);
  if (!valence_hist.ok) return void(ok = false);

  if (n < atom_names.x1_dim) atom_names.FREE();
  atom_names.ReAlloc(KPOS, n);
  if (!atom_names.ok) return void(ok = false);
  atom_names.x1_used = n;

  ResizeVector(charges, n);
  if (!charges.ok) return void(ok = false);
  charges.x1_used = n;

  if (n < radicals.Dim()) radicals.FREE();
  radicals.ReAlloc(KPOS, n);
  if (!radicals.ok) return void(ok = false);

  ResizeVector(valenz, n);
  if (!valenz.ok) return void(ok = false);
  valenz.x1_used = n;

  ResizeTable(nb, n);
  if (!nb.ok) return void(ok = false);
  nb.X1Used() = n;

  ResizeTable(mult, n);
  if (!mult.ok) return void(ok = false);
  mult.X1Used() = n;

  ResizeVector(hanz, n);
  if (!hanz.ok) return void(ok = false);
  hanz.x1_used = n;
}

MOLECULE& MOLECULE::operator=(const MOLECULE& other) {
  if (this == &other) return *this;

  name = other.name;
  // The comma expression clears ok first and then returns *this; the checks below use the same
  // form.
  if (!name.ok) return ok = false, *this;
  atom_anz = other.atom_anz;
  h_anz = other.h_anz;

  valence_hist = other.valence_hist;
  if (!valence_hist.ok) return ok = false, *this;
  atom_names = other.atom_names;
  if (!atom_names.ok) return ok = false, *this;
  charge = other.charge;
  with_charges = other.with_charges;
  charges = other.charges;
  if (!charges.ok) return ok = false, *this;
  with_radicals = other.with_radicals;
  radicals = other.radicals;
  if (!radicals.ok) return ok = false, *this;
  valenz = other.valenz;
  if (!valenz.ok) return ok = false, *this;
  max_valenz = other.max_valenz;
  max_bond = other.max_bond;
  nb = other.nb;
  if (!nb.ok) return ok = false, *this;
  mult = other.mult;
  if (!mult.ok) return ok = false, *this;
  hanz = other.hanz;
  if (!hanz.ok) return ok = false, *this;

  with_2d = other.with_2d;
  // The flag just copied decides. Without coordinates in the source the tables are emptied, so
  // that none of this molecule's former positions survive beside the new atoms.
  if (with_2d) {
    h_xy = other.h_xy;
    xy = other.xy;
  } else {
    Empty(h_xy);
    Empty(xy);
  }
  with_3d = other.with_3d;
  if (with_3d) {
    xyz = other.xyz;
    h_xyz = other.h_xyz;
  } else {
    Empty(xyz);
    Empty(h_xyz);
  }
  if (!xy.ok || !h_xy.ok || !xyz.ok || !h_xyz.ok) return ok = false, *this;

  extra_lists = other.extra_lists;
  if (!extra_lists.ok) ok = false;
  return *this;
}

// Compares the stored form, not the structure: the same graph with its atoms numbered differently
// is unequal. The name and the 2D and 3D coordinates are left out, so molecules that differ only
// there are equal.
bool MOLECULE::operator==(const MOLECULE& other) const {
  if (atom_anz != other.atom_anz || h_anz != other.h_anz) return false;
  if (!(valence_hist == other.valence_hist)) return false;
  if (!(atom_names == other.atom_names)) return false;
  if (charge != other.charge || with_charges != other.with_charges) return false;
  // Both flags agree by now; when they are off, the contents of the charge vectors do not count.
  if (with_charges && !(charges == other.charges)) return false;
  if (with_radicals != other.with_radicals) return false;
  if (with_radicals && radicals != other.radicals) return false;
  if (!(valenz == other.valenz)) return false;
  if (max_valenz != other.max_valenz || max_bond != other.max_bond) return false;
  if (!(nb == other.nb) || !(mult == other.mult)) return false;
  if (!(hanz == other.hanz)) return false;
  return extra_lists == other.extra_lists;
}

// The wildcard frees only the name here, on either side. Valence, charge and radical state must
// still fit, whereas ATOMTYP::Matches accepts "A" without looking at them.
bool MOLECULE::AtomtypesKomp(int i, const ATOMTYP& t) const {
  const STRING_TG& atom_name = atom_names(KPOS, i);
  if (atom_name != t.name && atom_name != "A" && t.name != "A") return false;
  // The type holds the total valence, so the hydrogens are added: 3 hydrogens and a valenz of 1
  // fit a type of valence 4.
  if (hanz(KPOS, i) + valenz(KPOS, i) != t.valence) return false;
  // A molecule without charges fits a type of any charge; the next test treats radicals likewise.
  if (with_charges && charges(KPOS, i) != t.charge) return false;
  // The molecule keeps one bit per atom, so any nonzero radical value of the type counts as set.
  if (with_radicals && radicals(KPOS, i) != (t.radical != 0)) return false;
  return true;
}
