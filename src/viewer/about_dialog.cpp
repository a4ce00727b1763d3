/*
 * Builds a small fixed-size dialog around a picture painted in code, a version text and an OK
 * button, and centres it on the screen at each show rather than in the constructor.
 */
#include "viewer/about_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A ball-and-stick sketch of three atoms, the viewer's small picture.
QPixmap ViewerPicture() {
  QPixmap picture(48, 48);
  // A new pixmap's content is undefined, so it is cleared first; the corners outside the rounded
  // square stay see-through.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(20, 40, 90));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0, 0, 48, 48), 6, 6);
  const QPointF atoms[] = {{11, 32}, {24, 16}, {37, 32}};
  // The lines are drawn before the balls, so the balls cover their ends.
  p.setPen(QPen(QColor(200, 200, 210), 3));
  p.drawLine(atoms[0], atoms[1]);
  p.drawLine(atoms[1], atoms[2]);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    p.setBrush(i == 1 ? QColor(220, 40, 40) : QColor(170, 170, 170));
    p.drawEllipse(atoms[i], 6, 6);
  }
  return picture;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle("About ROTASCO");
  picture_ = new QLabel;
  picture_->setPixmap(ViewerPicture());
  version_ = new QLabel(QString("Professional version 3.5 for ") + "Linux");
  ok_ = new QPushButton("OK");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(picture_, 0, Qt::AlignTop);
  row->addSpacing(12);
  row->addWidget(version_, 1, Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(ok_, 0, Qt::AlignHCenter);
  // The dialog keeps the size its contents ask for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen wherever the owner is.
  QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize size = frameGeometry().size();
  // The area's own offset counts on a second screen: with an area that starts at x 1920 and is
  // 1000 wide, a 200 wide dialog goes to 1920 + 400 = 2320.
  move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}
