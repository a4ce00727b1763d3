// The counts of nested patterns and of branches around an atom set of an
// embedding: occurrences with an atom in a shell of bond distances around
// the set, overlapping the set within bounds, optionally hanging on it
// through bonds of allowed multiplicities.
#include <algorithm>

#include "kernel/partial/actual_fill.h"
#include "kernel/substructure/substr_inp.h"

namespace {

// NestedCheck takes a maximum of this size or more as no upper limit.
constexpr int kUnbounded = 10000000;

// Storage is replaced only when the atom count changed, but the bits are cleared on every call.
void SizeNestedBits(BITVEK& v, int n) {
  if (v.Dim() != n) {
    v.FREE();
    v.ReAlloc(KPOS, n);
  }
  v.Clear();
}

// A true result lets the callers skip the walk along the bonds. A vector with fewer than three
// bits counts as a restriction.
bool AllowsAll(const BITVEK& bits) {
  return bits.Dim() >= 3 && bits(KPOS, 1) && bits(KPOS, 2) && bits(KPOS, 3);
}

bool IsHydrogenSymbol(const STRING_TG& name) { return name == "H" || name == "h"; }

// Every set gets the full number of levels, so a check can read the level before its own for
// whichever set it is given.
void GrowCountHistory(VEK_2D<uint8_t>& history, int sets, int level) {
  if (history.X1Dim() < sets) history.ReAlloc(KPOS, sets);
  if (history.X1Used() < sets) history.X1Used() = sets;
  for (int i = 1; i <= sets; ++i) {
    history.ReAlloc(KPOS, i, level);
    if (history.X2Used(KPOS, i) < level) history.X2Used(KPOS, i) = level;
  }
}

}  // namespace

// Results sit one cell above the depth, which leaves cell 1 for depth 0. A result found at depth 4
// goes to cell 5, and the check at depth 5 reads cell 5 as its predecessor.
uint8_t SUBSTR_INP::Store(CountWork& w, int set, uint8_t result) {
  w.history(KPOS, set, Depth() + 1) = result;
  return result;
}

// Fills three regions for one search: `region` holds the atoms an occurrence may extend over,
// `outside` is its complement, and `near` holds the atoms of which an occurrence must contain at
// least one. `images` marks the set itself. The return value is the atom count.
int SUBSTR_INP::Shell(CountWork& w, const VEK_1D<int16_t>& starts, int d_min, int d_max, int reach, bool& open) {
  const int n = MolDim(KPOS);
  SizeNestedBits(w.region, n);
  SizeNestedBits(w.outside, n);
  SizeNestedBits(w.images, n);
  SizeNestedBits(w.near, n);
  for (int k = 1; k <= starts.x1_used; ++k)
    if (starts(KPOS, k) > 0) w.images.Set(KPOS, starts(KPOS, k));
  bool env_open = false;
  Environment(starts, d_min, reach, env_open, w.candidates, nullptr, w.seen, w.levels, w.hydrogens);
  // The flag is only ever raised here, so over several entries it tells whether one of the regions
  // was open.
  if (env_open) open = true;
  for (int k = 1; k <= w.candidates.x1_used; ++k)
    if (w.candidates(KPOS, k) > 0) w.region.Set(KPOS, w.candidates(KPOS, k));
  if (d_max <= 3) {
    for (int l = 1; l <= std::min(reach, w.levels.X1Used()); ++l)
      for (int k = 1; k <= w.levels.X2Used(KPOS, l); ++k) {
        const int a = w.levels(KPOS, l, k);
        // Atoms that can still take bonds vote more the closer they lie: with a reach of 4, level
        // 1 gets 4 and level 4 gets 1.
        if (FreeValence(a)) w.votes(KPOS, a) = reach - l + 1;
      }
  }
  for (int a = 1; a <= n; ++a)
    if (!w.region(KPOS, a)) w.outside.Set(KPOS, a);
  bool near_open = false;
  // This second walk overwrites the candidates and levels of the first, so both must have been
  // used by now. Its open flag is dropped, because `open` is decided by the wider region.
  Environment(starts, d_min, std::min(d_max, n), near_open, w.candidates, nullptr, w.seen, w.levels, w.hydrogens);
  for (int k = 1; k <= w.candidates.x1_used; ++k)
    if (w.candidates(KPOS, k) > 0) w.near.Set(KPOS, w.candidates(KPOS, k));
  return n;
}

