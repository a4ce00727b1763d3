/*
 * Enumerates the embeddings of a pattern in a structure by backtracking. Prepare builds the tables
 * for the pattern atoms, and ChooseOrder fixes the sequence in which they are placed. Next then
 * walks depth_ along that order, placing atoms through TryFrom and Compatible, and pauses at each
 * new embedding to return its number of hydrogen choices, or 0 when the search is exhausted. The
 * shared image array holds -1 for an unplaced atom, 0 for one standing for a hydrogen and
 * otherwise a structure atom number. Prepare must precede Next, whose later calls resume from the
 * state left behind.
 */
#include "kernel/substructure/subsearch_base.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kernel/molecule/atom_environment_mol.h"
#include "kernel/molecule/atom_spheres.h"

namespace {

constexpr int kRootParentImage = 1000;  // a root's parent image stands for any structure atom
// Fills the columns of structure atoms outside a stored embedding, so that they cannot equal a
// real count of taken hydrogens.
constexpr uint8_t kUnusedColumn = 255;

// Exactly n bits, all clear: a bit vector never shrinks by itself, and the
// searches walk and invert whole vectors.
void SizeBits(BITVEK& v, int n) {
  if (v.Dim() != n) {
    v.FREE();
    v.ReAlloc(KPOS, n);
  }
  v.Clear();
}

void SizeAllSet(BITVEK& v, int n) {
  SizeBits(v, n);
  v.Invert();
}

// Expects factors that are not negative. Dividing the limit by a detects the overflow before it
// happens, and a zero factor skips that division.
int64_t SaturatingProduct(int64_t a, int64_t b) {
  if (a != 0 && b > std::numeric_limits<int64_t>::max() / a) return std::numeric_limits<int64_t>::max();
  return a * b;
}

// For n = 4 and k = 2 the steps give 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6.
int64_t Binomial(int n, int k) {
  int64_t c = 1;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;  // exact: each prefix is itself a binomial
  return c;
}

}  // namespace

// Clearing prepared makes the next Prepare rebuild the tables, the order and the parents.
void SubSearch_base::Reset() {
  accept_mode = 1;
  prepared = 0;
  closed = 0;
  hit_flag = nullptr;
  hit_counts = nullptr;
  hit_row = 0;
}

// An empty cell and a cell that begins with 0 both yield 0, which callers read as no required
// bond.
int SubSearch_base::FirstValue(int x, int y) const {
  const VEK_3D<int8_t>& adj = sub->adj;
  return adj.X3Used(KPOS, x, y) < 1 ? 0 : adj(KPOS, x, y, 1);
}

bool SubSearch_base::Listed(int x, int y, int m) const {
  const VEK_3D<int8_t>& adj = sub->adj;
  const int k = adj.X3Used(KPOS, x, y);
  for (int i = 1; i <= k; ++i)
    if (adj(KPOS, x, y, i) == m) return true;
  return false;
}

// Gives the root marker for a root, 0 under a parent standing for a hydrogen, and otherwise the
// parent's structure atom. Structure atom numbers must stay below the marker for these cases to
// remain distinct.
int SubSearch_base::ParentImage(int a) const {
  if (root(KPOS, a)) return kRootParentImage;
  return image(KPOS, parent(KPOS, a));
}

// The name "A" fits any atom. Otherwise the pattern's valence includes hydrogens, so a structure
// atom with VALENZ 2 and HANZ 2 matches valence 4. Radicals are compared only as present or
// absent.
bool SubSearch_base::TypeFits(int u, int d) {
  const int types = sub->atoms.X2Used(KPOS, u);
  for (int t = 1; t <= types; ++t) {
    const ATOMTYP& at = sub->atoms(KPOS, u, t);
    if (at.name == "A") return true;
    if (AtomName(KPOS, d) == at.name && VALENZ(KPOS, d) + HANZ(KPOS, d) == at.valence &&
        LADUNG(KPOS, d) == at.charge && RADIKAL(KPOS, d) == (at.radical != 0))
      return true;
  }
  return false;
}

