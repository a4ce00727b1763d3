// A Canvas that keeps what was drawn, in logical coordinates, for tests of drawing code.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "gui/canvas.h"

class RecordingCanvas : public Canvas {
 public:
  struct Op {
    enum Kind { kLine, kRectangle, kEllipse, kPie, kPolygon, kText } kind = kLine;
    std::vector<QPointF> points;  // line: from, to; shapes: the two corners; polygon: its points; text: anchor
    double start_degrees = 0, span_degrees = 0;
    QString text;
    Qt::Alignment alignment;
    CanvasPen pen;      // in force when the operation was drawn
    CanvasBrush brush;  // in force when the operation was drawn
    QString font_family;
    double font_pixels = 0;
  };

  void SetPen(const CanvasPen& pen) override { pen_ = pen; }
  void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
  void SetFont(const QString& family, double pixel_size) override {
    family_ = family;
    pixels_ = pixel_size;
  }
  void Line(QPointF from, QPointF to) override { Add(Op::kLine, {from, to}); }
  void Rectangle(QPointF corner, QPointF opposite) override { Add(Op::kRectangle, {corner, opposite}); }
  void Ellipse(QPointF corner, QPointF opposite) override { Add(Op::kEllipse, {corner, opposite}); }
  void Pie(QPointF corner, QPointF opposite, double start_degrees, double span_degrees) override {
    Op& op = Add(Op::kPie, {corner, opposite});
    op.start_degrees = start_degrees;
    op.span_degrees = span_degrees;
  }
  void Polygon(const std::vector<QPointF>& points) override { Add(Op::kPolygon, points); }
  void Text(QPointF anchor, const QString& text, Qt::Alignment alignment) override {
    Op& op = Add(Op::kText, {anchor});
    op.text = text;
    op.alignment = alignment;
  }

  std::vector<Op> ops;

 private:
  Op& Add(Op::Kind kind, std::vector<QPointF> points) {
    Op op;
    op.kind = kind;
    op.points = std::move(points);
    op.pen = pen_;
    op.brush = brush_;
    op.font_family = family_;
    op.font_pixels = pixels_;
    ops.push_back(std::move(op));
    return ops.back();
  }

  CanvasPen pen_;
  CanvasBrush brush_;
  QString family_;
  double pixels_ = 0;
};
