/*
 * Logs each driver call in calls_ before acting on it and fills in the result of the arranging and
 * 3D calls afterwards. The 2D calls run the base class arrangement or do nothing. DISPLAY3D takes
 * the next script from runs_, replays its energies through Monitor2 while watching the status
 * word, and stores the coordinates if the result calls for it.
 */
#include "moldriver/recording_driver.h"

#include <cstddef>
#include <utility>

#include "moldriver/stereoclass.h"

namespace moldriver {

namespace {

// Stores x, y, z per point: heavy atoms first, then the hydrogen and
// free-valence points; what the molecule has no room for is dropped.
void Store3D(Molecule& molecule, const std::vector<double>& xyz, float energy) {
  if (molecule.init3D() == 0) return;
  const size_t atoms = molecule.atomC();
  const size_t points = atoms + molecule.hydrogenC() + molecule.freeValC();
  // The second condition stops at the last complete triple: seven numbers fill two points.
  for (size_t p = 0; p < points && 3 * p + 2 < xyz.size(); ++p) {
    AtomXYZ& to = p < atoms ? molecule.atom3D(static_cast<int>(p)) : molecule.HFV3D(static_cast<int>(p - atoms));
    to.set(static_cast<float>(xyz[3 * p]), static_cast<float>(xyz[3 * p + 1]), static_cast<float>(xyz[3 * p + 2]));
  }
  molecule.setEnergy(energy);
}

}  // namespace

// The returned reference points into calls_ and holds only until the next record is added, which
// may move the storage.
RecordingDriver::Record& RecordingDriver::Note(Call call, const Molecule* molecule) {
  Record& r = calls_.emplace_back(Record{call, Molecule(), std::string(), 0, 0});
  if (molecule != nullptr) r.molecule = *molecule;
  return r;
}

int RecordingDriver::Arrange(Call call, Molecule& molecule) {
  // An index stays valid if calls_ grows during the call; a reference might not.
  const size_t at = calls_.size();
  Note(call, &molecule);
  int result = 1;
  // The qualified names select the base class versions. Unqualified calls would come back here
  // through the overrides and recurse without end.
  if (arrange_2d_) result = call == Call::kDisplay ? ZUGRIFF::DISPLAY(molecule) : ZUGRIFF::ADJUST(molecule);
  calls_[at].result = result;
  return result;
}

int RecordingDriver::DISPLAY(Molecule& molecule) { return Arrange(Call::kDisplay, molecule); }

int RecordingDriver::ADJUST(Molecule& molecule) { return Arrange(Call::kAdjust, molecule); }

int RecordingDriver::DISPLAY3D(Molecule& molecule, const char* folder) {
  const size_t at = calls_.size();
  Note(Call::kDisplay3D, &molecule).folder = folder != nullptr ? folder : "";
  int result = k3DFailed;
  if (!runs_.empty()) {
    const Run3DScript run = std::move(runs_.front());
    runs_.pop_front();
    result = run.result;
    const int points = static_cast<int>(run.xyz.size() / 3);
    for (size_t step = 0; step < run.energies.size(); ++step) {
      const int s = static_cast<int>(step);
      ++monitor_calls_;
      // The third argument cycles through the points: with three points, steps 0 to 4 pass 0, 1,
      // 2, 0, 1.
      Monitor2(s, run.energies[step], points > 0 ? s % points : 0, run.xyz);
      // Tested after each monitor call, so an abort raised during the last step still changes the
      // result.
      if ((GetFLAG() & kAbort3D) != 0) {
        result = run.aborted;
        break;
      }
    }
    if (result == k3DDone || result == k3DAbortedPartial) Store3D(molecule, run.xyz, run.energy);
    if (result == k3DFailed && run.out_of_memory) GetFLAG() |= kOutOfMemory;
  }
  calls_[at].result = result;
  return result;
}

std::unique_ptr<STEREOCLASS> RecordingDriver::NewStereo(uint8_t flag) {
  Note(Call::kNewStereo, nullptr).flag = flag;
  return ZUGRIFF::NewStereo(flag);
}

}  // namespace moldriver
