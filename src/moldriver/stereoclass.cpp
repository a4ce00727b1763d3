#include "moldriver/stereoclass.h"

#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"
#include "moldriver3d/stereo_elements.h"

struct STEREOCLASS::Isomers {
  moldriver3d::StereoIsomers found;
  bool generated = false;
};

STEREOCLASS::STEREOCLASS(uint8_t flag, ZUGRIFF& driver)
    : flag_(flag), driver_(driver), isomers_(std::make_unique<Isomers>()) {}

STEREOCLASS::~STEREOCLASS() = default;

int STEREOCLASS::init(Molecule& molecule) {
  molecule_ = std::make_unique<Molecule>(molecule);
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
  // A stop left from an earlier run does not stop this one.
  driver_.GetFLAG().fetch_and(~ZUGRIFF::kStopStereo);
  moldriver3d::StereoIsomers found;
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
  isomers_->found = std::move(found);
  isomers_->generated = true;
  for (const moldriver3d::StereoElement& e : isomers_->found.elements) {
    StereoDescriptor d;
    d.point = static_cast<int16_t>(e.atom);
    table_.push_back(d);
  }
  descriptors = table_.empty() ? nullptr : table_.data();
  return 0;
}

int STEREOCLASS::no_of_isomers() { return isomers_->generated ? static_cast<int>(isomers_->found.parities.size()) : 0; }

int STEREOCLASS::no_of_centers() { return isomers_->generated ? static_cast<int>(isomers_->found.elements.size()) : 0; }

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

int STEREOCLASS::init_geometry(Molecule& /*molecule*/) { return kNotAvailable; }
int STEREOCLASS::cip(int /*isomer*/, int /*flag*/) { return kNotAvailable; }
int STEREOCLASS::create_coords(int /*isomer*/, int /*flag*/) { return kNotAvailable; }
int STEREOCLASS::construct_ok() { return 0; }
double STEREOCLASS::coord_x(int /*point*/) { return 0.0; }
double STEREOCLASS::coord_y(int /*point*/) { return 0.0; }
double STEREOCLASS::coord_z(int /*point*/) { return 0.0; }
int STEREOCLASS::update3D(Molecule& /*molecule*/) { return kNotAvailable; }
