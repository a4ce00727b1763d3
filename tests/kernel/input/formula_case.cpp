/*
 * Turns compact formula descriptions into input records, passes records through text, and compares
 * two records item by item. FillInput sizes the record's lists, which count from 1, before it
 * writes the values taken from vectors that count from 0. WriteToString and ReadFromString use the
 * record's stream operators, so a record can be written, read back and handed to ExpectSameRecord.
 * That comparison looks at the values of an optional item only when its switch is on in the first
 * record.
 */
#include "formula_case.h"

#include <gtest/gtest.h>

#include <sstream>

namespace input_testing {

namespace {

// Allocation and the used length are separate steps here: x1_used is set by hand, and loops over
// the record run to it.
template <class T>
void SizeList(VEK_1D<T>& v, int n) {
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
}

// Sets the length of one row; the number of rows must have been set before, as SizeRows does.
template <class T>
void SizeRow(VEK_2D<T>& v, int i, int k) {
  v.ReAlloc(KPOS, i, k);
  v.X2Used(KPOS, i) = k;
}

// Sets only the number of rows. Each row still needs its own SizeRow before elements are written.
void SizeRows(VEK_2D<int16_t>& v, int n) {
  v.ReAlloc(KPOS, n);
  v.X1Used() = n;
}

// Takes over the type itself but not its count range, which FillInput stores separately in
// atomtyp_min and atomtyp_max. The numbers are narrowed to 8 bits without a check, so they must
// lie within -128..127.
ATOMTYP MakeType(const TypeSpec& t) {
  ATOMTYP a;
  a.name = t.name.c_str();
  a.charge = static_cast<int8_t>(t.charge);
  a.radical = static_cast<int8_t>(t.radical);
  a.valence = static_cast<int8_t>(t.valence);
  return a;
}

}  // namespace

// Rule vectors that are not empty must have one entry per name, and the per-type ones also one per
// type, since they are indexed without a check. Most numbers are narrowed to 16 bits, so test
// values have to stay small.
void FillInput(const FormulaSpec& spec, INPUTFILE40& r) {
  const int n = static_cast<int>(spec.names.size());
  r.charge = static_cast<int16_t>(spec.charge);
  r.radikal = spec.radikal;
  r.max_bond = static_cast<int8_t>(spec.max_bond);
  r.with_charge_splitting = spec.with_charge_splitting;
  r.max_charge_atoms = spec.max_charge_atoms;
  r.with_atom_anz = spec.with_atom_anz;
  r.atom_min = spec.atom_min;
  r.atom_max = spec.atom_max;
  r.with_edge_anz = spec.with_edge_anz;
  r.kant_min = spec.kant_min;
  r.kant_max = spec.kant_max;

  r.atomnamen.ReAlloc(KPOS, n);
  r.atomnamen.x1_used = n;
  SizeList(r.atom_min_anz, n);
  SizeList(r.atom_max_anz, n);
  // Rows are counted here and sized one by one in the loop below, because names may have different
  // numbers of types.
  r.atomtypen.ReAlloc(KPOS, n);
  r.atomtypen.X1Used() = n;
  SizeRows(r.atomtyp_min, n);
  SizeRows(r.atomtyp_max, n);
  for (int i = 1; i <= n; ++i) {
    const NameSpec& ns = spec.names[i - 1];
    r.atomnamen(KPOS, i) = ns.name.c_str();
    r.atom_min_anz(KPOS, i) = static_cast<int16_t>(ns.lo);
    r.atom_max_anz(KPOS, i) = static_cast<int16_t>(ns.hi);
    const int t = static_cast<int>(ns.types.size());
    r.atomtypen.ReAlloc(KPOS, i, t);
    r.atomtypen.X2Used(KPOS, i) = t;
    SizeRow(r.atomtyp_min, i, t);
    SizeRow(r.atomtyp_max, i, t);
    for (int j = 1; j <= t; ++j) {
      r.atomtypen(KPOS, i, j) = MakeType(ns.types[j - 1]);
      r.atomtyp_min(KPOS, i, j) = static_cast<int16_t>(ns.types[j - 1].lo);
      r.atomtyp_max(KPOS, i, j) = static_cast<int16_t>(ns.types[j - 1].hi);
    }
  }

  // The switch follows from whether there are groups. Without any, g is 0 and the lists are still
  // set to length 0, so a record filled before keeps no old groups in use.
  r.with_name_logic = !spec.name_groups.empty();
  const int g = static_cast<int>(spec.name_groups.size());
  SizeRows(r.na_logo, g);
  SizeList(r.na_logo_min, g);
  SizeList(r.na_logo_max, g);
  for (int i = 1; i <= g; ++i) {
    const Group& grp = spec.name_groups[i - 1];
    SizeRow(r.na_logo, i, static_cast<int>(grp.members.size()));
    for (int j = 1; j <= static_cast<int>(grp.members.size()); ++j)
      r.na_logo(KPOS, i, j) = static_cast<int16_t>(grp.members[j - 1]);
    r.na_logo_min(KPOS, i) = static_cast<int16_t>(grp.lo);
    r.na_logo_max(KPOS, i) = static_cast<int16_t>(grp.hi);
  }

  r.with_type_logic = !spec.type_groups.empty();
  const int tg = static_cast<int>(spec.type_groups.size());
  r.typ_logo.ReAlloc(KPOS, tg);
  r.typ_logo.X1Used() = tg;
  SizeList(r.typ_logo_min, tg);
  SizeList(r.typ_logo_max, tg);
  for (int i = 1; i <= tg; ++i) {
    const TypeGroup& grp = spec.type_groups[i - 1];
    const int k = static_cast<int>(grp.members.size());
    r.typ_logo.ReAlloc(KPOS, i, k);
    r.typ_logo.X2Used(KPOS, i) = k;
    // Members already count names and types from 1, so they are copied unshifted; only the
    // position in the vector is moved by one.
    for (int j = 1; j <= k; ++j) r.typ_logo(KPOS, i, j) = INT_PAIR{grp.members[j - 1].first, grp.members[j - 1].second};
    r.typ_logo_min(KPOS, i) = static_cast<int16_t>(grp.lo);
    r.typ_logo_max(KPOS, i) = static_cast<int16_t>(grp.hi);
  }

  r.with_h_pro_name = !spec.h_pro_name.empty();
  // Sized to one entry per name even when the rule is off; the values are then simply not written.
  SizeList(r.H_pro_Name_min, n);
  SizeList(r.H_pro_Name_max, n);
  // The switch belongs in the condition: when it is off, the vector in the description is empty
  // and indexing it would run out of range.
  for (int i = 1; i <= n && r.with_h_pro_name; ++i) {
    r.H_pro_Name_min(KPOS, i) = static_cast<int16_t>(spec.h_pro_name[i - 1].first);
    r.H_pro_Name_max(KPOS, i) = static_cast<int16_t>(spec.h_pro_name[i - 1].second);
  }

  // On as soon as there is a row per name, even if all the rows are empty.
  r.with_h_distribution_names = !spec.name_h.empty();
  SizeRows(r.name_H, n);
  SizeRows(r.name_H_min, n);
  SizeRows(r.name_H_max, n);
  for (int i = 1; i <= n; ++i) {
    const std::vector<HEntry> none;
    // Both branches are const lvalues of the same type, so this binds without a copy. With the
    // rule off, the row is empty, k is 0 and the three lists get rows of length 0.
    const std::vector<HEntry>& row = r.with_h_distribution_names ? spec.name_h[i - 1] : none;
    const int k = static_cast<int>(row.size());
    SizeRow(r.name_H, i, k);
    SizeRow(r.name_H_min, i, k);
    SizeRow(r.name_H_max, i, k);
    for (int j = 1; j <= k; ++j) {
      r.name_H(KPOS, i, j) = static_cast<int16_t>(row[j - 1].h);
      r.name_H_min(KPOS, i, j) = static_cast<int16_t>(row[j - 1].lo);
      r.name_H_max(KPOS, i, j) = static_cast<int16_t>(row[j - 1].hi);
    }
  }

  r.with_h_pro_type = !spec.h_pro_typ.empty();
  SizeRows(r.H_pro_Typ_min, n);
  SizeRows(r.H_pro_Typ_max, n);
  for (int i = 1; i <= n; ++i) {
    const int t = static_cast<int>(spec.names[i - 1].types.size());
    SizeRow(r.H_pro_Typ_min, i, t);
    SizeRow(r.H_pro_Typ_max, i, t);
    // As above, the bounds are read only when the rule is on, while the rows always get their
    // length.
    for (int j = 1; j <= t && r.with_h_pro_type; ++j) {
      r.H_pro_Typ_min(KPOS, i, j) = static_cast<int16_t>(spec.h_pro_typ[i - 1][j - 1].first);
      r.H_pro_Typ_max(KPOS, i, j) = static_cast<int16_t>(spec.h_pro_typ[i - 1][j - 1].second);
    }
  }

  r.with_h_distribution_types = !spec.typ_h.empty();
  // The three arrays get the same shape, so one index m reaches the hydrogen number and both its
  // bounds. Sizes are set from the outside in: names, then types of a name, then entries of a
  // type.
  for (VEK_3D<int16_t>* v : {&r.typ_H, &r.typ_H_min, &r.typ_H_max}) {
    v->ReAlloc(KPOS, n);
    v->x1_used = n;
  }
  for (int i = 1; i <= n; ++i) {
    const int t = static_cast<int>(spec.names[i - 1].types.size());
    for (VEK_3D<int16_t>* v : {&r.typ_H, &r.typ_H_min, &r.typ_H_max}) {
      v->ReAlloc(KPOS, i, t);
      v->X2Used(KPOS, i) = t;
    }
    for (int j = 1; j <= t; ++j) {
      const std::vector<HEntry> none;
      const std::vector<HEntry>& cell = r.with_h_distribution_types ? spec.typ_h[i - 1][j - 1] : none;
      const int k = static_cast<int>(cell.size());
      for (VEK_3D<int16_t>* v : {&r.typ_H, &r.typ_H_min, &r.typ_H_max}) {
        // The innermost length may differ from type to type and is 0 where there are no entries.
        v->ReAlloc(KPOS, i, j, k);
        v->X3Used(KPOS, i, j) = k;
      }
      for (int m = 1; m <= k; ++m) {
        r.typ_H(KPOS, i, j, m) = static_cast<int16_t>(cell[m - 1].h);
        r.typ_H_min(KPOS, i, j, m) = static_cast<int16_t>(cell[m - 1].lo);
        r.typ_H_max(KPOS, i, j, m) = static_cast<int16_t>(cell[m - 1].hi);
      }
    }
  }
}

std::string WriteToString(INPUTFILE40& r) {
  std::ostringstream out;
  out << r;
  return out.str();
}

// Success is taken from lese_ok, which belongs to the record, and not from the state of the
// stream.
bool ReadFromString(const std::string& text, INPUTFILE40& r) {
  std::istringstream in(text);
  in >> r;
  return r.lese_ok;
}

namespace {

// Sizes are checked with ASSERT, because the loops index b with the bounds of a. A mismatch ends
// this helper only, so the caller goes on to its next item.
template <class T>
void ExpectSameMatrix(const MATRIX<T>& a, const MATRIX<T>& b, const char* what) {
  ASSERT_EQ(a.X1Used(), b.X1Used()) << what;
  for (int i = 1; i <= a.X1Used(); ++i) {
    ASSERT_EQ(a.X2Used(KPOS, i), b.X2Used(KPOS, i)) << what << " row " << i;
    for (int j = 1; j <= a.X2Used(KPOS, i); ++j)
      EXPECT_TRUE(a(KPOS, i, j) == b(KPOS, i, j)) << what << " (" << i << "," << j << ")";
  }
}

// The same scheme with one more level: each length is confirmed before the level below it is
// indexed.
void ExpectSame3D(const VEK_3D<int16_t>& a, const VEK_3D<int16_t>& b, const char* what) {
  ASSERT_EQ(a.x1_used, b.x1_used) << what;
  for (int i = 1; i <= a.x1_used; ++i) {
    ASSERT_EQ(a.X2Used(KPOS, i), b.X2Used(KPOS, i)) << what << " plane " << i;
    for (int j = 1; j <= a.X2Used(KPOS, i); ++j) {
      ASSERT_EQ(a.X3Used(KPOS, i, j), b.X3Used(KPOS, i, j)) << what << " cell " << i << "," << j;
      for (int m = 1; m <= a.X3Used(KPOS, i, j); ++m)
        EXPECT_EQ(a(KPOS, i, j, m), b(KPOS, i, j, m)) << what << " (" << i << "," << j << "," << m << ")";
    }
  }
}

// Equality expressed through the order alone: neither number is less than the other.
bool SameBig(const LANGZAHL& a, const LANGZAHL& b) { return !(a < b) && !(b < a); }

}  // namespace

// Expects records named a and b in scope. The do-while makes it a single statement, so it can
// stand after an if without braces, and #member puts the item's name into the failure message.
#define SAME(member) do { EXPECT_TRUE(a.member == b.member) << #member; } while (0)
#define SAME_MATRIX(member) ExpectSameMatrix(a.member, b.member, #member)

// For each optional item the switch is compared first and its values only if it is on in a. Two
// records with charge splitting off therefore count as the same even if max_charge_atoms is 0 in
// one and 2 in the other. If the switches differ, that alone is a failure. A new item has to be
// added here, under its switch if it has one, or differences in it go unnoticed.
void ExpectSameRecord(const INPUTFILE40& a, const INPUTFILE40& b) {
  SAME(isopoints);
  SAME(gen_method);
  SAME(hash_to_disk);
  SAME(comp_max);
  SAME(save_max);
  SAME(charge);
  SAME(with_charge_splitting);
  if (a.with_charge_splitting) SAME(max_charge_atoms);
  SAME(radikal);
  SAME(max_bond);
  SAME(with_atom_anz);
  if (a.with_atom_anz) {
    SAME(atom_min);
    SAME(atom_max);
  }
  SAME(with_edge_anz);
  if (a.with_edge_anz) {
    SAME(kant_min);
    SAME(kant_max);
  }
  SAME(atomnamen);
  SAME(atom_min_anz);
  SAME(atom_max_anz);
  SAME(with_name_logic);
  if (a.with_name_logic) {
    SAME(na_logo);
    SAME(na_logo_min);
    SAME(na_logo_max);
  }
  SAME_MATRIX(atomtypen);
  SAME(atomtyp_min);
  SAME(atomtyp_max);
  SAME(with_type_logic);
  if (a.with_type_logic) {
    SAME_MATRIX(typ_logo);
    SAME(typ_logo_min);
    SAME(typ_logo_max);
  }
  SAME(with_h_pro_name);
  if (a.with_h_pro_name) {
    SAME(H_pro_Name_min);
    SAME(H_pro_Name_max);
  }
  SAME(with_h_distribution_names);
  if (a.with_h_distribution_names) {
    SAME(name_H);
    SAME(name_H_min);
    SAME(name_H_max);
  }
  SAME(with_h_pro_type);
  if (a.with_h_pro_type) {
    SAME(H_pro_Typ_min);
    SAME(H_pro_Typ_max);
  }
  SAME(with_h_distribution_types);
  if (a.with_h_distribution_types) {
    // The three arrays are checked separately, so a failure names the one that differs.
    ExpectSame3D(a.typ_H, b.typ_H, "typ_H");
    ExpectSame3D(a.typ_H_min, b.typ_H_min, "typ_H_min");
    ExpectSame3D(a.typ_H_max, b.typ_H_max, "typ_H_max");
  }
  SAME(with_hybrid);
  if (a.with_hybrid) {
    SAME(hybrid_namen);
    SAME(hybrid);
    SAME(hybrid_h_anz);
    SAME(hybrid_min);
    SAME(hybrid_max);
  }
  SAME(with_ring_anz);
  if (a.with_ring_anz) {
    SAME(ring_limits_min);
    SAME(ring_limits_max);
    SAME(ring_anz_min);
    SAME(ring_anz_max);
  }
  SAME(with_cycle_anz);
  if (a.with_cycle_anz) {
    SAME(cycle_limits_min);
    SAME(cycle_limits_max);
    SAME(cycle_anz_min);
    SAME(cycle_anz_max);
  }
  SAME(with_bond_anz);
  if (a.with_bond_anz) {
    SAME(bondtest_abst);
    SAME(bondtest_faktor);
    SAME_MATRIX(bond_sets_x);
    SAME_MATRIX(bond_sets_y);
    SAME(b_min);
    SAME(b_max);
    SAME(b_mult);
    SAME(b_type);
  }
  SAME(with_subformel_names);
  if (a.with_subformel_names) {
    SAME_MATRIX(subf_names);
    SAME(subf_names_anz);
    SAME(subf_names_min);
    SAME(subf_names_max);
  }
  SAME(with_subformel_types);
  if (a.with_subformel_types) {
    SAME_MATRIX(subf_types);
    SAME(subf_types_anz);
    SAME(subf_types_min);
    SAME(subf_types_max);
  }
  SAME(with_sprune_names);
  if (a.with_sprune_names) {
    SAME(sprune_names);
    SAME(sprune_names_bahn_min);
    SAME(sprune_names_bahn_max);
    SAME(sprune_names_test_abst);
  }
  SAME(with_sprune_types);
  if (a.with_sprune_types) {
    SAME(sprune_types);
    SAME(sprune_types_bahn_min);
    SAME(sprune_types_bahn_max);
    SAME(sprune_types_test_abst);
  }
  SAME(with_aut_order);
  if (a.with_aut_order) {
    // The wide numbers go through SameBig, which needs nothing but their less-than operator.
    EXPECT_TRUE(SameBig(a.aut_order_min, b.aut_order_min)) << "aut_order_min";
    EXPECT_TRUE(SameBig(a.aut_order_max, b.aut_order_max)) << "aut_order_max";
  }
  SAME(filter_aromatic_doublettes);
  SAME(with_arom_bond_anz);
  if (a.with_arom_bond_anz) {
    SAME(arom_bond_min);
    SAME(arom_bond_max);
  }
  SAME(with_substr_list);
  if (a.with_substr_list) {
    SAME(closed_substructures);
    // This ASSERT and the one in the loop return from the whole comparison, so the items after
    // them are not looked at once the file lists differ in shape.
    ASSERT_EQ(a.substr_files.X1Used(), b.substr_files.X1Used());
    for (int i = 1; i <= a.substr_files.X1Used(); ++i) {
      ASSERT_EQ(a.substr_files.X2Used(KPOS, i), b.substr_files.X2Used(KPOS, i));
      for (int j = 1; j <= a.substr_files.X2Used(KPOS, i); ++j) {
        // Compares the text of what GetAbs returns for each file, not the stored members
        // themselves.
        EXPECT_STREQ(a.substr_files(KPOS, i, j).GetAbs().Text(), b.substr_files(KPOS, i, j).GetAbs().Text())
            << "substr_files(" << i << "," << j << ")";
      }
    }
    SAME(is_makro);
    SAME(substr_min);
    SAME(substr_max);
    SAME(substr_test_abst);
    SAME(min_aus_zeile);
    SAME(max_aus_zeile);
  }
}

}  // namespace input_testing
