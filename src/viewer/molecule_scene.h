// One molecule of the viewer with the working copy of its coordinates that the 3D view draws: the points are
// centred on the origin and scaled so that the farthest lies 3200 units from it, inside the view's space of
// -5000..5000 on each axis (x to the right, y up, z towards the viewer). The user turns, moves and zooms the
// working copy; measures are taken on the molecule's own points in angstrom. Colours and radii per point,
// and the stereoisomer engine of the molecule when the scene was made with a driver.
#pragma once

#include <QColor>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kbf/kbf_molecule.h"

class IniFile;
class STEREOCLASS;
class UserMessages;
class ZUGRIFF;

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
  // Zoom and shrink stop before the farthest point would reach this distance from the centre, or fall to it.
  static constexpr double kZoomLimit = 5000.0;
  static constexpr double kShrinkLimit = 500.0;
  // A measure asked of a point that does not exist.
  static constexpr double kNoPoint = -1.0;
  // An angle or torsion whose sides or planes have no direction (coincident points).
  static constexpr double kUndefined = -2.0;

  // A scene without a stereoisomer engine.
  MoleculeScene();
  // The scene takes the driver's stereoisomer engine; `flag` 1 for the view's shown molecule, 0 for working
  // copies. The driver must outlive the scene.
  MoleculeScene(ZUGRIFF& driver, uint8_t flag);
  ~MoleculeScene();
  MoleculeScene(const MoleculeScene&) = delete;
  MoleculeScene& operator=(const MoleculeScene&) = delete;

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
  // colours every hydrogen and free-valence point, any other key the heavy atoms of that type; keys and type
  // names are compared in upper case.
  void LoadAtomColors(IniFile& ini);
  void SetLineColor(const QColor& color) { line_color_ = color; }

  // The rotation step in degrees (1..180), which also sets the move and zoom steps. The new step, or 0 (and
  // no change) for a step outside 1..180.
  int SetStep(int degrees);
  int step() const { return step_; }
  // Turns every point by direction (-1 or 1) times the step about the axis (0 x, 1 y, 2 z) through the
  // centre of the view's space.
  void Rotate(int axis, int direction);
  // Axis 0 and 1: moves every point by 10 x step units along x or y, or not at all when a point would leave
  // the view's space or lie farther than 5000 from its centre. Axis 2: zoom (direction 1) or shrink (-1) by
  // 1 +- 0.004 x step, unless the farthest point would reach 5000 or fall to 500 from the centre.
  void Move(int axis, int direction);

  // New coordinates in angstrom, x, y, z per point in point order (as the 3D placement delivers them); they
  // become the molecule's points and are centred and scaled. Ignored unless there are three per point.
  void SetCoordinates(std::span<const double> xyz);
  // Every 3D point of `molecule` (same points as this scene's) becomes the scene's own and is shown centred
  // and scaled; with the isomer geometry in use the engine takes it first. 0 or the engine's code.
  int TakeCoordinates(Molecule& molecule);
  // The stored energy of the shown molecule.
  void SetEnergy(float energy);
  // The scene's points in angstrom as shown: turned and moved with the view, the zoom divided out, centred
  // where the view's centre is. `molecule` must have this scene's points.
  void WriteCoordinates(Molecule& molecule) const;
  // The molecule's points shown again from the start: centred and scaled anew, or in the frame of another
  // scene (its scale and centre).
  void ReloadCoordinates();
  void ReloadWithTransform(double scale, const AtomXYZ& centre);
  // The stereoisomer engine's coordinates in this scene's frame; -10 when it has none.
  int ShowIsomerCoordinates();

  // Measures on the molecule's own points (the isomer's while its geometry is in use), in angstrom and
  // degrees; kNoPoint for an index outside the points, kUndefined for an angle with a side of no length or a
  // torsion with a plane of no direction. The torsion is unsigned, 0..180.
  double MeasureDistance(int i, int j) const;
  double MeasureAngle(int a, int b, int c) const;
  double MeasureTorsion(int a, int b, int c, int d) const;

  bool IsEmpty() const { return points_.empty(); }
  int pointCount() const { return static_cast<int>(points_.size()); }
  int heavyAtomCount() const { return static_cast<int>(molecule_.atomC()); }
  const ScenePoint& point(int i) const { return points_[static_cast<size_t>(i)]; }
  // The bonds between heavy atoms, each pair once with the lower index first, in the order of the pairs.
  const std::vector<std::pair<int, int>>& bonds() const { return bonds_; }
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
  // Display units per angstrom given by the centring, and the zoom applied since.
  double scale() const { return scale_; }
  double zoom() const { return zoom_; }
  // The centroid the centring took away (angstrom).
  const AtomXYZ& centre() const { return centre_; }

  // The stereoisomer engine; null for a scene made without a driver.
  STEREOCLASS* stereo() const { return stereo_.get(); }
  // True while the engine's isomer coordinates exist and are in use.
  bool IsomerGeometryActive() const;
  bool IsomerGeometryInUse() const;

 private:
  void CopyPoints();
  void CenterAndScale();
  void ApplyStoredTransform();
  // The position of a point for the measures.
  bool Position(int i, double out[3]) const;

  Molecule molecule_;
  std::unique_ptr<STEREOCLASS> stereo_;
  std::vector<ScenePoint> points_;
  std::vector<QColor> colors_;
  std::vector<float> radii_;
  std::vector<int> owner_;  // per hydrogen/free-valence point its heavy atom
  std::vector<bool> free_valence_;
  std::vector<std::pair<int, int>> bonds_;
  QColor hydrogen_color_;
  QColor line_color_ = Qt::black;
  int step_ = 5;
  float step_sin_ = 0, step_cos_ = 1;
  double scale_ = 1.0;
  double zoom_ = 1.0;
  AtomXYZ centre_;
};

// The colour a heavy atom of this element has before the settings give it one: the usual element colours
// of molecular graphics, light enough to stand out on the default black background.
QColor DefaultElementColor(const std::string& type_name);
