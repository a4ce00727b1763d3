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
  name_keys_.ReAlloc("can_num", __LINE__, dim);
  sort_keys_.ReAlloc("can_num", __LINE__, dim);
  scratch_.ReAlloc("can_num", __LINE__, dim);
  atoms_.ReAlloc("can_num", __LINE__, dim);
  bool sized = automorphisms_.ok && best_.ok && prefix_.ok && splitters_.ok && mult_matrix_.ok && lab_.ok &&
               cell_end_.ok && best_lengths_.ok && current_lengths_.ok && level_compare_.ok &&
               automorphism_levels_.ok && neighbours_.ok && order_.ok && name_rank_.ok && name_table_.ok &&
               new_number_.ok && atom_key_.ok && atoms_.ok && position_.ok && cell_start_.ok && touched_.ok &&
               touched_masks_.ok && scratch_.ok && name_keys_.ok && sort_keys_.ok;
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
  // Row views of the matrix and the neighbour lists, and an all-zero matrix
  // (InitPartition clears only what the last molecule set).
  matrix_rows_.assign(static_cast<size_t>(dim) + 1, nullptr);
  neighbour_rows_.assign(static_cast<size_t>(dim) + 1, nullptr);
  for (int i = 1; i <= dim; ++i) {
    char* row = OneBased(mult_matrix_, i, "can_num");
    std::memset(row + 1, 0, static_cast<size_t>(dim));
    matrix_rows_[static_cast<size_t>(i)] = row;
    neighbour_rows_[static_cast<size_t>(i)] = OneBased(neighbours_, i, "can_num");
  }
  matrix_atoms_ = 0;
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
  stopped_ = false;
  max_bond_ = 0;
  packed_ = false;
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
  if (ok && mitAUT && !stopped_) BuildAUT();
}

// The splitting runs over the multiplicities 0..max_bond_, so max_bond_ must
// cover every stored bond: `real`, the largest stored multiplicity. A record
// whose field disagrees (the aromatic mark 7 written without raising it,
// above all) is numbered with the real maximum.
bool CAN_NUM::CheckMaxBond(int real) {
  max_bond_ = real;
  if (real == M_->max_bond) return true;
  if (!max_bond_warned_) {
    max_bond_warned_ = true;
    AppendWarningFile("CAN_NUM::Run: M->max_bond ist inkorrekt !\n");
  }
  return false;
}

namespace {

// The first eight bytes of a name, big-endian and zero-padded, so that names
// of up to eight bytes compare as numbers exactly as they compare as text
// (unsigned bytes, a proper prefix first). False for a longer name.
bool PackName(const STRING_TG& name, uint64_t& key) {
  const unsigned char* text = reinterpret_cast<const unsigned char*>(name.Text());
  uint64_t k = 0;
  int len = 0;
  while (len < 8 && text[len] != 0) k |= static_cast<uint64_t>(text[len]) << (56 - 8 * len), ++len;
  key = k;
  return text[len] == 0;
}

}  // namespace

void CAN_NUM::InitPartition() {
  const MOLECULE& M = *M_;
  const int n = n_;
  // Symmetric lists and matrix. A bond listed twice (at both atoms) or with
  // multiplicity 0 enters once or not at all, so rows never overflow. Only
  // the entries the last molecule set are cleared: the matrix is otherwise
  // all zero.
  char* const* rows = matrix_rows_.data();
  int16_t* const* nrows = neighbour_rows_.data();
  int32_t* degree = OneBasedUsed(neighbours_, "can_num");
  for (int i = 1; i <= matrix_atoms_; ++i) {
    const int16_t* nbrs = nrows[i];
    for (int k = 1; k <= degree[i]; ++k) {
      const int j = nbrs[k];
      rows[i][j] = 0;
      rows[j][i] = 0;
    }
  }
  for (int i = 1; i <= n; ++i) degree[i] = 0;
  int real_max = 0;
  for (int i = 1; i <= n; ++i) {
    const int len = M.nb.X2Used("can_num", __LINE__, i);
    if (len == 0) continue;
    const int16_t* nb = OneBased(M.nb, i, "can_num");
    const int8_t* mu = OneBased(M.mult, i, "can_num");
    char* row_i = rows[i];
    int16_t* list_i = nrows[i];
    for (int k = 1; k <= len; ++k) {
      const int j = nb[k];
      if (static_cast<uint32_t>(j) - 1u >= static_cast<uint32_t>(dim_)) [[unlikely]]
        (void)mult_matrix_("can_num", __LINE__, j, 1);  // stops, naming the bad neighbour
      const char m = static_cast<char>(mu[k]);
      real_max = std::max(real_max, static_cast<int>(static_cast<uint8_t>(m)));
      char* row_j = rows[j];
      if (m == 0 || row_i[j] != 0 || j == i) continue;
      row_i[j] = m;
      row_j[i] = m;
      list_i[++degree[i]] = static_cast<int16_t>(j);
      nrows[j][++degree[j]] = static_cast<int16_t>(i);
    }
  }
  matrix_atoms_ = n;
  CheckMaxBond(real_max);

  // Class order and Compare keys: packed numbers where every name fits eight
  // bytes, no multiplicity exceeds 8 and no degree 255; the records otherwise.
  packed_ = !by_records_ && max_bond_ <= 8 && n <= 256 && PackedKeys();
  if (!packed_) RecordKeys();
  BuildCells();
}

