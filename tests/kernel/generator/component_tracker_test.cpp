// The component tracker against components recomputed from scratch, and the
// core's connected-only search against its full output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core_pass.h"
#include "kernel/generator/component_tracker.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

// A multigraph built and torn down last in, first out, with its components
// found by a fresh search at every step of a build.
struct Graph {
  int n = 0;
  std::vector<int> capacity;  // 1-based
  std::vector<std::vector<int>> mult;
  struct Bond {
    int i, j, m;
  };
  std::vector<Bond> bonds;

  int Free(int a) const {
    int used = 0;
    for (int b = 1; b <= n; ++b) used += mult[a][b];
    return capacity[a] - used;
  }
  std::vector<int> Components(int& count) const {
    std::vector<int> comp(n + 1, 0);
    count = 0;
    for (int s = 1; s <= n; ++s) {
      if (comp[s] != 0) continue;
      ++count;
      std::vector<int> stack{s};
      comp[s] = count;
      while (!stack.empty()) {
        const int a = stack.back();
        stack.pop_back();
        for (int b = 1; b <= n; ++b)
          if (mult[a][b] > 0 && comp[b] == 0) {
            comp[b] = count;
            stack.push_back(b);
          }
      }
    }
    return comp;
  }
  // The components and free valences of the graph as it stands, found afresh; a step asks about several
  // bonds of one graph, so they are found once per step.
  struct State {
    int count = 0;
    std::vector<int> comp;  // 1-based
    std::vector<int> free;  // 1-based
    int totalFree = 0;
  };
  State Now() const {
    State st;
    st.comp = Components(st.count);
    st.free.assign(n + 1, 0);
    for (int a = 1; a <= n; ++a) {
      st.free[a] = Free(a);
      st.totalFree += st.free[a];
    }
    return st;
  }
  // Whether adding i-j=m leaves a saturated component short of all atoms,
  // or too few bond orders to join what is left apart.
  bool Strands(const State& st, int i, int j, int m) const {
    int free = -2 * m;
    int size = 0;
    const int total = st.totalFree - 2 * m;
    for (int a = 1; a <= n; ++a) {
      if (st.comp[a] == st.comp[i] || st.comp[a] == st.comp[j]) {
        free += st.free[a];
        ++size;
      }
    }
    const int after = st.count - (st.comp[i] == st.comp[j] ? 0 : 1);
    return (free == 0 && size < n) || total / 2 < after - 1;
  }
};

struct BuildCounts {
  int stranded = 0;
  int kept = 0;
};

// Random builds and tear-downs of `rounds` graphs of nMin..nMax atoms with
// capacities capMin..capMax; after every step the tracker must agree with
// components found afresh, asked about at most `asked` of the bonds that fit.
void CheckRandomBuilds(std::mt19937& rng, int rounds, int nMin, int nMax, int capMin, int capMax,
                       std::size_t asked, BuildCounts& counts) {
  for (int round = 0; round < rounds; ++round) {
    Graph g;
    g.n = nMin + static_cast<int>(rng() % static_cast<unsigned>(nMax - nMin + 1));
    g.capacity.assign(g.n + 1, 0);
    std::vector<uint8_t> capacity(g.n + 1, 0);
    for (int a = 1; a <= g.n; ++a) {
      g.capacity[a] = capMin + static_cast<int>(rng() % static_cast<unsigned>(capMax - capMin + 1));
      capacity[a] = static_cast<uint8_t>(g.capacity[a]);
    }
    g.mult.assign(g.n + 1, std::vector<int>(g.n + 1, 0));
    COMPONENT_TRACKER t;
    // Sized for another structure first: Reset must not depend on it.
    t.Size(g.n % 2 == 0 ? g.n : 40);
    t.Reset(capacity.data(), g.n);
    for (int step = 0; step < 60; ++step) {
      const Graph::State now = g.Now();
      ASSERT_EQ(t.Connected(), now.count == 1) << "n " << g.n << " round " << round << " step " << step;
      // Bonds that fit are asked about before one is placed or the newest removed.
      std::vector<Graph::Bond> fits;
      for (int i = 1; i <= g.n; ++i)
        for (int j = i + 1; j <= g.n; ++j)
          for (int m = 1; m <= 3; ++m)
            if (g.mult[i][j] == 0 && now.free[i] >= m && now.free[j] >= m) fits.push_back({i, j, m});
      std::shuffle(fits.begin(), fits.end(), rng);
      for (std::size_t k = 0; k < fits.size() && k < asked; ++k) {
        const Graph::Bond& b = fits[k];
        const bool expected = g.Strands(now, b.i, b.j, b.m);
        ASSERT_EQ(t.Strands(b.i, b.j, b.m), expected) << b.i << "-" << b.j << "=" << b.m << " n " << g.n;
        ++(expected ? counts.stranded : counts.kept);
      }
      if (!fits.empty() && (g.bonds.empty() || rng() % 3 != 0)) {
        const Graph::Bond b = fits[rng() % fits.size()];
        g.mult[b.i][b.j] = g.mult[b.j][b.i] = b.m;
        g.bonds.push_back(b);
        t.AddBond(b.i, b.j, b.m);
      } else if (!g.bonds.empty()) {
        const Graph::Bond b = g.bonds.back();
        g.bonds.pop_back();
        g.mult[b.i][b.j] = g.mult[b.j][b.i] = 0;
        t.RemoveBond(b.m);
      }
    }
  }
}

