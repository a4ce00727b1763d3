// expert_rank: Expert Mode on the lightest of the shared EI spectra, its ranked structures written out.
//
//   expert_rank [-n N] [-I IDENT,...] [-r ROOT] [-x RXN] [-s S] [-c C] [-o P] [-f] [-m] [-g] [-u] [-j FILE.jdx]
//               [-i index.tsv] OUTDIR
//
// For the N (20) spectra of the JCAMP-DX file whose index row has the smallest nominal masses, the Expert
// Mode pipeline runs headless with the classifiers, class information, learn file and substructures of the
// installation ROOT (default: the checkout's data/), the mechanisms of the reaction folder RXN (default:
// ROOT's rxn/) and the settings' start values, except that at most C (3) formulas are suggested whatever
// their reliability, at most S (3000) structures are generated per formula, and with -o the Vedra no
// precision is P (100 switches the forbidden classes off). With -f the index's true formula is generated in
// place of the element composition's suggestions, so that the restrictions and the ranking are judged on
// their own; with -m only spectra whose molecular ion is seen (index column) are taken. Each spectrum's
// ranked structures go, best first, to OUTDIR/<ident>.sdf and their ratings, one a line, to
// OUTDIR/<ident>.ratings; a line per spectrum says what the run ended with and whether the true formula was
// suggested. tools/expert_rank_figures.py turns the files into the place of the true structure.
//
// -I takes the spectra of the idents given instead of the lightest. -g only generates: the run stops when
// the ranking begins, and OUTDIR/<ident>.sdf holds the generated structures unranked. -u also writes the
// generator input of the run (the substructure groups the classes switched on, the first suggested formula)
// to OUTDIR/<ident>.inp, and the structures of the same input without its substructure list (at most S of
// them as well) to OUTDIR/<ident>-unrestricted.sdf, so that a check can compare the two.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "workbench/expert_mode.h"
#include "workbench/structure_handover.h"
#include "ei_eval_support.h"
#include "eval_paths.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/generator/generator_run.h"
#include "kernel/molecule/molecule.h"
#include "kernel/input/inputfile40.h"
#include "spectra/program_tables.h"
#include "spectra/specin.h"

namespace {

// The structures of the generator input `inp` with its substructure list switched off, at most `cap` (0: all),
// into `sd`; the count written, -1 when the input cannot be read or run.
long Unrestricted(const std::string& inp, const std::string& sd, const std::string& folder, long cap) {
  std::ifstream in(inp, std::ios::binary);
  INPUTFILE40 input;
  if (!in || !INPUTFILE40::LeseFile(in, input)) return -1;
  input.with_substr_list = false;
  GeneratorRun job;
  GeneratorRunOptions options;
  options.threads = 0;
  options.run_dir = folder;
  if (!job.Start(input, options)) return -1;
  std::vector<MOLECULE> made;
  for (GeneratorRun::Event event = job.Next();
       event == GeneratorRun::Event::kStructure || event == GeneratorRun::Event::kInterim; event = job.Next()) {
    if (event == GeneratorRun::Event::kInterim) continue;
    made.push_back(job.Structure());
    if (cap > 0 && static_cast<long>(made.size()) >= cap) {
      job.Cancel();
      break;
    }
  }
  std::vector<const MOLECULE*> list;
  for (const MOLECULE& m : made) list.push_back(&m);
  if (!structure_handover::ExportSd(list, sd).ok) return -1;
  return static_cast<long>(made.size());
}

}  // namespace

