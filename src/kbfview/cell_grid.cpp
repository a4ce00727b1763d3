/*
 * Shows a list of records as rows of square cells whose geometry follows from the viewport width,
 * the column count and the scroll bar's value in pixels. Painting, hit testing and scrolling work
 * these out anew each time, so a change of size or columns needs only a new scroll range and a
 * repaint. Clicks and movement keys end in Select, which reports a changed selection; opening and
 * copying go to callbacks that may be unset. The screen, CellImage and CellSvg share one drawing
 * routine.
 */
#include "kbfview/cell_grid.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/structure_drawer.h"
#include "kbfview/cell_drawing.h"
#include "kbfview/kbf_list.h"

namespace kbfview {

namespace {

constexpr double kSquare = 2.0 * StructureDrawer::kHalf;
const QColor kCellEdge(112, 112, 112);
const QColor kSelection(0, 90, 200);

}  // namespace

CellGrid::CellGrid(KbfList& list, QWidget* parent)
    : QAbstractScrollArea(parent), list_(list), flags_(kDefaultFlags) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Shown at all times, so that the viewport width, and with it the cell side, does not depend on
  // the number of rows.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
}

void CellGrid::Reset() {
  selected_ = kNoCell;
  if (on_selection) on_selection(kNoCell);
  UpdateScrollBar();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

int CellGrid::CellSize() const { return std::max(1, viewport()->width() / columns_); }

// Rounds up so that a partly filled last row counts: 9 cells in 4 columns give 12 / 4 = 3.
int CellGrid::Rows() const {
  const int n = static_cast<int>(list_.Size());
  return (n + columns_ - 1) / columns_;
}

void CellGrid::UpdateScrollBar() {
  const int side = CellSize();
  const int height = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, std::max(0, Rows() * side - height));
  bar->setPageStep(std::max(1, height));
  bar->setSingleStep(std::max(1, side / 4));
}

void CellGrid::SetColumns(int columns) {
  columns = std::clamp(columns, kFewestColumns, kMostColumns);
  if (columns == columns_) return;
  // Taken before columns_ changes, because VisibleCells must read the scroll position with the old
  // cell side. The new range is then set before ScrollTo, as the bar clamps values to its range.
  const int keep = selected_ != kNoCell ? selected_ : VisibleCells().first;
  columns_ = columns;
  UpdateScrollBar();
  ScrollTo(keep);
  viewport()->update();
}

void CellGrid::SetFlags(int flags) {
  flags_ = flags;
  viewport()->update();
}

std::pair<int, int> CellGrid::VisibleCells() const {
  const int side = CellSize();
  const int top = verticalScrollBar()->value();
  const int first_row = top / side;
  // The -1 leaves out a row that starts exactly at the lower edge: with side 100, top 200 and
  // height 300, 499 / 100 gives row 4, and 4 columns make the range 8 to 20.
  const int last_row = (top + viewport()->height() - 1) / side;
  const int n = static_cast<int>(list_.Size());
  return {std::min(n, first_row * columns_), std::min(n, (last_row + 1) * columns_)};
}

int CellGrid::CellAt(QPoint p) const {
  const int side = CellSize();
  // Negative coordinates are refused here because integer division would round them to column or
  // row 0. The strip right of the last column, left over when the width does not divide evenly,
  // belongs to no cell.
  if (p.x() < 0 || p.y() < 0 || p.x() >= side * columns_) return kNoCell;
  const int row = (p.y() + verticalScrollBar()->value()) / side;
  const int cell = row * columns_ + p.x() / side;
  return cell < static_cast<int>(list_.Size()) ? cell : kNoCell;
}

void CellGrid::ScrollTo(int cell) {
  if (cell < 0 || cell >= static_cast<int>(list_.Size())) return;
  const int side = CellSize();
  const int top = (cell / columns_) * side;
  QScrollBar* bar = verticalScrollBar();
  if (top < bar->value()) {
    bar->setValue(top);
  } else if (top + side > bar->value() + viewport()->height()) {
    bar->setValue(top + side - viewport()->height());
  }
}

void CellGrid::Select(int cell) {
  if (cell < kNoCell || cell >= static_cast<int>(list_.Size())) return;
  const bool changed = cell != selected_;
  selected_ = cell;
  ScrollTo(cell);
  viewport()->update();
  // Called last, when selected_ and the scroll position are already new, and skipped when the same
  // cell is selected again.
  if (changed && on_selection) on_selection(cell);
}

void CellGrid::PageDown() { verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }
void CellGrid::PageUp() { verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); }

void CellGrid::DrawCell(QPainter& painter, int cell, int side) {
  const LogicalMapping mapping(-StructureDrawer::kHalf, -StructureDrawer::kHalf, StructureDrawer::kHalf,
                               StructureDrawer::kHalf, QSize(side, side));
  PainterCanvas canvas(&painter, mapping);
  // The qualifier is needed because the member of the same name hides the free function. A side of
  // 250 gives 1750 / 250 = 7 units per pixel.
  kbfview::DrawCell(canvas, list_, cell, flags_, kSquare / side);
}

void CellGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const int side = CellSize();
  const int top = verticalScrollBar()->value();
  const auto [first, end] = VisibleCells();
  for (int cell = first; cell < end; ++cell) {
    const QPoint origin((cell % columns_) * side, (cell / columns_) * side - top);
    painter.save();
    painter.translate(origin);
    painter.setClipRect(QRect(0, 0, side, side));
    DrawCell(painter, cell, side);
    painter.restore();
    painter.setPen(QPen(kCellEdge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(origin, QSize(side - 1, side - 1)));
    if (cell == selected_) {
      painter.setPen(QPen(kSelection, 3));
      // Inset by half the pen's width, so the frame stays inside the cell and the neighbour drawn
      // next does not cover part of it.
      painter.drawRect(QRectF(origin, QSizeF(side, side)).adjusted(1.5, 1.5, -1.5, -1.5));
    }
  }
}

QImage CellGrid::CellImage(int cell, int side) {
  if (cell < 0 || cell >= static_cast<int>(list_.Size()) || side < 1) return {};
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  DrawCell(painter, cell, side);
  return image;
}

QByteArray CellGrid::CellSvg(int cell, int side) {
  if (cell < 0 || cell >= static_cast<int>(list_.Size()) || side < 1) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(side, side));
  svg.setViewBox(QRect(0, 0, side, side));
  svg.setTitle(QString("Structure %1").arg(cell + 1));
  {
    // The generator completes the document when its painter ends, so the painter must be gone
    // before bytes is returned.
    QPainter painter(&svg);
    DrawCell(painter, cell, side);
  }
  return bytes;
}

QMenu* CellGrid::MakeContextMenu(int cell, QWidget* parent) {
  auto* menu = new QMenu(parent);
  QAction* open = menu->addAction("Open in drafo");
  QAction* copy = menu->addAction("Copy");
  const bool exists = cell >= 0 && cell < static_cast<int>(list_.Size());
  open->setEnabled(exists);
  copy->setEnabled(exists);
  // With menu as the context object the connection ends with the menu. The callback is tested when
  // the command is chosen, not when the menu is built.
  QObject::connect(open, &QAction::triggered, menu, [this, cell] {
    if (on_open_in_editor) on_open_in_editor(cell);
  });
  QObject::connect(copy, &QAction::triggered, menu, [this, cell] {
    if (on_copy) on_copy(cell);
  });
  return menu;
}

void CellGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void CellGrid::scrollContentsBy(int, int) { viewport()->update(); }

void CellGrid::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    const int delta = event->angleDelta().y();
    if (delta > 0) ZoomIn();
    if (delta < 0) ZoomOut();
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void CellGrid::keyPressEvent(QKeyEvent* event) {
  const int n = static_cast<int>(list_.Size());
  const int rows_per_page = std::max(1, viewport()->height() / CellSize());
  const int at = selected_ == kNoCell ? VisibleCells().first : selected_;
  int to = kNoCell;
  switch (event->key()) {
    case Qt::Key_Left: to = at - 1; break;
    // With nothing selected, Right and Down pick the first visible cell itself instead of stepping
    // past it.
    case Qt::Key_Right: to = selected_ == kNoCell ? at : at + 1; break;
    case Qt::Key_Up: to = at - columns_; break;
    case Qt::Key_Down: to = selected_ == kNoCell ? at : at + columns_; break;
    case Qt::Key_PageDown: to = std::min(n - 1, at + rows_per_page * columns_); break;
    case Qt::Key_PageUp: to = std::max(0, at - rows_per_page * columns_); break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = n - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (selected_ != kNoCell && on_open_in_editor) on_open_in_editor(selected_);
      return;
    case Qt::Key_Plus: ZoomIn(); return;
    case Qt::Key_Minus: ZoomOut(); return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  // Moves off the list are dropped: Left from cell 0 gives -1, which Select would take as kNoCell
  // and clear the selection. In an empty list no target passes.
  if (to >= 0 && to < n) Select(to);
}

void CellGrid::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // A press outside the cells gives kNoCell and so clears the selection.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) Select(CellAt(event->pos()));
}

void CellGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const int cell = CellAt(event->pos());
  if (event->button() == Qt::LeftButton && cell != kNoCell && on_open_in_editor) on_open_in_editor(cell);
}

void CellGrid::contextMenuEvent(QContextMenuEvent* event) {
  const int cell = CellAt(event->pos());
  if (cell == kNoCell) return;
  Select(cell);
  std::unique_ptr<QMenu> menu(MakeContextMenu(cell, this));
  menu->exec(event->globalPos());
}

}  // namespace kbfview
