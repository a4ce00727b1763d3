// Helpers of the KBF tests: hex fixtures, file bytes, and molecules built
// from a short description with their type counts derived from the atoms.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace kbf_test {

using Bytes = std::vector<uint8_t>;

// Hex bytes of a fixture under tests/kbf/data; '#' starts a comment.
Bytes ReadHexFixture(const std::string& name);
Bytes ParseHex(const std::string& text);
Bytes ReadBytes(const std::filesystem::path& p);
void WriteBytes(const std::filesystem::path& p, const Bytes& bytes);
std::filesystem::path DataDir();

uint32_t BE32(const Bytes& b, size_t at);
void PutBE32(Bytes& b, size_t at, uint32_t v);

struct TypeDesc {
  std::string name;
  int valence;
  int bracket = 0;
};
struct AtomDesc {
  int type;
  int h = 0;
  int fv = 0;
};
struct BondDesc {
  int i;
  int j;
  int order = 1;
};
struct MolDesc {
  std::vector<TypeDesc> types;
  std::vector<AtomDesc> atoms;
  std::vector<BondDesc> bonds;
  std::string name;
  float energy = -1.0f;
};

// The counts of the types come from the atoms: a heavy type counts its atoms,
// "H" the hydrogens and "FV" the free valences of all atoms.
void Build(const MolDesc& desc, Molecule& m);

// Methane, "C" then "H".
MolDesc Methane();
MolDesc Ethanol();

// Everything a reader restores: counts, types, atoms, bonds, name, energy.
// Empty when equal, else the first difference.
std::string Difference(const Molecule& a, const Molecule& b);

// The last "KBF ERROR" code in a log text; 0 when none.
int LastErrorCode(const std::string& log);

}  // namespace kbf_test
