/*
 * Turns a molecule or substructure record into a laid-out graph, fits it into a window and paints
 * it, with atoms that can be dragged. SetMolecule and SetSubstructure leave the coordinates as the
 * layout made them; InitGeometry then sets the areas and fits the structure, and must come before
 * Rearrange and Resize, which fit into the same area. Layout, fitting and dragging all overwrite
 * the coordinates in the structure itself, and painting and hit tests read them from there, so
 * Resize stretches dragged positions too.
 */
#include "app/structure_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/canvas.h"
#include "molgraph/atom.h"
#include "molgraph/element_table.h"
#include "molgraph/karven_err.h"
#include "molgraph_convert/ms_molecule_convert.h"
#include "molgraph_convert/ms_substr_convert.h"
#include "molgraph_layout/molgraph_layout.h"
#include "spectra/program_tables.h"

namespace {

const QColor kGrey(192, 192, 192);

// One part of an atom's text: symbol, charge and radical mark.
std::string Part(const char* symbol, int q, bool radical, bool symbols) {
  std::string text = symbols ? symbol : "";
  auto number = [&](int n) {
    if (symbols) text += ',';
    text += std::to_string(n);
  };
  // The number appears only from 2 on, with a comma after the symbol: N with charge 1 gives N+,
  // with 2 it gives N,2+, or 2+ without symbols.
  if (q > 1) number(q);
  if (q > 0) text += "+";
  if (q < -1) number(-q);
  if (q < 0) text += "-";
  if (radical) text += "*";
  return text;
}

}  // namespace

void StructurePicture::SetMolecule(const MOLECULE& molecule) {
  karven4::MolecularGraph<karven4::Atom, karven4::Bond> graph;
  MsMoleculeConvert(molecule, graph);
  structure.AssignMolecule(graph);
  Layout();
}

bool StructurePicture::SetSubstructure(const SUBSTR_INP_BASE& record, std::string* error) {
  bool failed = false;
  structure.Clear();
  try {
    MsSubstrConvert(record, structure);
  } catch (const karven4_exception::KarvenErr& e) {
    failed = true;
    if (error != nullptr) *error = e.Message();
  }
  if (structure.AtomCount() > 0) Layout();
  return failed;
}

void StructurePicture::Layout() { layout::LayoutMolGraph(structure); }

void StructurePicture::InitGeometry(int w, int h) {
  drag_ = -1;
  client_ = QRect(0, 0, std::max(1, w - 6), std::max(1, h - 6));
  // Built from two corner points, so right() and bottom() are exactly the second corner: a window
  // of 400 x 300 gives (10, 10) to (384, 284).
  draw_ = QRect(QPoint(kMargin, kMargin), QPoint(w - 6 - kMargin, h - 6 - kMargin));
  FitToRect(draw_);
  // Element symbols start switched on: without them a structure is a pattern of coloured dots that a chemist
  // has to decode by colour. Labels and hydrogens start off.
  showLabels = showHydrogens = false;
  showSymbols = true;
  initialised_ = true;
}

void StructurePicture::FitToRect(const QRect& rect) {
  double min_x = 10000000.0, max_x = -10000000.0, min_y = 10000000.0, max_y = -10000000.0;
  const int n = structure.AtomCount();
  for (int i = 0; i < n; ++i) {
    const karven4::Coord2D& c = structure.GetCoord2D(i);
    min_x = std::min(min_x, c.x);
    max_x = std::max(max_x, c.x);
    min_y = std::min(min_y, c.y);
    max_y = std::max(max_y, c.y);
  }
  const double sx = max_x == min_x ? 0.0 : (rect.right() - rect.left()) / (max_x - min_x);
  const double sy = max_y == min_y ? 0.0 : (rect.bottom() - rect.top()) / (max_y - min_y);
  for (int i = 0; i < n; ++i) {
    const karven4::Coord2D& c = structure.GetCoord2D(i);
    // With x from 2 to 6 and a rectangle from 10 to 384, sx is 93.5 and an atom at x = 4 lands at
    // 197.
    structure.SetCoord2D(i, {(c.x - min_x) * sx + rect.left(), (c.y - min_y) * sy + rect.top()});
  }
}

void StructurePicture::Rearrange() {
  if (structure.AtomCount() > 0) Layout();
  FitToRect(draw_);
}

bool StructurePicture::Hidden(int atom) const { return !showHydrogens && structure.GetAtom(atom).IsHydrogen(); }

// Cuts off the fraction; painting and AtomAt both use it, so the hit square matches the disc
// drawn.
QPoint StructurePicture::Position(int atom) const {
  const karven4::Coord2D& c = structure.GetCoord2D(atom);
  return QPoint(static_cast<int>(c.x), static_cast<int>(c.y));
}

int StructurePicture::AtomAt(QPoint p) const {
  for (int i = 0; i < structure.AtomCount(); ++i) {
    if (Hidden(i)) continue;
    const QPoint a = Position(i);
    // The square is 5 pixels wide, the centre and 2 on either side: an atom at 50 is hit from 48
    // to 52.
    if (p.x() >= a.x() - kAtomRadius && p.x() < a.x() + kAtomRadius + 1 && p.y() >= a.y() - kAtomRadius &&
        p.y() < a.y() + kAtomRadius + 1)
      return i;
  }
  return -1;
}

bool StructurePicture::InDrawRect(QPoint p) const {
  return p.x() >= draw_.left() && p.x() < draw_.right() && p.y() >= draw_.top() && p.y() < draw_.bottom();
}

