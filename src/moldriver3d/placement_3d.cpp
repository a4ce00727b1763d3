// The one source of the driver that talks to RDKit: the record becomes an
// RDKit molecule with every point an atom, distance geometry gives the start
// points, and the force field is minimised in chunks between the hooks.
//
// Atoms the force field cannot type (free valences, "X", atoms the user
// named) are typed as a substitute element by their number of bond ends, so
// that their neighbours get their proper types and charges; every force-field
// term that would touch them is left out and the tables' terms hold them
// instead. For that the field is built over the molecule without them: the
// typed atoms come first in RDKit's order, so the typed part is a prefix whose
// indices the typing of the whole molecule shares.
#include "moldriver3d/placement_3d.h"

#include <CIPLabeler/CIPLabeler.h>
#include <ForceField/ForceField.h>
#include <ForceField/MMFF/AngleBend.h>
#include <ForceField/MMFF/BondStretch.h>
#include <ForceField/MMFF/Nonbonded.h>
#include <ForceField/MMFF/Params.h>
#include <ForceField/MMFF/TorsionAngle.h>
#include <GraphMol/Conformer.h>
#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/ForceFieldHelpers/MMFF/AtomTyper.h>
#include <GraphMol/ForceFieldHelpers/MMFF/Builder.h>
#include <GraphMol/ForceFieldHelpers/UFF/AtomTyper.h>
#include <GraphMol/ForceFieldHelpers/UFF/Builder.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/PeriodicTable.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SanitException.h>
#include <RDGeneral/RDLog.h>

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "moldriver3d/force_tables.h"
#include "moldriver3d/minimiser.h"

namespace moldriver3d {

namespace {

// The fixed seed of distance geometry: the same record gives the same placement on every run.
constexpr int kEmbedSeed = 0x4b3d;
// Atoms (hydrogens included) above which distance geometry starts from random coordinates.
constexpr unsigned kRandomStartAtoms = 150;
// 2000 iterations at most.
constexpr int kMaxChunks = 200;
// Substitutes by number of bond ends, 1 to 6.
constexpr int kSubstitute[] = {0, 1, 8, 7, 6, 15, 16};
// A bond shorter than this in the record's own points sends the run to distance geometry.
constexpr double kShortestStartBond = 0.3;
// Own points whose median bond lies outside these lengths (Angstrom) are scaled to the usual one.
constexpr double kUsualBondLow = 0.8;
constexpr double kUsualBondHigh = 2.2;
constexpr double kUsualBond = 1.3;

struct Point {
  int element = 0;   // atomic number; of the substitute for the untyped points
  std::string key;   // the tables' name: element symbol, "FV", "X" or "R"
  bool typed = true;
  int charge = 0;
  int owner = -1;    // the heavy atom of a hydrogen or free valence
};

// Element symbols of the periodic table, by their spelling in RDKit.
int ElementNumber(const std::string& name) {
  static const std::map<std::string, int> numbers = [] {
    std::map<std::string, int> out;
    const RDKit::PeriodicTable* table = RDKit::PeriodicTable::getTable();
    for (int z = 1; z <= 118; ++z) out[table->getElementSymbol(z)] = z;
    return out;
  }();
  if (name.empty()) return 0;
  std::string symbol = name;
  symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0])));
  for (size_t i = 1; i < symbol.size(); ++i) symbol[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[i])));
  const auto it = numbers.find(symbol);
  return it == numbers.end() ? 0 : it->second;
}

// The charge that lets an atom of the usual organic elements carry `ends` bond ends.
int FormalCharge(int element, int ends) {
  switch (element) {
    case 7:
    case 15:
      return ends == 4 ? 1 : ends == 2 ? -1 : 0;
    case 8:
      return ends == 3 ? 1 : ends == 1 ? -1 : 0;
    case 16:
      return ends == 3 ? 1 : ends == 1 ? -1 : 0;
    case 5:
      return ends == 4 ? -1 : 0;
    default:
      return 0;
  }
}

