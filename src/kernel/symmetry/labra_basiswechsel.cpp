// Base change of a labelled branching: the point x at position b moves to
// position a, the points at a..b-1 move one position up, and the branching is
// rebuilt for the same group. Positions before a keep everything; edges below
// b that stay inside the stabiliser of the first b points are kept; the rest
// is rebuilt from the orbit of x under the shrinking chain of stabilisers.
#include <cstdint>

#include "kernel/symmetry/labra.h"
#include "kernel/foundation/one_based.h"

namespace {

// Calls f(position) for every set bit of s in increasing order. s must not
// change while the walk runs.
template <class F>
void ForEachBit(const BITVEK& s, F f) {
  const int32_t words = s.NWords();
  for (int32_t w = 0; w < words; ++w) {
    uint32_t word = s.Word(w);
    while (word != 0) {
      const int bit = __builtin_ctz(word);
      word &= word - 1;
      f(w * BITVEK::bits_per_word + bit + 1);
    }
  }
}

// dst := src for two sets of the same size, without allocating.
void CopySet(BITVEK& dst, const BITVEK& src) {
  dst.Clear();
  dst |= src;
}

}  // namespace

// Subtree of every old position (the position itself included).
void LABRA_TG::ComputeSubtrees() {
  const int n = n_;
  const int* vater = OneBased(vater_, "labra");
  for (int i = 1; i <= n; ++i) {
    BITVEK& s = teilbaum_("labra", __LINE__, i);
    s.Clear();
    s.Set("labra", __LINE__, i);
  }
  // Children lie beyond their parents, so a descending walk has merged every
  // descendant of i into i's set before i is merged into its parent.
  for (int i = n; i >= 1; --i)
    if (vater[i] != i) teilbaum_("labra", __LINE__, vater[i]) |= teilbaum_("labra", __LINE__, i);
}

// The point at old position `reached` joins the orbit through `label` applied
// to the point at old position `from`: rep(reached) := label after rep(from).
void LABRA_TG::AddToOrbit(const int* label, int from, int reached) {
  orbit_.Set("labra", __LINE__, reached);
  neu_erreicht_.Set("labra", __LINE__, reached);
  const int* r = OneBased(rep_, from, "labra");
  int* out = OneBased(rep_, reached, "labra");
  for (int k = 1; k <= n_; ++k) out[k] = label[r[k]];
}

// Step from the orbit O of x under the stabiliser H of old positions 1..p-1
// to its orbit under the stabiliser of positions 1..p-2. Every element of the
// larger group is an element of H after one label out of p-1 (the path from
// p-1 down to any position of its subtree starts with such a label and goes on
// inside H), so the children's labels of p-1 are applied once to O and the
// points newly reached are closed under H's generators, the labels of the
// edges whose parent lies beyond p-1, pass by pass.
void LABRA_TG::ExtendOrbit(int p) {
  const int n = n_;
  const int* basis = OneBased(basis_, "labra");
  const int* inv = OneBased(basis_inv_, "labra");
  const int* vater = OneBased(vater_, "labra");
  CopySet(front_, orbit_);
  neu_erreicht_.Clear();
  for (int c = p; c <= n; ++c) {
    if (vater[c] != p - 1 || c == p - 1) continue;
    const int* label = OneBased(Sigma, basis[c], "labra");
    ForEachBit(front_, [&](int j) {
      const int d = inv[label[basis[j]]];
      if (!orbit_("labra", __LINE__, d)) AddToOrbit(label, j, d);
    });
  }
  while (!neu_erreicht_.IsEmpty()) {
    CopySet(huelle_front_, neu_erreicht_);
    neu_erreicht_.Clear();
    for (int c = p; c <= n; ++c) {
      if (vater[c] == c || vater[c] <= p - 1) continue;
      const int* label = OneBased(Sigma, basis[c], "labra");
      ForEachBit(huelle_front_, [&](int j) {
        const int d = inv[label[basis[j]]];
        if (!orbit_("labra", __LINE__, d)) AddToOrbit(label, j, d);
      });
    }
  }
}

