#include "kernel/foundation/degree_sequence.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>
#include <vector>

#include "support/temp_dir_test.h"

namespace {

using testing_support::TempDirTest;
using Degrees = std::vector<int>;

constexpr int kMaxN = 6;
constexpr int kMaxDegree = 5;

bool Check(const Degrees& d, int simple) {
  DEGREE_SEQUENCE s;
  EXPECT_TRUE(s.Init(static_cast<int>(d.size()), simple));
  for (std::size_t i = 0; i < d.size(); ++i) s.Set(static_cast<int>(i) + 1, d[i]);
  return s.IsGraphical();
}

// Sorted degree sequences of every simple graph on n vertices, and of the
// connected ones, by enumerating all edge sets.
struct SimpleGraphs {
  std::set<Degrees> any, connected;
};

SimpleGraphs EnumerateSimpleGraphs(int n) {
  std::vector<std::pair<int, int>> pairs;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) pairs.emplace_back(a, b);
  SimpleGraphs g;
  for (unsigned mask = 0; mask < (1u << pairs.size()); ++mask) {
    Degrees d(n, 0);
    std::vector<int> root(n);
    std::iota(root.begin(), root.end(), 0);
    std::function<int(int)> find = [&](int x) { return root[x] == x ? x : root[x] = find(root[x]); };
    int components = n;
    for (std::size_t e = 0; e < pairs.size(); ++e) {
      if (!(mask >> e & 1u)) continue;
      ++d[pairs[e].first];
      ++d[pairs[e].second];
      const int ra = find(pairs[e].first), rb = find(pairs[e].second);
      if (ra != rb) {
        root[ra] = rb;
        --components;
      }
    }
    std::sort(d.rbegin(), d.rend());
    g.any.insert(d);
    if (components == 1) g.connected.insert(d);
  }
  return g;
}

class DegreeSequenceTest : public TempDirTest {};

TEST_F(DegreeSequenceTest, Examples) {
  EXPECT_TRUE(Check({3, 3, 3, 3}, 1));
  EXPECT_FALSE(Check({3, 1}, 0));
  EXPECT_FALSE(Check({1, 1, 1, 1}, 0));
  EXPECT_FALSE(Check({3, 3, 1, 1}, 1));
  EXPECT_TRUE(Check({3, 3, 1, 1}, 0));
  EXPECT_FALSE(Check({2, 1}, 0));  // odd sum
  EXPECT_TRUE(Check({0}, 1));
  EXPECT_FALSE(Check({2}, 0));  // a loop
  EXPECT_TRUE(Check({2, 2, 2, 0}, 1));  // zero degrees are accepted as they come
  EXPECT_FALSE(Check({2, -2, 2}, 0));
  EXPECT_TRUE(Check({}, 1));
}

TEST_F(DegreeSequenceTest, SortsInPlaceAndCountsEdges) {
  DEGREE_SEQUENCE s;
  ASSERT_TRUE(s.Init(5, 0));
  const Degrees d{1, 3, 2, 4, 2};
  for (int i = 1; i <= 5; ++i) s.Set(i, d[i - 1]);
  EXPECT_TRUE(s.IsGraphical());
  EXPECT_EQ(s.edges, 6);
  Degrees sorted;
  for (int i = 1; i <= 5; ++i) sorted.push_back(s.deg(KPOS, i));
  EXPECT_EQ(sorted, (Degrees{4, 3, 2, 2, 1}));
  // A second Init starts from zero degrees again.
  ASSERT_TRUE(s.Init(3, 0));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.deg(KPOS, i), 0);
}

// Every sequence with n <= 6 and degrees <= 5, in every order, in both modes,
// against the criteria computed independently: simple graphs by enumerating
// all edge sets, multigraphs by the loopless realisation criterion.
TEST_F(DegreeSequenceTest, AllSmallSequencesMatchTheCriteria) {
  long checked = 0;
  for (int n = 1; n <= kMaxN; ++n) {
    const SimpleGraphs graphs = EnumerateSimpleGraphs(n);
    Degrees d(n, 0);
    for (;;) {
      Degrees sorted = d;
      std::sort(sorted.rbegin(), sorted.rend());
      const int sum = std::accumulate(d.begin(), d.end(), 0);
      const bool connectable = sum % 2 == 0 && sum / 2 >= n - 1;
      const bool multigraph = connectable && 2 * sorted[0] <= sum;
      const bool simple = connectable && graphs.any.count(sorted) > 0;
      ASSERT_EQ(Check(d, 0), multigraph) << ::testing::PrintToString(d);
      ASSERT_EQ(Check(d, 1), simple) << ::testing::PrintToString(d);
      // Without zero degrees the test means what its users want: a connected
      // simple graph with these degrees exists.
      if (sorted.back() > 0) {
        ASSERT_EQ(simple, graphs.connected.count(sorted) > 0) << ::testing::PrintToString(d);
      }
      checked += 2;
      int i = 0;
      while (i < n && d[i] == kMaxDegree) d[i++] = 0;
      if (i == n) break;
      ++d[i];
    }
  }
  EXPECT_EQ(checked, 2L * (6 + 36 + 216 + 1296 + 7776 + 46656));
}

}  // namespace
