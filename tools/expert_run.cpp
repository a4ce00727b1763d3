// expert_run: the Expert Mode of the workbench on one spectrum, without windows, on an installation's data.
//
//   expert_run [-t SECONDS] [-r ROOT] [-o OUTDIR] [-s S] [-c C] [-p P] [-v] SPECTRA_FILE [IDENT]
//
// Takes the spectrum IDENT (default: the first) of the Transpec file SPECTRA_FILE and runs the whole
// elucidation with the classifiers, class information, learn file, substructures and mechanisms of the
// installation ROOT (default: the installation tree beside the tool, <build>/root/, else the checkout's
// data/): classification, candidate formulas with their match values, generation under the restrictions
// found (for the C most reliable formulas, default 3, whatever their reliability, and at most S structures a formula, default 2000: the
// tool is for a look at the whole road, not for a complete list), ranking by fragmentation. It prints what each step
// found and the ten best structures with their match, and writes every ranked structure, best first, as an
// SD file into OUTDIR (default: a fresh folder under the temporary folder, named on the output). Progress goes
// to standard error. -p P takes P as the least precision of a classifier's no answer that switches its
// class information on (the Vedra no precision; default: the settings' value, 100 switches no answers off).
// With -v it also prints the figures in between: every classifier answer, the classes
// switched on, the element bounds and DBE range, the masses tried, the candidate formulas and their match
// values. After SECONDS the run is stopped cleanly, said so, and the exit code is 1.
// Exit codes: 0 done, 1 the run failed or was stopped (the reason is printed), 3 usage.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "handover/substructure_ops.h"
#include "platform/user_messages.h"
#include "spectra/program_tables.h"
#include "spectra/transpec.h"
#include "workbench/app_identity.h"
#include "workbench/app_start.h"
#include "workbench/expert_mode.h"
#include "workbench/structure_handover.h"
#include "workbench/structure_rating.h"

namespace {

class StderrMessages : public UserMessages {
 public:
  void Message(const std::string& text) override { std::fprintf(stderr, "expert_run: %s\n", text.c_str()); }
  bool Query(const std::string& text) override {
    Message(text);
    return false;
  }
  void Beep() override {}
};

// The installation tree beside the tool (<build>/tools/expert_run -> <build>/root/), else the checkout's data/.
std::string DefaultRoot(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::canonical("/proc/self/exe", ec);
  const fs::path build = ec ? fs::path(argv0).parent_path().parent_path() : self.parent_path().parent_path();
  if (fs::is_directory(build / "root" / "bin", ec)) return (build / "root").string() + "/";
  return (fs::path(KARVEN_SOURCE_DIR) / "data").string() + "/";
}

// What the run reports, under the names of the Expert Mode window's fields.
const std::map<int, const char*>& FieldNames() {
  static const std::map<int, const char*> names = {
      {ExpertMode::kClassifiersYes, "classifiers yes"},   {ExpertMode::kClassifiersNo, "classifiers no"},
      {ExpertMode::kSubstructuresYes, "substructures yes"}, {ExpertMode::kSubstructuresNo, "substructures no"},
      {ExpertMode::kMasses, "candidate masses"},           {ExpertMode::kCandidatesResult, "suggested formulas"},
      {ExpertMode::kPrecisionResult, "reliability used"},  {ExpertMode::kMolecules, "structures"},
      {ExpertMode::kTime, "generation time"},              {ExpertMode::kAnalyzed, "structures ranked"},
      {ExpertMode::kBestMatch, "best match"}};
  return names;
}

int Usage() {
  std::fprintf(stderr, "usage: expert_run [-t SECONDS] [-r ROOT] [-o OUTDIR] [-s S] [-c C] [-p P] [-v] SPECTRA_FILE [IDENT]\n");
  return 3;
}

// A running count is shown at 1, 2, .., 10, 20, .., 100, 200, ..: one line a structure would bury the
// run's other lines. The totals are printed at the end.
bool Quiet(const std::string& text) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  return text.find_first_not_of('0', 1) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  long perFormula = 2000;
  int candidates = 3;
  bool verbose = false;
  float noPrecision = -1;
  std::string root, outdir;
  for (int opt; (opt = getopt(argc, argv, "t:r:o:s:c:p:vh")) != -1;) {
    switch (opt) {
      case 't': seconds = std::strtod(optarg, nullptr); break;
      case 'r': root = std::string(optarg) + "/"; break;
      case 'o': outdir = optarg; break;
      case 's': perFormula = std::strtol(optarg, nullptr, 10); break;
      case 'c': candidates = std::atoi(optarg); break;
      case 'p': noPrecision = std::strtof(optarg, nullptr); break;
      case 'v': verbose = true; break;
      default: return Usage();
    }
  }
  if (optind >= argc || argc - optind > 2) return Usage();
  const std::string file = argv[optind];
  const long wanted = optind + 1 < argc ? std::strtol(argv[optind + 1], nullptr, 10) : -1;
  if (root.empty()) root = DefaultRoot(argv[0]);