void LABRA_TG::Basiswechsel(int a, int b) {
  const int n = n_;
  if (!IS_INIT || a < 1 || a >= b || b > n) return;
  wechsel_ziel_ = a;
  wechsel_quelle_ = b;
  const int* basis = OneBased(basis_, "labra");
  const int* inv = OneBased(basis_inv_, "labra");
  const int* vater = OneBased(vater_, "labra");
  int* nbasis = OneBased(neue_basis_, "labra");
  int* ninv = OneBased(neue_basis_inv_, "labra");
  int* nvater = OneBased(neuer_vater_, "labra");
  const int x = basis[b];

  // 1. New base order; every new position starts without an edge.
  for (int i = 1; i <= n; ++i) {
    if (i < a || i > b)
      nbasis[i] = basis[i];
    else
      nbasis[i] = i == a ? x : basis[i - 1];
    // Positions before a keep their parents (their labels and products stay
    // in place, their points unchanged).
    nvater[i] = i < a ? vater[i] : i;
  }
  for (int i = 1; i <= n; ++i) ninv[nbasis[i]] = i;
  ohne_kante_.Clear();
  ohne_kante_.Invert();

  // 2. Edges wholly beyond b stay: their labels fix the first b points.
  int* kept = OneBased(behalten_, "labra");
  int kept_count = 0;
  for (int i = b + 1; i <= n; ++i) {
    if (vater[i] != i && vater[i] > b) {
      nvater[i] = vater[i];
      ohne_kante_.Reset("labra", __LINE__, i);
      kept[++kept_count] = i;
    }
  }

  // 3. Orbit of x under the stabiliser of positions 1..b-1, with a
  //    transversal element rep(j) mapping x to the point at j.
  ComputeSubtrees();
  CopySet(orbit_, teilbaum_("labra", __LINE__, b));
  {
    int* r = OneBased(rep_, b, "labra");
    for (int k = 1; k <= n; ++k) r[k] = k;
  }
  ForEachBit(orbit_, [&](int i) {
    if (i == b) return;
    const int* sigma = OneBased(Sigma, basis[i], "labra");
    const int* parent_rep = OneBased(rep_, vater[i], "labra");
    int* r = OneBased(rep_, i, "labra");
    for (int k = 1; k <= n; ++k) r[k] = sigma[parent_rep[k]];
  });

  // 4. The old point y at position p-1 moves to new position p, whose
  //    stabiliser is that of old positions 1..p-2 and of x.
  int* tau_inv = OneBased(scratch_perm_, "labra");
  for (int p = b; p > a; --p) {
    const int y_pos = p - 1;
    const bool y_root = vater[y_pos] == y_pos;
    const int* tau_y = y_root ? nullptr : OneBased(Tau, basis[y_pos], "labra");
    if (y_root) {
      for (int k = 1; k <= n; ++k) tau_inv[k] = k;
    } else {
      for (int k = 1; k <= n; ++k) tau_inv[tau_y[k]] = k;
    }
    // 4.1 t = tau_i after tau_y^-1 maps y to the point at i; y reaches that
    //     point inside the new stabiliser exactly when t^-1(x) lies in the
    //     orbit of x under the stabiliser of 1..p-1, and then t after rep of
    //     that point is such an element.
    ForEachBit(teilbaum_("labra", __LINE__, y_pos), [&](int i) {
      if (i == y_pos) return;
      const int h = ninv[basis[i]];
      if (h == p || !ohne_kante_("labra", __LINE__, h)) return;
      const int* tau_i = OneBased(Tau, basis[i], "labra");
      int u = 1;
      while (u <= n && tau_i[u] != x) ++u;
      const int f = y_root ? u : tau_y[u];
      const int g = inv[f];
      if (!orbit_("labra", __LINE__, g)) return;
      nvater[h] = p;
      ohne_kante_.Reset("labra", __LINE__, h);
      const int* r = OneBased(rep_, g, "labra");
      int* label = OneBased(neue_sigma_, basis[i], "labra");
      for (int k = 1; k <= n; ++k) label[k] = tau_i[tau_inv[r[k]]];
    });
    // 4.2
    ExtendOrbit(p);
  }

  // 5. Edges out of the new position a, labelled by the transversal.
  ForEachBit(orbit_, [&](int j) {
    const int h = ninv[basis[j]];
    if (h == a || !ohne_kante_("labra", __LINE__, h)) return;
    nvater[h] = a;
    ohne_kante_.Reset("labra", __LINE__, h);
    const int* r = OneBased(rep_, j, "labra");
    int* label = OneBased(neue_sigma_, basis[j], "labra");
    for (int k = 1; k <= n; ++k) label[k] = r[k];
  });

  // 6. Kept edges keep their labels.
  for (int m = 1; m <= kept_count; ++m) {
    const int point = basis[kept[m]];
    const int* sigma = OneBased(Sigma, point, "labra");
    int* label = OneBased(neue_sigma_, point, "labra");
    for (int k = 1; k <= n; ++k) label[k] = sigma[k];
  }

  // 7. Remaining positions hang on their first old ancestor before a; then
  //    the path products of all positions from a on.
  for (int i = a; i <= n; ++i) {
    const int point = nbasis[i];
    int* ntau = OneBased(neue_tau_, point, "labra");
    int* label = OneBased(neue_sigma_, point, "labra");
    if (ohne_kante_("labra", __LINE__, i)) {
      const int d = inv[point];
      int e = d;
      while (e >= a && vater[e] != e) e = vater[e];
      if (e >= a) continue;  // no ancestor before a: i stays a root
      nvater[i] = e;
      const int* tau_d = OneBased(Tau, point, "labra");
      for (int k = 1; k <= n; ++k) ntau[k] = tau_d[k];
      if (vater[d] == e) {
        const int* sigma = OneBased(Sigma, point, "labra");
        for (int k = 1; k <= n; ++k) label[k] = sigma[k];
      } else if (vater[e] == e) {
        for (int k = 1; k <= n; ++k) label[k] = tau_d[k];
      } else {
        const int* tau_e = OneBased(Tau, basis[e], "labra");
        for (int k = 1; k <= n; ++k) label[tau_e[k]] = tau_d[k];
      }
      continue;
    }
    const int par = nvater[i];
    if (nvater[par] == par) {
      for (int k = 1; k <= n; ++k) ntau[k] = label[k];
    } else {
      // Parents from a on have their new product already; those before a
      // keep the old one.
      const int* tau_par = par >= a ? OneBased(neue_tau_, nbasis[par], "labra") : OneBased(Tau, nbasis[par], "labra");
      for (int k = 1; k <= n; ++k) ntau[k] = label[tau_par[k]];
    }
  }

  // 8. Positions before a keep their parents, labels and products: set in 1.
  // 9. The new tables replace the old ones. Positions from a on hold the same
  //    set of points before and after, so exchanging just their rows swaps
  //    every row that changed.
  for (int i = a; i <= n; ++i) {
    const int point = nbasis[i];
    Sigma.SWAP("labra", __LINE__, point, neue_sigma_, point);
    Tau.SWAP("labra", __LINE__, point, neue_tau_, point);
  }
  int* base = OneBased(basis_, "labra");
  int* base_inv = OneBased(basis_inv_, "labra");
  int* parent = OneBased(vater_, "labra");
  for (int i = 1; i <= n; ++i) {
    base[i] = nbasis[i];
    base_inv[i] = ninv[i];
    parent[i] = nvater[i];
  }
}
