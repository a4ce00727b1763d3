/*
 * Keeps a permutation group as a forest over base positions, from allocation through entering
 * generators to enumeration, orbits and order. Init leaves nothing but roots, Enter hangs one
 * position under another and stores its label row, and Vervollstaendige must run afterwards before
 * Tau is used. Orbits and Ordnung work without that step. Many loops rely on parents being smaller
 * than their children, which lets one ascending or descending pass replace recursion. Each kind of
 * enumeration has a single cursor member and end flag, so two walks of the same kind on one object
 * disturb each other.
 */
#include "kernel/symmetry/labra.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/one_based.h"

// Leaves ok untouched, so an earlier allocation failure stays recorded. With IS_INIT false the
// next Init allocates again, even for the degree just freed.
void LABRA_BASE::FreeBase() {
  basis_.FREE();
  basis_inv_.FREE();
  vater_.FREE();
  Sigma = VEK_2D<int>();
  Tau = VEK_2D<int>();
  n_ = 0;
  IS_INIT = false;
}

void LABRA_BASE::Init(const char* file, int line, int n) {
  if (n < 1) FatalStop(file, line, "LABRA_BASE::Init\tmit n <\t1\n");
  // Old rows of Sigma and Tau may stay here because every position becomes a root, and the rows of
  // roots are not read.
  if (IS_INIT && n == n_) {
    for (int i = 1; i <= n; ++i) {
      basis_("labra", __LINE__, i) = i;
      basis_inv_("labra", __LINE__, i) = i;
      vater_("labra", __LINE__, i) = i;
    }
    return;
  }
  if (IS_INIT) FreeBase();
  n_ = n;
  VEK_1D<int>* vectors[] = {&basis_, &basis_inv_, &vater_};
  for (VEK_1D<int>* v : vectors) {
    v->ReAlloc("labra", __LINE__, n);
    if (!v->ok) {
      ok = false;
      return;
    }
    for (int i = 1; i <= n; ++i) (*v)("labra", __LINE__, i) = i;
    v->x1_used = n;
  }
  VEK_2D<int>* tables[] = {&Sigma, &Tau};
  for (VEK_2D<int>* t : tables) {
    t->REALLOC("labra", __LINE__, n, n);
    if (!t->ok) {
      ok = false;
      return;
    }
    t->X1Used() = n;
    for (int z = 1; z <= n; ++z) {
      t->Id("labra", __LINE__, z);
      t->X2Used("labra", __LINE__, z) = n;
    }
  }
  // Reached only when every container was sized. After an early return the flag is still false, so
  // a later Init of the same degree allocates instead of taking the shortcut above.
  IS_INIT = true;
}

namespace {

// First position j >= from whose parent lies beyond k.
int NextStabPosition(const int* vater, int n, int k, int from) {
  for (int j = from; j <= n; ++j)
    if (vater[j] != j && vater[j] > k) return j;
  // The past-the-end value n + 1 is what the callers turn into their end flags.
  return n + 1;
}

// First position j >= from whose parent is i.
int NextChild(const int* vater, int n, int i, int from) {
  for (int j = from; j <= n; ++j)
    if (vater[j] == i && j != i) return j;
  return n + 1;
}

// Whether position i lies on the path from j to its root.
bool InSubtree(const int* vater, int i, int j) {
  while (j > i && vater[j] != j) j = vater[j];
  // The climb ends at a root or as soon as j is no longer beyond i. Parents only get smaller, so i
  // cannot turn up later: if 3 hangs directly on 1, the walk for i = 2 drops from 3 to 1 and
  // yields false.
  return j == i;
}

// perm := the label row, sized to the row's capacity, used length copied.
void CopyRowOut(VEK_2D<int>& table, int z, VEK_1D<int>& perm) {
  const int dim = table.X2Dim("labra", __LINE__, z);
  perm.ReAlloc("labra", __LINE__, dim);
  if (!perm.ok) return;
  const int* row = OneBased(table, z, "labra");
  int* out = OneBased(perm, "labra");
  for (int k = 1; k <= dim; ++k) out[k] = row[k];
  perm.x1_used = table.X2Used("labra", __LINE__, z);
}

}  // namespace

void LABRA_BASE::StabErz_start(const char* file, int line, int k) {
  if (k < 0 || k > n_) FatalStop(file, line, "LABRA_BASE::StabErz_start mit falschem i\n");
  // A child lies beyond its parent, so a parent beyond k rules out every child up to k and the
  // scan loses nothing by starting at k + 1. For k = n it ends at once.
  stab_cursor_ = NextStabPosition(OneBased(vater_, "labra"), n_, k, k + 1);
  StabErzEnde = stab_cursor_ > n_;
}

