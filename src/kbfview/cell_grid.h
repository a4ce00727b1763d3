// The scrolling grid of structure drawings: square cells, 1 to 10 to a row, each with the structure, its
// number, name and formula in the drawing's title band. Only the cells in view are laid out and drawn.
// A click selects a cell; the arrow keys, Page Up/Down, Home and End move the selection; Enter or a double
// click opens it in the editor; Ctrl+wheel and the keys + and - zoom.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <cstddef>
#include <functional>

#include "gui/structure_drawer.h"

class QMenu;

namespace kbfview {

class KbfList;

class CellGrid : public QAbstractScrollArea {
 public:
  static constexpr int kFewestColumns = 1;
  static constexpr int kMostColumns = 10;
  static constexpr int kDefaultColumns = 4;
  static constexpr int kNoCell = -1;

  CellGrid(KbfList& list, QWidget* parent = nullptr);

  // After the list changed: no selection, the first row at the top.
  void Reset();
  int Columns() const { return columns_; }
  // Cells per row, kept within 1 .. 10; the selected cell (else the top row) stays in view.
  void SetColumns(int columns);
  void ZoomIn() { SetColumns(columns_ - 1); }
  void ZoomOut() { SetColumns(columns_ + 1); }

  int Selected() const { return selected_; }
  // Selects the cell (kNoCell for none) and scrolls it into view.
  void Select(int cell);
  void ScrollTo(int cell);
  // Scrolls by one screen.
  void PageDown();
  void PageUp();

  // Skeletal drawings: labels of the heteroatoms, no balls.
  static constexpr int kDefaultFlags =
      StructureDrawer::kDefaultFlags & ~(StructureDrawer::kBalls | StructureDrawer::kColours);
  // The drawer's representation flags for every cell.
  void SetFlags(int flags);
  int Flags() const { return flags_; }

  // Side of a cell in pixels, and the cell at a point of the viewport (kNoCell where there is none).
  int CellSize() const;
  int CellAt(QPoint viewport_point) const;
  // The first and one past the last cell at least partly in view.
  std::pair<int, int> VisibleCells() const;

  // One cell drawn alone, `side` pixels square; a null image for a cell that does not exist.
  QImage CellImage(int cell, int side);
  // The cell's drawing as an SVG document of `side` units square; empty for a cell that does not exist.
  QByteArray CellSvg(int cell, int side);

  // What the context menu's commands, a double click and Enter do with a cell.
  std::function<void(int cell)> on_open_in_editor;
  // Told the new selection (kNoCell for none).
  std::function<void(int cell)> on_selection;
  std::function<void(int cell)> on_copy;
  // The context menu of a cell (owned by the caller), as a right click shows it.
  QMenu* MakeContextMenu(int cell, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int Rows() const;
  void UpdateScrollBar();
  // Draws the cell into the painter's square from (0, 0) to (side, side).
  void DrawCell(QPainter& painter, int cell, int side);

  KbfList& list_;
  int columns_ = kDefaultColumns;
  int selected_ = kNoCell;
  int flags_;
};

}  // namespace kbfview
