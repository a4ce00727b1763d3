// feature_dump: the spectral feature values of every spectrum of a JCAMP-DX file, as the classifiers see
// them. The features are named in a list file, one per line: a code and its integer arguments
// ("MIQN -2", "MD14 3 39"); blank lines and lines starting with '#' are skipped.
//
//   feature_dump FILE.jdx FEATURES.txt
//
// Prints one tab-separated row per spectrum that the feature table accepts: the ident, then the values
// in list order ("%.9g", C locale). The first row names the columns: "ident", then each feature as it
// stands in the list with its blanks replaced by ':'.
// Exit codes: 0 done, 2 a file cannot be read or names an unknown feature, 3 usage.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classify/spectral_features.h"
#include "spectra/transpec.h"

namespace {

struct Feature {
  std::string label;
  std::string code;
  std::vector<int> args;
  int index = 0;
};

struct Record {
  unsigned ident = 0;
  std::vector<std::pair<int, float>> peaks;
};

bool ReadFeatures(const char* path, std::vector<Feature>& out) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    Feature f;
    if (!(ls >> f.code) || f.code[0] == '#') continue;
    f.label = f.code;
    for (int a; ls >> a;) {
      f.args.push_back(a);
      f.label.append(1, ':').append(std::to_string(a));
    }
    if (!ls.eof() || f.args.size() > 2) return false;
    out.push_back(f);
  }
  return true;
}

// The records of the file in file order: ##TITLE= gives the ident, ##XYDATA= the "mass,intensity" pairs
// that follow up to the next label.
bool ReadJcamp(const char* path, std::vector<Record>& out) {
  std::ifstream in(path);
  if (!in) return false;
  bool peaks = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("##TITLE=", 0) == 0) {
      out.emplace_back();
      out.back().ident = static_cast<unsigned>(std::strtoul(line.c_str() + 8, nullptr, 10));
      peaks = false;
    } else if (line.rfind("##XYDATA=", 0) == 0) {
      peaks = true;
    } else if (line.rfind("##", 0) == 0) {
      peaks = false;
    } else if (peaks && !out.empty()) {
      std::istringstream ls(line);
      for (std::string pair; ls >> pair;) {
        const auto comma = pair.find(',');
        if (comma == std::string::npos) return false;
        out.back().peaks.emplace_back(std::atoi(pair.substr(0, comma).c_str()),
                                      static_cast<float>(std::strtod(pair.c_str() + comma + 1, nullptr)));
      }
    }
  }
  return true;
}

TranSpec ToTranSpec(const Record& r) {
  const int n = static_cast<int>(r.peaks.size());
  TranSpec t;
  if (n == 0) return t;
  VEK_1D<int32_t> m;
  VEK_1D<float> in;
  m.ReAlloc(__FILE__, __LINE__, n);
  in.ReAlloc(__FILE__, __LINE__, n);
  for (int i = 1; i <= n; ++i) {
    m(__FILE__, __LINE__, i) = r.peaks[i - 1].first;
    in(__FILE__, __LINE__, i) = r.peaks[i - 1].second;
  }
  m.x1_used = in.x1_used = n;
  t.SetPeaks(r.ident, m, in, 1, static_cast<uint32_t>(n));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  if (argc != 3) {
    std::fprintf(stderr, "usage: feature_dump FILE.jdx FEATURES.txt\n");
    return 3;
  }
  std::vector<Feature> features;
  std::vector<Record> records;
  if (!ReadFeatures(argv[2], features) || features.empty()) {
    std::fprintf(stderr, "feature_dump: cannot read the feature list %s\n", argv[2]);
    return 2;
  }
  if (!ReadJcamp(argv[1], records)) {
    std::fprintf(stderr, "feature_dump: cannot read %s\n", argv[1]);
    return 2;
  }
  SpecFeat table;
  std::printf("ident");
  for (Feature& f : features) {
    f.index = table.Index(f.code);
    if (f.index == 0 || table.ArgCount(f.index) != static_cast<int>(f.args.size())) {
      std::fprintf(stderr, "feature_dump: unknown feature or wrong arguments: %s\n", f.label.c_str());
      return 2;
    }
    std::printf("\t%s", f.label.c_str());
  }
  std::printf("\n");
  for (const Record& r : records) {
    if (!table.SetSpectrum(ToTranSpec(r))) {
      std::fprintf(stderr, "feature_dump: spectrum %u not accepted\n", r.ident);
      continue;
    }
    std::printf("%u", r.ident);
    for (const Feature& f : features) {
      double v = 0;
      switch (f.args.size()) {
        case 0: v = table.Value(f.index); break;
        case 1: v = table.Value(f.index, f.args[0]); break;
        default: v = table.Value(f.index, f.args[0], f.args[1]); break;
      }
      std::printf("\t%.9g", v);
    }
    std::printf("\n");
  }
  return 0;
}