void LABRA_BASE::StabErz(const char* file, int line, int k, int& point, VEK_1D<int>& perm) {
  if (k < 0 || k > n_) FatalStop(file, line, "LABRA_BASE::StabErz mit falschem\ti\n");
  // The current element is delivered and the next one looked up in the same call, so the end flag
  // turns true together with the last label. Callers test the flag before each call and pass the
  // same k as at the start, since the look-ahead filters by it.
  const int j = stab_cursor_;
  point = basis_(file, line, j);
  if (j <= n_) stab_cursor_ = NextStabPosition(OneBased(vater_, "labra"), n_, k, j + 1);
  StabErzEnde = stab_cursor_ > n_;
  CopyRowOut(Sigma, point, perm);
}

// ---------------------------------------------------------------------------

void LABRA_TG::FreeWorkArea() {
  neue_basis_.FREE();
  neue_basis_inv_.FREE();
  scratch_perm_.FREE();
  neuer_vater_.FREE();
  neue_sigma_ = VEK_2D<int>();
  neue_tau_ = VEK_2D<int>();
  BITVEK* sets[] = {&ohne_kante_, &front_, &neu_erreicht_, &huelle_front_, &orbit_, &scratch_set_};
  for (BITVEK* s : sets) s->FREE();
  behalten_.FREE();
  rep_ = VEK_2D<int>();
  teilbaum_.FREE();
  groessen_.FREE();
}

bool LABRA_TG::SizeWorkArea(int n) {
  VEK_1D<int>* vectors[] = {&neue_basis_, &neue_basis_inv_, &scratch_perm_, &neuer_vater_, &behalten_};
  for (VEK_1D<int>* v : vectors) {
    v->ReAlloc("labra", __LINE__, n);
    if (!v->ok) return false;
    for (int i = 1; i <= n; ++i) (*v)("labra", __LINE__, i) = i;
    v->x1_used = n;
  }
  VEK_2D<int>* tables[] = {&neue_sigma_, &neue_tau_, &rep_};
  for (VEK_2D<int>* t : tables) {
    t->REALLOC("labra", __LINE__, n, n);
    if (!t->ok) return false;
    t->X1Used() = n;
    for (int z = 1; z <= n; ++z) {
      t->Id("labra", __LINE__, z);
      t->X2Used("labra", __LINE__, z) = n;
    }
  }
  BITVEK* sets[] = {&ohne_kante_, &front_, &neu_erreicht_, &huelle_front_, &orbit_, &scratch_set_};
  for (BITVEK* s : sets) {
    s->ReAlloc("labra", __LINE__, n);
    if (!s->ok) return false;
  }
  teilbaum_.ReAlloc("labra", __LINE__, n);
  if (!teilbaum_.ok) return false;
  teilbaum_.x1_used = n;
  for (int i = 1; i <= n; ++i) {
    // One set of n bits per position lets the base change hold the subtrees of all positions at
    // once.
    BITVEK& s = teilbaum_("labra", __LINE__, i);
    s.ReAlloc("labra", __LINE__, n);
    if (!s.ok) return false;
  }
  groessen_.ReAlloc("labra", __LINE__, n);
  return groessen_.ok;
}

void LABRA_TG::Init(int n) {
  // Must be evaluated before the base Init, which overwrites both n_ and IS_INIT.
  const bool same_degree = IS_INIT && n == n_;
  LABRA_BASE::Init("labra", __LINE__, n);
  if (same_degree || !ok) return;
  FreeWorkArea();
  if (!SizeWorkArea(n)) ok = false;
}

void LABRA_TG::Release() {
  FreeWorkArea();
  FreeBase();
}

LABRA_TG& LABRA_TG::operator=(const LABRA_TG& quelle) {
  if (this == &quelle) return *this;
  if (!IS_INIT) FatalStop("LABRA_TG::operator=(LABRA_TG& quelle) mit IS_INIT==0\n");
  if (n_ != quelle.n_) {
    char text[160];
    std::snprintf(text, sizeof text, "LABRA_TG::operator= mit unterschiedlichem Grad\ngrad=%d quelle.Dim()=%d\n", n_,
                  quelle.n_);
    FatalStop(text);
  }
  const int n = n_;
  const int* q_basis = OneBased(quelle.basis_, "labra");
  const int* q_inv = OneBased(quelle.basis_inv_, "labra");
  const int* q_vater = OneBased(quelle.vater_, "labra");
  int* basis = OneBased(basis_, "labra");
  int* inv = OneBased(basis_inv_, "labra");
  int* vater = OneBased(vater_, "labra");
  for (int i = 1; i <= n; ++i) {
    basis[i] = q_basis[i];
    inv[i] = q_inv[i];
    vater[i] = q_vater[i];
  }
  // Only the rows of non-root positions carry meaning.
  for (int i = 1; i <= n; ++i) {
    if (q_vater[i] == i) continue;
    // The row index comes from the source's base order, which the loop above has already copied,
    // so the same index fits the target.
    const int p = q_basis[i];
    const int* qs = OneBased(quelle.Sigma, p, "labra");
    const int* qt = OneBased(quelle.Tau, p, "labra");
    int* s = OneBased(Sigma, p, "labra");
    int* t = OneBased(Tau, p, "labra");
    for (int k = 1; k <= n; ++k) {
      s[k] = qs[k];
      t[k] = qt[k];
    }
  }
  return *this;
}

