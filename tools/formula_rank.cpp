// formula_rank: how well the match value finds the molecular formula of real spectra.
//
//   formula_rank [-n N] [-c N] [-j FILE.jdx] [-i index.tsv] [-r ROOT] [-m M] [-e N] [-P N] [-C N] [-t S] [-k DIR] [-s] [-p] [-d] [-v]
//
// For every spectrum of the JCAMP-DX file whose molecular ion the index marks as seen (column
// molecular_ion_seen), the candidates of the molecular-ion group (the peak group that holds the nominal
// mass of index column nominal_mass) are the best-rated molecular formulas of that mass within the atom
// table's element bounds, rated by how well their isotope pattern explains the group (at most 500; every
// formula, unrated, when the group holds no usable pattern). They are then ranked by the match value over
// all peak groups, and the rank of the true formula (index column formula) is noted. The table gives the
// share of spectra with the true formula first, in the top 3 and the top 10, and the median rank (a
// formula that is not among the candidates, or with -c not among the rated ones, counts as ranked last, and
// those candidates are then not rated at all, since no value could change that); "no-cand" counts the
// spectra whose true formula is absent from all candidates, "unrated" those where it is a candidate but not
// among the -c best; "pre" is the same for the pattern
// rating alone, and "pipeline" (with -p) for the 50 merged candidates that also weigh the fragment groups;
// "pre-rated" and "match-rat." repeat them over the spectra whose molecular-ion group holds a usable
// pattern (a spectrum without one is marked "u" after its candidate count).
//
//   -n N   only the first N spectra with a seen molecular ion
//   -s     synthetic spectra first: the isotope patterns of C6H6 and C7H5ClO (molecular ion and a few
//          fragments); the exit code is 1 when their true formula is not ranked first
//   -c N   rate only the N best candidates of the pattern rating by the match value
//   -p     also the merged candidates ("pipeline"); slow at high masses
//   -d     with each spectrum the true formula's match value and the six best candidates
//   -v     one line per spectrum
//   -P N   evaluate N spectra at a time, each in a process of its own
//   -C N   rate the candidates of a spectrum by the match value N at a time, each in a thread
//          (the values are the same; for the few spectra of high mass that take hours); with -k, each
//          candidate's value is kept too, in DIR/<spectrum key>.candidates/<formula>
//   -t S   stop the evaluation of a spectrum after S seconds; it is counted apart, not ranked
//   -k DIR keep each spectrum's result in DIR as soon as it is done, and take the results already kept
//          there instead of evaluating again (stored per spectrum and per -c and -p)
//
// The built-in atom table (C H Br Cl F I N O P S Si) is used from a temporary installation folder.
//   -r ROOT the element bounds and DBE range of the candidates come from the element composition with the
//          class information of the installation ROOT, switched on by the answers of ROOT's default
//          classifiers on each spectrum (without -r: the atom table's bounds, any DBE)
//   -m M   only spectra whose molecular mass is at most M
//   -e N   exit code 1 unless exactly N spectra were evaluated
// The spectra and the index default to ../shared/data/ei-spectra/ beside the checkout.
// Exit codes: 0 done, 1 a synthetic spectrum failed or the count of -e was not met, 2 no atom table or no
// data under ROOT, 3 usage, 77 the spectra or the index cannot be read (and no synthetic spectrum failed).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "composition/candidates.h"
#include "composition/nlpql.h"
#include "ei_eval_root.h"
#include "ei_eval_support.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"

namespace {

size_t ratedCap = 0;  // 0: every candidate is rated by the match value
unsigned candidateWorkers = 1;  // the candidates of one spectrum rated in this many threads at a time
// With -k and -C: where each candidate's value of the spectrum being evaluated is kept as it ends, so that a
// stopped evaluation of a heavy spectrum keeps the candidates it has rated; empty: not kept.
std::string candidateKeep;
bool details = false;
bool withPipeline = false;
// With -r: the classification data of the installation that narrows the candidates.
ei_eval::RootData* rootData = nullptr;

bool SameCounts(const EmpForm& a, const EmpForm& b) { return a.counts == b.counts; }

struct Ranks {
  int pre = 0;       // by the pattern rating of the molecular-ion group; 0 not a candidate
  int match = 0;     // by the match value among those candidates
  int pipeline = 0;  // by the match value among the merged candidates
  size_t candidates = 0;
  int rated = 1;  // 0: the molecular-ion group has no usable pattern, its candidates are unrated
};

// The place of the true formula when the candidates are sorted by value, ties kept in list order (the
// order of the element counts); 0 when it is not among them.
int RankOf(const std::vector<EmpForm>& rated, const EmpForm& truth) {
  std::vector<const EmpForm*> order;
  for (const EmpForm& f : rated) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(), [](const EmpForm* a, const EmpForm* b) { return a->value < b->value; });
  for (size_t i = 0; i < order.size(); ++i)
    if (SameCounts(*order[i], truth)) return static_cast<int>(i) + 1;
  return 0;
}

