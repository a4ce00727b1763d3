// The result codes, the status word and the hooks of a 3D run, and the atoms
// the force field cannot type, with folders of tables the tests change.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "moldriver/driver_records.h"
#include "moldriver/zugriff.h"
#include "placement_fixtures.h"
#include "support/temp_dir_test.h"

namespace {

using moldriver_test::AtomSpec;
using moldriver_test::BondSpec;
using moldriver_test::Record;
using moldriver3d_test::AttachedIndex;
using moldriver3d_test::Distance;
using moldriver3d_test::Points3D;

// Four heavy atoms and 3 + 2 + 2 + 1 = 8 hydrogens, so 12 points. The bonds leave out the order
// and get the default of 1.
Molecule Propanol() { return Record({{"C", 4, 3}, {"C", 4, 2}, {"C", 4, 2}, {"O", 2, 1}}, {{0, 1}, {1, 2}, {2, 3}}); }

// Ethane with one hydrogen of the second carbon a free valence.
Molecule EthaneWithFreeValence() { return Record({{"C", 4, 3}, {"C", 4, 2, 1}}, {{0, 1}}); }

// Gives each test its own copy of the tables, which it may delete or change. The driver lives as
// long as the test, so hooks set for one run are still in place for the next.
class PlacementRun : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    moldriver3d_test::CopyTables(dir());
  }
  std::string Folder() const { return dir().string() + "/"; }
  int Run(Molecule& m) { return driver_.DISPLAY3D(m, Folder().c_str()); }

  ZUGRIFF driver_;
};

struct MissingCase {
  std::vector<const char*> removed;
  int code;
};

// With several tables gone the code is that of the first in the order bd, nb, an, to. Without to,
// an and nb, for example, it is the code for nb.
TEST_F(PlacementRun, EachMissingTableGivesItsCodeInTableOrder) {
  const std::vector<MissingCase> cases = {
      {{"bd.tab"}, ZUGRIFF::k3DNoBondTable},
      {{"nb.tab"}, ZUGRIFF::k3DNoNonBondTable},
      {{"an.tab"}, ZUGRIFF::k3DNoAngleTable},
      {{"to.tab"}, ZUGRIFF::k3DNoTorsionTable},
      {{"to.tab", "an.tab", "nb.tab"}, ZUGRIFF::k3DNoNonBondTable},
      {{"to.tab", "bd.tab"}, ZUGRIFF::k3DNoBondTable},
  };
  for (const MissingCase& c : cases) {
    // Restores the tables removed by the case before.
    moldriver3d_test::CopyTables(dir());
    for (const char* name : c.removed) std::filesystem::remove(dir() / name);
    Molecule m = Propanol();
    EXPECT_EQ(Run(m), c.code) << c.removed.front();
    EXPECT_FALSE(m.has3D());
    // A negative energy marks a record that has none computed.
    EXPECT_LT(m.getEnergy(), 0.0f);
  }
}

TEST_F(PlacementRun, ATableOfAnotherKindOrWithABadRowCountsAsMissing) {
  // The file is there and well formed, but its header names the kind nb, so it is refused as an
  // angle table.
  std::filesystem::copy_file(dir() / "nb.tab", dir() / "an.tab", std::filesystem::copy_options::overwrite_existing);
  Molecule m = Propanol();
  std::string said;
  driver_.GetSay() = [&said](const char* text) {
    said += text;
    return 0;
  };
  EXPECT_EQ(Run(m), ZUGRIFF::k3DNoAngleTable);
  EXPECT_NE(said.find("an.tab"), std::string::npos) << said;
  moldriver3d_test::CopyTables(dir());
  // The good rows before it do not help: one row with a decimal comma makes the whole table count
  // as missing.
  moldriver3d_test::AppendRow(dir(), "to.tab", "sp3 sp3 1 0 0,3 0");
  EXPECT_EQ(Run(m), ZUGRIFF::k3DNoTorsionTable);
}

// The stop is set inside the third call and must take effect before a fourth. The points that call
// was given are the ones stored, and the result still has an energy.
TEST_F(PlacementRun, StopFromTheThirdProgressCallKeepsThosePoints) {
  Molecule m = Propanol();
  int calls = 0;
  std::vector<double> last;
  driver_.GetOM2() = [&](int, double, int, std::span<const double> xyz) {
    // The span only views the caller's numbers, so they are copied to be there after the run.
    last.assign(xyz.begin(), xyz.end());
    if (++calls == 3) driver_.GetFLAG() |= ZUGRIFF::kAbort3D;
  };
  ASSERT_EQ(Run(m), ZUGRIFF::k3DAbortedPartial);
  EXPECT_EQ(calls, 3);
  ASSERT_TRUE(m.has3D());
  const std::vector<double> stored = Points3D(m);
  ASSERT_EQ(stored.size(), last.size());
  for (size_t c = 0; c < stored.size(); ++c) {
    ASSERT_TRUE(std::isfinite(stored[c]));
    // The record holds floats and the hook is given doubles, hence the small tolerance.
    EXPECT_NEAR(stored[c], last[c], 1e-5);
  }
  EXPECT_GE(m.getEnergy(), 0.0f);
}

