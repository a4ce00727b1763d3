// Substructure work that runs per formula or per structure: the branch search
// over a finished molecule and the reading of a substructure file.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "kernel/restrictions/branch_search.h"
#include "kernel/substructure/substr_inp.h"

namespace {

// A comb: a chain of `spine` carbons, each but the ends carrying a methyl.
void Comb(MOLECULE& mol, int spine) {
  // The two chain ends carry no methyl, so a spine of 12 gives 12 + 10 = 22 atoms.
  const int n = spine + (spine - 2);
  mol.ReAlloc(static_cast<int16_t>(n), 0);
  mol.name = "comb";
  for (int i = 1; i <= n; ++i) {
    mol.atom_names(KPOS, i) = "C";
    mol.nb.X2Used(KPOS, i) = 0;
    mol.mult.X2Used(KPOS, i) = 0;
  }
  auto bond = [&](int a, int b) {
    // A bond is entered once, in the row of its first atom, whereas the valence rises at both
    // atoms. Both loops below pass the lower number first.
    const int k = ++mol.nb.X2Used(KPOS, a);
    mol.mult.X2Used(KPOS, a) = k;
    mol.nb(KPOS, a, k) = static_cast<int16_t>(b);
    mol.mult(KPOS, a, k) = 1;
    ++mol.valenz(KPOS, a);
    ++mol.valenz(KPOS, b);
  };
  for (int i = 1; i < spine; ++i) bond(i, i + 1);
  // Methyls are numbered after the spine: carbon 2 gets atom 13, carbon 11 gets atom 22.
  for (int i = 2; i < spine; ++i) bond(i, spine + i - 1);
  // This needs the finished valences: chain ends and methyls get 3 hydrogens, inner spine carbons
  // 1.
  for (int i = 1; i <= n; ++i) mol.hanz(KPOS, i) = static_cast<int8_t>(4 - mol.valenz(KPOS, i));
}

void BM_BranchSearchComb(benchmark::State& state) {
  MOLECULE mol;
  Comb(mol, 12);
  ARRAY<STRING_TG> names;
  names.ReAlloc(KPOS, 1);
  names.x1_used = 1;
  names(KPOS, 1) = "C";
  VEK_1D<int16_t> counts;
  counts.ReAlloc(KPOS, 1);
  counts.x1_used = 1;
  counts(KPOS, 1) = static_cast<int16_t>(state.range(0));
  BRANCH_SEARCH search;
  search.Init(nullptr, nullptr, nullptr, &mol, &names, nullptr, counts, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr, 0, 0);
  long branches = 0;
  for (auto _ : state) {
    // Without the restart a later pass would not begin the search anew; the count runs on over the
    // passes and is divided by their number at the end.
    search.restart = true;
    bool open = false;
    while (search.Next(open) > 0) ++branches;
  }
  state.counters["branches/pass"] =
      benchmark::Counter(static_cast<double>(branches) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BranchSearchComb)->Arg(3)->Arg(5)->Arg(7);

void BM_ReadSubstructureText(benchmark::State& state) {
  std::string text = "KARVEN_SUBSTR_FILE 401\nring\nATOMANZ 12\nATOMLIST\n";
  for (int i = 0; i < 12; ++i) text += "2 C no NO 4 N no NO 3\n";
  text += "ADJLIST\n";
  // One line for each pair i < j, 66 in all: the 11 pairs of consecutive atoms get the longer
  // entry, the other 55 the short one.
  for (int i = 1; i <= 12; ++i)
    for (int j = i + 1; j <= 12; ++j) text += j == i + 1 ? "2 1 2\n" : "1 0\n";
  text += "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nAROMATIC_RING_RESTR 0\nRING_RESTR 0\nSUB_SETS 0\n"
          "WITH_2D_COORDINATES NO\nCLOSED NO\n";
  for (auto _ : state) {
    // The text is built once outside the loop, but a stream that has been read is used up, so each
    // pass needs its own.
    std::istringstream in(text);
    SUBSTR_INP s;
    in >> s;
    benchmark::DoNotOptimize(s.read_ok);
  }
}
BENCHMARK(BM_ReadSubstructureText);

}  // namespace

BENCHMARK_MAIN();
