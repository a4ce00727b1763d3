// The variant enumerator of a substructure: bond choices outside, type
// choices inside, with the prunings that keep it lazy and cheap.
#include "kernel/generator/substr_fix_entry.h"

#include <algorithm>

namespace {

// Start value for the search of an atom's smallest valence. It stays in place for an atom without
// alternatives, and Start marks such a source as unusable.
constexpr int16_t kNoValence = 1000;

}  // namespace

// The copy constructor runs through here as well, so a member added to the class must be added to
// this list, or copies would resume from a half-copied state.
SUBSTR_FIX_ENTRY& SUBSTR_FIX_ENTRY::operator=(const SUBSTR_FIX_ENTRY& other) {
  if (this == &other) return *this;
  limit = other.limit;
  first = other.first;
  type_choice = other.type_choice;
  bond_choice = other.bond_choice;
  var_bonds = other.var_bonds;
  any_types = other.any_types;
  any_counts = other.any_counts;
  work = other.work;
  exhausted_ = other.exhausted_;
  unusable_ = other.unusable_;
  least_valence_ = other.least_valence_;
  neighbours_ = other.neighbours_;
  return *this;
}

// The two lists are parallel: entry c of counts belongs to entry c of types. type_choice of an "A"
// atom indexes the same list, so replacing it in mid-enumeration changes what the current choices
// mean.
void SUBSTR_FIX_ENTRY::SetAnyTypes(const ARRAY<ATOMTYP>& types, const VEK_1D<int16_t>& counts) {
  any_types = types;
  any_counts = counts;
}

// Sizes all per-atom tables and derives the neighbour lists and least valences once. Next reads
// the source again through these tables, so the source must stay unchanged until the enumeration
// ends.
void SUBSTR_FIX_ENTRY::Start(const SUBSTR_INP& source, SUBSTR_INP& target, int variant_limit) {
  limit = variant_limit;
  first = true;
  exhausted_ = false;
  unusable_ = false;
  const int n = source.AtomCount();
  // An empty source still gets tables of size 1, while the used counts stay 0.
  const int dim = std::max(n, 1);
  type_choice.ReAlloc(KPOS, dim);
  type_choice.x1_used = n;
  bond_choice.REALLOC(KPOS, dim, dim);
  bond_choice.X1Used() = n;
  for (int i = 1; i <= n; ++i) bond_choice.X2Used(KPOS, i) = n;
  least_valence_.ReAlloc(KPOS, dim);
  least_valence_.x1_used = n;
  work.ReAlloc(KPOS, dim);
  // The neighbour lists come from the multiplicity table itself, so that a
  // source whose lists were never built is read the same way.
  neighbours_.REALLOC(KPOS, dim, dim);
  neighbours_.X1Used() = n;
  for (int i = 1; i <= n; ++i) neighbours_.X2Used(KPOS, i) = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (source.adj.X3Used(KPOS, i, j) < 1 || source.adj(KPOS, i, j, 1) < 1) continue;
      // The used count doubles as the fill position. Since i and j both run upward, each list
      // comes out ascending: bonds 1-3, 2-3 and 3-4 give atom 3 the list 1, 2, 4.
      int32_t& ui = neighbours_.X2Used(KPOS, i);
      neighbours_(KPOS, i, ++ui) = static_cast<int16_t>(j);
      int32_t& uj = neighbours_.X2Used(KPOS, j);
      neighbours_(KPOS, j, ++uj) = static_cast<int16_t>(i);
    }
  }
  for (int i = 1; i <= n; ++i) {
    // Alternatives of valence 3 and 4 give 3. Deficit needs this smallest value because types are
    // chosen only after the bonds.
    int16_t least = kNoValence;
    const int alternatives = source.atoms.X2Used(KPOS, i);
    for (int k = 1; k <= alternatives; ++k) least = std::min<int16_t>(least, source.atoms(KPOS, i, k).valence);
    least_valence_(KPOS, i) = least;
    // An atom without any type cannot be made concrete: the substructure has no variant.
    if (alternatives < 1) unusable_ = true;
  }
  // Write replaces only atom types and varied bonds, so everything else in a variant comes from
  // this copy. Next must therefore be given this same target.
  target = source;
}