// The points in point order: heavy atoms, then per heavy atom its hydrogens and free valences.
bool BuildPoints(const Molecule& m, std::vector<Point>& points, std::string& error) {
  const int heavy = static_cast<int>(m.atomC());
  int attached = 0;
  for (int i = 0; i < heavy; ++i) attached += m.atom(i).h + m.atom(i).fv;
  if (attached != static_cast<int>(m.hydrogenC() + m.freeValC())) {
    error = "The hydrogen and free-valence counts of the atoms do not add up to the molecule's.";
    return false;
  }
  points.assign(static_cast<size_t>(heavy), Point());
  for (int i = 0; i < heavy; ++i) {
    int ends = m.atom(i).h + m.atom(i).fv;
    for (int j = 0; j < heavy; ++j) {
      if (j == i) continue;
      const uint32_t order = m.Ctab(i, j).order;
      if (order > 3) {
        error = "A bond of order " + std::to_string(order) + " cannot be placed.";
        return false;
      }
      ends += static_cast<int>(order);
    }
    Point& p = points[static_cast<size_t>(i)];
    const std::string name = m.TypeOfAtom(i).name();
    p.element = ElementNumber(name);
    if (p.element > 0) {
      p.key = RDKit::PeriodicTable::getTable()->getElementSymbol(p.element);
      p.charge = FormalCharge(p.element, ends);
      continue;
    }
    if (ends < 1 || ends > 6) {
      error = "The atom " + name + " with " + std::to_string(ends) + " bonds cannot be placed.";
      return false;
    }
    p.typed = false;
    p.key = name == "X" ? "X" : "R";
    p.element = kSubstitute[ends];
  }
  for (int i = 0; i < heavy; ++i) {
    for (int h = 0; h < m.atom(i).h; ++h) points.push_back(Point{1, "H", true, 0, i});
    for (int f = 0; f < m.atom(i).fv; ++f) points.push_back(Point{1, "FV", false, 0, i});
  }
  return true;
}

const char* HybridisationName(const RDKit::Atom* atom) {
  switch (atom->getHybridization()) {
    case RDKit::Atom::SP:
      return "sp";
    case RDKit::Atom::SP2:
      return "sp2";
    case RDKit::Atom::SP3:
      return "sp3";
    default:
      return "*";
  }
}

RDKit::Bond::BondType BondType(uint32_t order) {
  return order == 3 ? RDKit::Bond::TRIPLE : order == 2 ? RDKit::Bond::DOUBLE : RDKit::Bond::SINGLE;
}

// The RDKit molecule of the points, typed atoms first: rd[p] is point p's atom.
void BuildMol(const Molecule& m, const std::vector<Point>& points, const std::vector<int>& rd, RDKit::RWMol& mol) {
  std::vector<int> point_of(points.size());
  for (size_t p = 0; p < points.size(); ++p) point_of[static_cast<size_t>(rd[p])] = static_cast<int>(p);
  for (int p : point_of) {
    auto* atom = new RDKit::Atom(points[static_cast<size_t>(p)].element);
    atom->setNoImplicit(true);
    atom->setFormalCharge(points[static_cast<size_t>(p)].charge);
    mol.addAtom(atom, true, true);
  }
  const int heavy = static_cast<int>(m.atomC());
  for (int i = 0; i < heavy; ++i) {
    for (int j = i + 1; j < heavy; ++j) {
      const uint32_t order = m.Ctab(i, j).order;
      if (order != 0) mol.addBond(static_cast<unsigned>(rd[static_cast<size_t>(i)]),
                                  static_cast<unsigned>(rd[static_cast<size_t>(j)]), BondType(order));
    }
  }
  for (size_t p = static_cast<size_t>(heavy); p < points.size(); ++p) {
    mol.addBond(static_cast<unsigned>(rd[static_cast<size_t>(points[p].owner)]), static_cast<unsigned>(rd[p]),
                RDKit::Bond::SINGLE);
  }
  try {
    RDKit::MolOps::sanitizeMol(mol);
  } catch (const RDKit::MolSanitizeException&) {
    // Valences the chemistry does not know: perceive what can be, UFF types by element and hybridisation.
    mol.updatePropertyCache(false);
    unsigned failed = 0;
    RDKit::MolOps::sanitizeMol(mol, failed, RDKit::MolOps::SANITIZE_ALL ^ RDKit::MolOps::SANITIZE_PROPERTIES);
  }
}

