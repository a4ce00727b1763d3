// The hybridisation restriction while bonds come and go: per-atom bond
// counts by multiplicity, per-record counts of atoms that realise a record
// or may still realise it, each change recorded per depth so that taking a
// bond back restores every counter exactly.
#include <algorithm>

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/restrictions/hybrid.h"

// Makes sure an atom leaves a record's capacity once. For pattern 1,1,2 a third single bond gives
// 3 = 2 + 1 and counts; a fourth gives 4 and does not. If another multiplicity was over before,
// `over` is 2 and the loss was booked then.
bool HYBRID::Exceeds(int a, int m, int r) const {
  // a has just stopped being able to realise r: the new bond made it exceed
  // the pattern in multiplicity m, and in no other.
  if (BondCount(a, m) != P(r, m) + 1) return false;
  int over = 0;
  for (int k = 1; k <= 3; ++k) over += BondCount(a, k) > P(r, k) ? 1 : 0;
  return over == 1;
}

// Books the effect of the new bond on one end atom, in the counters and in the row of this depth.
// An atom that realises a record stays in its capacity, so capacity means atoms that realise it or
// still may. The bond counts must already include the bond.
void HYBRID::UpdateEnd(int a, int m, int depth) {
  const int records = Records();
  const std::size_t row = static_cast<std::size_t>(depth) * (static_cast<std::size_t>(records) + 1);
  const bool saturated = Saturated(a);
  for (int r = 1; r <= records; ++r) {
    if (saturated && AtomFitsRecord(a, r)) {
      ++realised_[static_cast<std::size_t>(r)];
      ++realised_rows_[row + r];
    } else if (PossibleAtom(a, r) && Exceeds(a, m, r)) {
      --capacity_[static_cast<std::size_t>(r)];
      ++capacity_rows_[row + r];
    }
  }
  const std::size_t groups = group_leader_.size();
  const std::size_t grow = static_cast<std::size_t>(depth) * groups;
  for (std::size_t g = 0; g < groups; ++g) {
    const int leader = group_leader_[g];
    // The same condition as in Init's group count: the hydrogens need only fit the single entries,
    // not equal the leader's prescribed number.
    const bool possible =
        atoms_->names(KPOS, a) == hybrid_namen(KPOS, leader) && P(leader, 1) >= atoms_->hydrogens(KPOS, a);
    if (saturated && AtomFitsRecord(a, leader)) {
      ++group_realised_[g];
      ++group_realised_rows_[grow + g];
    } else if (possible && Exceeds(a, m, leader)) {
      --group_capacity_[g];
      ++group_capacity_rows_[grow + g];
    }
  }
}

// Both bond counts are raised before either end is examined, because the record tests read them.
// Saturated reads the partial structure instead, so the bond must already stand there.
void HYBRID::Update(int i, int j, int m, int depth) {
  ++bond_counts_[static_cast<std::size_t>(i) * 4 + m];
  ++bond_counts_[static_cast<std::size_t>(j) * 4 + m];
  if (depth > rows_) {
    // Rows are sized for every bond of the structure in Init; a deeper call
    // (a caller beyond the structure's bonds) keeps the rows below.
    const std::size_t records = static_cast<std::size_t>(Records()) + 1;
    // The row width is unchanged, so existing rows keep their place and can still be undone. Depth
    // 12 gives rows 0 to 22.
    realised_rows_.resize((static_cast<std::size_t>(depth) + 11) * records, 0);
    capacity_rows_.resize((static_cast<std::size_t>(depth) + 11) * records, 0);
    group_realised_rows_.resize((static_cast<std::size_t>(depth) + 11) * group_leader_.size(), 0);
    group_capacity_rows_.resize((static_cast<std::size_t>(depth) + 11) * group_leader_.size(), 0);
    rows_ = depth + 10;
  }
  const std::size_t records = static_cast<std::size_t>(Records()) + 1;
  // The row may still hold the changes of an earlier bond at this depth. Left in place, they would
  // be taken back a second time by Undo.
  std::fill_n(realised_rows_.begin() + static_cast<std::ptrdiff_t>(depth * records), records, 0);
  std::fill_n(capacity_rows_.begin() + static_cast<std::ptrdiff_t>(depth * records), records, 0);
  const std::size_t groups = group_leader_.size();
  std::fill_n(group_realised_rows_.begin() + static_cast<std::ptrdiff_t>(depth * groups), groups, 0);
  std::fill_n(group_capacity_rows_.begin() + static_cast<std::ptrdiff_t>(depth * groups), groups, 0);
  // Both ends write to the same row, so an entry can reach 2.
  UpdateEnd(i, m, depth);
  UpdateEnd(j, m, depth);
}