TEST_F(PlacementRun, StopBeforeTheFirstProgressCallStoresNothing) {
  Molecule m = Propanol();
  int calls = 0;
  // GetOM1 is called after the status word is cleared and before the first progress call, so a
  // stop set here is seen while there are no points to keep.
  driver_.GetOM1() = [&](int) { driver_.GetFLAG() |= ZUGRIFF::kAbort3D; };
  driver_.GetOM2() = [&](int, double, int, std::span<const double>) { ++calls; };
  EXPECT_EQ(Run(m), ZUGRIFF::k3DAborted);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(m.has3D());
  EXPECT_LT(m.getEnergy(), 0.0f);
}

TEST_F(PlacementRun, AnAllocationFailureGivesZeroWithTheMemoryBit) {
  Molecule m = Propanol();
  // The exception leaves the hook in the middle of the run. The driver has to catch it and turn it
  // into the result 0 with the memory bit set, rather than let it reach the caller.
  driver_.GetOM2() = [](int, double, int, std::span<const double>) { throw std::bad_alloc(); };
  EXPECT_EQ(Run(m), ZUGRIFF::k3DFailed);
  EXPECT_NE(driver_.GetFLAG() & ZUGRIFF::kOutOfMemory, 0);
  EXPECT_FALSE(m.has3D());
  // The next run starts with a clean word.
  driver_.GetOM2() = nullptr;
  // The hook was emptied first, or it would throw again in this run.
  EXPECT_EQ(Run(m), ZUGRIFF::k3DDone);
  EXPECT_EQ(driver_.GetFLAG() & ZUGRIFF::kOutOfMemory, 0);
}

TEST_F(PlacementRun, AnOldStopLeftInTheWordDoesNotStopTheNextRun) {
  Molecule m = Propanol();
  // Set before the run, these bits are wiped when it starts; a stop counts only when it is set
  // during the run, as the hooks above do.
  driver_.GetFLAG() = ZUGRIFF::kAbort3D | ZUGRIFF::kStopStereo;
  EXPECT_EQ(Run(m), ZUGRIFF::k3DDone);
  EXPECT_TRUE(m.has3D());
  EXPECT_GE(m.getEnergy(), 0.0f);
}

struct Unplaceable {
  const char* why;
  Molecule m;
};

// A record the placement cannot take fails with its old points and energy kept.
TEST_F(PlacementRun, AnUnplaceableRecordKeepsItsPoints) {
  std::vector<Unplaceable> cases;
  cases.push_back({"an atom X of seven bonds", Record({{"X", 7, 7}}, {})});
  cases.push_back({"a bond of order 4", Record({{"C", 4, 0}, {"C", 4, 0}}, {{0, 1, 4}})});
  cases.push_back({"hydrogen counts that do not add up", Propanol()});
  // The atoms still carry 8 hydrogens while the total now says 7.
  cases.back().m.setHC(static_cast<int>(cases.back().m.hydrogenC()) - 1);
  for (Unplaceable& c : cases) {
    // The record needs 3D points and an energy of its own before the run, or there would be
    // nothing to keep.
    ASSERT_EQ(c.m.init3D(), 1);
    c.m.atom3D(0).set(1.5f, 2.5f, 3.5f);
    c.m.setEnergy(7.25f);
    EXPECT_EQ(Run(c.m), ZUGRIFF::k3DFailed) << c.why;
    // Compared exactly, since the values must be untouched and not merely close.
    EXPECT_EQ(c.m.atom3D(0).x, 1.5f) << c.why;
    EXPECT_EQ(c.m.atom3D(0).z, 3.5f) << c.why;
    EXPECT_EQ(c.m.getEnergy(), 7.25f) << c.why;
    // Running out of memory also gives k3DFailed; the clear bit tells a refused record from that
    // case.
    EXPECT_EQ(driver_.GetFLAG() & ZUGRIFF::kOutOfMemory, 0) << c.why;
  }
}