  StderrMessages messages;
  const WorkbenchStart start = StartWorkbench(root, ReadUserId(), &messages);
  if (!start.ok) {
    std::fprintf(stderr, "expert_run: %s\n", start.error.c_str());
    return 1;
  }
  const kernel::RunFolderScope run_folder(start.run_folder);

  // The spectrum.
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    std::fprintf(stderr, "expert_run: cannot open %s\n", file.c_str());
    return 1;
  }
  in.imbue(std::locale::classic());
  TranSpec spectrum;
  bool found = false;
  while (in >> spectrum, !in.fail() || !in.eof()) {
    if (spectrum.valid && (wanted < 0 || static_cast<long>(spectrum.ident) == wanted)) {
      found = true;
      break;
    }
    if (in.eof() || in.bad()) break;
    in.clear();
  }
  if (!found) {
    std::fprintf(stderr, "expert_run: no spectrum %s in %s\n", wanted < 0 ? "" : std::to_string(wanted).c_str(),
                 file.c_str());
    return 1;
  }
  // The record's second name (a registry number or the like) is stored padded with blanks; an empty one is left out.
  std::string second = spectrum.identText.Text();
  second.erase(second.find_last_not_of(' ') + 1);
  std::printf("spectrum %u %s%s%s%s, %d peaks\n", static_cast<unsigned>(spectrum.ident), spectrum.name.Text(),
              second.empty() ? "" : " (", second.c_str(), second.empty() ? "" : ")", spectrum.PeakCount());
  ExpertMode expert(program_atoms);
  if (!expert.SetSpectrum(spectrum)) {
    std::printf("Invalid spectrum !\n");
    return 1;
  }

  ExpertMode::Settings settings = ExpertMode::Settings::FromPaths();
  settings.maxStructuresPerFormula = perFormula;
  // The C most reliable formulas, whatever their reliability: a spectrum always shows the road to its end.
  settings.briskoMaxCandidates = candidates;
  settings.briskoMinPrecision = 0;
  if (noPrecision >= 0) settings.noPrecision = noPrecision;
  if (verbose) settings.trace = &std::cout;
  std::atomic<int> abort{0}, fit{0};
  StructureRanking::Stop stop;
  stop.abort = &abort;
  stop.fit = &fit;
  // -t: a clock that asks the run to stop; the run ends at its next interim point.
  std::mutex m;
  std::condition_variable cv;
  bool over = false, timedOut = false;
  std::thread clock;
  if (seconds > 0)
    clock = std::thread([&] {
      std::unique_lock lock(m);
      if (!cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return over; })) {
        timedOut = true;
        abort = 1;
        fit = 1;
      }
    });
  std::map<int, std::string> shown;
  const ExpertMode::Outcome outcome = expert.Run(settings, stop, [&](int field, const std::string& text) {
    const auto name = FieldNames().find(field);
    if (name == FieldNames().end() || text.empty() || shown[field] == text) return;
    shown[field] = text;
    if (Quiet(text)) return;
    std::fprintf(stderr, "  %s: %s\n", name->second, text.c_str());
  });
  if (clock.joinable()) {
    {
      std::lock_guard lock(m);
      over = true;
    }
    cv.notify_all();
    clock.join();
  }

  for (const auto& [field, name] : FieldNames())
    if (!shown[field].empty()) std::printf("%s: %s\n", name, shown[field].c_str());
  std::printf("suggested formulas:");
  for (const EmpForm& f : expert.Formulas()) {
    std::printf(" %s", f.ToString().c_str());
    if (f.value != EmpForm::kNoValue) std::printf(" (match %.2f)", static_cast<double>(f.value));
  }
  std::printf("\n");
  for (const std::string& message : outcome.messages) std::printf("%s\n", message.c_str());
  if (timedOut) std::printf("stopped after %.0f s\n", seconds);

  // The structures are read one at a time from their records, as the window hands them over.
  bool named = false;
  const structure_handover::StructureSource list = expert.ViewSource(named);
  std::printf("%s structures: %zu\n", named ? "ranked" : "generated", list.count);
  for (std::size_t k = 0; k < list.count && k < 10; ++k) {
    EmpForm formula(program_atoms);
    const auto m = list.structure(k);
    const std::string text = m != nullptr && molecule_formula(*m, formula) ? formula.ToString() : std::string("?");
    std::printf("  %2zu. %-14s%s\n", k + 1, text.c_str(), named ? (" match " + MatchText(list.rating(k))).c_str() : "");
  }
  if (list.count > 0) {
    if (outdir.empty()) {
      std::string tmpl = ms_paths.tmp_dir + "expert_run.XXXXXX";
      if (mkdtemp(tmpl.data()) != nullptr) outdir = tmpl;
    }
    std::filesystem::create_directories(outdir);
    const std::string sd = outdir + "/structures.sdf";
    const structure_handover::SdResult written = structure_handover::ExportSdFrom(list, sd);
    if (written.ok)
      std::printf("structures written to %s\n", sd.c_str());
    else
      std::printf("%s\n", structure_handover::ExportMessage(written, sd).c_str());
  }
  FinishWorkbench(nullptr);
  const bool done = outcome.end == ExpertMode::End::kFinished && !timedOut;
  return done ? 0 : 1;
}
