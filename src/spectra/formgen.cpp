/*
 * Walks count vectors upward from the lower limits and keeps a running mass, so that a step costs
 * only the elements it touches. An init call comes first, then first, then next until it returns
 * false, with get after each success. init goes with first, next and get, and init_exact with
 * first_exact, next_exact and get_exact, because each fills only its own mass table. The flag done
 * is set before the start, after the end and when a lower limit exceeds its upper one; it stops
 * next and makes Fill report an error.
 */
#include "spectra/formgen.h"

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"

namespace {
// Entries 1..n of a 1-based table into a vector at 0..n-1; false when storage ran out.
bool Take(UIntVec& v, unsigned n, const unsigned* table1) {
  v = UIntVec(static_cast<int32_t>(n), 0u);
  if (n != 0 && v.data == nullptr) return false;
  for (unsigned i = 0; i < n; ++i) v.data[i] = table1[i + 1];
  return true;
}
}  // namespace

formgen::formgen(int m, atomtab& t, const unsigned* lowerLimits, const unsigned* upperLimits) {
  init(t, lowerLimits, upperLimits, m, m);
}

bool formgen::SetUp(atomtab& t, const unsigned* lowerLimits, const unsigned* upperLimits) {
  table = &t;
  elemCount = t.count;
  done = true;
  std::vector<unsigned> v(elemCount + 1, 0u);
  // valMinus2 can be negative and travels as unsigned because Take copies unsigned tables; Fill
  // casts it back to int, so -1 survives.
  for (unsigned i = 1; i <= elemCount; ++i) v[i] = static_cast<unsigned>(t.valMinus2[i]);
  if (!Take(lower, elemCount, lowerLimits) || !Take(upper, elemCount, upperLimits) ||
      !Take(valm2, elemCount, v.data()))
    return false;
  cur = UIntVec(static_cast<int32_t>(elemCount), 0u);
  return elemCount == 0 || cur.data != nullptr;
}

bool formgen::init(atomtab& t, const unsigned* lowerLimits, const unsigned* upperLimits, int min, int max) {
  if (!SetUp(t, lowerLimits, upperLimits) || !Take(masses, elemCount, t.nominalMass.data())) return false;
  minMass = min;
  maxMass = max;
  curMass = 0;
  return true;
}

bool formgen::init_exact(atomtab& t, const unsigned* lowerLimits, const unsigned* upperLimits, double min,
                         double max) {
  if (!SetUp(t, lowerLimits, upperLimits)) return false;
  exact.assign(t.exactMass.begin() + 1, t.exactMass.begin() + 1 + elemCount);
  minExact = min;
  maxExact = max;
  curExact = 0;
  return true;
}

bool formgen::Start() {
  done = false;
  for (unsigned i = 0; i < elemCount; ++i) {
    if (lower.data[i] > upper.data[i]) {
      done = true;
      return false;
    }
    cur.data[i] = lower.data[i];
  }
  return true;
}

bool formgen::Step() {
  for (unsigned i = 0; i < elemCount; ++i) {
    const int m = static_cast<int>(masses.data[i]);
    // If one more atom does not fit, larger counts of this element cannot fit either, so it falls
    // back to its lower limit and the next element is tried. With masses 12 and 1, lower limits of
    // 0 and a window of 14, the walk goes 12, 1, 13, 2, 14.
    if (cur.data[i] < upper.data[i] && curMass + m <= maxMass) {
      ++cur.data[i];
      curMass += m;
      return true;
    }
    curMass -= static_cast<int>(cur.data[i] - lower.data[i]) * m;
    cur.data[i] = lower.data[i];
  }
  done = true;
  return false;
}

bool formgen::StepExact() {
  for (unsigned i = 0; i < elemCount; ++i) {
    const double m = exact[i];
    if (cur.data[i] < upper.data[i] && curExact + m <= maxExact) {
      ++cur.data[i];
      curExact += m;
      return true;
    }
    // Subtracted atom by atom so that the running sum takes the same roundings back as it took on.
    for (unsigned k = cur.data[i]; k > lower.data[i]; --k) curExact -= m;
    cur.data[i] = lower.data[i];
  }
  done = true;
  return false;
}

bool formgen::first() {
  if (!Start()) return false;
  curMass = 0;
  for (unsigned i = 0; i < elemCount; ++i) curMass += static_cast<int>(cur.data[i] * masses.data[i]);
  // Lower limits already heavier than the window let no atom be added, so Step runs out and the
  // result is false.
  while (curMass < minMass || curMass > maxMass)
    if (!Step()) return false;
  return true;
}

bool formgen::next() {
  if (done) return false;
  do {
    if (!Step()) return false;
  } while (curMass < minMass || curMass > maxMass);
  return true;
}

bool formgen::first_exact() {
  if (!Start()) return false;
  curExact = 0;
  for (unsigned i = 0; i < elemCount; ++i)
    for (unsigned k = 0; k < cur.data[i]; ++k) curExact += exact[i];
  while (curExact < minExact || curExact > maxExact)
    if (!StepExact()) return false;
  return true;
}

bool formgen::next_exact() {
  if (done) return false;
  do {
    if (!StepExact()) return false;
  } while (curExact < minExact || curExact > maxExact);
  return true;
}

void formgen::Fill(EmpForm& into) const {
  if (done) FatalError("no more bruttoformula of desired mass");
  into.table = table;
  into.n = elemCount;
  into.counts.assign(cur.data, cur.data + elemCount);
  into.valid = true;
  // The sum starts at 0 instead of the 2 in EmpForm::DoubleDbe, which leaves the parity unchanged.
  long long dbe = 0;
  for (unsigned i = 0; i < elemCount; ++i) dbe += static_cast<long long>(cur.data[i]) * static_cast<int>(valm2.data[i]);
  into.ionType = dbe % 2 == 0 ? EmpForm::kOEI : EmpForm::kEEI;
}

EmpForm& formgen::get(EmpForm& into) const {
  Fill(into);
  into.value = EmpForm::kNoValue;
  into.mass = curMass;
  return into;
}

EmpForm& formgen::get_exact(EmpForm& into) const {
  Fill(into);
  // The rating becomes the exact mass, computed anew from the counts so that it carries none of
  // the rounding gathered in curExact.
  into.value = static_cast<float>(into.ExactMass());
  into.CalcMass();
  return into;
}
