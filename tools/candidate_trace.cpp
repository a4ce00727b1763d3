// candidate_trace: how the candidate formulas of one spectrum come about, step by step, so that one can see
// where the true formula (index column formula) stays or goes. For the spectrum's nominal mass m (index
// column nominal_mass, or -m) it shows, as the element composition builds them with the atom table's
// default bounds: each peak group's list (the group, whether it counts as molecular ion or has no usable
// pattern, the masses tried, the formulas kept before and after pruning, the best six), the molecular-ion
// list (the object beyond the last group, which takes the last group), the true formula's place and merge
// value there, the 50 merged candidates with their match value (100 x sqrt(raw) / cluster norm) and the
// true formula's own match value.
//
//   candidate_trace [-j FILE.jdx] [-i index.tsv] [-m M] [-s] IDENT...
//
//   -s     one line per spectrum: the groups, the last group, the group that holds m and its largest
//          intensity, whether the molecular-ion list is unrated, the true formula's place in that list
//          and among the merged candidates (0: absent); no match value is computed
//
// Exit codes: 0 done, 1 a mass beyond the spectrum's peaks, 2 no atom table or no index, 3 usage, 77 a spectrum is
// not in the file.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "composition/candidates.h"
#include "composition/nlpql.h"
#include "ei_eval_support.h"
#include "spectra/cluster.h"

namespace {

struct Setup {
  atomtab* atoms = nullptr;
  std::vector<unsigned> lower, upper;
};

int PlaceOf(const OrdList<EmpForm>& list, const EmpForm& truth, int* size) {
  int i = 0, place = 0;
  for (const ListElem<EmpForm>* e = list.getHead(); e != nullptr; e = e->next)
    if (++i, e->value.counts == truth.counts && place == 0) place = i;
  if (size != nullptr) *size = i;
  return place;
}

double Scaled(const spectrum& s, EmpForm f) {
  const double v = matchvalue_clusters(s, f);
  double c = s.cluster_norm();
  if (c == 0) c = 1;
  return 100.0 * std::sqrt(std::max(0.0, v)) / c;
}

// The lists as the element composition makes them for mass m; prints each when `verbose`.
void BuildLists(const spectrum& s, Setup& setup, uint32_t m, const EmpForm& truth, bool verbose,
                EmpFormLists& lists, bool& ionUnrated) {
  const uint32_t k = s.groupCount;
  for (uint32_t i = 1; i <= k + 1; ++i) {
    GroupCandidates gc(s, i, *setup.atoms, m, setup.lower.data(), setup.upper.data(), 0, GroupCandidates::kNoBound);
    if (i == k + 1) ionUnrated = gc.mol_ion && gc.no_pattern;
    if (verbose) {
      std::printf("list %u%s", i, i == k + 1 ? " (molecular ion)" : "");
      if (gc.group != nullptr) {
        std::printf(" group %u..%u", gc.group->first, gc.group->last);
        for (unsigned q = gc.group->first; q <= gc.group->last; ++q) std::printf(" %g", gc.group->value(q));
      }
      std::printf("%s%s tries", gc.mol_ion ? " mol_ion" : "", gc.no_pattern ? " no_pattern" : "");
      for (unsigned q = 0; q < gc.try_count; ++q) std::printf(" %u", gc.try_masses[q]);
      std::printf("\n");
    }
    gc.Generate();
    int before = 0, after = 0;
    PlaceOf(gc.Result(), truth, &before);
    if (i <= k) gc.Prune(2.0f, 1.5f);
    const int place = PlaceOf(gc.Result(), truth, &after);
    if (verbose) {
      std::printf("  kept %d, after pruning %d:", before, after);
      int shown = 0;
      for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr && shown < 6; e = e->next, ++shown)
        std::printf(" %s %.4g", e->value.ToString().c_str(), e->value.value);
      if (place > 0) std::printf("  (true formula %d.)", place);
      std::printf("\n");
    }
    for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr; e = e->next) lists.Insert(i, e->value);
  }
}

