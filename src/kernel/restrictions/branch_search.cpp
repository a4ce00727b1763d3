/*
 * Enumerates connected groups of atoms, the branches, that contain a prescribed number of atoms
 * per entry (a name or a type) and enough hydrogens. Init caches which atom fits which entry,
 * derives the hydrogen limits and picks the entry to start from. Next then walks the start atoms
 * and lets LevelLoop grow each one outward, level by level, with one enumerator per level choosing
 * among the neighbours. Each call returns one branch in branch_atoms with its number of hydrogen
 * choices, or 0 at the end; the position is kept in members, so the following call carries on from
 * there.
 */
#include "kernel/restrictions/branch_search.h"

#include <algorithm>
#include <functional>

#include "kernel/foundation/langzahl.h"
#include "kernel/foundation/messages.h"

// The target's Next returns 0 until Init has run on it again.
BRANCH_SEARCH& BRANCH_SEARCH::operator=(const BRANCH_SEARCH& other) {
  // A search holds pointers into the structure it was prepared for; the
  // target becomes unprepared instead of sharing them.
  if (&other != this) prepared_ = false;
  return *this;
}

bool BRANCH_SEARCH::FitsEntry(int atom, int entry) {
  if (name_flag) return AtomName(KPOS, atom) == namen(KPOS, entry);
  return AtomtypesKomp(KPOS, atom, typen(KPOS, entry));
}

// Without a source all n_ bits take fill_value. With one, fill_value is ignored and atoms beyond
// the source's dimension get a cleared bit.
void BRANCH_SEARCH::CopyMask(const BITVEK* source, BITVEK& target, bool fill_value) {
  target.ReAlloc(KPOS, n_);
  for (int i = 1; i <= n_; ++i) {
    const bool bit = source == nullptr ? fill_value : (i <= source->Dim() && (*source)(KPOS, i));
    if (bit)
      target.Set(KPOS, i);
    else
      target.Reset(KPOS, i);
  }
}

// Finds how many hydrogens a single atom of this entry must bring itself, assuming all other
// places go to the atoms richest in hydrogen. With h_anz 5, one entry of count 2 and atoms holding
// 3, 2 and 1 hydrogens, the other place gives at most 3, so the deficit is 2 and the atom with 1
// hydrogen is ruled out.
int BRANCH_SEARCH::HydrogenDeficit(int entry) {
  if (h_anz == 0) return 0;
  int sum = 0;
  for (int d = 1; d <= entries_; ++d) {
    work_.clear();
    for (int j = 1; j <= n_; ++j)
      if (Fits(j, d)) work_.push_back(static_cast<int16_t>(hanz_[j]));
    std::sort(work_.begin(), work_.end(), std::greater<>());
    const int take = std::min<int>(Count(d) - (d == entry ? 1 : 0), static_cast<int>(work_.size()));
    for (int k = 0; k < take; ++k) sum += work_[k];
  }
  return std::max(0, h_anz - sum);
}

// Prefers the entry whose usable atoms have the smallest total valence; a tie keeps the earlier
// entry. It reads deficit_, which must be filled before, and returns -1 if no entry has a positive
// count, in which case no atom qualifies as a start.
int BRANCH_SEARCH::ChooseStartEntry() {
  int best = -1;
  long long best_sum = 0;
  for (int i = 1; i <= entries_; ++i) {
    // An entry with count 0 only keeps its atoms out of the branch; a
    // branch never starts from one.
    if (Count(i) <= 0) continue;
    const int need = deficit_[i];
    long long sum = 0;
    for (int j = 1; j <= n_; ++j)
      if (Fits(j, i) && hanz_[j] >= need) sum += VALENZ(KPOS, j);
    if (best == -1 || sum < best_sum) {
      best = i;
      best_sum = sum;
    }
  }
  return best;
}

bool BRANCH_SEARCH::HasFreeValence(int atom) { return ZSUMS(KPOS, atom) < VALENZ(KPOS, atom); }

