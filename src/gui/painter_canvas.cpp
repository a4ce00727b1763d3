/*
 * Draws canvas shapes by mapping their logical points to device pixels and calling the painter
 * with the results. The painter itself holds the current pen, brush and font, so each setting
 * lasts for the drawing calls after it. Pen widths and font sizes go to the painter without the
 * mapping's scale.
 */
#include "gui/painter_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QPolygonF>

#include <cmath>

PainterCanvas::PainterCanvas(QPainter* painter, const LogicalMapping& mapping)
    : painter_(painter), mapping_(mapping) {}

void PainterCanvas::SetPen(const CanvasPen& pen) {
  // Qt draws a pen of width 0 as a one-pixel line, so such widths must become no pen at all.
  if (pen.width <= 0.0 || pen.style == Qt::NoPen) {
    painter_->setPen(Qt::NoPen);
    return;
  }
  QPen p(pen.color, pen.width, pen.style, Qt::FlatCap, Qt::MiterJoin);
  painter_->setPen(p);
}

void PainterCanvas::SetBrush(const CanvasBrush& brush) {
  painter_->setBrush(brush.filled ? QBrush(brush.color) : QBrush(Qt::NoBrush));
}

void PainterCanvas::SetFont(const QString& family, double pixel_size) {
  QFont font(family);
  // Qt takes a whole pixel size above zero, hence the rounding and the lower limit of 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
  painter_->setFont(font);
}

QRectF PainterCanvas::DeviceRect(QPointF corner, QPointF opposite) const {
  // With y up, the mapping swaps upper and lower corners, which would give a negative height
  // without normalizing.
  return QRectF(mapping_.ToDevice(corner), mapping_.ToDevice(opposite)).normalized();
}

void PainterCanvas::Line(QPointF from, QPointF to) {
  painter_->drawLine(mapping_.ToDevice(from), mapping_.ToDevice(to));
}

void PainterCanvas::Rectangle(QPointF corner, QPointF opposite) { painter_->drawRect(DeviceRect(corner, opposite)); }

void PainterCanvas::Ellipse(QPointF corner, QPointF opposite) {
  painter_->drawEllipse(DeviceRect(corner, opposite));
}

void PainterCanvas::Pie(QPointF corner, QPointF opposite, double start_degrees, double span_degrees) {
  // Qt counts angles in sixteenths of a degree: 90 becomes 1440.
  painter_->drawPie(DeviceRect(corner, opposite), static_cast<int>(std::lround(start_degrees * 16)),
                    static_cast<int>(std::lround(span_degrees * 16)));
}

void PainterCanvas::Polygon(const std::vector<QPointF>& points) {
  QPolygonF polygon;
  for (const QPointF& p : points) polygon << mapping_.ToDevice(p);
  painter_->drawPolygon(polygon);
}

void PainterCanvas::Text(QPointF anchor, const QString& text, Qt::Alignment alignment) {
  const QPointF at = mapping_.ToDevice(anchor);
  const QFontMetricsF metrics(painter_->font());
  const double width = metrics.horizontalAdvance(text);
  double x = at.x();
  if (alignment & Qt::AlignRight) {
    x -= width;
  } else if (alignment & Qt::AlignHCenter) {
    x -= width / 2;
  }
  // The baseline's device y.
  double y = at.y();
  // The painter places text by its baseline, so the anchor is shifted by the font's metrics. With
  // ascent 12 and descent 4, top alignment adds 12, bottom subtracts 4 and centring adds 4; with
  // none of these flags the anchor is the baseline.
  if (alignment & Qt::AlignTop) {
    y += metrics.ascent();
  } else if (alignment & Qt::AlignBottom) {
    y -= metrics.descent();
  } else if (alignment & Qt::AlignVCenter) {
    y += (metrics.ascent() - metrics.descent()) / 2;
  }
  painter_->drawText(QPointF(x, y), text);
}