void SubSearch_base::Prepare(const SUBSTR_DATA* pattern, MOLECULE* molecule, const BITVEK* anchor_set,
                             const BITVEK* excluded_set, const BITVEK* limited_set, int limited_lo, int limited_hi,
                             VEK_2D<uint8_t>* candidates) {
  first_call = 1;
  sub = pattern;
  Init(molecule);
  limited_count = 0;
  depth_ = 0;
  mol_dim_ = MolDim(KPOS);
  n_ = sub->AtomCount();

  // Built once and kept until prepared is cleared. It works with permissive sets, since the
  // caller's sets are copied in only afterwards; the order and the candidate table therefore do
  // not depend on them.
  if (prepared == 0) {
    const int n = n_;
    SizeAllSet(anchor, mol_dim_);
    SizeAllSet(start_ok, mol_dim_);
    SizeBits(excluded, mol_dim_);
    SizeAllSet(limited, mol_dim_);
    limited_min = 0;
    limited_max = mol_dim_;
    // heavy_ok marks pattern atoms that may take a numbered structure atom, h_ok those that may
    // stand for a hydrogen counted on its neighbour. An atom with several types can be in both.
    SizeBits(heavy_ok, n);
    SizeBits(h_ok, n);
    for (int j = 1; j <= n; ++j) {
      const int types = sub->atoms.X2Used(KPOS, j);
      int smallest_sum = -1;
      for (int t = 1; t <= types; ++t) {
        const STRING_TG& name = sub->atoms(KPOS, j, t).name;
        if (!(name == "H")) heavy_ok.Set(KPOS, j);
        if (h_ok(KPOS, j)) continue;
        if (name == "H") {
          h_ok.Set(KPOS, j);
        } else if (name == "A") {
          // An "A" atom can be a hydrogen only if its smallest multiplicities add up to exactly 1:
          // cells {1, 2} and {0, 1} give 1 + 0. The sum is formed once per atom, with -1 meaning
          // not yet done.
          if (smallest_sum < 0) {
            smallest_sum = 0;
            for (int l = 1; l <= n; ++l) {
              if (l == j) continue;
              const int k = sub->adj.X3Used(KPOS, j, l);
              int low = 10;
              for (int v = 1; v <= k; ++v) low = std::min<int>(low, sub->adj(KPOS, j, l, v));
              smallest_sum += low;
            }
          }
          if (smallest_sum == 1) h_ok.Set(KPOS, j);
        }
      }
    }

    SizeBits(parents, n);
    SizeBits(used, mol_dim_);
    h_used.ReAlloc(KPOS, mol_dim_);
    h_used.x1_used = mol_dim_;
    SizeBits(root, n);
    for (VEK_1D<int16_t>* v : {&parent, &resume, &h_min, &h_max}) {
      v->ReAlloc(KPOS, n);
      v->x1_used = n;
      for (int j = 1; j <= n; ++j) (*v)(KPOS, j) = 0;
    }
    for (int j = 1; j <= n; ++j) {
      if (!heavy_ok(KPOS, j)) continue;
      int only_h = 0, may_h = 0, bond_sum = 0, max_valence = 0;
      const int nbs = sub->neighbours.X2Used(KPOS, j);
      for (int k = 1; k <= nbs; ++k) {
        const int l = sub->neighbours(KPOS, j, k);
        if (sub->atoms.X2Used(KPOS, l) == 1 && sub->atoms(KPOS, l, 1).name == "H") ++only_h;
        if (h_ok(KPOS, l)) ++may_h;
        const int cells = sub->adj.X3Used(KPOS, j, l);
        int low = 100;
        for (int v = 1; v <= cells; ++v) low = std::min<int>(low, sub->adj(KPOS, j, l, v));
        bond_sum += low;
      }
      const int types = sub->atoms.X2Used(KPOS, j);
      for (int t = 1; t <= types; ++t) max_valence = std::max<int>(max_valence, sub->atoms(KPOS, j, t).valence);
      h_min(KPOS, j) = static_cast<int16_t>(only_h);
      // bond_sum already includes the bonds to possible hydrogens, so these are added back.
      // Valence 4 with single bonds to one carbon and one hydrogen gives 1 + 4 - 2 = 3 at most,
      // and at least 1.
      h_max(KPOS, j) = static_cast<int16_t>(may_h + max_valence - bond_sum);
    }

    ChooseOrder();

    // Each atom that is not a root gets as parent the earliest atom in the order that it must be
    // bonded to. TryFrom can then draw candidates from one neighbour row instead of the whole
    // structure.
    for (int b = 1; b <= n; ++b) {
      const int x = order(KPOS, b);
      if (root(KPOS, x)) continue;
      for (int m = 1; m < b; ++m) {
        if (FirstValue(x, order(KPOS, m)) > 0) {
          parent(KPOS, x) = order(KPOS, m);
          break;
        }
      }
      parents.Set(KPOS, parent(KPOS, x));
    }
    found.REALLOC(KPOS, 10, mol_dim_);
    found.X1Used() = 0;

    if (candidates != nullptr) {
      candidates->REALLOC(KPOS, n, mol_dim_);
      candidates->X1Used() = n;
      for (int j = 1; j <= n; ++j) {
        candidates->X2Used(KPOS, j) = mol_dim_;
        for (int d = 1; d <= mol_dim_; ++d) (*candidates)(KPOS, j, d) = 0;
        if (!heavy_ok(KPOS, j)) continue;
        for (int d = 1; d <= mol_dim_; ++d) {
          if (excluded(KPOS, d)) continue;
          if (j == order(KPOS, 1) && !start_ok(KPOS, d)) continue;
          if (limited(KPOS, d) && limited_count == limited_max) continue;
          const int h = HANZ(KPOS, d);
          if (h < h_min(KPOS, j) || h > h_max(KPOS, j)) continue;
          if (TypeFits(j, d)) (*candidates)(KPOS, j, d) = 1;
        }
      }
    }
    prepared = 1;
  }

  // A null set keeps what an earlier call left here; it does not restore the permissive default.
  if (anchor_set != nullptr) anchor = *anchor_set;
  if (excluded_set != nullptr) excluded = *excluded_set;
  if (limited_set != nullptr) {
    limited = *limited_set;
    limited_min = limited_lo;
    limited_max = limited_hi;
  }
  // Must come last, because the start atoms are derived from the anchor set just copied.
  RestrictStart();
}