// Only the first alternative is looked at; an "A" further down the list does not count.
bool SUBSTR_FIX_ENTRY::IsAnyAtom(const SUBSTR_INP& source, int i) const {
  return source.atoms.X2Used(KPOS, i) >= 1 && source.atoms(KPOS, i, 1).name == "A";
}

int SUBSTR_FIX_ENTRY::TypeChoices(const SUBSTR_INP& source, int i) const {
  // Without a list of the formula's types an "A" atom stays "A": one choice.
  if (IsAnyAtom(source, i) && any_types.x1_used > 0) return any_types.x1_used;
  if (IsAnyAtom(source, i)) return 1;
  return source.atoms.X2Used(KPOS, i);
}

// The case distinction must match TypeChoices, since the choice number is an index into whichever
// list that method counted. The result refers into that list and is not a copy.
const ATOMTYP& SUBSTR_FIX_ENTRY::ChosenType(const SUBSTR_INP& source, int i) const {
  const int c = type_choice(KPOS, i);
  if (IsAnyAtom(source, i) && any_types.x1_used > 0) return any_types(KPOS, c);
  return source.atoms(KPOS, i, c);
}

// The choice is a position in the list of alternatives, not a multiplicity: with alternatives 2
// and 3, choice 1 gives 2. Sorting the pair lets callers name the atoms in either order, as only
// entries with i < j are maintained.
int SUBSTR_FIX_ENTRY::ChosenMultiplicity(const SUBSTR_INP& source, int a, int b) const {
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  const int c = bond_choice(KPOS, lo, hi);
  if (c < 1 || c > source.adj.X3Used(KPOS, lo, hi)) return 0;
  return source.adj(KPOS, lo, hi, c);
}

// A bond not chosen yet adds 0, so during the bond search the sum is complete only for atoms whose
// varied bonds are all set.
int SUBSTR_FIX_ENTRY::BondSum(const SUBSTR_INP& source, int i) const {
  int sum = 0;
  const int degree = neighbours_.X2Used(KPOS, i);
  for (int k = 1; k <= degree; ++k) sum += ChosenMultiplicity(source, i, neighbours_(KPOS, i, k));
  return sum;
}

// Only an excess of bond order fails; an atom with valences left open passes.
bool SUBSTR_FIX_ENTRY::ValencesOk(const SUBSTR_INP& source) const {
  const int n = source.AtomCount();
  for (int i = 1; i <= n; ++i) {
    if (IsAnyAtom(source, i)) continue;
    if (BondSum(source, i) > ChosenType(source, i).valence) return false;
  }
  return true;
}

// Bounds are inclusive. With chosen types C, N, C and an entry that lists these three atoms and
// the type C, the count is 2.
bool SUBSTR_FIX_ENTRY::TypeRestrOk(const SUBSTR_INP& source) const {
  const int entries = source.typ_sets.X1Used();
  for (int e = 1; e <= entries; ++e) {
    const int listed = source.typ_sets.X2Used(KPOS, e);
    const int types = source.typ_types.X2Used(KPOS, e);
    int count = 0;
    for (int k = 1; k <= listed; ++k) {
      const ATOMTYP& chosen = ChosenType(source, source.typ_sets(KPOS, e, k));
      for (int t = 1; t <= types; ++t)
        if (chosen == source.typ_types(KPOS, e, t)) {
          ++count;
          // One match is enough: an atom counts once per entry even if several listed types equal
          // its own.
          break;
        }
    }
    if (count < source.typ_min(KPOS, e) || count > source.typ_max(KPOS, e)) return false;
  }
  return true;
}

bool SUBSTR_FIX_ENTRY::EdgeRestrOk(const SUBSTR_INP& source) const {
  const int entries = source.edge_sets.X1Used();
  for (int e = 1; e <= entries; ++e) {
    // Indexed by multiplicity, so element 0 is unused. Unchosen bonds and multiplicities outside 1
    // to 3 are not counted.
    int count[4] = {0, 0, 0, 0};
    const int listed = source.edge_sets.X2Used(KPOS, e);
    for (int k = 1; k <= listed; ++k) {
      const INT_PAIR& bond = source.edge_sets(KPOS, e, k);
      const int m = ChosenMultiplicity(source, bond.x, bond.y);
      if (m >= 1 && m <= 3) ++count[m];
    }
    if (count[1] < source.edge1_min(KPOS, e) || count[1] > source.edge1_max(KPOS, e)) return false;
    if (count[2] < source.edge2_min(KPOS, e) || count[2] > source.edge2_max(KPOS, e)) return false;
    if (count[3] < source.edge3_min(KPOS, e) || count[3] > source.edge3_max(KPOS, e)) return false;
  }
  return true;
}

