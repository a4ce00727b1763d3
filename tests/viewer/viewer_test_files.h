// Molecule files for the viewer's tests: records of the RDKit fixture and KBF lists made from them.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

class Molecule;

namespace viewer_test {

// The record of the RDKit fixture whose name line is `name`, with its "$$$$" line; empty when none is.
std::string FixtureRecord(const std::string& name);
// An SD record of the atoms as given ("symbol", x, y, z; hydrogens too) and single bonds between them
// (1-based), with "M  END" and "$$$$".
std::string Record(const std::vector<std::tuple<const char*, double, double, double>>& atoms,
                   const std::vector<std::pair<int, int>>& bonds);
// Writes the text to the file; the path back.
std::string WriteText(const std::string& path, const std::string& text);
// The file's bytes (empty when it cannot be read).
std::string ReadBytes(const std::string& path);
// The record imported into a molecule with 3D points; an empty molecule when the import fails.
Molecule ImportRecord(const std::string& record);
// Writes a KBF list of the molecule `copies` times with the stored energy; the path back.
std::string WriteKbf(const std::string& path, Molecule molecule, float energy, int copies = 1);

}  // namespace viewer_test
