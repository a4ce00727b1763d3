/*
 * Checks the hybridisation records of a run and, for each pass, fixes how many atoms realise each
 * record and which ones. TesteInput comes first, because it sorts the patterns and builds the
 * multiplicity counts that the other methods compare. Init then resets the counters and row
 * storage of the pass. NextDistribution steps through the record counts like an odometer and hands
 * each setting to AssignAtoms, which marks atoms in `assigned` and `atom_record`. The bond tests
 * read these two together with the counters set up here.
 */
#include "kernel/restrictions/hybrid.h"

#include <algorithm>

#include "kernel/foundation/messages.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

void HYBRID::SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) {
  fill_ = partial;
  formula_ = formula;
  atoms_ = atoms;
}

// Compares how often 1, 2 and 3 occur, so the order of the entries plays no part. Element and
// hydrogen count are not compared; callers check those themselves.
bool HYBRID::SamePattern(int q, int r) const {
  for (int k = 1; k <= 3; ++k)
    if (P(q, k) != P(r, k)) return false;
  return true;
}

// Stops at the first failing check with one message. The patterns are sorted and counted before
// the later checks, which rely on both.
bool HYBRID::TesteInput() {
  const int records = Records();
  for (int r = 1; r <= records; ++r) {
    // An empty pattern describes no atom; it is refused like any other bad sum.
    if (r > hybrid.X1Used() || hybrid.X2Used(KPOS, r) == 0) {
      AppendWarningFile("Invalid sum of hybridization !\n");
      return false;
    }
    // Sorted rows let the duplicate check below compare entry by entry: 2,1,1 and 1,2,1 both
    // become 1,1,2.
    hybrid.Sort(KPOS, r);
  }
  // Four slots per record, addressed as r * 4 + k. Record 0 and slot 0 stay unused, so records and
  // multiplicities index directly from 1.
  pattern_counts_.assign((static_cast<std::size_t>(records) + 1) * 4, 0);
  for (int r = 1; r <= records; ++r)
    for (int k = 1; k <= hybrid.X2Used(KPOS, r); ++k) {
      const int v = hybrid(KPOS, r, k);
      if (v >= 1 && v <= 3) ++pattern_counts_[static_cast<std::size_t>(r) * 4 + v];
    }
  for (int r = 1; r <= records; ++r)
    if (hybrid_namen(KPOS, r) == "H") {
      AppendWarningFile("Hybridizations for hydrogens can not be prescribed !\n");
      return false;
    }
  // A duplicate agrees in element, hydrogen count and pattern. Records that differ only in their
  // hydrogen count are allowed, and Init joins them into a group.
  for (int r = 1; r <= records; ++r)
    for (int q = r + 1; q <= records; ++q)
      if (hybrid_namen(KPOS, r) == hybrid_namen(KPOS, q) && hybrid_h_anz(KPOS, r) == hybrid_h_anz(KPOS, q) &&
          hybrid.X2Used(KPOS, r) == hybrid.X2Used(KPOS, q)) {
        bool equal = true;
        for (int k = 1; k <= hybrid.X2Used(KPOS, r) && equal; ++k) equal = hybrid(KPOS, r, k) == hybrid(KPOS, q, k);
        if (equal) {
          AppendWarningFile("One hybridization-record must not\toccur twice !\n");
          return false;
        }
      }
  for (int r = 1; r <= records; ++r) {
    // The sum is the valence the pattern uses up, hydrogens included: 1,1,2 gives 4.
    int sum = 0;
    for (int k = 1; k <= hybrid.X2Used(KPOS, r); ++k) sum += hybrid(KPOS, r, k);
    if (sum < 2 || sum > 10) {
      AppendWarningFile("Invalid sum of hybridization !\n");
      return false;
    }
  }
  // Added in 64 bits, so that large minima cannot overflow the sum before it is compared with the
  // atom count.
  int64_t minima = 0;
  for (int r = 1; r <= records; ++r) minima += hybrid_min(KPOS, r);
  if (minima > formula_->AtomAnz()) {
    AppendWarningFile("Too\tmany hybridizations prescribed !\n");
    return false;
  }
  // Hydrogens are held by single bonds, so a record cannot prescribe more of them than its pattern
  // has entries equal to 1. The value -1 for any number passes.
  for (int r = 1; r <= records; ++r)
    if (hybrid_h_anz(KPOS, r) > P(r, 1)) {
      AppendWarningFile("Hybridization with invalid number\tof hydrogens !\n");
      return false;
    }
  return true;
}