// Rules an atom out only when its hydrogens cannot suffice. An atom that fits no entry passes
// here, so callers have to test the fit themselves, as IsStartAtom does.
bool BRANCH_SEARCH::CanBelong(int atom) {
  const int e = EntryOf(atom);
  if (e == 0) return true;
  if (hanz_[atom] < deficit_[e]) return false;
  if (total != 2) return true;
  // Two atoms that must carry the hydrogens between them: a partner with
  // enough hydrogens must be bonded already or still be able to bond.
  const int need = h_anz - hanz_[atom];
  if (need <= 0) return true;
  VEK_2D<int16_t>& nb = NB(KPOS);
  for (int k = 1; k <= nb.X2Used(KPOS, atom); ++k) {
    const int m = nb(KPOS, atom, k);
    if (EntryOf(m) != 0 && hanz_[m] >= need) return true;
  }
  for (int j = 1; j <= n_; ++j) {
    if (j == atom || EntryOf(j) == 0 || hanz_[j] < need || !HasFreeValence(j)) continue;
    // With a single entry both atoms come from it, so such a partner will do. Otherwise the two
    // must fill different entries, which is tested by unequal names or by types that fit
    // crosswise.
    if (entries_ == 1) return true;
    if (name_flag) {
      if (AtomName(KPOS, atom) != AtomName(KPOS, j)) return true;
    } else if ((Fits(atom, 1) && Fits(j, 2)) || (Fits(j, 1) && Fits(atom, 2))) {
      return true;
    }
  }
  return false;
}

bool BRANCH_SEARCH::IsStartAtom(int atom) { return start_entry >= 1 && Fits(atom, start_entry) && CanBelong(atom); }

bool BRANCH_SEARCH::Qualifies(int atom) {
  return IsStartAtom(atom) && allowed_starts_[atom] != 0 && !excluded_starts(KPOS, atom) &&
         !(limited(KPOS, atom) && limited_max == 0);
}

// Every atom of a branch that holds a required atom lies within T - 1 bonds of
// it (T: the heavy atoms of a branch), so starts farther away are skipped.
void BRANCH_SEARCH::Prepare() {
  // If every atom is required, any start will do and the search over the bonds is saved.
  bool all = true;
  for (int i = 1; i <= n_ && all; ++i) all = required(KPOS, i);
  std::fill(allowed_starts_.begin(), allowed_starts_.end(), 0);
  if (all) {
    for (int i = 1; i <= n_; ++i) allowed_starts_[i] = 1;
    return;
  }
  int heavy = 0;
  for (int e = 1; e <= entries_; ++e) {
    const bool hydrogen = name_flag ? namen(KPOS, e) == "H" : typen(KPOS, e).name == "H";
    if (!hydrogen) heavy += Count(e);
  }
  // A breadth-first search from all required atoms at once gives each atom its distance to the
  // nearest one. With 3 heavy atoms it expands up to distance 2. The result holds for the bonds
  // present at the call, and without a required atom no start is allowed.
  std::vector<int> distance(static_cast<std::size_t>(n_) + 1, -1);
  std::vector<int> queue;
  for (int i = 1; i <= n_; ++i)
    if (required(KPOS, i)) {
      distance[i] = 0;
      queue.push_back(i);
    }
  VEK_2D<int16_t>& nb = NB(KPOS);
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int a = queue[head];
    allowed_starts_[a] = 1;
    if (distance[a] >= heavy - 1) continue;
    for (int k = 1; k <= nb.X2Used(KPOS, a); ++k) {
      const int m = nb(KPOS, a, k);
      if (distance[m] >= 0) continue;
      distance[m] = distance[a] + 1;
      queue.push_back(m);
    }
  }
}

