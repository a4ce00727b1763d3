// The atom-set conditions of an embedding: hybridisations, atoms outside the
// pattern near a set, and bond counts; the nested-pattern and branch counts
// are the substructure object's (NestedCheck, BranchCheck).
#include <algorithm>

#include "kernel/molecule/atom_environment_mol.h"
#include "kernel/partial/atom_environment.h"
#include "kernel/substructure/substr_tester.h"

namespace {

// Makes room for `level` entries in the rows of sets 1 to `sets`. Used lengths are only raised,
// never cut, so after a step back to a smaller level the entries of deeper levels stay in place
// until they are written again.
void GrowSetHistory(VEK_2D<uint8_t>& history, int sets, int level) {
  if (history.X1Dim() < sets) history.ReAlloc(KPOS, sets);
  if (history.X1Used() < sets) history.X1Used() = sets;
  for (int i = 1; i <= sets; ++i) {
    history.ReAlloc(KPOS, i, level);
    if (history.X2Used(KPOS, i) < level) history.X2Used(KPOS, i) = level;
  }
}

// The range test comes before the read, so multiplicity 0 (no bond) and values beyond the vector
// count as not allowed, and an empty vector allows nothing.
bool Allows(const BITVEK& bits, int m) { return m >= 1 && m <= bits.Dim() && bits(KPOS, m); }

bool AllowsEveryBond(const BITVEK& bits) { return Allows(bits, 1) && Allows(bits, 2) && Allows(bits, 3); }

}  // namespace

// The molecule takes precedence over the partially filled matrix. With neither at hand the caller
// gets no candidates and `open` false, while the predecessors and levels keep their former
// contents.
void SUBSTR_TESTER::Environment(const VEK_1D<int16_t>& starts, int d_min, int d_max, bool& open,
                                VEK_1D<int16_t>& candidates, VEK_2D<int16_t>* predecessors, BITVEK& seen,
                                VEK_2D<int16_t>& levels, VEK_1D<int16_t>& hydrogens) {
  open = false;
  candidates.x1_used = 0;
  if (mol != nullptr) {
    AtomEnvironmentMol(starts, d_min, d_max, open, candidates, predecessors, seen, levels, hydrogens, *mol, sym_nb);
  } else if (fill != nullptr && descr != nullptr) {
    AtomEnvironmentGen(starts, d_min, d_max, open, candidates, predecessors, seen, levels, hydrogens, *descr, *fill);
  }
}

// Compares the bonds of atom a with rows of bond multiplicities: 1 for an exact match, 2 when
// further bonds could still lead to a row, 0 otherwise. A negative a is a hydrogen, which has one
// single bond. An empty list gives 0, so a caller for which "no list" means "no condition" must
// test that first.
uint8_t SUBSTR_TESTER::HybMatch(int a, const VEK_2D<int8_t>& list) {
  int h[4] = {0, 0, 0, 0};
  if (a < 0) {
    h[1] = 1;
  } else {
    h[1] = HANZ(KPOS, a);
    VEK_2D<int16_t>& nb = NB(KPOS);
    VEK_2D<uint8_t>& adj = ADJ(KPOS);
    for (int k = 1; k <= nb.X2Used(KPOS, a); ++k) {
      const int m = adj(KPOS, a, nb(KPOS, a, k));
      if (m >= 1 && m <= 3) ++h[m];
    }
  }
  // A row must use up the whole valence, hydrogens included. With VALENZ 3 and HANZ 1 the sum must
  // be 4, so row {2,1,1} qualifies and {1,1,1} is passed over.
  const int want = a < 0 ? 1 : VALENZ(KPOS, a) + HANZ(KPOS, a);
  uint8_t result = 0;
  for (int r = 1; r <= list.X1Used(); ++r) {
    int p[4] = {0, 0, 0, 0};
    int sum = 0;
    for (int k = 1; k <= list.X2Used(KPOS, r); ++k) {
      const int m = list(KPOS, r, k);
      sum += m;
      if (m >= 1 && m <= 3) ++p[m];
    }
    if (sum != want) continue;
    if (a < 0) return 1;
    if (h[1] == p[1] && h[2] == p[2] && h[3] == p[3]) return 1;
    // No multiplicity has been used more often than the row has it. For row {2,1,1}, one hydrogen
    // and one single bond give h[1] = 2 and h[2] = 0: possible, and exact once the double bond is
    // there. The loop goes on because a later row may match exactly.
    if (h[1] <= p[1] && h[2] <= p[2] && h[3] <= p[3]) result = 2;
  }
  return result;
}

