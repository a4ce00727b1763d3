#include "kernel/symmetry/can_num.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/one_based.h"

void CAN_NUM::Init(const char* file, int line, int dim) {
  if (dim < 1) FatalStop(file, line, "CAN_NUM::Init mit dim < 1\n");
  if (dim <= dim_) return;
  const int levels = dim + 1;
  automorphisms_.REALLOC("can_num", __LINE__, std::max(10, automorphisms_.X1Dim()), dim);
  best_.ReAlloc("can_num", __LINE__, dim);
  best_.x1_used = dim;
  prefix_.REALLOC("can_num", __LINE__, levels, dim);
  splitters_.REALLOC("can_num", __LINE__, levels, dim);
  mult_matrix_.REALLOC("can_num", __LINE__, dim, dim);
  lab_.REALLOC("can_num", __LINE__, levels, dim);
  cell_end_.REALLOC("can_num", __LINE__, levels, dim);
  best_lengths_.ReAlloc("can_num", __LINE__, levels);
  current_lengths_.ReAlloc("can_num", __LINE__, levels);
  level_compare_.ReAlloc("can_num", __LINE__, levels);
  automorphism_levels_.ReAlloc("can_num", __LINE__, std::max(20, automorphisms_.X1Dim()));
  neighbours_.REALLOC("can_num", __LINE__, dim, dim);
  order_.ReAlloc("can_num", __LINE__, dim);
  name_rank_.ReAlloc("can_num", __LINE__, dim);
  name_table_.ReAlloc("can_num", __LINE__, dim);
  new_number_.ReAlloc("can_num", __LINE__, dim);
  atom_key_.ReAlloc("can_num", __LINE__, dim);
  position_.ReAlloc("can_num", __LINE__, dim);
  cell_start_.ReAlloc("can_num", __LINE__, dim);
  touched_.ReAlloc("can_num", __LINE__, dim);
  touched_masks_.ReAlloc("can_num", __LINE__, dim);
  scratch_.ReAlloc("can_num", __LINE__, dim);
  atoms_.ReAlloc("can_num", __LINE__, dim);
  bool sized = automorphisms_.ok && best_.ok && prefix_.ok && splitters_.ok && mult_matrix_.ok && lab_.ok &&
               cell_end_.ok && best_lengths_.ok && current_lengths_.ok && level_compare_.ok &&
               automorphism_levels_.ok && neighbours_.ok && order_.ok && name_rank_.ok && name_table_.ok &&
               new_number_.ok && atom_key_.ok && atoms_.ok && position_.ok && cell_start_.ok && touched_.ok &&
               touched_masks_.ok && scratch_.ok;
  for (int i = 1; sized && i <= dim; ++i) {
    VEK_1D<int16_t>& m = atoms_("can_num", __LINE__, i).mult;
    m.ReAlloc("can_num", __LINE__, dim);
    sized = m.ok;
  }
  if (!sized) {
    ok = false;
    return;
  }
  atoms_.x1_used = dim;
  dim_ = dim;
}

LABRA_TG& CAN_NUM::GetAUT() {
  if (!mitAUT_) FatalStop("CAN_NUM::GetAUT()\tmit mitAUT==FALSCH !\n");
  return group_;
}

void CAN_NUM::Run(MOLECULE* M, bool mitAUT, bool geometry) {
  M_ = M;
  mitAUT_ = mitAUT;
  geometry_ = geometry;
  n_ = std::max(0, M->atom_anz - M->h_anz);
  automorphisms_.X1Used() = 0;
  max_bond_ = 0;
  if (n_ == 0) {
    // Nothing to number: the canonical form is empty and so is the group.
    if (mitAUT) group_.MakeEmpty();
    return;
  }
  if (n_ > dim_) Init("can_num", __LINE__, n_);
  if (!ok) return;
  if (mitAUT) {
    group_.Init(n_);
    if (!group_.ok) {
      ok = false;
      return;
    }
  }
  CheckMaxBond();
  InitPartition();
  if (!ok) return;
  parting_level_ = kNoParting;
  first_path_ = true;
  Refine(1);
  if (prefix_.X2Used("can_num", __LINE__, 1) < n_) {
    (void)Search(1);
  } else {
    const int* pre = OneBased(prefix_, 1, "can_num");
    int* best = OneBased(best_, "can_num");
    for (int i = 1; i <= n_; ++i) best[i] = pre[i];
  }
  if (ok && mitAUT) BuildAUT();
}

