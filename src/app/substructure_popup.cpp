/*
 * Shows one rendered picture in a frameless tool window and closes it on a left click or Escape.
 * The popup deletes itself after closing, while PopupSlot holds it through a QPointer, so either
 * side may end the window first. Escape is caught in the popup and, through an event filter, in
 * the owner's top-level window, because showing the popup does not activate it.
 */
#include "app/substructure_popup.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/substructure_pictures.h"
#include "kernel/foundation/ms_paths.h"

SubstructurePopup::SubstructurePopup(QWidget* owner, const std::string& name, QPoint at,
                                     const std::string& picture_folder)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), name_(name), label_(new QLabel(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName("SubstructurePopup");
  setWindowTitle(QString::fromStdString(std::string(substructure_pictures::KeyOf(name))));
  const QImage image = substructure_pictures::RenderPicture(picture_folder, name, QSize(kSide, kSide), &from_file_);
  label_->setPixmap(QPixmap::fromImage(image));
  label_->setFrameStyle(QFrame::Box | QFrame::Plain);
  label_->setLineWidth(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
  adjustSize();
  move(at);
  // Qt drops the filter when the popup is destroyed, so nothing has to remove it.
  if (owner != nullptr) owner->window()->installEventFilter(this);
}

QImage SubstructurePopup::picture() const { return label_->pixmap().toImage(); }

void SubstructurePopup::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    close();
    return;
  }
  QWidget::mousePressEvent(event);
}

void SubstructurePopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool SubstructurePopup::eventFilter(QObject* watched, QEvent* event) {
  // Deletion is deferred after close(), so the filter can still run for a hidden popup; Escape
  // must then pass on to the owner.
  if (event->type() == QEvent::KeyPress && isVisible() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void PopupSlot::Show(QWidget* owner, const std::string& name, QPoint at) {
  Close();
  popup_ = new SubstructurePopup(owner, name, at, PictureFolder());
  popup_->show();
}

void PopupSlot::Close() {
  if (popup_ != nullptr) {
    popup_->close();
    // The closed widget lives until the event loop deletes it; clearing the pointer keeps get()
    // from returning it.
    popup_ = nullptr;
  }
}

std::string PictureFolder() { return ms_paths.root_dir + "pic/"; }