// Components one after the other, each in breadth-first order from the atom
// with the fewest places in the structure, so that the search branches least
// near its root.
void SubSearch_base::ChooseOrder() {
  const int n = n_;
  order.ReAlloc(KPOS, n);
  image.ReAlloc(KPOS, n);
  order.x1_used = n;
  image.x1_used = n;
  for (int j = 1; j <= n; ++j) {
    order(KPOS, j) = 0;
    image(KPOS, j) = -1;
  }
  BITVEK placed;
  SizeBits(placed, n);
  int length = 0;
  while (length < n) {
    int best = 0, best_count = 10000;
    for (int j = 1; j <= n; ++j) {
      if (placed(KPOS, j) || !heavy_ok(KPOS, j)) continue;
      int count = 0;
      // depth_ is still 0, so no placed pair influences the count; hydrogens, type and
      // neighbourhood decide it. Undecided places are not counted, and ties keep the lower atom
      // number.
      for (int d = 1; d <= mol_dim_; ++d)
        if (Compatible(j, d, false) == 1) ++count;
      if (count < best_count) {
        best_count = count;
        best = j;
      }
    }
    // The input check refuses a component without an atom that may be heavy;
    // should one get here, its atoms are appended without a root and the
    // search finds nothing rather than looping.
    if (best == 0) {
      for (int j = 1; j <= n; ++j)
        if (!placed(KPOS, j)) {
          placed.Set(KPOS, j);
          order(KPOS, ++length) = static_cast<int16_t>(j);
        }
      break;
    }
    root.Set(KPOS, best);
    placed.Set(KPOS, best);
    int head = ++length;
    order(KPOS, head) = static_cast<int16_t>(best);
    // The order array doubles as the breadth-first queue: head reads from it while new neighbours
    // are appended at length.
    for (; head <= length; ++head) {
      const int x = order(KPOS, head);
      const int nbs = sub->neighbours.X2Used(KPOS, x);
      for (int k = 1; k <= nbs; ++k) {
        const int y = sub->neighbours(KPOS, x, k);
        if (placed(KPOS, y)) continue;
        placed.Set(KPOS, y);
        order(KPOS, ++length) = static_cast<int16_t>(y);
      }
    }
  }
}