// Relies on the ascending order of var_bonds: for (1,2), (1,3), (2,3), step 1 covers no atom, step
// 2 atom 1, step 3 atoms 1 and 2. Choices after p may be left over from earlier steps, but they
// never touch the atoms summed here.
int SUBSTR_FIX_ENTRY::Deficit(const SUBSTR_INP& source, int p) const {
  const INT_PAIR& bond = var_bonds(KPOS, p);
  int t = bond.x;
  // Atom a still has bonds to choose when the next varied bond starts there too.
  if (p < var_bonds.x1_used && var_bonds(KPOS, p + 1).x == bond.x) t = bond.x - 1;
  int deficit = 0;
  for (int i = 1; i <= t; ++i) {
    if (IsAnyAtom(source, i)) continue;
    // Clamped per atom, so that an overfilled atom cannot cancel the open valences of another.
    deficit += std::max(0, least_valence_(KPOS, i) - BondSum(source, i));
  }
  return deficit;
}

// Backtracking over the varied bonds, the last one fastest: two bonds with two alternatives each
// give (1,1), (1,2), (2,1), (2,2). The position is rebuilt from bond_choice, so nothing else may
// change that table between calls.
bool SUBSTR_FIX_ENTRY::NextBonds(const SUBSTR_INP& source, bool first_call) {
  const int n = source.AtomCount();
  const int count = var_bonds.x1_used;
  if (first_call) {
    // Choice 1 selects the single alternative of a fixed bond. Pairs without alternatives are
    // harmless, as ChosenMultiplicity returns 0 for them.
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) bond_choice(KPOS, i, j) = 1;
    for (int p = 1; p <= count; ++p) bond_choice(KPOS, var_bonds(KPOS, p).x, var_bonds(KPOS, p).y) = 0;
  }
  // Without varied bonds the one choice is the fixed bonds; their edge
  // restrictions must hold as well, or every type choice would be written
  // with bonds the substructure itself forbids.
  if (count == 0) return first_call && EdgeRestrOk(source);
  auto alternatives = [&](int p) {
    const INT_PAIR& b = var_bonds(KPOS, p);
    return source.adj.X3Used(KPOS, b.x, b.y);
  };
  auto choice = [&](int p) -> int16_t& {
    const INT_PAIR& b = var_bonds(KPOS, p);
    return bond_choice(KPOS, b.x, b.y);
  };
  // A later call resumes at the last bond, whose current choice has already been delivered.
  int p = first_call ? 1 : count;
  for (;;) {
    while (p >= 1 && choice(p) >= alternatives(p)) --p;
    if (p == 0) return false;
    ++choice(p);
    // p stays where it is, so the next alternative of the same bond follows and all choices of
    // later bonds under the rejected one are skipped.
    if (limit < kNoPruning && Deficit(source, p) > limit) continue;
    if (p == count) {
      if (EdgeRestrOk(source)) return true;
      continue;
    }
    ++p;
    // Entering a bond at 0 makes the increment above start it at alternative 1 and wipes the value
    // left from the previous pass.
    choice(p) = 0;
  }
}

// Each group is counted at its first atom, and work marks the members so they are not counted
// again. Types C, N, C with only one C in the formula give a group of 2 and fail.
bool SUBSTR_FIX_ENTRY::TypeCountsOk(const SUBSTR_INP& source, int i) {
  work.Clear();
  for (int a = 1; a <= i; ++a) {
    if (work(KPOS, a)) continue;
    const ATOMTYP& type = ChosenType(source, a);
    int group = 0;
    for (int b = a; b <= i; ++b) {
      if (work(KPOS, b) || !(ChosenType(source, b) == type)) continue;
      work.Set(KPOS, b);
      ++group;
    }
    int entry = 0;
    for (int e = 1; e <= any_types.x1_used; ++e)
      if (any_types(KPOS, e) == type) {
        entry = e;
        break;
      }
    // A type absent from the list, or one without a matching count, is treated as unavailable.
    if (entry == 0 || entry > any_counts.x1_used || group > any_counts(KPOS, entry)) return false;
  }
  return true;
}

