// A molecule or substructure drawn as discs and bond lines in a window: the laid-out coordinates
// stretched over the drawing area (y not inverted), atoms that can be dragged inside that area, and the
// options to show element symbols, hydrogen atoms and atom numbers (counted from 0).
#pragma once

#include <QPoint>
#include <QRect>

#include <string>

#include "molgraph/atom_type.h"
#include "molgraph/drafo_substr.h"

class Canvas;
class MOLECULE;
class SUBSTR_INP_BASE;

class StructurePicture {
 public:
  static constexpr int kAtomRadius = 2;
  static constexpr int kMargin = 10;

  karven4::DrafoSubstr structure;
  bool showLabels = false;
  bool showSymbols = false;
  bool showHydrogens = false;

  // Converts and lays out a kernel molecule.
  void SetMolecule(const MOLECULE& molecule);
  // Converts a substructure record and lays out what was converted; the text of a conversion error (possibly
  // empty) is returned in `error` and true then.
  bool SetSubstructure(const SUBSTR_INP_BASE& record, std::string* error);

  // The areas of a window of outer size w x h: painted (0, 0, w - 6, h - 6) and drawn into (10, 10, w - 16,
  // h - 16), both as left, top, right, bottom; then the structure is fitted, the element symbols switched on and
  // the other options off.
  void InitGeometry(int w, int h);
  bool initialised() const { return initialised_; }
  QRect clientRect() const { return client_; }  // the painted size, from (0, 0)
  QRect drawRect() const { return draw_; }      // right and bottom: the corner (w - 16, h - 16)

  // Stretches the coordinates over the rectangle in x and y separately; a direction without extent collapses
  // onto the left or top edge.
  void FitToRect(const QRect& rect);
  // New coordinates from the layout when there are atoms, then fitted into the drawing area.
  void Rearrange();
  void Resize() { FitToRect(draw_); }

  bool Hidden(int atom) const;
  // The first shown atom whose hit square holds the point; -1 for none.
  int AtomAt(QPoint p) const;
  // Mouse: true when the picture changed and wants a repaint.
  void Press(QPoint p) { drag_ = AtomAt(p); }
  bool Move(QPoint p, bool left_held);
  bool Release(QPoint p);
  int dragAtom() const { return drag_; }

  // Grey background, the bonds, then the atoms with their texts.
  void Paint(Canvas& canvas) const;

  // The text beside an atom: symbols, charges and radical marks as the options ask.
  static std::string ElementText(const karven4::AtomType& type, bool symbols);

 private:
  bool InDrawRect(QPoint p) const;
  void DrawBond(Canvas& canvas, QPoint a, QPoint b, int value) const;
  void DrawAtom(Canvas& canvas, QPoint p, int index, const karven4::AtomType& type) const;
  QPoint Position(int atom) const;
  void Layout();

  QRect client_;
  QRect draw_;
  int drag_ = -1;
  bool initialised_ = false;
};