// Starts from the occurrence atoms in the first level that contains one and follows the
// predecessor links back, level by level, until a set image is reached or no permitted bond is
// left. `pred` and `levels` must come from the same walk around `starts`.
bool SUBSTR_INP::ConnectedToSet(const VEK_1D<int16_t>& starts, const VEK_1D<int16_t>& atoms, int count,
                                const BITVEK& bonds, const VEK_2D<int16_t>& pred, const VEK_2D<int16_t>& levels) {
  const int n = MolDim(KPOS);
  SizeNestedBits(walk_seen_, n);
  walk_row_.ReAlloc(KPOS, n);
  walk_next_.ReAlloc(KPOS, n);
  int rows = 0;
  for (int l = 1; l <= levels.X1Used() && rows == 0; ++l) {
    for (int k = 1; k <= levels.X2Used(KPOS, l); ++k) {
      const int a = levels(KPOS, l, k);
      for (int o = 1; o <= count; ++o)
        if (atoms(KPOS, o) == a && !walk_seen_(KPOS, a)) {
          walk_seen_.Set(KPOS, a);
          walk_row_(KPOS, ++rows) = static_cast<int16_t>(a);
        }
    }
    if (rows > 0 && l == 1) return true;
  }
  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  // Each atom enters the walk once: predecessor links of a ring form cycles.
  while (rows > 0) {
    for (int k = 1; k <= rows; ++k)
      for (int s = 1; s <= starts.x1_used; ++s)
        if (starts(KPOS, s) > 0 && starts(KPOS, s) == walk_row_(KPOS, k)) return true;
    int next = 0;
    for (int k = 1; k <= rows; ++k) {
      const int y = walk_row_(KPOS, k);
      if (y > pred.X1Used()) continue;
      for (int l = 1; l <= pred.X2Used(KPOS, y); ++l) {
        const int p = pred(KPOS, y, l);
        const int m = adj(KPOS, y, p);
        // A step needs an existing bond of allowed multiplicity: if only 1 and 2 are allowed, a
        // triple bond ends this path. The comparison with the dimension comes before the bit is
        // read, so a short vector is never read past its end.
        if (walk_seen_(KPOS, p) || m < 1 || m > bonds.Dim() || !bonds(KPOS, m)) continue;
        walk_seen_.Set(KPOS, p);
        walk_next_(KPOS, ++next) = static_cast<int16_t>(p);
      }
    }
    for (int k = 1; k <= next; ++k) walk_row_(KPOS, k) = walk_next_(KPOS, k);
    rows = next;
  }
  return false;
}

