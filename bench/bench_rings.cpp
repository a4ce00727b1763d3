// Ring and cycle counting over fused polycyclic partial structures, and the
// aromatic bond marks of coronene.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/access/aromat_base.h"
#include "kernel/access/ring_cycle_anz.h"
#include "kernel/access/ring_cycle_search_gen.h"
#include "kernel/molecule/molecule.h"

namespace {

struct Graph {
  int n = 0;
  std::vector<std::pair<int, int>> edges;
};

// Carbon skeleton of fused hexagons whose centres are given in axial
// coordinates of the hexagonal lattice.
Graph Honeycomb(const std::vector<std::pair<int, int>>& centres) {
  std::map<std::pair<long, long>, int> atom_of;
  Graph g;
  std::map<std::pair<int, int>, bool> seen;
  for (auto [q, r] : centres) {
    const double cx = std::sqrt(3.0) * (q + r / 2.0), cy = 1.5 * r;
    int corner[6];
    for (int k = 0; k < 6; ++k) {
      const double a = (60.0 * k + 30.0) * M_PI / 180.0;
      const std::pair<long, long> key{std::lround((cx + std::cos(a)) * 1000), std::lround((cy + std::sin(a)) * 1000)};
      auto it = atom_of.find(key);
      if (it == atom_of.end()) it = atom_of.emplace(key, ++g.n).first;
      corner[k] = it->second;
    }
    for (int k = 0; k < 6; ++k) {
      const int a = std::min(corner[k], corner[(k + 1) % 6]), b = std::max(corner[k], corner[(k + 1) % 6]);
      if (!seen[{a, b}]) {
        seen[{a, b}] = true;
        g.edges.emplace_back(a, b);
      }
    }
  }
  return g;
}

// Perylene: a central hexagon with two naphthalene units on opposite sides (C20).
Graph Perylene() { return Honeycomb({{0, 0}, {1, 0}, {1, -1}, {-1, 0}, {-1, 1}}); }
// A rhombus of 3 x 3 fused hexagons (C30).
Graph Rhombus() {
  std::vector<std::pair<int, int>> c;
  for (int q = 0; q < 3; ++q)
    for (int r = 0; r < 3; ++r) c.emplace_back(q, r);
  return Honeycomb(c);
}

void Fill(const Graph& g, Z_BESCHR& atoms, ACTUAL_FILL& fill) {
  std::vector<int> degree(static_cast<std::size_t>(g.n) + 1, 0);
  for (auto [a, b] : g.edges) ++degree[a], ++degree[b];
  atoms.Init(g.n);
  atoms.radicals.Clear();
  for (int i = 1; i <= g.n; ++i) {
    atoms.names(KPOS, i) = "C";
    atoms.capacities(KPOS, i) = static_cast<uint8_t>(degree[static_cast<std::size_t>(i)]);
    atoms.hydrogens(KPOS, i) = static_cast<uint8_t>(4 - degree[static_cast<std::size_t>(i)]);
    atoms.charges(KPOS, i) = 0;
  }
  fill.Init(g.n, static_cast<int>(g.edges.size()));
  for (auto [a, b] : g.edges) fill.AddBond(a, b, 1);
}

Graph Skeleton(int which) { return which == 20 ? Perylene() : Rhombus(); }

// A skeleton as a partial structure with a search attached, and the two atom
// sets the searches take: every atom, and none.
struct SearchOnSkeleton {
  Graph g;
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
  RING_CYCLE_SEARCH_GEN search;
  BITVEK all, none;

  explicit SearchOnSkeleton(int which) : g(Skeleton(which)) {
    Fill(g, atoms, fill);
    search.AttachGenerator(&fill, nullptr, &atoms);
    all.ReAlloc(KPOS, g.n);
    all.Clear();
    all.Invert();
    none.ReAlloc(KPOS, g.n);
    none.Clear();
  }

