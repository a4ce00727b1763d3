/*
 * Passes a formula only when no switched-on rule and no range with a closed end rejects it. init
 * has to run before activate, because until then the tables are empty and no rule text can match.
 * A formula gets here through EmpForm::TestRestrictions, which reaches the restrictions by way of
 * its atom table.
 */
#include "spectra/sfrestrictions.h"

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"

void sfrestrictions::init() {
  ruleCount = 2;
  rangeCount = 2;
  ruleText = {"", "#O+#N+#S>=#Si", "#P>=1=>#O>=3"};
  ruleOn = {false, false, false};
  rangeName = {"", "#O+#N+#S", "#O-3#P"};
  rangeMin = {0, -kOpen, -kOpen};
  rangeMax = {0, kOpen, kOpen};
}

// A negative i becomes a huge index and so counts as an unset range.
bool sfrestrictions::RangeSet(int i) const {
  const auto k = static_cast<size_t>(i);
  return k < rangeMin.size() && (rangeMin[k] > -kOpen || rangeMax[k] < kOpen);
}

bool sfrestrictions::check(EmpForm& f) const {
  auto on = [&](int i) { return static_cast<size_t>(i) < ruleOn.size() && ruleOn[static_cast<size_t>(i)]; };
  if (on(1)) {
    if (f.CountOf("O") + f.CountOf("N") + f.CountOf("S") < f.CountOf("Si")) return false;
  }
  if (on(2)) {
    if (f.CountOf("P") >= 1 && f.CountOf("O") < 3) return false;
  }
  if (RangeSet(1)) {
    const long long sum = static_cast<long long>(f.CountOf("O")) + f.CountOf("N") + f.CountOf("S");
    if (sum < rangeMin[1] || sum > rangeMax[1]) return false;
  }
  // Tested only with phosphorus present: one P and four O give 4 - 3 = 1.
  if (RangeSet(2)) {
    const long long p = f.CountOf("P");
    if (p >= 1) {
      const long long d = static_cast<long long>(f.CountOf("O")) - 3 * p;
      if (d < rangeMin[2] || d > rangeMax[2]) return false;
    }
  }
  return true;
}

int sfrestrictions::activate(std::string_view rule) {
  for (int i = 1; i <= ruleCount && static_cast<size_t>(i) < ruleText.size(); ++i) {
    if (ruleText[static_cast<size_t>(i)] == rule) {
      ruleOn[static_cast<size_t>(i)] = true;
      return i;
    }
  }
  ms_paths.LogError("sfrestrictions.cpp", __LINE__, "Simple Restriction not found");
  return 0;
}

bool EmpForm::TestRestrictions() {
  // A formula without a table, without restrictions or with the switch off passes untested.
  if (table == nullptr || table->restrictions == nullptr || !table->restrictOn) return true;
  return table->restrictions->check(*this);
}
