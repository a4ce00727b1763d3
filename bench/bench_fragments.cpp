// The fragment generator under twelve reactions (C, N, O ionised to radical
// cations; the simple cleavages of single bonds between two of them from the
// radical-cation site): fragments per second and the peak of heap bytes held
// during one whole enumeration, for a C10 and a C20 molecule (an alcohol with
// a methyl branch and a ketone group, hydrogens explicit).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "molgraph/fragment_gener.h"

namespace {

std::atomic<long long> g_heldBytes{0};
std::atomic<long long> g_peakBytes{0};

void NoteAllocated(void* p) {
  if (p == nullptr) return;
  const long long now = g_heldBytes += static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peakBytes.load();
  while (now > peak && !g_peakBytes.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  NoteAllocated(p);
  return p;
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_heldBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using karven4::Atom;
using karven4::AtomTypeStd;
using karven4::Bond;
using karven4::BondType;
using karven4::DrafoSubstr;
using karven4::FragmentGener;
using karven4::MolGraph;
using karven4::Reaction;

void Saturate(MolGraph& g) {
  const int heavy = g.AtomCount();
  for (int i = 0; i < heavy; ++i) {
    int sum = 0;
    for (const Bond& b : g.NeighbourBonds(i)) sum += b.Value();
    const int free = g.GetAtom(i).DefaultValence() - sum;
    for (int k = 0; k < free; ++k) g.AddBond(i, g.AddAtom(Atom("H", 0, 0)), Bond(1));
  }
}

// A chain of `carbons` carbons with a methyl on the third, a C=O on the
// fifth and an OH at the end.
MolGraph Molecule(int carbons) {
  MolGraph g;
  const int chain = carbons - 1;
  for (int k = 0; k < chain; ++k) g.AddAtom(Atom("C", 0, 0));
  for (int k = 1; k < chain; ++k) g.AddBond(k - 1, k, Bond(1));
  g.AddBond(2, g.AddAtom(Atom("C", 0, 0)), Bond(1));
  g.AddBond(4, g.AddAtom(Atom("O", 0, 0)), Bond(2));
  g.AddBond(chain - 1, g.AddAtom(Atom("O", 0, 0)), Bond(1));
  Saturate(g);
  return g;
}

DrafoSubstr Pattern(const std::vector<Atom>& atoms, bool bonded) {
  DrafoSubstr p;
  for (const Atom& a : atoms) p.AddAtom(AtomTypeStd(a));
  if (bonded) p.AddBond(0, 1, BondType(BondType::kSingle));
  return p;
}

void AddReactions(FragmentGener& gen) {
  const char* heavy[] = {"C", "N", "O"};
  for (const char* x : heavy) {
    gen.ionisationReactions.emplace_back(Pattern({Atom(x, 0, 0)}, false), Pattern({Atom(x, 1, 1)}, false));
  }
  for (const char* x : heavy) {
    for (const char* y : heavy) {
      gen.fragmentationReactions.emplace_back(Pattern({Atom(x, 1, 1), Atom(y, 0, 0)}, true),
                                              Pattern({Atom(x, 0, 1), Atom(y, 1, 0)}, false));
    }
  }
}

void BM_FragmentGener(benchmark::State& state) {
  // On the heap: the generator holds several graphs and a labeller.
  const auto owned = std::make_unique<FragmentGener>();
  FragmentGener& gen = *owned;
  AddReactions(gen);
  gen.molecule = Molecule(static_cast<int>(state.range(0)));
  long long fragments = 0;
  long long peak = 0;
  int perRun = 0;
  for (auto _ : state) {
    const long long before = g_heldBytes.load();
    g_peakBytes = before;
    perRun = 0;
    for (gen.First(); !gen.IsDone(); gen.Next()) ++perRun;
    fragments += perRun;
    peak = std::max(peak, g_peakBytes.load() - before);
  }
  state.counters["fragments"] = perRun;
  state.counters["fragments_per_s"] = benchmark::Counter(static_cast<double>(fragments), benchmark::Counter::kIsRate);
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
}

BENCHMARK(BM_FragmentGener)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
