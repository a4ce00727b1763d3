// The connection table of the known structure of a spectrum: per atom its nominal mass, drawing
// coordinates and four carried integers, and its neighbours with their bond multiplicities.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

class ConTab {
 public:
  // Largest atom count a file may give; a larger one is a format error, never an allocation.
  static constexpr uint32_t kMaxAtoms = 10000;

  bool valid = false;
  uint32_t atomCount = 0;
  VEK_1D<uint32_t> column1;
  VEK_1D<uint32_t> atomMass;
  VEK_1D<uint32_t> column3;
  VEK_1D<int32_t> column4;
  VEK_1D<uint32_t> x;
  VEK_1D<uint32_t> y;
  VEK_1D<uint32_t> column7;
  VEK_2D<uint32_t> neighbours;      // row a: the neighbours of atom a
  VEK_2D<uint32_t> multiplicities;  // row a: the bond multiplicity of each neighbour entry

  ConTab() = default;
  ConTab(const ConTab& other);
  // Copying an invalid table gives an invalid table without atoms. Self-assignment changes nothing.
  ConTab& operator=(const ConTab& other);

  // Lines appended to "tra.err" in the thread's run folder (kernel/foundation/run_folder.h): "<message> (<file>, line:<line>)\n" and
  // "<value> >><message><< (<file>, line:<line>)\n".
  static void LogError(std::string_view file, int line, std::string_view message);
  static void LogValue(std::string_view file, int line, std::string_view message, std::string_view value);
};

// The data lines of the "/CONTAB" section (two per atom); an invalid table writes nothing.
std::ostream& operator<<(std::ostream& out, ConTab& t);
// Reads `t.atomCount` atoms (set by the caller); the result is in t.valid.
std::istream& operator>>(std::istream& in, ConTab& t);
