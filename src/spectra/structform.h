// The connection table a spectrum file may give with a spectrum: built atom by atom and bond by bond,
// then finished by folding explicit hydrogens into hydrogen counts and checking them against the
// spectrum's formula. Atoms and bonds are numbered from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spectra/empform.h"

class structform {
 public:
  bool ok = true;
  uint32_t ident = 0;
  bool inconsistent = false;
  int32_t totalCharge = 0;
  EmpForm formula;
  bool chargesPresent = false;
  int32_t implicitHydrogens = 0;
  uint32_t n = 0;
  uint32_t bondCount = 0;
  std::vector<std::string> symbols;  // index 0 unused
  std::vector<int32_t> hydrogens;
  std::vector<float> x, y, z;
  std::vector<int32_t> charges;
  std::vector<std::array<int32_t, 3>> bonds;  // lower atom, higher atom, multiplicity; index 0 unused

  structform() = default;
  bool init(const EmpForm& spectrumFormula, uint32_t atoms);
  bool add_atom(std::string_view symbol, float ax, float ay, float az, int32_t charge);
  // A bond naming an atom outside 1..n is refused (ok cleared).
  bool add_bond(int32_t a, int32_t b, int32_t multiplicity);
  bool finish(int32_t explicitHydrogens);
  bool has_unbonded_atom() const;
  uint32_t atoms_added() const { return static_cast<uint32_t>(symbols.size() - 1); }

 private:
  unsigned FormulaHydrogens() const;
};
