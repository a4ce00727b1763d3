/*
 * Keeps a molecule in two forms: its own points in angstrom in molecule_, and display points in
 * points_ that the user turns, moves and zooms. Loading or replacing coordinates writes molecule_
 * first; CopyPoints then refills points_, and CenterAndScale or a given frame brings them to
 * display units through ApplyStoredTransform. Rotate and Move change points_ alone, so measures do
 * not depend on the view and a reload undoes every turn. Points are numbered with the heavy atoms
 * first, then the hydrogens and free valences, and the tables for the latter start at index 0.
 */
#include "viewer/molecule_scene.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "gui/ini_file.h"
#include "kbf/kbf.h"
#include "moldriver/stereoclass.h"
#include "moldriver/zugriff.h"
#include "viewer/color_table.h"
#include "viewer/sd_file.h"

namespace {

// Atom radii in angstrom by type name; any other heavy atom has 1.9, hydrogens 1.5.
float RadiusOf(const std::string& name) {
  // The keys are in upper case, so the caller has to convert the name first: "Cl" as it stands
  // would get 1.9 instead of 2.03.
  static const std::map<std::string, float> radii = {{"O", 1.74f},  {"N", 1.82f}, {"F", 1.65f},
                                                     {"CL", 2.03f}, {"BR", 2.18f}, {"I", 2.32f},
                                                     {"S", 2.11f},  {"SI", 2.25f}, {"P", 2.05f}};
  auto it = radii.find(name);
  return it == radii.end() ? 1.9f : it->second;
}

// Serves free-valence points as well; times kRadiusScale it makes a ball radius of 90 display
// units.
constexpr float kHydrogenRadius = 1.5f;

// The value of pi the angles are converted with: the float nearest pi.
constexpr double kPi = 3.1415927410125732;

struct Vec {
  double x, y, z;
};

// Points from b to a; the angle and torsion formulas depend on this direction.
Vec Diff(const double a[3], const double b[3]) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec& u, const Vec& w) { return u.x * w.x + u.y * w.y + u.z * w.z; }
Vec Cross(const Vec& u, const Vec& w) { return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x}; }

