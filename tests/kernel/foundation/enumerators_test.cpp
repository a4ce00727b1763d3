/*
 * Runs the enumerators for compositions, partitions and subsets to their end and compares what
 * they produce, order included, with short literal lists and with sequences read from fixture
 * files. A test configures an enumerator, RunAll steps it with Next, and the matching Current
 * overload turns each position into text, which is compared as a list of strings. Other tests copy
 * enumerators before, during or after a run, because a copy may continue the run, need a new start
 * or take over the configuration only. An enumerator that has ended must stay ended until it is
 * restarted or initialised again.
 */
#include <string>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/compositions.h"
#include "kernel/foundation/fixture_lines.h"
#include "kernel/foundation/partition_vek.h"
#include "kernel/foundation/subsets.h"
#include "kernel/foundation/vek_1d_int16.h"
#include "support/temp_dir_test.h"

namespace {

using fixture_lines::DataLines;
using fixture_lines::Fields;
using fixture_lines::Ints;
using fixture_lines::Split;
using fixture_lines::VecText;
using fixture_lines::WordInts;
using fixture_lines::Words;
using testing_support::TempDirTest;
using Seq = std::vector<std::string>;

// Lower limit per fixture file, so that an empty or cut-off file fails instead of passing with
// nothing compared.
constexpr int kMinCases = 200;

// The Current overloads must stand above RunAll. Its template finds them by ordinary lookup at its
// definition, and argument-dependent lookup on the global enumerator types does not reach this
// unnamed namespace.
std::string Current(Zerlegung_Vek& z) {
  std::vector<int> v;
  for (int i = 1; i <= z.n; ++i) v.push_back(z.Get(i));
  return VecText(v);
}

// Zero parts are written too, so the text has a fixed length of nparts numbers, as in "4,0,0".
std::string Current(Partition_Vek& p) {
  std::vector<int> v;
  for (int i = 1; i <= p.nparts; ++i) v.push_back(p.parts(KPOS, i));
  return VecText(v);
}

// The empty subset comes out as "-", which keeps it distinct from having no subset at all.
std::string Current(k_aus_n& s) {
  std::vector<int> v;
  for (int i = 1; i <= s.k; ++i) v.push_back(s.subset(KPOS, i));
  return VecText(v);
}

std::string Current(k1_bis_k2_aus_n& s) { return Current(s.sub); }

// Joins the subsets of the positions with slashes: "-/1,2" is the empty subset at position 1 and
// the subset 1,2 at position 2.
std::string Current(k1_bis_k2_aus_n_Vek& e) {
  std::string t;
  for (int i = 1; i <= e.k1s.x1_used; ++i) t += (i > 1 ? "/" : "") + Current(e.Get(i));
  return t;
}

// Runs an enumerator to its end, then checks that it stays ended.
template <class E>
Seq RunAll(E& e, std::size_t limit = 100000) {
  // The limit stops an enumerator that never ends; the checks after the loop then report it if it
  // still advances.
  Seq out;
  while (out.size() < limit && e.Next()) out.push_back(Current(e));
  // Two calls are made because the first one after the end could reset the state and let the
  // second start over. The enumerator is left used up, so a second RunAll without a restart
  // returns an empty list.
  EXPECT_FALSE(e.Next()) << "Next after false";
  EXPECT_FALSE(e.Next()) << "Next after false";
  return out;
}

// The slot count and sum are fields that must be set before Init, and the bounds follow after it.
// The function returns void because ASSERT_TRUE needs that; a failure leaves only this function,
// and the calling test goes on.
void Configure(Zerlegung_Vek& z, int sum, const std::vector<int>& lo, const std::vector<int>& hi) {
  z.n = static_cast<int>(lo.size());
  z.sum = sum;
  z.Init();
  ASSERT_TRUE(z.ok);
  for (std::size_t i = 0; i < lo.size(); ++i) {
    z.SetMin(static_cast<int>(i) + 1, lo[i]);
    z.SetMax(static_cast<int>(i) + 1, hi[i]);
  }
}

// Here the range of sums and the slot count go to Init as arguments. The lists count from 0 and
// the slots from 1, and hi must be at least as long as lo.
void Configure(ZerlegungBereich_Vek& z, int min, int max, const std::vector<int>& lo, const std::vector<int>& hi) {
  z.Init(min, max, static_cast<int>(lo.size()));
  for (std::size_t i = 0; i < lo.size(); ++i) {
    z.SetMin(static_cast<int>(i) + 1, lo[i]);
    z.SetMax(static_cast<int>(i) + 1, hi[i]);
  }
}

void Configure(Partition_Vek& p, int T, int N, int L, int zmin, int zmax, const std::vector<int>& lo,
               const std::vector<int>& hi) {
  p.Init(T, N, L, zmin, zmax);
  ASSERT_TRUE(p.ok);
  // The bounds limit how often the size s may occur among the parts, not the value of a part, so
  // both lists need L entries.
  for (int s = 1; s <= L; ++s) {
    p.SetMin(s, lo[s - 1]);
    p.SetMax(s, hi[s - 1]);
  }
}

// Every fixture line: its configuration, the expected count and sequence.
struct Case {
  // The raw line is kept for the failure messages.
  std::string line;
  std::vector<std::string> fields;
  Seq expected;
};

std::vector<Case> Cases(const std::string& file) {
  std::vector<Case> cases;
  for (const auto& line : DataLines(file)) {
    Case c{line, Fields(line), {}};
    // The last field holds the expected sequence and the one before it the number of entries;
    // comparing the two catches a damaged or wrongly split line.
    c.expected = Words(c.fields.back());
    EXPECT_EQ(std::to_string(c.expected.size()), c.fields[c.fields.size() - 2]) << line;
    cases.push_back(c);
  }
  EXPECT_GE(cases.size(), static_cast<std::size_t>(kMinCases)) << file;
  return cases;
}

class EnumeratorTest : public TempDirTest {};

// ---- compositions ----

TEST_F(EnumeratorTest, ZerlegungExamples) {
  Zerlegung_Vek z;
  Configure(z, 2, {0, 0, 0}, {2, 2, 2});
  // The order is part of the contract: the leftmost slots take as much as they can first, so the
  // list runs from "2,0,0" down to "0,0,2".
  EXPECT_EQ(RunAll(z), (Seq{"2,0,0", "1,1,0", "1,0,1", "0,2,0", "0,1,1", "0,0,2"}));
  // Three slots of at most 2 reach 6, so 7 has no solution. Restart picks up the changed sum and
  // keeps the bounds.
  z.sum = 7;
  z.Restart();
  EXPECT_EQ(RunAll(z), Seq{});
  Configure(z, 2, {1, 0}, {2, 2});
  // The lower bound 1 in the first slot rules out "0,2".
  EXPECT_EQ(RunAll(z), (Seq{"2,0", "1,1"}));
  z.Restart();  // same bounds and sum again
  EXPECT_EQ(RunAll(z), (Seq{"2,0", "1,1"}));
}

TEST_F(EnumeratorTest, ZerlegungSlotWithEmptyRangeGivesNothing) {
  Zerlegung_Vek z;
  // Without the check the sum 3 would fit between the summed bounds 2 and 3.
  Configure(z, 3, {0, 2, 0}, {2, 1, 0});
  EXPECT_EQ(RunAll(z), Seq{});
}

TEST_F(EnumeratorTest, ZerlegungMatchesBruteForce) {
  for (const Case& c : Cases("enum_zerlegung.txt")) {
    // Only the sum is taken from this field; the slot count comes from the length of the bound
    // lists.
    const auto head = WordInts(c.fields[0]);
    Zerlegung_Vek z;
    Configure(z, head[1], Ints(c.fields[1]), Ints(c.fields[2]));
    ASSERT_EQ(RunAll(z), c.expected) << c.line;
  }
}

TEST_F(EnumeratorTest, ZerlegungCopyContinuesTheRun) {
  Zerlegung_Vek z;
  Configure(z, 4, {0, 0, 0, 0}, {2, 2, 2, 2});
  ASSERT_TRUE(z.Next());
  ASSERT_TRUE(z.Next());
  Zerlegung_Vek copy;
  copy = z;
  EXPECT_TRUE(copy.ok);
  // Both must give the same remainder after two steps. A copy that started over would give two
  // entries more, and a copy sharing its state would leave nothing for the other.
  EXPECT_EQ(RunAll(copy), RunAll(z));
  Zerlegung_Vek& same = z;
  z = same;  // a no-op
  EXPECT_TRUE(z.ok);
}

// The hybridisation and formula records keep their enumerators in arrays
// that grow by copying: a run must survive the growth.
TEST_F(EnumeratorTest, ArraysOfEnumeratorsKeepTheirRunsThroughGrowth) {
  ARRAY_BASE<Zerlegung_Vek> zs;
  zs.ReAlloc(KPOS, 1);
  Configure(zs(KPOS, 1), 3, {0, 0, 0}, {2, 2, 2});
  // Consumes "2,1,0", so the run after the growth must go on with "2,0,1".
  ASSERT_TRUE(zs(KPOS, 1).Next());
  zs.ReAlloc(KPOS, 4);
  EXPECT_EQ(RunAll(zs(KPOS, 1)), (Seq{"2,0,1", "1,2,0", "1,1,1", "1,0,2", "0,2,1", "0,1,2"}));
  // Elements added by the growth are freshly constructed and have no slots.
  EXPECT_EQ(zs(KPOS, 4).n, 0);

  ARRAY_BASE<Partition_Vek> ps;
  ps.ReAlloc(KPOS, 1);
  Configure(ps(KPOS, 1), 4, 3, 4, 0, 3, {0, 0, 0, 0}, {3, 3, 3, 3});
  // Consumes "4,0,0"; the three remaining partitions must still come after the array has grown.
  ASSERT_TRUE(ps(KPOS, 1).Next());
  ps.ReAlloc(KPOS, 2);
  EXPECT_EQ(RunAll(ps(KPOS, 1)), (Seq{"3,1,0", "2,2,0", "2,1,1"}));
}

TEST_F(EnumeratorTest, BereichExample) {
  ZerlegungBereich_Vek z;
  Configure(z, 1, 2, {0, 0}, {1, 1});
  // The sums are taken from the largest down: 2 gives "1,1", then 1 gives "1,0" and "0,1". The sum
  // 0 lies below the range.
  EXPECT_EQ(RunAll(z), (Seq{"1,1", "1,0", "0,1"}));
}

TEST_F(EnumeratorTest, BereichMatchesBruteForce) {
  for (const Case& c : Cases("enum_bereich.txt")) {
    const auto head = WordInts(c.fields[0]);
    ZerlegungBereich_Vek z;
    Configure(z, head[1], head[2], Ints(c.fields[1]), Ints(c.fields[2]));
    ASSERT_EQ(RunAll(z), c.expected) << c.line;
  }
}

TEST_F(EnumeratorTest, BereichStaysEndedAfterManyCalls) {
  ZerlegungBereich_Vek z;
  Configure(z, 0, 1, {0}, {1});
  EXPECT_EQ(RunAll(z), (Seq{"1", "0"}));
  // The current sum must not wander off (it is 16 bits wide).
  for (int i = 0; i < 70000; ++i) ASSERT_FALSE(z.Next());
  // The sum rests one below the minimum of 0.
  EXPECT_EQ(z.cur_sum, -1);
}

// ---- partitions ----

TEST_F(EnumeratorTest, PartitionExamples) {
  Partition_Vek p;
  Configure(p, 4, 3, 4, 0, 3, {0, 0, 0, 0}, {3, 3, 3, 3});
  EXPECT_EQ(RunAll(p), (Seq{"4,0,0", "3,1,0", "2,2,0", "2,1,1"}));
  Configure(p, 4, 3, 4, 0, 0, {0, 0, 0, 0}, {3, 3, 3, 3});
  // With no zero part allowed, 4 splits into three parts in one way only.
  EXPECT_EQ(RunAll(p), (Seq{"2,1,1"}));
  Configure(p, 4, 3, 4, 0, 3, {0, 0, 0, 0}, {1, 3, 3, 3});
  // At most one part of size 1 is allowed, which drops "2,1,1" but keeps "3,1,0".
  EXPECT_EQ(RunAll(p), (Seq{"4,0,0", "3,1,0", "2,2,0"}));
  p.Restart();
  EXPECT_EQ(RunAll(p), (Seq{"4,0,0", "3,1,0", "2,2,0"}));
}

TEST_F(EnumeratorTest, PartitionMatchesBruteForce) {
  for (const Case& c : Cases("enum_partition.txt")) {
    const auto h = WordInts(c.fields[0]);
    const int L = h[2];
    Partition_Vek p;
    Configure(p, h[0], h[1], L, h[3], h[4], Ints(c.fields[1]), Ints(c.fields[2]));
    Seq got;
    // Steps by hand instead of through RunAll, because Count has to be checked at each position
    // before the next call changes it.
    while (p.Next()) {
      got.push_back(Current(p));
      // The size counts follow the current partition.
      const auto parts = Ints(got.back());
      for (int s = 1; s <= L; ++s) {
        int occurrences = 0;
        // The comparison adds 1 for a match and 0 otherwise. Zero parts are left out, since s
        // starts at 1.
        for (int x : parts) occurrences += x == s;
        ASSERT_EQ(p.Count(s), occurrences) << c.line;
      }
    }
    EXPECT_FALSE(p.Next());
    ASSERT_EQ(got, c.expected) << c.line;
  }
}

TEST_F(EnumeratorTest, PartitionCopyKeepsConfiguration) {
  Partition_Vek p;
  Configure(p, 5, 3, 3, 0, 3, {0, 0, 0}, {3, 3, 3});
  Partition_Vek copy;
  copy = p;
  EXPECT_TRUE(copy.ok);
  EXPECT_EQ(RunAll(copy), RunAll(p));
  // The copy is used up by the line above, and running it again without Restart gives nothing.
  EXPECT_EQ(RunAll(copy).size(), 0u);
}

// ---- subsets ----

TEST_F(EnumeratorTest, KAusNExamples) {
  k_aus_n s;
  s.Init(2, 4);
  EXPECT_EQ(RunAll(s), (Seq{"1,2", "1,3", "1,4", "2,3", "2,4", "3,4"}));
  s.Init(0, 3);
  // Choosing none of three gives one result, the empty subset, whereas choosing four of three
  // below gives no result.
  EXPECT_EQ(RunAll(s), Seq{"-"});
  s.Init(3, 3);
  EXPECT_EQ(RunAll(s), Seq{"1,2,3"});
  s.Init(4, 3);
  EXPECT_EQ(RunAll(s), Seq{});
}

TEST_F(EnumeratorTest, KAusNMatchesBruteForce) {
  for (const Case& c : Cases("enum_k_aus_n.txt")) {
    const auto h = WordInts(c.fields[0]);
    k_aus_n s;
    s.Init(h[0], h[1]);
    ASSERT_EQ(RunAll(s), c.expected) << c.line;
  }
}

TEST_F(EnumeratorTest, K1BisK2Examples) {
  k1_bis_k2_aus_n s;
  s.Init(0, 1, 2);
  EXPECT_EQ(RunAll(s), (Seq{"-", "1", "2"}));
  s.Init(2, 1, 3);
  // The smallest size exceeds the largest, so no size is left to run through.
  EXPECT_EQ(RunAll(s), Seq{});
  s.Init(2, 4, 3);  // sizes beyond n give nothing
  EXPECT_EQ(RunAll(s), (Seq{"1,2", "1,3", "2,3", "1,2,3"}));
}

TEST_F(EnumeratorTest, K1BisK2MatchesBruteForce) {
  for (const Case& c : Cases("enum_k1_bis_k2.txt")) {
    const auto h = WordInts(c.fields[0]);
    k1_bis_k2_aus_n s;
    s.Init(h[0], h[1], h[2]);
    ASSERT_EQ(RunAll(s), c.expected) << c.line;
  }
}

TEST_F(EnumeratorTest, K1BisK2CopyTakesTheConfigurationOnly) {
  k1_bis_k2_aus_n s;
  s.Init(1, 2, 3);
  ASSERT_TRUE(s.Next());
  k1_bis_k2_aus_n copy;
  copy = s;
  EXPECT_EQ(copy.k1, 1);
  EXPECT_EQ(copy.k2, 2);
  EXPECT_EQ(copy.n, 3);
  // The copy is not ready to start, so Init must come before its first run.
  EXPECT_FALSE(copy.first);
  copy.Init(copy.k1, copy.k2, copy.n);
  EXPECT_EQ(RunAll(copy), (Seq{"1", "2", "3", "1,2", "1,3", "2,3"}));
}

TEST_F(EnumeratorTest, K1BisK2VekExample) {
  k1_bis_k2_aus_n_Vek e;
  e.Init(2);
  e.Set(1, 1, 1, 2);
  e.Set(2, 1, 1, 2);
  // The last position moves fastest, like the digits of a counter.
  EXPECT_EQ(RunAll(e), (Seq{"1/1", "1/2", "2/1", "2/2"}));
}

TEST_F(EnumeratorTest, K1BisK2VekEmptyPositionGivesNothing) {
  k1_bis_k2_aus_n_Vek e;
  e.Init(3);
  e.Set(1, 0, 2, 2);
  e.Set(2, 2, 1, 4);  // k2 < k1 is accepted: no subsets there
  e.Set(3, 1, 1, 3);
  // The result is a product, so one position without subsets empties it whatever the others offer.
  EXPECT_EQ(RunAll(e), Seq{});
}

TEST_F(EnumeratorTest, K1BisK2VekMatchesBruteForce) {
  for (const Case& c : Cases("enum_k1_bis_k2_vek.txt")) {
    const int p = std::stoi(c.fields[0]);
    const auto conf = Split(c.fields[1], ";");
    // Must hold before the loop below, which indexes conf up to p.
    ASSERT_EQ(static_cast<int>(conf.size()), p);
    k1_bis_k2_aus_n_Vek e;
    e.Init(p);
    for (int i = 1; i <= p; ++i) {
      const auto v = WordInts(conf[i - 1]);
      e.Set(i, v[0], v[1], v[2]);
    }
    ASSERT_EQ(RunAll(e), c.expected) << c.line;
    // A copy of the configured enumerator runs the same product again.
    k1_bis_k2_aus_n_Vek copy;
    copy = e;
    // The copy was taken from a used-up enumerator; setting first makes its next call begin the
    // product again.
    copy.first = true;
    ASSERT_EQ(RunAll(copy), c.expected) << c.line;
  }
}

TEST_F(EnumeratorTest, K1BisK2VekReInitWithMorePositions) {
  k1_bis_k2_aus_n_Vek e;
  e.Init(1);
  e.Set(1, 1, 1, 2);
  EXPECT_EQ(RunAll(e), (Seq{"1", "2"}));
  e.Init(2);
  e.Set(1, 0, 0, 0);
  e.Set(2, 2, 2, 3);
  // Position 1 offers just the empty subset, which counts as one choice, so the three subsets of
  // position 2 all appear. No bounds of the first configuration may remain.
  EXPECT_EQ(RunAll(e), (Seq{"-/1,2", "-/1,3", "-/2,3"}));
}

TEST_F(EnumeratorTest, K1BisK2VekSetRejectsBadValues) {
  struct Bad {
    int pos, k1, k2, n;
    const char* text;
  };
  // In turn: k2 above n, a negative k1, and positions just below and just above the valid 1 to 2.
  // A k2 above n is refused here, although k1_bis_k2_aus_n::Init takes it.
  const Bad cases[] = {{1, 0, 3, 2, "k1_bis_k2_aus_n_Vek::Set(1,0,3,2) nicht gueltig !\n"},
                       {2, -1, 1, 2, "k1_bis_k2_aus_n_Vek::Set(2,-1,1,2) nicht gueltig !\n"},
                       {0, 1, 1, 2, "k1_bis_k2_aus_n_Vek::Set(0,1,1,2) nicht gueltig !\n"},
                       {3, 1, 1, 2, "k1_bis_k2_aus_n_Vek::Set(3,1,1,2) nicht gueltig !\n"}};
  for (const Bad& b : cases) {
    // Leaves each round with its own message only; removing a file that does not exist is no
    // error, so the first round passes too.
    std::filesystem::remove(dir() / "karven.err");
    EXPECT_EXIT(
        {
          k1_bis_k2_aus_n_Vek e;
          e.Init(2);
          e.Set(b.pos, b.k1, b.k2, b.n);
        },
        ::testing::ExitedWithCode(2), "");
    // The child process wrote the file before it exited, so its text can be read here.
    EXPECT_EQ(ErrFile(), b.text);
  }
}

}  // namespace