TEST_F(PlacementRun, ProgressGetsEveryPointAndItsLastCallIsWhatIsStored) {
  Molecule m = EthaneWithFreeValence();
  // Two carbons, five hydrogens and one free valence make 8 points, so the hook gets 24 numbers.
  const size_t n = m.atomC() + m.hydrogenC() + m.freeValC();
  ASSERT_EQ(n, 8u);
  int started = -1;
  int calls = 0;
  // Starting at -1 makes the first step have to be 0.
  int last_step = -1;
  bool steps_in_order = true;
  std::vector<double> last;
  driver_.GetOM1() = [&](int points) { started = points; };
  driver_.GetOM2() = [&](int step, double energy, int coordinate, std::span<const double> xyz) {
    EXPECT_EQ(xyz.size(), 3 * n);
    EXPECT_TRUE(std::isfinite(energy));
    // The coordinate is an index into the 24 numbers, not a point number.
    EXPECT_GE(coordinate, 0);
    EXPECT_LT(coordinate, static_cast<int>(3 * n));
    steps_in_order = steps_in_order && step == last_step + 1;
    last_step = step;
    last.assign(xyz.begin(), xyz.end());
    ++calls;
  };
  ASSERT_EQ(Run(m), ZUGRIFF::k3DDone);
  // GetOM1 is told the number of points, not of coordinates.
  EXPECT_EQ(started, 8);
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(steps_in_order);
  const std::vector<double> stored = Points3D(m);
  ASSERT_EQ(stored.size(), last.size());
  for (size_t c = 0; c < stored.size(); ++c) EXPECT_NEAR(stored[c], last[c], 1e-5) << c;
}

// Every 3D point of the record, heavy atoms and attached points alike.
void MovePoints(Molecule& m, const std::function<void(AtomXYZ&)>& move) {
  // The attached points follow the heavy atoms: in propanol p = 4 is HFV3D(0).
  const int heavy = static_cast<int>(m.atomC());
  const int points = heavy + static_cast<int>(m.hydrogenC() + m.freeValC());
  for (int p = 0; p < points; ++p) move(p < heavy ? m.atom3D(p) : m.HFV3D(p - heavy));
}

// A minimised record started again from its own points barely moves and keeps its energy.
TEST_F(PlacementRun, ARecordWithPointsStartsFromThem) {
  Molecule m = Propanol();
  ASSERT_EQ(Run(m), ZUGRIFF::k3DDone);
  const std::vector<double> first = Points3D(m);
  const float energy = m.getEnergy();
  // Moved as a whole: a fresh embedding would not come back to these points.
  MovePoints(m, [](AtomXYZ& q) { q.x += 40.0f; });
  int calls = 0;
  driver_.GetOM2() = [&](int, double, int, std::span<const double>) { ++calls; };
  ASSERT_EQ(Run(m), ZUGRIFF::k3DDone);
  const std::vector<double> second = Points3D(m);
  // The numbers run x, y, z for each point, so every third one from 0 is an x and carries the
  // shift of 40.
  for (size_t c = 0; c < first.size(); ++c) EXPECT_NEAR(second[c], first[c] + (c % 3 == 0 ? 40.0 : 0.0), 0.05) << c;
  EXPECT_NEAR(m.getEnergy(), energy, 0.01);
  // Starting in a minimum leaves next to nothing to do, so a handful of progress calls is enough.
  EXPECT_LE(calls, 5);
}

// Points of a view's scale (here 40 times too large, and moved) are taken at their shape: the run ends in the
// minimum it started near.
TEST_F(PlacementRun, OwnPointsOfAnotherScaleAreScaledToBondLengths) {
  Molecule m = Propanol();
  ASSERT_EQ(Run(m), ZUGRIFF::k3DDone);
  const std::vector<double> first = Points3D(m);
  const float energy = m.getEnergy();
  // A bond of 1.53 becomes about 61 long. All axes get the same factor, so the shape is kept.
  MovePoints(m, [](AtomXYZ& q) { q.set(40.0f * q.x + 7.0f, 40.0f * q.y, 40.0f * q.z); });
  ASSERT_EQ(Run(m), ZUGRIFF::k3DDone);
  const std::vector<double> second = Points3D(m);
  EXPECT_NEAR(m.getEnergy(), energy, 0.05);
  // Distances are compared rather than coordinates, because they do not depend on where the
  // molecule lies or how it is turned.
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) EXPECT_NEAR(Distance(second, a, b), Distance(first, a, b), 0.05) << a << "-" << b;
  }
}

struct DummyCase {
  const char* name;
  Molecule m;
  int atom;     // the carbon
  int other;    // point index of the untyped atom
  double length;  // its bd.tab row
  const char* row;  // the row's first fields, dropped to see that the table is read
};