  // What the searches through every atom find together.
  long CountThroughEveryAtom(const BITVEK& first, const BITVEK& second, int bound) {
    long found = 0;
    for (int j = 1; j <= g.n; ++j) {
      search.Start(first, second, j, bound, nullptr, true);
      while (search.Next() > 0) ++found;
    }
    return found;
  }
};

// Every ring of every size, each from its lowest atom: what the final test of
// the ring-size restriction does for an entry over all sizes.
void BM_RingsBySize(benchmark::State& state) {
  SearchOnSkeleton s(static_cast<int>(state.range(0)));
  long found = 0;
  for (auto _ : state) {
    found = s.CountThroughEveryAtom(s.all, s.none, s.g.n);
    benchmark::DoNotOptimize(found);
  }
  state.counters["atoms"] = s.g.n;
  state.counters["rings"] = static_cast<double>(found);
}
BENCHMARK(BM_RingsBySize)->Arg(20)->Arg(30)->Unit(benchmark::kMicrosecond);

// Every simple cycle up to the given size.
void BM_CyclesUpTo(benchmark::State& state) {
  SearchOnSkeleton s(static_cast<int>(state.range(0)));
  const int bound = static_cast<int>(state.range(1));
  long found = 0;
  for (auto _ : state) {
    found = s.CountThroughEveryAtom(s.none, s.all, bound);
    benchmark::DoNotOptimize(found);
  }
  state.counters["atoms"] = s.g.n;
  state.counters["cycles"] = static_cast<double>(found);
}
BENCHMARK(BM_CyclesUpTo)->Args({20, 10})->Args({20, 20})->Args({30, 15})->Args({30, 30})->Unit(benchmark::kMicrosecond);

// The restriction module's partial test at a ninth bond (sizes up to n / 2)
// and its final test, with a bounded cycle entry for sizes 3..8 and a ring
// entry for sizes 5..6.
void BM_RingCycleAnz(benchmark::State& state) {
  const Graph g = Skeleton(static_cast<int>(state.range(0)));
  const bool final = state.range(1) != 0;
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
  Fill(g, atoms, fill);
  // A multiple of nine bonds placed, of far more bond units, so that the
  // partial test searches up to n / 2.
  fill.stackCapacity = 1000;
  const int placed = static_cast<int>(g.edges.size()) / 9 * 9;
  while (fill.bondCount > placed) {
    const int k = fill.bondCount;
    fill.RemoveBond(fill.stackFirst(KPOS, k), fill.stackSecond(KPOS, k));
  }
  if (final) Fill(g, atoms, fill);
  RING_CYCLE_ANZ module;
  module.AddCycleEntry(3, 8, 0, 1000);
  module.AddRingEntry(5, 6, 0, 1000);
  module.Init(&fill, nullptr, &atoms);
  module.Prepare(g.n);
  bool ok = true;
  for (auto _ : state) {
    ok = final ? module.TesteStruktur() : module.TesteTeilstruktur();
    benchmark::DoNotOptimize(ok);
  }
  state.counters["atoms"] = g.n;
  state.counters["bonds"] = fill.bondCount;
  state.counters["accepted"] = ok;
}
BENCHMARK(BM_RingCycleAnz)->Args({20, 0})->Args({30, 0})->Args({20, 1})->Args({30, 1})->Unit(benchmark::kMicrosecond);

// Coronene in one Kekule form.
void Coronene(MOLECULE& m) {
  static const int kBonds[][3] = {
      {1, 2, 2},   {2, 3, 1},   {3, 4, 2},   {4, 5, 1},   {5, 6, 2},   {6, 7, 1},   {7, 8, 2},   {8, 9, 1},
      {9, 10, 2},  {10, 11, 1}, {11, 12, 2}, {12, 13, 1}, {13, 14, 2}, {14, 15, 1}, {15, 16, 2}, {16, 17, 1},
      {17, 18, 2}, {18, 19, 1}, {19, 20, 2}, {20, 21, 1}, {21, 22, 2}, {22, 23, 1}, {23, 24, 2}, {1, 18, 1},
      {19, 24, 1}, {3, 20, 1},  {6, 21, 1},  {9, 22, 1},  {12, 23, 1}, {15, 24, 1}};
  const int n = 24;
  m.ReAlloc(static_cast<int16_t>(n + 12), 12);
  std::vector<int> sum(n + 1, 0);
  for (int i = 1; i <= n; ++i) m.nb.X2Used(KPOS, i) = m.mult.X2Used(KPOS, i) = 0;
  for (const auto& b : kBonds) {
    const int lo = std::min(b[0], b[1]), hi = std::max(b[0], b[1]);
    const int k = ++m.nb.X2Used(KPOS, lo);
    m.mult.X2Used(KPOS, lo) = k;
    m.nb(KPOS, lo, k) = static_cast<int16_t>(hi);
    m.mult(KPOS, lo, k) = static_cast<int8_t>(b[2]);
    sum[lo] += b[2];
    sum[hi] += b[2];
  }
  for (int i = 1; i <= n; ++i) {
    m.atom_names(KPOS, i) = "C";
    m.valenz(KPOS, i) = static_cast<int8_t>(sum[i]);
    m.hanz(KPOS, i) = static_cast<int8_t>(4 - sum[i]);
    m.charges(KPOS, i) = 0;
  }
  m.radicals.Clear();
}

void BM_MarkAromaticCoronene(benchmark::State& state) {
  MOLECULE m;
  Coronene(m);
  AROMAT_BASE a;
  a.Init(&m);
  VEK_2D<int8_t> table = m.mult;
  int marked = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.MarkiereAromaten(table, m.nb));
  }
  for (int i = 1; i <= 24; ++i)
    for (int k = 1; k <= m.nb.X2Used(KPOS, i); ++k) marked += table(KPOS, i, k) == 7;
  state.counters["marked_bonds"] = marked;
}
BENCHMARK(BM_MarkAromaticCoronene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
