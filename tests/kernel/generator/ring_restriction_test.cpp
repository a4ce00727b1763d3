// Ring-size restrictions through whole runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <queue>
#include <string>
#include <vector>

#include "kernel/generator/run_support.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;
using run_support::RunJob;

// Checks ring-size limits by counting the structures that whole runs accept. SetEntries writes
// lists of Entry values into a record, either as ring limits through WithRings or as cycle limits.
// The C6H12 tests compare with isomer counts, while the C6H6 tests first write the unrestricted
// structures to a file and then filter it under the limits. Girth works on the bond graph alone,
// which gives a count that does not depend on the restriction code.
struct Entry {
  int16_t smallest, largest;
  int32_t min, max;
};

// Entry j fills slot j of four parallel tables, counted from 1. A size range with min and max both
// 0 forbids rings of those sizes, as in {3, 6, 0, 0}.
void SetEntries(VEK_1D<int16_t>& lo, VEK_1D<int16_t>& hi, VEK_1D<int32_t>& min, VEK_1D<int32_t>& max,
                const std::vector<Entry>& entries) {
  const int n = static_cast<int>(entries.size());
  for (auto* v : {&lo, &hi}) {
    v->ReAlloc(KPOS, n);
    v->x1_used = n;
  }
  for (auto* v : {&min, &max}) {
    v->ReAlloc(KPOS, n);
    v->x1_used = n;
  }
  int j = 0;
  for (const Entry& e : entries) {
    ++j;
    lo(KPOS, j) = e.smallest;
    hi(KPOS, j) = e.largest;
    min(KPOS, j) = e.min;
    max(KPOS, j) = e.max;
  }
}

std::unique_ptr<INPUTFILE40> WithRings(const char* formula, const std::vector<Entry>& entries) {
  auto record = Record(formula);
  record->with_ring_anz = true;
  SetEntries(record->ring_limits_min, record->ring_limits_max, record->ring_anz_min, record->ring_anz_max, entries);
  return record;
}

class RingRestrictionTest : public testing_support::TempDirTest {};

TEST_F(RingRestrictionTest, HexenesAndCyclohexane) {
  // C6H12: 25 isomers, 13 of them acyclic alkenes, one cyclohexane.
  EXPECT_EQ(RunJob(*Record("C6H12")).accepted, 25);
  // C6H12 has one degree of unsaturation, a ring or a double bond. Six carbons allow no ring
  // outside sizes 3 to 6, so forbidding these removes the 12 ring structures: 25 - 12 = 13.
  EXPECT_EQ(RunJob(*WithRings("C6H12", {{3, 6, 0, 0}})).accepted, 13);
  EXPECT_EQ(RunJob(*WithRings("C6H12", {{6, 6, 1, 1}})).accepted, 1);
}

TEST_F(RingRestrictionTest, CycleCountsAloneSwitchTheModuleOn) {
  auto record = Record("C6H12");
  record->with_cycle_anz = true;
  SetEntries(record->cycle_limits_min, record->cycle_limits_max, record->cycle_anz_min, record->cycle_anz_max,
             {{3, 6, 0, 0}});
  auto driver = std::make_unique<GEN_DRIVER>();
  EXPECT_EQ(RunJob(*driver, *record).accepted, 13);
  EXPECT_TRUE(driver->restr.ringCountsOn);
  // The module is on for the cycle entry alone, and that entry must not appear among the ring
  // entries.
  EXPECT_EQ(driver->restr.ringCounts.RingEntries(), 0);
}

TEST_F(RingRestrictionTest, RestrictedRunsAreWrittenOnlyWhenAllOutputIsAsked) {
  auto record = WithRings("C6H12", {{6, 6, 1, 1}});
  // Leaves room for 10 records, so that saved == 0 below comes from the false passed to Init and
  // not from this limit.
  record->save_max = 10;
  auto driver = std::make_unique<GEN_DRIVER>();
  ASSERT_TRUE(driver->Init(*record, false, nullptr));
  while (driver->Next()) {
  }
  EXPECT_EQ(driver->accepted, 1);
  EXPECT_EQ(driver->saved, 0);
  // RunJob initialises the same driver again; accepted must be 1 and not 2, so the count has to
  // restart with the new run.
  EXPECT_EQ(RunJob(*driver, *record).accepted, 1);  // output_all set
  EXPECT_EQ(driver->saved, 1);
}

// Length of the shortest cycle of the heavy-atom graph (0 when acyclic):
// every cycle of length 3 is chordless, and a 4-cycle with a chord holds a
// triangle, so a girth of 5 or more means no 3- or 4-ring.
int Girth(const MOLECULE& m) {
  const int n = m.HeavyAtoms();
  // The record keeps every bond once; the search needs both directions.
  std::vector<std::vector<int>> adj(static_cast<std::size_t>(n) + 1);
  for (int u = 1; u <= n; ++u)
    for (int k = 1; k <= m.nb.X2Used(KPOS, u); ++k) {
      adj[u].push_back(m.nb(KPOS, u, k));
      adj[m.nb(KPOS, u, k)].push_back(u);
    }
  int best = 0;
  for (int u = 1; u <= n; ++u)
    for (const int v : adj[u]) {
      // Breadth-first from u to v without the edge u-v.
      std::vector<int> dist(static_cast<std::size_t>(n) + 1, -1);
      std::queue<int> q;
      dist[u] = 0;
      q.push(u);
      while (!q.empty()) {
        const int a = q.front();
        q.pop();
        for (const int b : adj[a]) {
          // Skips the edge u-v in both directions and atoms already reached. In a triangle u, v, w
          // the search then goes u-w-v, so dist[v] is 2 and the cycle length 2 + 1 = 3.
          if ((a == u && b == v) || (a == v && b == u) || dist[b] >= 0) continue;
          dist[b] = dist[a] + 1;
          q.push(b);
        }
      }
      // dist[v] stays -1 when the edge lies on no cycle, and a best of 0 means none found yet, so
      // both are tested before the lengths are compared.
      if (dist[v] > 0 && (best == 0 || dist[v] + 1 < best)) best = dist[v] + 1;
    }
  return best;
}

