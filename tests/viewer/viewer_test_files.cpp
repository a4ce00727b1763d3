/*
 * Supplies the viewer tests with molecules as SD text and as KBF files. A record comes from the
 * fixture by name or is composed from atoms and bonds; ImportRecord turns it into a Molecule,
 * which WriteKbf can store with a chosen energy. Failures while reading give empty results, so
 * callers have to check for them.
 */
#include "viewer_test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "viewer/sd_file.h"

namespace viewer_test {

std::string FixtureRecord(const std::string& name) {
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/rdkit_records.sdf");
  std::string line, record;
  while (std::getline(in, line)) {
    record += line + "\n";
    if (line == "$$$$") {
      // The line feed is part of the comparison, so the whole name line must match: "ethan" does
      // not find a record named "ethanol".
      if (record.compare(0, name.size() + 1, name + "\n") == 0) return record;
      record.clear();
    }
  }
  // Also reached when the fixture cannot be opened, since the loop then never runs.
  return {};
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Record(const std::vector<std::tuple<const char*, double, double, double>>& atoms,
                   const std::vector<std::pair<int, int>>& bonds) {
  std::ostringstream out;
  // A molfile has three header lines before its counts line; the third is left blank here.
  out << "made\n  test\n\n";
  char line[128];
  // The fields have fixed columns: 2 atoms and 1 bond give "  2  1". Counts above 999 would shift
  // everything after them.
  std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(), bonds.size());
  out << line;
  for (auto [symbol, x, y, z] : atoms) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", x, y, z, symbol);
    out << line;
  }
  for (auto [a, b] : bonds) {
    std::snprintf(line, sizeof line, "%3d%3d  1  0\n", a, b);
    out << line;
  }
  out << "M  END\n$$$$\n";
  return out.str();
}

std::string WriteText(const std::string& path, const std::string& text) {
  // The unnamed stream is closed at the end of this statement, so the file is complete when the
  // path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

Molecule ImportRecord(const std::string& record) {
  RecordingUserMessages messages;
  std::istringstream in(record);
  MolfileRecord parsed;
  Molecule molecule;
  // The import runs only when parsing succeeded; the messages of either step are dropped with the
  // local recorder.
  if (!ReadMolfileRecord(in, parsed, messages) || !ImportMolfileRecord(parsed, molecule, messages)) return {};
  return molecule;
}

std::string WriteKbf(const std::string& path, Molecule molecule, float energy, int copies) {
  molecule.setEnergy(energy);
  KBF kbf;
  kbf.open(path, KBF::kCreate | KBF::k3D);
  for (int i = 0; i < copies; ++i) kbf.addMolecule(molecule);
  kbf.close();
  EXPECT_EQ(kbf.fail(), 0) << path;
  return path;
}

}  // namespace viewer_test
