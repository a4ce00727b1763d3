#include "editor/molecule_display_window.h"

#include <QPainter>

#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"

MoleculeDisplayWindow::MoleculeDisplayWindow(QWidget* parent, ZUGRIFF* driver) : QWidget(parent), driver_(driver) {
  // The driver's messages are not shown in the editor.
  if (driver_ != nullptr) driver_->GetSay() = [](const char*) { return 0; };
  setMinimumSize(1, 1);
}

MoleculeDisplayWindow::~MoleculeDisplayWindow() = default;

void MoleculeDisplayWindow::SetMolecule(std::unique_ptr<Molecule> molecule, int index) {
  if (molecule.get() != molecule_.get()) molecule_ = std::move(molecule);
  number_ = index + 1;
  if (molecule_ != nullptr && driver_ != nullptr) driver_->DISPLAY(*molecule_);
  update();
}

void MoleculeDisplayWindow::SetRepresentation(int flags) {
  flags_ = flags;
  update();
}

void MoleculeDisplayWindow::SetPrintMode() {
  print_mode_ = true;
  flags_ = kPrintFlags;
  background_ = StructureDrawer::kWhite;
  update();
}

void MoleculeDisplayWindow::DrawOn(Canvas& canvas, double units_per_pixel) const {
  StructureDrawer drawer(&canvas, units_per_pixel);
  drawer.SetBackgroundColour(background_);
  drawer.SetFlags(flags_);
  if (molecule_ != nullptr) {
    drawer.DrawMolecule(*molecule_, number_);
  } else {
    drawer.DrawMissingMolecule();
  }
}

void MoleculeDisplayWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double half = StructureDrawer::kHalf;
  const LogicalMapping mapping(-half, -half, half, half, size());
  PainterCanvas canvas(&painter, mapping);
  DrawOn(canvas, mapping.UnitsPerPixelY());
}
