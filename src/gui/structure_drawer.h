// Drawing of one laid-out molecule in a square of 1750 x 1750 logical units, y pointing up, centred on the
// drawer's offset: bonds, balls and atom labels, and a grey title band (the top 125 units) with the
// formula, the name and the number. The owner maps the square onto its device; everything is painted
// through the Canvas given, anew on every call.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

#include "gui/canvas.h"
#include "gui/element_array.h"

class Molecule;

class StructureDrawer {
 public:
  // Representation flags.
  static constexpr int kName = 0x001;
  static constexpr int kFormula = 0x002;
  static constexpr int kNumber = 0x004;
  static constexpr int kHideUnivalent = 0x008;
  static constexpr int kCountsInLabels = 0x010;
  static constexpr int kSeparateHydrogens = 0x020;
  static constexpr int kLabels = 0x040;
  static constexpr int kCarbonLabels = 0x080;
  static constexpr int kBalls = 0x100;
  static constexpr int kColours = 0x200;
  static constexpr int kDefaultFlags = 855;

  static constexpr int kHalf = 875;
  static constexpr int kTitleBand = 125;
  static constexpr int kFontHeight = 81;
  static constexpr int kSubscriptDrop = -32;
  static constexpr int kBondSpacing = 20;

  // Colour indices of the 16 standard colours used here.
  enum StandardColourIndex {
    kBlack = 0, kGrey = 7, kLightGrey = 8, kLightBlue = 9, kLightCyan = 11, kLightRed = 12, kYellow = 14,
    kWhite = 15
  };
  static QColor StandardColour(int index);

  // `device` may be null (nothing is drawn); `units_per_pixel` is the logical size of a device pixel.
  explicit StructureDrawer(Canvas* device, double units_per_pixel = 1.0);

  void SetDevice(Canvas* device) { device_ = device; }
  // Fonts and the element gap for the present mapping, then the label font, line pen and background.
  void Attach();
  // To be called again after every change of the owner's mapping.
  void SetFontSizes(double units_per_pixel);
  void SetBackgroundColour(int colour_index);
  void SetOffset(QPoint offset) { offset_ = offset; }
  QPoint Offset() const { return offset_; }
  void SetFlags(int flags) { flags_ = flags; }
  int Flags() const { return flags_; }
  void SetFramed(bool framed) { framed_ = framed; }
  int ElementGap() const { return element_gap_; }

  // A molecule coordinate in drawing units: shifted right by 3 (division by 8 rounded down).
  static int ToDrawing(int coordinate) { return coordinate >> 3; }

  void DrawBackground();
  // Background, then the molecule; `number` is the 1-based position shown with kNumber.
  void DrawMolecule(const Molecule& molecule, int number);
  void DrawMissingMolecule();
  void BuildStructureDrawing(const Molecule& molecule, int number);

  // Ball and label of one atom: a single entry, or a list (hidden neighbours, the atom, H, FV).
  void DrawAtomLabel(QPoint position, const ElementEntry& entry);
  void DrawAtomLabel(QPoint position, const s_array& list);
  // The ball fill of an element, by its upper-cased name.
  CanvasBrush ElementBrush(const char* name) const;
  // Names and counts in a row from `position` (the top left of the first name); "H" and "FV" come last
  // unless `sorted`.
  void DrawElementRow(QPoint position, const s_array& list, bool sorted);
  // One line for a single bond, n parallel lines 20 units apart centred on the axis for n > 1.
  void DrawBond(QPoint from, QPoint to, int n);

  // Width of a text in logical units in the present font size.
  double TextWidth(const QString& text) const;

 private:
  void SetLabelFont();
  void SetTitleFont();
  void Label(QPoint at, const QString& text);
  void DrawBall(QPoint position, const CanvasBrush& brush);
  bool HidesCarbon(const char* name) const;

  Canvas* device_;
  int flags_ = kDefaultFlags;
  int element_gap_ = 0;
  double units_per_pixel_ = 1.0;
  int background_ = kLightGrey;
  bool title_font_ = false;
  QPoint offset_;
  bool framed_ = false;
};
