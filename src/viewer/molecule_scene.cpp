#include "viewer/molecule_scene.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "gui/ini_file.h"
#include "kbf/kbf.h"
#include "viewer/color_table.h"
#include "viewer/sd_file.h"

namespace {

// Atom radii in angstrom by type name; any other heavy atom has 1.9, hydrogens 1.5.
float RadiusOf(const std::string& name) {
  static const std::map<std::string, float> radii = {{"O", 1.74f},  {"N", 1.82f}, {"F", 1.65f},
                                                     {"CL", 2.03f}, {"BR", 2.18f}, {"I", 2.32f},
                                                     {"S", 2.11f},  {"SI", 2.25f}, {"P", 2.05f}};
  auto it = radii.find(name);
  return it == radii.end() ? 1.9f : it->second;
}

constexpr float kHydrogenRadius = 1.5f;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

QColor DefaultElementColor(const std::string& type_name) {
  static const std::map<std::string, QColor> colors = {
      {"C", QColor(200, 200, 200)}, {"O", QColor(255, 70, 60)},   {"N", QColor(90, 130, 255)},
      {"S", QColor(255, 210, 50)},  {"P", QColor(255, 140, 0)},   {"F", QColor(140, 230, 80)},
      {"CL", QColor(40, 220, 40)},  {"BR", QColor(200, 80, 40)},  {"I", QColor(190, 70, 210)},
      {"B", QColor(255, 170, 150)}, {"SI", QColor(220, 180, 130)}, {"H", QColor(235, 235, 235)}};
  auto it = colors.find(Upper(type_name));
  return it == colors.end() ? QColor(255, 130, 200) : it->second;
}

int MoleculeScene::ReadKbf(const std::string& path, bool with_coordinates) {
  KBF kbf;
  Molecule molecule;
  kbf.open(path, KBF::kRead | (with_coordinates ? KBF::k3D : KBF::kNoPositions));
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
    for (int h = 0; h < atom.h + atom.fv && k < points - atoms; ++h, ++k) {
      owner_[static_cast<size_t>(k)] = i;
      free_valence_[static_cast<size_t>(k)] = h >= atom.h;
    }
  }
  points_.assign(static_cast<size_t>(points), ScenePoint());
  CopyPoints();
  CenterAndScale();
  colors_.resize(static_cast<size_t>(atoms));
  radii_.resize(static_cast<size_t>(atoms));
  for (int i = 0; i < atoms; ++i) {
    const std::string name = molecule_.TypeOfAtom(i).name();
    colors_[static_cast<size_t>(i)] = DefaultElementColor(name);
    radii_[static_cast<size_t>(i)] = RadiusOf(name);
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
    for (int i = 0; i < heavyAtomCount(); ++i) {
      if (molecule_.TypeOfAtom(i).name() == key) colors_[static_cast<size_t>(i)] = color;
    }
  }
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
  CopyPoints();
  CenterAndScale();
}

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
  cx /= n;
  cy /= n;
  cz /= n;
  double r = 0;
  for (const ScenePoint& p : points_) {
    r = std::max(r, std::sqrt((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) + (p.z - cz) * (p.z - cz)));
  }
  if (r == 0 || !std::isfinite(r)) r = 0.01;
  scale_ = kSceneRadius / r;
  for (ScenePoint& p : points_) {
    p = {static_cast<float>((p.x - cx) * scale_), static_cast<float>((p.y - cy) * scale_),
         static_cast<float>((p.z - cz) * scale_)};
  }
}

QColor MoleculeScene::PointColor(int i) const {
  return i < heavyAtomCount() ? colors_[static_cast<size_t>(i)] : hydrogen_color_;
}

double MoleculeScene::PointRadius(int i) const {
  return (i < heavyAtomCount() ? radii_[static_cast<size_t>(i)] : kHydrogenRadius) * kRadiusScale;
}

int MoleculeScene::OwnerOf(int i) const {
  return i < heavyAtomCount() ? -1 : owner_[static_cast<size_t>(i - heavyAtomCount())];
}

bool MoleculeScene::IsFreeValence(int i) const {
  return i >= heavyAtomCount() && free_valence_[static_cast<size_t>(i - heavyAtomCount())];
}

std::string MoleculeScene::PointName(int i) const {
  if (i < heavyAtomCount()) return molecule_.TypeOfAtom(i).name();
  return IsFreeValence(i) ? "" : "H";
}
