#include "viewer/molecule_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"

MoleculeView3D::MoleculeView3D(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setMinimumSize(120, 90);
}

void MoleculeView3D::SetScene(std::unique_ptr<MoleculeScene> scene) {
  scene_ = std::move(scene);
  update();
}

void MoleculeView3D::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), options_.background);
  if (scene_ == nullptr) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF box = ViewBox(size());
  LogicalMapping mapping(box.left(), box.top(), box.right(), box.bottom(), size());
  PictureOptions options = options_;
  options.unitsPerPixel = mapping.UnitsPerPixelX();
  PainterCanvas canvas(&painter, mapping);
  PaintMolecule(*scene_, options, canvas);
}

std::string DroppedFileNames(const QMimeData& data) {
  std::string names;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    if (!names.empty()) names += '\n';
    names += url.toLocalFile().toStdString();
  }
  return names;
}

void MoleculeView3D::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MoleculeView3D::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  if (on_drop_) on_drop_(DroppedFileNames(*event->mimeData()));
}
