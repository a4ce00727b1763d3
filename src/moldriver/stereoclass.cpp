/*
 * Keeps the state of a stereo isomer search and of the 3D construction of one isomer at a time.
 * init copies the molecule, generate finds the stereo elements and a row of parities per isomer,
 * and cip writes the labels of one isomer into the table behind descriptors. Coordinates also need
 * init_geometry, which is accepted only after generate; create_coords then builds them and
 * update3D replaces them with those of another molecule. Both init and generate discard earlier
 * results, so isomer numbers hold only until the next call of either.
 */
#include "moldriver/stereoclass.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"
#include "moldriver3d/placement_3d.h"
#include "moldriver3d/stereo_elements.h"

// `generated` tells a search that finished without finding elements from one that has not
// finished.
struct STEREOCLASS::Isomers {
  moldriver3d::StereoIsomers found;
  bool generated = false;
};

STEREOCLASS::STEREOCLASS(uint8_t flag, ZUGRIFF& driver)
    : flag_(flag), driver_(driver), isomers_(std::make_unique<Isomers>()) {}

// Defined here because deleting an Isomers needs its complete type.
STEREOCLASS::~STEREOCLASS() = default;

int STEREOCLASS::init(Molecule& molecule) {
  molecule_ = std::make_unique<Molecule>(molecule);
  geometry_.reset();
  coords_.clear();
  // -1 means that no isomer is built; construct_ok and update3D test for it.
  built_ = -1;
  exact_ = false;
  *isomers_ = Isomers();
  table_.clear();
  descriptors = nullptr;
  state = 0;
  return 0;
}

int STEREOCLASS::generate() {
  if (!molecule_) return kNotAvailable;
  *isomers_ = Isomers();
  table_.clear();
  descriptors = nullptr;
  state = 0;
  coords_.clear();
  built_ = -1;
  exact_ = false;
  // A stop left from an earlier run does not stop this one.
  driver_.GetFLAG().fetch_and(~ZUGRIFF::kStopStereo);
  moldriver3d::StereoIsomers found;
  // The callback hands the count to the hook, if one is set, and then reads the status word, so a
  // kStopStereo set inside the hook takes effect at once.
  const int result = moldriver3d::FindStereoIsomers(*molecule_, found, [this](int isomers) {
    if (ZUGRIFF::StereoCountHook& hook = driver_.GetSTM()) hook(isomers);
    return (driver_.GetFLAG().load() & ZUGRIFF::kStopStereo) == 0;
  });
  switch (result) {
    case moldriver3d::kStereoDone:
      break;
    case moldriver3d::kStereoStopped:
      return kStopped;
    case moldriver3d::kStereoTooMany:
      return kTooManyCenters;
    default:
      return kBadMolecule;
  }
  // Only a finished search gets here. After a stop or an error `generated` stays false, and the
  // queries answer 0.
  isomers_->found = std::move(found);
  isomers_->generated = true;
  // Descriptors follow the order of the elements, so table_[k] belongs to parity column k.
  for (const moldriver3d::StereoElement& e : isomers_->found.elements) {
    StereoDescriptor d;
    d.point = static_cast<int16_t>(e.atom);
    table_.push_back(d);
  }
  // Taken after the last push_back, since a growing vector moves its storage.
  descriptors = table_.empty() ? nullptr : table_.data();
  return 0;
}

int STEREOCLASS::no_of_isomers() { return isomers_->generated ? static_cast<int>(isomers_->found.parities.size()) : 0; }

int STEREOCLASS::no_of_centers() { return isomers_->generated ? static_cast<int>(isomers_->found.elements.size()) : 0; }

// Both atoms of a double bond answer 1 although they form one element, so more points can qualify
// than no_of_centers counts.
int STEREOCLASS::is_center(int point) {
  if (!isomers_->generated) return 0;
  for (const moldriver3d::StereoElement& e : isomers_->found.elements) {
    if (e.atom == point) return 1;
    if (e.kind == moldriver3d::StereoElement::kDoubleBond && e.other == point) return 1;
  }
  return 0;
}

int STEREOCLASS::parity(int isomer, int k) const {
  if (!isomers_->generated || isomer < 0 || k < 0 || isomer >= static_cast<int>(isomers_->found.parities.size()) ||
      k >= static_cast<int>(isomers_->found.elements.size())) {
    return 0;
  }
  return isomers_->found.parities[static_cast<size_t>(isomer)][static_cast<size_t>(k)];
}

bool STEREOCLASS::HaveIsomer(int isomer) const {
  return isomers_->generated && isomer >= 0 && isomer < static_cast<int>(isomers_->found.parities.size());
}

// The elements carry atom numbers from the molecule given to init, so this molecule has to number
// its atoms the same way.
int STEREOCLASS::init_geometry(Molecule& molecule) {
  if (!isomers_->generated) return kNotAvailable;
  geometry_ = std::make_unique<Molecule>(molecule);
  return 0;
}