// The angle between two directions in degrees; undefined when either has no length.
double AngleBetween(const Vec& u, const Vec& w) {
  const double norms = std::sqrt(Dot(u, u) * Dot(w, w));
  // Written as a negated comparison so that a NaN is caught along with zero.
  if (!(norms > 0) || !std::isfinite(norms)) return MoleculeScene::kUndefined;
  // Rounding can push the cosine of parallel directions just past 1, where acos gives NaN; the
  // clamp prevents that.
  return std::acos(std::clamp(Dot(u, w) / norms, -1.0, 1.0)) * 180.0 / kPi;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The name is compared without regard to case; a type outside the table gets a pink of its own.
QColor DefaultElementColor(const std::string& type_name) {
  static const std::map<std::string, QColor> colors = {
      {"C", QColor(200, 200, 200)}, {"O", QColor(255, 70, 60)},   {"N", QColor(90, 130, 255)},
      {"S", QColor(255, 210, 50)},  {"P", QColor(255, 140, 0)},   {"F", QColor(140, 230, 80)},
      {"CL", QColor(40, 220, 40)},  {"BR", QColor(200, 80, 40)},  {"I", QColor(190, 70, 210)},
      {"B", QColor(255, 170, 150)}, {"SI", QColor(220, 180, 130)}, {"H", QColor(235, 235, 235)}};
  auto it = colors.find(Upper(type_name));
  return it == colors.end() ? QColor(255, 130, 200) : it->second;
}

// SetStep fills the sine and cosine; with the members' initial values 0 and 1 Rotate would turn
// nothing.
MoleculeScene::MoleculeScene() { SetStep(5); }

MoleculeScene::MoleculeScene(ZUGRIFF& driver, uint8_t flag) : stereo_(driver.NewStereo(flag)) { SetStep(5); }

// Defined here because the header only declares STEREOCLASS, and unique_ptr needs the complete
// type to delete it.
MoleculeScene::~MoleculeScene() = default;

int MoleculeScene::ReadKbf(const std::string& path, bool with_coordinates) {
  KBF kbf;
  Molecule molecule;
  kbf.open(path, KBF::kRead | (with_coordinates ? KBF::k3D : KBF::kNoPositions));
  // A failure of the store returns before Load, so the molecule shown so far stays as it was.
  if (kbf.fail() != 0) return kbf.fail();
  kbf.getMolecule(0, molecule);
  kbf.close();
  if (kbf.fail() != 0) return kbf.fail();
  if (!with_coordinates) molecule.clear3D();
  return Load(molecule);
}

int MoleculeScene::ReadSdFile(const std::string& path, UserMessages& messages) {
  SdFile file(messages);
  if (!file.OpenSdImport(path)) return 2;
  Molecule molecule;
  if (!file.ReadSdImport(molecule)) return 5;
  return Load(molecule);
}

int MoleculeScene::Load(const Molecule& molecule) {
  // Tested before anything is assigned, so an empty molecule leaves the scene unchanged.
  if (molecule.atomC() + molecule.hydrogenC() + molecule.freeValC() == 0) return 1;
  molecule_ = molecule;
  const bool placed = molecule_.has3D();
  if (!placed && molecule_.init3D() == 0) return 1;
  const int atoms = static_cast<int>(molecule_.atomC());
  const int points = atoms + static_cast<int>(molecule_.hydrogenC() + molecule_.freeValC());
  owner_.assign(static_cast<size_t>(points - atoms), 0);
  free_valence_.assign(static_cast<size_t>(points - atoms), false);
  int k = 0;
  for (int i = 0; i < atoms && k < points - atoms; ++i) {
    const Atom& atom = molecule_.atom(i);
    // Each heavy atom contributes its hydrogens first, then its free valences. With h = 2 and fv =
    // 1 on atom 0, entries 0 and 1 are hydrogens and entry 2 is a free valence, all owned by 0.
    // The test of k keeps the per-atom counts from running past the total.
    for (int h = 0; h < atom.h + atom.fv && k < points - atoms; ++h, ++k) {
      owner_[static_cast<size_t>(k)] = i;
      free_valence_[static_cast<size_t>(k)] = h >= atom.h;
    }
  }
  bonds_.clear();
  for (int i = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) {
      if (molecule_.Ctab(i, j).order != 0) bonds_.emplace_back(i, j);
    }
  }
  // The size must be set before CopyPoints, which takes its number of points from this vector.
  points_.assign(static_cast<size_t>(points), ScenePoint());
  CopyPoints();
  CenterAndScale();
  // Every load puts the colours back to the defaults, so colours from the settings have to be
  // applied again afterwards.
  colors_.resize(static_cast<size_t>(atoms));
  radii_.resize(static_cast<size_t>(atoms));
  for (int i = 0; i < atoms; ++i) {
    const std::string name = molecule_.TypeOfAtom(i).name();
    colors_[static_cast<size_t>(i)] = DefaultElementColor(name);
    radii_[static_cast<size_t>(i)] = RadiusOf(Upper(name));
  }
  hydrogen_color_ = DefaultElementColor("H");
  return 0;
}

void MoleculeScene::LoadAtomColors(IniFile& ini) {
  ini.SelectGroup(kViewerColorsGroup);
  const int keys = ini.KeyCount();
  for (int position = 1; position < keys; ++position) {
    const std::string value = ini.ReadAt(position);
    if (value.empty()) break;
    const std::string key = Upper(ini.KeyName(position));
    const QColor color = ParseStoredColor(value);
    if (key == "H") {
      hydrogen_color_ = color;
      continue;
    }
    // Only the atoms now loaded are coloured; when two entries name the same type, the later one
    // wins.
    for (int i = 0; i < heavyAtomCount(); ++i) {
      if (Upper(molecule_.TypeOfAtom(i).name()) == key) colors_[static_cast<size_t>(i)] = color;
    }
  }
}

