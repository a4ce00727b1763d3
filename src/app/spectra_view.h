// The scrolling view of the current spectrum: its picture at one logical unit per pixel, scrollable over
// the extent of the last drawing.
#pragma once

#include <QScrollArea>

class QPagedPaintDevice;
class SpectraDocument;

class SpectraView : public QScrollArea {
 public:
  SpectraView(SpectraDocument* document, QWidget* parent = nullptr);

  // Paints the current spectrum at once and takes the extent of the drawing as the scrollable size.
  void Refresh();
  // The scrollable size for a freshly shown document: the width of the current spectrum and 340.
  void InitialUpdate();
  // Prints the picture on one page of a printer or PDF writer, scaled to fit it; false when it cannot paint.
  bool Print(QPagedPaintDevice* printer);

  QWidget* picture() const { return widget(); }

 private:
  SpectraDocument* document_;
};
