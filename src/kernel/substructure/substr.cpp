// The per-depth verdicts of a substructure list member over the generator's
// partial structure, its final test and its start and next-atom proposals.
#include "kernel/substructure/substr.h"

#include <algorithm>

#include "kernel/partial/actual_fill.h"

namespace {

bool IsHydrogenName(const STRING_TG& name) { return name == "H" || name == "h"; }

// Extends the used length to n and never shrinks it. Only cells gained by the reallocation are set
// to 0; cells allocated earlier keep what they held.
template <typename T>
void GrowTo(VEK_1D<T>& v, int n) {
  if (v.x1_dim < n) {
    const int old = v.x1_dim;
    v.ReAlloc(KPOS, n);
    for (int k = old + 1; k <= n; ++k) v(KPOS, k) = 0;
  }
  if (v.x1_used < n) v.x1_used = n;
}

void SizeTable(VEK_2D<int>& t, int rows, int cols) {
  if (t.X1Dim() < rows) t.ReAlloc(KPOS, rows);
  t.X1Used() = std::max(t.X1Used(), rows);
  for (int r = 1; r <= rows; ++r) {
    if (t.X2Dim(KPOS, r) < cols) t.ReAlloc(KPOS, r, cols);
    t.X2Used(KPOS, r) = cols;
  }
}

void ClearRow(VEK_2D<int>& t, int r) {
  for (int k = 1; k <= t.X2Used(KPOS, r); ++k) t(KPOS, r, k) = 0;
}

}  // namespace

// The search object stays out of the copy because its hit_flag and hit_counts point into the
// member that owns it; PrepareSearch binds the copy's search to the copy's own fields.
SUBSTR& SUBSTR::operator=(const SUBSTR& other) {
  if (this == &other) return *this;
  SUBSTR_INP::operator=(other);
  is_makro = other.is_makro;
  partial_test = other.partial_test;
  return *this;
}

// The smaller the pattern, the higher the value, from 2600 at up to 2 atoms down to 2000 at 8 or
// more; 5 atoms give 2000 + 100 * 3 = 2300.
int SUBSTR::Ladder() const {
  const int n = AtomCount();
  if (n >= 8) return 2000;
  if (n <= 2) return 2600;
  return 2000 + 100 * (8 - n);
}

void SUBSTR::Init() {
  const int m = MolDim(KPOS);
  const int depths = std::max(m * m / 2, 1);
  embed_count.ReAlloc(KPOS, depths);
  embed_count.x1_used = depths;
  embed_count.Clear();
  state.ReAlloc(KPOS, depths);
  state.x1_used = depths;
  state.Clear();
  SizeTable(search_hits_, 20, std::max(m, 1));
  SizeTable(weights, 20, std::max(m, 1));
  int h = 0;
  for (int i = 1; i <= AtomCount(); ++i) {
    bool heavy = false;
    for (int k = 1; k <= atoms.X2Used(KPOS, i) && !heavy; ++k) heavy = !IsHydrogenName(atoms(KPOS, i, k).name);
    if (heavy) ++h;
  }
  if (substr_test_abst <= 0) substr_test_abst = 3;
  // The spacing of the searched depths follows h, the atoms with at least one alternative other
  // than hydrogen: 6 or 7 give 4, 8 or 9 give 6, 10 or more give 8. Below 6 the value already set
  // stays, or 3 if it was not positive.
  if (h >= 10)
    substr_test_abst = 8;
  else if (h >= 8)
    substr_test_abst = 6;
  else if (h >= 6)
    substr_test_abst = 4;
  // A new formula may change the atom count: every search prepares again.
  search.ResetPrepared();
  ResetSearches();
}

void SUBSTR::GrowTables() {
  const int d = fill->bondCount;
  weight_row = d;
  if (search_hits_.X1Used() < d) {
    const int m = std::max(MolDim(KPOS), 1);
    SizeTable(search_hits_, d, m);
    SizeTable(weights, d, m);
  }
}

// A cell gained by growth holds 0, which reads as violated and which TestPartial hands on to
// deeper depths. So every depth needs a verdict of its own, kNotSearched if nothing was tested
// there.
void SUBSTR::SetState(int d, uint8_t v) {
  if (d < 1) return;
  GrowTo(state, d);
  GrowTo(embed_count, d);
  state(KPOS, d) = v;
}

void SUBSTR::PrepareSearch(int row) {
  // The input check builds the neighbour lists; a member searched without it
  // builds them here rather than stop the program.
  if (neighbours.X1Used() < AtomCount()) BuildNeighbours();
  search.closed = closed;
  // The search writes through these pointers while Next runs. The row must be the one in
  // weight_row, because CountEmbeddings clears that row before it counts.
  search.hit_flag = &incomplete;
  search.hit_counts = &search_hits_;
  search.hit_row = row;
  search.accept_mode = 3;
  search.SetStructure(this, fill, formula, descr, nullptr);
  search.Init(this, nullptr, nullptr, nullptr, nullptr, 0, 0, &candidates);
}

uint8_t SUBSTR::CountEmbeddings(bool final) {
  const int d = weight_row;
  ClearEmbeddings();
  incomplete = 0;
  if (d >= 1) {
    ClearRow(search_hits_, d);
    ClearRow(weights, d);
  }
  GrowTo(embed_count, std::max(d, 1));
  int64_t count = 0;
  const int slot = std::max(d, 1);
  // Needs PrepareSearch first. The count is stored on each round so that both early returns leave
  // it behind, capped at 32767 because the cell is an int16_t.
  for (int64_t r = search.Next(); r != 0; r = search.Next()) {
    count += r;
    embed_count(KPOS, slot) = static_cast<int16_t>(std::min<int64_t>(count, 32767));
    if (count > substr_max) return 0;
    // Without an upper bound, reaching the minimum settles the verdict and the remaining
    // embeddings need not be enumerated.
    if (count >= substr_min && substr_max == kUnbounded) return 1;
  }
  embed_count(KPOS, slot) = static_cast<int16_t>(std::min<int64_t>(count, 32767));
  if (final) return count < substr_min ? 0 : 1;
  if (count < substr_min) return incomplete != 0 ? 2 : 0;
  // With substr_min 1, substr_max 2 and one embedding found, the verdict is 2 if the search raised
  // incomplete, since more may appear, and 1 if it did not.
  return (substr_max < kUnbounded && incomplete != 0) ? 2 : 1;
}