int MoleculeScene::SetStep(int degrees) {
  if (degrees < 1 || degrees > 180) return 0;
  step_ = degrees;
  // The sine and cosine are kept so that Rotate needs no trigonometry; step 5 gives about 0.0872
  // and 0.9962.
  const double t = degrees / 180.0 * kPi;
  step_sin_ = static_cast<float>(std::sin(t));
  step_cos_ = static_cast<float>(std::cos(t));
  return degrees;
}

void MoleculeScene::Rotate(int axis, int direction) {
  if (axis < 0 || axis > 2 || (direction != 1 && direction != -1)) return;
  const float s = static_cast<float>(direction) * step_sin_, c = step_cos_;
  for (ScenePoint& point : points_) {
    // p and q are the two coordinates that change: y and z for axis 0, x and z for axis 1, x and y
    // for axis 2. Direction 1 turns p towards q, so a 90 degree step about axis 2 takes (1, 0) to
    // (0, 1).
    float& p = axis == 0 ? point.y : point.x;
    float& q = axis == 2 ? point.y : point.z;
    // p and q are references into the point, and both results need the old values.
    const float p0 = p, q0 = q;
    p = p0 * c - q0 * s;
    q = q0 * c + p0 * s;
  }
}

void MoleculeScene::Move(int axis, int direction) {
  if (direction != 1 && direction != -1) return;
  const double limit2 = kViewHalfSpan * kViewHalfSpan;
  if (axis == 0 || axis == 1) {
    // All or nothing: the move is made only when every moved point stays inside the view's space.
    const float shift = static_cast<float>(10 * step_ * direction);
    for (const ScenePoint& p : points_) {
      const float x = axis == 0 ? p.x + shift : p.x, y = axis == 1 ? p.y + shift : p.y;
      const float moved = axis == 0 ? x : y;
      if (!(moved > -kViewHalfSpan && moved < kViewHalfSpan)) return;
      // The distance is limited as well as each axis, because Rotate checks nothing: (4000, 4000,
      // 0) fits the box but lies about 5657 from the centre, and a turn could carry it outside.
      if (static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(p.z) * p.z > limit2) return;
    }
    for (ScenePoint& p : points_) (axis == 0 ? p.x : p.y) += shift;
    return;
  }
  if (axis != 2) return;
  // Step 5 gives 1.02 or 0.98, and the largest step, 180, still shrinks by a positive 0.28.
  // Zooming in and out once leaves 0.9996, not exactly 1.
  const float f = 1.0f + static_cast<float>(direction) * 0.004f * static_cast<float>(step_);
  double r2 = 0;
  for (const ScenePoint& p : points_) {
    r2 = std::max(r2, static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y + static_cast<double>(p.z) * p.z);
  }
  // Squared distances are compared, which spares the root. From 3200 units at step 5, 22 zooms are
  // accepted; the 23rd would reach about 5046.
  const double grown2 = static_cast<double>(f) * f * r2;
  if (direction > 0 ? grown2 >= limit2 : grown2 <= kShrinkLimit * kShrinkLimit) return;
  for (ScenePoint& p : points_) p = {p.x * f, p.y * f, p.z * f};
  // Recorded so that WriteCoordinates can divide the zoom out again.
  zoom_ *= f;
}

void MoleculeScene::SetCoordinates(std::span<const double> xyz) {
  if (xyz.size() != points_.size() * 3) return;
  const int atoms = heavyAtomCount();
  for (int i = 0; i < pointCount(); ++i) {
    const float x = static_cast<float>(xyz[3 * i]), y = static_cast<float>(xyz[3 * i + 1]),
                z = static_cast<float>(xyz[3 * i + 2]);
    if (i < atoms) {
      molecule_.atom3D(i).set(x, y, z);
    } else {
      molecule_.HFV3D(i - atoms).set(x, y, z);
    }
  }
  // The display points are rebuilt from the molecule, which ends any earlier turn, shift or zoom.
  CopyPoints();
  CenterAndScale();
}