// The record's own 3D points as a conformer when they can start a minimisation: finite, no bond shorter than
// kShortestStartBond.
int OwnConformer(const Molecule& m, const std::vector<int>& rd, RDKit::RWMol& mol) {
  if (!m.has3D()) return -1;
  const int heavy = static_cast<int>(m.atomC());
  auto conf = std::make_unique<RDKit::Conformer>(mol.getNumAtoms());
  for (size_t p = 0; p < rd.size(); ++p) {
    const int pi = static_cast<int>(p);
    const AtomXYZ& q = pi < heavy ? m.atom3D(pi) : m.HFV3D(pi - heavy);
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return -1;
    conf->setAtomPos(static_cast<unsigned>(rd[p]), RDGeom::Point3D(q.x, q.y, q.z));
  }
  std::vector<double> lengths;
  for (const RDKit::Bond* bond : mol.bonds()) {
    lengths.push_back((conf->getAtomPos(bond->getBeginAtomIdx()) - conf->getAtomPos(bond->getEndAtomIdx())).length());
  }
  if (!lengths.empty()) {
    // Points of another scale (a view's) are brought to bonds of about the usual length, their shape kept.
    std::vector<double> sorted = lengths;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double scale = median < kUsualBondLow || median > kUsualBondHigh ? kUsualBond / median : 1.0;
    if (!std::isfinite(scale)) return -1;
    for (double length : lengths) {
      if (length * scale < kShortestStartBond) return -1;
    }
    if (scale != 1.0) {
      for (unsigned r = 0; r < conf->getNumAtoms(); ++r) conf->setAtomPos(r, conf->getAtomPos(r) * scale);
    }
  }
  return static_cast<int>(mol.addConformer(conf.release(), true));
}

int Embed(RDKit::RWMol& mol) {
  RDKit::DGeomHelpers::EmbedParameters params = RDKit::DGeomHelpers::ETKDGv3;
  params.randomSeed = kEmbedSeed;
  // Large molecules start from random coordinates rather than the eigenvectors of the distance matrix: as good a
  // start, found in some 30 % less time at 100 heavy atoms.
  params.useRandomCoords = mol.getNumAtoms() > kRandomStartAtoms;
  int id = RDKit::DGeomHelpers::EmbedMolecule(mol, params);
  if (id < 0) {
    params.useRandomCoords = true;
    id = RDKit::DGeomHelpers::EmbedMolecule(mol, params);
  }
  return id;
}

// The molecule of the typed atoms alone (a prefix of `mol`), with its rings perceived again.
std::unique_ptr<RDKit::RWMol> TypedPart(const RDKit::RWMol& mol, unsigned typed) {
  auto core = std::make_unique<RDKit::RWMol>(mol);
  core->beginBatchEdit();
  for (unsigned r = typed; r < mol.getNumAtoms(); ++r) core->removeAtom(r);
  core->commitBatchEdit();
  core->updatePropertyCache(false);
  RDKit::MolOps::findSSSR(*core);
  return core;
}

