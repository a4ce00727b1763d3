// A driver for the tests of the editor and the viewer: it records every call
// with a copy of the molecule it was given, runs the real 2D arrangement
// unless told not to, and plays scripted 3D runs through the monitor hook
// and the status word as a real run would.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"

namespace moldriver {

// One scripted 3D run.
struct Run3DScript {
  // The result of a run that is not stopped.
  int result = ZUGRIFF::k3DDone;
  // The result when the caller ORs ZUGRIFF::kAbort3D into the status word
  // during a monitor call: k3DAbortedPartial stores the coordinates so far.
  int aborted = ZUGRIFF::k3DAbortedPartial;
  // One monitor call per entry: step i with this energy.
  std::vector<double> energies;
  // x, y, z per point in point order, handed to every monitor call and stored
  // in the molecule on k3DDone and k3DAbortedPartial.
  std::vector<double> xyz;
  // Stored with the coordinates.
  float energy = 0.0f;
  // With result k3DFailed: the status word gets ZUGRIFF::kOutOfMemory.
  bool out_of_memory = false;
};

class RecordingDriver : public ZUGRIFF {
 public:
  enum class Call { kDisplay, kAdjust, kDisplay3D, kNewStereo };
  struct Record {
    Call call;
    Molecule molecule;   // as handed in (empty for kNewStereo)
    std::string folder;  // DISPLAY3D's folder
    int flag = 0;        // NewStereo's flag
    int result = 0;
  };

  // Scripted runs are played in order; a DISPLAY3D with none left fails (0).
  void Script3D(Run3DScript run) { runs_.push_back(std::move(run)); }
  // false: DISPLAY and ADJUST leave the molecule as it is and return 1.
  void SetArrange2D(bool on) { arrange_2d_ = on; }

  const std::vector<Record>& Calls() const { return calls_; }
  // How many monitor calls the scripted runs made so far.
  int MonitorCalls() const { return monitor_calls_; }

  int DISPLAY(Molecule& molecule) override;
  int ADJUST(Molecule& molecule) override;
  int DISPLAY3D(Molecule& molecule, const char* folder) override;
  std::unique_ptr<STEREOCLASS> NewStereo(uint8_t flag) override;

 private:
  Record& Note(Call call, const Molecule* molecule);
  // Records a DISPLAY or ADJUST call and runs the driver's own arrangement, or not.
  int Arrange(Call call, Molecule& molecule);

  std::deque<Run3DScript> runs_;
  std::vector<Record> calls_;
  bool arrange_2d_ = true;
  int monitor_calls_ = 0;
};

}  // namespace moldriver
