// Permutation groups on the points 1..n held as labelled branchings.
//
// A labelled branching is a forest on the base positions 1..n: every edge runs
// from a smaller position to a larger one (Vater(i) < i) and carries a label,
// a group element mapping the point at the parent position to the point at the
// child position. The labels of the edges whose parent lies beyond position k
// generate the pointwise stabiliser of the points at positions 1..k, and the
// subtree of position i is the orbit of the point at i under the stabiliser of
// the points at positions 1..i-1. The group order is the product of the subtree
// sizes, so it is counted exactly without ever listing the group.
//
// Permutations are rows indexed 1..n, entry k the image of k; "q after p" has
// entries q[p[k]]. Label rows (Sigma) and path products (Tau) are indexed by
// the point that sits at a position, not by the position; the rows of root
// positions mean nothing and are never read.
//
// The class computes no generators itself: callers enter edges and labels (or
// whole automorphisms through EnterAutomorphism) and then call
// Vervollstaendige, which rebuilds the path products.
#pragma once

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/langzahl.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

class LABRA_BASE {
 public:
  LABRA_BASE() = default;
  LABRA_BASE(const LABRA_BASE&) = delete;
  LABRA_BASE& operator=(const LABRA_BASE&) = delete;
  ~LABRA_BASE() = default;

  // The identity group of degree n. With an unchanged degree only the base
  // order and the forest are reset (labels and path products keep their rows);
  // with another degree everything is freed and sized anew. n < 1 is fatal.
  void Init(const char* file, int line, int n);

  // Enumerates the labels of the edges whose parent position lies beyond k:
  // generators of the stabiliser of the points at positions 1..k (k = 0: of
  // the whole group). StabErz writes the child's point and copies its label.
  void StabErz_start(const char* file, int line, int k);
  void StabErz(const char* file, int line, int k, int& point, VEK_1D<int>& perm);

  // Cleared by a failed allocation; Init, copy and completion then stop.
  bool ok = true;

 protected:
  int n_ = 0;
  // Target and source position of the last base change.
  int wechsel_ziel_ = 0;
  int wechsel_quelle_ = 0;
  VEK_1D<int> basis_;      // point at each position
  VEK_1D<int> basis_inv_;  // position of each point
  VEK_1D<int> vater_;      // parent position, the position itself for a root
  LANGZAHL ordnung_;

 public:
  // True once the enumeration has delivered its last element.
  bool StabErzEnde = true;
  bool SohnEnde = true;
  bool NachfolgerEnde = true;

 protected:
  int stab_cursor_ = 0;
  int sohn_cursor_ = 0;
  int nachfolger_cursor_ = 0;
  bool IS_INIT = false;

 public:
  // Row Basis(i) holds the label of the edge into position i.
  VEK_2D<int> Sigma;
  // Row Basis(i) holds the product of the labels from the root of i's tree
  // down to i: it maps the root's point to the point at i.
  VEK_2D<int> Tau;

 protected:
  bool IsRoot(int i) const { return vater_("labra", __LINE__, i) == i; }
  // Frees every container of the base part (the degree becomes 0).
  void FreeBase();
};

class LABRA_TG : public LABRA_BASE {
 public:
  LABRA_TG() = default;
  LABRA_TG(const LABRA_TG&) = delete;
  // The work area goes first, then the base part.
  ~LABRA_TG() = default;

  // LABRA_BASE::Init plus the work area of the base change.
  void Init(int n);
  // Frees every table: the group is uninitialised until the next Init.
  void Release();

  // Copies base, inverse, parents and the rows of every non-root position; the
  // order, the enumeration state and the work area are not copied. The target
  // must be initialised and of the same degree (both fatal otherwise).
  // Assigning a group to itself changes nothing.
  LABRA_TG& operator=(const LABRA_TG& quelle);

  int Dim() const { return n_; }

  // References to the entries; callers write through them. The index is
  // tested by the container.
  int& Vater(int i) { return vater_("labra", __LINE__, i); }
  int& Basis(int i) { return basis_("labra", __LINE__, i); }
  int& BasisInv(int point) { return basis_inv_("labra", __LINE__, point); }
  int& Vater(const char* file, int line, int i) { return vater_(file, line, i); }
  int& Basis(const char* file, int line, int i) { return basis_(file, line, i); }
  int& BasisInv(const char* file, int line, int point) { return basis_inv_(file, line, point); }