void LABRA_TG::Vervollstaendige() {
  const int n = n_;
  if (n == 0) return;
  const int* basis = OneBased(basis_, "labra");
  const int* vater = OneBased(vater_, "labra");
  // Ascending order guarantees that the parent's product is finished before a child reads it.
  for (int i = 1; i <= n; ++i) {
    const int p = vater[i];
    const int* sigma = OneBased(Sigma, basis[i], "labra");
    int* tau = OneBased(Tau, basis[i], "labra");
    // The product down to a root is the identity and a root's own Tau row is meaningless, so below
    // a root the label alone is the product.
    if (p == i || vater[p] == p) {
      for (int k = 1; k <= n; ++k) tau[k] = sigma[k];
    } else {
      const int* tau_p = OneBased(Tau, basis[p], "labra");
      // The parent's path acts first, then the label: if tau_p maps 1 to 2 and sigma maps 2 to 3,
      // tau maps 1 to 3.
      for (int k = 1; k <= n; ++k) tau[k] = sigma[tau_p[k]];
    }
  }
}

void LABRA_TG::Sohn_start(const char* file, int line, int i) {
  if (i < 1 || i > n_) FatalStop(file, line, "LABRA_TG::Sohn_start mit\tfalschem i\n");
  sohn_cursor_ = NextChild(OneBased(vater_, "labra"), n_, i, i + 1);
  SohnEnde = sohn_cursor_ > n_;
}

void LABRA_TG::Sohn(const char* file, int line, int i, VEK_1D<int>& perm) {
  if (i < 1 || i > n_) FatalStop(file, line, "LABRA_TG::Sohn mit falschem i\n");
  const int j = sohn_cursor_;
  const int point = basis_(file, line, j);
  if (j <= n_) sohn_cursor_ = NextChild(OneBased(vater_, "labra"), n_, i, j + 1);
  SohnEnde = sohn_cursor_ > n_;
  CopyRowOut(Sigma, point, perm);
}

void LABRA_TG::Nachfolger_start(const char* file, int line, int i) {
  if (i < 1 || i > n_) FatalStop(file, line, "LABRA_TG::Nachfolger_start mit falschem i\n");
  // The cursor holds the position to deliver next. Position i belongs to its own subtree, so at
  // least one point is delivered.
  nachfolger_cursor_ = i;
  NachfolgerEnde = false;
}

int LABRA_TG::Nachfolger(const char* file, int line, int i) {
  if (i < 1 || i > n_) FatalStop(file, line, "LABRA_TG::Nachfolger mit\tfalschem i\n");
  const int m = nachfolger_cursor_;
  const int* vater = OneBased(vater_, "labra");
  int j = m + 1;
  while (j <= n_ && !InSubtree(vater, i, j)) ++j;
  if (j <= n_) {
    nachfolger_cursor_ = j;
  } else {
    // The cursor stays on the last point, so a further call repeats it.
    NachfolgerEnde = true;
  }
  return basis_(file, line, m);
}

