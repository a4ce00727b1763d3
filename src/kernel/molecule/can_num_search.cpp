// Refinement and search of the canonical numbering.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "kernel/molecule/can_num.h"
#include "kernel/molecule/can_num_rows.h"

using kernel::can_num_detail::Ptr;
using kernel::can_num_detail::Row;

// Splits the cells of level L by the multiplicities to the atoms on its
// splitter stack, last in first out. A split cell is replaced by its parts in
// the order of the multiplicity 0..max_bond; a part of one atom leaves the
// partition: the atom is numbered and becomes a splitter itself.
void CAN_NUM::Refine(int L) {
  int& plen = prefix_.X2Used("can_num", 17, L);
  int& slen = splitters_.X2Used("can_num", 18, L);
  int* pre = Row(prefix_, L);
  int* stack = Row(splitters_, L);
  const int max_bond = max_bond_;
  while (slen > 0) {
    const int a = stack[slen--];
    const char* ma = Row(mult_matrix_, a);
    const int ncells = cell_ends_.X2Used("can_num", 25, L);
    const int* part = Row(cells_, L);
    const int* ends = Row(cell_ends_, L);
    int* sp = Row(scratch_cells_, 1);
    int* se = Row(scratch_cells_, 2);
    int np = 0, nc = 0, start = 1;
    bool split = false;
    for (int c = 1; c <= ncells; ++c) {
      const int end = ends[c];
      const char m0 = ma[part[start]];
      int k = start + 1;
      while (k <= end && ma[part[k]] == m0) ++k;
      if (k > end) {
        // all atoms alike towards a: the cell stays whole
        for (k = start; k <= end; ++k) sp[++np] = part[k];
        se[++nc] = np;
      } else {
        split = true;
        const int size = end - start + 1;
        int placed = 0;
        for (int m = 0; m <= max_bond && placed < size; ++m) {
          const int first = np + 1;
          for (k = start; k <= end; ++k)
            if (static_cast<uint8_t>(ma[part[k]]) == m) sp[++np] = part[k];
          const int count = np - first + 1;
          placed += count;
          if (count == 1) {
            --np;
            pre[++plen] = sp[first];
            stack[++slen] = sp[first];
          } else if (count > 1) {
            se[++nc] = np;
          }
        }
      }
      start = end + 1;
    }
    if (split) {
      cells_.SWAP("can_num", 66, L, scratch_cells_, 1);
      cell_ends_.SWAP("can_num", 67, L, scratch_cells_, 2);
      cells_.X2Used("can_num", 68, L) = np;
      cell_ends_.X2Used("can_num", 69, L) = nc;
    }
  }
  current_lengths_("can_num", 72, L) = plen;
}

// Compares the prefix of level L with the best numbering, position by
// position: atom key (name, charge, radical, hydrogens), then the
// multiplicities to all earlier positions. The parent level d = L-1 has been
// compared already (or lies on the best path), so only the positions that L
// added are looked at.
int CAN_NUM::Compare(int L) {
  const int d = L - 1;
  int& result = level_compare_("can_num", 82, L);
  const int parent = d >= 1 ? level_compare_("can_num", 83, d) : 0;
  if (parent != 0) {
    result = parent;
    return result;
  }
  const int* p = Row(prefix_, L);
  const int* b = Ptr(best_);
  const int64_t* key = Ptr(atom_key_);
  const int k = prefix_.X2Used("can_num", 91, L);
  const int lo = d >= 1 ? current_lengths_("can_num", 92, d) + 1 : 1;
  result = 0;
  for (int i = lo; i <= k && result == 0; ++i) {
    const int pi = p[i], bi = b[i];
    if (key[pi] != key[bi]) {
      result = key[pi] < key[bi] ? -1 : 1;
      break;
    }
    const char* rp = Row(mult_matrix_, pi);
    const char* rb = Row(mult_matrix_, bi);
    for (int j = 1; j < i; ++j) {
      const uint8_t mp = static_cast<uint8_t>(rp[p[j]]);
      const uint8_t mb = static_cast<uint8_t>(rb[b[j]]);
      if (mp != mb) {
        result = mp < mb ? -1 : 1;
        break;
      }
    }
  }
  return result;
}