// A necessary condition only: element and hydrogen count are compared, the valence is not, and one
// atom may count for several records.
bool HYBRID::TestFormula() {
  const int n = atoms_->atomCount;
  for (int r = 1; r <= Records(); ++r) {
    int c = 0;
    for (int a = 1; a <= n; ++a)
      if (atoms_->names(KPOS, a) == hybrid_namen(KPOS, r) &&
          (AnyH(r) || atoms_->hydrogens(KPOS, a) == hybrid_h_anz(KPOS, r)))
        ++c;
    if (c < hybrid_min(KPOS, r)) return false;
  }
  return true;
}

// Whether the valence of atom a can be used up exactly by the pattern. For 1,1,2 the sum is 4, so
// an atom with 1 hydrogen needs a capacity of 3. With any hydrogen count allowed, this does not
// check that the hydrogens fit the single entries; AssignAtoms adds that test.
bool HYBRID::FitsShape(int a, int r) const {
  if (!(atoms_->names(KPOS, a) == hybrid_namen(KPOS, r))) return false;
  const int h = atoms_->hydrogens(KPOS, a);
  if (S(r) != h + atoms_->capacities(KPOS, a)) return false;
  return AnyH(r) || h == hybrid_h_anz(KPOS, r);
}

// Decides which atoms count towards a record's capacity. Init and UpdateEnd must use the same
// test, or a bond would take away an atom that was never counted.
bool HYBRID::PossibleAtom(int a, int r) const {
  if (!(atoms_->names(KPOS, a) == hybrid_namen(KPOS, r))) return false;
  const int h = atoms_->hydrogens(KPOS, a);
  if (!AnyH(r) && h != hybrid_h_anz(KPOS, r)) return false;
  return P(r, 1) >= h;
}

// Exact match of the present bonds with the pattern. Hydrogens are already in the single bond
// count, so they are not added here.
bool HYBRID::AtomFitsRecord(int a, int r) const {
  if (!(atoms_->names(KPOS, a) == hybrid_namen(KPOS, r))) return false;
  if (!AnyH(r) && atoms_->hydrogens(KPOS, a) != hybrid_h_anz(KPOS, r)) return false;
  for (int k = 1; k <= 3; ++k)
    if (BondCount(a, k) != P(r, k)) return false;
  return true;
}

bool HYBRID::Saturated(int a) const { return fill_->bondOrderSum(KPOS, a) >= atoms_->capacities(KPOS, a); }

// Each table is flat with depth + 1 rows, so that a depth serves directly as row number. The
// groups must be known before the call, since they set the width of the group rows.
void HYBRID::SizeRows(int depth) {
  const std::size_t records = static_cast<std::size_t>(Records()) + 1;
  const std::size_t groups = group_leader_.size();
  rows_ = depth;
  realised_rows_.assign((static_cast<std::size_t>(depth) + 1) * records, 0);
  capacity_rows_.assign((static_cast<std::size_t>(depth) + 1) * records, 0);
  group_realised_rows_.assign((static_cast<std::size_t>(depth) + 1) * groups, 0);
  group_capacity_rows_.assign((static_cast<std::size_t>(depth) + 1) * groups, 0);
}

