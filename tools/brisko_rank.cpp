// brisko_rank: where the composition window puts the true formula. For every spectrum of the JCAMP-DX file
// whose molecular ion the index marks as seen and whose nominal mass is at most -m, the Brisko model runs
// as a user would on that spectrum (the document's record of it, the built-in atom table with its default
// bounds, the mass typed in as the index's nominal mass, min Prec off, max Cand -c) and the line shows the
// true formula's rank among all rated candidates (0: not a candidate), the number of candidates and the
// first suggestion. The last line gives how often the true formula came first and within the suggestions.
//
//   brisko_rank [-j FILE.jdx] [-i index.tsv] [-m M] [-c N]
//
// Exit codes: 0 done, 2 no atom table, 3 usage, 77 the spectra or the index cannot be read.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "workbench/brisko_model.h"
#include "ei_eval_support.h"
#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"
#include "spectra/transpec.h"

int main(int argc, char** argv) {
  std::string jdx = eval_paths::SharedSpectra("spectra.jdx");
  std::string index = eval_paths::SharedSpectra("index.tsv");
  long maxMass = 200, count = 10;
  for (int opt; (opt = getopt(argc, argv, "j:i:m:c:")) != -1;) {
    switch (opt) {
      case 'j': jdx = optarg; break;
      case 'i': index = optarg; break;
      case 'm': maxMass = std::strtol(optarg, nullptr, 10); break;
      case 'c': count = std::strtol(optarg, nullptr, 10); break;
      default:
        std::fprintf(stderr, "usage: brisko_rank [-j FILE.jdx] [-i index.tsv] [-m M] [-c N]\n");
        return 3;
    }
  }
  if (count < 1 || count > 50) count = 10;
  atomtab atoms;
  const ei_eval::TempInstallation installation("brisko_rank", "br", atoms);
  if (!installation.ok()) return 2;
  const auto truths = ei_eval::ReadIndex(index);
  if (truths.empty() || !std::filesystem::exists(jdx)) {
    std::fprintf(stderr, "brisko_rank: cannot read %s or %s\n", jdx.c_str(), index.c_str());
    return 77;
  }
  specin reader(atoms, jdx);
  int spectra = 0, first = 0, suggested = 0;
  for (spectrum s; reader.read(s);) {
    const auto t = truths.find(s.ident);
    if (t == truths.end() || !t->second.ionSeen || t->second.mass > static_cast<uint32_t>(maxMass)) continue;
    EmpForm truth;
    if (!ei_eval::Parse(atoms, t->second.formula, truth)) continue;
    TranSpec record;
    if (!s.to_transpec(record)) continue;
    BriskoModel model(atoms);
    model.Init(record);
    model.user_mass = t->second.mass;
    model.ChooseSource(BriskoModel::kUserInput);
    model.min_prec_on = false;
    model.max_cand_on = true;
    model.max_cand = static_cast<int>(count);
    model.PrepareRun();
    model.Run(nullptr, nullptr);
    std::size_t rank = 0;
    for (std::size_t i = 0; i < model.Rated().size() && rank == 0; ++i)
      if (model.Rated()[i].ToString() == truth.ToString()) rank = i + 1;
    ++spectra;
    first += rank == 1;
    suggested += rank >= 1 && rank <= model.Suggested().size();
    std::printf("%u %s mass %u rank %zu of %u first %s\n", s.ident, t->second.formula.c_str(), t->second.mass, rank,
                model.CandidateCount(), model.Suggested().empty() ? "-" : model.Suggested()[0].ToString().c_str());
    std::fflush(stdout);
  }
  std::printf("spectra %d first %d within %ld %d\n", spectra, first, count, suggested);
  return 0;
}