void SubSearch_base::RestrictStart() {
  if (anchor.IsEmpty()) {
    SizeAllSet(start_ok, mol_dim_);
    return;
  }
  const int n = n_;
  dist_matrix.REALLOC(KPOS, n, n);
  dist_matrix.X1Used() = n;
  for (int i = 1; i <= n; ++i) dist_matrix.X2Used(KPOS, i) = n;
  DistanceMatrix(sub->neighbours, dist_matrix);
  StartFromAnchor();
}

// An embedding must contain an anchor atom, so its first atom can lie no farther from one than the
// largest distance within the pattern. A chain of four atoms gives a reach of 3.
void SubSearch_base::StartFromAnchor() {
  int reach = 0;
  for (int i = 1; i <= n_; ++i)
    for (int j = 1; j <= n_; ++j) reach = std::max(reach, dist_matrix(KPOS, i, j));
  anchor_list.ReAlloc(KPOS, mol_dim_);
  anchor_list.x1_used = 0;
  for (int d = 1; d <= mol_dim_; ++d)
    if (anchor(KPOS, d)) anchor_list(KPOS, ++anchor_list.x1_used) = static_cast<int16_t>(d);
  AnchorEnvironment(reach);
  start_ok = anchor;
  for (int k = 1; k <= environment.x1_used; ++k) {
    const int e = environment(KPOS, k);
    if (e > 0) start_ok.Set(KPOS, e);
  }
}

void SubSearch_base::AnchorEnvironment(int reach) {
  environment.x1_used = 0;
  // With no molecule the environment stays empty, and StartFromAnchor then admits the anchor atoms
  // alone.
  if (mol == nullptr) return;
  bool open = false;
  AtomEnvironmentMol(anchor_list, 0, reach, open, environment, nullptr, env_seen, env_spheres, env_hydrogens, *mol,
                     sym_nb);
}