// The peak group that holds mass m; the molecular-ion object beyond the last group when none does.
uint32_t IonGroup(const spectrum& s, uint32_t m) {
  for (uint32_t g = 1; g <= s.groupCount; ++g)
    if (s.group(g).first <= m && m <= s.group(g).last) return g;
  return s.groupCount + 1;
}

Ranks Evaluate(const spectrum& s, atomtab& atoms, uint32_t m, const EmpForm& truth) {
  Ranks r;
  ei_eval::Bounds b;
  if (rootData != nullptr) {
    b = rootData->BoundsFor(atoms, s);
  } else {
    b.lower.assign(atoms.lower.begin(), atoms.lower.end());
    b.upper.assign(atoms.upper.begin(), atoms.upper.end());
    b.dbemax = GroupCandidates::kNoBound;
  }
  GroupCandidates gc(s, IonGroup(s, m), atoms, m, b.lower.data(), b.upper.data(), b.dbemin, b.dbemax);
  gc.Generate();
  std::vector<EmpForm> cands;
  for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr; e = e->next) cands.push_back(e->value);
  r.candidates = cands.size();
  r.rated = gc.mol_ion && gc.no_pattern ? 0 : 1;
  r.pre = RankOf(cands, truth);
  if (ratedCap > 0 && cands.size() > ratedCap) {
    // The list is best first; the true formula stays in when it is among the first ratedCap.
    cands.resize(ratedCap);
  }
  // The rank among the rated candidates of a true formula that is not one of them is none whatever their
  // values: a high-mass spectrum then costs no hours of rating (unless -d shows the values).
  if (details || std::any_of(cands.begin(), cands.end(), [&](const EmpForm& f) { return SameCounts(f, truth); })) {
    ei_eval::RateEach(s, cands, candidateWorkers, candidateKeep);
    r.match = RankOf(cands, truth);
  } else {
    r.match = 0;
  }
  if (details) {
    std::vector<EmpForm> sorted = cands;
    std::stable_sort(sorted.begin(), sorted.end(), [](const EmpForm& a, const EmpForm& b) { return a.value < b.value; });
    EmpForm t = truth;
    matchvalue_clusters(s, t);
    std::printf("   true %s %.4g |", t.ToString().c_str(), t.value);
    for (size_t i = 0; i < sorted.size() && i < 6; ++i)
      std::printf(" %s %.4g", sorted[i].ToString().c_str(), sorted[i].value);
    std::printf("\n");
  }

  if (!withPipeline) return r;
  std::vector<EmpForm> merged;
  CandidatesForMass(s, atoms, m, b.lower.data(), b.upper.data(), b.dbemin, b.dbemax, EmpForm::kOEI, merged);
  for (EmpForm& f : merged) matchvalue_clusters(s, f);
  r.pipeline = RankOf(merged, truth);
  return r;
}

// The molecular ion (100) and a few fragments from sub-formulas, each as its isotope pattern; the whole put
// in percent of its base peak, as the spectra files are.
spectrum Synthetic(atomtab& atoms, const char* molecule, const std::vector<std::pair<const char*, float>>& frags,
                   EmpForm& truth) {
  ei_eval::Parse(atoms, molecule, truth);
  std::map<int, float> peaks;
  auto add = [&](const char* text, float scale) {
    EmpForm f;
    ei_eval::Parse(atoms, text, f);
    const cluster p(f);
    for (unsigned q = p.first; q <= p.last; ++q) peaks[static_cast<int>(q)] += scale * p.value(q);
  };
  add(molecule, 100.0f);
  for (const auto& [text, scale] : frags) add(text, scale);
  std::vector<peak> list;
  for (const auto& [q, v] : peaks) list.push_back(peak{q, v});
  spectrum s;
  s.SetPeaks(list, "out of memory (formula_rank)", spectrum::kBasePeak);
  return s;
}