// Names take precedence over types when both are given, and with neither there are no entries. The
// order of the steps matters: the deficits need the cached fits, counts and hydrogens, the start
// entry needs the deficits, and Prepare needs the final required mask.
void BRANCH_SEARCH::Init(ACTUAL_FILL* fill_in, BRUTTO_WEICH* formula_in, Z_BESCHR* atoms_in, MOLECULE* mol_in,
                         const ARRAY<STRING_TG>* names, const ARRAY<ATOMTYP>* types, const VEK_1D<int16_t>& counts,
                         int hydrogens, BITVEK* candidates, VEK_1D<int16_t>* deficits, int* start_entry_out,
                         const BITVEK* required_atoms, const BITVEK* excluded, const BITVEK* limited_atoms,
                         int limited_lo, int limited_hi) {
  if (mol_in != nullptr)
    MOL_ACCESS_MOL::Init(mol_in);
  else
    AttachGenerator(fill_in, formula_in, atoms_in);
  h_anz = hydrogens;
  name_flag = false;
  typ_flag = false;
  if (names != nullptr) {
    name_flag = true;
    namen = *names;
    na_anz = counts;
    entries_ = namen.x1_used;
  } else {
    typ_flag = true;
    if (types != nullptr) {
      typen = *types;
    } else {
      typen.x1_used = 0;
    }
    typ_anz = counts;
    entries_ = typen.x1_used;
  }
  n_ = MolDim(KPOS);
  const std::size_t atoms = static_cast<std::size_t>(n_) + 1;
  // Levels count from 1 and LevelLoop fills level_ + 1 while level_ is at most n_, so the highest
  // index used is n_ + 1.
  const std::size_t levels = static_cast<std::size_t>(n_) + 2;
  counts_.assign(static_cast<std::size_t>(entries_) + 1, 0);
  for (int e = 1; e <= entries_; ++e) counts_[e] = e <= counts.x1_used ? counts(KPOS, e) : 0;
  hanz_.assign(atoms, 0);
  entry_of_.assign(atoms, 0);
  // Names, types and hydrogens stay fixed while bonds come and go, so the
  // fits are taken once here instead of through the access queries per test.
  fits_.assign(atoms * (static_cast<std::size_t>(entries_) + 1), 0);
  for (int i = 1; i <= n_; ++i) {
    hanz_[i] = HANZ(KPOS, i);
    for (int e = 1; e <= entries_; ++e) {
      if (!FitsEntry(i, e)) continue;
      fits_[static_cast<std::size_t>(i) * (entries_ + 1) + e] = 1;
      // An atom that fits several entries belongs to the first; candidates are sorted by this
      // entry, while Fits still reports all of them.
      if (entry_of_[i] == 0) entry_of_[i] = e;
    }
  }
  work_.reserve(atoms);

  // These defaults restrict nothing: every atom is required, none is excluded, and all are limited
  // with bounds 0 to n_. Masks passed in replace them further down.
  CopyMask(nullptr, required, true);
  CopyMask(nullptr, excluded_starts, false);
  CopyMask(nullptr, limited, true);
  limited_min = 0;
  limited_max = n_;
  limited_count_.assign(levels, 0);
  allowed_starts_.assign(atoms, 1);
  level_enumerators_.resize(levels);
  level_atoms_.assign(levels, {});
  for (auto& row : level_atoms_) row.reserve(atoms);
  level_sets_.assign(levels, std::vector<uint8_t>(atoms, 0));
  level_counts_.assign(levels * (static_cast<std::size_t>(entries_) + 1), 0);
  level_candidates_.assign(levels * (static_cast<std::size_t>(entries_) + 1), {});
  // Room for every atom in each list, so that a search allocates nothing.
  for (auto& cell : level_candidates_) cell.reserve(atoms);
  work_.reserve(atoms);
  total = 0;
  start_entry = -1;

  deficit_.assign(static_cast<std::size_t>(entries_) + 1, 0);
  for (int e = 1; e <= entries_; ++e) deficit_[e] = HydrogenDeficit(e);
  if (candidates != nullptr) {
    candidates->ReAlloc(KPOS, n_);
    for (int i = 1; i <= n_; ++i) {
      const int e = EntryOf(i);
      if (e == 0 || hanz_[i] >= deficit_[e])
        candidates->Set(KPOS, i);
      else
        candidates->Reset(KPOS, i);
    }
  }
  if (deficits != nullptr) {
    deficits->ReAlloc(KPOS, entries_);
    deficits->x1_used = entries_;
    for (int e = 1; e <= entries_; ++e) (*deficits)(KPOS, e) = static_cast<int16_t>(deficit_[e]);
  }
  for (int e = 1; e <= entries_; ++e) total += Count(e);
  start_entry = ChooseStartEntry();
  if (start_entry_out != nullptr) *start_entry_out = start_entry;

  if (required_atoms != nullptr) CopyMask(required_atoms, required, false);
  if (excluded != nullptr) CopyMask(excluded, excluded_starts, false);
  if (limited_atoms != nullptr) {
    CopyMask(limited_atoms, limited, false);
    limited_min = limited_lo;
    limited_max = limited_hi;
  }
  Prepare();
  branch_atoms.ReAlloc(KPOS, n_);
  branch_atoms.x1_used = 0;
  restart = true;
  prepared_ = true;
}

// Gathers only the neighbours of the atoms added at this level, grouped by entry. The lists must
// stay unchanged while the level's enumerator runs, because its subsets are positions in them.
void BRANCH_SEARCH::CollectCandidates(int level, int start) {
  const std::vector<uint8_t>& in_branch = level_sets_[level];
  for (int e = 1; e <= entries_; ++e) Candidates(level, e).clear();
  VEK_2D<int16_t>& nb = NB(KPOS);
  for (const int16_t c : level_atoms_[level]) {
    for (int k = 1; k <= nb.X2Used(KPOS, c); ++k) {
      const int m = nb(KPOS, c, k);
      if (in_branch[m] != 0) continue;
      const int e = EntryOf(m);
      // Atoms of the start entry numbered below the start have had their own turn, so taking them
      // again would repeat earlier branches.
      if (e == 0 || (e == start_entry && m < start)) continue;
      std::vector<int16_t>& cell = Candidates(level, e);
      // Two atoms of one level can share a neighbour, which must be listed once.
      if (std::find(cell.begin(), cell.end(), m) == cell.end()) cell.push_back(static_cast<int16_t>(m));
    }
  }
}

