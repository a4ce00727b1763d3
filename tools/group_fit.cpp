// group_fit: the peak groups of one spectrum and, per formula given, each group's fit as the match value
// makes it (fragment count, fit range, residual, time), the molecular-ion group's pattern rating, and the
// summed match value. Its output is what tools/group_fit_oracle.py checks against scipy.
//
//   group_fit [-j FILE.jdx] -k IDENT [-m MASS] FORMULA...
//
// Lines: "peaks m:v ..." (the intensities by mass), "group i first last v..." per group, then per formula
// "formula F rate R match M" and "fit F i first last n residual seconds" per group.
// Exit codes: 0 done, 2 no atom table, 3 usage, 77 the spectrum cannot be read.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

int main(int argc, char** argv) {
  std::string jdx = eval_paths::SharedSpectra("spectra.jdx");
  long ident = -1, mass = 0;
  for (int opt; (opt = getopt(argc, argv, "j:k:m:h")) != -1;) {
    switch (opt) {
      case 'j': jdx = optarg; break;
      case 'k': ident = std::strtol(optarg, nullptr, 10); break;
      case 'm': mass = std::strtol(optarg, nullptr, 10); break;
      default:
        std::fprintf(stderr, "usage: group_fit [-j FILE.jdx] -k IDENT [-m MASS] FORMULA...\n");
        return 3;
    }
  }
  if (ident < 0 || optind >= argc) {
    std::fprintf(stderr, "usage: group_fit [-j FILE.jdx] -k IDENT [-m MASS] FORMULA...\n");
    return 3;
  }
  atomtab atoms;
  const ei_eval::TempInstallation installation("group_fit", "gf", atoms);
  if (!installation.ok()) return 2;
  specin reader(atoms, jdx);
  spectrum s;
  bool found = false;
  while (reader.read(s))
    if (static_cast<long>(s.ident) == ident) {
      found = true;
      break;
    }
  if (!found) {
    std::fprintf(stderr, "group_fit: no spectrum %ld in %s\n", ident, jdx.c_str());
    return 77;
  }
  if (!ei_eval::HasPeaks("group_fit", jdx, s)) return 1;
  std::printf("peaks");
  for (uint32_t m = 1; m <= s.highestMass; ++m)
    if (s.intensity(m) != 0.0f) std::printf(" %u:%.9g", m, s.intensity(m));
  std::printf("\n");
  for (uint32_t g = 1; g <= s.groupCount; ++g) {
    const cluster& c = s.group(g);
    std::printf("group %u %u %u", g, c.first, c.last);
    for (uint32_t m = c.first; m <= c.last; ++m) std::printf(" %.9g", c.value(m));
    std::printf("\n");
  }
  for (int a = optind; a < argc; ++a) {
    EmpForm f;
    if (!ei_eval::Parse(atoms, argv[a], f)) {
      std::fprintf(stderr, "group_fit: cannot read formula %s\n", argv[a]);
      return 3;
    }
    const uint32_t m = mass > 0 ? static_cast<uint32_t>(mass) : static_cast<uint32_t>(f.mass);
    uint32_t ionGroup = s.groupCount + 1;
    for (uint32_t g = 1; g <= s.groupCount; ++g)
      if (s.group(g).first <= m && m <= s.group(g).last) ionGroup = g;
    GroupCandidates gc(s, ionGroup, atoms, m, atoms.lower.data(), atoms.upper.data(), 0, GroupCandidates::kNoBound);
    EmpForm rated = f;
    const float rate = gc.group != nullptr && !gc.no_pattern ? gc.Rate(rated) : -1.0f;
    EmpForm matched = f;
    const float match = matchvalue_clusters(s, matched);
    std::printf("formula %s rate %.9g match %.9g iongroup %u\n", argv[a], rate, match, ionGroup);
    for (uint32_t g = 1; g <= s.groupCount; ++g) {
      const auto start = std::chrono::steady_clock::now();
      const cluster copy(s.group(g));
      const fraggen frag(copy, f);
      nlpql fit;
      fit.nlpqlinit_cluster(frag);
      const double residual = fit.optimize();
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("fit %s %u %u %u %u %.12g %.4f\n", argv[a], g, frag.firstMass, frag.lastMass, frag.count, residual,
                  secs);
    }
  }
  return 0;
}