// Works from the recorded row and repeats no test, so the result does not depend on the state of
// the partial structure. It must get the same bond and depth as the matching Update, the latest
// bond first.
void HYBRID::Undo(int i, int j, int m, int depth) {
  const std::size_t records = static_cast<std::size_t>(Records()) + 1;
  const std::size_t row = static_cast<std::size_t>(depth) * records;
  for (std::size_t r = 1; r < records; ++r) {
    capacity_[r] += capacity_rows_[row + r];
    realised_[r] -= realised_rows_[row + r];
  }
  const std::size_t groups = group_leader_.size();
  for (std::size_t g = 0; g < groups; ++g) {
    group_capacity_[g] += group_capacity_rows_[static_cast<std::size_t>(depth) * groups + g];
    group_realised_[g] -= group_realised_rows_[static_cast<std::size_t>(depth) * groups + g];
  }
  --bond_counts_[static_cast<std::size_t>(i) * 4 + m];
  --bond_counts_[static_cast<std::size_t>(j) * 4 + m];
}

void HYBRID::AddBond(int i, int j, int m) { Update(i, j, m, fill_->bondCount); }
// The bond has already left the partial structure, so its row is one above the present count: a
// bond added as number 5 is removed when the count is 4.
void HYBRID::RemoveBond(int i, int j, int m) { Undo(i, j, m, fill_->bondCount + 1); }

// Books the trial bond, judges the counters and takes the bond back. Failures only clear `result`,
// because an early return would skip Undo and leave the trial bond in the counters. In range mode
// `tight_record_` stays behind for Priority.
bool HYBRID::TestPartial(int i, int j, int m) {
  pref_value_ = 0;
  pref_atom_ = 0;
  tight_record_ = -1;
  const int d = fill_->bondCount;
  Update(i, j, m, d);
  const int records = Records();
  bool result = true;
  // Holds in both modes. An atom that realises a record is saturated, so further bonds cannot
  // bring the number down again.
  for (int r = 1; r <= records && result; ++r)
    if (realised_[static_cast<std::size_t>(r)] > hybrid_max(KPOS, r)) result = false;
  if (result && fixed_mode_) {
    // With the multiplicity sum at its limit no more atoms can come to realise a record, so each
    // minimum must be met now.
    if (fill_->multiplicitySum == fill_->stackCapacity)
      for (int r = 1; r <= records && result; ++r)
        if (realised_[static_cast<std::size_t>(r)] < hybrid_min(KPOS, r)) result = false;
    int slack = 0;
    for (int r = 1; r <= records && result; ++r) {
      if (realised_[static_cast<std::size_t>(r)] >= hybrid_min(KPOS, r)) continue;
      // Slack is the number of candidate atoms that may still be lost: capacity 5 with minimum 4
      // leaves 1. Below 0 the minimum is out of reach. The record with the least slack becomes the
      // tight one, the first winning a tie.
      const int s = capacity_[static_cast<std::size_t>(r)] - hybrid_min(KPOS, r);
      if (s < 0) {
        result = false;
      } else if (tight_record_ < 0 || s < slack) {
        tight_record_ = r;
        slack = s;
      }
    }
    for (std::size_t g = 0; g < group_leader_.size() && result; ++g)
      if (group_realised_[g] < group_min_[g] && group_capacity_[g] < group_min_[g]) result = false;
  } else if (result) {
    // In distribution mode the count of the pass is exact, so it replaces the maximum as the
    // limit.
    for (int r = 1; r <= records && result; ++r)
      if (realised_[static_cast<std::size_t>(r)] > count_[static_cast<std::size_t>(r)]) result = false;
    // Only the two ends have changed. An assigned atom must stay within the pattern of its own
    // record. An unassigned one must not end up realising a record whose count is already covered
    // by assigned atoms.
    for (const int a : {i, j}) {
      if (!result) break;
      if (assigned(KPOS, a)) {
        const int q = atom_record(KPOS, a);
        for (int k = 1; k <= 3; ++k)
          if (BondCount(a, k) > P(q, k)) result = false;
      } else if (Saturated(a)) {
        for (int r = 1; r <= records && result; ++r)
          if (count_[static_cast<std::size_t>(r)] > 0 && AtomFitsRecord(a, r)) result = false;
      }
    }
  }
  Undo(i, j, m, d);
  return result;
}

