/*
 * Applies bounds on bond counts in stages, from cheap tests before construction to tests on each
 * new bond. SetRefs and SetGroups supply the inputs, TesteInput holds the minimums against the
 * formula, and TestFormula repeats this with the atoms' capacities and hydrogens. Init turns the
 * type lists into per-atom match tables and clears the counters, so it has to run before bonds are
 * tested or counted. TestPartial then judges a bond before Count adds it, and removal has to use
 * the same multiplicity to bring the counters back.
 */
#include "kernel/restrictions/bond_restr.h"

#include <algorithm>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

void BondRestr::SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) {
  fill_ = partial;
  formula_ = formula;
  atoms_ = atoms;
}

// Every group receives the full minimum and maximum lists; only the membership bit tells where a
// set belongs. Array indices are one below the group numbers: type 2 with mult 1 sets the bit at
// index 4 + 1 = 5, which InGroup reads as group 6.
void BondRestr::SetGroups(const VEK_1D<int32_t>& b_min, const VEK_1D<int32_t>& b_max, const VEK_1D<int8_t>& b_mult,
                          const VEK_1D<int8_t>& b_type) {
  const int sets = b_min.x1_used;
  for (int g = 0; g < kGroups; ++g) {
    group_min[g] = b_min;
    group_max[g] = b_max;
    group_member[g].ReAlloc(KPOS, std::max(sets, 1));
    group_member[g].Clear();
  }
  for (int s = 1; s <= sets; ++s) {
    const int mult = b_mult(KPOS, s);
    const int type = b_type(KPOS, s);
    if (mult < 0 || mult > 3) continue;  // 4: no group
    int base = -1;
    if (type == 3) base = 0;
    if (type == 2) base = 4;
    if (type == 1) base = 8;
    if (base < 0) continue;
    group_member[base + mult].Set(KPOS, s);
  }
}

// ---- Input and formula checks.

int64_t BondRestr::MaxMinimum() const {
  int64_t best = 0;
  // Weight turns a number of bonds into multiplicity, so a minimum of 4 double bonds counts as 8.
  // The largest demand is taken, not the sum, because one bond can match several sets.
  for (int s = 1; s <= SetCount(); ++s)
    for (int g = 1; g <= kGroups; ++g)
      if (InGroup(s, g)) best = std::max<int64_t>(best, int64_t{Weight(g)} * group_min[g - 1](KPOS, s));
  return best;
}