// No occurrence can ever form next to a saturated single start s when no
// neighbour of s could still start one.
bool SUBSTR_INP::QuickReject(int set, const VEK_1D<int16_t>& starts, bool for_branches) {
  // The callers ensure one mapped start without free valence, a single entry and both distance
  // bounds equal to 1. Hence the first start and the first entry stand for the whole condition.
  const int s = starts(KPOS, 1);
  VEK_2D<int16_t>& nb = NB(KPOS);
  const auto other_neighbour_named = [&](int i, const STRING_TG& name) {
    for (int k = 1; k <= nb.X2Used(KPOS, i); ++k) {
      const int m = nb(KPOS, i, k);
      // The start itself is left out, since it is the atom the occurrence hangs on.
      if (m != s && AtomName(KPOS, m) == name) return true;
    }
    return false;
  };
  if (!for_branches) {
    // The tester's copy of the record carries the neighbour lists.
    const SUBSTR_DATA& p = *sub_res_testers[static_cast<std::size_t>(set - 1)][0];
    const int atoms = p.AtomCount();
    for (int a = 1; a <= atoms; ++a)
      if (p.atoms.X2Used(KPOS, a) > 1) return false;
    for (int k = 1; k <= nb.X2Used(KPOS, s); ++k) {
      const int i = nb(KPOS, s, k);
      for (int a = 1; a <= atoms; ++a) {
        if (!(p.atoms(KPOS, a, 1).name == AtomName(KPOS, i))) continue;
        // A neighbour with free valence may still gain the atoms that the pattern needs.
        if (FreeValence(i)) return false;
        // One fitting further neighbour is enough to keep the case open. For a pattern C-O, a
        // saturated C beside the start allows the rejection if its other neighbours are all N, but
        // not if one is O.
        for (int x = 1; x <= p.neighbours.X2Used(KPOS, a); ++x)
          if (other_neighbour_named(i, p.atoms(KPOS, p.neighbours(KPOS, a, x), 1).name)) return false;
      }
    }
    return true;
  }
  const SUBF_INP& f = branches(KPOS, set, 1);
  // Formulas given by atom types are not judged here, as only names are compared.
  if (!f.name_flag) return false;
  const int entries = f.namen.x1_used;
  for (int k = 1; k <= nb.X2Used(KPOS, s); ++k) {
    const int i = nb(KPOS, s, k);
    for (int e = 1; e <= entries; ++e) {
      if (!(f.namen(KPOS, e) == AtomName(KPOS, i))) continue;
      if (FreeValence(i)) return false;
      for (int o = 1; o <= entries; ++o) {
        // An entry can be its own partner only when it asks for more than one atom: with C and O
        // once each, a second C beside the neighbour proves nothing, while with C twice it does.
        if (o == e && f.na_anz(KPOS, e) <= 1) continue;
        if (other_neighbour_named(i, f.namen(KPOS, o))) return false;
      }
    }
  }
  return true;
}