// Three kinds of atom without force-field types, each bonded to a carbon: a free valence, an X
// with two hydrogens, and a user atom whose name is looked up as R.
std::vector<DummyCase> DummyCases() {
  std::vector<DummyCase> out;
  Molecule fv = EthaneWithFreeValence();
  // Taken before fv is moved into the list. Index 2 is the free valence, after the carbon's two
  // hydrogens.
  const int fv_point = AttachedIndex(fv, 1, 2);
  out.push_back({"free valence", std::move(fv), 1, fv_point, 1.530, "C FV 1"});
  out.push_back({"X of valence 3", Record({{"C", 4, 3}, {"X", 3, 2}}, {{0, 1}}), 0, 1, 1.530, "C X 1"});
  out.push_back({"user atom", Record({{"C", 4, 3}, {"Pep", 1, 0}}, {{0, 1}}), 0, 1, 1.530, "C R 1"});
  return out;
}

TEST_F(PlacementRun, UntypedAtomsTakeTheirBondLengthFromTheTable) {
  for (DummyCase& c : DummyCases()) {
    // The case before changed bd.tab, so it starts again from a fresh copy.
    moldriver3d_test::CopyTables(dir());
    // The run works on a copy and leaves c.m without 3D points for the second run.
    Molecule m = c.m;
    ASSERT_EQ(Run(m), ZUGRIFF::k3DDone) << c.name;
    std::vector<double> xyz = Points3D(m);
    EXPECT_NEAR(Distance(xyz, c.atom, c.other), c.length, 0.05) << c.name;
    // The carbon stays tetrahedral with the untyped atom on it.
    const int h = AttachedIndex(m, c.atom, 0);
    EXPECT_NEAR(moldriver3d_test::Angle(xyz, h, c.atom, c.other), 109.5, 5.0) << c.name;

    // Without the row the wildcard row holds; changed to 1.80, so is the bond.
    moldriver3d_test::DropRows(dir(), "bd.tab", c.row);
    // Picks the wildcard row of the same kind: "C FV 1" leads to "* FV", "C X 1" to "* X" and "C R
    // 1" to "* R".
    const std::string wildcard = std::string("* ") + (std::string(c.row).find("FV") != std::string::npos ? "FV"
                                                      : std::string(c.row).find(" X ") != std::string::npos ? "X"
                                                                                                           : "R");
    moldriver3d_test::DropRows(dir(), "bd.tab", wildcard + " 1");
    // No other length here is 1.800, so a bond near 1.80 shows that the wildcard row was read once
    // the carbon's own row was gone.
    moldriver3d_test::AppendRow(dir(), "bd.tab", wildcard + " 1 1.800 4.5");
    // Back to the record without points; otherwise the second run would start from the result of
    // the first.
    m = c.m;
    ASSERT_EQ(Run(m), ZUGRIFF::k3DDone) << c.name;
    xyz = Points3D(m);
    EXPECT_NEAR(Distance(xyz, c.atom, c.other), 1.80, 0.05) << c.name;
  }
}

}  // namespace

namespace {

// MMFF94 has no parameters for boron; UFF has.
TEST_F(PlacementRun, TheMessageNamesTheForceFieldUsed) {
  struct FieldCase {
    const char* name;
    Molecule m;
    const char* field;
  };
  FieldCase cases[] = {
      {"propanol", Propanol(), "MMFF94"},
      {"trimethylborane", Record({{"B", 3, 0}, {"C", 4, 3}, {"C", 4, 3}, {"C", 4, 3}}, {{0, 1}, {0, 2}, {0, 3}}), "UFF"},
  };
  for (FieldCase& c : cases) {
    std::string said;
    // Set anew for each case, because the hook holds a reference to a string that lives for one
    // pass of the loop.
    driver_.GetSay() = [&said](const char* text) {
      said += text;
      return 0;
    };
    ASSERT_EQ(Run(c.m), ZUGRIFF::k3DDone) << c.name;
    EXPECT_NE(said.find(std::string("with ") + c.field + ":"), std::string::npos) << c.name << ": " << said;
    const std::vector<double> xyz = Points3D(c.m);
    // The first letter tells the cases apart: trimethylborane is measured on a boron-carbon bond
    // of about 1.58, propanol on a carbon-carbon bond of about 1.53.
    EXPECT_NEAR(Distance(xyz, 0, 1), c.name[0] == 't' ? 1.58 : 1.53, 0.06) << c.name;
  }
}

}  // namespace
