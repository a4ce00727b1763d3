// One molecule of the viewer with the working copy of its coordinates that the 3D view draws: the points are
// centred on the origin and scaled so that the farthest lies 3200 units from it, inside the view's space of
// -5000..5000 on each axis (x to the right, y up, z towards the viewer). Colours and radii per point.
#pragma once

#include <QColor>

#include <span>
#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"

class IniFile;
class UserMessages;

struct ScenePoint {
  float x = 0, y = 0, z = 0;
};

class MoleculeScene {
 public:
  // The distance of the farthest point from the centre after loading.
  static constexpr double kSceneRadius = 3200.0;
  // The view's space reaches this far from the centre on each axis.
  static constexpr double kViewHalfSpan = 5000.0;
  // Display units per angstrom of an atom radius.
  static constexpr double kRadiusScale = 60.0;

  // Reads molecule 0 of a KBF list, with its stored 3D points or without (all points at the centre). 0, the
  // store's failure code, or 1 when the molecule has no points to show.
  int ReadKbf(const std::string& path, bool with_coordinates);
  // Reads the first record of an SD file: 0; 2 when the file cannot be opened or its record is cut short or
  // refused before the import; 5 when the import refuses it. The import tells the user why through `messages`.
  int ReadSdFile(const std::string& path, UserMessages& messages);
  // Takes the molecule and its 3D points (created at the centre when it has none). 0, or 1 for a molecule
  // without points.
  int Load(const Molecule& molecule);

  // The colour entries of the group "RotascoColors" (the second entry onwards, until an empty value): key "H"
  // colours every hydrogen and free-valence point, any other key (upper-cased) the heavy atoms of that type.
  void LoadAtomColors(IniFile& ini);
  void SetLineColor(const QColor& color) { line_color_ = color; }

  // New coordinates in angstrom, x, y, z per point in point order (as the 3D placement delivers them); they
  // become the molecule's points and are centred and scaled. Ignored unless there are three per point.
  void SetCoordinates(std::span<const double> xyz);

  bool IsEmpty() const { return points_.empty(); }
  int pointCount() const { return static_cast<int>(points_.size()); }
  int heavyAtomCount() const { return static_cast<int>(molecule_.atomC()); }
  const ScenePoint& point(int i) const { return points_[static_cast<size_t>(i)]; }
  // A heavy atom's colour, or the hydrogen colour for a hydrogen or free-valence point.
  QColor PointColor(int i) const;
  const QColor& LineColor() const { return line_color_; }
  // Ball radius in display units.
  double PointRadius(int i) const;
  // The heavy atom a hydrogen or free-valence point belongs to; -1 for a heavy atom.
  int OwnerOf(int i) const;
  // Atom name of a heavy atom, "H" for a hydrogen, "" for a free valence.
  std::string PointName(int i) const;
  bool IsFreeValence(int i) const;
  const Molecule& molecule() const { return molecule_; }
  // Display units per angstrom.
  double scale() const { return scale_; }

 private:
  void CopyPoints();
  void CenterAndScale();

  Molecule molecule_;
  std::vector<ScenePoint> points_;
  std::vector<QColor> colors_;
  std::vector<float> radii_;
  std::vector<int> owner_;       // per hydrogen/free-valence point its heavy atom
  std::vector<bool> free_valence_;
  QColor hydrogen_color_;
  QColor line_color_ = Qt::black;
  double scale_ = 1.0;
};

// The colour a heavy atom of this element has before the settings give it one: the usual element colours
// of molecular graphics, light enough to stand out on the default black background.
QColor DefaultElementColor(const std::string& type_name);