// Small structures: every bond that fits is asked about.
TEST(ComponentTracker, AgreesWithFreshComponentsThroughRandomBuilds) {
  std::mt19937 rng(20261216);
  BuildCounts counts;
  CheckRandomBuilds(rng, 300, 2, 10, 1, 4, 1000, counts);
  // Both answers were met often enough to mean something.
  EXPECT_GT(counts.stranded, 1000);
  EXPECT_GT(counts.kept, 1000);
}

// The tracker keeps structures of up to COMPONENT_TRACKER::kFrameAtoms atoms
// with a capacity sum up to 255 in one form and all others in another: both
// sides of each limit.
TEST(ComponentTracker, AgreesWithFreshComponentsOnBothSidesOfItsSizeLimits) {
  const int limit = COMPONENT_TRACKER::kFrameAtoms;
  struct Case {
    const char* what;
    int nMin, nMax, capMin, capMax;
  };
  const Case cases[] = {
      {"at the atom limit", limit - 1, limit, 1, 4},
      {"above the atom limit", limit + 1, limit + 6, 1, 4},
      {"capacity sum above 255", limit - 1, limit, 9, 12},
      {"capacity sum near 255", 20, 20, 12, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(7 + static_cast<unsigned>(c.nMin + c.capMin));
    BuildCounts counts;
    CheckRandomBuilds(rng, 8, c.nMin, c.nMax, c.capMin, c.capMax, 15, counts);
    EXPECT_GT(counts.kept, 60);
    // Long chains of bonds strand small parts only with small capacities.
    if (c.capMax <= 4) {
      EXPECT_GT(counts.stranded, 20);
    }
  }
}

class ConnectedOnly : public testing_support::TempDirTest {};

// Pruning changes how the search gets there, never what it finds: the
// connected structures of the full search, in the same order.
TEST_F(ConnectedOnly, GivesTheConnectedStructuresOfTheFullSearchInOrder) {
  int connectedTotal = 0;
  int droppedTotal = 0;
  for (const RandomPass& pass : MakeRandomPasses(7, 150)) {
    for (int method : {1, 2}) {
      SCOPED_TRACE(pass.Describe() + " method " + std::to_string(method));
      PassOptions options;
      options.maxBond = pass.maxBond;
      options.method = method;
      if (method == 2) options.checkPositions = {2, 3, 5};
      CorePass full;
      ASSERT_TRUE(full.SetUp(pass.states, options));
      std::vector<Structure> expected;
      for (const Structure& s : full.RunAll()) {
        if (IsConnected(s))
          expected.push_back(s);
        else
          ++droppedTotal;
      }
      options.connectedOnly = true;
      CorePass pruned;
      ASSERT_TRUE(pruned.SetUp(pass.states, options));
      std::vector<Structure> got;
      while (pruned.NextStructure()) {
        got.push_back(pruned.FromMolecule());
        // The driver's connectivity verdict comes from the core's tracker.
        EXPECT_TRUE(pruned.core.Components().Connected()) << Describe(got.back());
      }
      ASSERT_EQ(got, expected);
      connectedTotal += static_cast<int>(got.size());
    }
  }
  EXPECT_GT(connectedTotal, 500);
  EXPECT_GT(droppedTotal, 500);
}

}  // namespace
}  // namespace core_test
