/*
 * Adds file dragging and dropping to the molecule display. A mouse press runs the button-down link
 * and then, if allowed, a drag of the file named in file_name_; a drop passes QueryDrop, puts its
 * path in that same field and calls the drop link.
 */
#include "editor/preview_window.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "gui/user_messages.h"

namespace {

// The first URL of the data when it names a local file; empty otherwise.
QString FirstFile(const QMimeData* data) {
  // Only the first URL counts: a web address followed by a local file yields nothing.
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return {};
  const QUrl first = data->urls().first();
  return first.isLocalFile() ? first.toLocalFile() : QString();
}

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent, ZUGRIFF* driver, UserMessages* messages)
    : MoleculeDisplayWindow(parent, driver), messages_(messages) {
  setAcceptDrops(true);
  drag_runner_ = [this](std::unique_ptr<QMimeData> data) {
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    // exec returns only when the drag is over, and QDrag owns the data from setMimeData on.
    drag->exec(Qt::CopyAction);
  };
}

void PreviewWindow::ButtonDown() {
  // The link runs first because it receives this window and may change the file name or the drag
  // permission, both read afterwards.
  if (button_down_) button_down_(*this);
  if (!drag_allowed_) return;
  auto data = std::make_unique<QMimeData>();
  const QFileInfo file(QString::fromStdString(file_name_));
  if (!file.isFile() && messages_ != nullptr) messages_->Message(kNotAFile);
  data->setUrls({QUrl::fromLocalFile(file.absoluteFilePath())});
  // Set for the whole drag, so that QueryDrop refuses the window's own file when it is released
  // over the preview.
  dragging_ = true;
  drag_runner_(std::move(data));
  dragging_ = false;
}

bool PreviewWindow::QueryDrop(const QMimeData* data, Qt::DropActions actions) const {
  if (dragging_) return false;
  if (!(actions & (Qt::CopyAction | Qt::MoveAction))) return false;
  return !FirstFile(data).isEmpty();
}

bool PreviewWindow::Drop(const QMimeData* data) {
  const QString file = FirstFile(data);
  if (file.isEmpty()) return false;
  // The path is stored before the link runs, so the link can read it from the window.
  file_name_ = file.toStdString();
  if (drop_) drop_(*this);
  return true;
}

void PreviewWindow::mousePressEvent(QMouseEvent*) { ButtonDown(); }

void PreviewWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (QueryDrop(event->mimeData(), event->possibleActions())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void PreviewWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (QueryDrop(event->mimeData(), event->possibleActions())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void PreviewWindow::dropEvent(QDropEvent* event) {
  if (QueryDrop(event->mimeData(), event->possibleActions()) && Drop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}