int STEREOCLASS::cip(int isomer, int /*flag*/) {
  if (!isomers_->generated) return kNotAvailable;
  if (!HaveIsomer(isomer)) return kNoSuchIsomer;
  std::vector<std::string> labels;
  if (!moldriver3d::LabelIsomer(*molecule_, isomers_->found.elements,
                                isomers_->found.parities[static_cast<size_t>(isomer)], labels)) {
    return kBadMolecule;
  }
  for (size_t k = 0; k < table_.size(); ++k) {
    // Clearing first and copying at most one byte less than the field keeps the text terminated
    // and leaves nothing of a longer earlier label.
    std::memset(table_[k].text, 0, sizeof table_[k].text);
    std::memcpy(table_[k].text, labels[k].data(), std::min(labels[k].size(), sizeof table_[k].text - 1));
  }
  return 0;
}

int STEREOCLASS::create_coords(int isomer, int /*flag*/) {
  if (!isomers_->generated || !geometry_) return kNotAvailable;
  if (!HaveIsomer(isomer)) return kNoSuchIsomer;
  // Building in a copy leaves geometry_ as it was given, so each isomer starts from the same
  // geometry. If placement fails, the coordinates and the number of the isomer built before
  // remain.
  Molecule work(*geometry_);
  moldriver3d::PlacementHooks hooks;
  hooks.say = [this](const char* text) {
    if (ZUGRIFF::SayHook& say = driver_.GetSay()) say(text);
    return 0;
  };
  const std::vector<int8_t>& parities = isomers_->found.parities[static_cast<size_t>(isomer)];
  const int result = moldriver3d::PlaceIsomer(work, driver_.TablesFolder().c_str(), hooks, isomers_->found.elements,
                                              parities);
  // kPlaceFailed gets this class's own code; other failures pass to the caller unchanged.
  if (result != moldriver3d::kPlaced) return result == moldriver3d::kPlaceFailed ? kNoCoordinates : result;
  const int heavy = static_cast<int>(work.atomC());
  const int points = heavy + static_cast<int>(work.hydrogenC() + work.freeValC());
  // Three values per point, heavy atoms first, then hydrogens and free valences. With 5 heavy
  // atoms, point 6 is HFV3D(1) and fills entries 18 to 20.
  coords_.assign(3 * static_cast<size_t>(points), 0.0);
  for (int p = 0; p < points; ++p) {
    const AtomXYZ& q = p < heavy ? work.atom3D(p) : work.HFV3D(p - heavy);
    coords_[3 * static_cast<size_t>(p)] = q.x;
    coords_[3 * static_cast<size_t>(p) + 1] = q.y;
    coords_[3 * static_cast<size_t>(p) + 2] = q.z;
  }
  // Points that were placed may still miss the wanted configuration. The coordinates are kept
  // either way, and construct_ok reports this outcome.
  exact_ = moldriver3d::IsomerShapeHolds(work, isomers_->found.elements, parities);
  built_ = isomer;
  state = 1;
  return 0;
}

int STEREOCLASS::construct_ok() { return built_ >= 0 && exact_ ? 1 : 0; }

double STEREOCLASS::Coordinate(int point, int axis) const {
  // Testing the index of the point's z value covers all three axes: 12 stored values admit points
  // 0 to 3. Before anything is built the answer is 0.0.
  if (point < 0 || 3 * static_cast<size_t>(point) + 2 >= coords_.size()) return 0.0;
  return coords_[3 * static_cast<size_t>(point) + static_cast<size_t>(axis)];
}

double STEREOCLASS::coord_x(int point) { return Coordinate(point, 0); }
double STEREOCLASS::coord_y(int point) { return Coordinate(point, 1); }
double STEREOCLASS::coord_z(int point) { return Coordinate(point, 2); }

int STEREOCLASS::update3D(Molecule& molecule) {
  if (built_ < 0) return kNotAvailable;
  const int heavy = static_cast<int>(molecule.atomC());
  const int points = heavy + static_cast<int>(molecule.hydrogenC() + molecule.freeValC());
  // Refused before anything is overwritten. Only the number of points is compared, so the caller
  // must keep their order.
  if (!molecule.has3D() || 3 * static_cast<size_t>(points) != coords_.size()) return kBadMolecule;
  for (int p = 0; p < points; ++p) {
    const AtomXYZ& q = p < heavy ? molecule.atom3D(p) : molecule.HFV3D(p - heavy);
    coords_[3 * static_cast<size_t>(p)] = q.x;
    coords_[3 * static_cast<size_t>(p) + 1] = q.y;
    coords_[3 * static_cast<size_t>(p) + 2] = q.z;
  }
  // Whether the optimised points still hold the isomer's configuration.
  exact_ = moldriver3d::IsomerShapeHolds(molecule, isomers_->found.elements,
                                         isomers_->found.parities[static_cast<size_t>(built_)]);
  // Brings the labels back to the built isomer in case cip was last called for another. The
  // coordinates are already replaced by now, even when this returns an error.
  return cip(built_, 0);
}