// MMFF94 over the typed part, its atoms typed within the whole molecule; null when MMFF94 cannot type it.
ForceFields::ForceField* MmffField(RDKit::RWMol& mol, RDKit::RWMol& core, int conf) {
  RDKit::MMFF::MMFFMolProperties props(mol);
  if (!props.isValid()) return nullptr;
  auto field = std::make_unique<ForceFields::ForceField>();
  for (unsigned r = 0; r < mol.getNumAtoms(); ++r) field->positions().push_back(&mol.getConformer(conf).getAtomPos(r));
  namespace tools = RDKit::MMFF::Tools;
  tools::addBonds(core, &props, field.get());
  tools::addAngles(core, &props, field.get());
  tools::addStretchBend(core, &props, field.get());
  tools::addOop(core, &props, field.get());
  tools::addTorsions(core, &props, field.get());
  const auto neighbours = tools::buildNeighborMatrix(core);
  // Separate fragments keep apart.
  tools::addVdW(core, conf, &props, field.get(), neighbours, 100.0, false);
  tools::addEle(core, conf, &props, field.get(), neighbours, 100.0, false);
  return field.release();
}

ForceFields::ForceField* UffField(RDKit::RWMol& mol, RDKit::RWMol& core, int conf) {
  const auto [params, found] = RDKit::UFF::getAtomTypes(mol);
  if (!found) return nullptr;
  auto field = std::make_unique<ForceFields::ForceField>();
  for (unsigned r = 0; r < mol.getNumAtoms(); ++r) field->positions().push_back(&mol.getConformer(conf).getAtomPos(r));
  namespace tools = RDKit::UFF::Tools;
  tools::addBonds(core, params, field.get());
  tools::addAngles(core, params, field.get());
  const auto neighbours = tools::buildNeighborMatrix(core);
  tools::addNonbonded(core, conf, params, field.get(), neighbours, 100.0, false);
  tools::addTorsions(core, params, field.get());
  tools::addInversions(core, params, field.get());
  return field.release();
}

int BondOrder(const RDKit::Bond* bond) {
  switch (bond->getBondType()) {
    case RDKit::Bond::DOUBLE:
      return 2;
    case RDKit::Bond::TRIPLE:
      return 3;
    default:
      return 1;
  }
}