// Offers an open atom only with a weight above 0; with weight 0 `pref_atom_` is not set here, so
// PreferredAtom has no meaning then.
int HYBRID::Priority() {
  pref_value_ = 0;
  const int bonds = fill_->bondCount;
  const int row = bonds >= 1 ? fill_->stackLevel(KPOS, bonds) + 1 : 1;
  const int open = fill_->openAtoms.X2Used(KPOS, row);
  if (fixed_mode_) {
    const int t = tight_record_;
    if (t < 1) return 0;
    // The weight falls by 1000 for each atom of slack: 5000 at slack 0, 4000 at 1, and 1000 from 4
    // on.
    const int w = std::max(1000, 5000 + 1000 * (hybrid_min(KPOS, t) - capacity_[static_cast<std::size_t>(t)]));
    for (int k = 1; k <= open; ++k) {
      const int a = fill_->openAtoms(KPOS, row, k);
      if (!(atoms_->names(KPOS, a) == hybrid_namen(KPOS, t))) continue;
      if (!AnyH(t) && atoms_->hydrogens(KPOS, a) != hybrid_h_anz(KPOS, t)) continue;
      // An atom already over the pattern in one multiplicity can no longer help the tight record.
      if (BondCount(a, 1) > P(t, 1) || BondCount(a, 2) > P(t, 2) || BondCount(a, 3) > P(t, 3)) continue;
      pref_atom_ = a;
      pref_value_ = w;
      return w;
    }
    return 0;
  }
  // The first open atom that has a record and still takes bonds is preferred, so that assigned
  // patterns are settled early.
  for (int k = 1; k <= open; ++k) {
    const int a = fill_->openAtoms(KPOS, row, k);
    if (!Saturated(a) && assigned(KPOS, a)) {
      pref_atom_ = a;
      pref_value_ = 5000;
      break;
    }
  }
  return pref_value_;
}

// In distribution mode the start is the lowest assigned atom that can take bonds; atom 1 with
// weight 0 means no preference.
int HYBRID::ChooseAtom() {
  if (!fixed_mode_) {
    chosenWeight = 0;
    for (int a = 1; a <= n_; ++a)
      if (!Saturated(a) && assigned(KPOS, a)) {
        chosenWeight = 5000;
        return a;
      }
    return 1;
  }
  // In range mode the record with the greatest minimum decides, the first on a tie: minima 2,3,3
  // choose the second record and give weight 3000.
  int t = 0;
  for (int r = 1; r <= Records(); ++r)
    if (hybrid_min(KPOS, r) > 0 && (t == 0 || hybrid_min(KPOS, r) > hybrid_min(KPOS, t))) t = r;
  if (t == 0) {
    chosenWeight = 0;
    return 1;
  }
  chosenWeight = hybrid_min(KPOS, t) * 1000;
  for (int a = 1; a <= n_; ++a)
    if (atoms_->names(KPOS, a) == hybrid_namen(KPOS, t) &&
        (AnyH(t) || atoms_->hydrogens(KPOS, a) == hybrid_h_anz(KPOS, t)))
      return a;
  // Not reached once TestFormula has passed, since a record with a positive minimum then has at
  // least one matching atom.
  return 1;
}
