/*
 * Builds RDKit molecules from a SMILES or a record and lets RDKit judge coordinates computed
 * elsewhere. Energy and RMSD share one path: WithHydrogens parses the SMILES, SetPoints attaches
 * the given points, and RDKit computes the number. The CIP labels instead go through a molfile
 * text written from the record, so that RDKit perceives the stereochemistry from the points alone.
 * All of it relies on RDKit's atom indices being equal to the point order, heavy atoms first.
 * Failures come back as false or NaN.
 */
#include "rdkit_oracle.h"

#include <GraphMol/Conformer.h>
#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/ForceFieldHelpers/MMFF/AtomTyper.h>
#include <GraphMol/ForceFieldHelpers/MMFF/Builder.h>
#include <GraphMol/ForceFieldHelpers/MMFF/MMFF.h>
#include <GraphMol/MolAlign/AlignMolecules.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <CIPLabeler/CIPLabeler.h>
#include <ForceField/ForceField.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <memory>

#include "moldriver/driver_records.h"

namespace moldriver3d_test {

namespace {

// Returns null both when RDKit yields no molecule and when it throws, so callers need one check.
// addHs appends the hydrogens behind the existing atoms, parent by parent, which matches the point
// order.
std::unique_ptr<RDKit::RWMol> WithHydrogens(const std::string& smiles) {
  std::unique_ptr<RDKit::RWMol> mol;
  try {
    mol.reset(RDKit::SmilesToMol(smiles));
    if (mol) RDKit::MolOps::addHs(*mol);
  } catch (const std::exception&) {
    mol.reset();
  }
  return mol;
}

// Reads three values per atom without a bounds check, so callers compare the sizes first. The
// molecule takes ownership of the conformer.
void SetPoints(RDKit::RWMol& mol, const std::vector<double>& xyz) {
  auto* conf = new RDKit::Conformer(mol.getNumAtoms());
  for (unsigned i = 0; i < mol.getNumAtoms(); ++i) {
    conf->setAtomPos(i, RDGeom::Point3D(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
  }
  mol.addConformer(conf, true);
}

}  // namespace

bool RecordFromSmiles(const std::string& smiles, Molecule& out) {
  std::unique_ptr<RDKit::RWMol> mol;
  try {
    mol.reset(RDKit::SmilesToMol(smiles));
    if (!mol) return false;
    // Aromatic bonds count as 1.5 and would be cut to 1 by the integer casts below. Kekulised, a
    // benzene carbon gets 1 hydrogen + 1 + 2 = 4 ends; without this step it would get 3.
    RDKit::MolOps::Kekulize(*mol, true);
  } catch (const std::exception&) {
    return false;
  }
  std::vector<moldriver_test::AtomSpec> atoms;
  std::vector<moldriver_test::BondSpec> bonds;
  for (const RDKit::Atom* a : mol->atoms()) {
    const int h = static_cast<int>(a->getTotalNumHs());
    int ends = h;
    for (const RDKit::Bond* b : mol->atomBonds(a)) ends += static_cast<int>(b->getBondTypeAsDouble());
    atoms.push_back({a->getSymbol(), ends, h, 0});
  }
  for (const RDKit::Bond* b : mol->bonds()) {
    bonds.push_back({static_cast<int>(b->getBeginAtomIdx()), static_cast<int>(b->getEndAtomIdx()),
                     static_cast<int>(b->getBondTypeAsDouble())});
  }
  out = moldriver_test::Record(atoms, bonds, "");
  return true;
}

double MmffEnergy(const std::string& smiles, const std::vector<double>& xyz) {
  const auto mol = WithHydrogens(smiles);
  // The size must match exactly, hydrogens included; a shorter list would be read past its end in
  // SetPoints.
  if (!mol || xyz.size() != 3 * mol->getNumAtoms()) return std::numeric_limits<double>::quiet_NaN();
  SetPoints(*mol, xyz);
  RDKit::MMFF::MMFFMolProperties props(*mol);
  if (!props.isValid()) return std::numeric_limits<double>::quiet_NaN();
  // The cutoff of 100 Angstrom keeps practically every non-bonded pair of a small molecule in the
  // sum, and false keeps the interactions between separate fragments.
  std::unique_ptr<ForceFields::ForceField> field(RDKit::MMFF::constructForceField(*mol, &props, 100.0, -1, false));
  return field->calcEnergy();
}

double RmsdToRdkitConformer(const std::string& smiles, const std::vector<double>& xyz) {
  const auto ours = WithHydrogens(smiles);
  const auto reference = WithHydrogens(smiles);
  if (!ours || !reference || xyz.size() != 3 * ours->getNumAtoms()) return std::numeric_limits<double>::quiet_NaN();
  SetPoints(*ours, xyz);
  RDKit::DGeomHelpers::EmbedParameters params = RDKit::DGeomHelpers::ETKDGv3;
  // A fixed seed makes the embedding, and so the reference shape, repeatable.
  params.randomSeed = 7;
  if (RDKit::DGeomHelpers::EmbedMolecule(*reference, params) < 0) return std::numeric_limits<double>::quiet_NaN();
  RDKit::MMFF::MMFFOptimizeMolecule(*reference, 2000);
  // Hydrogens are removed from both copies so that only heavy atoms count. getBestRMS then tries
  // the symmetry-equivalent atom mappings and returns the lowest value after alignment.
  std::unique_ptr<RDKit::ROMol> ours_heavy(RDKit::MolOps::removeHs(static_cast<const RDKit::ROMol&>(*ours)));
  std::unique_ptr<RDKit::ROMol> reference_heavy(RDKit::MolOps::removeHs(static_cast<const RDKit::ROMol&>(*reference)));
  return RDKit::MolAlign::getBestRMS(*ours_heavy, *reference_heavy);
}

bool CipLabelsFromMolfile(const Molecule& m, const std::vector<double>& xyz, std::vector<std::string>& atoms,
                          std::vector<std::pair<long, std::string>>& bonds) {
  const int heavy = static_cast<int>(m.atomC());
  std::vector<std::string> symbol;
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> orders;
  for (int i = 0; i < heavy; ++i) {
    std::string name = m.TypeOfAtom(i).name();
    // Element symbols in a molfile have only their first letter in upper case, so a name CL
    // becomes Cl.
    for (size_t k = 1; k < name.size(); ++k) name[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[k])));
    symbol.push_back(name);
    for (int j = i + 1; j < heavy; ++j) {
      if (m.Ctab(i, j).order != 0) {
        pairs.emplace_back(i, j);
        orders.push_back(static_cast<int>(m.Ctab(i, j).order));
      }
    }
  }
  for (int i = 0; i < heavy; ++i) {
    for (int h = 0; h < m.atom(i).h; ++h) {
      // The size of `symbol` before the push is the index the new hydrogen is about to get.
      pairs.emplace_back(i, static_cast<int>(symbol.size()));
      orders.push_back(1);
      symbol.push_back("H");
    }
  }
  if (xyz.size() < 3 * symbol.size()) return false;
  std::string block = "stereo\n  oracle\n\n";
  char line[128];
  // V2000 counts and atom numbers are three columns wide, so the block can hold at most 999 atoms
  // and 999 bonds.
  std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", symbol.size(), pairs.size());
  block += line;
  for (size_t p = 0; p < symbol.size(); ++p) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", xyz[3 * p],
                  xyz[3 * p + 1], xyz[3 * p + 2], symbol[p].c_str());
    block += line;
  }
  for (size_t b = 0; b < pairs.size(); ++b) {
    // Molfile atom numbers start at 1, the point indices at 0.
    std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", pairs[b].first + 1, pairs[b].second + 1, orders[b]);
    block += line;
  }
  block += "M  END\n";
  std::unique_ptr<RDKit::RWMol> mol;
  try {
    // The last argument keeps the explicit hydrogens; removing them would break the match between
    // atom index and point index.
    mol.reset(RDKit::MolBlockToMol(block, true, false));
  } catch (const std::exception&) {
    return false;
  }
  if (!mol) return false;
  // Must run before the labeller, which only labels centres and double bonds already marked as
  // stereo.
  RDKit::MolOps::assignStereochemistryFrom3D(*mol);
  RDKit::CIPLabeler::assignCIPLabels(*mol);
  atoms.assign(symbol.size(), std::string());
  for (const RDKit::Atom* atom : mol->atoms()) atom->getPropIfPresent(RDKit::common_properties::_CIPCode, atoms[atom->getIdx()]);
  bonds.clear();
  for (const RDKit::Bond* bond : mol->bonds()) {
    std::string code;
    if (bond->getPropIfPresent(RDKit::common_properties::_CIPCode, code)) {
      const long a = std::min(bond->getBeginAtomIdx(), bond->getEndAtomIdx());
      const long b = std::max(bond->getBeginAtomIdx(), bond->getEndAtomIdx());
      // The bond between points 2 and 3 gets the key 200003. The smaller index comes first,
      // whichever way round RDKit stores the bond.
      bonds.emplace_back(a * 100000 + b, code);
    }
  }
  return true;
}

}  // namespace moldriver3d_test