LANGZAHL& LABRA_TG::Ordnung(const char* file, int line) {
  // For degree 0 this value is returned as it stands, the order of the trivial group.
  ordnung_ = 1;
  const int n = n_;
  if (n == 0) return ordnung_;
  if (groessen_.x1_dim < n) groessen_.ReAlloc("labra", __LINE__, n);
  if (!groessen_.ok) {
    AppendErrorFile("Kein Speicher in LABRA_TG::Ordnung\n");
    AppendLocation(file, line);
    ok = false;
    return ordnung_;
  }
  int* s = OneBased(groessen_, "labra");
  const int* vater = OneBased(vater_, "labra");
  for (int i = 1; i <= n; ++i) s[i] = 1;
  // Descending order completes a child's count before it is added to its parent. With 3 hanging on
  // 2 and 2 on 1, the sizes become 3, 2, 1 and the order is 6.
  for (int i = n; i >= 1; --i)
    if (vater[i] != i) s[vater[i]] += s[i];
  // Subtree sizes are multiplied in machine integers as long as the product
  // fits, so the big integer sees few factors.
  int64_t pending = 1;
  // The extra turn at n + 1 flushes the last batch. For sizes 13, 12, ..., 1 the batch reaches
  // 1037836800, the factor 3 would exceed INT_MAX, so the batch is multiplied in and a new one
  // starts at 3 and ends as 6.
  for (int i = 1; i <= n + 1; ++i) {
    const int64_t next = i <= n ? s[i] : 0;
    // Both factors are at most INT_MAX, so their product cannot overflow int64_t.
    if (i <= n && pending * next <= INT_MAX) {
      pending *= next;
      continue;
    }
    if (pending > 1) {
      faktor_ = static_cast<int>(pending);
      ordnung_ *= faktor_;
      if (!ordnung_.ok || !faktor_.ok) {
        ok = false;
        return ordnung_;
      }
    }
    pending = next;
  }
  return ordnung_;
}

void LABRA_TG::ResetForest() {
  int* vater = OneBased(vater_, "labra");
  // The label rows keep their old contents, which go unread until Enter overwrites a row along
  // with its new edge.
  for (int i = 1; i <= n_; ++i) vater[i] = i;
}

void LABRA_TG::MakeEmpty() {
  FreeWorkArea();
  FreeBase();
}

template <class Image>
bool LABRA_TG::Enter(const char* file, int line, int moved_position, Image image) {
  const int moved_point = basis_(file, line, moved_position);
  const int p = image(moved_point);
  const int q = basis_inv_(file, line, p);
  int* vater = OneBased(vater_, "labra");
  // The first test keeps edges running from smaller to larger positions and also drops a g that
  // fixes the point; the second keeps the first label entered for a position. Nothing has been
  // written yet, so a dropped g leaves the group unchanged.
  if (q <= moved_position || vater[q] != q) return false;
  vater[q] = moved_position;
  // The row belongs to the image point p, not to position q. In the identity base with
  // moved_position 1, a g swapping 1 and 3 gives position 3 the parent 1 and fills row 3 with 3,
  // 2, 1, ...
  int* sigma = OneBased(Sigma, p, "labra");
  for (int k = 1; k <= n_; ++k) sigma[k] = image(k);
  return true;
}

bool LABRA_TG::EnterAutomorphism(const char* file, int line, int moved_position, const VEK_1D<int>& g) {
  return Enter(file, line, moved_position, [&](int k) { return g(file, line, k); });
}

bool LABRA_TG::EnterAutomorphism(const char* file, int line, int moved_position, const VEK_2D<int>& rows, int row) {
  return Enter(file, line, moved_position, [&](int k) { return rows(file, line, row, k); });
}

bool LABRA_TG::EnterAutomorphism(const char* file, int line, int moved_position, const VEK_2D<int16_t>& rows, int row) {
  return Enter(file, line, moved_position, [&](int k) { return static_cast<int>(rows(file, line, row, k)); });
}

// Merges each point with its image under every edge label in a union-find structure kept in the
// output vector itself.
void LABRA_TG::Orbits(const char* file, int line, VEK_1D<int>& orbit) {
  const int n = n_;
  orbit.ReAlloc(file, line, n);
  if (!orbit.ok) return;
  orbit.x1_used = n;
  if (n == 0) return;
  int* root = OneBased(orbit, file, line);
  for (int p = 1; p <= n; ++p) root[p] = p;
  auto find = [root](int p) {
    while (root[p] != p) {
      // Pointing p at its grandparent halves the path during the search and keeps later searches
      // short.
      root[p] = root[root[p]];
      p = root[p];
    }
    return p;
  };
  const int* basis = OneBased(basis_, "labra");
  const int* vater = OneBased(vater_, "labra");
  for (int j = 1; j <= n; ++j) {
    if (vater[j] == j) continue;
    const int* label = OneBased(Sigma, basis[j], "labra");
    for (int k = 1; k <= n; ++k) {
      const int a = find(k);
      const int b = find(label[k]);
      // The smaller root always wins, which makes each final root the smallest point of its orbit.
      // If 2 and 5 are joined first and then 3 and 5, both 5 and 3 end up under 2.
      if (a < b) root[b] = a;
      if (b < a) root[a] = b;
    }
  }
  // Points may still reach their root through others, so this last pass replaces every entry by
  // the root itself.
  for (int p = 1; p <= n; ++p) root[p] = find(p);
}
