// The embedding search with its tester over finished molecules: a chain of
// six carbons and a ring of six carbons in molecules of 20 to 40 carbons,
// time per Next against the molecule's size.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/substructure/subsearch.h"
#include "kernel/substructure/substr_inp.h"

namespace {

// n/10 units, each a cyclohexane ring followed by a chain of four carbons
// that leads to the next ring: C20 to C40 with rings and chains alike.
void RingsAndChains(MOLECULE& mol, int n) {
  mol.ReAlloc(static_cast<int16_t>(n), 0);
  mol.name = "rings_and_chains";
  for (int i = 1; i <= n; ++i) {
    mol.atom_names(KPOS, i) = "C";
    mol.nb.X2Used(KPOS, i) = 0;
    mol.mult.X2Used(KPOS, i) = 0;
    mol.valenz(KPOS, i) = 0;
  }
  auto bond = [&](int a, int b) {
    const int k = ++mol.nb.X2Used(KPOS, a);
    mol.mult.X2Used(KPOS, a) = k;
    mol.nb(KPOS, a, k) = static_cast<int16_t>(b);
    mol.mult(KPOS, a, k) = 1;
    ++mol.valenz(KPOS, a);
    ++mol.valenz(KPOS, b);
  };
  for (int u = 0; u * 10 < n; ++u) {
    const int r = u * 10;  // ring atoms r+1..r+6, chain r+7..r+10
    for (int k = 1; k <= 6; ++k) bond(r + k, r + (k % 6) + 1);
    bond(r + 4, r + 7);
    for (int k = 7; k < 10; ++k) bond(r + k, r + k + 1);
    if (r + 11 <= n) bond(r + 10, r + 1);
  }
  for (int i = 1; i <= n; ++i) mol.hanz(KPOS, i) = static_cast<int8_t>(4 - mol.valenz(KPOS, i));
}

// Six carbons bonded in a row, closed to a ring when `ring`.
std::string SixCarbons(bool ring) {
  std::string text = std::string("KARVEN_SUBSTR_FILE 401\n") + (ring ? "ring6" : "chain6") + "\nATOMANZ 6\nATOMLIST\n";
  for (int i = 0; i < 6; ++i) text += "1 C no NO 4\n";
  text += "ADJLIST\n";
  for (int i = 1; i <= 6; ++i)
    for (int j = i + 1; j <= 6; ++j) text += (j == i + 1 || (ring && i == 1 && j == 6)) ? "1 1\n" : "1 0\n";
  text += "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nAROMATIC_RING_RESTR 0\nRING_RESTR 0\nSUB_SETS 0\n"
          "WITH_2D_COORDINATES NO\nCLOSED NO\n";
  return text;
}

void Embeddings(benchmark::State& state, bool ring) {
  MOLECULE mol;
  RingsAndChains(mol, static_cast<int>(state.range(0)));
  std::istringstream in(SixCarbons(ring));
  SUBSTR_INP pattern;
  in >> pattern;
  if (!pattern.read_ok || !pattern.TesteInput()) {
    state.SkipWithError("pattern not read");
    return;
  }
  SUBSEARCH search;
  search.accept_mode = 3;
  search.SetStructure(&pattern, nullptr, nullptr, nullptr, &mol);
  long long nexts = 0, found = 0;
  for (auto _ : state) {
    search.Init(&pattern, &mol, nullptr, nullptr, nullptr, 0, 0, nullptr);
    pattern.ClearEmbeddings();
    for (;;) {
      ++nexts;
      if (search.Next() == 0) break;
      ++found;
    }
  }
  state.counters["embeddings"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
  state.counters["Next"] = benchmark::Counter(static_cast<double>(nexts), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmbeddingsChain6(benchmark::State& state) { Embeddings(state, false); }
void BM_EmbeddingsRing6(benchmark::State& state) { Embeddings(state, true); }
BENCHMARK(BM_EmbeddingsChain6)->Arg(20)->Arg(30)->Arg(40);
BENCHMARK(BM_EmbeddingsRing6)->Arg(20)->Arg(30)->Arg(40);

}  // namespace

BENCHMARK_MAIN();
