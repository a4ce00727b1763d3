#include "kernel/foundation/default_atoms_tab.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "kernel/foundation/ms_paths.h"

namespace {

// Symbol, valence - 2, exact mass, nominal mass, first and last isotope mass, one abundance per mass in
// between, the number of atom states and the states. Phosphorus carries the mass of 31P, 30.97376 u.
constexpr const char* kDefaultAtoms =
    "11\n"
    "C   2  12.0000  12  12  13  100.0\t 1.1        4 (4,0,0,0)\t(3,0,1,0) (3,0,0,1) (2,0,1,1)\n"
    "H  -1   1.0078   1   1   1  100.0             3 (1,0,0,0)\t(0,0,1,0) (0,0,0,1)\n"
    "Br -1  78.9183  79  79  81  100.0\t 0.0  97.3  3 (1,3,0,0)\t(1,2,1,1) (2,2,0,1)\n"
    "Cl -1  34.9689  35  35  37  100.0\t 0.0  32.0  3 (1,3,0,0)\t(1,2,1,1) (2,2,0,1)\n"
    "F  -1  18.9984  19  19  19  100.0             3 (1,3,0,0) (1,2,1,1) (2,2,0,1)\n"
    "I  -1 126.9045 127 127 127  100.0\t\t\t\t3 (1,3,0,0)\t(1,2,1,1) (2,2,0,1)\n"
    "N   1  14.0031  14  14  15  100.0\t 0.37       4 (3,1,0,0)\t(3,0,1,1) (4,0,0,1) (2,1,1,0)\n"
    "O   0  15.9949  16  16  18  100.0\t 0.04  0.2  4 (2,2,0,0)\t(2,1,1,1) (3,1,0,1) (1,2,1,0)\n"
    "P   1  30.9738  31  31  31  100.0             6 (3,1,0,0)\t(3,0,1,1) (4,0,0,1) (2,1,1,0) (5,0,0,0)\t(4,0,1,0)\n"
    "S   0  31.9721  32  32  34  100.0\t 0.79  4.4 10 (2,2,0,0)\t(2,1,1,1) (3,1,0,1) (1,2,1,0) (4,1,0,0)\t(4,0,1,1) (3,1,1,0) (6,0,0,0) (5,0,1,0)\t(5,0,0,1)\n"
    "Si  2  27.9769  28  28  30  100.0\t 5.1   3.4  4 (4,0,0,0)\t(3,0,1,0) (3,0,0,1) (2,0,1,1)\n";

}  // namespace

const char* DefaultAtomsTabText() { return kDefaultAtoms; }

bool WriteDefaultAtomsTab() {
  // Written beside its place and renamed into it, so that a program reading the table never meets half of
  // it and a failed write leaves no truncated table behind.
  const std::string path = ms_paths.bin_dir + "atoms2.tab";
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "w");
  if (f == nullptr) {
    if (fd >= 0) {
      ::close(fd);
      std::remove(temporary.c_str());
    }
    LogInputError("cannot\twrite atomfile");
    return false;
  }
  // mkstemp makes the file readable by its owner only; the table is for every user of the installation.
  ::fchmod(fd, 0644);
  const bool written = std::fputs(kDefaultAtoms, f) >= 0 && std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  LogInputError("cannot\twrite atomfile");
  return false;
}

int DefaultAtomValence(std::string_view symbol) {
  if (symbol.empty()) return 0;
  const std::string_view table(kDefaultAtoms);
  // The first line holds the element count; each further line starts with its symbol.
  std::size_t line = table.find('\n');
  while (line != std::string_view::npos && line + 1 < table.size()) {
    const std::size_t start = line + 1;
    const std::size_t end = std::min(table.find('\n', start), table.size());
    const std::string_view row = table.substr(start, end - start);
    const std::size_t gap = row.find_first_of(" \t");
    if (row.substr(0, gap) == symbol) {
      // The states follow as "(valence,...)"; the first is the neutral one.
      const std::size_t open = row.find('(');
      int valence = 0;
      for (std::size_t i = open + 1; open != std::string_view::npos && i < row.size() && row[i] >= '0' && row[i] <= '9'; ++i)
        valence = valence * 10 + (row[i] - '0');
      return valence;
    }
    line = end < table.size() ? end : std::string_view::npos;
  }
  return 0;
}
