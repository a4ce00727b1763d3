/*
 * Shows a structure picture in a widget, passes the mouse to it and wraps the widget in a small
 * properties dialog. Painting goes through an off-screen image, so Render gives callers the same
 * pixels that paintEvent puts on the window. The picture decides what a drag does; its return
 * values tell the widget whether to repaint. Its geometry has to exist before painting, pressing
 * or building the menu, and EnsureGeometry sees to that.
 */
#include "app/molecule_window.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/user_messages.h"

MoleculeWindow::MoleculeWindow(UserMessages* messages, QWidget* parent) : QWidget(parent), messages_(messages) {
  setMinimumSize(60, 60);
  setMouseTracking(false);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void MoleculeWindow::SetSubstructure(const SUBSTR_INP_BASE& record) {
  std::string error;
  if (picture_.SetSubstructure(record, &error) && messages_ != nullptr) messages_->Message(error);
}

// The geometry is set on first use, from the size the widget has by then, and not in the
// constructor, where a layout has not yet sized it. Once the picture is initialised, further calls
// change nothing.
void MoleculeWindow::EnsureGeometry() {
  if (!picture_.initialised()) picture_.InitGeometry(width(), height());
}

QImage MoleculeWindow::Render() {
  EnsureGeometry();
  // The image takes its size from the picture's client rectangle, which need not equal the
  // widget's present size.
  const QRect client = picture_.clientRect();
  QImage image(client.width(), client.height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The vertical axis runs against the pixel rows: for an image of 160 by 160 the mapping gets the
  // corners (0, 159) and (159, 0).
  PainterCanvas canvas(&painter, LogicalMapping(0, image.height() - 1, image.width() - 1, 0, image.size()));
  picture_.Paint(canvas);
  // Painting on the image has to end before the image is handed out.
  painter.end();
  return image;
}

void MoleculeWindow::paintEvent(QPaintEvent*) {
  const QImage image = Render();
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void MoleculeWindow::mousePressEvent(QMouseEvent* event) {
  EnsureGeometry();
  if (event->button() == Qt::LeftButton) {
    picture_.Press(event->position().toPoint());
  } else if (event->button() == Qt::RightButton) {
    QMenu* menu = MakeMenu();
    menu->exec(event->globalPosition().toPoint());
    // The menu has this window as its parent, so without the delete one more menu would stay alive
    // after each right click.
    delete menu;
  }
  QWidget::mousePressEvent(event);
}

void MoleculeWindow::mouseMoveEvent(QMouseEvent* event) {
  // In a move event button() is always NoButton, so the held left button has to be read from
  // buttons().
  if (picture_.Move(event->position().toPoint(), (event->buttons() & Qt::LeftButton) != 0)) repaint();
  QWidget::mouseMoveEvent(event);
}

void MoleculeWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && picture_.Release(event->position().toPoint())) repaint();
  QWidget::mouseReleaseEvent(event);
}

QMenu* MoleculeWindow::MakeMenu() {
  EnsureGeometry();
  auto* menu = new QMenu(QStringLiteral("Layout2D"), this);
  connect(menu->addAction(QStringLiteral("Resize")), &QAction::triggered, this, [this] {
    picture_.Resize();
    repaint();
  });
  connect(menu->addAction(QStringLiteral("Rearrange")), &QAction::triggered, this, [this] {
    picture_.Rearrange();
    repaint();
  });
  QMenu* options = menu->addMenu(QStringLiteral("Options"));
  // The flags are members of picture_, so the pointer kept by the connection stays valid as long
  // as the window does. The check mark is read from the flag when the menu is made; a choice flips
  // the flag itself, and the next menu shows the new state.
  auto option = [&](const char* text, bool* flag) {
    QAction* a = options->addAction(QString::fromLatin1(text));
    a->setCheckable(true);
    a->setChecked(*flag);
    connect(a, &QAction::triggered, this, [this, flag] {
      *flag = !*flag;
      repaint();
    });
  };
  option("Symbols", &picture_.showSymbols);
  option("Hydrogens", &picture_.showHydrogens);
  option("Labels", &picture_.showLabels);
  return menu;
}

MolPropDialog::MolPropDialog(UserMessages* messages, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Molecule Properties"));
  auto* layout = new QGridLayout(this);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  window_ = new MoleculeWindow(messages, this);
  // This replaces the smaller minimum of 60 by 60 that the window sets for itself.
  window_->setMinimumSize(160, 160);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(text_, 0, 0);
  layout->addWidget(window_, 0, 1);
  layout->addWidget(ok, 1, 0, 1, 2, Qt::AlignHCenter);
  resize(380, 240);
}

void MolPropDialog::SetText(const std::string& text) { text_->setPlainText(QString::fromStdString(text)); }
