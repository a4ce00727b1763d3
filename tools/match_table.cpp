// match_table: the match values kept by `elem_comp_table -k DIR` as one table. For every spectrum of the
// JCAMP-DX file whose candidates were rated and kept (DIR/<ident>-c<count>.candidates/<formula>, each
// holding the raw value in hex notation), one line per candidate formula: ident, formula, 1 when it is the
// true formula of the index, else 0, and the match value as the element composition compares it with
// the limits of a learn file (100 x sqrt(raw) / cluster norm of the spectrum), "%.6g" in the C locale.
// Lines are ordered by ident and formula.
//
//   match_table [-j FILE.jdx] [-i index.tsv] [-c N] DIR
//
// Exit codes: 0 done, 2 the files cannot be read, 3 usage.
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ei_eval_support.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  std::string jdx = "/work/shared/data/ei-spectra/spectra.jdx";
  std::string index = "/work/shared/data/ei-spectra/index.tsv";
  int count = 10;
  for (int opt; (opt = getopt(argc, argv, "j:i:c:")) != -1;) {
    switch (opt) {
      case 'j': jdx = optarg; break;
      case 'i': index = optarg; break;
      case 'c': count = std::atoi(optarg); break;
      default:
        std::fprintf(stderr, "usage: match_table [-j FILE.jdx] [-i index.tsv] [-c N] DIR\n");
        return 3;
    }
  }
  if (optind + 1 != argc) {
    std::fprintf(stderr, "usage: match_table [-j FILE.jdx] [-i index.tsv] [-c N] DIR\n");
    return 3;
  }
  const std::filesystem::path keep = argv[optind];
  atomtab atoms;
  const ei_eval::TempInstallation installation("match_table", "mt", atoms);
  if (!installation.ok()) return 2;
  const auto truths = ei_eval::ReadIndex(index);
  if (truths.empty() || !std::filesystem::exists(jdx)) {
    std::fprintf(stderr, "match_table: cannot read %s or %s\n", jdx.c_str(), index.c_str());
    return 2;
  }
  std::vector<uint32_t> idents;
  {
    specin reader(atoms, jdx);
    for (spectrum s; reader.read(s);) idents.push_back(s.ident);
  }
  std::sort(idents.begin(), idents.end());
  for (const uint32_t ident : idents) {
    const auto folder = keep / (std::to_string(ident) + "-c" + std::to_string(count) + ".candidates");
    const auto t = truths.find(ident);
    if (t == truths.end() || !std::filesystem::is_directory(folder)) continue;
    std::vector<std::string> formulas;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.is_regular_file() && e.path().filename().string().find('.') == std::string::npos)
        formulas.push_back(e.path().filename().string());
    std::sort(formulas.begin(), formulas.end());
    const std::string lines = ei_eval::WithSpectrum(atoms, jdx, ident, truths,
                                                    [&](spectrum& s, const ei_eval::Truth&, const EmpForm& truth) {
      double norm = s.cluster_norm();
      if (norm == 0) norm = 1;
      const std::string trueName = truth.ToString();
      std::string out;
      for (const std::string& f : formulas) {
        std::ifstream in(folder / f);
        std::string hex;
        if (!(in >> hex)) continue;
        const double raw = std::strtod(hex.c_str(), nullptr);
        char line[160];
        std::snprintf(line, sizeof line, "%u\t%s\t%d\t%.6g\n", ident, f.c_str(), f == trueName ? 1 : 0,
                      100.0 * std::sqrt(std::max(0.0, raw)) / norm);
        out += line;
      }
      return out;
    });
    std::fputs(lines.c_str(), stdout);
  }
  return 0;
}