void HYBRID::Init(int atomCount, bool fixedPresent) {
  n_ = atomCount;
  const int records = Records();
  const std::size_t r1 = static_cast<std::size_t>(records) + 1;
  realised_.assign(r1, 0);
  capacity_.assign(r1, 0);
  bond_counts_.assign((static_cast<std::size_t>(n_) + 1) * 4, 0);
  // Hydrogens count as single bonds from the start: an atom with 2 hydrogens begins with 2 in slot
  // 1 before any bond is placed.
  for (int a = 1; a <= n_; ++a) bond_counts_[static_cast<std::size_t>(a) * 4 + 1] = atoms_->hydrogens(KPOS, a);
  for (int r = 1; r <= records; ++r)
    for (int a = 1; a <= n_; ++a)
      if (PossibleAtom(a, r)) ++capacity_[static_cast<std::size_t>(r)];
  // Groups: records with prescribed hydrogens that differ only in them.
  group_leader_.clear();
  group_min_.clear();
  std::vector<uint8_t> visited(r1, 0);
  // `visited` puts a record into one group at most. A record without partners forms no group,
  // since its own minimum already says everything. Two partners with minima 2 and 3 give a group
  // minimum of 5.
  for (int r = 1; r <= records; ++r) {
    if (visited[static_cast<std::size_t>(r)] || AnyH(r)) continue;
    visited[static_cast<std::size_t>(r)] = 1;
    int joined = 0;
    int64_t minima = hybrid_min(KPOS, r);
    for (int q = r + 1; q <= records; ++q) {
      if (visited[static_cast<std::size_t>(q)] || AnyH(q) || !(hybrid_namen(KPOS, q) == hybrid_namen(KPOS, r)) ||
          !SamePattern(q, r))
        continue;
      visited[static_cast<std::size_t>(q)] = 1;
      ++joined;
      minima += hybrid_min(KPOS, q);
    }
    if (joined > 0) {
      group_leader_.push_back(r);
      group_min_.push_back(static_cast<int>(minima));
    }
  }
  const std::size_t groups = group_leader_.size();
  group_realised_.assign(groups, 0);
  group_capacity_.assign(groups, 0);
  // A group's capacity covers atoms of any hydrogen count that fits the single entries, not just
  // the leader's count.
  for (std::size_t g = 0; g < groups; ++g) {
    const int leader = group_leader_[g];
    for (int a = 1; a <= n_; ++a)
      if (atoms_->names(KPOS, a) == hybrid_namen(KPOS, leader) && P(leader, 1) >= atoms_->hydrogens(KPOS, a))
        ++group_capacity_[g];
  }
  // One row of changes per bond the structure can hold: nothing grows while bonds are tested.
  SizeRows(std::max(10, fill_->stackCapacity + 2));
  count_.assign(r1, 0);
  count_max_.assign(r1, 0);
  assigned.ReAlloc(KPOS, std::max(n_, 1));
  assigned.Clear();
  atom_record.ReAlloc(KPOS, std::max(n_, 1));
  atom_record.x1_used = n_;
  atom_record.Clear();
  first_call_ = true;
  fixed_mode_ = fixedPresent;
  pref_atom_ = 0;
  pref_value_ = 0;
  tight_record_ = -1;
}

// ---- Distributions.

int HYBRID::LowerBound(int r) const {
  // Atoms of a record with prescribed hydrogens also realise the record of the same element and
  // pattern that takes any number. Its count can therefore not lie below their sum: counts 2 and 1
  // give a lower bound of 3.
  int lower = 0;
  for (int q = 1; q <= Records(); ++q)
    if (!AnyH(q) && count_[static_cast<std::size_t>(q)] >= 1 && hybrid_namen(KPOS, q) == hybrid_namen(KPOS, r) &&
        SamePattern(q, r))
      lower += count_[static_cast<std::size_t>(q)];
  return lower;
}

