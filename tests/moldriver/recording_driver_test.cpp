// The driver the editor and viewer tests run against: scripted 3D runs reach
// the caller through the monitor hook and the status word as a real run's
// would, and every call is recorded.
#include "moldriver/recording_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_records.h"
#include "kbf/kbf_molecule.h"
#include "moldriver/stereoclass.h"

namespace {

using moldriver::RecordingDriver;
using moldriver::Run3DScript;

Molecule Ethanol() {
  return moldriver_test::Record({{"C", 4, 3, 0}, {"C", 4, 2, 0}, {"O", 2, 1, 0}}, {{0, 1, 1}, {1, 2, 1}}, "ethanol");
}

// Nine points of ethanol: x = point number, y = 2 x, z = 3 x.
std::vector<double> Coordinates() {
  std::vector<double> xyz;
  for (int p = 0; p < 9; ++p) xyz.insert(xyz.end(), {1.0 * p, 2.0 * p, 3.0 * p});
  return xyz;
}

struct Step {
  int step;
  double energy;
  int coordinate;
  size_t values;
};

// A caller that aborts from its n-th monitor call, as the viewer's Abort
// button does: it ORs the abort bit into the status word.
struct Caller {
  RecordingDriver& driver;
  int abort_at;
  std::vector<Step> steps;

  explicit Caller(RecordingDriver& d, int n) : driver(d), abort_at(n) {
    driver.GetOM2() = [this](int step, double energy, int coordinate, std::span<const double> xyz) {
      steps.push_back({step, energy, coordinate, xyz.size()});
      if (static_cast<int>(steps.size()) == abort_at) driver.GetFLAG() |= ZUGRIFF::kAbort3D;
    };
  }
  int Run(Molecule& m) {
    steps.clear();
    driver.GetFLAG() = 0;
    return driver.DISPLAY3D(m, "/opt/karven/bin/");
  }
};

TEST(RecordingDriver, ScriptedRunsReachTheCallerAsScripted) {
  RecordingDriver driver;
  const std::vector<double> energies = {50.0, 40.0, 35.0, 33.0, 32.5};
  driver.Script3D({ZUGRIFF::k3DDone, ZUGRIFF::k3DAbortedPartial, energies, Coordinates(), 32.5f, false});
  driver.Script3D({ZUGRIFF::k3DDone, ZUGRIFF::k3DAbortedPartial, energies, Coordinates(), 32.5f, false});
  driver.Script3D({ZUGRIFF::k3DDone, ZUGRIFF::k3DAborted, energies, Coordinates(), 32.5f, false});
  driver.Script3D({ZUGRIFF::k3DNoAngleTable, ZUGRIFF::k3DAborted, {}, {}, 0.0f, false});
  driver.Script3D({ZUGRIFF::k3DFailed, ZUGRIFF::k3DAborted, {10.0}, Coordinates(), 0.0f, true});

  // Not stopped: every step, the coordinates and the energy stored.
  Caller never(driver, 0);
  Molecule done = Ethanol();
  EXPECT_EQ(never.Run(done), ZUGRIFF::k3DDone);
  ASSERT_EQ(never.steps.size(), 5u);
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(never.steps[static_cast<size_t>(s)].step, s);
    EXPECT_EQ(never.steps[static_cast<size_t>(s)].energy, energies[static_cast<size_t>(s)]);
    EXPECT_EQ(never.steps[static_cast<size_t>(s)].values, 27u);
  }
  EXPECT_FLOAT_EQ(done.getEnergy(), 32.5f);
  ASSERT_TRUE(done.has3D());
  EXPECT_FLOAT_EQ(done.atom3D(2).z, 6.0f);
  EXPECT_FLOAT_EQ(done.HFV3D(5).y, 16.0f);  // point 8: the hydroxyl hydrogen

  // Aborted from the third monitor call: no fourth call, partial result kept.
  Caller third(driver, 3);
  Molecule partial = Ethanol();
  EXPECT_EQ(third.Run(partial), ZUGRIFF::k3DAbortedPartial);
  EXPECT_EQ(third.steps.size(), 3u);
  EXPECT_TRUE(partial.has3D());
  EXPECT_FLOAT_EQ(partial.getEnergy(), 32.5f);

  // Aborted from the first call, with the result that keeps nothing.
  Caller first(driver, 1);
  Molecule aborted = Ethanol();
  EXPECT_EQ(first.Run(aborted), ZUGRIFF::k3DAborted);
  EXPECT_EQ(first.steps.size(), 1u);
  EXPECT_FALSE(aborted.has3D());
  EXPECT_FLOAT_EQ(aborted.getEnergy(), -1.0f);

  // A missing table: no monitor call, nothing stored.
  Molecule no_table = Ethanol();
  EXPECT_EQ(never.Run(no_table), ZUGRIFF::k3DNoAngleTable);
  EXPECT_TRUE(never.steps.empty());
  EXPECT_FALSE(no_table.has3D());

