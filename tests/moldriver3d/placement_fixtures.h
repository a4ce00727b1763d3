// Measures of placed records and a folder of force-field tables that a test
// may change, for the 3D placement tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"

namespace moldriver3d_test {

// The installation's tables (data/bin of the checkout), with the separator at the end.
std::string InstalledTables();

// x, y, z of every point in point order: heavy atoms, then each atom's hydrogens and free valences.
std::vector<double> Points3D(const Molecule& m);
double Distance(const std::vector<double>& xyz, int a, int b);
// The angle a-b-c in degrees.
double Angle(const std::vector<double>& xyz, int a, int b, int c);
// The index in point order of attached point k of heavy atom i (hydrogens first, then free valences).
int AttachedIndex(const Molecule& m, int i, int k);

// Copies the installed tables into `folder`.
void CopyTables(const std::filesystem::path& folder);
// Drops the rows of `table` in `folder` whose fields start with `fields` (blank-separated).
void DropRows(const std::filesystem::path& folder, const std::string& table, const std::string& fields);
// Appends `row` to `table` in `folder`.
void AppendRow(const std::filesystem::path& folder, const std::string& table, const std::string& row);

}  // namespace moldriver3d_test
