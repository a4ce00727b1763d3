// Whole generator runs for the tests: a default record from a formula, a
// driver on the heap, and the accepted structures counted or collected.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/input/default_record.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/input/inputfile40.h"

namespace run_support {

inline std::unique_ptr<INPUTFILE40> Record(const std::string& formula) {
  auto record = std::make_unique<INPUTFILE40>();
  std::string error;
  EXPECT_TRUE(DefaultRecord(formula, *record, error)) << error;
  return record;
}

struct RunResult {
  bool init = false;
  bool ok = false;
  int32_t accepted = 0;
  int returned = 0;         // structures returned by Next
  int formula_points = 0;   // new-formula interim returns
  int bond_points = 0;      // interim returns of the core
};

// Runs the record to its end; `each` sees every accepted structure.
inline RunResult RunJob(GEN_DRIVER& driver, const INPUTFILE40& record,
                     const std::function<void(GEN_DRIVER&)>& each = nullptr) {
  RunResult r;
  r.init = driver.Init(record, true, nullptr);
  while (driver.Next()) {
    if (driver.interim) {
      ++(driver.new_formula ? r.formula_points : r.bond_points);
      continue;
    }
    ++r.returned;
    if (each) each(driver);
  }
  r.ok = driver.ok;
  r.accepted = driver.accepted;
  return r;
}

// A one-group substructure list of the given files, each member with the
// bounds lo..hi (10000000: unbounded), the group with group_lo..group_hi.
inline void ListFiles(INPUTFILE40& r, const std::vector<std::string>& files, int lo = 1, int hi = 10000000,
                      int group_lo = 1, int group_hi = 1) {
  const int n = static_cast<int>(files.size());
  r.with_substr_list = true;
  r.substr_files.ReAlloc(KPOS, 1);
  r.substr_files.X1Used() = 1;
  r.substr_files.ReAlloc(KPOS, 1, n);
  r.substr_files.X2Used(KPOS, 1) = n;
  r.is_makro.REALLOC(KPOS, 1, n);
  r.substr_min.REALLOC(KPOS, 1, n);
  r.substr_max.REALLOC(KPOS, 1, n);
  r.substr_test_abst.REALLOC(KPOS, 1, n);
  for (auto* v : {&r.substr_min, &r.substr_max, &r.substr_test_abst}) {
    v->X1Used() = 1;
    v->X2Used(KPOS, 1) = n;
  }
  r.is_makro.X1Used() = 1;
  r.is_makro.X2Used(KPOS, 1) = n;
  for (int j = 1; j <= n; ++j) {
    STRING_TG p(files[static_cast<std::size_t>(j - 1)].c_str());
    r.substr_files(KPOS, 1, j).Init(p);
    r.substr_files(KPOS, 1, j).MakeAbs();
    r.substr_min(KPOS, 1, j) = lo;
    r.substr_max(KPOS, 1, j) = hi;
    r.substr_test_abst(KPOS, 1, j) = 3;
  }
  r.min_aus_zeile.ReAlloc(KPOS, 1);
  r.min_aus_zeile.x1_used = 1;
  r.min_aus_zeile(KPOS, 1) = static_cast<int16_t>(group_lo);
  r.max_aus_zeile.ReAlloc(KPOS, 1);
  r.max_aus_zeile.x1_used = 1;
  r.max_aus_zeile(KPOS, 1) = static_cast<int16_t>(group_hi);
}

inline RunResult RunJob(const INPUTFILE40& record, const std::function<void(GEN_DRIVER&)>& each = nullptr) {
  auto driver = std::make_unique<GEN_DRIVER>();
  return RunJob(*driver, record, each);
}

}  // namespace run_support
