// The classification data of an installation as the evaluation tools take it with -r ROOT: the default
// classifiers (binary file), the class information and the learn file under ROOT. For each spectrum the
// classifiers answer, the class selection switches on what their answers support (its default
// thresholds, 90 %), and the element composition derives the element and DBE bounds from it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classify/class_elect.h"
#include "classify/class_erg.h"
#include "classify/class_info.h"
#include "classify/classif.h"
#include "classify/elem_comp.h"
#include "classify/spectral_features.h"
#include "feature_table_prep.h"
#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/reliability_table.h"
#include "spectra/transpec.h"

namespace ei_eval {

// Element bounds (1-based over the atom table) and DBE range of the candidate formulas of one spectrum.
struct Bounds {
  std::vector<unsigned> lower, upper;
  uint32_t dbemin = 0;
  uint32_t dbemax = ElemComp::kNoBound;
};

class RootData {
 public:
  RootData() = default;
  RootData(const RootData&) = delete;
  RootData& operator=(const RootData&) = delete;

  // Reads the three files under `root`; false, with a message on standard error, when one cannot be read
  // or holds nothing usable.
  bool Load(const std::string& root) {
    const std::string r = root.empty() || root.back() == '/' ? root : root + "/";
    if (!PrepareFeatures()) return Fail("the feature table cannot be prepared");
    std::ifstream mcb(r + "mcl/160-9609.mcb", std::ios::binary);
    if (!mcb) return Fail("cannot read " + r + "mcl/160-9609.mcb");
    for (;;) {
      Classif c;
      c.SetFeatures(features_);
      c.SetMode(Classif::kBinary);
      mcb >> c;
      if (!c.IsValid()) break;
      classifiers_.push_back(c);
    }
    if (classifiers_.empty() || !mcb.eof()) return Fail("bad classifier file " + r + "mcl/160-9609.mcb");
    if (!ReadClassInfoFile(r + "mci/160-9809.mci", infos_) || infos_.empty())
      return Fail("cannot read " + r + "mci/160-9809.mci");
    std::ifstream lrn(r + "lrn/m1.lrn");
    std::string word;
    if (!(lrn >> word)) return Fail("cannot read " + r + "lrn/m1.lrn");
    lrn >> rel;
    if (lrn.fail()) return Fail("bad learn file " + r + "lrn/m1.lrn");
    return true;
  }

  // The class information with the parts switched on that the answers on `s` support; `answers` (when
  // given) gets the answered classes, "+name" for yes and "-name" for no, trailing blanks cut.
  std::vector<ClassInfo> Select(const spectrum& s, std::string* answers = nullptr) {
    std::vector<ClassInfo> infos = infos_;
    std::vector<ClassErg> results;
    TranSpec t;
    if (s.to_transpec(t) && features_.SetSpectrum(t)) {
      for (Classif& c : classifiers_) {
        ClassErg r;
        if (r.Set(c, 50.0f)) results.push_back(r);
      }
    }
    std::sort(results.begin(), results.end(), ClassErg::ByName);
    ClassElect select;
    select.Select(infos, results);
    if (answers != nullptr) {
      answers->clear();
      for (const ClassErg& r : results) {
        if (!r.IsYes(90.0f) && !r.IsNo(90.0f)) continue;
        std::string name = r.name;
        name.erase(name.find_last_not_of(' ') + 1);
        for (char& ch : name)
          if (ch == ' ') ch = '_';
        *answers += (answers->empty() ? "" : ",") + std::string(r.IsYes(90.0f) ? "+" : "-") + name;
      }
    }
    return infos;
  }

  // The bounds the element composition derives for `s` from the selected class information.
  Bounds BoundsFor(atomtab& atoms, const spectrum& s, std::string* answers = nullptr) {
    ElemComp e;
    std::ostringstream trace;
    e.Init(atoms, s, rel, Select(s, answers), 100, 10, trace);
    Bounds b;
    b.lower = e.lower;
    b.upper = e.upper;
    b.dbemin = e.dbemin;
    b.dbemax = e.dbemax;
    return b;
  }

  ReliabilityTable rel;

 private:
  bool PrepareFeatures() { return PrepareFeatureTable(features_); }
  static bool Fail(const std::string& message) {
    std::fprintf(stderr, "-r: %s\n", message.c_str());
    return false;
  }

  SpecFeat features_;
  std::vector<Classif> classifiers_;
  std::vector<ClassInfo> infos_;
};

}  // namespace ei_eval