// The tables' terms of every bond, angle, torsion and contact that touches an untyped atom.
void AddTableTerms(const RDKit::RWMol& mol, const std::vector<std::string>& key, unsigned typed,
                   const ForceTables& tables, ForceFields::ForceField& field) {
  const unsigned n = mol.getNumAtoms();
  const RDKit::PeriodicTable* elements = RDKit::PeriodicTable::getTable();
  for (const RDKit::Bond* bond : mol.bonds()) {
    const unsigned a = bond->getBeginAtomIdx();
    const unsigned b = bond->getEndAtomIdx();
    if (a < typed && b < typed) continue;
    ForceFields::MMFF::MMFFBond params;
    if (const BondRow* row = tables.Bond(key[a], key[b], BondOrder(bond))) {
      params.r0 = row->length;
      params.kb = row->force;
    } else {
      // No row: the covalent radii of the elements (or substitutes).
      params.r0 = elements->getRcovalent(mol.getAtomWithIdx(a)->getAtomicNum()) +
                  elements->getRcovalent(mol.getAtomWithIdx(b)->getAtomicNum());
      params.kb = 4.0;
    }
    field.contribs().emplace_back(new ForceFields::MMFF::BondStretchContrib(&field, a, b, &params));
  }
  for (const RDKit::Atom* centre : mol.atoms()) {
    const unsigned j = centre->getIdx();
    const AngleRow* row = tables.Angle(key[j], HybridisationName(centre));
    if (row == nullptr) continue;
    ForceFields::MMFF::MMFFAngle params;
    params.theta0 = row->angle;
    params.ka = row->force;
    ForceFields::MMFF::MMFFProp prop{};
    prop.linh = row->angle > 179.0 ? 1 : 0;
    std::vector<unsigned> ends;
    for (const RDKit::Atom* other : mol.atomNeighbors(centre)) ends.push_back(other->getIdx());
    for (size_t x = 0; x < ends.size(); ++x) {
      for (size_t y = x + 1; y < ends.size(); ++y) {
        if (j < typed && ends[x] < typed && ends[y] < typed) continue;
        field.contribs().emplace_back(
            new ForceFields::MMFF::AngleBendContrib(&field, ends[x], j, ends[y], &params, &prop));
      }
    }
  }
  for (const RDKit::Bond* bond : mol.bonds()) {
    const RDKit::Atom* aj = bond->getBeginAtom();
    const RDKit::Atom* ak = bond->getEndAtom();
    if (aj->getHybridization() == RDKit::Atom::SP || ak->getHybridization() == RDKit::Atom::SP) continue;
    const TorsionRow* row = tables.Torsion(HybridisationName(aj), HybridisationName(ak), BondOrder(bond));
    if (row == nullptr) continue;
    ForceFields::MMFF::MMFFTor params;
    params.V1 = row->v1;
    params.V2 = row->v2;
    params.V3 = row->v3;
    const unsigned j = aj->getIdx();
    const unsigned k = ak->getIdx();
    for (const RDKit::Atom* ai : mol.atomNeighbors(aj)) {
      const unsigned i = ai->getIdx();
      if (i == k) continue;
      for (const RDKit::Atom* al : mol.atomNeighbors(ak)) {
        const unsigned l = al->getIdx();
        if (l == j || l == i) continue;
        if (i < typed && j < typed && k < typed && l < typed) continue;
        field.contribs().emplace_back(new ForceFields::MMFF::TorsionAngleContrib(&field, i, j, k, l, &params));
      }
    }
  }
  // Contacts of an untyped atom with every atom three bonds away or more.
  const double* distances = RDKit::MolOps::getDistanceMat(mol);
  for (unsigned u = typed; u < n; ++u) {
    const NonBondRow* ru = tables.NonBond(key[u]);
    if (ru == nullptr) continue;
    for (unsigned v = 0; v < n; ++v) {
      if (v == u || (v >= typed && v < u) || distances[u * n + v] < 3.0) continue;
      const NonBondRow* rv = tables.NonBond(key[v]);
      if (rv == nullptr) continue;
      ForceFields::MMFF::MMFFVdWRijstarEps params;
      params.R_ij_star = params.R_ij_starUnscaled = ru->radius + rv->radius;
      params.epsilon = params.epsilonUnscaled = std::sqrt(ru->depth * rv->depth);
      field.contribs().emplace_back(new ForceFields::MMFF::VdWContrib(&field, u, v, &params));
    }
  }
}

// The force field as the minimiser sees it: the coordinates of every atom in RDKit's order.
class FieldObjective : public Objective {
 public:
  explicit FieldObjective(ForceFields::ForceField& field) : field_(field) {}
  double Energy(const double* x) override { return field_.calcEnergy(const_cast<double*>(x)); }
  void Gradient(const double* x, double* g) override {
    std::fill(g, g + 3 * field_.positions().size(), 0.0);
    field_.calcGrad(const_cast<double*>(x), g);
  }

 private:
  ForceFields::ForceField& field_;
};

void Say(const PlacementHooks& hooks, const std::string& text) {
  if (hooks.say) hooks.say(text.c_str());
}

