#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/recording_canvas.h"

namespace {

TEST(LogicalMapping, YUpSquareFillsThePixelsCornerToCorner) {
  const LogicalMapping m(-7000, -7000, 7000, 7000, QSize(140, 140));
  struct Case {
    QPointF logical;
    int px, py;
  } cases[] = {{{7000, 7000}, 139, 0}, {{-7000, 7000}, 0, 0}, {{-7000, -7000}, 0, 139}, {{7000, -7000}, 139, 139}};
  for (const Case& c : cases) {
    const QPointF d = m.ToDevice(c.logical);
    EXPECT_EQ(static_cast<int>(d.x()), c.px) << c.logical.x() << "," << c.logical.y();
    EXPECT_EQ(static_cast<int>(d.y()), c.py) << c.logical.x() << "," << c.logical.y();
    const QPointF back = m.ToLogical(d);
    EXPECT_NEAR(back.x(), c.logical.x(), 1e-6);
    EXPECT_NEAR(back.y(), c.logical.y(), 1e-6);
  }
  // Up is up: a larger y is nearer the top.
  EXPECT_LT(m.ToDevice({0, 100}).y(), m.ToDevice({0, 0}).y());
  EXPECT_NEAR(m.UnitsPerPixelX(), 14000.0 / 139, 1e-9);
}

QImage Blank() {
  QImage image(140, 140, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(PainterCanvas, ThePointTopRightOfTheLogicalSquareIsTheTopRightPixel) {
  QImage image = Blank();
  {
    QPainter painter(&image);
    PainterCanvas canvas(&painter, LogicalMapping(-7000, -7000, 7000, 7000, image.size()));
    canvas.SetPen({Qt::black, 0});
    canvas.SetBrush({Qt::black, true});
    // A dot of about three pixels' radius around the corner point.
    canvas.Ellipse({6700, 6700}, {7300, 7300});
  }
  EXPECT_TRUE(Dark(image, 139, 0));
  EXPECT_FALSE(Dark(image, 133, 0));
  EXPECT_FALSE(Dark(image, 139, 6));
  EXPECT_FALSE(Dark(image, 0, 0));
  EXPECT_FALSE(Dark(image, 139, 139));
  EXPECT_FALSE(Dark(image, 0, 139));
}

// An "F" right-aligned at the top-right corner: its widest row (the top bar) lies above its middle bar,
// and its stem is on the left - drawn the right way round although y points up.
TEST(PainterCanvas, TextIsNotMirroredOnAYUpCanvas) {
  QImage image = Blank();
  {
    QPainter painter(&image);
    PainterCanvas canvas(&painter, LogicalMapping(-7000, -7000, 7000, 7000, image.size()));
    canvas.SetPen({Qt::black, 1});
    canvas.SetFont("DejaVu Sans", 60);
    canvas.Text({7000, 7000}, "F", Qt::AlignRight | Qt::AlignTop);
  }
  std::vector<int> row_count(140, 0), col_count(140, 0);
  int top = 140, bottom = -1, left = 140, right = -1;
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 140; ++x) {
      if (!Dark(image, x, y)) continue;
      ++row_count[static_cast<std::size_t>(y)];
      ++col_count[static_cast<std::size_t>(x)];
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(bottom, top + 20) << "no F was drawn";
  EXPECT_GT(left, 70) << "in the right half";
  EXPECT_LT(bottom, 70) << "in the top half";
  const int width = right - left + 1;
  // Runs of rows dark over most of the glyph's width: the bars. An F has two, the longer one on top.
  struct Run {
    int first, last, widest;
  };
  std::vector<Run> runs;
  for (int y = top; y <= bottom; ++y) {
    const int count = row_count[static_cast<std::size_t>(y)];
    if (count < 0.6 * width) continue;
    if (!runs.empty() && runs.back().last == y - 1) {
      runs.back().last = y;
      runs.back().widest = std::max(runs.back().widest, count);
    } else {
      runs.push_back({y, y, count});
    }
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, top) << "the top bar begins the glyph";
  EXPECT_GT(runs[0].widest, runs[1].widest) << "the upper bar is the longer one";
  EXPECT_LT(runs[1].last, bottom - (bottom - top) / 4) << "the middle bar is well above the foot of the stem";
  // The stem: the darkest column lies in the left part.
  const int stem = static_cast<int>(std::max_element(col_count.begin(), col_count.end()) - col_count.begin());
  EXPECT_LT(stem, left + width / 3);
}

TEST(RecordingCanvas, KeepsOperationsWithThePenAndBrushInForce) {
  RecordingCanvas canvas;
  canvas.SetPen({Qt::red, 2});
  canvas.Line({0, 0}, {10, 10});
  canvas.SetBrush({Qt::blue, true});
  canvas.Pie({0, 0}, {4, 4}, 90, 180);
  canvas.SetFont("DejaVu Sans", 12);
  canvas.Text({1, 2}, "N", Qt::AlignCenter);
  ASSERT_EQ(canvas.ops.size(), 3u);
  EXPECT_EQ(canvas.ops[0].kind, RecordingCanvas::Op::kLine);
  EXPECT_EQ(canvas.ops[0].pen.color, QColor(Qt::red));
  EXPECT_FALSE(canvas.ops[0].brush.filled);
  EXPECT_TRUE(canvas.ops[1].brush.filled);
  EXPECT_EQ(canvas.ops[1].span_degrees, 180);
  EXPECT_EQ(canvas.ops[2].text, "N");
  EXPECT_EQ(canvas.ops[2].font_pixels, 12);
  EXPECT_EQ(canvas.ops[2].points.at(0), QPointF(1, 2));
}

}  // namespace
