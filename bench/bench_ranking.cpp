// The two rankings of generated structures: structures rated per second for 1000 isomers of C8H16O against
// 20 fragment substructures (the ranking by substructures) and under 5 mechanisms (3 ionisations and 2
// simple cleavages, the ranking by fragmentation), on a spectrum made of the isotope patterns of a few
// fragments. Runs in a temporary installation with the built-in atom table.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pattern_spectrum.h"
#include "workbench/fragment_ranking.h"
#include "workbench/substructure_ranking.h"
#include "handover/msgeninp.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/program_tables.h"

namespace {

namespace fs = std::filesystem;

// A substructure of plain atoms and bonds (1-based pairs with their multiplicity).
void WriteSub(const std::string& path, const std::vector<std::pair<std::string, int>>& atoms,
              const std::vector<std::tuple<int, int, int>>& bonds) {
  std::ofstream out(path, std::ios::binary);
  // The file's stem becomes the first line, so chain3.sub starts with "chain3"; the atom count is
  // written ahead of the atom lines.
  out << fs::path(path).stem().string() << "\nATOMANZ " << atoms.size() << "\nATOMLIST\n";
  for (const auto& [symbol, valence] : atoms) out << "1 " << symbol << " no NO " << valence << "\n";
  out << "ADJLIST\n";
  const int n = static_cast<int>(atoms.size());
  // One line goes out for each atom pair i < j, bonded or not, so n atoms give n(n-1)/2 lines in a
  // fixed order. A chain of three carbons has the pairs 1-2, 1-3 and 2-3 and writes orders 1, 0
  // and 1.
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      int order = 0;
      // A bond matches whichever of its atoms is named first; a pair listed twice would take the
      // order of its last entry.
      for (const auto& [a, b, o] : bonds)
        if ((a == i && b == j) || (a == j && b == i)) order = o;
      out << "1 " << order << "\n";
    }
  out << "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n";
}

const char* const kReactions[] = {"ionise_c.rxn", "ionise_n.rxn", "ionise_o.rxn", "cleave_cc.rxn", "cleave_oc.rxn"};

// Input shared by both rankings, together with the temporary directory it is built in. The object
// owns that directory: the constructor fills it and the destructor deletes it.
struct Setup {
  std::string root;
  std::vector<MOLECULE> isomers;
  TranSpec spectrum;
  std::vector<std::string> fragments;