  // Recomputes the path products from the parents and the labels.
  void Vervollstaendige();

  // Enumerates the labels of the edges out of position i.
  void Sohn_start(const char* file, int line, int i);
  void Sohn(const char* file, int line, int i, VEK_1D<int>& perm);

  // Delivers the point at position i, then the points of the other positions
  // of i's subtree in increasing position: the orbit of the point at i under
  // the stabiliser of the points at positions 1..i-1.
  void Nachfolger_start(const char* file, int line, int i);
  int Nachfolger(const char* file, int line, int i);

  // The group order, the product of all subtree sizes. The reference is to a
  // member that the next call overwrites.
  LANGZAHL& Ordnung(const char* file, int line);

  // Moves the point at position b to position a and the points at positions
  // a..b-1 one position up, rebuilding the branching for the same group.
  // Callers pass 1 <= a < b <= n; other arguments change nothing.
  void Basiswechsel(int a, int b);

  // --- Entering a group from automorphisms (canonicity test, canonical numbering).

  // Every position becomes a root; the base order stays.
  void ResetForest();
  // Back to the empty group of degree 0, as constructed (all storage freed);
  // the group of a molecule without heavy atoms.
  void MakeEmpty();
  // Row of the label table that holds the label of the edge into the point's
  // position: the point itself.
  int LabelIndex(const char* file, int line, int point) {
    (void)basis_inv_(file, line, point);
    return point;
  }
  // Enters an automorphism g that fixes the points at positions
  // 1..moved_position-1 and moves the point at moved_position to p = g(that
  // point): when the position of p is still a root (and lies beyond
  // moved_position), it gets moved_position as its parent and g as its label,
  // and the result is true; otherwise g is dropped (false). g holds the images
  // of 1..n (its entries beyond n are ignored).
  bool EnterAutomorphism(const char* file, int line, int moved_position, const VEK_1D<int>& g);
  bool EnterAutomorphism(const char* file, int line, int moved_position, const VEK_2D<int>& rows, int row);
  bool EnterAutomorphism(const char* file, int line, int moved_position, const VEK_2D<int16_t>& rows, int row);

  // Orbits of the whole group on the points: orbit(p) becomes the smallest
  // point of p's orbit. Reads only the labels, so it needs no completion.
  void Orbits(const char* file, int line, VEK_1D<int>& orbit);

  // Target and source of the last base change.
  int LastChangeTarget() const { return wechsel_ziel_; }
  int LastChangeSource() const { return wechsel_quelle_; }

 private:
  template <class Image>
  bool Enter(const char* file, int line, int moved_position, Image image);

  void FreeWorkArea();
  bool SizeWorkArea(int n);

  // Steps of the base change (labra_basiswechsel.cpp).
  void ComputeSubtrees();
  void ExtendOrbit(int p);
  void AddToOrbit(const int* label, int from, int reached);

  // Work area of Basiswechsel, sized by Init.
  VEK_1D<int> neue_basis_;
  VEK_1D<int> neue_basis_inv_;
  VEK_1D<int> scratch_perm_;
  VEK_1D<int> neuer_vater_;
  VEK_2D<int> neue_sigma_;
  VEK_2D<int> neue_tau_;
  BITVEK ohne_kante_;    // new positions still without an edge
  BITVEK front_;         // the orbit as it stood before the children's labels
  BITVEK neu_erreicht_;  // positions reached in the current pass
  BITVEK huelle_front_;  // positions whose images the next pass takes
  BITVEK orbit_;         // orbit of the moved point, as old positions
  BITVEK scratch_set_;
  VEK_1D<int> behalten_;  // kept positions
  VEK_2D<int> rep_;       // transversal rows by old position: x to Basis(j)
  ARRAY<BITVEK> teilbaum_;
  // Subtree sizes of Ordnung.
  VEK_1D<int> groessen_;
  LANGZAHL faktor_;
};
