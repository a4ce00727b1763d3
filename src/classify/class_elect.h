// Class selection: switches on the parts of the class-information records that the classification
// results of a spectrum support, optionally fills up the required substructures from the most precise
// yes answers, and optionally leaves out parts that contradict a given molecular formula.
#pragma once

#include <vector>

#include "classify/class_erg.h"
#include "classify/class_info.h"

class EmpForm;

class ClassElect {
 public:
  bool SetParameters(float yesThreshold, float noThreshold, bool noFill, int maximum, float fillThreshold);
  bool Select(std::vector<ClassInfo>& infos, const std::vector<ClassErg>& results);
  bool SelectForFormula(std::vector<ClassInfo>& infos, const std::vector<ClassErg>& results, const EmpForm& f);

  void ClearFlags(std::vector<ClassInfo>& infos) const;
  // Every result is tried against every record, so a record that names several classifiers collects the
  // answers of all of them, whatever other results sort between their names.
  void Match(std::vector<ClassInfo>& infos, const std::vector<ClassErg>& results, const EmpForm* f);
  void FillUp(std::vector<ClassInfo>& infos, const std::vector<ClassErg>& results, const EmpForm* f);

  bool ok = true;
  bool yes_sum_on = true;
  bool no_sum_on = true;
  bool yes_sub_on = true;
  bool no_sub_on = true;
  float yes_sum_threshold = 90.0f;
  float no_sum_threshold = 90.0f;
  float yes_sub_threshold = 90.0f;
  float no_sub_threshold = 90.0f;
  int max_sub = 0;
  float fill_threshold = 90.0f;
};