// Answers 0 when a set condition is violated, 2 when none is but a complete set is still
// undecided, and 1 otherwise. The answer for each set is kept per level, so that the next level
// can take over what is already settled.
uint8_t SUBSTR_TESTER::TestSets(const VEK_1D<int16_t>& e, int level, bool nested) {
  const int sets = sub_sets.X1Used();
  if (sets == 0) return 1;
  for (VEK_2D<uint8_t>* h : {&set_history, &hybr_history, &ext_history, &bond_history}) GrowSetHistory(*h, sets, level);
  SizeAtomWork();
  const int d = level - 1;
  uint8_t result = 1;
  for (int i = 1; i <= sets; ++i) {
    const int members = sub_sets.X2Used(KPOS, i);
    bool was_complete = d > 0;
    for (int k = 1; k <= members && was_complete; ++k) was_complete = PlacedInTop(sub_sets(KPOS, i, k));
    // Only a 1 is carried over from the level before. A 2 has to be tested again, since bonds
    // added since then may have decided it.
    if (was_complete && set_history(KPOS, i, d) == 1) {
      set_history(KPOS, i, level) = 1;
      continue;
    }
    bool complete = true;
    set_starts_.ReAlloc(KPOS, members);
    set_starts_.x1_used = 0;
    for (int k = 1; k <= members; ++k) {
      const int a = sub_sets(KPOS, i, k);
      const int img = e(KPOS, a);
      // An image of -1 is an atom not yet placed, a positive one is an atom number, and 0 is a
      // hydrogen, entered as its carrier's negated number. The checks tell the two kinds of start
      // apart by this sign.
      if (img == -1) complete = false;
      if (img > 0) set_starts_(KPOS, ++set_starts_.x1_used) = static_cast<int16_t>(img);
      if (img == 0 && Carrier(e, a) > 0) set_starts_(KPOS, ++set_starts_.x1_used) = static_cast<int16_t>(-Carrier(e, a));
    }
    uint8_t set_result = 1;
    if (set_starts_.x1_used > 0) {
      for (int c = 0; c < 5 && set_result != 0; ++c) {
        // A nested test stops after the first three conditions, so it never reaches NestedCheck or
        // BranchCheck.
        if (c >= 3 && nested) break;
        uint8_t r = 1;
        switch (c) {
          case 0: r = HybCheck(i, level, was_complete, complete, nested); break;
          case 1: r = ExtCheck(i, level, was_complete, complete, nested); break;
          case 2: r = BondCheck(i, level, was_complete, complete); break;
          case 3: r = NestedCheck(i, set_starts_, was_complete, complete); break;
          default: r = BranchCheck(i, set_starts_, was_complete, complete); break;
        }
        if (r == 0) set_result = 0;
        // While the set is incomplete the rest of its atoms decide.
        if (r == 2 && complete) set_result = 2;
      }
    }
    set_history(KPOS, i, level) = set_result;
    // The sets behind a violated one are not tested, so their history entries for this level are
    // not written in this call.
    if (set_result == 0) return 0;
    if (set_result == 2) result = 2;
  }
  return result;
}