class RingFilterTest : public testing_support::TempDirTest {
 protected:
  // Every C6H6 structure as an SD file.
  void MakeInput() {
    auto record = Record("C6H6");
    record->save_max = 1000;
    ASSERT_EQ(RunJob(*record).accepted, 217);
    // A new run deletes "karven.out" at its start, so the input needs another name to outlast the
    // runs that follow.
    std::filesystem::rename("karven.out", "input.sdf");
  }
  struct Filtered {
    int passed = 0;
    int small_rings = 0;  // passed structures with a 3- or 4-ring
  };
  Filtered Filter(const INPUTFILE40& record) {
    Filtered f;
    auto driver = std::make_unique<GEN_DRIVER>();
    EXPECT_TRUE(driver->Init(record, true, "input.sdf"));
    while (driver->Next()) {
      ++f.passed;
      const int g = Girth(driver->filter_mol);
      if (g == 3 || g == 4) ++f.small_rings;
    }
    EXPECT_TRUE(driver->ok);
    return f;
  }
};

TEST_F(RingFilterTest, FilterModeAppliesEveryRingRestrictionAsGenerationDoes) {
  MakeInput();
  // Without restriction: the oracle for "no 3- or 4-ring" is the girth.
  int girth_five = 0;
  {
    auto driver = std::make_unique<GEN_DRIVER>();
    ASSERT_TRUE(driver->Init(*Record("C6H6"), true, "input.sdf"));
    while (driver->Next()) {
      const int g = Girth(driver->filter_mol);
      if (g == 0 || g >= 5) ++girth_five;
    }
  }
  EXPECT_EQ(girth_five, 31);
  const std::vector<std::vector<Entry>> cases = {
      {{3, 4, 0, 0}}, {{3, 3, 0, 0}}, {{4, 4, 0, 0}}, {{3, 6, 0, 0}}, {{6, 6, 1, 1}}, {{3, 4, 0, 0}, {6, 6, 1, 1}},
  };
  for (const std::vector<Entry>& c : cases) {
    auto record = WithRings("C6H6", c);
    const int generated = RunJob(*record).accepted;
    const Filtered f = Filter(*record);
    EXPECT_EQ(f.passed, generated) << c.size() << " entries from " << c[0].smallest << "-" << c[0].largest;
    // Girth can judge just this case: no 3- or 4-ring is the same as a girth of 0 or at least 5.
    // For the other limits, filter and generation are compared with one another.
    if (c.size() == 1 && c[0].smallest == 3 && c[0].largest == 4) {
      EXPECT_EQ(f.small_rings, 0);
      EXPECT_EQ(generated, girth_five);
    }
  }
}

TEST_F(RingFilterTest, DamagedRecordIsSkippedWithItsNumberAndTheRestIsFiltered) {
  MakeInput();
  // Record 2 gets a bond to an atom the record does not have.
  std::ifstream in("input.sdf", std::ios::binary);
  std::string sd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t second = sd.find("$$$$\n") + 5;
  // Steps over the three header lines of record 2 to its counts line, whose first three columns
  // hold the atom count in a V2000 molfile.
  const std::size_t counts = sd.find('\n', sd.find('\n', sd.find('\n', second) + 1) + 1) + 1;
  sd.replace(counts, 3, "999");
  // The temporary stream closes at the end of this statement, so the file is written out before
  // Filter opens it.
  std::ofstream("input.sdf", std::ios::binary | std::ios::trunc) << sd;
  const Filtered f = Filter(*Record("C6H6"));
  EXPECT_EQ(f.passed, 216);
  EXPECT_NE(WrnFile().find("molecule Nr. 2\n"), std::string::npos) << WrnFile();
}

TEST_F(RingFilterTest, FilteringTheLastRunsOutputRewritesItFromEveryRecord) {
  // The last run's own "karven.out" as the source: the run's clean-up must not
  // delete the records before they are read.
  auto record = Record("C6H6");
  record->save_max = 1000;
  ASSERT_EQ(RunJob(*record).accepted, 217);
  auto ring_free = WithRings("C6H6", {{3, 4, 0, 0}});
  int passed = 0;
  {
    auto driver = std::make_unique<GEN_DRIVER>();
    // The leading ./ makes the path differ as text from the plain output name while it still names
    // the same file.
    ASSERT_TRUE(driver->Init(*ring_free, true, "./karven.out"));
    while (driver->Next()) {
      const int g = Girth(driver->filter_mol);
      EXPECT_TRUE(g == 0 || g >= 5) << g;
      ++passed;
    }
    EXPECT_TRUE(driver->ok);
  }
  EXPECT_EQ(passed, 31);
  std::ifstream in("karven.out", std::ios::binary);
  const std::string sd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int records = 0;
  for (std::size_t at = sd.find("$$$$\n"); at != std::string::npos; at = sd.find("$$$$\n", at + 1)) ++records;
  EXPECT_EQ(records, 31);
  EXPECT_FALSE(std::filesystem::exists("karven.out.source"));
}

}  // namespace
