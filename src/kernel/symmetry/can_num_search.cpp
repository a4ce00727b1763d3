// Refinement and search of the canonical numbering.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "kernel/symmetry/can_num.h"
#include "kernel/foundation/one_based.h"

namespace {

// Sorts a[1..k] of distinct values; the few neighbours of one atom in one
// cell are too few for std::sort's set-up to pay.
template <class T>
void SortFew(T* a, int k) {
  for (int i = 2; i <= k; ++i) {
    const T v = a[i];
    int j = i;
    for (; j > 1 && v < a[j - 1]; --j) a[j] = a[j - 1];
    a[j] = v;
  }
}

}  // namespace

// Splits the cells of level L by the multiplicities to the atoms on its
// splitter stack, last in first out. A split cell is replaced by its parts in
// the order of the multiplicity 0..max_bond, each part keeping the order its
// atoms had in the cell; a part of one atom leaves the cells: the atom is
// numbered and becomes a splitter itself, the parts of one atom in the order
// in which they arise.
//
// Towards all but its neighbours the splitter's multiplicity is 0, so a cell
// splits only when it holds a neighbour, and then in place: the other atoms
// close ranks at the front (the part of multiplicity 0), the neighbours follow
// grouped by multiplicity. A splitter costs its degree plus the atoms moved.
void CAN_NUM::Refine(int L) {
  const int n = n_;
  int& plen = prefix_.X2Used("can_num", __LINE__, L);
  int& slen = splitters_.X2Used("can_num", __LINE__, L);
  int* pre = OneBased(prefix_, L, "can_num");
  int* stack = OneBased(splitters_, L, "can_num");
  int* lab = OneBased(lab_, L, "can_num");
  int* cell_end = OneBased(cell_end_, L, "can_num");
  int* position = OneBased(position_, "can_num");
  int* cell_start = OneBased(cell_start_, "can_num");
  int* touched = OneBased(touched_, "can_num");
  uint64_t* keys = OneBased(touched_masks_, "can_num");
  int* places = OneBased(scratch_, "can_num");
  const int32_t* degrees = OneBasedUsed(neighbours_, "can_num");
  for (int p = 1; p <= n; ++p) position[lab[p]] = p;
  for (int p = 1; p <= n; p = cell_end[p] + 1)
    for (int q = p; q <= cell_end[p]; ++q) cell_start[q] = p;
  auto number = [&](int x) {
    pre[++plen] = x;
    stack[++slen] = x;
  };

  while (slen > 0) {
    const int a = stack[slen--];
    const char* ma = matrix_rows_[static_cast<size_t>(a)];
    const int degree = degrees[a];
    const int16_t* nbrs = neighbour_rows_[static_cast<size_t>(a)];
    // the cells of a's neighbours, in position order
    int nt = 0;
    for (int k = 1; k <= degree; ++k) {
      const int c = cell_start[position[nbrs[k]]];
      if (cell_end[c] == c) continue;  // numbered already
      int at = 1;
      while (at <= nt && touched[at] < c) ++at;
      if (at <= nt && touched[at] == c) continue;
      for (int j = ++nt; j > at; --j) touched[j] = touched[j - 1];
      touched[at] = c;
    }
    for (int t = 1; t <= nt; ++t) {
      const int start = touched[t], end = cell_end[start];
      // the neighbours in this cell, keyed by (multiplicity, position)
      int k = 0;
      for (int j = 1; j <= degree; ++j) {
        const int y = nbrs[j];
        const int p = position[y];
        if (cell_start[p] != start) continue;
        ++k;
        keys[k] = static_cast<uint64_t>(static_cast<uint8_t>(ma[y])) << 32 | static_cast<uint32_t>(p);
        places[k] = p;
      }
      SortFew(keys, k);
      const int size = end - start + 1;
      if (k == size && (keys[1] >> 32) == (keys[k] >> 32)) continue;  // all alike towards a
      // In key order the neighbours are fixed now: keep their atoms.
      for (int j = 1; j <= k; ++j) keys[j] = (keys[j] >> 32) << 32 | static_cast<uint32_t>(lab[keys[j] & 0xffffffffu]);
      // The others close ranks, keeping their order.
      SortFew(places, k);
      int w = places[1];
      for (int j = 1; j <= k; ++j) {
        const int run_end = j < k ? places[j + 1] - 1 : end;
        for (int q = places[j] + 1; q <= run_end; ++q) {
          lab[w] = lab[q];
          position[lab[w]] = w;
          ++w;
        }
      }
      if (w > start) {
        cell_end[start] = w - 1;
        if (w - 1 == start) number(lab[start]);
      }
      // The neighbours follow, one part per multiplicity.
      for (int j = 1; j <= k;) {
        const uint64_t m = keys[j] >> 32;
        const int first = w;
        for (; j <= k && (keys[j] >> 32) == m; ++j) {
          const int y = static_cast<int>(keys[j] & 0xffffffffu);
          lab[w] = y;
          position[y] = w;
          cell_start[w] = first;
          ++w;
        }
        cell_end[first] = w - 1;
        if (w - 1 == first) number(lab[first]);
      }
    }
  }
  current_lengths_("can_num", __LINE__, L) = plen;
}