// Counts the placed atoms that match each list exactly and those that still can, then compares
// both with the list's bounds. It reads set_starts_, which TestSets must have filled for the same
// set i.
uint8_t SUBSTR_TESTER::HybCheck(int i, int level, bool was_complete, bool complete, bool nested) {
  const int d = level - 1;
  if (was_complete && (d <= 0 || hybr_history(KPOS, i, d) == 1)) {
    hybr_history(KPOS, i, level) = 1;
    return 1;
  }
  hybr_votes_.Clear();
  uint8_t result = 1;
  const int lists = hybr.X1Used() >= i ? hybr.X2Used(KPOS, i) : 0;
  const int unplaced = sub_sets.X2Used(KPOS, i) - set_starts_.x1_used;
  for (int j = 1; j <= lists && result != 0; ++j) {
    const VEK_2D<int8_t>& list = hybr(KPOS, i, j);
    const int lo = hybr_min(KPOS, i, j), hi = hybr_max(KPOS, i, j);
    int exact = 0, possible = 0;
    for (int k = 1; k <= set_starts_.x1_used && result != 0; ++k) {
      const int s = set_starts_(KPOS, k);
      const uint8_t h = HybMatch(s, list);
      if (h == 1) ++exact;
      if (h != 0) ++possible;
      if (h == 2 && s > 0) hybr_votes_.Set(KPOS, s);
      if (exact > hi) result = 0;
    }
    if (result == 0) break;
    if (exact < lo) {
      // Unplaced atoms may all turn out to match, so they help to reach the lower bound. With 2 of
      // 4 atoms placed, one exact and one possible, lo = 3 gives 2 + 2 = 4 and stays open; once
      // the set is complete, possible = 2 alone would fail it.
      if ((complete ? possible : possible + unplaced) < lo) {
        result = 0;
        break;
      }
      result = 2;
    }
    // The lower bound may be met and the upper one still be at risk: possible matches and unplaced
    // atoms together could exceed hi. A violated list has left the loop before this line, so a 0
    // is not overwritten.
    if (hi < possible + unplaced) result = 2;
  }
  if (result == 2 && !nested) VoteForMarked(hybr_votes_);
  hybr_history(KPOS, i, level) = result;
  return result;
}

// Judges one candidate near set i against class j: 1 fits, 2 may still fit, 0 does not. It relies
// on set_images_ and on the env_predecessors_ of the Environment call for this same class, which
// the next class overwrites.
uint8_t SUBSTR_TESTER::ExtCandidate(int i, int j, int q) {
  const ARRAY<ATOMTYP_H>& types = ext_types(KPOS, i, j);
  const VEK_2D<int8_t>& ext_h = ext_hybr(KPOS, i, j);
  const ARRAY<ATOMTYP_H>& docks = dock_types(KPOS, i, j);
  const VEK_2D<int8_t>& dock_h = dock_hybr(KPOS, i, j);
  const BITVEK& bonds = ext_bonds(KPOS, i, j);
  uint8_t v = 1;
  int start = q;
  if (q < 0) {
    // A negative candidate is a hydrogen on atom c. Its only neighbour is c, so c itself is tested
    // against the dock conditions, and the walk to the set starts there.
    const int c = -q;
    bool h_type = false;
    for (int t = 1; t <= types.x1_used && !h_type; ++t) h_type = types(KPOS, t).name == "H";
    if (!h_type) return 0;
    if (ext_h.X1Used() > 0) {
      bool single = false;
      for (int r = 1; r <= ext_h.X1Used() && !single; ++r)
        single = ext_h.X2Used(KPOS, r) == 1 && ext_h(KPOS, r, 1) == 1;
      if (!single) return 0;
    }
    if (docks.x1_used > 0) {
      bool fits = false;
      for (int t = 1; t <= docks.x1_used && !fits; ++t) fits = AtomtypesKomp(KPOS, c, docks(KPOS, t));
      if (!fits) return 0;
    }
    if (dock_h.X1Used() > 0) {
      const uint8_t h = HybMatch(c, dock_h);
      if (h != 1) v = h;
    }
    // The bond from the hydrogen to its carrier is single and lies outside the walk below, so it
    // is tested here.
    if (!Allows(bonds, 1)) return 0;
    start = c;
  } else {
    bool fits = false;
    for (int t = 1; t <= types.x1_used && !fits; ++t) fits = AtomtypesKomp(KPOS, q, types(KPOS, t));
    if (!fits) return 0;
    if (ext_h.X1Used() > 0) {
      const uint8_t h = HybMatch(q, ext_h);
      if (h == 0) v = 0;
      if (h == 2) v = 2;
    }
    if (docks.x1_used > 0) {
      uint8_t last = 0;
      bool exact = false;
      for (int k = 1; k <= env_predecessors_.X2Used(KPOS, q) && !exact; ++k) {
        const int p = env_predecessors_(KPOS, q, k);
        for (int t = 1; t <= docks.x1_used && !exact; ++t) {
          if (!AtomtypesKomp(KPOS, p, docks(KPOS, t))) continue;
          const uint8_t w = dock_h.X1Used() == 0 ? 1 : HybMatch(p, dock_h);
          if (w == 1) exact = true;
          if (w != 0) last = w;
        }
      }
      if (!exact) v = last;
    }
  }
  if (v == 0 || AllowsEveryBond(bonds)) return v;
  // The way from the candidate to the set along allowed bonds; each atom
  // enters the walk once, so cycles of predecessor links end.
  way_seen_.Clear();
  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  int rows = 1;
  way_row_(KPOS, 1) = static_cast<int16_t>(start);
  way_seen_.Set(KPOS, start);
  uint8_t open = 0;
  while (rows > 0) {
    int next = 0;
    for (int k = 1; k <= rows; ++k) {
      const int y = way_row_(KPOS, k);
      // A way of allowed bonds reaches the set, so the verdict found so far stands. For a hydrogen
      // whose carrier belongs to the set this happens at the first step.
      if (set_images_(KPOS, y)) return v;
      // A free valence on a reached atom may later give the missing bond. If the walk ends without
      // meeting the set, this turns the answer from 0 into 2.
      if (FreeValence(y)) open = 2;
      for (int l = 1; l <= env_predecessors_.X2Used(KPOS, y); ++l) {
        const int p = env_predecessors_(KPOS, y, l);
        if (way_seen_(KPOS, p) || !Allows(bonds, adj(KPOS, y, p))) continue;
        way_seen_.Set(KPOS, p);
        way_next_(KPOS, ++next) = static_cast<int16_t>(p);
      }
    }
    for (int k = 1; k <= next; ++k) way_row_(KPOS, k) = way_next_(KPOS, k);
    rows = next;
  }
  return open;
}