// The columns: the share of spectra with the true formula first, in the top 3 and the top 10, the median
// rank ("unranked" when more than half have none), and the spectra whose true formula has no rank: "no-cand"
// when it is absent from all candidates, "unrated" when it is a candidate but not among the -c best rated.
struct Table {
  struct Entry {
    int rank;        // 0: no rank
    bool candidate;  // the true formula is among all candidates
  };
  std::vector<Entry> entries;
  void Add(int rank, bool candidate) { entries.push_back({rank, candidate}); }
  static void Header() {
    std::printf("%-10s %5s %8s %8s %8s %8s %8s %8s\n", "ranking", "n", "first", "top3", "top10", "median", "no-cand",
                "unrated");
  }
  void Print(const char* name) const {
    const size_t n = entries.size();
    if (n == 0) return;
    size_t first = 0, top3 = 0, top10 = 0, absent = 0, unrated = 0;
    std::vector<double> sorted;
    for (const Entry& e : entries) {
      const int r = e.rank;
      first += r == 1;
      top3 += r >= 1 && r <= 3;
      top10 += r >= 1 && r <= 10;
      absent += r == 0 && !e.candidate;
      unrated += r == 0 && e.candidate;
      sorted.push_back(r == 0 ? 1e9 : r);
    }
    std::sort(sorted.begin(), sorted.end());
    const double median = n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
    auto pct = [n](size_t k) { return 100.0 * static_cast<double>(k) / static_cast<double>(n); };
    char med[32];
    if (median >= 1e9) std::snprintf(med, sizeof med, "%s", "unranked");
    else std::snprintf(med, sizeof med, "%.1f", median);
    std::printf("%-10s %5zu %7.1f%% %7.1f%% %7.1f%% %8s %8zu %8zu\n", name, n, pct(first), pct(top3), pct(top10), med,
                absent, unrated);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string jdx = eval_paths::SharedSpectra("spectra.jdx");
  std::string index = eval_paths::SharedSpectra("index.tsv");
  long limit = -1, expected = -1;
  unsigned long maxMass = 0;
  bool synthetic = false, verbose = false;
  unsigned workers = 1;
  double timeLimit = 0;
  std::string keep, root;
  for (int opt; (opt = getopt(argc, argv, "n:j:i:r:c:C:e:m:P:t:k:dpsvh")) != -1;) {
    switch (opt) {
      case 'n': limit = std::strtol(optarg, nullptr, 10); break;
      case 'j': jdx = optarg; break;
      case 'i': index = optarg; break;
      case 's': synthetic = true; break;
      case 'c': ratedCap = std::strtoul(optarg, nullptr, 10); break;
      case 'C': candidateWorkers = static_cast<unsigned>(std::strtoul(optarg, nullptr, 10)); break;
      case 'd': details = true; break;
      case 'm': maxMass = std::strtoul(optarg, nullptr, 10); break;
      case 'e': expected = std::strtol(optarg, nullptr, 10); break;
      case 'p': withPipeline = true; break;
      case 'v': verbose = true; break;
      case 'P': workers = static_cast<unsigned>(std::strtoul(optarg, nullptr, 10)); break;
      case 't': timeLimit = std::strtod(optarg, nullptr); break;
      case 'k': keep = optarg; break;
      case 'r': root = optarg; break;
      default:
        std::fprintf(stderr, "usage: formula_rank [-n N] [-c N] [-j FILE.jdx] [-i index.tsv] [-r ROOT] [-m M] [-e N] [-P N] [-C N] [-t S] [-k DIR] [-s] [-p] [-d] [-v]\n");
        return 3;
    }
  }

  atomtab atoms;
  const ei_eval::TempInstallation installation("formula_rank", "fr", atoms);
  if (!installation.ok()) return 2;
  ei_eval::RootData data;
  if (!root.empty()) {
    if (!data.Load(root)) return 2;
    rootData = &data;
  }

  int status = 0;
  if (synthetic) {
    struct Case {
      const char* molecule;
      std::vector<std::pair<const char*, float>> frags;
    } cases[] = {
        {"C6H6", {{"C6H5", 20.0f}, {"C4H4", 15.0f}, {"C4H3", 8.0f}, {"C3H3", 10.0f}, {"C2H2", 5.0f}}},
        {"C7H5ClO", {{"C7H5O", 250.0f}, {"C6H5", 120.0f}, {"C4H3", 30.0f}, {"C5H3", 8.0f}}},
    };
    for (const Case& c : cases) {
      EmpForm truth;
      const spectrum s = Synthetic(atoms, c.molecule, c.frags, truth);
      const Ranks r = Evaluate(s, atoms, static_cast<uint32_t>(truth.mass), truth);
      std::printf("synthetic %-8s candidates %4zu  pre %3d  match %3d  pipeline %3d\n", c.molecule, r.candidates,
                  r.pre, r.match, r.pipeline);
      if (r.match != 1) status = 1;
    }
  }

  if (!std::filesystem::exists(jdx) || !std::filesystem::exists(index)) {
    std::fprintf(stderr, "formula_rank: no spectra: cannot read %s or %s\n", jdx.c_str(), index.c_str());
    // A failed synthetic spectrum is a failure, whether or not the real ones are at hand.
    return status != 0 ? status : 77;
  }
  const std::map<uint32_t, ei_eval::Truth> truths = ei_eval::ReadIndex(index);
  // The spectra to evaluate, in file order; each is evaluated in a child process that reads it again.
  std::vector<uint32_t> idents;
  long badRows = 0;  // index rows in error, not evaluated
  {
    specin reader(atoms, jdx);
    for (spectrum s; reader.read(s);) {
      const auto it = truths.find(s.ident);
      if (it == truths.end() || !it->second.ionSeen) continue;
      if (maxMass != 0 && it->second.mass > maxMass) continue;
      if (limit >= 0 && static_cast<long>(idents.size()) >= limit) break;
      EmpForm truth;
      if (!ei_eval::Parse(atoms, it->second.formula, truth)) continue;
      if (!ei_eval::HasPeaks("formula_rank", jdx, s) || !ei_eval::MassWithinPeaks("formula_rank", s, it->second.mass)) {
        ++badRows;
        continue;
      }
      idents.push_back(s.ident);
    }
  }
  if (idents.empty()) return ei_eval::NoUsableSpectrum("formula_rank", jdx);
  const auto start = std::chrono::steady_clock::now();
  auto key = [&](std::size_t i) {
    return std::to_string(idents[i]) + "-c" + std::to_string(ratedCap) + (withPipeline ? "p" : "") +
           (root.empty() ? "" : "-r");
  };
  auto work = [&](std::size_t i) -> std::string {
    return ei_eval::WithSpectrum(atoms, jdx, idents[i], truths,
                                 [&](spectrum& s, const ei_eval::Truth& t, const EmpForm& truth) -> std::string {
      const auto begin = std::chrono::steady_clock::now();
      if (!keep.empty() && candidateWorkers > 1) candidateKeep = keep + "/" + key(i) + ".candidates";
      const Ranks r = Evaluate(s, atoms, t.mass, truth);
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      char line[160];
      std::snprintf(line, sizeof line, "%d %d %d %zu %u %.1f %d", r.pre, r.match, r.pipeline, r.candidates, s.groupCount,
                    secs, r.rated);
      return line;
    });
  };
  const std::vector<std::optional<std::string>> results =
      ei_eval::ForkEach(idents.size(), workers, timeLimit, installation.root(), work, keep, key);
  Table pre, match, pipeline, preRated, matchRated;
  long done = 0, unfinished = 0;
  for (std::size_t i = 0; i < idents.size(); ++i) {
    const ei_eval::Truth& t = truths.at(idents[i]);
    int rp = 0, rm = 0, rpl = 0, rated = 0;
    std::size_t candidates = 0;
    unsigned groups = 0;
    double secs = 0;
    if (!results[i] || std::sscanf(results[i]->c_str(), "%d %d %d %zu %u %lf %d", &rp, &rm, &rpl, &candidates, &groups,
                                   &secs, &rated) != 7) {
      ++unfinished;
      if (verbose) std::printf("%5u %-14s m=%3u unfinished\n", idents[i], t.formula.c_str(), t.mass);
      continue;
    }
    // The match value rates only candidates of the pattern rating: a true formula ranked there is a candidate.
    pre.Add(rp, rp != 0);
    match.Add(rm, rp != 0);
    pipeline.Add(rpl, rpl != 0);
    if (rated != 0) {
      preRated.Add(rp, rp != 0);
      matchRated.Add(rm, rp != 0);
    }
    ++done;
    if (verbose)
      std::printf("%5u %-14s m=%3u groups %3u candidates %4zu%s pre %3d  match %3d  pipeline %3d  %7.1f s\n",
                  idents[i], t.formula.c_str(), t.mass, groups, candidates, rated != 0 ? " " : "u", rp, rm, rpl, secs);
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Table::Header();
  pre.Print("pre");
  match.Print("match");
  if (withPipeline) pipeline.Print("pipeline");
  // Without a usable molecular-ion pattern every formula of the mass is a candidate of value 0, listed by
  // its counts: the same table over the spectra whose molecular-ion group was rated.
  preRated.Print("pre-rated");
  matchRated.Print("match-rat.");
  std::printf("spectra %ld in %.1f s (%u processes)", done, secs, workers);
  if (unfinished > 0) std::printf(", %ld more stopped after %.0f s", unfinished, timeLimit);
  if (badRows > 0) std::printf(", %ld index rows in error", badRows);
  std::printf("\n");
  if (expected >= 0 && done != expected) {
    std::fprintf(stderr, "formula_rank: %ld spectra evaluated, %ld expected\n", done, expected);
    status = 1;
  }
  return status;
}