// Compares the prefix of level L with the best numbering, position by
// position: atom key (name, charge, radical, hydrogens), then the
// multiplicities to all earlier positions. The parent level d = L-1 has been
// compared already (or lies on the best path), so only the positions that L
// added are looked at.
int CAN_NUM::Compare(int L) {
  const int d = L - 1;
  int& result = level_compare_("can_num", __LINE__, L);
  const int parent = d >= 1 ? level_compare_("can_num", __LINE__, d) : 0;
  if (parent != 0) {
    result = parent;
    return result;
  }
  const int* p = OneBased(prefix_, L, "can_num");
  const int* b = OneBased(best_, "can_num");
  const int64_t* key = OneBased(atom_key_, "can_num");
  const int k = prefix_.X2Used("can_num", __LINE__, L);
  const int lo = d >= 1 ? current_lengths_("can_num", __LINE__, d) + 1 : 1;
  result = 0;
  for (int i = lo; i <= k && result == 0; ++i) {
    const int pi = p[i], bi = b[i];
    if (key[pi] != key[bi]) {
      result = key[pi] < key[bi] ? -1 : 1;
      break;
    }
    const char* rp = matrix_rows_[static_cast<size_t>(pi)];
    const char* rb = matrix_rows_[static_cast<size_t>(bi)];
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
  const int* pre = OneBased(prefix_, L, "can_num");
  int* best = OneBased(best_, "can_num");
  for (int i = 1; i <= n_; ++i) best[i] = pre[i];
  const int* current = OneBased(current_lengths_, "can_num");
  int* best_len = OneBased(best_lengths_, "can_num");
  int* compare = OneBased(level_compare_, "can_num");
  for (int l = 1; l <= L; ++l) {
    best_len[l] = current[l];
    compare[l] = 0;
  }
}

bool CAN_NUM::Search(int d) {
  const int n = n_;
  const int* lab_d = OneBased(lab_, d, "can_num");
  const int* end_d = OneBased(cell_end_, d, "can_num");
  // the first of the smallest cells
  int tstart = 0, tsize = INT_MAX;
  for (int p = 1; p <= n; p = end_d[p] + 1) {
    const int size = end_d[p] - p + 1;
    if (size >= 2 && size < tsize) {
      tstart = p;
      tsize = size;
    }
  }
  const int tend = tstart + tsize - 1;
  const int L = d + 1;

  for (int i = 1; i <= tsize; ++i) {
    if (stop_request != nullptr && stop_request->load(std::memory_order_relaxed) != 0) [[unlikely]] {
      stopped_ = true;
      return false;
    }
    const int x = lab_d[tstart + i - 1];
    if (i >= 2) parting_level_ = std::min(parting_level_, d);

    // Level d+1: the prefix of d, x individualised, the cells of d with the
    // target cell replaced by its rest.
    const int plen_d = prefix_.X2Used("can_num", __LINE__, d);
    const int* pre_d = OneBased(prefix_, d, "can_num");
    int* pre = OneBased(prefix_, L, "can_num");
    int* stack = OneBased(splitters_, L, "can_num");
    int* lab = OneBased(lab_, L, "can_num");
    int* cell_end = OneBased(cell_end_, L, "can_num");
    int plen = plen_d;
    std::copy(pre_d + 1, pre_d + plen_d + 1, pre + 1);
    std::copy(lab_d + 1, lab_d + n + 1, lab + 1);
    std::copy(end_d + 1, end_d + n + 1, cell_end + 1);
    int slen = 0;
    lab[tstart] = x;
    cell_end[tstart] = tstart;
    if (tsize == 2) {
      // both atoms are numbered at once; y splits first
      const int y = lab_d[tstart + 2 - i];
      lab[tend] = y;
      cell_end[tend] = tend;
      pre[++plen] = x;
      pre[++plen] = y;
      stack[++slen] = x;
      stack[++slen] = y;
    } else {
      pre[++plen] = x;
      stack[++slen] = x;
      int w = tstart;
      for (int k = tstart; k <= tend; ++k)
        if (lab_d[k] != x) lab[++w] = lab_d[k];
      cell_end[tstart + 1] = tend;
    }
    prefix_.X2Used("can_num", __LINE__, L) = plen;
    splitters_.X2Used("can_num", __LINE__, L) = slen;
    Refine(L);

    if (prefix_.X2Used("can_num", __LINE__, L) < n) {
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
      const int* b = OneBased(best_, "can_num");
      const int* c = OneBased(prefix_, L, "can_num");
      int* g = OneBased(automorphisms_, count, "can_num");
      for (int j = 1; j <= n_; ++j) g[b[j]] = c[j];
      automorphisms_.X2Used("can_num", __LINE__, count) = n_;
      automorphism_levels_("can_num", __LINE__, count) = parting_level_;
      if (parting_level_ < d) return true;
    } else if (cmp > 0) {
      StoreLeaf(L);
      parting_level_ = kNoParting;
      automorphisms_.X1Used() = 0;
    }
  }
  return false;
}