int MoleculeScene::TakeCoordinates(Molecule& molecule) {
  if (IsomerGeometryInUse()) {
    const int code = stereo_->update3D(molecule);
    // A refusal by the engine returns before the scene's own points are touched.
    if (code != 0) return code;
  }
  const int atoms = heavyAtomCount();
  // Without 3D points there is nothing to take: the scene keeps its own and the result is still 0.
  if (!molecule.has3D()) return 0;
  for (int i = 0; i < pointCount(); ++i) {
    if (i < atoms) {
      molecule_.atom3D(i) = molecule.atom3D(i);
    } else {
      molecule_.HFV3D(i - atoms) = molecule.HFV3D(i - atoms);
    }
  }
  CopyPoints();
  CenterAndScale();
  return 0;
}

void MoleculeScene::SetEnergy(float energy) { molecule_.setEnergy(energy); }

void MoleculeScene::WriteCoordinates(Molecule& molecule) const {
  // Display units per angstrom as shown now. With the farthest point 4 angstrom out the scale is
  // 800, a zoom of 1.02 makes 816, and a display x of 1632 is written as 2.0. The centroid is not
  // added back.
  const double units = scale_ * zoom_;
  const double k = units == 0 ? 1.0 : 1.0 / units;
  const int atoms = heavyAtomCount();
  if (!molecule.has3D() && molecule.init3D() == 0) return;
  for (int i = 0; i < pointCount(); ++i) {
    const ScenePoint& p = points_[static_cast<size_t>(i)];
    AtomXYZ& out = i < atoms ? molecule.atom3D(i) : molecule.HFV3D(i - atoms);
    out.set(static_cast<float>(p.x * k), static_cast<float>(p.y * k), static_cast<float>(p.z * k));
  }
}

void MoleculeScene::ReloadCoordinates() {
  CopyPoints();
  CenterAndScale();
}

void MoleculeScene::ReloadWithTransform(double scale, const AtomXYZ& centre) {
  CopyPoints();
  // Scale and centre replace those CenterAndScale would compute and must be set before the
  // transform reads them; two scenes given the same frame can then be compared point by point.
  scale_ = scale;
  centre_ = centre;
  ApplyStoredTransform();
}

int MoleculeScene::ShowIsomerCoordinates() {
  if (stereo_ == nullptr || stereo_->state != 1) return -10;
  for (int i = 0; i < pointCount(); ++i) {
    points_[static_cast<size_t>(i)] = {static_cast<float>(stereo_->coord_x(i)), static_cast<float>(stereo_->coord_y(i)),
                                       static_cast<float>(stereo_->coord_z(i))};
  }
  // The scale and centre already stored are reused, so the isomer appears in the frame of the
  // molecule and not centred anew.
  ApplyStoredTransform();
  return 0;
}

// Leaves points_ in angstrom, so CenterAndScale or ApplyStoredTransform has to follow before
// anything is drawn.
void MoleculeScene::CopyPoints() {
  const int atoms = heavyAtomCount();
  for (int i = 0; i < pointCount(); ++i) {
    const AtomXYZ& p = i < atoms ? molecule_.atom3D(i) : molecule_.HFV3D(i - atoms);
    // A stored point that is no number would poison the whole picture: it stays at the centre.
    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    points_[static_cast<size_t>(i)] = finite ? ScenePoint{p.x, p.y, p.z} : ScenePoint{};
  }
}

void MoleculeScene::CenterAndScale() {
  double cx = 0, cy = 0, cz = 0;
  for (const ScenePoint& p : points_) {
    cx += p.x;
    cy += p.y;
    cz += p.z;
  }
  const double n = static_cast<double>(points_.size());
  // The plain mean of all points, hydrogens included and without masses. Points at x = 0 and x = 2
  // give centre 1, r = 1 and scale 3200, and end at -3200 and 3200.
  centre_.set(static_cast<float>(cx / n), static_cast<float>(cy / n), static_cast<float>(cz / n));
  double r = 0;
  for (const ScenePoint& p : points_) {
    const double x = p.x - centre_.x, y = p.y - centre_.y, z = p.z - centre_.z;
    r = std::max(r, std::sqrt(x * x + y * y + z * z));
  }
  // A single atom, or points that all coincide, has no extent; 0.01 avoids a division by zero, and
  // the points stay at the origin.
  if (r == 0 || !std::isfinite(r)) r = 0.01;
  scale_ = kSceneRadius / r;
  ApplyStoredTransform();
}

