// The four force-field tables of a 3D placement, read from the program
// folder: terms for the atoms the force field cannot type itself (free
// valences, "X" and atoms the user named), which the placement types as a
// substitute element and holds by the tables' terms instead.
//
// Each file is text: '#' starts a comment line, the first other line is
// "karven-forcefield <kind> 1", then one row per line, fields separated by
// blanks. Atom fields are element symbols ("C", "Cl"), the classes "FV", "X"
// and "R" (any atom named by the user), or "*" (any atom); hybridisation fields
// are "sp", "sp2", "sp3" or "*". Numbers are read in the C locale.
//   bd.tab  atom atom order length/A force/(mdyn/A)
//   nb.tab  atom radius/A well-depth/(kcal/mol)
//   an.tab  centre hybridisation angle/deg force/(mdyn A/rad^2)
//   to.tab  hybridisation hybridisation order V1 V2 V3 (kcal/mol)
// Where several rows fit, the one with the most fields named exactly wins,
// the first of those in the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace moldriver3d {

struct BondRow {
  std::string a, b;
  int order = 1;
  double length = 0.0;
  double force = 0.0;
};

struct NonBondRow {
  std::string atom;
  double radius = 0.0;
  double depth = 0.0;
};

struct AngleRow {
  std::string centre, hybridisation;
  double angle = 0.0;
  double force = 0.0;
};

struct TorsionRow {
  std::string j, k;
  int order = 1;
  double v1 = 0.0, v2 = 0.0, v3 = 0.0;
};

struct ForceTables {
  std::vector<BondRow> bonds;
  std::vector<NonBondRow> nonbonds;
  std::vector<AngleRow> angles;
  std::vector<TorsionRow> torsions;

  // The best row for the pair or centre, either way round for bonds and
  // torsions; null when none fits.
  const BondRow* Bond(std::string_view a, std::string_view b, int order) const;
  const NonBondRow* NonBond(std::string_view atom) const;
  const AngleRow* Angle(std::string_view centre, std::string_view hybridisation) const;
  const TorsionRow* Torsion(std::string_view j, std::string_view k, int order) const;
};

// The result codes of a table that cannot be read.
inline constexpr int kNoBondTable = 7;
inline constexpr int kNoNonBondTable = 8;
inline constexpr int kNoAngleTable = 9;
inline constexpr int kNoTorsionTable = 10;

// Reads "bd.tab", "nb.tab", "an.tab" and "to.tab" from `folder` (a '/' or
// '\' at its end or not) in that order: 0 when all four were read, else the
// code of the first that is missing or not a table of its kind, with the reason
// in `error`.
int ReadForceTables(const std::string& folder, ForceTables& tables, std::string& error);

}  // namespace moldriver3d
