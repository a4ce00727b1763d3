/*
 * Decides bond by bond whether a growing structure still obeys the active restrictions, and which
 * atom to fill next. Init sizes the storage and builds the table of checks that TestBond and the
 * proposals run through. TestBond judges a candidate on a trial bond and takes it out again. The
 * caller then changes the partial structure first and reports it afterwards: AddBond expects the
 * bond to be in place, RemoveBond expects it to be gone. TestFinal judges the finished structure.
 * An internal failure clears ok, so a false result alone does not tell rejection from failure.
 */
#include "kernel/generator/restr_manager.h"

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

// An atom of capacity 0 is neither terminal nor skeleton, so the counters pass it by.
bool RESTR_MANAGER::IsTerminal(int a) const { return atomStates->capacities(KPOS, a) == 1; }
bool RESTR_MANAGER::IsSkeleton(int a) const { return atomStates->capacities(KPOS, a) > 1; }

void RESTR_MANAGER::Register(CheckEntry entry) { checks[checkCount++] = entry; }

void RESTR_MANAGER::Init(Z_BESCHR* atoms, ACTUAL_FILL* partialStructure, BRUTTO_WEICH* formula) {
  ok = true;
  atomStates = atoms;
  partial = partialStructure;
  ringClosureOn = false;
  const int n = atoms->atomCount;

  // Equal atoms, single bonds, nothing else to respect: the ring-closure rule.
  if (options.ownRules && !aromaticFilterOn && !chargeSplittingOn && !fixedOn && !spruneOn && !ringCountsOn && !bondRestrOn &&
      !substrListOn && !subformelOn && maxBond == 1) {
    bool equal = true;
    for (int a = 2; a <= n && equal; ++a) equal = atoms->IsEqual(a, 1);
    if (equal) {
      ringClosureOn = true;
      if (!ringClosure.Init(n, atoms, partialStructure)) ok = false;
    }
  }

  if (bondRestrOn) bondRestr->Init(n, fixedOn);
  if (spruneOn) sprune->Init(n, fixedOn);
  if (substrListOn) substrList->Init(n, fixedOn);
  if (subformelOn)
    for (RESTR_MODULE* s : subformeln) s->Init(n, fixedOn);
  if (fixedOn)
    for (FIXED_SUBSTR_MODULE* f : fixedSubstructures) f->Init(atoms, partialStructure, formula);
  if (hybridOn) hybrid->Init(n, fixedOn);

  // The order of registration is the order in which RunChecks asks, and the first rejection ends
  // the round. Starting from zero keeps a repeated Init from appending to the old table.
  checkCount = 0;
  if (aromaticBondsOn) Register(CheckEntry::kAromatic);
  if (hybridOn) Register(CheckEntry::kHybrid);
  if (fixedOn) Register(CheckEntry::kSubstrFix);
  if (spruneOn) Register(CheckEntry::kSprune);
  if (bondRestrOn) Register(CheckEntry::kBondRestr);
  if (substrListOn) Register(CheckEntry::kSubstrList);
  if (subformelOn) Register(CheckEntry::kSubformel);

  InitCounters();
  // Must follow InitCounters, which sets connectivityOn from the atom counts and would overwrite
  // this.
  if (!options.ownRules) connectivityOn = false;
  // The work storage of the look-ahead, sized here so that a pass allocates
  // nothing; the spheres (n by n) only for the counters that read them: every
  // worker of a run sets up every pass it walks over.
  if (connectivityOn) {
    spheres.Init(partialStructure->Neighbours(), n);
    if (!spheres.visited.ok || !spheres.spheres.ok) ok = false;
  }
  openMarks_.ReAlloc(KPOS, n);
  connectTest.visited.ReAlloc(KPOS, n);
  connectTest.stack.ReAlloc(KPOS, n);
  if (!firstSkeletonBond.ok || !bondUnsaturation.ok || !openMarks_.ok || !connectTest.visited.ok ||
      !connectTest.stack.ok || !aromaticMolecule.ok)
    ok = false;
}