// Returns 0 if structure atom d cannot take pattern atom u, 1 if it fits now, and 2 if it would
// fit once missing bonds are laid or the tester is still undecided.
uint8_t SubSearch_base::Compatible(int u, int d, bool with_accept) {
  if (!heavy_ok(KPOS, u)) return 0;
  if (excluded(KPOS, d)) return 0;
  if (order(KPOS, 1) == u && !start_ok(KPOS, d)) return 0;
  const bool d_limited = limited(KPOS, d);
  if (d_limited && limited_count == limited_max) return 0;
  // Only the last position can settle conditions on the whole embedding; before that, an anchor or
  // limited atom may still follow.
  if (depth_ == n_ - 1) {
    bool anchored = anchor(KPOS, d);
    for (int i = 1; i <= depth_ && !anchored; ++i) {
      const int l = image(KPOS, order(KPOS, i));
      if (l > 0 && anchor(KPOS, l)) anchored = true;
    }
    if (!anchored) return 0;
    // The completing atom counts too: the bound is on the whole embedding.
    int count = d_limited ? 1 : 0;
    for (int i = 1; i <= depth_ && count < limited_min; ++i) {
      const int l = image(KPOS, order(KPOS, i));
      if (l > 0 && limited(KPOS, l)) ++count;
    }
    if (count < limited_min) return 0;
  }
  const int hanz = HANZ(KPOS, d);
  if (hanz < h_min(KPOS, u)) return 0;
  if (CheckNeighbourhood(u, d) == 0) return 0;
  if (hanz > h_max(KPOS, u)) return 0;
  if (!TypeFits(u, d)) return 0;

  int g = 1;
  if (depth_ > 0) {
    VEK_2D<uint8_t>& adj = ADJ(KPOS);
    for (int i = 1; i <= depth_; ++i) {
      const int p = order(KPOS, i);
      const int l = image(KPOS, p);
      if (l <= 0) continue;
      const int m = adj(KPOS, d, l);
      const bool listed = Listed(u, p, m);
      const int first = FirstValue(u, p);
      if (closed == 0) {
        // An open pattern puts no condition on a pair without a required bond. For a cell {1}, a
        // present double bond rejects, while no bond leaves the pair undecided unless either atom
        // is saturated.
        if (listed || first == 0) continue;
        if (m != 0) return 0;
        if (Saturated(d) || Saturated(l)) return 0;
        g = 2;
      } else {
        // Closed: every pair must carry exactly a listed multiplicity. A bond that is present stays, so a wrong
        // one rejects; a missing one is open while both atoms can still take it, be it a required bond not yet
        // laid or an unwanted one that may yet come.
        if (listed && first != 0) continue;
        if (!listed && m != 0) return 0;
        if (Saturated(d) || Saturated(l)) {
          // Here the pair is listed but its first value is 0. With one atom saturated no further
          // bond can come, so the pair is settled instead of undecided.
          if (listed) continue;
          return 0;
        }
        g = 2;
      }
    }
  }
  if (!with_accept) return g == 2 ? 2 : 1;
  // The trial image lets the tester see this placement. It is taken back at once, since Place
  // makes the lasting entry.
  image(KPOS, u) = static_cast<int16_t>(d);
  const uint8_t h = AcceptEmbedding();
  image(KPOS, u) = -1;
  if (h == 0) return 0;
  if (g == 2 || h == 2) return 2;
  return 1;
}

// Counts the required neighbours that cannot be hydrogens; they must fit into the present
// neighbours plus the free valence. Four of them on an atom with 2 neighbours and free valence 1
// are refused, as 4 > 3.
uint8_t SubSearch_base::CheckNeighbourhood(int u, int d) {
  if (!StructureReadable()) return 1;
  int k = 0;
  for (int i = 1; i <= n_; ++i)
    if (i != u && FirstValue(i, u) >= 1 && !h_ok(KPOS, i)) ++k;
  if (k > NB(KPOS).X2Used(KPOS, d) + FreeValence(d)) return 0;
  return CheckNeighbourClasses(u, d) ? 1 : 0;
}

// Runs through all eight combinations of the three flags. Coarse classes are needed besides fine
// ones: two carbons of different types form one class of 2 by name but two classes of 1 by type.
bool SubSearch_base::CheckNeighbourClasses(int u, int d) {
  static constexpr bool kPasses[8][3] = {{true, false, false}, {false, false, false}, {true, true, false},
                                         {false, true, false}, {true, false, true},   {false, false, true},
                                         {true, true, true},   {false, true, true}};
  for (const auto& p : kPasses)
    if (!CheckNeighbourClass(u, d, p[0], p[1], p[2])) return false;
  return true;
}

