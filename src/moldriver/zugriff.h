// The molecule driver of the editor and the viewer: 2D layout of a drawing,
// completion of its hydrogens and free valences, 3D placement, and the
// status word and hooks through which a long run reports and is stopped.
//
// One driver object per program. It is not thread-safe: every call and every
// hook runs on the caller's thread; only the status word may be written from
// elsewhere (an Abort button), which is why it is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class Molecule;
class STEREOCLASS;

class ZUGRIFF {
 public:
  // Status word bits.
  static constexpr int kStopStereo = 1;   // stored by the caller: stereoisomer generation stops
  static constexpr int kOutOfMemory = 2;  // set by a 3D run that failed for lack of memory
  static constexpr int kAbort3D = 8;      // ORed in by the caller: the 3D run stops

  // Results of DISPLAY3D.
  static constexpr int k3DFailed = 0;
  static constexpr int k3DDone = 1;
  static constexpr int k3DAbortedPartial = -1;  // aborted, the coordinates so far stored
  static constexpr int k3DAborted = 14;
  static constexpr int k3DNoBondTable = 7;  // "bd.tab"
  static constexpr int k3DNoNonBondTable = 8;  // "nb.tab"
  static constexpr int k3DNoAngleTable = 9;  // "an.tab"
  static constexpr int k3DNoTorsionTable = 10;  // "to.tab"

  // Messages of the driver, already formatted; the result is not used.
  using SayHook = std::function<int(const char* text)>;
  // Monitors of a 3D run: its start (the number of points), each step (step,
  // energy, the coordinate being moved, and x, y, z of every point in point
  // order: heavy atoms, then per atom its hydrogens and free valences), its
  // end, and its final energy.
  using Monitor1Hook = std::function<void(int points)>;
  using Monitor2Hook = std::function<void(int step, double energy, int coordinate, std::span<const double> xyz)>;
  using Monitor3Hook = std::function<void()>;
  using Monitor4Hook = std::function<void(double energy)>;
  // Stereoisomers built so far.
  using StereoCountHook = std::function<void(int isomers)>;

  ZUGRIFF() = default;
  virtual ~ZUGRIFF();
  ZUGRIFF(const ZUGRIFF&) = delete;
  ZUGRIFF& operator=(const ZUGRIFF&) = delete;

  // A new 2D layout of the molecule in place: every heavy atom and every
  // hydrogen and free-valence point within -6000..6000, centred on 0, one
  // scale for x and y. Counts, types and bonds stay. 1 when laid out, 0 for a
  // molecule without atoms or when memory is short.
  virtual int DISPLAY(Molecule& molecule);
  // After hydrogens or free valences were added to a drawing: the heavy atoms
  // keep their points, the hydrogen and free-valence points are placed around
  // their atoms, away from the atoms' bonds. Results as DISPLAY.
  virtual int ADJUST(Molecule& molecule);
  // 3D placement by energy minimisation in place, the energy stored in the
  // molecule. `folder` holds the force-field tables and ends in a separator.
  // The status word is set to 0 first; kAbort3D ORed in during a monitor
  // call stops the run. Results: the k3D... values above; with k3DFailed the
  // molecule is as it was (kOutOfMemory set when memory ran out).
  virtual int DISPLAY3D(Molecule& molecule, const char* folder);
  // The stereoisomer engine working with this driver's status word and hooks;
  // `flag` 1 for the shown molecule, 0 for working copies.
  virtual std::unique_ptr<STEREOCLASS> NewStereo(uint8_t flag);

  std::atomic<int>& GetFLAG() { return flag_; }
  // Hook slots; an empty slot is not called.
  SayHook& GetSay() { return say_; }
  Monitor1Hook& GetOM1() { return om1_; }
  Monitor2Hook& GetOM2() { return om2_; }
  Monitor3Hook& GetOM3() { return om3_; }
  Monitor4Hook& GetOM4() { return om4_; }
  StereoCountHook& GetSTM() { return stm_; }
  // The folder of the force-field tables given to the last DISPLAY3D; the stereoisomer engine places its
  // isomers with them (empty before the first run).
  const std::string& TablesFolder() const { return folder_; }
  // The folder of the tables for isomers built before any 3D run.
  void SetTablesFolder(std::string folder) { folder_ = std::move(folder); }

 protected:
  // Calls the hook when one is installed.
  void Say(const char* text);
  void Monitor2(int step, double energy, int coordinate, std::span<const double> xyz);
  void StereoCount(int isomers);

 private:
  std::atomic<int> flag_{0};
  std::string folder_;
  SayHook say_;
  Monitor1Hook om1_;
  Monitor2Hook om2_;
  Monitor3Hook om3_;
  Monitor4Hook om4_;
  StereoCountHook stm_;
};