void RESTR_MANAGER::InitCounters() {
  const int n = atomStates->atomCount;
  connectivityOn = false;
  openTerminals = 0;
  terminalPlaces = 0;
  int capacity_sum = 0;
  for (int a = 1; a <= n; ++a) {
    const int c = atomStates->capacities(KPOS, a);
    capacity_sum += c;
    if (c == 1) ++openTerminals;
    // A skeleton atom keeps one place back for its link to the rest of the skeleton, so capacity 4
    // offers three places to terminals.
    if (c > 1) terminalPlaces += c - 1;
  }
  firstSkeletonBond.ReAlloc(KPOS, n);
  firstSkeletonBond.x1_used = n;
  firstSkeletonBond.Clear();
  // The bond orders left over once a tree of n - 1 single bonds holds the atoms together.
  // Capacities 4, 4, 1, 1, 1, 1 give 1 - 6 + 12 / 2 = 1, which is one double bond or one ring.
  unsaturation = 1 - n + capacity_sum / 2;
  unsaturationUsed = 0;
  const int bonds = capacity_sum / 2;
  bondUnsaturation.ReAlloc(KPOS, bonds);
  bondUnsaturation.x1_used = bonds;
  bondUnsaturation.Clear();
  connectivityOn = bonds > 1 && openTerminals > 10;
}

bool RESTR_MANAGER::RunChecks(int i, int j, int m) {
  for (int c = 0; c < checkCount; ++c)
    if (!Call(checks[c], 0, i, j, m, true)) return false;
  return true;
}

// Leaves the partial structure as it was found: each path that has placed the trial bond removes
// it before returning.
bool RESTR_MANAGER::TestBond(int i, int j, int m) {
  fixedConflict = false;
  // Two joined terminals have no capacity left and would be cut off from the other atoms; only in
  // a two-atom structure are they the whole.
  if (options.ownRules && atomStates->atomCount > 2 && IsTerminal(i) && IsTerminal(j)) return false;
  // These counters describe the bonds already placed, not the candidate, so once one is exceeded
  // every further candidate is refused.
  if (connectivityOn && (openTerminals > terminalPlaces || unsaturationUsed > unsaturation)) return false;
  if (ringClosureOn && !ringClosure.TestBond(i, j)) return false;
  if (ringCountsOn && !ringCounts.TesteBindung(i, j)) return false;

  ACTUAL_FILL& p = *partial;
  bool trial = false;
  if (checkCount > 0 || ringCountsOn) {
    p.AddBond(i, j, m);
    trial = true;
    if (!RunChecks(i, j, m) || (ringCountsOn && !ringCounts.TesteTeilstruktur())) {
      p.RemoveBond(i, j);
      return false;
    }
  }

  // Connectivity look-ahead, the candidate counted: every third bond while at
  // least six bond orders remain after it.
  const int bonds = p.bondCount + (trial ? 0 : 1);
  // A standing trial bond is already in both totals; without one, the candidate is added by hand.
  const int orders = p.multiplicitySum + (trial ? 0 : m);
  if (options.ownRules && bonds % 3 == 0 && p.stackCapacity - 6 >= orders) {
    if (!trial) {
      p.AddBond(i, j, m);
      trial = true;
    }
    if (!CanStillConnect()) {
      p.RemoveBond(i, j);
      return false;
    }
  }
  if (trial) p.RemoveBond(i, j);

  if (connectivityOn) {
    int used = 0;
    // Runs after the trial bond is gone, as otherwise i and j would be found linked by the
    // candidate itself. A double bond between separate parts costs 1, one that closes a ring costs
    // 2, and a bond to a terminal costs nothing.
    if (IsSkeleton(i) && IsSkeleton(j)) used = spheres.Distance(i, j) < 0 ? m - 1 : m;
    // Filed under the number the bond will get if accepted. The next candidate tested at this
    // depth overwrites it, so AddBond has to follow the test of the same bond.
    bondUnsaturation(KPOS, p.bondCount + 1) = static_cast<int16_t>(used);
  }
  return true;
}