// The splitting runs over the multiplicities 0..max_bond_, so max_bond_ must
// cover every stored bond. A record whose field disagrees (the aromatic mark 7
// written without raising it, above all) is numbered with the real maximum.
bool CAN_NUM::CheckMaxBond() {
  const MOLECULE& M = *M_;
  int real = 0;
  for (int i = 1; i <= n_; ++i) {
    const int len = M.nb.X2Used("can_num", __LINE__, i);
    for (int k = 1; k <= len; ++k)
      real = std::max(real, static_cast<int>(static_cast<uint8_t>(M.mult("can_num", __LINE__, i, k))));
  }
  max_bond_ = real;
  if (real == M.max_bond) return true;
  if (!max_bond_warned_) {
    max_bond_warned_ = true;
    AppendWarningFile("CAN_NUM::Run: M->max_bond ist inkorrekt !\n");
  }
  return false;
}

void CAN_NUM::InitPartition() {
  const MOLECULE& M = *M_;
  const int n = n_;
  // Symmetric lists and matrix. A bond listed twice (at both atoms) or with
  // multiplicity 0 enters once or not at all, so rows never overflow.
  for (int i = 1; i <= n; ++i) {
    std::memset(OneBased(mult_matrix_, i, "can_num") + 1, 0, static_cast<size_t>(n));
    neighbours_.X2Used("can_num", __LINE__, i) = 0;
  }
  for (int i = 1; i <= n; ++i) {
    const int len = M.nb.X2Used("can_num", __LINE__, i);
    char* row_i = OneBased(mult_matrix_, i, "can_num");
    for (int k = 1; k <= len; ++k) {
      const int j = M.nb("can_num", __LINE__, i, k);
      const char m = M.mult("can_num", __LINE__, i, k);
      char* row_j = OneBased(mult_matrix_, j, "can_num");
      if (m == 0 || row_i[j] != 0 || j == i) continue;
      row_i[j] = m;
      row_j[i] = m;
      int& used_i = neighbours_.X2Used("can_num", __LINE__, i);
      neighbours_("can_num", __LINE__, i, ++used_i) = static_cast<int16_t>(j);
      int& used_j = neighbours_.X2Used("can_num", __LINE__, j);
      neighbours_("can_num", __LINE__, j, ++used_j) = static_cast<int16_t>(i);
    }
  }

  // Invariant records.
  for (int i = 1; i <= n; ++i) {
    CAN_NUM_ATOM& a = atoms_("can_num", __LINE__, i);
    a.atom = i;
    const STRING_TG& name = M.atom_names("can_num", __LINE__, i);
    if (a.name != name) a.name = name;
    a.charge = M.with_charges ? M.charges("can_num", __LINE__, i) : int8_t{0};
    a.radical = M.with_radicals && M.radicals("can_num", __LINE__, i) ? 1 : 0;
    a.valenz = M.valenz("can_num", __LINE__, i);
    a.hanz = M.hanz("can_num", __LINE__, i);
    const int degree = neighbours_.X2Used("can_num", __LINE__, i);
    const int16_t* nbrs = OneBased(neighbours_, i, "can_num");
    const char* row = OneBased(mult_matrix_, i, "can_num");
    int16_t* mult = OneBased(a.mult, "can_num");
    for (int k = 1; k <= degree; ++k) mult[k] = static_cast<uint8_t>(row[nbrs[k]]);
    a.mult.x1_used = degree;
    if (degree > 1) a.mult.QuickSort(1, degree);
  }
  // The rank of each atom's name in text order, so that the sort below
  // compares numbers where the record order compares names. The table holds
  // one atom per distinct name; scratch_ and position_ (Refine's) serve as
  // the table's sort order and its inverse.
  int* rank_of = OneBased(name_rank_, "can_num");
  int* table = OneBased(name_table_, "can_num");
  int names = 0;
  for (int i = 1; i <= n; ++i) {
    const STRING_TG& name = M.atom_names("can_num", __LINE__, i);
    int j = 1;
    while (j <= names && !(M.atom_names("can_num", __LINE__, table[j]) == name)) ++j;
    if (j > names) table[++names] = i;
    rank_of[i] = j;
  }
  int* by_text = OneBased(scratch_, "can_num");
  int* text_rank = OneBased(position_, "can_num");
  for (int j = 1; j <= names; ++j) by_text[j] = j;
  std::sort(by_text + 1, by_text + names + 1, [&](int x, int y) {
    return M.atom_names("can_num", __LINE__, table[x]) < M.atom_names("can_num", __LINE__, table[y]);
  });
  for (int r = 1; r <= names; ++r) text_rank[by_text[r]] = r;
  for (int i = 1; i <= n; ++i) rank_of[i] = text_rank[rank_of[i]];

  // Record order (CAN_NUM_ATOM::operator<) with the name compared by rank.
  const CAN_NUM_ATOM* records = &atoms_("can_num", __LINE__, 1) - 1;
  auto less = [records, rank_of](int x, int y) {
    const CAN_NUM_ATOM& a = records[x];
    const CAN_NUM_ATOM& b = records[y];
    if (rank_of[x] != rank_of[y]) return rank_of[x] < rank_of[y];
    if (a.charge != b.charge) return a.charge < b.charge;
    if (a.radical != b.radical) return a.radical < b.radical;
    if (a.valenz != b.valenz) return a.valenz < b.valenz;
    if (a.hanz != b.hanz) return a.hanz < b.hanz;
    return a.mult < b.mult;
  };
  int* order = OneBased(order_, "can_num");
  for (int i = 1; i <= n; ++i) order[i] = i;
  std::sort(order + 1, order + n + 1, less);

  // Classes of equal records, in record order: the partition of level 1.
  prefix_.X2Used("can_num", __LINE__, 1) = 0;
  splitters_.X2Used("can_num", __LINE__, 1) = 0;
  int* pre = OneBased(prefix_, 1, "can_num");
  int* stack = OneBased(splitters_, 1, "can_num");
  int* lab = OneBased(lab_, 1, "can_num");
  int* cell_end = OneBased(cell_end_, 1, "can_num");
  int plen = 0, slen = 0;
  int64_t* key = OneBased(atom_key_, "can_num");
  for (int s = 1; s <= n;) {
    int e = s;
    while (e < n && !less(order[s], order[e + 1])) ++e;
    const CAN_NUM_ATOM& r = records[order[s]];
    const int64_t k =
        ((static_cast<int64_t>(rank_of[order[s]]) * 256 + (r.charge + 128)) * 2 + r.radical) * 256 + (r.hanz + 128);
    for (int t = s; t <= e; ++t) {
      key[order[t]] = k;
      lab[t] = order[t];
    }
    if (e > s && (mitAUT_ || r.mult.x1_used > 0)) {
      cell_end[s] = e;
    } else {
      // a class of one, or equal isolated atoms without the group: numbered
      for (int t = s; t <= e; ++t) {
        cell_end[t] = t;
        pre[++plen] = order[t];
        stack[++slen] = order[t];
      }
    }
    s = e + 1;
  }
  prefix_.X2Used("can_num", __LINE__, 1) = plen;
  splitters_.X2Used("can_num", __LINE__, 1) = slen;
  if (!atoms_.ok) ok = false;
}

