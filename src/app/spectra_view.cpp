/*
 * Shows the document's current spectrum in a scroll area and prints it, both through the
 * spectrum's own Draw. Draw leaves its extent in the static drawWidth and drawHeight of
 * TranSpecWin, so Refresh and Print first draw into a RecordingCanvas and read the two values
 * straight afterwards, before another drawing can overwrite them. The child widget holds only the
 * document pointer and asks for the current spectrum at each paint, so the document must outlive
 * the view.
 */
#include "app/spectra_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPagedPaintDevice>

#include <algorithm>

#include "app/spectra_document.h"
#include "app/transpec_win.h"
#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/recording_canvas.h"

namespace {

constexpr int kInitialHeight = 340;

void DrawSpectrum(TranSpecWin& spectrum, QPainter& painter, QSize pixels) {
  PainterCanvas canvas(&painter, LogicalMapping(0, pixels.height() - 1, pixels.width() - 1, 0, pixels));
  spectrum.Draw(canvas);
}

class SpectrumPicture : public QWidget {
 public:
  SpectrumPicture(SpectraDocument* document, QWidget* parent) : QWidget(parent), document_(document) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    DrawSpectrum(document_->current(), painter, size());
  }

 private:
  SpectraDocument* document_;
};

}  // namespace

SpectraView::SpectraView(SpectraDocument* document, QWidget* parent) : QScrollArea(parent), document_(document) {
  setWidget(new SpectrumPicture(document, this));
  setWidgetResizable(false);
  setBackgroundRole(QPalette::Base);
  InitialUpdate();
}

void SpectraView::InitialUpdate() {
  widget()->resize(document_->current().GetWidth(), kInitialHeight);
  widget()->update();
}

void SpectraView::Refresh() {
  // The extent of the new drawing decides the scrollable size before the picture is painted.
  RecordingCanvas probe;
  document_->current().Draw(probe);
  widget()->resize(std::max(1, TranSpecWin::drawWidth), std::max(1, TranSpecWin::drawHeight));
  widget()->repaint();
}

bool SpectraView::Print(QPagedPaintDevice* printer) {
  RecordingCanvas probe;
  TranSpecWin& spectrum = document_->current();
  spectrum.Draw(probe);
  const QSize extent(std::max(1, TranSpecWin::drawWidth), std::max(1, TranSpecWin::drawHeight));
  QPainter painter;
  if (!painter.begin(printer)) return false;
  const QRect page = painter.viewport();
  // One factor for both directions keeps the proportions, and 4 is the upper limit: a page of 1600
  // x 1360 and an extent of 800 x 340 give 2 and 4, so 2 is used.
  const double scale = std::min({1.0 * page.width() / extent.width(), 1.0 * page.height() / extent.height(), 4.0});
  painter.scale(scale, scale);
  DrawSpectrum(spectrum, painter, extent);
  return painter.end();
}
