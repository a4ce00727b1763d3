// Drawing in logical coordinates: windows draw through a Canvas, painted with QPainter on screen, on paper
// or into an image, or recorded for tests. Coordinates are those of the window's logical mapping (y may
// point up, see LogicalMapping); pen widths and font sizes are in pixels; angles in degrees,
// counter-clockwise from the positive x axis as seen on the screen.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

struct CanvasPen {
  QColor color = Qt::black;
  double width = 1.0;  // pixels; 0 draws nothing
  Qt::PenStyle style = Qt::SolidLine;
};

struct CanvasBrush {
  QColor color = Qt::white;
  bool filled = false;  // false: shapes are outlined only
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void SetPen(const CanvasPen& pen) = 0;
  virtual void SetBrush(const CanvasBrush& brush) = 0;
  // Font of the texts: family and pixel size.
  virtual void SetFont(const QString& family, double pixel_size) = 0;

  virtual void Line(QPointF from, QPointF to) = 0;
  // The shapes are given by two opposite corners of their bounding box.
  virtual void Rectangle(QPointF corner, QPointF opposite) = 0;
  virtual void Ellipse(QPointF corner, QPointF opposite) = 0;
  virtual void Pie(QPointF corner, QPointF opposite, double start_degrees, double span_degrees) = 0;
  virtual void Polygon(const std::vector<QPointF>& points) = 0;
  // Text with its box placed at `anchor` by `alignment` (Qt::AlignLeft/Right/HCenter with
  // Qt::AlignTop/Bottom/VCenter/Baseline); never mirrored, whichever way the axes point.
  virtual void Text(QPointF anchor, const QString& text, Qt::Alignment alignment) = 0;
};