void Trace(const spectrum& s, Setup& setup, uint32_t m, const EmpForm& truth, bool summary) {
  const uint32_t k = s.groupCount;
  EmpFormLists lists(k + 1, *setup.atoms);
  bool ionUnrated = false;
  if (!summary)
    std::printf("spectrum %u, true formula %s, mass %u, %u groups\n", s.ident, truth.ToString().c_str(), m, k);
  BuildLists(s, setup, m, truth, !summary, lists, ionUnrated);
  int ionSize = 0;
  const int ionPlace = PlaceOf(lists.lists[k], truth, &ionSize);
  if (!summary && ionPlace > 0) {
    const ListElem<EmpForm>* e = lists.lists[k].getHead();
    for (int i = 1; i < ionPlace; ++i) e = e->next;
    const float score = lists.FragmentScore(e->value);
    std::printf("true formula in the molecular-ion list: %d. of %d, value %.5g, fragment score %.5g, merge value %.5g\n",
                ionPlace, ionSize, e->value.value, score, score + 100.0 * e->value.value);
  }
  lists.Merge();
  const int mergedPlace = PlaceOf(lists.merged, truth, nullptr);
  if (summary) {
    uint32_t holder = 0;
    for (uint32_t g = 1; g <= k; ++g)
      if (s.group(g).first <= m && m <= s.group(g).last) holder = g;
    std::printf("%u %s m %u groups %u last %u..%u holder %u top %g ion-list %s %d/%d merged %d\n", s.ident,
                truth.ToString().c_str(), m, k, k ? s.group(k).first : 0, k ? s.group(k).last : 0, holder,
                holder ? s.group(holder).value(s.group(holder).max_mass()) : 0.0, ionUnrated ? "unrated" : "rated",
                ionPlace, ionSize, mergedPlace);
    return;
  }
  int i = 0;
  for (const ListElem<EmpForm>* e = lists.merged.getHead(); e != nullptr; e = e->next)
    std::printf("merged %2d %-18s %9.4f  match %8.3f%s\n", ++i, e->value.ToString().c_str(), e->value.value,
                Scaled(s, e->value), e->value.counts == truth.counts ? "  true formula" : "");
  std::printf("true formula's match %.3f\n", Scaled(s, truth));
}

}  // namespace

int main(int argc, char** argv) {
  std::string jdx = eval_paths::SharedSpectra("spectra.jdx");
  std::string index = eval_paths::SharedSpectra("index.tsv");
  long mass = 0;
  bool summary = false;
  for (int opt; (opt = getopt(argc, argv, "j:i:m:s")) != -1;) {
    switch (opt) {
      case 'j': jdx = optarg; break;
      case 'i': index = optarg; break;
      case 'm': mass = std::strtol(optarg, nullptr, 10); break;
      case 's': summary = true; break;
      default:
        std::fprintf(stderr, "usage: candidate_trace [-j FILE.jdx] [-i index.tsv] [-m M] [-s] IDENT...\n");
        return 3;
    }
  }
  if (optind >= argc) {
    std::fprintf(stderr, "usage: candidate_trace [-j FILE.jdx] [-i index.tsv] [-m M] [-s] IDENT...\n");
    return 3;
  }
  Setup setup;
  atomtab atoms;
  const ei_eval::TempInstallation installation("candidate_trace", "ct", atoms);
  if (!installation.ok()) return 2;
  const auto truths = ei_eval::ReadIndex(index);
  if (truths.empty()) {
    std::fprintf(stderr, "candidate_trace: cannot read %s\n", index.c_str());
    return 2;
  }
  setup.atoms = &atoms;
  setup.lower.assign(atoms.count + 1, 0);
  setup.upper.assign(atoms.count + 1, 0);
  for (unsigned j = 1; j <= atoms.count; ++j) {
    setup.lower[j] = atoms.lower[j];
    setup.upper[j] = atoms.upper[j];
  }
  int result = 0;
  for (int a = optind; a < argc; ++a) {
    const uint32_t ident = static_cast<uint32_t>(std::strtoul(argv[a], nullptr, 10));
    if (truths.find(ident) == truths.end()) {
      std::fprintf(stderr, "candidate_trace: %u is not in %s\n", ident, index.c_str());
      result = 77;
      continue;
    }
    const std::string done = ei_eval::WithSpectrum(
        atoms, jdx, ident, truths, [&](spectrum& s, const ei_eval::Truth& t, const EmpForm& truth) -> std::string {
          const uint32_t m = mass > 0 ? static_cast<uint32_t>(mass) : t.mass;
          if (!ei_eval::MassWithinPeaks("candidate_trace", s, m)) return "error";
          Trace(s, setup, m, truth, summary);
          return "done";
        });
    if (done == "error") result = 1;
    if (done.empty()) {
      std::fprintf(stderr, "candidate_trace: no spectrum %u in %s\n", ident, jdx.c_str());
      result = 77;
    }
    std::fflush(stdout);
  }
  return result;
}