// With fixed substructures there is a single pass, so only the first call after Init returns true.
// Otherwise the remaining assignments of the present counts are used up before the counts move on.
bool HYBRID::NextDistribution() {
  const int records = Records();
  if (fixed_mode_) {
    const bool first = first_call_;
    first_call_ = false;
    return first;
  }
  if (first_call_) {
    first_call_ = false;
    for (int r = 1; r <= records; ++r) {
      int e = 0;
      for (int a = 1; a <= n_; ++a) e += FitsShape(a, r) ? 1 : 0;
      // The number of atoms of the right shape caps the count, so the odometer does not run
      // through counts that no atoms could fill.
      count_max_[static_cast<std::size_t>(r)] = std::min(hybrid_max(KPOS, r), e);
      count_[static_cast<std::size_t>(r)] = hybrid_min(KPOS, r);
    }
    for (int r = 1; r <= records; ++r) {
      if (!AnyH(r)) continue;
      int& c = count_[static_cast<std::size_t>(r)];
      c = std::max(c, LowerBound(r));
      // The prescribed counts stand at their minima here and only grow later, and the lower bound
      // grows with them. A maximum already exceeded rules out every distribution.
      if (count_max_[static_cast<std::size_t>(r)] < c) return false;
    }
    if (AssignAtoms(true)) return true;
  } else if (AssignAtoms(false)) {
    return true;
  }
  // The odometer: records with any hydrogen count turn fastest, the last
  // record fastest within each kind.
  for (;;) {
    // Two records with counts from 1 to 2 run through 1,1 then 1,2 then 2,1 then 2,2. The
    // rightmost record below its maximum steps, and those after it fall back to their least value.
    int r = 0;
    for (int q = records; q >= 1 && r == 0; --q)
      if (AnyH(q) && count_[static_cast<std::size_t>(q)] < count_max_[static_cast<std::size_t>(q)]) r = q;
    if (r != 0) {
      ++count_[static_cast<std::size_t>(r)];
      for (int q = r + 1; q <= records; ++q)
        if (AnyH(q)) count_[static_cast<std::size_t>(q)] = std::max(hybrid_min(KPOS, q), LowerBound(q));
    } else {
      for (int q = records; q >= 1 && r == 0; --q)
        if (!AnyH(q) && count_[static_cast<std::size_t>(q)] < count_max_[static_cast<std::size_t>(q)]) r = q;
      if (r == 0) return false;
      ++count_[static_cast<std::size_t>(r)];
      for (int q = r + 1; q <= records; ++q)
        if (!AnyH(q)) count_[static_cast<std::size_t>(q)] = hybrid_min(KPOS, q);
      // Lower bounds read the counts with prescribed hydrogens, all settled now.
      for (int q = 1; q <= records; ++q)
        if (AnyH(q)) count_[static_cast<std::size_t>(q)] = hybrid_min(KPOS, q);
      for (int q = 1; q <= records; ++q)
        if (AnyH(q)) count_[static_cast<std::size_t>(q)] = std::max(count_[static_cast<std::size_t>(q)], LowerBound(q));
    }
    // A raised lower bound can pass a record's maximum. Such a setting is skipped and the odometer
    // turns on.
    bool admissible = true;
    for (int q = 1; q <= records; ++q)
      if (AnyH(q) && count_[static_cast<std::size_t>(q)] > count_max_[static_cast<std::size_t>(q)]) admissible = false;
    if (admissible && AssignAtoms(true)) return true;
  }
}