// Chiral tags and double-bond stereo of an isomer on the molecule, `rd` mapping points to atoms.
void ImposeStereo(RDKit::RWMol& mol, const std::vector<int>& rd, const std::vector<StereoElement>& elements,
                  const std::vector<int8_t>& parities) {
  std::vector<int> point_of(rd.size());
  for (size_t p = 0; p < rd.size(); ++p) point_of[static_cast<size_t>(rd[p])] = static_cast<int>(p);
  for (size_t e = 0; e < elements.size(); ++e) {
    const StereoElement& el = elements[e];
    const int parity = parities[e];
    if (el.kind == StereoElement::kCentre) {
      RDKit::Atom* atom = mol.getAtomWithIdx(static_cast<unsigned>(rd[static_cast<size_t>(el.atom)]));
      // The rank of each neighbour (in the element's ascending points) in RDKit's order of the atom's bonds.
      int ranks[4];
      int k = 0;
      for (const RDKit::Bond* bond : mol.atomBonds(atom)) {
        const int p = point_of[bond->getOtherAtomIdx(atom->getIdx())];
        ranks[k++] = static_cast<int>(std::find(el.ref, el.ref + 4, p) - el.ref);
        if (k == 4) break;
      }
      int inversions = 0;
      for (int x = 0; x < 4; ++x) {
        for (int y = x + 1; y < 4; ++y) inversions += ranks[x] > ranks[y] ? 1 : 0;
      }
      const int in_bond_order = (inversions & 1) != 0 ? -parity : parity;
      // RDKit's counter-clockwise has a negative volume in the order of the atom's bonds.
      atom->setChiralTag(in_bond_order < 0 ? RDKit::Atom::CHI_TETRAHEDRAL_CCW : RDKit::Atom::CHI_TETRAHEDRAL_CW);
      atom->setProp(RDKit::common_properties::_ChiralityPossible, 1);
      continue;
    }
    RDKit::Bond* bond = mol.getBondBetweenAtoms(static_cast<unsigned>(rd[static_cast<size_t>(el.atom)]),
                                                static_cast<unsigned>(rd[static_cast<size_t>(el.other)]));
    if (bond == nullptr) continue;
    bond->setStereoAtoms(static_cast<unsigned>(rd[static_cast<size_t>(el.ref[0])]),
                         static_cast<unsigned>(rd[static_cast<size_t>(el.ref[1])]));
    bond->setStereo(parity > 0 ? RDKit::Bond::STEREOCIS : RDKit::Bond::STEREOTRANS);
  }
}

class Run {
 public:
  Run(Molecule& molecule, const PlacementHooks& hooks) : m_(molecule), hooks_(hooks) {}

  // The isomer to place; distance geometry then always gives the start points.
  void SetIsomer(const std::vector<StereoElement>* elements, const std::vector<int8_t>* parities) {
    elements_ = elements;
    parities_ = parities;
  }

