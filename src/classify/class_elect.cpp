/*
 * Turns classifier answers into the use_ flags of class-information records. SetParameters sets
 * the thresholds and switches; Select and SelectForFormula then clear the flags, let Match set
 * them for each answer that reaches its threshold, and call FillUp unless max_sub is 0. The two
 * differ only in the formula they pass on: a null pointer skips the element and double-bond
 * checks. The flags live in the caller's records, so clearing them first keeps one spectrum's
 * answers out of the next.
 */
#include "classify/class_elect.h"

#include "kernel/foundation/ms_paths.h"
#include "spectra/empform.h"

bool ClassElect::SetParameters(float yes, float no, bool noFill, int maximum, float fill) {
  yes_sum_threshold = yes_sub_threshold = yes;
  no_sum_threshold = no_sub_threshold = no;
  // Yes answers are switched off only when the threshold is 100 or more and filling is off. With
  // filling on they must stay on, because FillUp sets use_sub1 and use_sum1 only under these
  // switches.
  yes_sum_on = yes_sub_on = !(yes >= 100 && noFill);
  no_sum_on = no_sub_on = no < 100;
  if (noFill) {
    max_sub = 0;
    fill_threshold = 90.0f;
  } else {
    max_sub = maximum;
    fill_threshold = fill;
  }
  return ok;
}

void ClassElect::ClearFlags(std::vector<ClassInfo>& infos) const {
  for (auto& c : infos) c.use_sum1 = c.use_sum2 = c.use_sub1 = c.use_sub2 = false;
}

void ClassElect::Match(std::vector<ClassInfo>& infos, const std::vector<ClassErg>& results, const EmpForm* f) {
  if (infos.empty()) {
    ms_paths.LogError(__FILE__, __LINE__, "No Classifier Info");
    ok = false;
    return;
  }
  for (const ClassErg& r : results) {
    for (ClassInfo& c : infos) {
      if (!c.HasName(r)) continue;
      if (yes_sum_on && r.IsYes(yes_sum_threshold) && (f == nullptr || c.FitsYes(*f))) c.use_sum1 = true;
      if (no_sum_on && r.IsNo(no_sum_threshold) && (f == nullptr || c.FitsNo(*f))) c.use_sum2 = true;
      if (yes_sub_on && r.IsYes(yes_sub_threshold) && (f == nullptr || c.FitsYes(*f))) c.use_sub1 = true;
      if (no_sub_on && r.IsNo(no_sub_threshold) && (f == nullptr || c.FitsNo(*f))) c.use_sub2 = true;
    }
  }
}

void ClassElect::FillUp(std::vector<ClassInfo>& infos, const std::vector<ClassErg>& results, const EmpForm* f) {
  unsigned count = 0;
  // Counts the records that already demand a substructure and have no contrary no answer. If Match
  // alone went past max_sub, nothing is taken away, but nothing is added either.
  for (const ClassInfo& c : infos) count += c.use_sub1 && !c.use_sub2 && c.HasRequiredSubstructure();
  if (count > static_cast<unsigned>(max_sub)) return;
  // Most precise yes answers first; equal precisions keep the order of the result list.
  std::vector<ClassErg> ranked;
  for (const ClassErg& r : results) {
    if (!r.IsYes(fill_threshold)) continue;
    auto it = ranked.begin();
    while (it != ranked.end() && !(r == *it || ClassErg::ByAnswerThenPrecision(r, *it))) ++it;
    ranked.insert(it, r);
  }
  for (const ClassErg& r : ranked) {
    if (count >= static_cast<unsigned>(max_sub)) break;
    for (ClassInfo& c : infos) {
      if (!c.HasName(r)) continue;
      // Only the first record that names the classifier is considered.
      if (c.HasRequiredSubstructure() && (f == nullptr || c.FitsYes(*f))) {
        // A record whose use_sub1 is already set takes no further place, so two answers naming the
        // same record cost only one.
        if (!c.use_sub1 && !c.use_sub2) ++count;
        if (yes_sub_on) c.use_sub1 = true;
        if (yes_sum_on) c.use_sum1 = true;
      }
      break;
    }
  }
}

bool ClassElect::Select(std::vector<ClassInfo>& infos, const std::vector<ClassErg>& results) {
  ClearFlags(infos);
  Match(infos, results, nullptr);
  if (max_sub != 0) FillUp(infos, results, nullptr);
  return ok;
}

bool ClassElect::SelectForFormula(std::vector<ClassInfo>& infos, const std::vector<ClassErg>& results,
                                  const EmpForm& f) {
  ClearFlags(infos);
  Match(infos, results, &f);
  if (max_sub != 0) FillUp(infos, results, &f);
  return ok;
}
