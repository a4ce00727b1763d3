/*
 * Passes each driver call on to the layout and placement functions and turns what they report into
 * calls of the installed hooks. The 2D calls hand back a result and a separate sign that the
 * layout gave up, which becomes a message. A 3D run gets the address of the status word and a set
 * of small callbacks, so it needs to know nothing of this class.
 */
#include "moldriver/zugriff.h"

#include "kbf/kbf_molecule.h"
#include "moldriver/arrange_2d.h"
#include "moldriver/stereoclass.h"
#include "moldriver3d/force_tables.h"
#include "moldriver3d/placement_3d.h"

namespace {

constexpr const char* kLayoutGaveUp = "The 2D layout gave up; the atoms are placed on a circle.";

}  // namespace

ZUGRIFF::~ZUGRIFF() = default;

int ZUGRIFF::DISPLAY(Molecule& molecule) {
  bool gave_up = false;
  const int result = moldriver::DisplayRecord(molecule, gave_up);
  // Giving up is reported apart from the result, which goes back to the caller unchanged.
  if (gave_up) Say(kLayoutGaveUp);
  return result;
}

int ZUGRIFF::ADJUST(Molecule& molecule) {
  bool gave_up = false;
  const int result = moldriver::AdjustRecord(molecule, gave_up);
  if (gave_up) Say(kLayoutGaveUp);
  return result;
}

int ZUGRIFF::DISPLAY3D(Molecule& molecule, const char* folder) {
  // The hooks are looked up at each call, so that a slot set during the run takes effect.
  folder_ = folder == nullptr ? std::string() : std::string(folder);
  moldriver3d::PlacementHooks hooks;
  // The run gets the word itself, not a copy, so a stop bit set during a hook is seen at its next
  // check.
  hooks.status = &flag_;
  hooks.say = [this](const char* text) {
    Say(text);
    return 0;
  };
  hooks.start = [this](int points) {
    if (om1_) om1_(points);
  };
  hooks.step = [this](int step, double energy, int coordinate, std::span<const double> xyz) {
    Monitor2(step, energy, coordinate, xyz);
  };
  hooks.end = [this] {
    if (om3_) om3_();
  };
  hooks.energy = [this](double energy) {
    if (om4_) om4_(energy);
  };
  return moldriver3d::Place3D(molecule, folder, hooks);
}

// The engine keeps a reference to this driver, so the driver must outlive it.
std::unique_ptr<STEREOCLASS> ZUGRIFF::NewStereo(uint8_t flag) { return std::make_unique<STEREOCLASS>(flag, *this); }

void ZUGRIFF::Say(const char* text) {
  // Calling an empty std::function would throw, hence the test.
  if (say_) say_(text);
}

void ZUGRIFF::Monitor2(int step, double energy, int coordinate, std::span<const double> xyz) {
  if (om2_) om2_(step, energy, coordinate, xyz);
}

void ZUGRIFF::StereoCount(int isomers) {
  if (stm_) stm_(isomers);
}

// DISPLAY3D returns the placement's codes untranslated, so both sets must stay equal; a difference
// stops the build here.
static_assert(ZUGRIFF::k3DFailed == moldriver3d::kPlaceFailed && ZUGRIFF::k3DDone == moldriver3d::kPlaced &&
              ZUGRIFF::k3DAbortedPartial == moldriver3d::kStoppedPartial && ZUGRIFF::k3DAborted == moldriver3d::kStopped);
static_assert(ZUGRIFF::kOutOfMemory == moldriver3d::kStatusOutOfMemory && ZUGRIFF::kAbort3D == moldriver3d::kStatusStop);
static_assert(ZUGRIFF::k3DNoBondTable == moldriver3d::kNoBondTable &&
              ZUGRIFF::k3DNoNonBondTable == moldriver3d::kNoNonBondTable &&
              ZUGRIFF::k3DNoAngleTable == moldriver3d::kNoAngleTable &&
              ZUGRIFF::k3DNoTorsionTable == moldriver3d::kNoTorsionTable);
