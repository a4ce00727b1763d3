// KBF store: appends per second into one block and across mixed formulas,
// and read-back per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kbf/kbf.h"

namespace {

// Measures how fast molecule records are appended to a store file and read back, with this many
// records per file. One writer alternates two isomers of a single formula, the other strings
// together random runs of 24 formulas. The append benchmarks time a writer; the read-back ones
// call it once before timing starts, then time opening the store and fetching every record. Each
// benchmark works on its own temporary file and removes it at the end.
constexpr int kRecords = 100000;

// The process id in the name keeps two benchmark processes running at once from writing to the
// same file.
std::string ScratchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("bench_kbf_") + std::to_string(getpid()) + "_" + name))
      .string();
}

// An alkane chain CnH(2n+2) with one branch at atom 1 when n > 3.
Molecule Alkane(int n, bool branched) {
  Molecule m;
  const int h = 2 * n + 2;
  m.allocate(2, n, h);
  m.setTypeC(2);
  m.setAtomC(n);
  m.setHC(h);
  m.atomType(0).set("C", 4, 0, static_cast<uint32_t>(n));
  m.atomType(1).set("H", 1, 0, static_cast<uint32_t>(h));
  m.clearCtab();
  std::vector<int> degree(static_cast<size_t>(n), 0);
  for (int i = 1; i < n; ++i) {
    // The last carbon moves from the chain end to atom 1: for n = 6 the chain is 0-1-2-3-4 and
    // atom 5 hangs on 1. Without the n > 3 condition, n = 2 would bond atom 1 to itself.
    const int parent = branched && i == n - 1 && n > 3 ? 1 : i - 1;
    m.Ctab(parent, i).order = 1;
    ++degree[static_cast<size_t>(parent)];
    ++degree[static_cast<size_t>(i)];
  }
  // Hydrogens fill the four valences: 3 on a chain end, 2 inside, 1 at the branch, which adds up
  // to 2n + 2.
  for (int i = 0; i < n; ++i) m.atom(i).set(0, 4 - degree[static_cast<size_t>(i)], 0);
  m.setMolName(branched ? "branched" : "chain");
  return m;
}

// An alcohol CnH(2n+1)OH: a second type list per n.
Molecule Alcohol(int n) {
  // Carbons are atoms 0 to n - 1 and the oxygen is atom n. The hydroxyl hydrogen is part of h: 2n
  // + 1 on the carbons plus one.
  Molecule m;
  const int h = 2 * n + 2;
  m.allocate(3, n + 1, h);
  m.setTypeC(3);
  m.setAtomC(n + 1);
  m.setHC(h);
  m.atomType(0).set("C", 4, 0, static_cast<uint32_t>(n));
  m.atomType(1).set("O", 2, 0, 1);
  m.atomType(2).set("H", 1, 0, static_cast<uint32_t>(h));
  m.clearCtab();
  // Runs up to and including n, so the last bond joins carbon n - 1 to the oxygen.
  for (int i = 1; i <= n; ++i) m.Ctab(i - 1, i).order = 1;
  for (int i = 0; i < n; ++i) m.atom(i).set(0, i == 0 ? 3 : 2, 0);
  m.atom(n).set(1, 1, 0);
  if (n == 1) m.atom(0).set(0, 3, 0);
  m.setMolName("alcohol");
  return m;
}

void WriteOneBlock(const std::string& path) {
  const Molecule a = Alkane(6, false);
  const Molecule b = Alkane(6, true);
  KBF store;
  store.open(path, 15);
  for (int k = 0; k < kRecords; ++k) store.addMolecule(k % 2 ? a : b);
}

// Runs of 1 to 20 records of one formula, formulas drawn from 24.
void WriteMixed(const std::string& path) {
  std::vector<Molecule> kinds;
  for (int n = 2; n <= 13; ++n) {
    kinds.push_back(Alkane(n, false));
    kinds.push_back(Alcohol(n));
  }
  // The fixed seed gives the same sequence of formulas and run lengths in every call, so
  // iterations do equal work.
  std::mt19937 rng(5);
  KBF store;
  store.open(path, 15);
  for (int k = 0; k < kRecords;) {
    const Molecule& m = kinds[rng() % kinds.size()];
    // k advances here, not in the outer loop, and its limit cuts the last run short so that
    // exactly kRecords are written.
    for (int run = 1 + static_cast<int>(rng() % 20); run > 0 && k < kRecords; --run, ++k) store.addMolecule(m);
  }
}

void BM_AppendOneBlock(benchmark::State& state) {
  const std::string path = ScratchFile("one_block.kbf");
  for (auto _ : state) WriteOneBlock(path);
  state.SetItemsProcessed(state.iterations() * kRecords);
  std::filesystem::remove(path);
}
BENCHMARK(BM_AppendOneBlock)->Unit(benchmark::kMillisecond);

void BM_AppendMixedFormulas(benchmark::State& state) {
  const std::string path = ScratchFile("mixed.kbf");
  for (auto _ : state) WriteMixed(path);
  state.SetItemsProcessed(state.iterations() * kRecords);
  // Reopened after timing to count the blocks in the file the last iteration left.
  KBF store;
  store.open(path, 9);
  state.counters["blocks"] = store.blockC();
  store.close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_AppendMixedFormulas)->Unit(benchmark::kMillisecond);

void ReadBack(benchmark::State& state, void (*write)(const std::string&), const char* name) {
  const std::string path = ScratchFile(name);
  write(path);
  Molecule m;
  for (auto _ : state) {
    // Made anew in each iteration, so opening the store is part of the measured time, while m is
    // kept and refilled.
    KBF store;
    store.open(path, 9);
    for (unsigned long n = 0; n < store.molC(); ++n) store.getMolecule(n, m);
    if (store.fail() != 0) state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  std::filesystem::remove(path);
}

void BM_ReadBackOneBlock(benchmark::State& state) { ReadBack(state, WriteOneBlock, "read_one.kbf"); }
BENCHMARK(BM_ReadBackOneBlock)->Unit(benchmark::kMillisecond);

void BM_ReadBackMixedFormulas(benchmark::State& state) { ReadBack(state, WriteMixed, "read_mixed.kbf"); }
BENCHMARK(BM_ReadBackMixedFormulas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
