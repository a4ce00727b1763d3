// Canonical forms and the duplicate store: throughput on random alkane
// skeletons (C10..C20) and on highly symmetric hard cases, InsertIfNew rates,
// bytes per stored form, and the heap calls per operation once warmed up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/symmetry/can_hash.h"
#include "kernel/symmetry/can_num.h"
#include "kernel/molecule/molecule.h"

// --- heap calls -------------------------------------------------------------
// The program's malloc family is wrapped so that a benchmark can count the
// calls made inside its loop.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}
namespace {
std::atomic<long long> g_heap_calls{0};
}
extern "C" {
void* malloc(size_t n) {
  g_heap_calls.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  g_heap_calls.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  g_heap_calls.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

namespace {

struct Graph {
  int n = 0;
  std::vector<std::array<int, 3>> bonds;  // a, b, multiplicity
  std::vector<int> h;                     // hydrogens per atom (1-based)
  std::string element = "C";
};

// Fills M as the generator does (bonds at their lower atom).
void Fill(const Graph& g, MOLECULE& M) {
  int hydrogens = 0;
  for (int i = 1; i <= g.n; ++i) hydrogens += g.h[static_cast<size_t>(i)];
  M.ReAlloc(static_cast<int16_t>(g.n + hydrogens), static_cast<int16_t>(hydrogens));
  M.name = "bench";
  std::vector<int> valenz(static_cast<size_t>(g.n) + 1, 0);
  for (int i = 1; i <= g.n; ++i) M.nb.X2Used(KPOS, i) = M.mult.X2Used(KPOS, i) = 0;
  int max_bond = 0;
  for (auto [a, b, m] : g.bonds) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    const int len = ++M.nb.X2Used(KPOS, lo);
    M.mult.X2Used(KPOS, lo) = len;
    M.nb(KPOS, lo, len) = static_cast<int16_t>(hi);
    M.mult(KPOS, lo, len) = static_cast<int8_t>(m);
    const int spent = m == 7 ? 1 : m;  // the aromatic mark counts as one here
    valenz[static_cast<size_t>(lo)] += spent;
    valenz[static_cast<size_t>(hi)] += spent;
    max_bond = std::max(max_bond, m);
  }
  int max_valenz = 0;
  for (int i = 1; i <= g.n; ++i) {
    M.atom_names(KPOS, i) = g.element.c_str();
    M.hanz(KPOS, i) = static_cast<int8_t>(g.h[static_cast<size_t>(i)]);
    M.valenz(KPOS, i) = static_cast<int8_t>(valenz[static_cast<size_t>(i)]);
    M.charges(KPOS, i) = 0;
    max_valenz = std::max(max_valenz, valenz[static_cast<size_t>(i)]);
  }
  M.with_charges = M.with_radicals = false;
  M.charge = 0;
  M.max_bond = static_cast<int16_t>(max_bond);
  M.max_valenz = static_cast<int16_t>(max_valenz);
  M.valence_hist.ReAlloc(KPOS, std::max(max_valenz, 1));
  M.valence_hist.Clear();
  for (int i = 1; i <= g.n; ++i)
    if (valenz[static_cast<size_t>(i)] > 0) ++M.valence_hist(KPOS, valenz[static_cast<size_t>(i)]);
  M.valence_hist(KPOS, 1) = static_cast<int16_t>(M.valence_hist(KPOS, 1) + hydrogens);
  M.valence_hist.x1_used = max_valenz;
}

Graph Relabeled(const Graph& g, std::mt19937& rng) {
  std::vector<int> p(static_cast<size_t>(g.n) + 1);
  for (int i = 0; i <= g.n; ++i) p[static_cast<size_t>(i)] = i;
  std::shuffle(p.begin() + 1, p.end(), rng);
  Graph r = g;
  for (int i = 1; i <= g.n; ++i) r.h[static_cast<size_t>(p[static_cast<size_t>(i)])] = g.h[static_cast<size_t>(i)];
  for (auto& b : r.bonds) {
    b[0] = p[static_cast<size_t>(b[0])];
    b[1] = p[static_cast<size_t>(b[1])];
  }
  std::shuffle(r.bonds.begin(), r.bonds.end(), rng);
  return r;
}

// A random alkane skeleton: a random tree of maximum degree 4, hydrogens up
// to valence 4.
Graph RandomAlkane(int n, std::mt19937& rng) {
  Graph g;
  g.n = n;
  g.h.assign(static_cast<size_t>(n) + 1, 4);
  for (int v = 2; v <= n; ++v) {
    int u;
    do {
      u = std::uniform_int_distribution<int>(1, v - 1)(rng);
    } while (g.h[static_cast<size_t>(u)] == 1);
    g.bonds.push_back({u, v, 1});
    --g.h[static_cast<size_t>(u)];
    --g.h[static_cast<size_t>(v)];
  }
  return g;
}

Graph FromEdges(int n, const std::vector<std::pair<int, int>>& edges, int mult, int h) {
  Graph g;
  g.n = n;
  g.h.assign(static_cast<size_t>(n) + 1, h);
  for (auto [a, b] : edges) g.bonds.push_back({a, b, mult});
  return g;
}

// Icosahedron: the 12 points (0, +-1, +-phi) and their cyclic shifts, joined
// at distance 2.
std::vector<std::array<double, 3>> IcosahedronPoints() {
  const double phi = (1 + std::sqrt(5.0)) / 2;
  std::vector<std::array<double, 3>> p;
  for (double s : {-1.0, 1.0})
    for (double t : {-phi, phi}) {
      p.push_back({0, s, t});
      p.push_back({s, t, 0});
      p.push_back({t, 0, s});
    }
  return p;
}

bool Adjacent(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  double d = 0;
  for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
  return std::abs(d - 4.0) < 1e-6;
}

// Dodecahedrane's skeleton: the faces of the icosahedron, joined where they
// share an edge.
Graph Dodecahedrane() {
  const auto p = IcosahedronPoints();
  std::vector<std::array<int, 3>> faces;
  for (int a = 0; a < 12; ++a)
    for (int b = a + 1; b < 12; ++b)
      for (int c = b + 1; c < 12; ++c)
        if (Adjacent(p[a], p[b]) && Adjacent(p[b], p[c]) && Adjacent(p[a], p[c])) faces.push_back({a, b, c});
  std::vector<std::pair<int, int>> edges;
  for (size_t f = 0; f < faces.size(); ++f)
    for (size_t g = f + 1; g < faces.size(); ++g) {
      int shared = 0;
      for (int x : faces[f])
        for (int y : faces[g]) shared += x == y;
      if (shared == 2) edges.emplace_back(static_cast<int>(f) + 1, static_cast<int>(g) + 1);
    }
  return FromEdges(static_cast<int>(faces.size()), edges, 1, 1);
}

// The C60 cage: the truncated icosahedron, one atom per (vertex, neighbour)
// pair of the icosahedron; all 90 bonds aromatic.
Graph C60() {
  const auto p = IcosahedronPoints();
  std::vector<std::pair<int, int>> darts;
  for (int a = 0; a < 12; ++a)
    for (int b = 0; b < 12; ++b)
      if (a != b && Adjacent(p[a], p[b])) darts.emplace_back(a, b);
  auto index = [&](int a, int b) {
    return static_cast<int>(std::find(darts.begin(), darts.end(), std::make_pair(a, b)) - darts.begin()) + 1;
  };
  std::vector<std::pair<int, int>> edges;
  for (auto [a, b] : darts) {
    if (a < b) edges.emplace_back(index(a, b), index(b, a));
    for (auto [c, d] : darts)
      if (c == a && b < d && Adjacent(p[b], p[d])) edges.emplace_back(index(a, b), index(a, d));
  }
  return FromEdges(static_cast<int>(darts.size()), edges, 7, 0);
}

Graph Cubane() {
  std::vector<std::pair<int, int>> edges;
  for (int a = 0; a < 8; ++a)
    for (int k = 0; k < 3; ++k)
      if (a < (a ^ (1 << k))) edges.emplace_back(a + 1, (a ^ (1 << k)) + 1);
  return FromEdges(8, edges, 1, 1);
}

Graph IsolatedAtoms() {
  Graph g = FromEdges(12, {}, 1, 0);
  g.element = "Ar";
  return g;
}

// Random relabelings of a molecule, filled once outside the timed loop.
std::vector<MOLECULE> Copies(const Graph& g, int count, std::mt19937& rng) {
  std::vector<MOLECULE> out(static_cast<size_t>(count));
  for (auto& m : out) Fill(Relabeled(g, rng), m);
  return out;
}

// Random skeletons of lo..hi carbons.
std::vector<MOLECULE> RandomIsomers(int count, int lo, int hi, std::mt19937& rng) {
  std::vector<MOLECULE> out(static_cast<size_t>(count));
  for (auto& m : out) Fill(RandomAlkane(std::uniform_int_distribution<int>(lo, hi)(rng), rng), m);
  return out;
}

// Canonical form of every molecule in turn; heap calls per form once warm.
void RunCanon(benchmark::State& state, std::vector<MOLECULE>& molecules, bool mitAUT) {
  CAN_NUM cn;
  MOLECULE form;
  auto one = [&](MOLECULE& m) {
    cn.Init(KPOS, m.HeavyAtoms());
    cn.RunDefault(&m, mitAUT);
    cn.GetCanonMol(&form);
  };
  for (auto& m : molecules) one(m);  // warm-up
  size_t i = 0;
  const long long before = g_heap_calls.load();
  for (auto _ : state) {
    one(molecules[i]);
    if (++i == molecules.size()) i = 0;
  }
  const long long calls = g_heap_calls.load() - before;
  state.SetItemsProcessed(state.iterations());
  state.counters["heap_calls_per_form"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
  if (mitAUT) {
    std::ostringstream order;
    order << cn.GetAUT().Ordnung(KPOS);
    state.SetLabel("group order " + order.str().substr(0, order.str().size() - 1));
  }
  if (!cn.ok) state.SkipWithError("numbering failed");
}

void BM_CanonRandomC10toC20(benchmark::State& state) {
  std::mt19937 rng(1);
  auto molecules = RandomIsomers(500, 10, 20, rng);
  RunCanon(state, molecules, false);
}
BENCHMARK(BM_CanonRandomC10toC20);

// With the group. A change of degree re-sizes the group's tables, so the
// heap is used whenever the size changes from one molecule to the next.
void BM_CanonRandomC10toC20WithGroup(benchmark::State& state) {
  std::mt19937 rng(1);
  auto molecules = RandomIsomers(500, 10, 20, rng);
  RunCanon(state, molecules, true);
}
BENCHMARK(BM_CanonRandomC10toC20WithGroup);

// One formula, as in a generator run: isomers of C16 with the group.
void BM_CanonRandomC16WithGroup(benchmark::State& state) {
  std::mt19937 rng(5);
  auto molecules = RandomIsomers(500, 16, 16, rng);
  RunCanon(state, molecules, true);
}
BENCHMARK(BM_CanonRandomC16WithGroup);

void BM_CanonHard(benchmark::State& state) {
  std::mt19937 rng(2);
  Graph g;
  switch (state.range(0)) {
    case 0:
      g = Cubane();
      break;
    case 1:
      g = Dodecahedrane();
      break;
    case 2:
      g = C60();
      break;
    default:
      g = IsolatedAtoms();
      break;
  }
  auto molecules = Copies(g, 20, rng);
  RunCanon(state, molecules, true);
}
// 0 cubane, 1 dodecahedrane, 2 C60 cage, 3 twelve equal isolated atoms
BENCHMARK(BM_CanonHard)->DenseRange(0, 3)->ArgName("case");

// InsertIfNew on random C10..C20 skeletons: each molecule once as new and
// then as three relabeled duplicates.
void BM_InsertIfNew(benchmark::State& state) {
  std::mt19937 rng(3);
  std::vector<Graph> graphs;
  for (int i = 0; i < 2000; ++i) graphs.push_back(RandomAlkane(std::uniform_int_distribution<int>(10, 20)(rng), rng));
  std::vector<MOLECULE> stream(graphs.size() * 4);
  for (size_t i = 0; i < graphs.size(); ++i)
    for (int k = 0; k < 4; ++k) Fill(Relabeled(graphs[i], rng), stream[i * 4 + static_cast<size_t>(k)]);
  CANHASH store;
  long long calls = 0, inserts = 0;
  int stored = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store.Init(50000);
    for (int w = 0; w < 200; ++w) store.InsertIfNew(&stream[static_cast<size_t>(w)], false);  // warm-up
    store.Init(50000);
    const long long before = g_heap_calls.load();
    state.ResumeTiming();
    for (auto& m : stream) benchmark::DoNotOptimize(store.InsertIfNew(&m, false));
    state.PauseTiming();
    calls += g_heap_calls.load() - before;
    inserts += static_cast<long long>(stream.size());
    stored = store.Count();
    bytes = store.StoredBytes();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(inserts);
  state.counters["stored"] = stored;
  state.counters["bytes_per_form"] = static_cast<double>(bytes) / std::max(stored, 1);
  state.counters["heap_calls_per_insert"] = static_cast<double>(calls) / static_cast<double>(std::max(inserts, 1LL));
  if (!store.ok) state.SkipWithError("store failed");
}
BENCHMARK(BM_InsertIfNew)->Unit(benchmark::kMillisecond);

// Duplicates only, against a warmed store: the steady state of a run. The
// argument is the carbon count; 0 mixes 10..20.
void BM_InsertIfNewDuplicates(benchmark::State& state) {
  std::mt19937 rng(4);
  const int lo = state.range(0) == 0 ? 10 : static_cast<int>(state.range(0));
  const int hi = state.range(0) == 0 ? 20 : static_cast<int>(state.range(0));
  std::vector<Graph> graphs;
  for (int i = 0; i < 2000; ++i) graphs.push_back(RandomAlkane(std::uniform_int_distribution<int>(lo, hi)(rng), rng));
  CANHASH store;
  store.Init(50000);
  std::vector<MOLECULE> dups(graphs.size());
  for (size_t i = 0; i < graphs.size(); ++i) {
    MOLECULE m;
    Fill(graphs[i], m);
    store.InsertIfNew(&m, false);
    Fill(Relabeled(graphs[i], rng), dups[i]);
  }
  for (auto& m : dups) store.InsertIfNew(&m, false);  // warm-up
  size_t i = 0;
  const long long before = g_heap_calls.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.InsertIfNew(&dups[i], false));
    if (++i == dups.size()) i = 0;
  }
  const long long calls = g_heap_calls.load() - before;
  state.SetItemsProcessed(state.iterations());
  state.counters["heap_calls_per_insert"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
  state.counters["bytes_per_form"] = static_cast<double>(store.StoredBytes()) / std::max(store.Count(), 1);
  if (!store.ok) state.SkipWithError("store failed");
}
BENCHMARK(BM_InsertIfNewDuplicates)->Arg(0)->Arg(16)->ArgName("carbons");

}  // namespace

BENCHMARK_MAIN();
