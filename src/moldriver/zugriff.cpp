#include "moldriver/zugriff.h"

#include "kbf/kbf_molecule.h"
#include "moldriver/arrange_2d.h"
#include "moldriver/stereoclass.h"

namespace {

constexpr const char* kLayoutGaveUp = "The 2D layout gave up; the atoms are placed on a circle.";

}  // namespace

ZUGRIFF::~ZUGRIFF() = default;

int ZUGRIFF::DISPLAY(Molecule& molecule) {
  bool gave_up = false;
  const int result = moldriver::DisplayRecord(molecule, gave_up);
  if (gave_up) Say(kLayoutGaveUp);
  return result;
}

int ZUGRIFF::ADJUST(Molecule& molecule) {
  bool gave_up = false;
  const int result = moldriver::AdjustRecord(molecule, gave_up);
  if (gave_up) Say(kLayoutGaveUp);
  return result;
}

int ZUGRIFF::DISPLAY3D(Molecule& /*molecule*/, const char* /*folder*/) { return k3DFailed; }

std::unique_ptr<STEREOCLASS> ZUGRIFF::NewStereo(uint8_t flag) { return std::make_unique<STEREOCLASS>(flag, *this); }

void ZUGRIFF::Say(const char* text) {
  if (say_) say_(text);
}

void ZUGRIFF::Monitor2(int step, double energy, int coordinate, std::span<const double> xyz) {
  if (om2_) om2_(step, energy, coordinate, xyz);
}

void ZUGRIFF::StereoCount(int isomers) {
  if (stm_) stm_(isomers);
}