std::vector<STRING_TG> BondRestr::CollectNames() const {
  std::vector<STRING_TG> names;
  const auto add = [&](const MATRIX<ATOMTYP>& sets, int s) {
    for (int k = 1; k <= sets.X2Used(KPOS, s); ++k) {
      const STRING_TG& name = sets(KPOS, s, k).name;
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  };
  for (int s = 1; s <= SetCount(); ++s) {
    add(bond_sets_x, s);
    add(bond_sets_y, s);
  }
  return names;
}

// A set counts for a name when its whole X list or its whole Y list bears that name. Within a
// group only the largest minimum is kept, since sets may share bonds, but acyclic and cyclic
// minimums add up because no bond is both: m[7] = 1 and m[11] = 2 demand 2 * 3 = 6.
int64_t BondRestr::NameMinimum(const STRING_TG& name, NameMode mode) const {
  const auto allNamed = [&](const MATRIX<ATOMTYP>& sets, int s) {
    for (int k = 1; k <= sets.X2Used(KPOS, s); ++k)
      if (!(sets(KPOS, s, k).name == name)) return false;
    return true;
  };
  int64_t m[kGroups + 1] = {};
  for (int s = 1; s <= SetCount(); ++s) {
    if (!allNamed(bond_sets_x, s) && !allNamed(bond_sets_y, s)) continue;
    for (int g = 1; g <= kGroups; ++g)
      if (InGroup(s, g)) m[g] = std::max<int64_t>(m[g], group_min[g - 1](KPOS, s));
  }
  int64_t r = std::max({2 * m[3], 2 * (m[7] + m[11]), 3 * m[4], 3 * (m[8] + m[12])});
  if (mode == NameMode::kTotal) r = std::max({r, m[1], m[5] + m[9], m[2], m[6] + m[10]});
  return r;
}

bool BondRestr::TesteInput() {
  for (int s = 1; s <= SetCount(); ++s)
    for (int k = 1; k <= bond_sets_x.X2Used(KPOS, s); ++k)
      if (!formula_->HasTyp(bond_sets_x(KPOS, s, k), 1)) {
        AppendWarningFile("Invalid atomtype used in BondRestr\t!\n");
        return false;
      }
  if (MaxMinimum() > formula_->EdgeAnz()) {
    AppendWarningFile("Too much prescribed edges in BondRestr !\n");
    return false;
  }
  for (const STRING_TG& name : CollectNames()) {
    const int64_t r = NameMinimum(name, NameMode::kTotal);
    // No bond prescribed at a name: nothing to hold, so the formula need
    // not have it (a Y type the formula lacks just never matches).
    if (r == 0) continue;
    // The floor of 1 keeps the division defined, and the quotient is rounded up: a demand of 7 at
    // valence 4 needs (7 + 3) / 4 = 2 atoms.
    const int64_t v = std::max<int64_t>(formula_->MaxValenz(name), 1);
    const int64_t c = (r + v - 1) / v;
    if (c > INT32_MAX || !formula_->HasName(name, static_cast<int32_t>(c))) {
      const std::string text =
          std::string("There\tare too\tmany prescribed\tbonds for atomname ") + name.Text() + " !\n";
      AppendWarningFile(text.c_str());
      return false;
    }
  }
  return true;
}

bool BondRestr::TestFormula() {
  const Z_BESCHR& z = *atoms_;
  int64_t capacities = 0, hydrogens = 0;
  for (int a = 1; a <= z.atomCount; ++a) {
    capacities += z.capacities(KPOS, a);
    hydrogens += z.hydrogens(KPOS, a);
  }
  // A bond between two listed atoms uses capacity at both ends, hence the half, while a hydrogen
  // brings one bond by itself.
  if (capacities / 2 + hydrogens < MaxMinimum()) return false;
  for (const STRING_TG& name : CollectNames()) {
    int64_t k = 0, h = 0;
    for (int a = 1; a <= z.atomCount; ++a)
      if (z.names(KPOS, a) == name) {
        k += z.capacities(KPOS, a);
        h += z.hydrogens(KPOS, a);
      }
    // Double and triple bonds must be met from capacities alone; hydrogens help only in the second
    // test, which adds sums and single bonds.
    if (k < NameMinimum(name, NameMode::kCapacity)) return false;
    if (k + h < NameMinimum(name, NameMode::kTotal)) return false;
  }
  return true;
}

// ---- Per pass.

bool BondRestr::AtomFitsType(int a, const ATOMTYP& t) const {
  const Z_BESCHR& z = *atoms_;
  return z.names(KPOS, a) == t.name && z.capacities(KPOS, a) + z.hydrogens(KPOS, a) == t.valence &&
         z.charges(KPOS, a) == t.charge && z.radicals(KPOS, a) == (t.radical != 0);
}

bool BondRestr::MatchesListAtom(const MATRIX<ATOMTYP>& sets, int s, int a) const {
  for (int k = 1; k <= sets.X2Used(KPOS, s); ++k)
    if (AtomFitsType(a, sets(KPOS, s, k))) return true;
  return false;
}

void BondRestr::Init(int atomCount, bool /*fixedPresent*/) {
  n_ = atomCount;
  sets_ = SetCount();
  const std::size_t n1 = static_cast<std::size_t>(n_) + 1;
  const std::size_t s1 = static_cast<std::size_t>(sets_) + 1;
  matchX_.assign(s1 * n1, 0);
  matchY_.assign(s1 * n1, 0);
  for (int s = 1; s <= sets_; ++s)
    for (int a = 1; a <= n_; ++a) {
      matchX_[Index(s, a)] = MatchesListAtom(bond_sets_x, s, a) ? 1 : 0;
      matchY_[Index(s, a)] = MatchesListAtom(bond_sets_y, s, a) ? 1 : 0;
    }
  running_.assign(s1 * 4, 0);
  anyCount_.assign(s1 * 4, 0);
  recount_.assign(s1 * 8, 0);
  hopeful_.assign(s1 * 8, 0);
  pairClass_.assign(n1 * n1, PAIR_UNKNOWN);
  visited_.assign(n1, 0);
  queue_.assign(n1, 0);
  listX_.assign(n1, 0);
  listY_.assign(n1, 0);
  active_.clear();
  active_.reserve(static_cast<std::size_t>(sets_));
  cyclicKind_ = false;
  for (int s = 1; s <= sets_; ++s) {
    if (InGroup(s, 1) || InGroup(s, 2) || InGroup(s, 3) || InGroup(s, 4)) active_.push_back(s);
    for (int g = 5; g <= kGroups; ++g)
      if (InGroup(s, g)) cyclicKind_ = true;
  }
}

// A double bond adds 2 to the sum of a group 1 set but only 1 to the count of a group 3 set.
void BondRestr::Count(int a, int b, int m, int sign) {
  for (const int s : active_) {
    if (!SetMatchesBond(s, a, b)) continue;
    int64_t* c = &running_[static_cast<std::size_t>(s) * 4];
    if (InGroup(s, 1)) c[0] += sign * m;
    if (m >= 1 && m <= 3 && InGroup(s, 1 + m)) c[m] += sign;
  }
}

bool BondRestr::TestPartial(int a, int b, int m) {
  for (const int s : active_) {
    if (!SetMatchesBond(s, a, b)) continue;
    const int64_t* c = &running_[static_cast<std::size_t>(s) * 4];
    // The counter does not hold the new bond yet: at a sum of 5 and a maximum of 6, a double bond
    // fails because 7 > 6.
    if (InGroup(s, 1) && c[0] + m > group_max[0](KPOS, s)) return false;
    if (m >= 1 && m <= 3 && InGroup(s, 1 + m) && c[m] + 1 > group_max[m](KPOS, s)) return false;
  }
  chosenWeight = 0;
  const int placed = fill_->bondCount;
  const int total = fill_->stackCapacity;
  // Testing test_abst first keeps the modulo from dividing by zero. With a stack capacity of 20
  // and test_faktor 0.5, the check runs only while fewer than 10 bonds are placed.
  if (test_abst >= 1 && placed % test_abst == 0 &&
      static_cast<float>(total) * test_faktor > static_cast<float>(placed))
    return Feasible(false, a, b, m);
  return true;
}

bool BondRestr::TestFinal(LABRA_TG* /*group*/) { return Feasible(true, 0, 0, 0); }
