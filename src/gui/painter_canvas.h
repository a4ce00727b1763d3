// A Canvas that paints with a QPainter through a LogicalMapping (on a widget, an image or a printer).
#pragma once

#include <QPainter>

#include "gui/canvas.h"
#include "gui/logical_mapping.h"

class PainterCanvas : public Canvas {
 public:
  // The painter must stay active while the canvas is used. Lines are drawn without antialiasing unless
  // the painter's hints say otherwise.
  PainterCanvas(QPainter* painter, const LogicalMapping& mapping);

  void SetPen(const CanvasPen& pen) override;
  void SetBrush(const CanvasBrush& brush) override;
  void SetFont(const QString& family, double pixel_size) override;
  void Line(QPointF from, QPointF to) override;
  void Rectangle(QPointF corner, QPointF opposite) override;
  void Ellipse(QPointF corner, QPointF opposite) override;
  void Pie(QPointF corner, QPointF opposite, double start_degrees, double span_degrees) override;
  void Polygon(const std::vector<QPointF>& points) override;
  void Text(QPointF anchor, const QString& text, Qt::Alignment alignment) override;

 private:
  QRectF DeviceRect(QPointF corner, QPointF opposite) const;

  QPainter* painter_;
  LogicalMapping mapping_;
};