// A component without an open atom can never be linked to the rest, so one such component is
// enough to reject.
bool RESTR_MANAGER::CanStillConnect() {
  const int n = atomStates->atomCount;
  openMarks_.Clear();
  for (int a = 1; a <= n; ++a)
    if (partial->bondOrderSum(KPOS, a) < atomStates->capacities(KPOS, a)) openMarks_.Set(KPOS, a);
  const bool closed = connectTest.HasClosedComponent(partial->Neighbours(), openMarks_);
  if (!connectTest.ok) ok = false;
  return !closed;
}

void RESTR_MANAGER::AddBond(int i, int j, int m, bool choose) {
  ACTUAL_FILL& p = *partial;
  if (connectivityOn) {
    const int k = p.bondCount;
    const bool ti = IsTerminal(i), tj = IsTerminal(j);
    const bool si = IsSkeleton(i), sj = IsSkeleton(j);
    if (ti || tj) --openTerminals;
    if (si && (firstSkeletonBond(KPOS, i) != 0 || tj)) terminalPlaces -= m;
    if (sj && (firstSkeletonBond(KPOS, j) != 0 || ti)) terminalPlaces -= m;
    // The first skeleton bond uses the place kept back, so only the orders above one are charged.
    // Two atoms of capacity 4 start with 6 places; a double bond between them takes one from each
    // and leaves 4.
    if (si && sj) {
      if (firstSkeletonBond(KPOS, i) == 0) {
        terminalPlaces += 1 - m;
        firstSkeletonBond(KPOS, i) = static_cast<int16_t>(k);
      }
      if (firstSkeletonBond(KPOS, j) == 0) {
        terminalPlaces += 1 - m;
        firstSkeletonBond(KPOS, j) = static_cast<int16_t>(k);
      }
    }
    unsaturationUsed += bondUnsaturation(KPOS, k);
  }

  proposedWeight = 1;
  proposedAtom = i;
  if (p.bondOrderSum(KPOS, i) < atomStates->capacities(KPOS, i)) {
    // With choose off the modules still record the bond but propose nothing.
    choose = false;  // i stays the atom to fill
  } else if (choose) {
    const int row = p.stackLevel(KPOS, p.bondCount) + 1;
    proposedAtom = p.openAtoms.X2Used(KPOS, row) > 0 ? p.openAtoms(KPOS, row, 1) : -1;
  }
  if (fixedOn) {
    for (FIXED_SUBSTR_MODULE* f : fixedSubstructures) {
      f->AddBond(i, j, m);
      if (choose) {
        const int w = f->Priority();
        if (w > proposedWeight) {
          proposedWeight = w;
          proposedAtom = f->PreferredAtom();
        }
      }
    }
  }
  if (bondRestrOn) bondRestr->AddBond(i, j, m);
  if (hybridOn) hybrid->AddBond(i, j, m);
  // The other modules are asked only if no fixed substructure has raised the weight above 1.
  if (proposedWeight <= 1)
    for (int c = 0; c < checkCount; ++c) Call(checks[c], 1, i, j, m, choose);
}

