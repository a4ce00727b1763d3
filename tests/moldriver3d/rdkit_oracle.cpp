#include "rdkit_oracle.h"

#include <GraphMol/Conformer.h>
#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/ForceFieldHelpers/MMFF/AtomTyper.h>
#include <GraphMol/ForceFieldHelpers/MMFF/Builder.h>
#include <GraphMol/ForceFieldHelpers/MMFF/MMFF.h>
#include <GraphMol/MolAlign/AlignMolecules.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <ForceField/ForceField.h>

#include <limits>
#include <memory>

#include "moldriver/driver_records.h"

namespace moldriver3d_test {

namespace {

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
  if (!mol || xyz.size() != 3 * mol->getNumAtoms()) return std::numeric_limits<double>::quiet_NaN();
  SetPoints(*mol, xyz);
  RDKit::MMFF::MMFFMolProperties props(*mol);
  if (!props.isValid()) return std::numeric_limits<double>::quiet_NaN();
  std::unique_ptr<ForceFields::ForceField> field(RDKit::MMFF::constructForceField(*mol, &props, 100.0, -1, false));
  return field->calcEnergy();
}

double RmsdToRdkitConformer(const std::string& smiles, const std::vector<double>& xyz) {
  const auto ours = WithHydrogens(smiles);
  const auto reference = WithHydrogens(smiles);
  if (!ours || !reference || xyz.size() != 3 * ours->getNumAtoms()) return std::numeric_limits<double>::quiet_NaN();
  SetPoints(*ours, xyz);
  RDKit::DGeomHelpers::EmbedParameters params = RDKit::DGeomHelpers::ETKDGv3;
  params.randomSeed = 7;
  if (RDKit::DGeomHelpers::EmbedMolecule(*reference, params) < 0) return std::numeric_limits<double>::quiet_NaN();
  RDKit::MMFF::MMFFOptimizeMolecule(*reference, 2000);
  std::unique_ptr<RDKit::ROMol> ours_heavy(RDKit::MolOps::removeHs(static_cast<const RDKit::ROMol&>(*ours)));
  std::unique_ptr<RDKit::ROMol> reference_heavy(RDKit::MolOps::removeHs(static_cast<const RDKit::ROMol&>(*reference)));
  return RDKit::MolAlign::getBestRMS(*ours_heavy, *reference_heavy);
}

}  // namespace moldriver3d_test