// Returns 0 when the count can no longer fit, 1 when it fits and 2 while it is undecided. A set
// without nested patterns returns 1. Each outcome after that is stored for the current depth, so
// the next depth can take it over.
uint8_t SUBSTR_INP::NestedCheck(int set, const VEK_1D<int16_t>& starts, bool was_complete, bool complete) {
  PrepareNestedTesters();
  if (set > sub_res_data.X1Used() || sub_res_data.X2Used(KPOS, set) == 0) return 1;
  CountWork& w = nested_work_;
  const int n = MolDim(KPOS);
  w.votes.ReAlloc(KPOS, n);
  w.votes.x1_used = n;
  w.votes.Clear();
  GrowCountHistory(w.history, std::max(set, sub_sets.X1Used()), Depth() + 1);
  // The embedding was already complete one depth earlier, so that result is carried over without
  // counting again.
  if (was_complete) return Store(w, set, w.history(KPOS, set, Depth()));
  if (!complete) return Store(w, set, 2);
  ++nested_check_count;
  const int entries = sub_res_data.X2Used(KPOS, set);
  auto& testers = sub_res_testers[static_cast<std::size_t>(set - 1)];
  // Searches are created at first use and kept afterwards, one for each nested tester.
  if (searches.size() < sub_res_testers.size()) searches.resize(sub_res_testers.size());
  auto& row = searches[static_cast<std::size_t>(set - 1)];
  while (row.size() < testers.size()) row.push_back(std::make_unique<SUBSEARCH>());
  const int lo = sub_anz_min(KPOS, set), hi = sub_anz_max(KPOS, set);
  const BITVEK& bonds = sub_bonds(KPOS, set);
  int64_t total = 0;
  bool open = false;
  for (int j = 1; j <= entries; ++j) {
    SUBSTR_TESTER& tester = *testers[static_cast<std::size_t>(j - 1)];
    SUBSEARCH& search = *row[static_cast<std::size_t>(j - 1)];
    int heavy = 0;
    for (int a = 1; a <= tester.AtomCount(); ++a)
      if (!IsHydrogenSymbol(tester.atoms(KPOS, a, 1).name)) ++heavy;
    // An occurrence whose nearest atom lies at the maximum distance can stretch further by its
    // other heavy atoms. A maximum of 2 and 3 heavy atoms give 2 - 1 + 3 = 4, capped at the atom
    // count.
    const int reach = std::min(sub_dist_max(KPOS, set) - 1 + heavy, n);
    Shell(w, starts, sub_dist_min(KPOS, set), sub_dist_max(KPOS, set), reach, open);
    int flag = 0;
    search.accept_mode = 2;
    search.closed = 0;
    // The search object outlives this call but `flag` does not, so the pointer is set again for
    // every entry before the search runs.
    search.hit_flag = &flag;
    search.hit_counts = nullptr;
    search.hit_row = 0;
    search.SetStructure(&tester, fill, formula, descr, mol);
    search.Init(&tester, mol, &w.region, &w.outside, &w.images, sub_overlap_min(KPOS, set),
                sub_overlap_max(KPOS, set), nullptr);
    const bool bond_test = !AllowsAll(bonds);
    if (bond_test) {
      bool ignored = false;
      // The wide limit makes the links cover paths beyond the shell as well. Its open flag says
      // nothing about the shell and is ignored.
      Environment(starts, 0, 10000, ignored, bond_candidates_, &bond_pred_, bond_seen_, bond_levels_,
                  bond_hydrogens_);
    }
    tester.ClearEmbeddings();
    for (int64_t m; (m = search.Next()) != 0;) {
      const int atoms = tester.AtomCount();
      occurrence_.ReAlloc(KPOS, atoms);
      int count = 0;
      bool near = false;
      for (int a = 1; a <= atoms; ++a) {
        const int img = search.image(KPOS, a);
        // Pattern atoms without an image are skipped, so `occurrence_` is packed and only its
        // first `count` entries are valid.
        if (img <= 0) continue;
        occurrence_(KPOS, ++count) = static_cast<int16_t>(img);
        if (w.near(KPOS, img)) near = true;
      }
      // The search region is wider than the shell, so hits that lie wholly beyond or before the
      // shell are sorted out here.
      if (!near) continue;
      if (bond_test && !ConnectedToSet(starts, occurrence_, count, bonds, bond_pred_, bond_levels_)) continue;
      total += m;
      // The total runs over all entries of the set, and further hits could only raise it, so the
      // search stops at once.
      if (total > hi) return Store(w, set, 0);
    }
  }
  if (total == 0 && entries == 1 && lo > 0 && starts.x1_used == 1 && starts(KPOS, 1) > 0 &&
      sub_dist_min(KPOS, set) == 1 && sub_dist_max(KPOS, set) == 1 && !FreeValence(starts(KPOS, 1)) &&
      QuickReject(set, starts, false))
    return Store(w, set, 0);
  uint8_t result = 1;
  // With bounds 1 and 2 and an open region, totals of 0 and 1 both stay undecided: the first may
  // still reach the minimum, the second may still pass the maximum. In a closed region they give 0
  // and 1.
  if (total < lo)
    result = open ? 2 : 0;
  else if (hi < kUnbounded && open)
    result = 2;
  Store(w, set, result);
  // Only an undecided result votes. The factor -1 makes the votes negative, so atoms near the set
  // get the lowest values.
  if (result == 2) AddVotes(w.votes, -1);
  return result;
}

