/*
 * Prepares the limits and tests with which the header's loops prune, and builds the isotope
 * pattern of the formula they stand on. The constructor turns 1-based tables into 0-based levels
 * and sums up what the elements below each level can add. Feasible uses those sums to drop whole
 * branches, while Accept judges complete formulas. Pattern reads the current counts, which
 * describe a formula only during visit().
 */
#include "composition/formula_walk.h"

#include <algorithm>

#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"

namespace {
// floor(a / b) for b > 0.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

FormulaWalk::FormulaWalk(const atomtab& table, const unsigned* lower, const unsigned* upper, int minMass,
                         int maxMass, long long dbe2Min, long long dbe2Max, int ionType)
    : n_(table.count), minMass_(minMass), maxMass_(maxMass), table_(&table) {
  if (n_ == 0) usable_ = false;
  // The sum of count * (valence - 2) is the doubled DBE less 2, hence the shift: C6H6 gives 6 * 2
  // - 6 = 6 for a DBE of 4.
  dbeMin_ = std::max(0LL, dbe2Min) - 2;
  dbeMax_ = dbe2Max - 2;
  if (ionType == EmpForm::kOEI) parity_ = 0;
  else if (ionType == EmpForm::kEEI) parity_ = 1;
  else if (ionType != 0) parity_ = 2;
  mass_of_.resize(n_);
  lower_.resize(n_);
  upper_.resize(n_);
  valm2_.resize(n_);
  cur_.resize(n_);
  bound_.resize(n_);
  built_.resize(n_);
  for (unsigned i = 0; i < n_; ++i) {
    mass_of_[i] = table.nominalMass[i + 1];
    lower_[i] = lower[i + 1];
    upper_[i] = upper[i + 1];
    valm2_[i] = table.valMinus2[i + 1];
    cur_[i] = lower_[i];
    if (mass_of_[i] == 0) usable_ = false;
    if (lower_[i] > upper_[i]) n_empty_ = true;
  }
  Bound b;
  for (unsigned level = 0; level < n_; ++level) {
    // Stored before this level is added, so the bound covers only the levels below; level 0 has
    // none.
    bound_[level] = b;
    const long long m = mass_of_[level], v = valm2_[level];
    b.minMass += static_cast<long long>(lower_[level]) * m;
    b.maxMass += static_cast<long long>(upper_[level]) * m;
    b.dbeBase += static_cast<long long>(lower_[level]) * v;
    if (v % 2 != 0) b.allEven = false;
    if (upper_[level] > lower_[level] && m > 0) {
      // Compare v / m with num / den without division.
      if (v > 0 && v * b.upDen > b.upNum * m) {
        b.upNum = v;
        b.upDen = m;
      }
      if (v < 0 && -v * b.downDen > b.downNum * m) {
        b.downNum = -v;
        b.downDen = m;
      }
    }
  }
}

bool FormulaWalk::Accept(long long dbe) const {
  if (dbe < dbeMin_ || dbe > dbeMax_) return false;
  return parity_ < 0 || (dbe & 1) == parity_;
}

bool FormulaWalk::Feasible(unsigned level, long long mass, long long dbe) const {
  const Bound& b = bound_[level];
  const long long room = maxMass_ - mass - b.minMass;  // mass the elements below may add beyond their lower limits
  const long long base = dbe + b.dbeBase;
  // Best case: all remaining mass goes to the steepest DBE gain. With 24 units left at 2 per 12,
  // the sum rises by at most 4, so -8 cannot reach a minimum of -2.
  if (base + FloorDiv(room * b.upNum, b.upDen) < dbeMin_) return false;
  if (base - (room * b.downNum) / b.downDen > dbeMax_) return false;
  if (parity_ == 2) return false;
  // No element below can change the parity here, so it is already final.
  if (parity_ >= 0 && b.allEven && (base & 1) != parity_) return false;
  return true;
}

const PatternBuffer& FormulaWalk::Pattern() {
  uint64_t parentStamp = 0;
  bool parentStarted = false;
  const PatternBuffer* parent = nullptr;
  for (unsigned level = n_; level-- > 0;) {
    Built& b = built_[level];
    // Atoms can be added to a kept pattern but not taken out, so a smaller count, like a change
    // above, restarts from the parent's pattern. The new stamp makes the level below restart too.
    if (b.from != parentStamp || b.count > cur_[level]) {
      if (parent != nullptr) b.pattern.assign(*parent);
      else b.pattern.clear();
      b.count = 0;
      b.started = parentStarted;
      b.from = parentStamp;
      b.stamp = ++stamps_;
    }
    const cluster* atom = table_->elemPattern[level + 1].get();
    if (atom == nullptr) {
      b.count = cur_[level];
    } else if (b.count < cur_[level]) {
      for (; b.count < cur_[level]; ++b.count) {
        b.pattern.add_atom(*atom, !b.started);
        b.started = true;
      }
      b.stamp = ++stamps_;
    }
    parentStamp = b.stamp;
    parentStarted = b.started;
    parent = &b.pattern;
  }
  if (parent != nullptr) out_.assign(*parent);
  else out_.clear();
  // Trimming touches only the copy, so the kept patterns can still take further atoms untrimmed.
  out_.rectify(cluster::kTrim);
  return out_;
}
