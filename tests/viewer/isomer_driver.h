// A molecule driver for the viewer's tests whose stereoisomer engine has built the coordinates of one isomer
// of the molecule it was given: every point moved by 1 angstrom along x with z doubled, and the first heavy
// atom a stereocentre "R".
#pragma once

#include <cstdio>
#include <memory>

#include "kbf/kbf_molecule.h"
#include "moldriver/recording_driver.h"
#include "moldriver/stereoclass.h"

namespace viewer_test {

class OneIsomer : public STEREOCLASS {
 public:
  OneIsomer(uint8_t flag, ZUGRIFF& driver, const Molecule& molecule) : STEREOCLASS(flag, driver), molecule_(molecule) {
    table_[0].point = 0;
    std::snprintf(table_[0].text, sizeof table_[0].text, "R");
    descriptors = table_;
  }
  int no_of_centers() override { return 1; }
  int is_center(int point) override { return point == 0 ? 1 : 0; }
  double coord_x(int point) override { return At(point).x + 1.0; }
  double coord_y(int point) override { return At(point).y; }
  double coord_z(int point) override { return At(point).z * 2; }

 private:
  AtomXYZ At(int point) const {
    const int atoms = int(molecule_.atomC());
    return point < atoms ? molecule_.atom3D(point) : molecule_.HFV3D(point - atoms);
  }
  Molecule molecule_;
  StereoDescriptor table_[1];
};

class IsomerDriver : public moldriver::RecordingDriver {
 public:
  explicit IsomerDriver(const Molecule& molecule) : molecule_(molecule) {}
  std::unique_ptr<STEREOCLASS> NewStereo(uint8_t flag) override {
    RecordingDriver::NewStereo(flag);
    return std::make_unique<OneIsomer>(flag, *this, molecule_);
  }

 private:
  Molecule molecule_;
};

}  // namespace viewer_test
