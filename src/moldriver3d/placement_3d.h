// 3D placement of a KBF record by force-field minimisation: start points from
// distance geometry (or the record's own 3D points), MMFF94 minimisation (UFF
// where MMFF94 lacks parameters), progress through hooks on the caller's
// thread, and a stop through the caller's status word.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "moldriver3d/stereo_elements.h"

class Molecule;

namespace moldriver3d {

// Results, as the molecule driver hands them on.
inline constexpr int kPlaceFailed = 0;
inline constexpr int kPlaced = 1;
inline constexpr int kStoppedPartial = -1;  // stopped; the points so far are stored
inline constexpr int kStopped = 14;         // stopped before the first minimisation chunk; nothing stored

// Status word bits the placement reads and sets.
inline constexpr int kStatusOutOfMemory = 2;
inline constexpr int kStatusStop = 8;

// Minimisation iterations between two progress calls.
inline constexpr int kChunkIterations = 10;

struct PlacementHooks {
  std::atomic<int>* status = nullptr;
  // Each may be empty.
  std::function<int(const char* text)> say;
  std::function<void(int points)> start;
  // After each chunk: its number (from 0), the energy in kcal/mol, the
  // coordinate (0 .. 3n-1) that moved most, and x, y, z of every point in
  // point order.
  std::function<void(int step, double energy, int coordinate, std::span<const double> xyz)> step;
  std::function<void()> end;
  std::function<void(double energy)> energy;
};

// Places the molecule in place. `folder` holds the four force-field tables
// (see force_tables.h). The status word is set to 0 first. Results: kPlaced
// with the points and the energy stored; 7..10 for the first table that
// cannot be read; kStoppedPartial or kStopped when the status word got
// kStatusStop; kPlaceFailed with the molecule as it was (and
// kStatusOutOfMemory in the status word when memory ran out). The energy is
// stored in kcal/mol; a total below 0 is stored as 0, since a stored energy
// below 0 says that the record holds no placement (the hooks get the true
// value).
int Place3D(Molecule& molecule, const char* folder, const PlacementHooks& hooks);

// Places one stereoisomer as Place3D does, always from distance geometry, with the parity of every element
// imposed on the start points. `folder` may be null or empty: atoms outside the force fields then get bond
// lengths from covalent radii. Whether the parities survived is for IsomerShapeHolds to tell.
int PlaceIsomer(Molecule& molecule, const char* folder, const PlacementHooks& hooks,
                const std::vector<StereoElement>& elements, const std::vector<int8_t>& parities);

// The CIP descriptors of an isomer ("R", "S", "r", "s", "E", "Z", or empty where the rules give none), one per
// element, by RDKit's new labeller on the isomer's configuration. false when the record cannot be read.
bool LabelIsomer(const Molecule& molecule, const std::vector<StereoElement>& elements,
                 const std::vector<int8_t>& parities, std::vector<std::string>& labels);

}  // namespace moldriver3d
