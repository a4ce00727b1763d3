// Inputs the fuzzers of the spectrum file readers kept: every record read from them leaves a spectrum whose
// arrays, peak groups and structure agree with each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "formula_fixture.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"

namespace {

namespace fs = std::filesystem;
using SpecinCorpusTest = formula_testing::FormulaTest;

struct Tally {
  int files = 0, records = 0, withGroups = 0, withStructure = 0;
};

// A failed ASSERT leaves only this function, so the caller goes on with the next record.
void CheckRecord(const spectrum& s, Tally& tally) {
  if (!s.intensities.empty()) {
    // Intensities are indexed by mass itself, from 0 to highestMass, which takes one slot more
    // than the highest mass.
    ASSERT_EQ(s.intensities.size(), s.highestMass + 1u);
  }
  ASSERT_EQ(s.thresholds.size(), s.intensities.size());
  if (s.groupCount > 0) {
    // Slot 0 is unused, as groups are numbered from 1.
    ASSERT_EQ(s.groups.size(), s.groupCount + 1u);
    ++tally.withGroups;
  }
  // Starting from 0 makes the first group begin at mass 1 or above. After that, each group must
  // begin behind the end of the one before, so groups are in order and do not overlap.
  unsigned previous = 0;
  for (unsigned g = 1; g <= s.groupCount; ++g) {
    const cluster& c = s.group(g);
    EXPECT_GT(c.first, previous) << "group " << g;
    EXPECT_GE(c.last, c.first) << "group " << g;
    EXPECT_LE(c.last, s.highestMass) << "group " << g;
    EXPECT_GT(s.intensity(c.first), s.threshold(c.first)) << "group " << g;
    // The span counts both ends, so 20 to 32 is 13 masses. A wider group may remain only if
    // raising the threshold has already taken it past 1.
    if (c.last - c.first + 1 > spectrum::kMaxGroupSpan) {
      EXPECT_GT(s.threshold(c.first), 1.0f) << "group " << g;
    }
    previous = c.last;
  }
  for (size_t i = 1; i < s.peaks.size(); ++i) {
    EXPECT_GE(s.peaks[i].mass, 1);
    EXPECT_LE(static_cast<uint32_t>(s.peaks[i].mass), s.highestMass);
  }
  if (s.structurePresent) ++tally.withStructure;
  if (s.structurePresent && s.structure.ok) {
    // A usable structure holds every atom it announced, and its bonds join atoms it has.
    ASSERT_EQ(s.structure.symbols.size(), s.structure.n + 1u);
    for (size_t b = 1; b < s.structure.bonds.size() && b <= s.structure.bondCount; ++b) {
      EXPECT_GE(s.structure.bonds[b][0], 1);
      // The cast turns a negative atom number into a huge one, which then fails this bound too.
      EXPECT_LE(static_cast<uint32_t>(s.structure.bonds[b][1]), s.structure.n);
    }
  }
}

Tally ReadCorpus(const fs::path& folder, const char* extension, const fs::path& work, atomtab& table) {
  Tally tally;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++tally.files;
    // The fixed name gives each input the extension the caller asks for, whatever the input itself
    // is called.
    const fs::path copy = work / (std::string("input") + extension);
    fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
    specin in(table, copy.string());
    // One spectrum serves all records of a file, so anything left over from an earlier record
    // shows up in the checks.
    spectrum s;
    // The limit of 64 bounds the work spent on a single input.
    for (int records = 0; records < 64 && in.read(s); ++records) {
      ++tally.records;
      CheckRecord(s, tally);
    }
    // After the read that ended the loop the spectrum is checked once more, because a refused
    // record must leave it consistent as well.
    CheckRecord(s, tally);
  }
  return tally;
}

TEST_F(SpecinCorpusTest, JcampInputsLeaveConsistentSpectra) {
  const Tally t = ReadCorpus(KARVEN_TEST_DATA "/fuzz_jcamp", ".jdx", dir(), def);
  // The lower bounds keep the test from passing with nothing checked, as it would on an empty
  // folder or if the reader refused every input.
  EXPECT_GE(t.files, 20);
  EXPECT_GE(t.records, 10);
  EXPECT_GE(t.withGroups, 5);
}

TEST_F(SpecinCorpusTest, TranspecInputsLeaveConsistentSpectraAndStructures) {
  const Tally t = ReadCorpus(KARVEN_TEST_DATA "/fuzz_specin_tra", ".tra", dir(), def);
  EXPECT_GE(t.files, 20);
  EXPECT_GE(t.records, 10);
  EXPECT_GE(t.withGroups, 10);
  EXPECT_GE(t.withStructure, 5);
}

}  // namespace
