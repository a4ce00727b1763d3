// RDKit as the independent judge of the 3D placement, behind plain types: the
// only test source that includes RDKit's headers is rdkit_oracle.cpp.
#pragma once

#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace moldriver3d_test {

// The KBF record of a SMILES: its heavy atoms in SMILES order with their
// hydrogens (Kekulé bonds), one type per element and valence. false when RDKit
// cannot read it.
bool RecordFromSmiles(const std::string& smiles, Molecule& out);

// RDKit's MMFF94 energy of the SMILES with explicit hydrogens, its points
// taken from `xyz` in point order (heavy atoms, then each atom's hydrogens);
// NaN when RDKit cannot read or type it.
double MmffEnergy(const std::string& smiles, const std::vector<double>& xyz);

// The heavy-atom RMSD, symmetry and alignment taken into account, between
// `xyz` (point order) and RDKit's own MMFF94-minimised ETKDG conformer.
double RmsdToRdkitConformer(const std::string& smiles, const std::vector<double>& xyz);

// The CIP labels RDKit's new labeller finds in the record with its points `xyz` (point order), read by a fresh
// RDKit molecule from a V2000 molfile written here: per point (heavy atoms first) its atom label ("R", "S",
// "r", "s" or empty), and per pair of points of a double bond its label ("E" or "Z"), keyed a * 100000 + b
// with a < b. false when RDKit cannot read the molfile.
bool CipLabelsFromMolfile(const Molecule& m, const std::vector<double>& xyz, std::vector<std::string>& atoms,
                          std::vector<std::pair<long, std::string>>& bonds);

}  // namespace moldriver3d_test