// The record order (CAN_NUM_ATOM::operator<) as two numbers per atom: name
// rank, charge, radical flag, valenz and hydrogen count in the first; in the
// second the count of bonds of each multiplicity, the highest multiplicity in
// the top byte. Between multiplicity lists sorted in decreasing order, the
// one with more bonds of the highest multiplicity where the counts differ is
// the greater (the other has a smaller entry there or ends), so the counts
// order the lists as the records do. The sort sees the same comparison
// results as the record sort and leaves equal atoms in the same order.
bool CAN_NUM::PackedKeys() {
  const MOLECULE& M = *M_;
  const int n = n_;
  const STRING_TG* names = &M.atom_names("can_num", __LINE__, n) - n;
  uint64_t* name_key = OneBased(name_keys_, "can_num");
  for (int i = 1; i <= n; ++i)
    if (!PackName(names[i], name_key[i])) return false;
  // Rank of each name among the molecule's distinct names.
  int* table = OneBased(name_table_, "can_num");
  int* rank_of = OneBased(name_rank_, "can_num");
  int distinct = 0;
  for (int i = 1; i <= n; ++i) {
    int j = 1;
    while (j <= distinct && name_key[table[j]] != name_key[i]) ++j;
    if (j > distinct) table[++distinct] = i;
    rank_of[i] = j;
  }
  int* text_rank = OneBased(scratch_, "can_num");
  for (int j = 1; j <= distinct; ++j) {
    int r = 1;
    for (int k = 1; k <= distinct; ++k) r += name_key[table[k]] < name_key[table[j]] ? 1 : 0;
    text_rank[j] = r;
  }

  const int8_t* charges = M.with_charges ? &M.charges("can_num", __LINE__, n) - n : nullptr;
  const int8_t* valenz = &M.valenz("can_num", __LINE__, n) - n;
  const int8_t* hanz = &M.hanz("can_num", __LINE__, n) - n;
  const int32_t* degree = OneBasedUsed(neighbours_, "can_num");
  int64_t* key = OneBased(atom_key_, "can_num");
  uint64_t* first = OneBased(sort_keys_, "can_num");
  uint64_t* counts = OneBased(touched_masks_, "can_num");
  for (int i = 1; i <= n; ++i) {
    const int rank = text_rank[rank_of[i]];
    const int charge = charges != nullptr ? charges[i] : 0;
    const int radical = M.with_radicals && M.radicals("can_num", __LINE__, i) ? 1 : 0;
    key[i] = ((static_cast<int64_t>(rank) * 256 + (charge + 128)) * 2 + radical) * 256 + (hanz[i] + 128);
    first[i] = ((((static_cast<uint64_t>(rank) * 256 + static_cast<uint64_t>(charge + 128)) * 2 +
                  static_cast<uint64_t>(radical)) * 256 + static_cast<uint64_t>(valenz[i] + 128)) * 256) +
               static_cast<uint64_t>(hanz[i] + 128);
    const char* row = matrix_rows_[static_cast<size_t>(i)];
    const int16_t* nbrs = neighbour_rows_[static_cast<size_t>(i)];
    uint64_t c = 0;
    for (int k = 1; k <= degree[i]; ++k) c += uint64_t{1} << (8 * (static_cast<uint8_t>(row[nbrs[k]]) - 1));
    counts[i] = c;
  }
  auto less = [first, counts](int x, int y) { return first[x] != first[y] ? first[x] < first[y] : counts[x] < counts[y]; };
  int* order = OneBased(order_, "can_num");
  for (int i = 1; i <= n; ++i) order[i] = i;
  std::sort(order + 1, order + n + 1, less);
  int* starts = OneBased(touched_, "can_num");
  for (int t = 1; t <= n; ++t)
    starts[t] = t == 1 || first[order[t]] != first[order[t - 1]] || counts[order[t]] != counts[order[t - 1]];
  return true;
}

// The class order from the invariant records, names compared as text.
void CAN_NUM::RecordKeys() {
  const MOLECULE& M = *M_;
  const int n = n_;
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
  int* starts = OneBased(touched_, "can_num");
  int64_t* key = OneBased(atom_key_, "can_num");
  for (int t = 1; t <= n; ++t) {
    const int x = order[t];
    const CAN_NUM_ATOM& r = records[x];
    starts[t] = t == 1 || less(order[t - 1], x);
    key[x] = ((static_cast<int64_t>(rank_of[x]) * 256 + (r.charge + 128)) * 2 + r.radical) * 256 + (r.hanz + 128);
  }
  if (!atoms_.ok) ok = false;
}

// Classes of equal records, in record order: the partition of level 1.
void CAN_NUM::BuildCells() {
  const int n = n_;
  const int* order = OneBased(order_, "can_num");
  const int* starts = OneBased(touched_, "can_num");
  const int32_t* degree = OneBasedUsed(neighbours_, "can_num");
  int* pre = OneBased(prefix_, 1, "can_num");
  int* stack = OneBased(splitters_, 1, "can_num");
  int* lab = OneBased(lab_, 1, "can_num");
  int* cell_end = OneBased(cell_end_, 1, "can_num");
  int plen = 0, slen = 0;
  for (int s = 1; s <= n;) {
    int e = s;
    while (e < n && !starts[e + 1]) ++e;
    for (int t = s; t <= e; ++t) lab[t] = order[t];
    if (e > s && (mitAUT_ || degree[order[s]] > 0)) {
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