  Setup() {
    // The process id keeps benchmark processes running at the same time in separate directories.
    // The closing slash matters because subdirectory names are appended to root as plain text.
    root = (fs::temp_directory_path() / ("karven_bench_ranking_" + std::to_string(::getpid()))).string() + "/";
    fs::create_directories(root + "bin");
    ms_paths.Init(root, "bench");
    ms_paths.continue_fl = true;
    program_atoms.read_default();
    ms_paths.fragments_dir = root + "fragments/";
    ms_paths.rxn_dir = root + "rxn/";
    fs::create_directories(ms_paths.fragments_dir);
    fs::create_directories(ms_paths.rxn_dir);
    // This form of copy_file throws when a source file is missing, so a run can't go on with fewer
    // mechanisms.
    for (const char* r : kReactions) fs::copy_file(std::string(KARVEN_RANK_DATA "/rxn/") + r, ms_paths.rxn_dir + r);
    // Twenty fragments: carbon chains of 2 to 7, and a carbonyl, hydroxyl or ether oxygen on chains of 1 to 4
    // and a branch point.
    for (int n = 2; n <= 7; ++n) {
      std::vector<std::pair<std::string, int>> atoms(static_cast<std::size_t>(n), {"C", 4});
      std::vector<std::tuple<int, int, int>> bonds;
      for (int i = 1; i < n; ++i) bonds.emplace_back(i, i + 1, 1);
      WriteSub(ms_paths.fragments_dir + "chain" + std::to_string(n) + ".sub", atoms, bonds);
    }
    for (int n = 1; n <= 4; ++n) {
      std::vector<std::pair<std::string, int>> atoms(static_cast<std::size_t>(n), {"C", 4});
      std::vector<std::tuple<int, int, int>> bonds;
      for (int i = 1; i < n; ++i) bonds.emplace_back(i, i + 1, 1);
      // Each call works on copies of the bare chain, so one variant's extra atoms don't reach the
      // next. The oxygen is bonded to the chain's last atom n. For n = 2 the ether has bonds 1-2,
      // 2-3 and 3-4, with oxygen as atom 3 and the closing carbon as atom 4.
      auto with = [&](const char* name, int order, bool hydrogen, bool second) {
        auto a = atoms;
        auto b = bonds;
        a.emplace_back("O", 2);
        const int o = static_cast<int>(a.size());
        b.emplace_back(n, o, order);
        if (hydrogen) {
          a.emplace_back("H", 1);
          b.emplace_back(o, o + 1, 1);
        }
        if (second) {
          a.emplace_back("C", 4);
          b.emplace_back(o, static_cast<int>(a.size()), 1);
        }
        WriteSub(ms_paths.fragments_dir + name + std::to_string(n) + ".sub", a, b);
      };
      with("carbonyl", 2, false, false);
      with("hydroxyl", 1, true, false);
      with("ether", 1, false, true);
    }
    WriteSub(ms_paths.fragments_dir + "branch.sub", {{"C", 4}, {"C", 4}, {"C", 4}, {"C", 4}},
             {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
    WriteSub(ms_paths.fragments_dir + "vinyl.sub", {{"C", 4}, {"C", 4}}, {{1, 2, 2}});
    // Listed only after all files are written: 6 chains, 4 x 3 oxygen variants, the branch and the
    // vinyl make 20.
    fragments = SubstructureRanking::ListFragments();

    msgeninp generator;
    generator.run(EmpForm(program_atoms, "C8H16O1"), program_atoms);
    // The size is tested first, so no molecule is generated beyond the thousandth. If the
    // generator ends sooner the list is shorter, which is why the counters use its real size.
    MOLECULE m;
    while (isomers.size() < 1000 && generator.next_molecule(m)) isomers.push_back(m);

    spectrum = bench_support::PatternSpectrum(
        {{"C2H3O1", 100}, {"C3H7", 60}, {"C4H9", 30}, {"C8H16O1", 10}, {"C5H11", 15}});
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Setup() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Built on the first call and then reused, so whichever benchmark runs first pays for the setup,
// before its timed loop starts.
Setup& Data() {
  static Setup setup;
  return setup;
}

void BM_RankBySubstructures(benchmark::State& state) {
  Setup& d = Data();
  SubstructureRanking ranking(program_atoms);
  ranking.SetStructures(d.isomers, d.spectrum);
  std::string message;
  // After SkipWithError the timed loop runs no iterations, so control simply falls through to the
  // counters.
  if (!ranking.PrepareSpectrum(message)) state.SkipWithError(message.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(ranking.Run(d.fragments, {}, {}));
  state.counters["isomers"] = static_cast<double>(d.isomers.size());
  state.counters["fragments"] = static_cast<double>(d.fragments.size());
  // One iteration rates the whole list, so this counter multiplies the list size by the iterations
  // before dividing by the time: 1000 isomers over 10 iterations in 2 seconds give 5000 per
  // second.
  state.counters["structures/s"] =
      benchmark::Counter(static_cast<double>(d.isomers.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RankBySubstructures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RankByFragmentation(benchmark::State& state) {
  Setup& d = Data();
  FragmentRanking ranking(program_atoms);
  ranking.SetReactions(LoadReactions(ms_paths.rxn_dir, true));
  ranking.SetStructures(d.isomers, d.spectrum);
  std::string message;
  if (!ranking.PrepareSpectrum(message)) state.SkipWithError(message.c_str());
  std::vector<std::string> ionisations, fragmentations;
  // Names come from the reactions the ranking holds, so SetReactions has to run first and every
  // loaded mechanism is selected.
  for (const auto& r : ranking.Reactions().ionisations) ionisations.push_back(r.Name());
  for (const auto& r : ranking.Reactions().fragmentations) fragmentations.push_back(r.Name());
  for (auto _ : state) benchmark::DoNotOptimize(ranking.Run(ionisations, fragmentations, {}, {}));
  state.counters["isomers"] = static_cast<double>(d.isomers.size());
  state.counters["mechanisms"] = static_cast<double>(ionisations.size() + fragmentations.size());
  state.counters["structures/s"] =
      benchmark::Counter(static_cast<double>(d.isomers.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RankByFragmentation)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
