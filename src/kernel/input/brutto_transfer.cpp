/*
 * Fills a formula section by section, each governed by its own switch in the input. A section that
 * is on is copied as it stands; one that is off gets neutral contents, so that a reused
 * BRUTTO_WEICH keeps no old restriction active. Names and types are copied unconditionally,
 * because their counts give the default tables their shape. TesteInput later walks these tables by
 * the same counts and relies on each row being there, even an empty one.
 */
#include "kernel/input/brutto_transfer.h"

#include <algorithm>
#include <limits>

namespace {

// Saturates where a bare cast would wrap: 40000 becomes 32767, not -25536.
int16_t Narrow(int32_t v) {
  return static_cast<int16_t>(
      std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

void TransferFormula(const INPUTFILE40& in, BRUTTO_WEICH& bw) {
  bw.charge = in.charge;
  bw.radikal = Narrow(in.radikal);
  bw.max_bond = in.max_bond;
  bw.with_charge_splitting = in.with_charge_splitting;
  // The old value stays in place when the switch is off, so readers must test the flag first, as
  // LargestAtomCount does with atom_max.
  if (in.with_charge_splitting) bw.max_charge_atoms = Narrow(in.max_charge_atoms);
  bw.with_atom_anz = in.with_atom_anz;
  if (in.with_atom_anz) {
    bw.atom_min = Narrow(in.atom_min);
    bw.atom_max = Narrow(in.atom_max);
  }
  bw.with_edge_anz = in.with_edge_anz;
  if (in.with_edge_anz) {
    bw.kant_min = Narrow(in.kant_min);
    bw.kant_max = Narrow(in.kant_max);
  }

  bw.atomnamen = in.atomnamen;
  bw.atom_min_anz = in.atom_min_anz;
  bw.atom_max_anz = in.atom_max_anz;
  bw.atomtypen = in.atomtypen;
  bw.atomtyp_min = in.atomtyp_min;
  bw.atomtyp_max = in.atomtyp_max;

  if (in.with_name_logic) {
    bw.na_logo = in.na_logo;
    bw.na_logo_min = in.na_logo_min;
    bw.na_logo_max = in.na_logo_max;
  } else {
    // Zero rows are enough to disable the logic, since TesteInput loops up to X1Used; the old min
    // and max vectors are then left unread there.
    bw.na_logo.X1Used() = 0;
  }
  if (in.with_type_logic) {
    bw.typ_logo = in.typ_logo;
    bw.typ_logo_min = in.typ_logo_min;
    bw.typ_logo_max = in.typ_logo_max;
  } else {
    bw.typ_logo.X1Used() = 0;
  }

  const int32_t n = in.atomnamen.x1_used;
  if (in.with_h_pro_name) {
    bw.H_pro_Name_min = in.H_pro_Name_min;
    bw.H_pro_Name_max = in.H_pro_Name_max;
  } else {
    // Each name still needs an entry, because TesteInput adds up these bounds without knowing the
    // switch. Zero as minimum demands nothing.
    bw.H_pro_Name_min.ReAlloc(KPOS, n);
    bw.H_pro_Name_max.ReAlloc(KPOS, n);
    bw.H_pro_Name_min.x1_used = n;
    bw.H_pro_Name_max.x1_used = n;
    for (int32_t i = 1; i <= n; ++i) {
      bw.H_pro_Name_min(KPOS, i) = 0;
      bw.H_pro_Name_max(KPOS, i) = kNoHydrogenBound;
    }
  }

  if (in.with_h_distribution_names) {
    bw.name_H = in.name_H;
    bw.name_H_min = in.name_H_min;
    bw.name_H_max = in.name_H_max;
  } else {
    for (VEK_2D<int16_t>* v : {&bw.name_H, &bw.name_H_min, &bw.name_H_max}) {
      v->ReAlloc(KPOS, n);
      v->X1Used() = n;
      // The row exists but lists no hydrogen counts, which TesteInput reads as no demand for this
      // name.
      for (int32_t i = 1; i <= n; ++i) v->X2Used(KPOS, i) = 0;
    }
  }

  if (in.with_h_pro_type) {
    bw.H_pro_Typ_min = in.H_pro_Typ_min;
    bw.H_pro_Typ_max = in.H_pro_Typ_max;
  } else {
    for (VEK_2D<int16_t>* v : {&bw.H_pro_Typ_min, &bw.H_pro_Typ_max}) {
      v->ReAlloc(KPOS, n);
      v->X1Used() = n;
    }
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t t = in.atomtypen.X2Used(KPOS, i);
      // Rows differ in length, one entry per type of name i, so each is sized separately after the
      // outer dimension.
      bw.H_pro_Typ_min.ReAlloc(KPOS, i, t);
      bw.H_pro_Typ_max.ReAlloc(KPOS, i, t);
      bw.H_pro_Typ_min.X2Used(KPOS, i) = t;
      bw.H_pro_Typ_max.X2Used(KPOS, i) = t;
      for (int32_t j = 1; j <= t; ++j) {
        bw.H_pro_Typ_min(KPOS, i, j) = 0;
        bw.H_pro_Typ_max(KPOS, i, j) = kNoHydrogenBound;
      }
    }
  }

  if (in.with_h_distribution_types) {
    bw.typ_H = in.typ_H;
    bw.typ_H_min = in.typ_H_min;
    bw.typ_H_max = in.typ_H_max;
  } else {
    for (VEK_3D<int16_t>* v : {&bw.typ_H, &bw.typ_H_min, &bw.typ_H_max}) {
      v->ReAlloc(KPOS, n);
      v->x1_used = n;
      for (int32_t i = 1; i <= n; ++i) {
        const int32_t t = in.atomtypen.X2Used(KPOS, i);
        v->ReAlloc(KPOS, i, t);
        v->X2Used(KPOS, i) = t;
        // The third level stays empty: every name and type pair can be asked for its count and
        // answers zero.
        for (int32_t j = 1; j <= t; ++j) v->X3Used(KPOS, i, j) = 0;
      }
    }
  }
}
