// The installation's electron-impact mechanisms (data/rxn) on the shared structures: the time the fragment
// generator takes for all fragments of one structure, and the fragment counts, for the structures of 20
// heavy atoms and for all of them. The target: a structure of 20 heavy atoms under a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "workbench/fragment_ranking.h"
#include "kernel/files/molfile.h"
#include "molgraph_convert/ms_molecule_convert.h"

namespace {

namespace fs = std::filesystem;

struct Structure {
  std::string title;
  MOLECULE molecule;
  int heavy = 0;
};

std::vector<Structure> ReadStructures() {
  const std::string path = KARVEN_INSTALLATION_STRUCTURES;
  VEK_1D<int32_t> positions;
  const int records = IndexSDFile(path.c_str(), positions);
  std::vector<Structure> out;
  std::ifstream titles(path, std::ios::binary);
  for (int i = 1; i <= records; ++i) {
    Structure s;
    if (!ReadMolfile(s.molecule, path.c_str(), positions(KPOS, i))) continue;
    titles.seekg(positions(KPOS, i));
    std::getline(titles, s.title);
    karven4::MolecularGraph<karven4::Atom, karven4::Bond> g;
    MsMoleculeConvert(s.molecule, g);
    for (int a = 0; a < g.AtomCount(); ++a) s.heavy += g.GetAtom(a).Symbol() != std::string("H") ? 1 : 0;
    out.push_back(std::move(s));
  }
  return out;
}

const std::vector<Structure>& Structures() {
  static const std::vector<Structure> all = ReadStructures();
  return all;
}

void Fill(karven4::FragmentGener& generator) {
  const ReactionSet set = LoadReactions(KARVEN_INSTALLATION_RXN, false);
  generator.ionisationReactions = set.ionisations;
  generator.fragmentationReactions = set.fragmentations;
}

long Fragments(karven4::FragmentGener& generator, const MOLECULE& m) {
  karven4::MolecularGraph<karven4::Atom, karven4::Bond> g;
  MsMoleculeConvert(m, g);
  generator.molecule = g;
  long n = 0;
  for (generator.First(); !generator.IsDone(); generator.Next()) ++n;
  return n;
}

// All fragments of each structure of exactly 20 heavy atoms, one structure per iteration.
void BM_Mechanisms20HeavyAtoms(benchmark::State& state) {
  std::vector<const Structure*> list;
  for (const Structure& s : Structures())
    if (s.heavy == 20) list.push_back(&s);
  if (list.empty()) {
    state.SkipWithError("no structure of 20 heavy atoms");
    return;
  }
  karven4::FragmentGener generator;
  Fill(generator);
  std::size_t k = 0;
  long most = 0;
  for (auto _ : state) {
    most = std::max(most, Fragments(generator, list[k % list.size()]->molecule));
    ++k;
  }
  state.counters["structures"] = static_cast<double>(list.size());
  state.counters["most_fragments"] = static_cast<double>(most);
}
BENCHMARK(BM_Mechanisms20HeavyAtoms)->Unit(benchmark::kMillisecond);

// Every shared structure once per iteration: the time for all, and the largest fragment count.
void BM_MechanismsAllSharedStructures(benchmark::State& state) {
  karven4::FragmentGener generator;
  Fill(generator);
  long most = 0, total = 0;
  for (auto _ : state) {
    total = 0;
    for (const Structure& s : Structures()) {
      const long n = Fragments(generator, s.molecule);
      most = std::max(most, n);
      total += n;
    }
  }
  state.counters["structures"] = static_cast<double>(Structures().size());
  state.counters["fragments"] = static_cast<double>(total);
  state.counters["most_fragments"] = static_cast<double>(most);
}
BENCHMARK(BM_MechanismsAllSharedStructures)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