void BRANCH_SEARCH::SetupLevel(int level, int start) {
  k1_bis_k2_aus_n_Vek& enumerator = level_enumerators_[level];
  enumerator.Init(entries_);
  const std::vector<uint8_t>& in_branch = level_sets_[level];
  for (int i = 1; i <= entries_; ++i) {
    const int b = static_cast<int>(Candidates(level, i).size());
    const int missing = Count(i) - LevelCount(level, i);
    int avail = 0;
    for (int j = 1; j <= n_; ++j)
      if (in_branch[j] == 0 && !(i == start_entry && j < start) && Fits(j, i)) ++avail;
    const int k1 = std::max(0, missing - avail);
    // The upper bound respects both the places left and the candidates at hand: 2 missing places
    // and 3 candidates give 2. Thus no entry ever exceeds its count.
    const int k2 = std::max(0, std::min(missing, b));
    enumerator.Set(i, k1, k2, b);
  }
}

// Accepts a branch and also records it, so it may be asked only once per branch. The same atoms
// can be reached in different ways: in a ring of three, atoms 2 and 3 may join atom 1 together or
// one after the other. Complete branches have equal size, so a stored row that covers all atoms is
// the same branch.
bool BRANCH_SEARCH::IsComplete(int level) {
  for (int i = 1; i <= entries_; ++i)
    if (LevelCount(level, i) < Count(i)) return false;
  if (limited_count_[level] < limited_min) return false;
  branch_atoms.x1_used = 0;
  bool has_required = false;
  for (int l = 1; l <= level; ++l)
    for (const int16_t a : level_atoms_[l]) {
      branch_atoms(KPOS, ++branch_atoms.x1_used) = a;
      has_required = has_required || required(KPOS, a);
    }
  if (!has_required) return false;
  const std::size_t width = static_cast<std::size_t>(n_) + 1;
  for (int r = 0; r < branch_rows_; ++r) {
    const uint8_t* row = &branch_store_[r * width];
    bool all = true;
    for (int k = 1; k <= branch_atoms.x1_used && all; ++k) all = row[branch_atoms(KPOS, k)] != 0;
    if (all) return false;
  }
  // Growing may move the storage, so the row pointer is taken only afterwards.
  if (branch_store_.size() < (static_cast<std::size_t>(branch_rows_) + 1) * width)
    branch_store_.resize((static_cast<std::size_t>(branch_rows_) + 10) * width);
  uint8_t* row = &branch_store_[branch_rows_ * width];
  std::fill(row, row + width, 0);
  for (int k = 1; k <= branch_atoms.x1_used; ++k) row[branch_atoms(KPOS, k)] = 1;
  ++branch_rows_;
  return true;
}

// Counts the choices of h_anz hydrogens among those the branch carries: 2 out of 3 give 3 ways. If
// no hydrogens are asked for there is one way, and too few give 0, which makes the callers skip
// the branch.
int BRANCH_SEARCH::Ways(int level) {
  if (h_anz == 0) return 1;
  int sum = 0;
  for (int l = 1; l <= level; ++l)
    for (const int16_t a : level_atoms_[l]) sum += hanz_[a];
  if (sum < h_anz) return 0;
  LANGZAHL ways;
  ways.Binomial(h_anz, sum);
  return ways.ToInt();
}

// Expects the row and counts of level + 1 to be filled already. It adds the richest free atoms for
// the missing places without asking whether they are connected, so it may be too hopeful but does
// not cut off a branch that could succeed.
bool BRANCH_SEARCH::HydrogensReachable(int level) {
  const int next = level + 1;
  if (level_atoms_[next].empty()) return false;
  int sum = 0;
  for (int l = 1; l <= next; ++l)
    for (const int16_t a : level_atoms_[l]) sum += hanz_[a];
  if (sum >= h_anz) return true;
  const std::vector<uint8_t>& in_branch = level_sets_[next];
  for (int j = 1; j <= entries_; ++j) {
    const int missing = Count(j) - LevelCount(next, j);
    if (missing <= 0) continue;
    work_.clear();
    for (int a = 1; a <= n_; ++a)
      if (in_branch[a] == 0 && Fits(a, j)) work_.push_back(static_cast<int16_t>(hanz_[a]));
    std::sort(work_.begin(), work_.end(), std::greater<>());
    const int take = std::min<int>(missing, static_cast<int>(work_.size()));
    for (int k = 0; k < take; ++k) sum += work_[k];
    if (sum >= h_anz) return true;
  }
  return false;
}