// The complete numbering of leaf level L becomes the best one.
void CAN_NUM::StoreLeaf(int L) {
  const int* pre = Row(prefix_, L);
  int* best = Ptr(best_);
  for (int i = 1; i <= n_; ++i) best[i] = pre[i];
  const int* current = Ptr(current_lengths_);
  int* best_len = Ptr(best_lengths_);
  int* compare = Ptr(level_compare_);
  for (int l = 1; l <= L; ++l) {
    best_len[l] = current[l];
    compare[l] = 0;
  }
}

bool CAN_NUM::Search(int d) {
  const int* part = Row(cells_, d);
  const int* ends = Row(cell_ends_, d);
  const int ncells = cell_ends_.X2Used("can_num", 133, d);
  // the first of the smallest cells
  int target = 0, tstart = 0, tsize = INT_MAX;
  for (int c = 1, start = 1; c <= ncells; ++c) {
    const int size = ends[c] - start + 1;
    if (size < tsize) {
      target = c;
      tstart = start;
      tsize = size;
    }
    start = ends[c] + 1;
  }
  const int tend = tstart + tsize - 1;
  const int L = d + 1;

  for (int i = 1; i <= tsize; ++i) {
    const int x = part[tstart + i - 1];
    if (i >= 2) parting_level_ = std::min(parting_level_, d);

    // Level d+1: the prefix of d, x individualised, the cells of d with the
    // target cell replaced by its rest.
    const int plen_d = prefix_.X2Used("can_num", 153, d);
    const int* pre_d = Row(prefix_, d);
    int* pre = Row(prefix_, L);
    int* stack = Row(splitters_, L);
    int* lpart = Row(cells_, L);
    int* lends = Row(cell_ends_, L);
    int plen = plen_d;
    for (int k = 1; k <= plen_d; ++k) pre[k] = pre_d[k];
    int np = 0, nc = 0;
    for (int c = 1; c < target; ++c) lends[++nc] = ends[c];
    for (int k = 1; k < tstart; ++k) lpart[++np] = part[k];
    int slen = 0;
    if (tsize == 2) {
      // both atoms are numbered at once; y splits first
      const int y = part[tstart + 2 - i];
      pre[++plen] = x;
      pre[++plen] = y;
      stack[++slen] = x;
      stack[++slen] = y;
    } else {
      pre[++plen] = x;
      stack[++slen] = x;
      for (int k = tstart; k <= tend; ++k)
        if (part[k] != x) lpart[++np] = part[k];
      lends[++nc] = np;
    }
    const int shift = np - tend;
    for (int c = target + 1; c <= ncells; ++c) lends[++nc] = ends[c] + shift;
    for (int k = tend + 1; k <= ends[ncells]; ++k) lpart[++np] = part[k];
    prefix_.X2Used("can_num", 185, L) = plen;
    splitters_.X2Used("can_num", 186, L) = slen;
    cells_.X2Used("can_num", 187, L) = np;
    cell_ends_.X2Used("can_num", 188, L) = nc;
    Refine(L);

    if (cell_ends_.X2Used("can_num", 191, L) > 0) {
      // an inner node
      if (!first_path_ && Compare(L) < 0) continue;
      const bool back = Search(L);
      if (!ok) break;
      if (back && parting_level_ < d) return true;
      continue;
    }

    // a leaf: the prefix is a complete numbering
    if (first_path_) {
      StoreLeaf(L);
      first_path_ = false;
      continue;
    }
    const int cmp = Compare(L);
    if (cmp == 0) {
      // an automorphism g: best[j] -> prefix[j]
      int& count = automorphisms_.X1Used();
      if (count == automorphisms_.X1Dim() && !GrowAutomorphisms()) {
        ok = false;
        break;
      }
      ++count;
      const int* b = Ptr(best_);
      const int* c = Row(prefix_, L);
      int* g = Row(automorphisms_, count);
      for (int j = 1; j <= n_; ++j) g[b[j]] = c[j];
      automorphisms_.X2Used("can_num", 219, count) = n_;
      automorphism_levels_("can_num", 220, count) = parting_level_;
      if (parting_level_ < d) return true;
    } else if (cmp > 0) {
      StoreLeaf(L);
      parting_level_ = kNoParting;
      automorphisms_.X1Used() = 0;
    }
  }
  return false;
}