  int Place(const ForceTables& tables) {
    std::string error;
    if (!BuildPoints(m_, points_, error)) {
      Say(hooks_, error);
      return kPlaceFailed;
    }
    const int n = static_cast<int>(points_.size());
    if (n == 0) return kPlaceFailed;
    if (hooks_.start) hooks_.start(n);
    // Typed points first, each group in point order.
    rd_.assign(points_.size(), 0);
    int next = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t p = 0; p < points_.size(); ++p) {
        if (points_[p].typed == (pass == 0)) rd_[p] = next++;
      }
    }
    typed_ = 0;
    for (const Point& p : points_) typed_ += p.typed ? 1u : 0u;
    std::vector<std::string> key(points_.size());
    for (size_t p = 0; p < points_.size(); ++p) key[static_cast<size_t>(rd_[p])] = points_[p].key;

    RDKit::RWMol mol;
    BuildMol(m_, points_, rd_, mol);
    int conf = -1;
    if (elements_ != nullptr) {
      ImposeStereo(mol, rd_, *elements_, *parities_);
    } else {
      conf = OwnConformer(m_, rd_, mol);
    }
    if (conf < 0) conf = Embed(mol);
    if (conf < 0) {
      Say(hooks_, "Distance geometry found no 3D start points for this molecule.");
      return kPlaceFailed;
    }
    if (Stopped()) return kStopped;
    std::unique_ptr<RDKit::RWMol> core_copy;
    if (typed_ < mol.getNumAtoms()) core_copy = TypedPart(mol, typed_);
    RDKit::RWMol& core = core_copy ? *core_copy : mol;
    std::unique_ptr<ForceFields::ForceField> field(MmffField(mol, core, conf));
    const char* field_name = "MMFF94";
    if (!field) {
      field.reset(UffField(mol, core, conf));
      field_name = "UFF";
    }
    if (!field) {
      Say(hooks_, "Neither MMFF94 nor UFF has parameters for every atom of this molecule.");
      return kPlaceFailed;
    }
    AddTableTerms(mol, key, typed_, tables, *field);
    field->initialize();
    conf_ = &mol.getConformer(conf);

    std::vector<double> xyz = Coordinates();
    std::vector<double> before;
    FieldObjective objective(*field);
    Minimiser minimiser(objective, ConformerCoordinates());
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
      before = xyz;
      const bool more = minimiser.Iterate(kChunkIterations);
      SetConformer(minimiser.x());
      xyz = Coordinates();
      if (!std::isfinite(minimiser.energy())) {
        Say(hooks_, "The minimisation diverged.");
        return kPlaceFailed;
      }
      if (hooks_.step) hooks_.step(chunk, minimiser.energy(), MovedMost(before, xyz), xyz);
      if (Stopped()) return Store(*field, field_name) ? kStoppedPartial : kPlaceFailed;
      if (!more) break;
    }
    if (!Store(*field, field_name)) return kPlaceFailed;
    if (hooks_.end) hooks_.end();
    if (hooks_.energy) hooks_.energy(energy_);
    return kPlaced;
  }

 private:
  bool Stopped() const { return hooks_.status != nullptr && (hooks_.status->load() & kStatusStop) != 0; }

  // x, y, z of every point in point order.
  std::vector<double> Coordinates() const {
    std::vector<double> xyz(3 * rd_.size());
    for (size_t p = 0; p < rd_.size(); ++p) {
      const RDGeom::Point3D& q = conf_->getAtomPos(static_cast<unsigned>(rd_[p]));
      xyz[3 * p] = q.x;
      xyz[3 * p + 1] = q.y;
      xyz[3 * p + 2] = q.z;
    }
    return xyz;
  }

  // Every atom's x, y, z in RDKit's order, as the force field takes them.
  std::vector<double> ConformerCoordinates() const {
    std::vector<double> x(3 * conf_->getNumAtoms());
    for (unsigned r = 0; r < conf_->getNumAtoms(); ++r) {
      const RDGeom::Point3D& q = conf_->getAtomPos(r);
      x[3 * r] = q.x;
      x[3 * r + 1] = q.y;
      x[3 * r + 2] = q.z;
    }
    return x;
  }

  void SetConformer(const std::vector<double>& x) {
    for (unsigned r = 0; r < conf_->getNumAtoms(); ++r) {
      conf_->setAtomPos(r, RDGeom::Point3D(x[3 * r], x[3 * r + 1], x[3 * r + 2]));
    }
  }

  static int MovedMost(const std::vector<double>& before, const std::vector<double>& after) {
    int best = 0;
    double most = -1.0;
    for (size_t c = 0; c < after.size(); ++c) {
      const double d = std::abs(after[c] - before[c]);
      if (d > most) {
        most = d;
        best = static_cast<int>(c);
      }
    }
    return best;
  }

  // The points as the record holds them (floats), the energy of exactly those, both into the record.
  bool Store(ForceFields::ForceField& field, const char* field_name) {
    for (unsigned r = 0; r < conf_->getNumAtoms(); ++r) {
      RDGeom::Point3D& q = conf_->getAtomPos(r);
      q = RDGeom::Point3D(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
    }
    energy_ = field.calcEnergy();
    if (m_.init3D() == 0) throw std::bad_alloc();
    const int heavy = static_cast<int>(m_.atomC());
    for (size_t p = 0; p < rd_.size(); ++p) {
      const RDGeom::Point3D& q = conf_->getAtomPos(static_cast<unsigned>(rd_[p]));
      const int pi = static_cast<int>(p);
      AtomXYZ& out = pi < heavy ? m_.atom3D(pi) : m_.HFV3D(pi - heavy);
      out.set(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
    }
    m_.setEnergy(energy_ < 0.0 ? 0.0f : static_cast<float>(energy_));
    char text[120];
    std::snprintf(text, sizeof text, "3D placement minimised with %s: energy %.3f kcal/mol.", field_name, energy_);
    Say(hooks_, text);
    return true;
  }

  Molecule& m_;
  const PlacementHooks& hooks_;
  const std::vector<StereoElement>* elements_ = nullptr;
  const std::vector<int8_t>* parities_ = nullptr;
  std::vector<Point> points_;
  std::vector<int> rd_;
  unsigned typed_ = 0;
  RDKit::Conformer* conf_ = nullptr;
  double energy_ = 0.0;
};

}  // namespace