// Exact reverse of AddBond. Bonds must come off in the opposite order to their placing, since the
// number k is derived from the current count.
void RESTR_MANAGER::RemoveBond(int i, int j, int m) {
  if (connectivityOn) {
    const int k = partial->bondCount + 1;  // the removed bond's number
    const bool ti = IsTerminal(i), tj = IsTerminal(j);
    const bool si = IsSkeleton(i), sj = IsSkeleton(j);
    const int fi = firstSkeletonBond(KPOS, i), fj = firstSkeletonBond(KPOS, j);
    if (ti || tj) ++openTerminals;
    // An earlier first skeleton bond means this one was charged in full; if fi equals k, it was
    // the first itself and only m - 1 is given back below.
    if (si && ((fi != 0 && fi < k) || tj)) terminalPlaces += m;
    if (sj && ((fj != 0 && fj < k) || ti)) terminalPlaces += m;
    if (si && sj) {
      if (fi == k) {
        terminalPlaces += m - 1;
        firstSkeletonBond(KPOS, i) = 0;
      }
      if (fj == k) {
        terminalPlaces += m - 1;
        firstSkeletonBond(KPOS, j) = 0;
      }
    }
    unsaturationUsed -= bondUnsaturation(KPOS, k);
  }
  if (fixedOn)
    for (FIXED_SUBSTR_MODULE* f : fixedSubstructures) f->RemoveBond(i, j);
  if (bondRestrOn) bondRestr->RemoveBond(i, j, m);
  if (hybridOn) hybrid->RemoveBond(i, j, m);
}

int RESTR_MANAGER::ChooseStartAtom() {
  int weight = 0;
  int atom = 1;
  // A later proposal wins only with a strictly larger weight.
  const auto offer = [&](int proposed, int w) {
    if (w > weight) {
      weight = w;
      atom = proposed;
    }
  };
  if (subformelOn)
    for (RESTR_MODULE* s : subformeln) {
      // The weight is read in a separate statement because C++ does not fix the order in which the
      // arguments of one call are evaluated.
      const int a = s->ChooseAtom();
      offer(a, s->chosenWeight);
    }
  if (spruneOn && !aromaticFilterOn) {
    const int a = sprune->ChooseAtom();
    offer(a, sprune->chosenWeight);
  }
  if (substrListOn) {
    const int a = substrList->ChooseAtom();
    offer(a, substrList->chosenWeight);
  }
  if (fixedOn)
    for (FIXED_SUBSTR_MODULE* f : fixedSubstructures) {
      const int a = f->ChooseAtom();
      offer(a, f->chosenWeight);
    }
  if (hybridOn) {
    const int a = hybrid->ChooseAtom();
    offer(a, hybrid->chosenWeight);
  }
  return atom;
}

void RESTR_MANAGER::ChooseFirstAtom() {
  ACTUAL_FILL& p = *partial;
  proposedWeight = 1;
  // Row 1 holds the open atoms before any bond is placed; -1 means there is none.
  proposedAtom = p.openAtoms.X2Used(KPOS, 1) > 0 ? p.openAtoms(KPOS, 1, 1) : -1;
  if (fixedOn)
    for (FIXED_SUBSTR_MODULE* f : fixedSubstructures) {
      const int w = f->Priority();
      if (w > proposedWeight) {
        proposedWeight = w;
        proposedAtom = f->PreferredAtom();
      }
    }
  // The atom numbers and the order passed here are fillers, which the checks do not read in mode
  // 1.
  if (proposedWeight <= 1)
    for (int c = 0; c < checkCount; ++c) Call(checks[c], 1, 1, 1, 1, true);
}

bool RESTR_MANAGER::TestFinal(LABRA_TG* group) {
  if (fixedOn)
    for (FIXED_SUBSTR_MODULE* f : fixedSubstructures)
      if (f->TestFinal() != 1) return false;
  if (spruneOn && !sprune->TestFinal(group)) return false;
  if (ringCountsOn && !ringCounts.TesteStruktur()) return false;
  if (bondRestrOn && !bondRestr->TestFinal(group)) return false;
  if (substrListOn && !substrList->TestFinal(group)) return false;
  if (subformelOn)
    for (RESTR_MODULE* s : subformeln)
      if (!s->TestFinal(group)) return false;
  // Comes last so that a structure rejected by another restriction is spared the costly marking.
  return TestAromatic(true);
}
