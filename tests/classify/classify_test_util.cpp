/*
 * Builds spectra from peak lists, loads the shared EI spectra once per process and reads back the
 * log that the classification code writes to the current folder.
 */
#include "classify/classify_test_util.h"

#include <fstream>
#include <sstream>

namespace classify_test {

TranSpec MakeSpectrum(const Peaks& peaks, unsigned ident) {
  const int n = static_cast<int>(peaks.size());
  VEK_1D<int32_t> m;
  VEK_1D<float> in;
  TranSpec t;
  if (n == 0) return t;
  m.ReAlloc(__FILE__, __LINE__, n);
  in.ReAlloc(__FILE__, __LINE__, n);
  // VEK_1D is indexed from 1 and the peak list from 0, hence the shift.
  for (int i = 1; i <= n; ++i) {
    m(__FILE__, __LINE__, i) = peaks[i - 1].first;
    in(__FILE__, __LINE__, i) = peaks[i - 1].second;
  }
  m.x1_used = in.x1_used = n;
  t.SetPeaks(ident, m, in, 1, static_cast<uint32_t>(n));
  return t;
}

// The file is parsed on the first call only. If it cannot be opened, the map stays empty, which
// callers use to skip.
const std::map<int, Peaks>& EiSpectra() {
  static const std::map<int, Peaks> spectra = [] {
    std::map<int, Peaks> out;
    std::ifstream in(KARVEN_EI_SPECTRA);
    std::string line;
    int ident = 0;
    bool peaks = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("##TITLE=", 0) == 0) {
        ident = std::stoi(line.substr(8));
        peaks = false;
      } else if (line.rfind("##XYDATA=", 0) == 0) {
        peaks = true;
      } else if (line.rfind("##", 0) == 0) {
        // Any other label line ends the peak data, so only lines after XYDATA are split into pairs
        // such as "43,100".
        peaks = false;
      } else if (peaks) {
        std::istringstream ls(line);
        std::string pair;
        while (ls >> pair) {
          const auto comma = pair.find(',');
          out[ident].emplace_back(std::stoi(pair.substr(0, comma)), std::stof(pair.substr(comma + 1)));
        }
      }
    }
    return out;
  }();
  return spectra;
}

// A log that does not exist gives an empty list, the same as no messages.
std::vector<std::string> SortavoLines() {
  std::ifstream in("sortv.err");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace classify_test