namespace {

int PlaceWith(Molecule& molecule, const char* folder, bool tables_required, const PlacementHooks& hooks,
              const std::vector<StereoElement>* elements, const std::vector<int8_t>* parities) {
  if (hooks.status != nullptr) hooks.status->store(0);
  ForceTables tables;
  std::string error;
  const std::string path = folder == nullptr ? std::string() : std::string(folder);
  if (tables_required || !path.empty()) {
    const int missing = ReadForceTables(path, tables, error);
    if (missing != 0) {
      Say(hooks, error);
      return missing;
    }
  }
  // RDKit's own warnings would go to the terminal; the run's messages go through the hook.
  RDLog::LogStateSetter quiet;
  try {
    Run run(molecule, hooks);
    run.SetIsomer(elements, parities);
    return run.Place(tables);
  } catch (const std::bad_alloc&) {
    if (hooks.status != nullptr) hooks.status->fetch_or(kStatusOutOfMemory);
    Say(hooks, "There is not enough memory for the 3D placement.");
  } catch (const std::exception& e) {
    Say(hooks, std::string("The 3D placement failed: ") + e.what());
  }
  return kPlaceFailed;
}

}  // namespace

bool LabelIsomer(const Molecule& molecule, const std::vector<StereoElement>& elements,
                 const std::vector<int8_t>& parities, std::vector<std::string>& labels) {
  labels.assign(elements.size(), std::string());
  if (parities.size() != elements.size()) return false;
  RDLog::LogStateSetter quiet;
  try {
    std::vector<Point> points;
    std::string error;
    if (!BuildPoints(molecule, points, error)) return false;
    std::vector<int> rd(points.size());
    for (size_t p = 0; p < points.size(); ++p) rd[p] = static_cast<int>(p);
    RDKit::RWMol mol;
    BuildMol(molecule, points, rd, mol);
    ImposeStereo(mol, rd, elements, parities);
    RDKit::CIPLabeler::assignCIPLabels(mol);
    for (size_t e = 0; e < elements.size(); ++e) {
      const StereoElement& el = elements[e];
      std::string code;
      if (el.kind == StereoElement::kCentre) {
        mol.getAtomWithIdx(static_cast<unsigned>(el.atom))->getPropIfPresent(RDKit::common_properties::_CIPCode, code);
      } else if (const RDKit::Bond* bond = mol.getBondBetweenAtoms(static_cast<unsigned>(el.atom),
                                                                   static_cast<unsigned>(el.other))) {
        bond->getPropIfPresent(RDKit::common_properties::_CIPCode, code);
      }
      labels[e] = code;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int Place3D(Molecule& molecule, const char* folder, const PlacementHooks& hooks) {
  return PlaceWith(molecule, folder, true, hooks, nullptr, nullptr);
}

int PlaceIsomer(Molecule& molecule, const char* folder, const PlacementHooks& hooks,
                const std::vector<StereoElement>& elements, const std::vector<int8_t>& parities) {
  if (parities.size() != elements.size()) return kPlaceFailed;
  return PlaceWith(molecule, folder, false, hooks, &elements, &parities);
}

}  // namespace moldriver3d