// Collects the surroundings of the set anew for each class and counts the candidates that fit.
// Atoms that could still change the outcome are marked on the way and voted for only if the result
// stays undecided.
uint8_t SUBSTR_TESTER::ExtCheck(int i, int level, bool was_complete, bool complete, bool nested) {
  const int d = level - 1;
  if (was_complete && (d <= 0 || ext_history(KPOS, i, d) == 1)) {
    ext_history(KPOS, i, level) = 1;
    return 1;
  }
  const int classes = ext_types.X1Used() >= i ? ext_types.X2Used(KPOS, i) : 0;
  ext_votes_.Clear();
  set_images_.Clear();
  for (int k = 1; k <= set_starts_.x1_used; ++k)
    if (set_starts_(KPOS, k) > 0) set_images_.Set(KPOS, set_starts_(KPOS, k));
  uint8_t result = 1;
  for (int j = 1; j <= classes && result != 0; ++j) {
    const int lo_dist = ext_dist_min(KPOS, i, j), hi_dist = ext_dist_max(KPOS, i, j);
    const int lo = ext_anz_min(KPOS, i, j), hi = ext_anz_max(KPOS, i, j);
    bool open = false;
    Environment(set_starts_, lo_dist, hi_dist, open, env_candidates_, &env_predecessors_, env_seen_, env_levels_,
                env_hydrogens_);
    // Atoms with free valence within the distance limit can still gain bonds that bring in new
    // candidates, so they are marked even if they fit no class themselves.
    if (!nested && hi_dist <= 3) {
      for (int l = 1; l <= std::min(hi_dist, env_levels_.X1Used()); ++l)
        for (int k = 1; k <= env_levels_.X2Used(KPOS, l); ++k) {
          const int a = env_levels_(KPOS, l, k);
          if (FreeValence(a)) ext_votes_.Set(KPOS, a);
        }
    }
    int exact = 0, possible = 0;
    for (int k = 1; k <= env_candidates_.x1_used; ++k) {
      const int q = env_candidates_(KPOS, k);
      const uint8_t v = ExtCandidate(i, j, q);
      if (v == 0) continue;
      ++possible;
      if (v == 1) ++exact;
      if (v == 2 && q > 0 && hi_dist <= 3) ext_votes_.Set(KPOS, q);
      if (exact > hi) {
        result = 0;
        break;
      }
    }
    if (result == 0) break;
    if (exact < lo) {
      // Too few exact candidates are final only when nothing can add to them: every set atom is
      // placed, the environment is closed, and even the possible ones stay below lo.
      if (complete && !open && possible < lo) {
        result = 0;
        break;
      }
      result = 2;
    }
    // 100 or more stands for no upper bound here; the exact count above
    // still holds it.
    if (hi < 100 && (!complete || open || possible > hi)) result = 2;
  }
  if (result == 2 && !nested) VoteForMarked(ext_votes_);
  ext_history(KPOS, i, level) = result;
  return result;
}