uint8_t SUBSTR::TestPartial() {
  GrowTables();
  const int d = fill->bondCount;
  GrowTo(state, std::max(d, 1));
  if (!partial_test) {
    SetState(d, kNotSearched);
    return 2;
  }
  // A cheap early exit at the first bond: a required pattern atom without an "H" alternative must
  // have at least one structure atom to lie on. Atoms that may be hydrogen are skipped, as they
  // can stand for an implicit one.
  if (d == 1 && substr_min > 0) {
    PrepareSearch(d);
    const int m = MolDim(KPOS);
    for (int i = 1; i <= AtomCount(); ++i) {
      bool has_h = false;
      for (int k = 1; k <= atoms.X2Used(KPOS, i) && !has_h; ++k) has_h = atoms(KPOS, i, k).name == "H";
      if (has_h) continue;
      bool any = false;
      for (int j = 1; j <= m && !any; ++j) any = candidates(KPOS, i, j) != 0;
      if (m < 1 || !any) {
        SetState(d, 0);
        return 0;
      }
    }
  }
  if (!possible) {
    SetState(d, 1);
    return 1;
  }
  // Verdicts 0 and 1 are final and carried down without a search; 2 and 254 are not, so the tests
  // below go on. This relies on depth d - 1 having been set before.
  if (d >= 2) {
    const uint8_t before = state(KPOS, d - 1);
    if (before == 0 || before == 1) {
      SetState(d, before);
      return before;
    }
  }
  // With a spacing of 4 and a stackCapacity of 30, depths 4, 8, 12, 16 and 20 are searched, and
  // the others get kNotSearched.
  if (d >= 1 && d % substr_test_abst == 0 && d < 0.7 * fill->stackCapacity && MolDim(KPOS) > 8) {
    PrepareSearch(d);
    const uint8_t v = CountEmbeddings(false);
    SetState(d, v);
    return v;
  }
  SetState(d, kNotSearched);
  return 2;
}

bool SUBSTR::TestFinal() {
  if (!possible) return true;
  const int d = fill->bondCount;
  // A settled verdict from the depth before spares the search. After 2 or 254 the embeddings are
  // counted with final set, so the incomplete flag no longer matters and only the bounds decide.
  if (d >= 2 && d - 1 <= state.x1_used) {
    const uint8_t before = state(KPOS, d - 1);
    if (before == 0) return false;
    if (before == 1) return true;
  }
  GrowTables();
  PrepareSearch(std::max(d, 1));
  if (d == 0) weight_row = 0;
  return CountEmbeddings(true) != 0;
}

int SUBSTR::ChooseAtom() {
  pref_atom = 1;
  weight_row = 1;
  SizeTable(search_hits_, std::max(search_hits_.X1Used(), 1), std::max(MolDim(KPOS), 1));
  SizeTable(weights, std::max(weights.X1Used(), 1), std::max(MolDim(KPOS), 1));
  PrepareSearch(1);
  if (search.order.x1_used >= 1) {
    const int q = search.order(KPOS, 1);
    for (int j = 1; j <= MolDim(KPOS); ++j)
      if (candidates(KPOS, q, j) != 0) {
        pref_atom = j;
        break;
      }
  }
  start_weight = substr_min > 0 ? AtomCount() * 5000 : Ladder();
  return pref_atom;
}

int SUBSTR::Priority() {
  pref_value = 0;
  if (FindPreferredAtom() == -1) return 0;
  pref_value = substr_min > 0 ? AtomCount() * 2000 : Ladder();
  return pref_value;
}

int SUBSTR::FindPreferredAtom() {
  pref_atom = -1;
  GrowTables();
  const int d = fill->bondCount;
  if (d == 0 || d > state.x1_used) return -1;
  if (state(KPOS, d) == 0 || state(KPOS, d) == 1) return -1;
  // Goes back to the last depth whose search ended undecided, because unsearched depths (254) have
  // no hit counts of their own to choose from.
  int e = d;
  while (e >= 1 && state(KPOS, e) != 2) --e;
  if (e < 1) return -1;
  const int row = fill->stackLevel(KPOS, d) + 1;
  if (row > fill->openAtoms.X1Used()) return -1;
  int best_t = 0, best_o = 0;
  for (int k = 1; k <= fill->openAtoms.X2Used(KPOS, row); ++k) {
    const int f = fill->openAtoms(KPOS, row, k);
    if (ZSUMS(KPOS, f) >= VALENZ(KPOS, f)) continue;
    const int o = search_hits_(KPOS, e, f);
    const int t = weights(KPOS, e, f);
    if (o == 0 && t == 0) continue;
    // The lowest weight wins and more hits break a tie. As best_t starts at 0, an atom with a
    // positive weight is never chosen: after (t 0, o 3) and (t 0, o 5) the second leads, and (t
    // -1, o 0) then beats it.
    if (t < best_t || (t == best_t && o > 0 && (best_o == 0 || o > best_o))) {
      pref_atom = f;
      best_o = o;
      best_t = t;
    }
  }
  return pref_atom;
}
