// The stereoisomer engine: the configurational isomers of a molecule, their
// R/S and cis/trans descriptors and 3D coordinates for each. It works with
// the status word and the isomer counter hook of the driver that made it
// (ZUGRIFF::NewStereo). Not thread-safe, like the driver.
//
// Integer results: 0 success, any other value an error code.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Molecule;
class ZUGRIFF;

// One entry of the descriptor table: the point and its text ("R", "S", "E",
// "Z", ...), zero-terminated.
struct StereoDescriptor {
  int16_t point = 0;
  char text[6] = {};
};
static_assert(sizeof(StereoDescriptor) == 8, "a descriptor entry is 8 bytes");

class STEREOCLASS {
 public:
  // Answered by the operations whose step has not been taken yet (no init, no
  // generate, no isomer coordinates).
  static constexpr int kNotAvailable = 20;
  // More configurations than the engine enumerates (2^12): not enough memory.
  static constexpr int kTooManyCenters = 1;
  // Generation stopped through the status word.
  static constexpr int kStopped = -7;
  // The molecule's hydrogen and free-valence counts do not add up.
  static constexpr int kBadMolecule = 3;
  // An isomer index out of range.
  static constexpr int kNoSuchIsomer = 21;
  // No 3D coordinates could be built for the isomer.
  static constexpr int kNoCoordinates = 22;

  // `flag`: 1 for the shown molecule, 0 for working copies.
  STEREOCLASS(uint8_t flag, ZUGRIFF& driver);
  virtual ~STEREOCLASS();
  STEREOCLASS(const STEREOCLASS&) = delete;
  STEREOCLASS& operator=(const STEREOCLASS&) = delete;

  // In this order: init, generate, no_of_isomers, init_geometry, cip (0, 1),
  // create_coords (0, 1), construct_ok; then per isomer create_coords (i, 0),
  // the coordinates, cip (i, 0).
  virtual int init(Molecule& molecule);
  // Builds the isomers; stops when the status word holds kStopStereo and
  // reports the count so far through the driver's counter hook.
  virtual int generate();
  virtual int no_of_isomers();
  virtual int no_of_centers();
  // Above 0 when the point is a stereocentre.
  virtual int is_center(int point);
  virtual int init_geometry(Molecule& molecule);
  // Descriptors of an isomer into the table; `flag` 1 for the first isomer
  // after generation, 0 for a chosen one.
  virtual int cip(int isomer, int flag);
  virtual int create_coords(int isomer, int flag);
  // 0 when the last construction was not exact.
  virtual int construct_ok();
  // Coordinates of the isomer last built, points in the molecule's order.
  virtual double coord_x(int point);
  virtual double coord_y(int point);
  virtual double coord_z(int point);
  // Takes the optimised coordinates of the isomer from the molecule.
  virtual int update3D(Molecule& molecule);

  uint8_t flag() const { return flag_; }

  // Read and written by the viewer directly.
  uint8_t state = 0;       // 1 once isomer coordinates exist
  uint8_t isomerMode = 0;  // 0 after construction; the viewer sets 1
  // no_of_centers entries.
  const StereoDescriptor* descriptors = nullptr;

  // The parity (+1 or -1) of centre `k` (in the order of the descriptor table) in an isomer; 0 out of range.
  int parity(int isomer, int k) const;

 protected:
  ZUGRIFF& driver() { return driver_; }

 private:
  struct Isomers;

  uint8_t flag_;
  ZUGRIFF& driver_;
  bool HaveIsomer(int isomer) const;
  double Coordinate(int point, int axis) const;

  std::unique_ptr<Molecule> molecule_;
  std::unique_ptr<Molecule> geometry_;
  std::unique_ptr<Isomers> isomers_;
  std::vector<StereoDescriptor> table_;
  // x, y, z of every point of the isomer last built.
  std::vector<double> coords_;
  int built_ = -1;
  bool exact_ = false;
};