void SUBSTR_FIX_ENTRY::Write(const SUBSTR_INP& source, SUBSTR_INP& target) {
  const int n = source.AtomCount();
  for (int i = 1; i <= n; ++i) {
    const ATOMTYP& chosen = ChosenType(source, i);
    if (target.atoms.Dim(KPOS, i) < 1) target.atoms.ReAlloc(KPOS, i, 1);
    target.atoms(KPOS, i, 1) = chosen;
    // Cutting the used count to 1 hides the other alternatives copied from the source.
    target.atoms.X2Used(KPOS, i) = 1;
  }
  for (int p = 1; p <= var_bonds.x1_used; ++p) {
    const INT_PAIR& b = var_bonds(KPOS, p);
    const auto m = static_cast<int8_t>(ChosenMultiplicity(source, b.x, b.y));
    // Both halves of the symmetric table are written, so a reader gets the same multiplicity from
    // either end.
    target.adj(KPOS, b.x, b.y, 1) = m;
    target.adj.X3Used(KPOS, b.x, b.y) = 1;
    target.adj(KPOS, b.y, b.x, 1) = m;
    target.adj.X3Used(KPOS, b.y, b.x) = 1;
  }
  first = false;
}

// The first call collects the varied bonds and tries the first combination; if that fails it falls
// into the loop, which advances types and, when they run out, bonds.
bool SUBSTR_FIX_ENTRY::Next(const SUBSTR_INP& source, SUBSTR_INP& target) {
  if (exhausted_) return false;
  const int n = source.AtomCount();
  // Must come before any type is looked up, since ChosenType would index an empty list.
  if (unusable_) {
    exhausted_ = true;
    return false;
  }
  if (first) {
    first = false;
    int varied = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        if (source.adj.X3Used(KPOS, i, j) > 1) ++varied;
    var_bonds.ReAlloc(KPOS, varied);
    var_bonds.x1_used = 0;
    // Start returns nothing, so failed allocations of these arrays surface here, and the caller
    // just sees an enumeration without variants.
    if (!var_bonds.ok || !type_choice.ok || !bond_choice.ok || !neighbours_.ok || !work.ok) {
      exhausted_ = true;
      return false;
    }
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        if (source.adj.X3Used(KPOS, i, j) > 1) var_bonds(KPOS, ++var_bonds.x1_used) = INT_PAIR{i, j};
    if (!NextBonds(source, true)) {
      exhausted_ = true;
      return false;
    }
    for (int i = 1; i <= n; ++i) type_choice(KPOS, i) = 1;
    if (ValencesOk(source) && TypeRestrOk(source) && EdgeRestrOk(source)) {
      Write(source, target);
      return true;
    }
  }
  for (;;) {
    int i = n;
    while (i >= 1 && type_choice(KPOS, i) >= TypeChoices(source, i)) --i;
    if (i < 1) {
      // All type choices are used up for the current bonds, so the outer odometer moves and the
      // types start over.
      if (!NextBonds(source, false)) {
        exhausted_ = true;
        return false;
      }
      for (int k = 1; k <= n; ++k) type_choice(KPOS, k) = 1;
    } else {
      ++type_choice(KPOS, i);
      for (int k = i + 1; k <= n; ++k) type_choice(KPOS, k) = 1;
      // Types the formula cannot supply for atoms 1..i rule out every choice
      // of the later atoms: jump to their last choices.
      if (!TypeCountsOk(source, i))
        for (int k = i + 1; k <= n; ++k) type_choice(KPOS, k) = static_cast<int16_t>(TypeChoices(source, k));
    }
    // Edge restrictions are not repeated here, because they depend on bonds alone and NextBonds
    // returns only choices that meet them.
    if (TypeRestrOk(source) && ValencesOk(source)) {
      Write(source, target);
      return true;
    }
  }
}