bool StructurePicture::Move(QPoint p, bool left_held) {
  // A move without the button ends the drag, so an atom does not stick to the pointer when no
  // release was reported.
  if (!left_held) {
    drag_ = -1;
    return false;
  }
  if (drag_ < 0 || !InDrawRect(p)) return false;
  structure.SetCoord2D(drag_, {static_cast<double>(p.x()), static_cast<double>(p.y())});
  return true;
}

bool StructurePicture::Release(QPoint p) {
  // The final position is applied first, because Move needs drag_ still set.
  const bool moved = Move(p, true);
  drag_ = -1;
  return moved;
}

void StructurePicture::Paint(Canvas& canvas) const {
  canvas.SetPen({kGrey, 0.0, Qt::SolidLine});
  canvas.SetBrush({kGrey, true});
  canvas.Rectangle(QPointF(-1, -1), QPointF(client_.width(), client_.height()));
  const int n = structure.AtomCount();
  // Bonds come first so that the discs cover their ends; j starts above i so that each pair is
  // drawn once.
  for (int i = 0; i < n; ++i) {
    if (Hidden(i)) continue;
    for (int j = i + 1; j < n; ++j) {
      if (Hidden(j)) continue;
      const int value = structure.GetBond(i, j).Value();
      if (value != 0) DrawBond(canvas, Position(i), Position(j), value);
    }
  }
  for (int i = 0; i < n; ++i)
    if (!Hidden(i)) DrawAtom(canvas, Position(i), i, structure.GetAtom(i));
}

void StructurePicture::DrawBond(Canvas& canvas, QPoint a, QPoint b, int value) const {
  const CanvasPen solid{Qt::black, 1.0, Qt::SolidLine};
  const CanvasPen dotted{Qt::black, 1.0, Qt::DotLine};
  const float dx = static_cast<float>(b.x() - a.x());
  const float dy = static_cast<float>(b.y() - a.y());
  const float length = std::sqrt(dx * dx + dy * dy);
  auto line = [&](float shift, bool is_solid) {
    canvas.SetPen(is_solid ? solid : dotted);
    // Two atoms at one position give no direction to shift in, and the length could not be divided
    // by.
    if (shift == 0.0f || length == 0.0f) {
      canvas.Line(QPointF(a), QPointF(b));
      return;
    }
    // (dy, -dx) / length is the unit normal of the bond: for a bond from (10, 50) to (40, 50),
    // shift 2 moves the line to y = 48 and shift -2 to y = 52.
    const float ox = shift * dy / length, oy = -shift * dx / length;
    auto round = [](float v) { return static_cast<double>(static_cast<int>(v + 0.5f)); };
    canvas.Line(QPointF(round(a.x() + ox), round(a.y() + oy)), QPointF(round(b.x() + ox), round(b.y() + oy)));
  };
  // Pairs are shifted by 1 and triples by 2, so neighbouring lines are 2 units apart in both; a
  // value outside 1 to 7 draws nothing.
  switch (value) {
    case 1: line(0, true); break;
    case 2: line(1, true); line(-1, true); break;
    case 3: line(1, true); line(-1, false); break;
    case 4: line(0, true); line(2, true); line(-2, true); break;
    case 5: line(0, true); line(2, false); line(-2, false); break;
    case 6: line(0, false); line(2, true); line(-2, true); break;
    case 7: line(0, false); line(2, true); line(-2, false); break;
    default: break;
  }
}

std::string StructurePicture::ElementText(const karven4::AtomType& type, bool symbols) {
  // With symbols off only charges and radical marks are left to show, so a type that allows
  // neither has no text.
  if (!symbols && type.MinCharge() == 0 && type.MaxCharge() == 0 && type.MinRadical() == 0 &&
      type.MaxRadical() == 0)
    return {};
  if (const auto* multi = dynamic_cast<const karven4::AtomTypeMulti*>(&type)) {
    std::string text;
    for (const karven4::Atom& member : multi->Members()) {
      if (!text.empty()) text += "/";
      text += Part(member.Symbol(), member.Charge(), member.IsRadical(), symbols);
    }
    return text;
  }
  return Part(type.Symbol(), type.Charge(), type.MinRadical() > 0, symbols);
}

void StructurePicture::DrawAtom(Canvas& canvas, QPoint p, int index, const karven4::AtomType& type) const {
  // An element missing from the table keeps the grey of the background and shows by its black
  // outline.
  QColor colour = kGrey;
  if (program_elements.contains(type.Symbol())) {
    const ChElemInfo* e = program_elements.find(type.Symbol());
    colour = QColor(e->red, e->green, e->blue);
  }
  const int r = kAtomRadius;
  canvas.SetPen({Qt::black, 1.0, Qt::SolidLine});
  canvas.SetBrush({colour, true});
  canvas.Ellipse(QPointF(p.x() - r, p.y() - r), QPointF(p.x() + r + 1, p.y() + r + 1));
  const std::string element = ElementText(type, showSymbols);
  const std::string number = showLabels ? std::to_string(index) : std::string();
  if (element.empty() && number.empty()) return;
  canvas.SetFont("DejaVu Sans", 8);
  if (!element.empty())
    canvas.Text(QPointF(p.x() + r + 1, p.y() - r), QString::fromStdString(element), Qt::AlignLeft | Qt::AlignBottom);
  if (!number.empty())
    canvas.Text(QPointF(p.x() - r, p.y() + r + 1), QString::fromStdString(number), Qt::AlignRight | Qt::AlignTop);
}