// Backtracks without recursion: an exhausted enumerator steps back one level, and a workable
// choice opens the next. On a find level_ stays where it is, so the next call goes on with the
// following choice.
int BRANCH_SEARCH::LevelLoop(bool& open) {
  while (level_ >= 1) {
    const int L = level_;
    k1_bis_k2_aus_n_Vek& enumerator = level_enumerators_[L];
    if (!enumerator.Next()) {
      --level_;
      continue;
    }
    const int next = L + 1;
    // Copying the whole set from the level below makes undoing unnecessary; each new choice simply
    // overwrites the next level.
    level_sets_[next] = level_sets_[L];
    std::vector<int16_t>& row = level_atoms_[next];
    row.clear();
    for (int i = 1; i <= entries_; ++i) {
      k1_bis_k2_aus_n& position = enumerator.Get(i);
      const std::vector<int16_t>& cell = Candidates(L, i);
      LevelCount(next, i) = static_cast<int16_t>(LevelCount(L, i) + position.k);
      for (int t = 1; t <= position.k; ++t) {
        // Subset positions count from 1, the cell from 0.
        const int16_t atom = cell[position.sub.subset(KPOS, t) - 1];
        row.push_back(atom);
        level_sets_[next][atom] = 1;
      }
    }
    if (row.empty() || !HydrogensReachable(L)) continue;
    int count = limited_count_[L];
    for (const int16_t a : row)
      if (limited(KPOS, a)) ++count;
    limited_count_[next] = count;
    if (count > limited_max) continue;
    if (IsComplete(next)) {
      last_mode_ = 2;
      const int r = Ways(next);
      if (r > 0) return r;
      continue;
    }
    // The flag tells the caller that a branch still unfinished here could grow through a further
    // bond. It is only ever set, so the caller has to clear it before the call.
    for (const int16_t a : row)
      if (HasFreeValence(a)) open = true;
    // Every level adds an atom, so a branch never needs more levels than atoms.
    if (next > n_) continue;
    level_ = next;
    CollectCandidates(level_, start_atom_);
    SetupLevel(level_, start_atom_);
  }
  return 0;
}

// Continues in one of three ways: a restart begins at atom 1 and forgets the stored branches, a
// branch of a single atom moves on to the next start, and otherwise the levels of the current
// start are resumed first.
int BRANCH_SEARCH::Next(bool& open) {
  if (!prepared_) return 0;
  bool resume = false;
  if (restart) {
    branch_rows_ = 0;
    restart = false;
    start_atom_ = 1;
  } else if (last_mode_ == 1) {
    ++start_atom_;
  } else {
    resume = true;
  }
  if (resume) {
    const int r = LevelLoop(open);
    if (r > 0) return r;
    ++start_atom_;
  }
  for (; start_atom_ <= n_; ++start_atom_) {
    const int s = start_atom_;
    if (!Qualifies(s)) continue;
    limited_count_[1] = limited(KPOS, s) ? 1 : 0;
    level_atoms_[1].assign(1, static_cast<int16_t>(s));
    std::fill(level_sets_[1].begin(), level_sets_[1].end(), 0);
    level_sets_[1][s] = 1;
    // Only level 1 is reset, since the higher levels derive their counts and sets from the one
    // below.
    for (int e = 1; e <= entries_; ++e) LevelCount(1, e) = 0;
    LevelCount(1, start_entry) = 1;
    if (IsComplete(1)) {
      last_mode_ = 1;
      const int r = Ways(1);
      if (r > 0) return r;
      continue;
    }
    if (HasFreeValence(s)) open = true;
    CollectCandidates(1, s);
    SetupLevel(1, s);
    level_ = 1;
    last_mode_ = 2;
    const int r = LevelLoop(open);
    if (r > 0) return r;
  }
  // The pass is over; only a restart begins another.
  last_mode_ = 0;
  // With level 0 and the start past the last atom, further calls fall through LevelLoop and the
  // start loop and return 0 again.
  level_ = 0;
  start_atom_ = n_ + 1;
  return 0;
}