  // Out of memory: 0 and the status bit the viewer turns into its message.
  Molecule short_of_memory = Ethanol();
  EXPECT_EQ(never.Run(short_of_memory), ZUGRIFF::k3DFailed);
  EXPECT_NE(driver.GetFLAG() & ZUGRIFF::kOutOfMemory, 0);

  // Nothing scripted left: the run fails.
  Molecule unscripted = Ethanol();
  EXPECT_EQ(never.Run(unscripted), ZUGRIFF::k3DFailed);
  EXPECT_EQ(driver.GetFLAG().load(), 0);

  // Every call recorded with the folder and the molecule as handed in.
  ASSERT_EQ(driver.Calls().size(), 6u);
  const std::vector<int> results = {1, -1, 14, 9, 0, 0};
  for (size_t i = 0; i < 6; ++i) {
    const RecordingDriver::Record& r = driver.Calls()[i];
    EXPECT_EQ(r.call, RecordingDriver::Call::kDisplay3D);
    EXPECT_EQ(r.folder, "/opt/karven/bin/");
    EXPECT_STREQ(r.molecule.molName(), "ethanol");
    EXPECT_FALSE(r.molecule.has3D());
    EXPECT_EQ(r.result, results[i]);
  }
  EXPECT_EQ(driver.MonitorCalls(), 5 + 3 + 1 + 1);
}

TEST(RecordingDriver, ArrangementCallsAreRecordedAndRunOrLeftAsAsked) {
  RecordingDriver driver;
  Molecule m = Ethanol();
  EXPECT_EQ(driver.DISPLAY(m), 1);
  EXPECT_NE(m.atom2D(0).x, m.atom2D(1).x);
  driver.SetArrange2D(false);
  Molecule left = Ethanol();
  EXPECT_EQ(driver.ADJUST(left), 1);
  EXPECT_EQ(left.atom2D(0).x, 0);
  EXPECT_EQ(left.atom2D(1).x, 0);
  ASSERT_EQ(driver.Calls().size(), 2u);
  EXPECT_EQ(driver.Calls()[0].call, RecordingDriver::Call::kDisplay);
  EXPECT_EQ(driver.Calls()[0].molecule.atom2D(1).x, 0);  // as handed in, before the layout
  EXPECT_EQ(driver.Calls()[1].call, RecordingDriver::Call::kAdjust);
}

TEST(Driver, PartsNotBuiltYetFailAndTouchNothing) {
  ZUGRIFF driver;
  driver.GetFLAG() = 5;
  int monitor_calls = 0;
  driver.GetOM2() = [&](int, double, int, std::span<const double>) { ++monitor_calls; };
  Molecule m = Ethanol();
  // A 3D run without its tables: the code of the first, the status word cleared as at the start of every run.
  EXPECT_EQ(driver.DISPLAY3D(m, "/nonexistent/karven/bin/"), ZUGRIFF::k3DNoBondTable);
  EXPECT_EQ(driver.GetFLAG().load(), 0);
  EXPECT_EQ(monitor_calls, 0);
  EXPECT_FALSE(m.has3D());
  EXPECT_FLOAT_EQ(m.getEnergy(), -1.0f);

  const auto stereo = driver.NewStereo(1);
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->flag(), 1);
  // Every operation before its step reports an error; counts and coordinates are empty.
  EXPECT_NE(stereo->generate(), 0);
  EXPECT_NE(stereo->init_geometry(m), 0);
  EXPECT_NE(stereo->cip(0, 1), 0);
  EXPECT_NE(stereo->create_coords(0, 1), 0);
  EXPECT_NE(stereo->update3D(m), 0);
  EXPECT_EQ(stereo->no_of_isomers(), 0);
  EXPECT_EQ(stereo->no_of_centers(), 0);
  EXPECT_EQ(stereo->is_center(0), 0);
  EXPECT_EQ(stereo->state, 0);
  EXPECT_EQ(stereo->descriptors, nullptr);
  EXPECT_FALSE(m.has3D());
  EXPECT_EQ(stereo->init(m), 0);
  EXPECT_NE(stereo->create_coords(0, 1), 0);
}

TEST(Driver, EmptyHookSlotsAreNotCalled) {
  // A run that reports through every empty slot must not stop on it.
  ZUGRIFF driver;
  EXPECT_FALSE(driver.GetSay());
  EXPECT_FALSE(driver.GetOM1());
  EXPECT_FALSE(driver.GetOM2());
  EXPECT_FALSE(driver.GetOM3());
  EXPECT_FALSE(driver.GetOM4());
  EXPECT_FALSE(driver.GetSTM());
  RecordingDriver recording;
  recording.Script3D({ZUGRIFF::k3DDone, ZUGRIFF::k3DAbortedPartial, {1.0, 2.0}, Coordinates(), 2.0f, false});
  Molecule m = Ethanol();
  EXPECT_EQ(recording.DISPLAY3D(m, "/x/"), ZUGRIFF::k3DDone);
  EXPECT_EQ(recording.MonitorCalls(), 2);
}

}  // namespace
