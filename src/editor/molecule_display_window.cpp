/*
 * Shows one molecule in a window and offers the same picture to the clipboard. SetMolecule stores
 * the molecule and has it laid out, the setters change its look and ask for a repaint, and DrawOn
 * does the drawing for the screen, the SVG and the bitmap alike, so the three agree in flags,
 * background and number.
 */
#include "editor/molecule_display_window.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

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

// The layout runs here and not in paintEvent, so a repaint does not call the driver; without a
// driver the molecule keeps the coordinates it came with.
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
  // The square spans -half to half on both axes whatever the window's shape, so a height of 350
  // pixels gives about 1750 / 350 = 5 units per pixel.
  const LogicalMapping mapping(-half, -half, half, half, size());
  PainterCanvas canvas(&painter, mapping);
  DrawOn(canvas, mapping.UnitsPerPixelY());
}

std::unique_ptr<QMimeData> MoleculeDisplayWindow::PictureData() const {
  // A window of 0 x 40 counts as 1 x 40 here, since an empty QImage cannot be painted on.
  const QSize pixels = size().expandedTo(QSize(1, 1));
  const double half = StructureDrawer::kHalf;
  const LogicalMapping mapping(-half, -half, half, half, pixels);
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  {
    // This block ends the painter before svg.data() is read below, because the generator completes
    // the document only when painting ends.
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(pixels);
    generator.setViewBox(QRect(QPoint(0, 0), pixels));
    generator.setTitle("Molecule");
    QPainter painter(&generator);
    painter.setRenderHint(QPainter::Antialiasing);
    PainterCanvas canvas(&painter, mapping);
    DrawOn(canvas, mapping.UnitsPerPixelY());
  }
  QImage image(pixels, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PainterCanvas canvas(&painter, mapping);
    DrawOn(canvas, mapping.UnitsPerPixelY());
  }
  auto data = std::make_unique<QMimeData>();
  data->setData("image/svg+xml", svg.data());
  data->setImageData(image);
  return data;
}

void MoleculeDisplayWindow::CopyAsMetafile() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  // The clipboard takes ownership of the data, hence release().
  clipboard->setMimeData(PictureData().release());
}