// Groups the neighbours of u that look alike under the flags and requires as many matching atoms
// around d, either bonded already or still able to bond.
bool SubSearch_base::CheckNeighbourClass(int u, int d, bool names_only, bool with_mult, bool with_h) {
  SizeBits(class_seen, n_);
  // Only neighbours with one type, one multiplicity and no chance of being a hydrogen have a
  // definite class. Skipping the others makes the test weaker but rejects nothing wrongly on their
  // account.
  const auto simple = [&](int a) {
    return !h_ok(KPOS, a) && sub->atoms.X2Used(KPOS, a) == 1 && sub->adj.X3Used(KPOS, u, a) == 1;
  };
  const int nbs = sub->neighbours.X2Used(KPOS, u);
  VEK_2D<int16_t>& nb = NB(KPOS);
  const int d_nbs = nb.X2Used(KPOS, d);
  for (int ka = 1; ka <= nbs; ++ka) {
    const int a = sub->neighbours(KPOS, u, ka);
    if (!simple(a) || class_seen(KPOS, a)) continue;
    class_seen.Set(KPOS, a);
    const ATOMTYP& ta = sub->atoms(KPOS, a, 1);
    const int cell_a = sub->adj(KPOS, u, a, 1);
    int s = 1;
    for (int kb = ka + 1; kb <= nbs; ++kb) {
      const int b = sub->neighbours(KPOS, u, kb);
      if (!simple(b) || class_seen(KPOS, b)) continue;
      const ATOMTYP& tb = sub->atoms(KPOS, b, 1);
      if (names_only ? !(tb.name == ta.name) : !(tb == ta)) continue;
      if (with_mult && sub->adj(KPOS, u, b, 1) != cell_a) continue;
      if (with_h && (h_min(KPOS, b) != h_min(KPOS, a) || h_max(KPOS, b) != h_max(KPOS, a))) continue;
      class_seen.Set(KPOS, b);
      ++s;
    }
    const bool any = ta.name == "A";
    const auto type_fits = [&](int f) {
      if (any) return true;
      if (names_only) return AtomName(KPOS, f) == ta.name;
      return AtomtypesKomp(KPOS, f, ta);
    };
    const auto h_fits = [&](int f) {
      const int h = HANZ(KPOS, f);
      return h_min(KPOS, a) <= h && h <= h_max(KPOS, a);
    };
    VEK_2D<uint8_t>& adj = ADJ(KPOS);
    int k = 0;
    for (int i = 1; i <= d_nbs; ++i) {
      const int f = nb(KPOS, d, i);
      if (!type_fits(f)) continue;
      if (with_mult && adj(KPOS, d, f) != cell_a) continue;
      if (with_h && !h_fits(f)) continue;
      ++k;
    }
    if (k >= s) continue;
    // Each missing neighbour costs w of the free valence. With s = 3, k = 1, w = 2 and free
    // valence 3, only 1 + 3 / 2 = 2 can be reached, so d is refused.
    const int w = with_mult ? cell_a : 1;
    // A zero multiplicity cannot stand in a simple neighbour's cell; guard the division all the same.
    if (w <= 0 || k + FreeValence(d) / w < s) return false;
    // Free valence at d is not enough: the missing partners must exist too, unbonded to d, of the
    // right class and with room for w more.
    int more = 0;
    for (int l = 1; l <= mol_dim_ && k + more < s; ++l) {
      if (adj(KPOS, d, l) != 0) continue;
      if (ZSUMS(KPOS, l) + w > VALENZ(KPOS, l)) continue;
      if (!type_fits(l)) continue;
      if (with_h && !h_fits(l)) continue;
      ++more;
    }
    if (k + more < s) return false;
  }
  return true;
}

void SubSearch_base::Place(int a, int x, int v) {
  image(KPOS, a) = static_cast<int16_t>(x);
  if (parents(KPOS, a) && !Saturated(x)) {
    Raise();
    Count(x);
  }
  if (limited(KPOS, x)) ++limited_count;
  // Under a parent standing for a hydrogen (v is 0), that hydrogen sits on x and uses up one of
  // its own. Otherwise the count starts at 0, which also overwrites any value left by an earlier
  // placement.
  h_used(KPOS, x) = static_cast<int16_t>(v == 0 ? 1 : 0);
  used.Set(KPOS, x);
  ++depth_;
}

