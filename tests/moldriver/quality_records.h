// The layout's 500 test molecules (tests/layout/data/quality_graphs.txt) as
// KBF records, for the driver tests and the driver benchmark.
#pragma once

#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace moldriver_test {

struct NamedRecord {
  std::string name;
  Molecule record;
};

// Carbons with the file's hydrogen counts and single bonds, 2D points made and
// all at (0, 0). Empty when the file cannot be read.
std::vector<NamedRecord> ReadQualityRecords(const char* path);

}  // namespace moldriver_test