int main(int argc, char** argv) {
  int count = 20;
  long structures = 3000;
  int candidates = 3;
  float noPrecision = -1;
  bool generateOnly = false, unrestricted = false;
  std::vector<uint32_t> chosen;
  std::string root = (eval_paths::Checkout() / "data").string() + "/";
  std::string rxn;  // ROOT's rxn/ unless -x
  bool trueFormula = false, ionSeenOnly = false;
  std::string jdx = eval_paths::SharedSpectra("spectra.jdx");
  std::string index = eval_paths::SharedSpectra("index.tsv");
  for (int opt; (opt = getopt(argc, argv, "n:I:r:x:s:c:o:j:i:gufm")) != -1;) {
    switch (opt) {
      case 'n': count = std::atoi(optarg); break;
      case 'I': {
        std::istringstream list(optarg);
        for (std::string item; std::getline(list, item, ',');) chosen.push_back(static_cast<uint32_t>(std::atol(item.c_str())));
        break;
      }
      case 'g': generateOnly = true; break;
      case 'f': trueFormula = true; break;
      case 'm': ionSeenOnly = true; break;
      case 'u': unrestricted = true; break;
      case 'r': root = std::string(optarg) + "/"; break;
      case 'x': rxn = std::string(optarg) + "/"; break;
      case 's': structures = std::atol(optarg); break;
      case 'c': candidates = std::atoi(optarg); break;
      case 'o': noPrecision = static_cast<float>(std::atof(optarg)); break;
      case 'j': jdx = optarg; break;
      case 'i': index = optarg; break;
      default:
        std::fprintf(stderr, "usage: expert_rank [-n N] [-I IDENT,...] [-r ROOT] [-x RXN] [-s S] [-c C] [-o P] [-f] [-m] [-g] [-u] [-j jdx] "
                     "[-i index] "
                     "OUTDIR\n");
        return 3;
    }
  }
  if (optind + 1 != argc) {
    std::fprintf(stderr, "expert_rank: no output folder\n");
    return 3;
  }
  if (rxn.empty()) rxn = root + "rxn/";
  const std::string out = std::string(argv[optind]) + "/";
  std::filesystem::create_directories(out);
  ei_eval::TempInstallation installation("expert_rank", "er", program_atoms);
  if (!installation.ok()) return 2;
  const std::map<uint32_t, ei_eval::Truth> truths = ei_eval::ReadIndex(index);
  if (truths.empty()) {
    std::fprintf(stderr, "expert_rank: cannot read %s\n", index.c_str());
    return 77;
  }
  std::vector<std::pair<uint32_t, uint32_t>> byMass;  // mass, ident
  for (const auto& [ident, t] : truths)
    if ((chosen.empty() || std::find(chosen.begin(), chosen.end(), ident) != chosen.end()) && (!ionSeenOnly || t.ionSeen))
      byMass.emplace_back(t.mass, ident);
  std::sort(byMass.begin(), byMass.end());
  if (chosen.empty() && byMass.size() > static_cast<std::size_t>(count)) byMass.resize(static_cast<std::size_t>(count));

  ms_paths.classifier_file = root + "mcl/160-9609.mcb";
  ms_paths.classinfo_file = root + "mci/160-9809.mci";
  ms_paths.learn_file = root + "lrn/m1.lrn";
  ms_paths.vedra_sub_dir = root + "sub/vedra/";
  ms_paths.rxn_dir = rxn;
  ms_paths.brisko_min_prec = 0;
  ms_paths.brisko_max_cand = candidates;
  if (noPrecision >= 0) ms_paths.vedra_prec_no = noPrecision;
  ExpertMode::Settings settings = ExpertMode::Settings::FromPaths();
  settings.maxStructuresPerFormula = structures;
  settings.writeInput = unrestricted;

  for (const auto& entry : byMass) {
    const auto mass = entry.first;
    const auto ident = entry.second;
    const std::string line = ei_eval::WithSpectrum(
        program_atoms, jdx, ident, truths, [&](const spectrum& s, const ei_eval::Truth& t, const EmpForm& truth) {
          TranSpec ts;
          s.to_transpec(ts);
          ExpertMode expert(program_atoms);
          if (!expert.SetSpectrum(ts)) return std::to_string(ident) + " " + t.formula + " invalid spectrum";
          // With -g the run is stopped as soon as the ranking reports its first structure.
          std::atomic<int> stop{0};
          ExpertMode::Settings own = settings;
          if (trueFormula) own.formulas = {truth};
          const ExpertMode::Outcome o = expert.Run(own, {&stop, nullptr}, [&](int field, const std::string& text) {
            if (generateOnly && field == ExpertMode::kAnalyzed && !text.empty() && text != "0") stop = 1;
          });
          bool suggested = false;
          std::string formulas;
          for (const EmpForm& f : expert.Formulas()) {
            suggested = suggested || f.counts == truth.counts;
            formulas += ' ';
            formulas += f.ToString();
          }
          bool named = false;
          const structure_handover::StructureSource list = expert.ViewSource(named);
          std::FILE* ratings = std::fopen((out + std::to_string(ident) + ".ratings").c_str(), "w");
          for (std::size_t k = 0; k < list.count && ratings != nullptr; ++k)
            std::fprintf(ratings, "%.6f\n", static_cast<double>(list.rating ? list.rating(k) : 0.0f));
          if (ratings != nullptr) std::fclose(ratings);
          structure_handover::ExportSdFrom(list, out + std::to_string(ident) + ".sdf");
          std::string twin;
          if (unrestricted) {
            const std::string inp = out + std::to_string(ident) + ".inp";
            std::error_code ec;
            std::filesystem::copy_file(kernel::PathIn(settings.tmpFolder, "karven.inp"), inp,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            const long n = ec ? -1 : Unrestricted(inp, out + std::to_string(ident) + "-unrestricted.sdf", settings.tmpFolder,
                                                        structures);
            twin = " unrestricted:" + std::to_string(n);
          }
          return std::to_string(ident) + " " + t.formula + " " + std::to_string(mass) + " ended:" +
                 (o.messages.empty() ? std::string("-") : o.messages.back()) + " structures:" +
                 std::to_string(list.count) + " true-formula-suggested:" + (suggested ? "yes" : "no") +
                 twin + " formulas:" + formulas;
        });
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
  return 0;
}