// With `newDistribution` the assignment is built from the counts; without it the next split of the
// same counts is taken. False means that no assignment is left for these counts.
bool HYBRID::AssignAtoms(bool newDistribution) {
  const int records = Records();
  if (newDistribution) {
    assigned.Clear();
    atom_record.Clear();
    for (int r = 1; r <= records; ++r) {
      if (AnyH(r) || count_[static_cast<std::size_t>(r)] < 1) continue;
      int left = count_[static_cast<std::size_t>(r)];
      // All atoms that fit such a record agree in element, hydrogens and capacity, so the lowest
      // free ones are taken and no other choice is tried.
      for (int a = 1; a <= n_ && left > 0; ++a) {
        if (assigned(KPOS, a) || !FitsShape(a, r)) continue;
        assigned.Set(KPOS, a);
        atom_record(KPOS, a) = static_cast<int16_t>(r);
        --left;
      }
      if (left > 0) return false;
    }
    open_records_.clear();
    open_need_.clear();
    for (int r = 1; r <= records; ++r) {
      if (!AnyH(r) || count_[static_cast<std::size_t>(r)] <= 0) continue;
      // Atoms already given to matching records with prescribed hydrogens count here too. With a
      // count of 3 and prescribed counts of 1 and 1, only one more atom is needed.
      int need = count_[static_cast<std::size_t>(r)];
      for (int q = 1; q <= records; ++q)
        if (!AnyH(q) && hybrid_namen(KPOS, q) == hybrid_namen(KPOS, r) && SamePattern(q, r))
          need -= count_[static_cast<std::size_t>(q)];
      if (need > 0) {
        open_records_.push_back(r);
        open_need_.push_back(need);
      }
    }
    if (open_records_.empty()) return true;
    cand_groups_.assign(open_records_.size(), {});
    splits_.assign(open_records_.size(), Zerlegung_Vek());
    for (std::size_t o = 0; o < open_records_.size(); ++o) {
      const int r = open_records_[o];
      int found = 0;
      std::vector<std::vector<int>>& groups = cand_groups_[o];
      std::vector<int> hydrogens;
      for (int a = 1; a <= n_; ++a) {
        if (assigned(KPOS, a) || !(atoms_->names(KPOS, a) == hybrid_namen(KPOS, r))) continue;
        const int h = atoms_->hydrogens(KPOS, a);
        if (S(r) != h + atoms_->capacities(KPOS, a) || h > P(r, 1)) continue;
        ++found;
        // Free candidates are grouped by hydrogen count, so that a split says only how many atoms
        // come from each group: hydrogens 1,2,1 give one group of two atoms and one of one.
        const auto at = std::find(hydrogens.begin(), hydrogens.end(), h);
        if (at == hydrogens.end()) {
          hydrogens.push_back(h);
          groups.push_back({a});
        } else {
          groups[static_cast<std::size_t>(at - hydrogens.begin())].push_back(a);
        }
      }
      if (found < open_need_[o]) return false;
      // Divides the need among the groups, each part between 0 and the group's size. A need of 3
      // over two groups of 2 allows 1+2 and 2+1.
      Zerlegung_Vek& z = splits_[o];
      z.sum = open_need_[o];
      z.n = static_cast<int32_t>(groups.size());
      z.Init();
      for (int l = 1; l <= z.n; ++l) {
        z.SetMin(l, 0);
        z.SetMax(l, static_cast<int>(groups[static_cast<std::size_t>(l - 1)].size()));
      }
      if (!z.Next()) return false;
    }
    // The assignment of the prescribed records is kept, because each split starts again from it.
    assigned_fixed_ = assigned;
    if (TryAssignment()) return true;
  } else if (open_records_.empty()) {
    return false;
  }
  // Advance the split enumerators like an odometer, the last fastest.
  const int last = static_cast<int>(splits_.size()) - 1;
  // When a split further left advances, the ones to its right restart one by one. The search ends
  // when the first has no further split.
  for (;;) {
    int i = last;
    for (;;) {
      if (splits_[static_cast<std::size_t>(i)].Next()) {
        if (i == last) break;
        ++i;
        splits_[static_cast<std::size_t>(i)].Restart();
      } else {
        if (i == 0) return false;
        --i;
      }
    }
    if (TryAssignment()) return true;
  }
}

// Turns the current splits into an assignment. Open records of one element can share candidates,
// as 1,1,2 and 2,2 do, so an atom taken by an earlier record is passed over. If a group then runs
// short, the split fails, and the partial marks are cleared by the next try.
bool HYBRID::TryAssignment() {
  assigned = assigned_fixed_;
  for (int a = 1; a <= n_; ++a)
    if (!assigned(KPOS, a)) atom_record(KPOS, a) = 0;
  for (std::size_t o = 0; o < open_records_.size(); ++o) {
    Zerlegung_Vek& z = splits_[o];
    for (int l = 1; l <= z.n; ++l) {
      int take = z.Get(l);
      for (const int a : cand_groups_[o][static_cast<std::size_t>(l - 1)]) {
        if (take == 0) break;
        if (assigned(KPOS, a)) continue;
        assigned.Set(KPOS, a);
        atom_record(KPOS, a) = static_cast<int16_t>(open_records_[o]);
        --take;
      }
      if (take > 0) return false;
    }
  }
  return true;
}

// Accepts without a test of its own, since TestPartial checks the counts as the bonds are placed.
bool HYBRID::TestFinal(LABRA_TG* /*group*/) { return true; }
