// Canonical labelling of the graph library: labellings per second for
// molecules of 20, 60 and 100 atoms (hydrogens included), once for irregular
// ring systems with heteroatoms and once for symmetric skeletons (n-alkanes
// and cyclic polyethers), where the search must find automorphisms.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "molgraph/canonical_labelling.h"

namespace {

using karven4::Atom;
using karven4::Bond;
using karven4::MolGraph;

// Hydrogens fill every heavy atom up to its default valence.
void Saturate(MolGraph& g) {
  const int heavy = g.AtomCount();
  for (int i = 0; i < heavy; ++i) {
    const int free = g.GetAtom(i).DefaultValence() - g.BondOrderSum(i);
    for (int k = 0; k < free; ++k) g.AddBond(i, g.AddAtom(Atom("H", 0, 0)), Bond(1));
  }
}

// A random tree of `heavy` C, N, O atoms with a few ring closures, saturated.
MolGraph IrregularWithHeavy(int heavy, unsigned seed) {
  std::mt19937 rng(seed);
  MolGraph g;
  const char* elements[] = {"C", "C", "C", "C", "N", "O"};
  for (int k = 0; k < heavy; ++k) g.AddAtom(Atom(elements[rng() % 6], 0, 0));
  for (int k = 1; k < heavy; ++k) {
    int parent = static_cast<int>(rng() % k);
    for (int tries = 0; tries < 20 && g.BondOrderSum(parent) >= g.GetAtom(parent).DefaultValence() - 1; ++tries) {
      parent = static_cast<int>(rng() % k);
    }
    g.AddBond(parent, k, Bond(1));
  }
  for (int r = 0; r < heavy / 6; ++r) {
    const int a = static_cast<int>(rng() % heavy);
    const int b = static_cast<int>(rng() % heavy);
    if (a != b && g.GetBond(a, b).Value() == 0 && g.BondOrderSum(a) < g.GetAtom(a).DefaultValence() &&
        g.BondOrderSum(b) < g.GetAtom(b).DefaultValence()) {
      g.AddBond(a, b, Bond(1));
    }
  }
  Saturate(g);
  return g;
}

// The first random skeleton that comes to exactly n atoms.
MolGraph Irregular(int n, unsigned seed) {
  for (unsigned s = seed;; ++s) {
    for (int heavy = n / 4; heavy <= n / 2; ++heavy) {
      MolGraph g = IrregularWithHeavy(heavy, s);
      if (g.AtomCount() == n) return g;
    }
  }
}

// n-alkane CkH2k+2 with 3k + 2 as close to n atoms as it comes.
MolGraph Alkane(int n) {
  MolGraph g;
  const int k = (n - 2 + 1) / 3;
  for (int i = 0; i < k; ++i) g.AddAtom(Atom("C", 0, 0));
  for (int i = 1; i < k; ++i) g.AddBond(i - 1, i, Bond(1));
  Saturate(g);
  return g;
}

// Crown ether (CH2CH2O)m, 7 atoms per unit: a ring with 2m-fold symmetry.
MolGraph Crown(int n) {
  MolGraph g;
  const int units = (n + 3) / 7;
  for (int u = 0; u < units; ++u) {
    for (const char* s : {"C", "C", "O"}) g.AddAtom(Atom(s, 0, 0));
  }
  const int ring = g.AtomCount();
  for (int i = 0; i < ring; ++i) g.AddBond(i, (i + 1) % ring, Bond(1));
  Saturate(g);
  return g;
}

void Run(benchmark::State& state, const MolGraph& g) {
  karven4::CanonicalLabeller labeller;
  for (auto _ : state) {
    labeller.Compute(g);
    benchmark::DoNotOptimize(labeller.Labelling()[0]);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["atoms"] = g.AtomCount();
}

void BM_CanonIrregular(benchmark::State& state) { Run(state, Irregular(static_cast<int>(state.range(0)), 7)); }
void BM_CanonAlkane(benchmark::State& state) { Run(state, Alkane(static_cast<int>(state.range(0)))); }
void BM_CanonCrownEther(benchmark::State& state) { Run(state, Crown(static_cast<int>(state.range(0)))); }

// Labelling plus the renumbered copy and its key string, as a duplicate
// check of fragments uses them.
void BM_CanonKeyIrregular(benchmark::State& state) {
  const MolGraph g = Irregular(static_cast<int>(state.range(0)), 7);
  karven4::CanonicalLabeller labeller;
  MolGraph out;
  for (auto _ : state) {
    labeller.Compute(g);
    labeller.ApplyTo(out);
    std::ostringstream key;
    out.Serialize(key);
    benchmark::DoNotOptimize(key.str().size());
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_CanonIrregular)->Arg(20)->Arg(60)->Arg(100);
BENCHMARK(BM_CanonAlkane)->Arg(20)->Arg(60)->Arg(100);
BENCHMARK(BM_CanonCrownEther)->Arg(20)->Arg(60)->Arg(100);
BENCHMARK(BM_CanonKeyIrregular)->Arg(20)->Arg(60)->Arg(100);
BENCHMARK_MAIN();