// Expects freshly copied points in angstrom; a second run would subtract the centre from display
// units. The zoom returns to 1 because the new points carry none.
void MoleculeScene::ApplyStoredTransform() {
  zoom_ = 1.0;
  for (ScenePoint& p : points_) {
    p = {static_cast<float>((p.x - centre_.x) * scale_), static_cast<float>((p.y - centre_.y) * scale_),
         static_cast<float>((p.z - centre_.z) * scale_)};
  }
}

bool MoleculeScene::IsomerGeometryInUse() const { return stereo_ != nullptr && stereo_->isomerMode == 1; }

bool MoleculeScene::IsomerGeometryActive() const { return IsomerGeometryInUse() && stereo_->state == 1; }

bool MoleculeScene::Position(int i, double out[3]) const {
  if (i < 0 || i >= pointCount()) return false;
  // Asks for existing isomer coordinates, not just the isomer mode; otherwise the molecule's own
  // points are measured.
  if (IsomerGeometryActive()) {
    out[0] = stereo_->coord_x(i);
    out[1] = stereo_->coord_y(i);
    out[2] = stereo_->coord_z(i);
    return true;
  }
  const int atoms = heavyAtomCount();
  const AtomXYZ& p = i < atoms ? molecule_.atom3D(i) : molecule_.HFV3D(i - atoms);
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  return true;
}

double MoleculeScene::MeasureDistance(int i, int j) const {
  double a[3], b[3];
  if (!Position(i, a) || !Position(j, b)) return kNoPoint;
  return std::sqrt(Dot(Diff(a, b), Diff(a, b)));
}

double MoleculeScene::MeasureAngle(int a, int b, int c) const {
  double pa[3], pb[3], pc[3];
  if (!Position(a, pa) || !Position(b, pb) || !Position(c, pc)) return kNoPoint;
  // Both directions start at b, the vertex: a = (1, 0, 0), b at the origin and c = (0, 1, 0) give
  // 90.
  return AngleBetween(Diff(pa, pb), Diff(pc, pb));
}

double MoleculeScene::MeasureTorsion(int a, int b, int c, int d) const {
  double pa[3], pb[3], pc[3], pd[3];
  if (!Position(a, pa) || !Position(b, pb) || !Position(c, pc) || !Position(d, pd)) return kNoPoint;
  // The angle between the normals of the planes a, b, c and b, c, d: 0 when a and d lie on the
  // same side of the line b-c, 180 when they lie opposite. The arccosine gives no sign of the
  // turn.
  return AngleBetween(Cross(Diff(pb, pa), Diff(pc, pa)), Cross(Diff(pc, pb), Diff(pd, pb)));
}

QColor MoleculeScene::PointColor(int i) const {
  return i < heavyAtomCount() ? colors_[static_cast<size_t>(i)] : hydrogen_color_;
}

double MoleculeScene::PointRadius(int i) const {
  return (i < heavyAtomCount() ? radii_[static_cast<size_t>(i)] : kHydrogenRadius) * kRadiusScale;
}

int MoleculeScene::OwnerOf(int i) const {
  // The owner table starts at the first point after the heavy atoms: with 6 heavy atoms, point 8
  // is entry 2.
  return i < heavyAtomCount() ? -1 : owner_[static_cast<size_t>(i - heavyAtomCount())];
}

bool MoleculeScene::IsFreeValence(int i) const {
  return i >= heavyAtomCount() && free_valence_[static_cast<size_t>(i - heavyAtomCount())];
}

std::string MoleculeScene::PointName(int i) const {
  if (i < heavyAtomCount()) return molecule_.TypeOfAtom(i).name();
  // The empty name makes the picture leave a free valence without a label.
  return IsFreeValence(i) ? "" : "H";
}