// Follows the course of NestedCheck, with sub-formulas in place of patterns and its own work area,
// so the two histories do not mix.
uint8_t SUBSTR_INP::BranchCheck(int set, const VEK_1D<int16_t>& starts, bool was_complete, bool complete) {
  if (set > branches.X1Used() || branches.X2Used(KPOS, set) == 0) return 1;
  // All sets get their searches together at first use. Assigning the object empties the list,
  // which brings about this step again.
  if (branch_searches.empty()) {
    branch_searches.resize(static_cast<std::size_t>(branches.X1Used()));
    for (int i = 1; i <= branches.X1Used(); ++i)
      for (int j = 1; j <= branches.X2Used(KPOS, i); ++j)
        branch_searches[static_cast<std::size_t>(i - 1)].push_back(std::make_unique<BRANCH_SEARCH>());
  }
  CountWork& w = branch_work_;
  const int n = MolDim(KPOS);
  w.votes.ReAlloc(KPOS, n);
  w.votes.x1_used = n;
  w.votes.Clear();
  GrowCountHistory(w.history, std::max(set, sub_sets.X1Used()), Depth() + 1);
  if (was_complete) return Store(w, set, w.history(KPOS, set, Depth()));
  if (!complete) return Store(w, set, 2);
  // For structures of up to 12 atoms that are still being filled, counting is put off until the
  // two values of `fill` agree. The result stays undecided and no votes are given.
  if (fill != nullptr && mol == nullptr && fill->multiplicitySum != fill->stackCapacity && n <= 12)
    return Store(w, set, 2);
  const int entries = branches.X2Used(KPOS, set);
  const int lo = branch_anz_min(KPOS, set), hi = branch_anz_max(KPOS, set);
  const BITVEK& bonds = branch_bonds(KPOS, set);
  int64_t total = 0;
  bool open = false;
  for (int j = 1; j <= entries; ++j) {
    const SUBF_INP& f = branches(KPOS, set, j);
    BRANCH_SEARCH& search = *branch_searches[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(j - 1)];
    int heavy = 0;
    const int k_entries = f.name_flag ? f.namen.x1_used : f.typen.x1_used;
    for (int e = 1; e <= k_entries; ++e) {
      const STRING_TG& name = f.name_flag ? f.namen(KPOS, e) : f.typen(KPOS, e).name;
      // Counts atoms, not entries: C twice, O once and H three times give 3.
      if (!IsHydrogenSymbol(name)) heavy += f.name_flag ? f.na_anz(KPOS, e) : f.typ_anz(KPOS, e);
    }
    const int reach = std::min(branch_dist_max(KPOS, set) - 1 + heavy, n);
    Shell(w, starts, branch_dist_min(KPOS, set), branch_dist_max(KPOS, set), reach, open);
    search.Init(fill, formula, descr, mol, f.name_flag ? &f.namen : nullptr, f.name_flag ? nullptr : &f.typen,
                f.name_flag ? f.na_anz : f.typ_anz, f.h_anz, nullptr, nullptr, nullptr, &w.region, &w.outside,
                &w.images, branch_ovlap_min(KPOS, set), branch_ovlap_max(KPOS, set));
    search.restart = true;
    const bool bond_test = !AllowsAll(bonds);
    if (bond_test) {
      bool ignored = false;
      Environment(starts, 0, 10000, ignored, bond_candidates_, &bond_pred_, bond_seen_, bond_levels_,
                  bond_hydrogens_);
    }
    bool branch_open = false;
    for (int m; (m = search.Next(branch_open)) != 0;) {
      const VEK_1D<int16_t>& atoms = search.branch_atoms;
      bool near = false;
      for (int a = 1; a <= atoms.x1_used; ++a)
        if (atoms(KPOS, a) > 0 && w.near(KPOS, atoms(KPOS, a))) near = true;
      // As with nested patterns, a branch must touch the shell and not merely lie in the wider
      // region.
      if (!near) continue;
      if (bond_test && !ConnectedToSet(starts, atoms, atoms.x1_used, bonds, bond_pred_, bond_levels_)) continue;
      total += m;
      if (total > hi) return Store(w, set, 0);
    }
  }
  if (total == 0 && entries == 1 && lo > 0 && starts.x1_used == 1 && starts(KPOS, 1) > 0 &&
      branch_dist_min(KPOS, set) == 1 && branch_dist_max(KPOS, set) == 1 && !FreeValence(starts(KPOS, 1)) &&
      QuickReject(set, starts, true))
    return Store(w, set, 0);
  uint8_t result = 1;
  // Below the minimum, only an open region leaves hope. Once the minimum is met, an open region
  // delays acceptance only if the maximum is under 100.
  if (total < lo)
    result = open ? 2 : 0;
  else if (hi < 100 && open)
    result = 2;
  Store(w, set, result);
  if (result == 2) AddVotes(w.votes, -1);
  return result;
}
