// The canonically renumbered copy of the last numbered molecule.
#include <algorithm>
#include <cstdint>

#include "kernel/symmetry/can_num.h"
#include "kernel/foundation/one_based.h"

namespace {

// Empties a coordinate table (the canonical form carries no coordinates).
void Empty(VEK_2D<int16_t>& t) {
  if (t.X1Dim() > 0) t = VEK_2D<int16_t>();
  t.X1Used() = 0;
}

// Equal texts, for the short names a renumbered copy mostly finds in place.
bool SameText(const char* a, const char* b) {
  while (*a == *b) {
    if (*a == 0) return true;
    ++a;
    ++b;
  }
  return false;
}

}  // namespace

bool CAN_NUM::GetCanonMol(MOLECULE* T) {
  if (T != M_) return WriteCanonMol(*T);
  // The copy reads the numbered molecule while it writes: build it aside.
  MOLECULE copy;
  if (!WriteCanonMol(copy)) return false;
  *T = copy;
  return T->ok;
}

bool CAN_NUM::WriteCanonMol(MOLECULE& T) {
  const MOLECULE& M = *M_;
  const int n = n_;
  T.name = M.name;
  T.atom_anz = M.atom_anz;
  T.h_anz = M.h_anz;
  T.charge = M.charge;
  T.with_charges = M.with_charges;
  T.with_radicals = M.with_radicals;

  // Per-atom members for n atoms. Storage only grows (the comparisons read
  // the used parts), except the radical set, whose size is compared.
  T.atom_names.ReAlloc("can_num", __LINE__, n);
  T.atom_names.x1_used = n;
  if (M.with_charges) {
    T.charges.ReAlloc("can_num", __LINE__, n);
    T.charges.x1_used = n;
  } else {
    T.charges.FREE();
    T.charges.x1_used = 0;
  }
  if (M.with_radicals) {
    if (T.radicals.Dim() != n) {
      T.radicals.FREE();
      T.radicals.ReAlloc("can_num", __LINE__, n);
    }
    T.radicals.Clear();
  } else {
    T.radicals.FREE();
  }
  T.valenz.ReAlloc("can_num", __LINE__, n);
  T.valenz.x1_used = n;
  T.hanz.ReAlloc("can_num", __LINE__, n);
  T.hanz.x1_used = n;
  T.nb.REALLOC("can_num", __LINE__, n, n);
  T.nb.X1Used() = n;
  T.mult.REALLOC("can_num", __LINE__, n, n);
  T.mult.X1Used() = n;
  if (!T.atom_names.ok || !T.charges.ok || !T.radicals.ok || !T.valenz.ok || !T.hanz.ok || !T.nb.ok || !T.mult.ok)
    return false;

  int largest_valenz = 0;
  if (n > 0) {
    const int* best = OneBased(best_, "can_num");
    int* number = OneBased(new_number_, "can_num");
    for (int v = 1; v <= n; ++v) number[best[v]] = v;
    // Views of the per-atom members; the checked access of element n covers
    // the range.
    const STRING_TG* old_names = &M.atom_names("can_num", __LINE__, n) - n;
    STRING_TG* names = &T.atom_names("can_num", __LINE__, n) - n;
    const int8_t* old_valenz = &M.valenz("can_num", __LINE__, n) - n;
    const int8_t* old_hanz = &M.hanz("can_num", __LINE__, n) - n;
    int8_t* valenz = &T.valenz("can_num", __LINE__, n) - n;
    int8_t* hanz = &T.hanz("can_num", __LINE__, n) - n;
    const int8_t* old_charges = M.with_charges ? &M.charges("can_num", __LINE__, n) - n : nullptr;
    int8_t* charges = M.with_charges ? &T.charges("can_num", __LINE__, n) - n : nullptr;
    const int32_t* degrees = OneBasedUsed(neighbours_, "can_num");
    int32_t* nb_used = OneBasedUsed(T.nb, "can_num");
    int32_t* mult_used = OneBasedUsed(T.mult, "can_num");
    for (int v = 1; v <= n; ++v) {
      const int old = best[v];
      STRING_TG& name = names[v];
      const STRING_TG& old_name = old_names[old];
      if (!SameText(name.Text(), old_name.Text())) name = old_name;
      if (!name.ok) return false;
      if (old_charges != nullptr) charges[v] = old_charges[old];
      if (M.with_radicals && M.radicals("can_num", __LINE__, old)) T.radicals.Set("can_num", __LINE__, v);
      valenz[v] = old_valenz[old];
      largest_valenz = std::max(largest_valenz, static_cast<int>(old_valenz[old]));
      hanz[v] = old_hanz[old];
      // Bonds to higher new numbers, in increasing order.
      const int degree = degrees[old];
      const int16_t* nbrs = neighbour_rows_[static_cast<size_t>(old)];
      const char* mrow = matrix_rows_[static_cast<size_t>(old)];
      int16_t* nb = OneBased(T.nb, v, "can_num");
      int8_t* mult = OneBased(T.mult, v, "can_num");
      int len = 0;
      for (int k = 1; k <= degree; ++k) {
        const int w = number[nbrs[k]];
        if (w <= v) continue;
        const int8_t m = static_cast<int8_t>(mrow[nbrs[k]]);
        int at = ++len;
        while (at > 1 && nb[at - 1] > w) {
          nb[at] = nb[at - 1];
          mult[at] = mult[at - 1];
          --at;
        }
        nb[at] = static_cast<int16_t>(w);
        mult[at] = m;
      }
      nb_used[v] = len;
      mult_used[v] = len;
    }
  }

  T.max_valenz = M.max_valenz;
  T.max_bond = static_cast<int16_t>(max_bond_);
  // Valence distribution: entry k counts the atoms of valenz k, entry 1 also
  // the hydrogens; its used length is max_valenz, but at least 1 so that the
  // hydrogens' entry is in use (as the byte record reads it back: a form of
  // bond-order sums all 0 must equal its stored copy).
  const int hist = std::max({largest_valenz, static_cast<int>(M.max_valenz), 1});
  T.valence_hist.ReAlloc("can_num", __LINE__, hist);
  if (!T.valence_hist.ok) return false;
  int16_t* h = OneBased(T.valence_hist, "can_num");
  for (int k = 1; k <= hist; ++k) h[k] = 0;
  const int8_t* valenz = n > 0 ? &T.valenz("can_num", __LINE__, n) - n : nullptr;
  for (int v = 1; v <= n; ++v) {
    const int k = valenz[v];
    if (k > 0) ++h[k];
  }
  h[1] = static_cast<int16_t>(h[1] + M.h_anz);
  T.valence_hist.x1_used = std::max(1, static_cast<int>(M.max_valenz));

  T.with_2d = false;
  T.with_3d = false;
  Empty(T.xy);
  Empty(T.h_xy);
  Empty(T.xyz);
  Empty(T.h_xyz);
  T.extra_lists.X1Used() = 0;
  return true;
}
