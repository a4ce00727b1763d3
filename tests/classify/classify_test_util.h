// Spectra for the classification tests: hand-made peak lists and the shared EI spectra.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "spectra/transpec.h"

namespace classify_test {

using Peaks = std::vector<std::pair<int, float>>;

TranSpec MakeSpectrum(const Peaks& peaks, unsigned ident = 1);

// The peaks of every spectrum of the shared JCAMP file, by ident.
const std::map<int, Peaks>& EiSpectra();

// Lines of the Sortavo log in the current folder.
std::vector<std::string> SortavoLines();

}  // namespace classify_test
