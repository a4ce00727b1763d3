// The molecular formulas of a nominal mass window within per-element count limits whose doubled DBE lies
// in a range and whose ion type is the one required: the same formulas, in the same order, as the formula
// enumerator followed by those tests, but found as nested loops over the elements from the last to the
// first (the enumerator's odometer order), each loop bounded by what the elements below it can still add
// in mass and DBE, and the first element's count solved from the mass. The isotope pattern of the current
// formula is built element by element and kept per loop, so a formula costs only the atoms its loops
// changed since the one before.
#pragma once

#include <cstdint>
#include <vector>

#include "composition/pattern_buffer.h"

class atomtab;

class FormulaWalk {
 public:
  // Limits are tables indexed 1..n; dbe2Min..dbe2Max bound the doubled DBE (a formula below 0 is never
  // met); `ionType` 0 takes both parities, else the type a formula's parity must give (EmpForm's codes).
  FormulaWalk(const atomtab& table, const unsigned* lower, const unsigned* upper, int minMass, int maxMass,
              long long dbe2Min, long long dbe2Max, int ionType);

  // False when the table cannot be walked this way (an element of nominal mass 0): use the enumerator.
  bool usable() const { return usable_; }

  // Calls visit() for every formula; counts() and mass() describe it during the call.
  template <class Visit>
  void Run(Visit&& visit) {
    stopped_ = false;
    if (!usable_ || n_ == 0 || n_empty_) return;
    Level(n_ - 1, 0, 0, visit);
  }

  // Called from visit(): no formula is visited after this one.
  void Stop() { stopped_ = true; }

  const std::vector<unsigned>& counts() const { return cur_; }
  int mass() const { return mass_; }
  // The isotope pattern of the current formula, as `cluster(const EmpForm&)` gives it.
  const PatternBuffer& Pattern();

 private:
  struct Bound {
    long long minMass = 0;   // of the elements below a level at their lower limits
    long long maxMass = 0;   // ... at their upper limits
    long long dbeBase = 0;   // their DBE contribution at the lower limits
    long long upNum = 0, upDen = 1;    // the largest DBE gain per mass among them (0 when none gains)
    long long downNum = 0, downDen = 1;  // the largest DBE loss per mass (0 when none loses)
    bool allEven = true;    // no element below changes the parity
  };

  bool Feasible(unsigned level, long long mass, long long dbe) const;
  bool Accept(long long dbe) const;

  template <class Visit>
  void Level(unsigned level, long long massAbove, long long dbeAbove, Visit& visit) {
    const unsigned m = mass_of_[level];
    const unsigned lo = lower_[level], up = upper_[level];
    if (lo > up) return;
    if (level == 0) {
      // The count solved from the window: the first count at or above lo that reaches minMass.
      long long k = lo;
      const long long need = minMass_ - massAbove;
      if (need > static_cast<long long>(lo) * m) k = (need + m - 1) / m;
      for (; k <= up && massAbove + k * m <= maxMass_; ++k) {
        const long long dbe = dbeAbove + k * valm2_[0];
        if (!Accept(dbe)) continue;
        cur_[0] = static_cast<unsigned>(k);
        mass_ = static_cast<int>(massAbove + k * m);
        visit();
        if (stopped_) break;
      }
      cur_[0] = lo;
      return;
    }
    if (level == 1 && maxMass_ - minMass_ < mass_of_[0]) {
      LastTwo(massAbove, dbeAbove, visit);
      return;
    }
    for (long long k = lo; k <= up; ++k) {
      const long long mass = massAbove + k * m;
      if (mass + bound_[level].minMass > maxMass_) break;
      const long long dbe = dbeAbove + k * valm2_[level];
      cur_[level] = static_cast<unsigned>(k);
      if (mass + bound_[level].maxMass < minMass_ || !Feasible(level, mass, dbe)) continue;
      Level(level - 1, mass, dbe, visit);
      if (stopped_) break;
    }
    cur_[level] = lo;
  }

  // The last two levels when the window is narrower than the first element's mass: for each count of
  // the second element at most one count of the first fits, found from the remainder of the mass left,
  // which is carried from one count to the next without dividing.
  template <class Visit>
  void LastTwo(long long massAbove, long long dbeAbove, Visit& visit) {
    const long long m1 = mass_of_[1], m0 = mass_of_[0], w = maxMass_ - minMass_;
    const long long lo0 = lower_[0], up0 = upper_[0];
    const long long v1 = valm2_[1], v0 = valm2_[0];
    // With an exact mass, the first count falls linearly as the second rises; when the DBE falls with it,
    // the first formula below the DBE range ends the loop.
    const bool falling = w == 0 && v1 * m0 < v0 * m1;
    long long left = maxMass_ - massAbove - static_cast<long long>(lower_[1]) * m1;  // for the first element
    if (left < lo0 * m0) return;
    long long q = left / m0, rem = left % m0;
    for (long long k = lower_[1]; k <= upper_[1] && left >= lo0 * m0; ++k) {
      if (rem <= w && q <= up0) {
        const long long dbe = dbeAbove + k * v1 + q * v0;
        if (falling && dbe < dbeMin_) break;
        if (Accept(dbe)) {
          cur_[1] = static_cast<unsigned>(k);
          cur_[0] = static_cast<unsigned>(q);
          mass_ = static_cast<int>(maxMass_ - rem);
          visit();
          if (stopped_) break;
        }
      }
      left -= m1;
      rem -= m1;
      while (rem < 0) {
        rem += m0;
        --q;
      }
    }
    cur_[1] = lower_[1];
    cur_[0] = lower_[0];
  }

  bool usable_ = true;
  bool stopped_ = false;
  bool n_empty_ = false;  // a lower limit above its upper limit: no formula
  unsigned n_ = 0;
  long long minMass_ = 0, maxMass_ = 0;
  long long dbeMin_ = 0, dbeMax_ = 0;  // on the sum of count x (valence - 2), i.e. doubled DBE - 2
  int parity_ = -1;                    // required parity of that sum; -1 any, 2 none possible
  std::vector<unsigned> mass_of_, lower_, upper_;
  std::vector<int> valm2_;
  std::vector<Bound> bound_;  // per level: what the elements below it can add
  std::vector<unsigned> cur_;
  int mass_ = 0;

  // Pattern per level: the pattern after the elements from the last down to this one, for the count it
  // was built with, and the stamp of the level above it was built from.
  const atomtab* table_ = nullptr;
  struct Built {
    PatternBuffer pattern;
    unsigned count = 0;
    bool started = false;  // an atom was taken in at this level or above
    uint64_t stamp = 0;    // changes whenever the pattern changes
    uint64_t from = ~0ull; // stamp of the level above when built
  };
  std::vector<Built> built_;
  uint64_t stamps_ = 0;
  PatternBuffer out_;
};
