// fit_digest: every peak-group fit of the shared EI spectra for the true formula (and, with -c, the best
// candidates of the molecular-ion group), each as one line that pins the result bit for bit. Two builds that
// print the same lines computed the same residuals and weights; a change to the optimizer that is meant to
// keep its arithmetic is checked by comparing the output before and after (the seconds column aside).
//
//   fit_digest [-j FILE.jdx] [-i index.tsv] [-n N] [-k IDENT] [-g GROUP] [-c N] [-m MIN] [-x]
//
// Lines: "fit IDENT FORMULA GROUP FIRST LAST n F X seconds" with F as a hexadecimal float and X a 64-bit
// FNV-1a hash of the weights' bytes (with -x every weight follows as a hexadecimal float).
//   -n N   only the first N spectra of the file that the index knows
//   -k ID  only the spectrum with this ident
//   -g G   only peak group G
//   -c N   also the N best pattern-rated candidates of the molecular-ion group
//   -m MIN only groups with at least MIN fragment formulas
// Exit codes: 0 done, 2 no atom table, 3 usage, 77 the spectra or the index cannot be read.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "composition/candidates.h"
#include "composition/fraggen.h"
#include "composition/nlpql.h"
#include "ei_eval_support.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"

namespace {

uint64_t Fnv1a(const double* v, std::size_t count) {
  uint64_t h = 1469598103934665603ull;
  const auto* b = reinterpret_cast<const unsigned char*>(v);
  for (std::size_t i = 0; i < count * sizeof(double); ++i) {
    h ^= b[i];
    h *= 1099511628211ull;
  }
  return h;
}

void FitAll(const spectrum& s, const EmpForm& f, const std::string& name, long onlyGroup, uint32_t minCount,
            bool weights) {
  for (uint32_t g = 1; g <= s.groupCount; ++g) {
    if (onlyGroup > 0 && g != static_cast<uint32_t>(onlyGroup)) continue;
    const cluster copy(s.group(g));
    const fraggen frag(copy, f);
    if (frag.count < minCount) continue;
    const auto start = std::chrono::steady_clock::now();
    nlpql fit;
    fit.nlpqlinit_cluster(frag);
    const double residual = fit.optimize();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fit %u %s %u %u %u %u %a %016" PRIx64 " %.4f", s.ident, name.c_str(), g, frag.firstMass,
                frag.lastMass, frag.count, residual, Fnv1a(fit.X.data(), frag.count), secs);
    if (weights)
      for (uint32_t k = 0; k < frag.count; ++k) std::printf(" %a", fit.X[k]);
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string jdx = eval_paths::SharedSpectra("spectra.jdx");
  std::string index = eval_paths::SharedSpectra("index.tsv");
  long limit = 0, ident = -1, group = 0, candidates = 0, minCount = 0;
  bool weights = false;
  for (int opt; (opt = getopt(argc, argv, "j:i:n:k:g:c:m:x")) != -1;) {
    switch (opt) {
      case 'j': jdx = optarg; break;
      case 'i': index = optarg; break;
      case 'n': limit = std::strtol(optarg, nullptr, 10); break;
      case 'k': ident = std::strtol(optarg, nullptr, 10); break;
      case 'g': group = std::strtol(optarg, nullptr, 10); break;
      case 'c': candidates = std::strtol(optarg, nullptr, 10); break;
      case 'm': minCount = std::strtol(optarg, nullptr, 10); break;
      case 'x': weights = true; break;
      default:
        std::fprintf(stderr, "usage: fit_digest [-j FILE.jdx] [-i index.tsv] [-n N] [-k IDENT] [-g GROUP] [-c N] [-m MIN] [-x]\n");
        return 3;
    }
  }
  atomtab atoms;
  const ei_eval::TempInstallation installation("fit_digest", "fd", atoms);
  if (!installation.ok()) return 2;
  const auto truths = ei_eval::ReadIndex(index);
  if (truths.empty() || !std::filesystem::exists(jdx)) {
    std::fprintf(stderr, "fit_digest: cannot read %s or %s\n", jdx.c_str(), index.c_str());
    return 77;
  }
  specin reader(atoms, jdx);
  long seen = 0;
  for (spectrum s; reader.read(s);) {
    const auto t = truths.find(s.ident);
    EmpForm truth;
    if (t == truths.end() || !ei_eval::Parse(atoms, t->second.formula, truth)) continue;
    if (ident >= 0 && static_cast<long>(s.ident) != ident) continue;
    if (limit > 0 && seen >= limit) break;
    ++seen;
    FitAll(s, truth, t->second.formula, group, static_cast<uint32_t>(minCount), weights);
    if (candidates <= 0) continue;
    const uint32_t m = t->second.mass;
    uint32_t ionGroup = s.groupCount + 1;
    for (uint32_t g = 1; g <= s.groupCount; ++g)
      if (s.group(g).first <= m && m <= s.group(g).last) ionGroup = g;
    if (ionGroup > s.groupCount) continue;
    GroupCandidates gc(s, ionGroup, atoms, m, atoms.lower.data(), atoms.upper.data(), 0, GroupCandidates::kNoBound);
    if (gc.group == nullptr || gc.no_pattern) continue;
    gc.Generate();
    long made = 0;
    for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr && made < candidates; e = e->next, ++made)
      FitAll(s, e->value, e->value.ToString(), group, static_cast<uint32_t>(minCount), weights);
  }
  return 0;
}
