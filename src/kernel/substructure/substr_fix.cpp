// The fixed-embedding substructure: bond order of its own bonds, the test of
// its one embedding and its proposals for the next atom.
#include "kernel/substructure/substr_fix.h"

#include <algorithm>

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

namespace {

bool IsH(const STRING_TG& name) { return name == "H"; }

// The table only grows: the used row count never drops, so rows of greater depths survive a return
// to a smaller one.
void SizeHitTable(VEK_2D<int>& t, int rows, int cols) {
  if (t.X1Dim() < rows) t.ReAlloc(KPOS, rows);
  t.X1Used() = std::max(t.X1Used(), rows);
  for (int r = 1; r <= rows; ++r) {
    if (t.X2Dim(KPOS, r) < cols) t.ReAlloc(KPOS, r, cols);
    t.X2Used(KPOS, r) = cols;
  }
}

}  // namespace

SUBSTR_FIX& SUBSTR_FIX::operator=(const SUBSTR_FIX& other) {
  if (this == &other) return *this;
  SUBSTR_INP::operator=(other);
  map = other.map;
  return *this;
}

// `map` has to be filled before this call, because the inverse map, the bond order and the totals
// are all derived from it.
void SUBSTR_FIX::Init(Z_BESCHR* atom_states, ACTUAL_FILL* partial, BRUTTO_WEICH* brutto) {
  AttachGenerator(partial, brutto, atom_states);
  bonds_built = 0;
  const int m = MolDim(KPOS);
  const int n = AtomCount();
  inverse.ReAlloc(KPOS, std::max(m, 1));
  inverse.x1_used = m;
  inverse.Clear();
  for (int i = 1; i <= n && i <= map.x1_used; ++i)
    if (map(KPOS, i) != 0) inverse(KPOS, map(KPOS, i)) = static_cast<int16_t>(i);
  pair_order.REALLOC(KPOS, std::max(n, 1), std::max(n, 1));
  pair_order.X1Used() = n;
  for (int j = 1; j <= n; ++j) {
    pair_order.X2Used(KPOS, j) = n;
    for (int k = 1; k <= n; ++k) pair_order(KPOS, j, k) = 0;
  }
  auto mapped = [&](int a) { return a <= map.x1_used && map(KPOS, a) != 0; };
  int b = 0;
  for (int j = 1; j <= n; ++j)
    for (int k = j + 1; k <= n; ++k) {
      if (!mapped(j) || !mapped(k)) continue;
      if (Adj1(j, k) > 0) ++b;
      // The pair gets the running number of pattern bonds up to itself, also when it is not
      // bonded. With atoms 1, 2, 3 mapped and bonds 1-2 and 2-3, the pairs (1,2), (1,3), (2,3) get
      // 1, 1, 2. TestBond compares these numbers with `bonds_built`.
      pair_order(KPOS, j, k) = static_cast<int16_t>(b);
    }
  bonds_total = b;
  const int depths = std::max(m * m / 2, 1);
  state.ReAlloc(KPOS, depths);
  state.x1_used = depths;
  state.Clear();
  bond_need.ReAlloc(KPOS, std::max(n, 1));
  bond_need.x1_used = n;
  bond_need.Clear();
  for (int k = 1; k <= n; ++k) {
    // Bonds to hydrogen are left out on both sides, so the need covers bonds between heavy atoms
    // only.
    if (IsH(atoms(KPOS, k, 1).name)) continue;
    for (int l = 1; l <= n; ++l)
      if (l != k && !IsH(atoms(KPOS, l, 1).name)) bond_need(KPOS, k) = static_cast<int16_t>(bond_need(KPOS, k) + Adj1(k, l));
  }
  has_conditions = (dist_sets_x.X1Used() > 0 || aromatic_ring_sets.X1Used() > 0 || ring_sets.X1Used() > 0 ||
                    sub_sets.X1Used() > 0)
                       ? 1
                       : 0;
  if (neighbours.X1Used() < n) BuildNeighbours();
  ResetSearches();
}

void SUBSTR_FIX::GrowTables(int d) {
  weight_row = d;
  if (hits_.X1Used() < d) {
    const int m = std::max(MolDim(KPOS), 1);
    SizeHitTable(hits_, d, m);
    SizeHitTable(weights, d, m);
  }
}

void SUBSTR_FIX::SetState(int d, uint8_t v) {
  if (d < 1) return;
  if (state.x1_dim < d) {
    const int old = state.x1_dim;
    state.ReAlloc(KPOS, d);
    // Cells gained by growth are set to 0, so a depth that was never stored reads as 0.
    for (int k = old + 1; k <= d; ++k) state(KPOS, k) = 0;
  }
  if (state.x1_used < d) state.x1_used = d;
  state(KPOS, d) = v;
}

// The value 5 is neither 1 nor 2: the next depth cannot inherit a fulfilled result from it, and
// Priority passes over it when it looks for votes.
void SUBSTR_FIX::MarkNotAsked(int d) { SetState(d, 5); }

bool SUBSTR_FIX::BothMapped(int i, int j) const { return inverse(KPOS, i) != 0 && inverse(KPOS, j) != 0; }

