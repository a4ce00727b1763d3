// Whole generator runs for the tests: a default record from a formula, a
// driver on the heap, and the accepted structures counted or collected.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

inline RunResult RunJob(const INPUTFILE40& record, const std::function<void(GEN_DRIVER&)>& each = nullptr) {
  auto driver = std::make_unique<GEN_DRIVER>();
  return RunJob(*driver, record, each);
}

}  // namespace run_support