// The meaning of start depends on the parent: a structure atom number for a root or under a
// hydrogen, but an index into the neighbour row of the parent's image otherwise. Undecided
// candidates are not placed; they are only counted and noted in undecided_met_.
bool SubSearch_base::TryFrom(int a, int start) {
  const int v = ParentImage(a);
  if (v == kRootParentImage || v == 0) {
    for (int x = start; x <= mol_dim_; ++x) {
      if (used(KPOS, x)) continue;
      if (v == 0 && HANZ(KPOS, x) < 1) continue;
      const uint8_t c = Compatible(a, x, true);
      if (c == 1) {
        Place(a, x, v);
        return true;
      }
      if (c == 2) {
        Bump();
        Count(x);
        undecided_met_ = true;
      }
    }
    return false;
  }
  VEK_2D<int16_t>& nb = NB(KPOS);
  const int row = nb.X2Used(KPOS, v);
  for (int idx = start; idx <= row; ++idx) {
    const int x = nb(KPOS, v, idx);
    if (used(KPOS, x)) continue;
    const uint8_t c = Compatible(a, x, true);
    if (c == 1) {
      Place(a, x, v);
      // The row index is saved because image holds the atom number, from which the search could
      // not continue in the row.
      resume(KPOS, a) = static_cast<int16_t>(idx);
      return true;
    }
    if (c == 2) {
      Bump();
      Count(x);
      undecided_met_ = true;
    }
  }
  return false;
}

void SubSearch_base::CountParentHits() {
  for (int k = 1; k <= depth_; ++k) {
    const int p = order(KPOS, k);
    if (!parents(KPOS, p)) continue;
    const int w = image(KPOS, p);
    if (w > 0 && !Saturated(w)) {
      Bump();
      Count(w);
    }
  }
}

// The upper bound needs no test here, since Compatible refuses a further limited atom once
// limited_count has reached limited_max.
bool SubSearch_base::CompletionAllowed() {
  bool anchored = false;
  int count = 0;
  for (int k = 1; k <= n_; ++k) {
    const int w = image(KPOS, order(KPOS, k));
    if (w <= 0) continue;
    if (anchor(KPOS, w)) anchored = true;
    if (limited(KPOS, w)) ++count;
  }
  return anchored && count >= limited_min;
}

// Multiplies the ways to choose the taken hydrogens on each structure atom: one of 3 on one atom
// and one of 2 on another give 3 * 2 = 6. Taking none or all contributes a factor of 1.
int64_t SubSearch_base::Multiplicity() {
  int64_t m = 1;
  for (int k = 1; k <= n_; ++k) {
    const int w = image(KPOS, order(KPOS, k));
    if (w <= 0) continue;
    const int taken = h_used(KPOS, w);
    const int hanz = HANZ(KPOS, w);
    if (taken > 0 && taken < hanz) m = SaturatingProduct(m, Binomial(hanz, taken));
  }
  return m;
}

// Embeddings on the same structure atoms with the same numbers of taken hydrogens count once,
// whichever pattern atom sits where. Swapping the two ends of a symmetric pattern is thus
// recognised as a repeat.
bool SubSearch_base::StoreIfNew() {
  const int rows = found.X1Used();
  for (int r = 1; r <= rows; ++r) {
    bool holds = true;
    for (int k = 1; k <= n_ && holds; ++k) {
      const int w = image(KPOS, order(KPOS, k));
      if (w > 0 && found(KPOS, r, w) != h_used(KPOS, w)) holds = false;
    }
    if (holds) return false;
  }
  const int r = rows + 1;
  if (r > found.X1Dim()) found.ReAlloc(KPOS, 2 * found.X1Dim());
  found.ReAlloc(KPOS, r, mol_dim_);
  found.X2Used(KPOS, r) = mol_dim_;
  for (int c = 1; c <= mol_dim_; ++c) found(KPOS, r, c) = kUnusedColumn;
  for (int k = 1; k <= n_; ++k) {
    const int w = image(KPOS, order(KPOS, k));
    if (w > 0) found(KPOS, r, w) = static_cast<uint8_t>(h_used(KPOS, w));
  }
  found.X1Used() = r;
  return true;
}