// GrowTables(d) has to run first, since row d is cleared here before the test. Unmapped pattern
// atoms enter the embedding as 0.
uint8_t SUBSTR_FIX::Embed(int d) {
  ClearEmbeddings();
  if (d >= 1)
    for (int k = 1; k <= weights.X2Used(KPOS, d); ++k) {
      weights(KPOS, d, k) = 0;
      hits_(KPOS, d, k) = 0;
    }
  VEK_1D<int16_t> e;
  const int n = AtomCount();
  e.ReAlloc(KPOS, std::max(n, 1));
  e.x1_used = n;
  for (int a = 1; a <= n; ++a) e(KPOS, a) = a <= map.x1_used ? map(KPOS, a) : 0;
  return TestEmbedding(e, false);
}

// Returns 0 for a rejected bond, 1 for fulfilled conditions and 2 for undecided. When the
// rejection comes from the building order, `order_violated` is set as well.
uint8_t SUBSTR_FIX::TestBond(int i, int j, int mult) {
  const int d = fill->bondCount;
  GrowTables(d);
  order_violated = 0;
  const int r = inverse(KPOS, i), s = inverse(KPOS, j);
  if (r != 0 && s != 0) {
    const int want = Adj1(r, s);
    if (want > 0 && mult != want) return 0;
    if (want == 0 && closed && mult > 0) return 0;
    const int lo = std::min(r, s), hi = std::max(r, s);
    if (want > 0) {
      // A pattern bond is due when exactly its predecessors are built: the bond numbered 2 needs
      // `bonds_built` to be 1.
      if (pair_order(KPOS, lo, hi) - 1 != bonds_built) {
        order_violated = 1;
        return 0;
      }
    } else {
      // A pair without a pattern bond carries the number of pattern bonds before it, so its turn
      // comes when exactly these are built. In the example of Init, (1,3) has number 1 and falls
      // between bonds 1-2 and 2-3.
      if (pair_order(KPOS, lo, hi) != bonds_built) {
        order_violated = 1;
        return 0;
      }
      // Both ends must keep enough valence for the pattern bonds that are still to be built on
      // them.
      if (ZSUMS(KPOS, i) + bond_need(KPOS, r) > VALENZ(KPOS, i)) return 0;
      if (ZSUMS(KPOS, j) + bond_need(KPOS, s) > VALENZ(KPOS, j)) return 0;
    }
  } else if (bonds_built != bonds_total) {
    order_violated = 1;
    return 0;
  }
  // A fulfilled result is inherited from the previous depth without another test.
  if (d >= 2 && d - 1 <= state.x1_used && state(KPOS, d - 1) == 1) {
    SetState(d, 1);
    return 1;
  }
  if (r != 0 && s != 0) {
    // Pairs between mapped atoms are accepted without testing the embedding. Storing 254 instead
    // of the returned 2 keeps Priority from reading votes at a depth where none were computed.
    SetState(d, 254);
    return 2;
  }
  const uint8_t v = Embed(d);
  SetState(d, v);
  return v;
}

uint8_t SUBSTR_FIX::TestFinal() {
  const int d = fill->bondCount;
  if (d >= 2 && d - 1 <= state.x1_used && state(KPOS, d - 1) == 1) return 1;
  GrowTables(d);
  return Embed(d);
}

// Call this only after TestBond accepted the bond: `mult` then equals the prescribed multiplicity,
// which RemoveBond adds back without being told it.
void SUBSTR_FIX::AddBond(int i, int j, int mult) {
  const int r = inverse(KPOS, i), s = inverse(KPOS, j);
  if (r == 0 || s == 0 || Adj1(r, s) < 1) return;
  ++bonds_built;
  bond_need(KPOS, r) = static_cast<int16_t>(bond_need(KPOS, r) - mult);
  bond_need(KPOS, s) = static_cast<int16_t>(bond_need(KPOS, s) - mult);
}

void SUBSTR_FIX::RemoveBond(int i, int j) {
  const int r = inverse(KPOS, i), s = inverse(KPOS, j);
  if (r == 0 || s == 0 || Adj1(r, s) < 1) return;
  --bonds_built;
  bond_need(KPOS, r) = static_cast<int16_t>(bond_need(KPOS, r) + Adj1(r, s));
  bond_need(KPOS, s) = static_cast<int16_t>(bond_need(KPOS, s) + Adj1(r, s));
}

// Takes the image of the first mapped pattern atom, or atom 1 when nothing is mapped.
int SUBSTR_FIX::ChooseAtom() {
  pref_atom = 1;
  for (int a = 1; a <= AtomCount() && a <= map.x1_used; ++a)
    if (map(KPOS, a) != 0) {
      pref_atom = map(KPOS, a);
      break;
    }
  start_weight = AtomCount() * 5000;
  return pref_atom;
}

int SUBSTR_FIX::Priority() {
  const int d = fill->bondCount;
  if (d > 0 && d <= state.x1_used && state(KPOS, d) == 1) return 0;
  pref_value = 0;
  // Votes come from the latest depth whose test was undecided, as only Embed results of 2 leave
  // usable weights.
  int e = std::min(d, state.x1_used);
  while (e >= 1 && state(KPOS, e) != 2) --e;
  if (e >= 1 && has_conditions == 1 && d > 0 && e <= weights.X1Used())
    for (int a = 1; a <= MolDim(KPOS); ++a)
      if (ZSUMS(KPOS, a) < VALENZ(KPOS, a) && weights(KPOS, e, a) < pref_value) {
        pref_value = weights(KPOS, e, a);
        pref_atom = a;
      }
  // Only weights below 0 count, so the result is never negative: a lowest weight of -3 gives 30.
  // Without such a weight it is 0 and `pref_atom` keeps its earlier value.
  return -10 * pref_value;
}