bool CAN_NUM::GrowAutomorphisms() {
  const int rows = automorphisms_.X1Dim();
  automorphisms_.REALLOC("can_num", __LINE__, 2 * rows, dim_);
  automorphism_levels_.ReAlloc("can_num", __LINE__, 2 * rows);
  return automorphisms_.ok && automorphism_levels_.ok;
}

// The group over the canonical numbering: an automorphism found at parting
// level l fixes the best path's first a atoms (a its prefix length at l) and
// moves atom a+1. Automorphisms come in order of non-increasing level, so the
// deeper levels link their orbits before a shallower one takes a target.
void CAN_NUM::BuildAUT() {
  const int n = n_;
  const int* best = OneBased(best_, "can_num");
  for (int i = 1; i <= n; ++i) {
    group_.Basis(i) = best[i];
    group_.BasisInv(best[i]) = i;
  }
  group_.ResetForest();
  const int count = automorphisms_.X1Used();
  const int* levels = OneBased(automorphism_levels_, "can_num");
  const int* best_len = OneBased(best_lengths_, "can_num");
  for (int r = 1; r <= count; ++r) {
    const int a = best_len[levels[r]];
    if (a < n) (void)group_.EnterAutomorphism("can_num", __LINE__, a + 1, automorphisms_, r);
  }
  group_.Vervollstaendige();
}