// A later call begins with kBack, so it takes back the last position of the embedding just
// returned and goes on from there.
int64_t SubSearch_base::Next() {
  enum Step { kDeeper, kComplete, kBack };
  Step step = kBack;
  if (first_call != 0) {
    first_call = 0;
    found.X1Used() = 0;
    depth_ = 0;
    used.Clear();
    for (int j = 1; j <= n_; ++j) image(KPOS, j) = -1;
    step = kDeeper;
  }
  for (;;) {
    if (step == kDeeper) {
      if (depth_ == n_) {
        step = kComplete;
        continue;
      }
      const int a = order(KPOS, depth_ + 1);
      const int v = ParentImage(a);
      const bool is_root = v == kRootParentImage;
      // The hydrogen choice comes first and needs a hydrogen left on the parent's image. Structure
      // atoms are tried for this position only when backtracking returns to it.
      if (h_ok(KPOS, a)) {
        if (is_root) {
          image(KPOS, a) = 0;
          ++depth_;
          continue;
        }
        if (v >= 1 && h_used(KPOS, v) < HANZ(KPOS, v)) {
          image(KPOS, a) = 0;
          ++h_used(KPOS, v);
          ++depth_;
          continue;
        }
      }
      undecided_met_ = false;
      if (heavy_ok(KPOS, a) && TryFrom(a, 1)) continue;
      // The branch is given up, but an undecided candidate or free valence at the parent means
      // that later bonds could still complete it.
      if (undecided_met_ || (!is_root && v >= 1 && !Saturated(v))) CountParentHits();
      step = kBack;
      continue;
    }
    if (step == kComplete) {
      // Compatible checks these for a structure atom in the last position;
      // a hydrogen in the last position completes the embedding unchecked.
      if (!CompletionAllowed()) {
        step = kBack;
        continue;
      }
      CountParentHits();
      const uint8_t h = AcceptEmbedding();
      if (h == 1) {
        const int64_t m = Multiplicity();
        if (StoreIfNew() && m > 0) return m;
      } else if (h == 2) {
        Bump();
      }
      step = kBack;
      continue;
    }
    // Take back the last position and try its next candidate.
    if (depth_ == 0) return 0;
    const int a = order(KPOS, depth_);
    const int h = image(KPOS, a);
    const int v = ParentImage(a);
    const bool is_root = v == kRootParentImage;
    // Undoes exactly what placing did: a hydrogen goes back to the parent's image, while a
    // structure atom becomes free again and leaves the limited count.
    if (h == 0) {
      if (!is_root) --h_used(KPOS, v);
    } else if (h > 0) {
      used.Reset(KPOS, h);
      if (limited(KPOS, h)) --limited_count;
    }
    image(KPOS, a) = -1;
    --depth_;
    // An atom that can only be a hydrogen has no alternative, so the search backs up one more
    // position.
    if (!heavy_ok(KPOS, a)) continue;
    bool placed;
    // After a hydrogen, h is 0 and both branches start at 1. Otherwise a scan over all atoms goes
    // on from h + 1, whereas a row scan uses the saved index: atom 7 found at index 2 resumes at
    // index 3.
    if (is_root || v == 0)
      placed = TryFrom(a, h + 1);
    else
      placed = TryFrom(a, h == 0 ? 1 : resume(KPOS, a) + 1);
    if (placed) step = kDeeper;
  }
}
