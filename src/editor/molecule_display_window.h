// A child window that shows one molecule as a 2D structure: it owns the molecule, has the molecule driver lay
// it out when it receives it, and paints it through a StructureDrawer in a square of 1750 x 1750 units, y
// up, stretched over the whole window. Without a molecule it shows the empty square with its grey band.
#pragma once

#include <QWidget>

#include <memory>

#include "gui/structure_drawer.h"

class Molecule;
class QMimeData;
class ZUGRIFF;

class MoleculeDisplayWindow : public QWidget {
 public:
  // The print mode's representation: name, formula, all univalent atoms, atom names, balls, colour.
  static constexpr int kPrintFlags = 867;

  MoleculeDisplayWindow(QWidget* parent, ZUGRIFF* driver);
  ~MoleculeDisplayWindow() override;

  // Takes the molecule (null: none), lays it out with the driver and repaints; `index` + 1 is the number shown.
  void SetMolecule(std::unique_ptr<Molecule> molecule, int index = 0);
  const Molecule* molecule() const { return molecule_.get(); }
  Molecule* molecule() { return molecule_.get(); }
  int Number() const { return number_; }

  void SetRepresentation(int flags);
  int Representation() const { return flags_; }
  // Print mode: the print representation on a white background.
  void SetPrintMode();
  bool PrintMode() const { return print_mode_; }
  int BackgroundColour() const { return background_; }

  // Draws the window's picture on `canvas`, whose mapping covers the square with `units_per_pixel`.
  void DrawOn(Canvas& canvas, double units_per_pixel) const;
  // The window's picture at its size: as an SVG drawing ("image/svg+xml") with a PNG image beside it.
  std::unique_ptr<QMimeData> PictureData() const;
  // Puts PictureData on the clipboard.
  void CopyAsMetafile() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ZUGRIFF* driver_;
  std::unique_ptr<Molecule> molecule_;
  int number_ = 0;
  int flags_ = StructureDrawer::kDefaultFlags;
  int background_ = StructureDrawer::kLightGrey;
  bool print_mode_ = false;
};