// Counts the bonds of allowed multiplicity at the set's atoms and estimates from the free valences
// how many may follow. Bonds to hydrogen enter through HANZ of the atoms; a hydrogen member itself
// is passed over.
uint8_t SUBSTR_TESTER::BondCheck(int i, int level, bool was_complete, bool complete) {
  const int d = level - 1;
  if (was_complete && (d <= 0 || bond_history(KPOS, i, d) == 1)) {
    bond_history(KPOS, i, level) = 1;
    return 1;
  }
  const int conditions = bond_vielf.X1Used() >= i ? bond_vielf.X2Used(KPOS, i) : 0;
  const int n = MolDim(KPOS);
  VEK_2D<int16_t>& nb = NB(KPOS);
  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  uint8_t result = 1;
  for (int j = 1; j <= conditions && result != 0; ++j) {
    const BITVEK& mults = bond_vielf(KPOS, i, j);
    const int lo = bond_min(KPOS, i, j), hi = bond_max(KPOS, i, j);
    counted_pairs_.Clear();
    int g = 0;
    // Counting down leaves the smallest allowed multiplicity in g, which yields the most further
    // bonds per free valence. If none is allowed, g stays 0 and the division below is skipped.
    for (int m = 3; m >= 1; --m)
      if (Allows(mults, m)) g = m;
    int count = 0, potential = 0;
    for (int k = 1; k <= set_starts_.x1_used && result != 0; ++k) {
      const int s = set_starts_(KPOS, k);
      if (s <= 0) continue;
      for (int l = 1; l <= nb.X2Used(KPOS, s); ++l) {
        const int t = nb(KPOS, s, l);
        if (!Allows(mults, adj(KPOS, s, t)) || counted_pairs_(KPOS, (s - 1) * n + t)) continue;
        // Both directions are marked, so a bond between two set atoms counts once. With n = 10,
        // the bond 3-7 takes entries 27 and 63.
        counted_pairs_.Set(KPOS, (s - 1) * n + t);
        counted_pairs_.Set(KPOS, (t - 1) * n + s);
        ++count;
      }
      if (Allows(mults, 1)) count += HANZ(KPOS, s);
      // Integer division drops a remainder that cannot carry a bond: 3 free valences with g = 2
      // allow one more. A future bond inside the set is estimated at both ends, so the sum is an
      // upper limit.
      if (g > 0) potential += (VALENZ(KPOS, s) - ZSUMS(KPOS, s)) / g;
      if (count > hi) result = 0;
    }
    if (result == 0) break;
    if (count < lo) {
      if (complete && count + potential < lo) {
        result = 0;
        break;
      }
      result = 2;
    }
    // Meeting lo does not settle the condition while hi can still be exceeded: count 2 and
    // potential 2 with hi = 3 give 2, with hi = 4 a complete set is decided.
    if (hi < 10000000 && (!complete || count + potential > hi)) result = 2;
  }
  bond_history(KPOS, i, level) = result;
  return result;
}
