// Kernel molecule into KBF record.
#include <cstdint>
#include <vector>

#include "kernel/convert/kbf_convert.h"

namespace {

constexpr int kMaxBondMultiplicity = 3;
// Atoms refer to their type by one byte.
constexpr int kMaxHeavyTypes = 256;

// What the record is made of, worked out before the record is touched.
struct Plan {
  int heavy = 0;
  int hydrogens = 0;
  int free_valences = 0;
  std::vector<int> open;        // per atom (1..n): valenz minus its bond ends
  std::vector<int> type_of;     // per atom: its type (0-based)
  std::vector<int> type_first;  // per type: its first atom
  std::vector<uint32_t> type_count;
};

// Row i of a coordinate table, when it holds `axes` values.
bool HasRow(const VEK_2D<int16_t>& t, int i, int axes) {
  return i >= 1 && i <= t.X1Used() && i <= t.X1Dim() && t.X2Used(KPOS, i) >= axes && t.X2Dim(KPOS, i) >= axes;
}

bool MakePlan(const MOLECULE& mol, Plan& plan) {
  const int n = mol.HeavyAtoms();
  if (n < 0 || mol.h_anz < 0) return false;
  const size_t slots = static_cast<size_t>(n) + 1;
  plan.heavy = n;
  plan.open.assign(slots, 0);
  for (int i = 1; i <= n; ++i) plan.open[i] = mol.valenz(KPOS, i);
  // seen[j] == i: atom j is listed in row i already.
  std::vector<int> seen(slots, 0);
  for (int i = 1; i <= n; ++i) {
    const int used = mol.nb.X2Used(KPOS, i);
    for (int k = 1; k <= used; ++k) {
      const int j = mol.nb(KPOS, i, k);
      const int m = mol.mult(KPOS, i, k);
      if (m < 0 || m > kMaxBondMultiplicity) return false;
      if (j <= i || j > n || seen[j] == i) return false;
      seen[j] = i;
      plan.open[i] -= m;
      plan.open[j] -= m;
    }
  }
  int hydrogens = 0;
  for (int i = 1; i <= n; ++i) {
    if (mol.hanz(KPOS, i) < 0 || plan.open[i] < 0) return false;
    hydrogens += mol.hanz(KPOS, i);
    plan.free_valences += plan.open[i];
  }
  if (hydrogens != mol.h_anz || hydrogens + plan.free_valences > Molecule::kMaxCount) return false;
  plan.hydrogens = hydrogens;

  plan.type_of.assign(slots, 0);
  for (int i = 1; i <= n; ++i) {
    const int total = mol.hanz(KPOS, i) + mol.valenz(KPOS, i);
    size_t t = 0;
    for (; t < plan.type_first.size(); ++t) {
      const int f = plan.type_first[t];
      if (mol.atom_names(KPOS, f) == mol.atom_names(KPOS, i) && mol.hanz(KPOS, f) + mol.valenz(KPOS, f) == total) break;
    }
    if (t == plan.type_first.size()) {
      if (static_cast<int>(t) == kMaxHeavyTypes) return false;
      plan.type_first.push_back(i);
      plan.type_count.push_back(0);
    }
    plan.type_of[i] = static_cast<int>(t);
    ++plan.type_count[t];
  }
  return true;
}

}  // namespace

bool Konvert_MOLECULE_to_Molecule(const MOLECULE& mol, Molecule& record) {
  Plan plan;
  if (!MakePlan(mol, plan)) return false;
  const int n = plan.heavy;
  const int heavy_types = static_cast<int>(plan.type_first.size());
  // "FV" carries the free-valence count in a list: without it a list reads
  // the record back with none, and the store refuses the record.
  const int types = heavy_types + (plan.hydrogens > 0 ? 1 : 0) + (plan.free_valences > 0 ? 1 : 0);
  if (!record.allocate(types, n, plan.hydrogens + plan.free_valences)) return false;
  record.setTypeC(types);
  record.setAtomC(n);
  record.setHC(plan.hydrogens);
  record.setFVC(plan.free_valences);
  record.setEnergy(-1.0f);
  record.setMolName(mol.name.c_str());
  for (int t = 0; t < heavy_types; ++t) {
    const int f = plan.type_first[static_cast<size_t>(t)];
    record.atomType(t).set(mol.atom_names(KPOS, f).c_str(), mol.hanz(KPOS, f) + mol.valenz(KPOS, f), 0,
                           plan.type_count[static_cast<size_t>(t)]);
  }
  int t = heavy_types;
  if (plan.hydrogens > 0) record.atomType(t++).set("H", 1, 0, static_cast<uint32_t>(plan.hydrogens));
  if (plan.free_valences > 0) record.atomType(t).set("FV", 1, 0, static_cast<uint32_t>(plan.free_valences));
  for (int i = 1; i <= n; ++i) record.atom(i - 1).set(plan.type_of[i], mol.hanz(KPOS, i), plan.open[i]);

  record.clearCtab();
  for (int i = 1; i <= n; ++i) {
    const int used = mol.nb.X2Used(KPOS, i);
    for (int k = 1; k <= used; ++k)
      record.Ctab(i - 1, mol.nb(KPOS, i, k) - 1).order = static_cast<uint32_t>(mol.mult(KPOS, i, k));
  }

  // Points: the heavy atoms, then the rows of the hydrogen table, which hold
  // per atom its hydrogens and then its open valences, as the record's slots
  // do. Fresh tables, so that no point of an earlier molecule stays behind.
  record.clear2D();
  record.clear3D();
  if (mol.with_2d) {
    if (!record.init2D()) return false;
    for (int i = 1; i <= n; ++i)
      if (HasRow(mol.xy, i, 2)) record.atom2D(i - 1).set(mol.xy(KPOS, i, 1), mol.xy(KPOS, i, 2));
    for (int k = 1; HasRow(mol.h_xy, k, 2); ++k) record.HFV2D(k - 1).set(mol.h_xy(KPOS, k, 1), mol.h_xy(KPOS, k, 2));
  }
  if (mol.with_3d) {
    if (!record.init3D()) return false;
    for (int i = 1; i <= n; ++i) {
      if (HasRow(mol.xyz, i, 3))
        record.atom3D(i - 1).set(mol.xyz(KPOS, i, 1), mol.xyz(KPOS, i, 2), mol.xyz(KPOS, i, 3));
    }
    for (int k = 1; HasRow(mol.h_xyz, k, 3); ++k)
      record.HFV3D(k - 1).set(mol.h_xyz(KPOS, k, 1), mol.h_xyz(KPOS, k, 2), mol.h_xyz(KPOS, k, 3));
  }
  return true;
}
