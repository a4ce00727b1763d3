// elem_comp_table: the element composition pipeline on real spectra. For every spectrum of the JCAMP-DX
// file whose molecular ion the index marks as seen (every spectrum with -a), ElemComp with the atom table's default bounds and no class information generates the candidate
// molecular formulas of the spectrum's nominal mass, rates each by the match value and suggests the best
// (reliability 100: the best by rating, at most -c of them). The table shows whether the true formula
// (index column formula) is among the candidates and among the suggested formulas, and its position.
//
//   elem_comp_table [-n N] [-c N] [-j FILE.jdx] [-i index.tsv] [-r ROOT] [-m M] [-P N] [-C N] [-t S] [-k DIR] [-a] [-f] [-v]
//
// When the true formula is not among a spectrum's candidates they are not rated (its positions are 0 either
// way) and the first suggested formula shows as "(unrated)"; -f rates them all the same.
//
//   -n N   only the first N spectra
//   -m M   only spectra whose molecular mass is at most M
//   -c N   suggest at most N formulas (default 10, at most 50)
//   -v     one line per spectrum
//   -a     also the spectra whose molecular ion the index marks as not seen
//   -r ROOT classify each spectrum with the default classifiers of the installation ROOT, switch on its
//          class information as the answers support and take the element and DBE bounds from that (and
//          ROOT's learn file); -v then shows the answers at 90 % ("+" yes, "-" no)
//   -P N   evaluate N spectra at a time, each in a process of its own
//   -C N   rate the candidates of a spectrum N at a time, each in a thread (the values are the
//          same; for the few heavy spectra whose 50 candidates take hours)
//   -t S   stop the evaluation of a spectrum after S seconds; it is counted apart
//   -k DIR keep each spectrum's result in DIR as soon as it is done, and take the results already kept
//          there instead of evaluating again (stored per spectrum and per -c); each candidate's value is
//          kept too, in DIR/<spectrum key>.candidates/<formula>, so a stopped run resumes from the
//          candidates rated
//
// The built-in atom table (C H Br Cl F I N O P S Si) is used from a temporary installation folder.
// Exit codes: 0 done, 2 the files cannot be read, 3 usage.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "classify/class_info.h"
#include "classify/elem_comp.h"
#include "ei_eval_root.h"
#include "ei_eval_support.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"
#include "spectra/reliability_table.h"
#include "spectra/specin.h"

namespace {

// The first suggested formula of a spectrum whose candidates were not rated.
constexpr const char* kUnrated = "(unrated)";

// 1-based position of the formula with the true counts, 0 when absent.
int Position(const std::vector<EmpForm>& list, const EmpForm& truth) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].counts == truth.counts) return static_cast<int>(i + 1);
  return 0;
}

double Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  int limit = 0, count = 10;
  bool verbose = false, allSpectra = false;
  unsigned workers = 1;
  double timeLimit = 0;
  std::string keep, root;
  unsigned long maxMass = 0;
  std::string jdx = eval_paths::SharedSpectra("spectra.jdx");
  std::string index = eval_paths::SharedSpectra("index.tsv");
  bool fullRating = false;
  unsigned candidateWorkers = 1;
  for (int opt; (opt = getopt(argc, argv, "n:c:j:i:r:m:P:C:t:k:afv")) != -1;) {
    switch (opt) {
      case 'n': limit = std::atoi(optarg); break;
      case 'c': count = std::atoi(optarg); break;
      case 'j': jdx = optarg; break;
      case 'i': index = optarg; break;
      case 'v': verbose = true; break;
      case 'a': allSpectra = true; break;
      case 'f': fullRating = true; break;
      case 'C': candidateWorkers = static_cast<unsigned>(std::strtoul(optarg, nullptr, 10)); break;
      case 'P': workers = static_cast<unsigned>(std::strtoul(optarg, nullptr, 10)); break;
      case 't': timeLimit = std::strtod(optarg, nullptr); break;
      case 'k': keep = optarg; break;
      case 'r': root = optarg; break;
      case 'm': maxMass = std::strtoul(optarg, nullptr, 10); break;
      default:
        std::fprintf(stderr, "usage: elem_comp_table [-n N] [-c N] [-j FILE.jdx] [-i index.tsv] [-r ROOT] [-m M] [-P N] [-C N] [-t S] [-k DIR] [-a] [-f] [-v]\n");
        return 3;
    }
  }
  atomtab atoms;
  const ei_eval::TempInstallation installation("elem_comp_table", "ec", atoms);
  if (!installation.ok()) return 2;
  const auto truths = ei_eval::ReadIndex(index);
  if (truths.empty() || !std::filesystem::exists(jdx)) {
    std::fprintf(stderr, "elem_comp_table: cannot read %s or %s\n", jdx.c_str(), index.c_str());
    return 2;
  }
  ReliabilityTable rel;
  const std::vector<ClassInfo> none;
  ei_eval::RootData rootData;
  if (!root.empty() && !rootData.Load(root)) return 2;
  // The spectra to evaluate, in file order; each is evaluated in a child process that reads it again.
  std::vector<uint32_t> idents;
  int skipped = 0;
  int badRows = 0;  // index rows in error, not evaluated
  {
    specin reader(atoms, jdx);
    for (spectrum s; reader.read(s);) {
      const auto t = truths.find(s.ident);
      EmpForm truth;
      if (t == truths.end() || !ei_eval::Parse(atoms, t->second.formula, truth)) {
        ++skipped;
        continue;
      }
      if (!allSpectra && !t->second.ionSeen) continue;
      if (maxMass != 0 && t->second.mass > maxMass) continue;
      if (limit > 0 && static_cast<int>(idents.size()) >= limit) break;
      if (!ei_eval::HasPeaks("elem_comp_table", jdx, s) ||
          !ei_eval::MassWithinPeaks("elem_comp_table", s, t->second.mass)) {
        ++badRows;
        continue;
      }
      idents.push_back(s.ident);
    }
  }
  if (idents.empty()) return ei_eval::NoUsableSpectrum("elem_comp_table", jdx);
  auto key = [&](std::size_t i) {
    return std::to_string(idents[i]) + "-c" + std::to_string(count) + (root.empty() ? "" : "-r");
  };
  auto work = [&](std::size_t i) -> std::string {
    return ei_eval::WithSpectrum(atoms, jdx, idents[i], truths,
                                 [&](spectrum& s, const ei_eval::Truth& t, const EmpForm& truth) -> std::string {
      std::ostringstream trace;
      ElemComp e;
      e.AddMass(t.mass);
      std::string answers = "-";
      if (root.empty()) {
        e.Init(atoms, s, rel, none, 100, count, trace);
      } else {
        const std::vector<ClassInfo> infos = rootData.Select(s, &answers);
        if (answers.empty()) answers = "-";
        e.Init(atoms, s, rootData.rel, infos, 100, count, trace);
      }
      e.GenerateCandidates(trace);
      // Without the true formula among the candidates both positions are 0 whatever the ratings: the hours a
      // heavy spectrum's candidates take to rate are spent only when asked for (-f).
      if (!fullRating && Position(e.candidates, truth) == 0)
        return std::to_string(e.n_candidates) + " 0 0 " + kUnrated + " " + answers;
      if (e.FirstCandidate()) {
        std::vector<EmpForm> values = e.candidates;
        // The match values do not depend on the class information: runs with and without -r share them.
        const std::string plainKey = std::to_string(idents[i]) + "-c" + std::to_string(count);
        ei_eval::RateEach(s, values, candidateWorkers, keep.empty() ? "" : keep + "/" + plainKey + ".candidates");
        for (const EmpForm& f : values) e.RateNextCandidate(f.value);
      }
      e.SelectSuggested(trace);
      const int cp = Position(e.rated, truth), sp = Position(e.suggested, truth);
      const std::string firstSuggested = e.suggested.empty() ? "-" : e.suggested[0].ToString();
      return std::to_string(e.n_candidates) + " " + std::to_string(cp) + " " + std::to_string(sp) + " " + firstSuggested +
             " " + answers;
    });
  };
  const auto results = ei_eval::ForkEach(idents.size(), workers, timeLimit, installation.root(), work, keep, key);
  int spectra = 0, unfinished = 0, inCandidates = 0, inSuggested = 0, first = 0;
  std::vector<int> positions, candidatePositions;
  if (verbose)
    std::printf("%6s %-14s %5s %6s %9s %9s  %-14s %s\n", "ident", "formula", "mass", "cands", "cand-pos", "sugg-pos",
                "first suggested", root.empty() ? "" : "answers");
  for (std::size_t i = 0; i < idents.size(); ++i) {
    const ei_eval::Truth& t = truths.at(idents[i]);
    unsigned candidates = 0;
    int cp = 0, sp = 0;
    char firstSuggested[64] = "", answers[512] = "-";
    if (!results[i] || std::sscanf(results[i]->c_str(), "%u %d %d %63s %511s", &candidates, &cp, &sp, firstSuggested,
                                   answers) < 4) {
      ++unfinished;
      if (verbose) std::printf("%6u %-14s %5u unfinished\n", idents[i], t.formula.c_str(), t.mass);
      continue;
    }
    ++spectra;
    if (cp > 0) {
      ++inCandidates;
      candidatePositions.push_back(cp);
    }
    if (sp > 0) {
      ++inSuggested;
      positions.push_back(sp);
    }
    first += sp == 1;
    if (verbose)
      std::printf("%6u %-14s %5u %6u %9d %9d  %-14s %s\n", idents[i], t.formula.c_str(), t.mass, candidates, cp, sp,
                  firstSuggested, root.empty() ? "" : answers);
  }
  if (unfinished > 0) std::printf("stopped after %.0f s and not counted: %d spectra\n", timeLimit, unfinished);
  std::printf("spectra %d (skipped %d: element outside the atom table or no index entry)\n", spectra, skipped);
  if (badRows > 0) std::printf("index rows in error, not evaluated: %d\n", badRows);
  std::printf("true formula among the candidates   %4d (%5.1f%%), median position %.1f\n", inCandidates,
              spectra ? 100.0 * inCandidates / spectra : 0.0, Median(candidatePositions));
  std::printf("true formula among the %2d suggested %4d (%5.1f%%), median position %.1f\n", count, inSuggested,
              spectra ? 100.0 * inSuggested / spectra : 0.0, Median(positions));
  std::printf("true formula suggested first        %4d (%5.1f%%)\n", first, spectra ? 100.0 * first / spectra : 0.0);
  return 0;
}
