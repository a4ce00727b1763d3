// Shared helpers of the spectra tests.
#pragma once

#include <initializer_list>
#include <locale>
#include <sstream>
#include <string>
#include <utility>

#include "spectra/transpec.h"

namespace spectra_testing {

// German number punctuation for a stream: decimal comma, '.' grouping by thousands.
struct CommaNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// A valid record with the given ident and peaks (mass, intensity).
TranSpec Spectrum(uint32_t ident, std::initializer_list<std::pair<int, float>> peaks);
void AddFormula(TranSpec& t, std::initializer_list<std::pair<const char*, uint32_t>> entries);
// Two atoms joined by a double bond: C (mass 12) at (100, 200) and O (mass 16) at (150, 200).
void AddCarbonylTable(TranSpec& t);
// The record of tests/spectra/data/full_record.tra, built field by field.
TranSpec FullRecord();

// Every field a file keeps, one per line, for comparing records.
std::string Describe(TranSpec& t);
std::string Write(TranSpec& t);

}  // namespace spectra_testing
